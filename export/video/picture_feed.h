// Where the renderer's frames wait before the encoder takes them as pictures:
// turned into them at once (yuv420p) or only after the last frame (a GIF, whose
// one palette is made from every frame).
#pragma once

#include <string>

struct AVFrame;

class PictureFeed {
public:
    virtual ~PictureFeed() = default;

    // For frames of width x height pixels, which the encoder takes as pictures of
    // pictureWidth x pictureHeight (a side made larger repeats the frame's last
    // row or column). False, with the reason in error, when FFmpeg cannot
    // prepare the pictures.
    virtual bool open(int width, int height, int pictureWidth, int pictureHeight,
                      std::string& error) = 0;

    // Takes one frame: RGB rows, bottom row first, as the renderer reads them.
    // False, with the reason in error, when it cannot be converted or kept.
    virtual bool add(const unsigned char* pixels, std::string& error) = 0;

    // After the last frame. False, with the reason in error, when the frames
    // kept cannot be prepared.
    virtual bool end(std::string& error) = 0;

    // The next picture ready for the encoder into *picture, still the feed's and
    // good until the next call; nullptr when none is ready (until another frame
    // comes, or the end). False, with the reason in error, when FFmpeg fails.
    virtual bool next(AVFrame** picture, std::string& error) = 0;
};
