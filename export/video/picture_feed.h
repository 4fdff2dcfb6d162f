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
    // row or column). False, with why in error.
    virtual bool open(int width, int height, int pictureWidth, int pictureHeight,
                      std::string* error) = 0;

    // Takes one frame: RGB rows, bottom row first, as the renderer reads them.
    virtual bool add(const unsigned char* pixels, std::string* error) = 0;

    // After the last frame. False, with why in error.
    virtual bool end(std::string* error) = 0;

    // The next picture ready for the encoder into *picture, still the feed's and
    // good until the next call; nullptr when none is ready (until another frame
    // comes, or the end). False, with why in error.
    virtual bool next(AVFrame** picture, std::string* error) = 0;
};
