// palettegen over every frame, then paletteuse frame by frame, each in a
// filter graph of its own, with the frames kept in between in a FrameStore.
#include "export/video/gif_palette.h"

#include "export/video/ffmpeg_failure.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstring>

namespace {

// The filter named filter into graph as name; nullptr with FFmpeg's error in code.
AVFilterContext* makeNamedFilter(AVFilterGraph* graph, const char* filter, const char* name,
                                 const char* args, int* code) {
    AVFilterContext* context = nullptr;
    const AVFilter* kind = avfilter_get_by_name(filter);
    *code = kind ? avfilter_graph_create_filter(&context, kind, name, args, nullptr, graph)
                 : AVERROR_FILTER_NOT_FOUND;
    return *code < 0 ? nullptr : context;
}

// A video source of width x height frames of format into graph.
AVFilterContext* makeSource(AVFilterGraph* graph, const char* name, int width, int height,
                            int format, int* code) {
    const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                             ":pix_fmt=" + std::to_string(format) +
                             ":time_base=1/1:pixel_aspect=1/1";
    return makeNamedFilter(graph, "buffer", name, args.c_str(), code);
}

AVFilterContext* makeFilter(AVFilterGraph* graph, const char* filter, const char* args, int* code) {
    return makeNamedFilter(graph, filter, filter, args, code);
}

}  // namespace

GifPalette::~GifPalette() {
    avfilter_graph_free(&counting);
    avfilter_graph_free(&mapping);
    av_frame_free(&palette);
}

bool GifPalette::open(int frameWidth, int frameHeight, std::string& error) {
    width = frameWidth;
    height = frameHeight;
    row.resize(static_cast<size_t>(width) * height * 3);
    return store.open(row.size(), "the frames for the GIF's palette", error) && openCounting(error);
}

// buffer -> palettegen -> buffersink: 255 colours counted over every frame, one
// left for the transparency by which the encoder keeps only what a frame changes.
bool GifPalette::openCounting(std::string& error) {
    counting = avfilter_graph_alloc();
    if (!counting)
        return ffmpegFailure("not enough memory for the GIF's palette", 0, error);
    int code = 0;
    AVFilterContext* generator = nullptr;
    if (!(countIn = makeSource(counting, "frames", width, height, AV_PIX_FMT_RGB24, &code)) ||
        !(generator =
              makeFilter(counting, "palettegen", "stats_mode=full:max_colors=256", &code)) ||
        !(countOut = makeFilter(counting, "buffersink", nullptr, &code)))
        return ffmpegFailure("cannot count the GIF's colours", code, error);
    if ((code = avfilter_link(countIn, 0, generator, 0)) < 0 ||
        (code = avfilter_link(generator, 0, countOut, 0)) < 0 ||
        (code = avfilter_graph_config(counting, nullptr)) < 0)
        return ffmpegFailure("cannot count the GIF's colours", code, error);
    return true;
}

// buffer (frames) and buffer (the palette) -> paletteuse -> buffersink. Bayer
// dithering keeps still parts still from frame to frame, and only the rectangle
// that changed is mapped again.
bool GifPalette::openMapping(std::string& error) {
    mapping = avfilter_graph_alloc();
    if (!mapping)
        return ffmpegFailure("not enough memory for the GIF's palette", 0, error);
    int code = 0;
    AVFilterContext* user = nullptr;
    if (!(mapIn = makeSource(mapping, "frames", width, height, AV_PIX_FMT_RGB24, &code)) ||
        !(paletteIn = makeSource(mapping, "palette", palette->width, palette->height,
                                 palette->format, &code)) ||
        !(user = makeFilter(mapping, "paletteuse", "dither=bayer:bayer_scale=4:diff_mode=rectangle",
                            &code)) ||
        !(mapOut = makeFilter(mapping, "buffersink", nullptr, &code)))
        return ffmpegFailure("cannot apply the GIF's palette", code, error);
    if ((code = avfilter_link(mapIn, 0, user, 0)) < 0 ||
        (code = avfilter_link(paletteIn, 0, user, 1)) < 0 ||
        (code = avfilter_link(user, 0, mapOut, 0)) < 0 ||
        (code = avfilter_graph_config(mapping, nullptr)) < 0)
        return ffmpegFailure("cannot apply the GIF's palette", code, error);
    return true;
}

bool GifPalette::push(AVFilterContext* source, const uint8_t* pixels, int64_t pts,
                      std::string& error) {
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return ffmpegFailure("no memory for a GIF frame", 0, error);
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    int code = av_frame_get_buffer(frame, 0);
    if (code >= 0) {
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int y = 0; y < height; ++y)
            std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                        pixels + y * rowBytes, rowBytes);
        frame->pts = pts;
        code = av_buffersrc_add_frame_flags(source, frame, AV_BUFFERSRC_FLAG_PUSH);
    }
    av_frame_free(&frame);
    return code >= 0 || ffmpegFailure("cannot make the GIF's palette", code, error);
}

bool GifPalette::keep(const uint8_t* pixels, std::string& error) {
    return store.keep(pixels, error) && push(countIn, pixels, kept++, error);
}

bool GifPalette::makePalette(std::string& error) {
    if (kept == 0)
        return ffmpegFailure("a GIF needs a frame", 0, error);
    int code = av_buffersrc_add_frame_flags(countIn, nullptr, AV_BUFFERSRC_FLAG_PUSH);
    palette = av_frame_alloc();
    if (code < 0 || !palette || (code = av_buffersink_get_frame(countOut, palette)) < 0)
        return ffmpegFailure("cannot make the GIF's palette", code, error);
    if (!store.rewind(error) || !openMapping(error))
        return false;
    // The palette for every frame: the one frame of its input, then its end.
    if ((code = av_buffersrc_add_frame_flags(paletteIn, palette, AV_BUFFERSRC_FLAG_KEEP_REF)) < 0 ||
        (code = av_buffersrc_add_frame_flags(paletteIn, nullptr, 0)) < 0)
        return ffmpegFailure("cannot apply the GIF's palette", code, error);
    return true;
}

bool GifPalette::next(AVFrame* frame, bool* filled, std::string& error) {
    av_frame_unref(frame);
    for (;;) {
        int code = av_buffersink_get_frame(mapOut, frame);
        *filled = code >= 0;
        if (code >= 0 || code == AVERROR_EOF)
            return true;
        if (code != AVERROR(EAGAIN))
            return ffmpegFailure("cannot apply the GIF's palette", code, error);
        // The filter wants more: the next frame kept, or the end of them.
        if (given == kept) {
            if (ended)
                return ffmpegFailure("the GIF's palette filter kept a frame back", 0, error);
            ended = true;
            code = av_buffersrc_add_frame_flags(mapIn, nullptr, AV_BUFFERSRC_FLAG_PUSH);
            if (code < 0)
                return ffmpegFailure("cannot apply the GIF's palette", code, error);
            continue;
        }
        if (!store.readNext(row.data(), error) || !push(mapIn, row.data(), given++, error))
            return false;
    }
}
