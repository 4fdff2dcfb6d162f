// One yuv420p picture, written again for each frame once the encoder let it go.
#include "export/video/yuv_feed.h"

#include "export/video/ffmpeg_failure.h"
#include "export/video/frame_rows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// swscale's vector code reads its RGB input in blocks that run past the last
// pixel: the slack keeps those reads inside the buffer.
constexpr size_t kScalerReadSlack = 64;

}  // namespace

YuvFeed::~YuvFeed() {
    sws_freeContext(converter);
    av_frame_free(&yuv);
}

bool YuvFeed::open(int frameWidth, int frameHeight, int toWidth, int toHeight, std::string& error) {
    width = frameWidth;
    height = frameHeight;
    pictureWidth = toWidth;
    pictureHeight = toHeight;
    rgb.assign(static_cast<size_t>(pictureWidth) * pictureHeight * 3 + kScalerReadSlack, 0);
    yuv = av_frame_alloc();
    if (!yuv)
        return ffmpegFailure("no memory for a video frame", 0, error);
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = pictureWidth;
    yuv->height = pictureHeight;
    const int code = av_frame_get_buffer(yuv, 0);
    if (code < 0)
        return ffmpegFailure("no memory for a video frame", code, error);
    converter =
        sws_getContext(pictureWidth, pictureHeight, AV_PIX_FMT_RGB24, pictureWidth, pictureHeight,
                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!converter)
        return ffmpegFailure("cannot convert pictures to yuv420p", 0, error);
    return true;
}

bool YuvFeed::add(const unsigned char* pixels, std::string& error) {
    copyTopRowFirst(pixels, width, height, pictureWidth, pictureHeight, rgb.data());
    // The encoder may still hold the last picture: then this one gets a buffer of its own.
    int code = av_frame_make_writable(yuv);
    if (code < 0)
        return ffmpegFailure("no memory for a video frame", code, error);
    const uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {pictureWidth * 3};
    code = sws_scale(converter, planes, strides, 0, pictureHeight, yuv->data, yuv->linesize);
    if (code != pictureHeight)
        return ffmpegFailure("cannot convert a picture to yuv420p", code, error);
    ready = true;
    return true;
}

bool YuvFeed::next(AVFrame** picture, std::string&) {
    *picture = ready ? yuv : nullptr;
    ready = false;
    return true;
}
