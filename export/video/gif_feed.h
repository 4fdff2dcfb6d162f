// A GIF's pictures: every frame kept until the last is in, then each given in
// the one palette made for them all (see GifPalette).
#pragma once

#include "export/video/gif_palette.h"
#include "export/video/picture_feed.h"

#include <cstdint>
#include <vector>

class GifFeed : public PictureFeed {
public:
    GifFeed() = default;
    ~GifFeed() override;

    GifFeed(const GifFeed&) = delete;
    GifFeed& operator=(const GifFeed&) = delete;

    // A GIF keeps the frame's sides: pictureWidth x pictureHeight is width x height.
    bool open(int width, int height, int pictureWidth, int pictureHeight,
              std::string& error) override;
    bool add(const unsigned char* pixels, std::string& error) override;
    bool end(std::string& error) override;
    bool next(AVFrame** picture, std::string& error) override;

private:
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // a frame top row first
    GifPalette palette;
    bool ended = false;         // the palette is made
    AVFrame* mapped = nullptr;  // a frame in the palette's colours (PAL8)
};
