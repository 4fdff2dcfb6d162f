// The one palette of an animated GIF, made for the whole video with
// libavfilter's palettegen (every colour of every frame counted) and applied to
// each frame with paletteuse. The palette is known only after the last frame,
// so the frames are kept until then in a FrameStore, compressed.
#pragma once

#include "export/video/frame_store.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class GifPalette {
public:
    GifPalette() = default;
    ~GifPalette();

    GifPalette(const GifPalette&) = delete;
    GifPalette& operator=(const GifPalette&) = delete;

    // For width x height frames. False, with the reason in error, when the
    // frames cannot be kept or FFmpeg cannot count colours.
    bool open(int width, int height, std::string& error);

    // Counts the colours of a frame (RGB rows, top row first) and keeps it.
    // False, with the reason in error, when it cannot be counted or kept.
    bool keep(const uint8_t* pixels, std::string& error);

    // After the last frame: the palette made, the frames ready to be read back.
    // False, with the reason in error, when there is no frame or FFmpeg fails.
    bool makePalette(std::string& error);

    // The next frame kept, in the palette's colours (PAL8), into frame, and
    // *filled true; *filled false once every frame has been given. False, with
    // the reason in error, when a frame cannot be read back or mapped.
    bool next(AVFrame* frame, bool* filled, std::string& error);

private:
    bool openCounting(std::string& error);
    bool openMapping(std::string& error);
    bool push(AVFilterContext* source, const uint8_t* pixels, int64_t pts, std::string& error);

    int width = 0, height = 0;
    int64_t kept = 0, given = 0;  // frames
    bool ended = false;           // the mapping told that no frame follows
    FrameStore store;             // the frames kept, RGB top row first
    std::vector<uint8_t> row;     // one frame read back
    AVFrame* palette = nullptr;   // 16 x 16 colours, from palettegen
    AVFilterGraph* counting = nullptr;
    AVFilterContext* countIn = nullptr;
    AVFilterContext* countOut = nullptr;
    AVFilterGraph* mapping = nullptr;
    AVFilterContext* mapIn = nullptr;
    AVFilterContext* paletteIn = nullptr;
    AVFilterContext* mapOut = nullptr;
};
