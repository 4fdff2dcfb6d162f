// The frames go to the palette as they come and come back from it at the end.
#include "export/video/gif_feed.h"

#include "export/video/ffmpeg_failure.h"
#include "export/video/frame_rows.h"

extern "C" {
#include <libavutil/frame.h>
}

GifFeed::~GifFeed() { av_frame_free(&mapped); }

bool GifFeed::open(int frameWidth, int frameHeight, int, int, std::string& error) {
    width = frameWidth;
    height = frameHeight;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    mapped = av_frame_alloc();
    if (!mapped)
        return ffmpegFailure("no memory for a GIF frame", 0, error);
    return palette.open(width, height, error);
}

bool GifFeed::add(const unsigned char* pixels, std::string& error) {
    copyTopRowFirst(pixels, width, height, width, height, rgb.data());
    return palette.keep(rgb.data(), error);
}

bool GifFeed::end(std::string& error) {
    ended = true;
    return palette.makePalette(error);
}

bool GifFeed::next(AVFrame** picture, std::string& error) {
    *picture = nullptr;
    if (!ended)
        return true;  // the palette comes only after the last frame
    bool filled = false;
    if (!palette.next(mapped, &filled, error))
        return false;
    if (filled)
        *picture = mapped;
    return true;
}
