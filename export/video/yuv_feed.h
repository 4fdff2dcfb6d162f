// H.264's and VP9's pictures: each frame turned into yuv420p by libswscale (its
// default matrix, SMPTE 170M, in limited range) as soon as it comes.
#pragma once

#include "export/video/picture_feed.h"

#include <cstdint>
#include <vector>

struct SwsContext;

class YuvFeed : public PictureFeed {
public:
    YuvFeed() = default;
    ~YuvFeed() override;

    YuvFeed(const YuvFeed&) = delete;
    YuvFeed& operator=(const YuvFeed&) = delete;

    bool open(int width, int height, int pictureWidth, int pictureHeight,
              std::string& error) override;
    bool add(const unsigned char* pixels, std::string& error) override;
    bool end(std::string&) override { return true; }
    bool next(AVFrame** picture, std::string& error) override;

private:
    int width = 0, height = 0;                // the frames'
    int pictureWidth = 0, pictureHeight = 0;  // the encoder's
    std::vector<uint8_t> rgb;  // a frame top row first at the picture's sides, then slack
    AVFrame* yuv = nullptr;
    bool ready = false;  // yuv holds a frame not yet given
    SwsContext* converter = nullptr;
};
