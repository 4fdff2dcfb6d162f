// libavcodec's encoders (H.264, VP9, GIF) and libavformat's muxers over the
// caller's file, each format's settings in a table.
#include "export/video/video_writer.h"

#include "export/video/ffmpeg_failure.h"
#include "export/video/gif_feed.h"
#include "export/video/yuv_feed.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace {

// What a format's own encoder settings follow.
struct EncoderChoices {
    const std::string& preset;  // libx264's; empty: its default
    int crf;                    // libx264's
    bool seekable;              // the file can be gone back over
};

// What a format's own muxer settings follow.
struct MuxerChoices {
    bool seekable;
    int64_t expectedFrames;  // 0: not known
    AVRational frameTime;
};

// One private option of an encoder or muxer, or a clear message.
bool setOption(void* owner, const char* name, const char* value, const char* whose,
               std::string& error) {
    const int code = av_opt_set(owner, name, value, 0);
    return code >= 0 ||
           ffmpegFailure(std::string("cannot set ") + whose + "'s " + name + " to " + value, code,
                         error);
}

bool setOption(void* owner, const char* name, int64_t value, const char* whose,
               std::string& error) {
    const int code = av_opt_set_int(owner, name, value, 0);
    return code >= 0 || ffmpegFailure(std::string("cannot set ") + whose + "'s " + name + " to " +
                                          std::to_string(value),
                                      code, error);
}

bool setMuxerOption(AVDictionary** options, const char* name, const char* value,
                    std::string& error) {
    const int code = av_dict_set(options, name, value, 0);
    return code >= 0 || ffmpegFailure("not enough memory for the video's settings", code, error);
}

// swscale's default RGB to YUV matrix, in limited range, as the stream states it.
void tagYuvColours(AVCodecContext* encoder) {
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->colorspace = AVCOL_SPC_SMPTE170M;
    encoder->color_primaries = AVCOL_PRI_SMPTE170M;
    encoder->color_trc = AVCOL_TRC_SMPTE170M;
}

// x264's AVX-512 code reads memory it never wrote while it weighs B-frames (the
// lookahead's cost propagation), so such a video would follow what the heap held
// before: there it is left out, and the instruction sets below it kept.
bool avoidX264Avx512(AVCodecContext* encoder, std::string& error) {
    return !(av_get_cpu_flags() & AV_CPU_FLAG_AVX512) ||
           setOption(encoder->priv_data, "x264-params", "asm=AVX2", "libx264", error);
}

// The encoders' threads, whatever the machine: libx264's choices (and so the
// bytes) follow its thread count, which it would otherwise take from the cores.
constexpr int kEncoderThreads = 4;

// libx264 at crf and preset; the options are libx264's, so another H.264
// encoder keeps its own.
bool setH264Quality(const AVCodec* codec, AVCodecContext* encoder, const EncoderChoices& choices,
                    std::string& error) {
    tagYuvColours(encoder);
    encoder->thread_count = kEncoderThreads;
    // Fragments carry no edit list to take back the B-frames' reordering delay, so
    // a fragmented video would show every frame late by it: none there.
    if (!choices.seekable)
        encoder->max_b_frames = 0;
    if (std::strcmp(codec->name, "libx264") != 0)
        return true;
    if (!setOption(encoder->priv_data, "crf", choices.crf, "libx264", error))
        return false;
    // libx264 finds out that a preset is unknown only once it starts.
    if (!choices.preset.empty() && !isVideoPreset(choices.preset))
        return ffmpegFailure("libx264 has no preset " + choices.preset, 0, error);
    if (!choices.preset.empty() &&
        !setOption(encoder->priv_data, "preset", choices.preset.c_str(), "libx264", error))
        return false;
    return !choices.seekable || avoidX264Avx512(encoder, error);
}


// libvpx at a constant quality (crf 32 with no bit rate cap), its "good"
// deadline at speed 4, with row multithreading on the fixed threads: frame by
// frame its bytes are the same from run to run and machine to machine.
bool setVp9Quality(const AVCodec* codec, AVCodecContext* encoder, const EncoderChoices&,
                   std::string& error) {
    tagYuvColours(encoder);
    encoder->bit_rate = 0;
    encoder->thread_count = kEncoderThreads;
    if (std::strcmp(codec->name, "libvpx-vp9") != 0)
        return true;  // the options are libvpx's
    return setOption(encoder->priv_data, "row-mt", "1", "libvpx", error) &&
           setOption(encoder->priv_data, "crf", "32", "libvpx", error) &&
           setOption(encoder->priv_data, "deadline", "good", "libvpx", error) &&
           setOption(encoder->priv_data, "cpu-used", "4", "libvpx", error);
}

// The GIF encoder's own settings serve.
bool keepGifEncoder(const AVCodec*, AVCodecContext*, const EncoderChoices&, std::string&) {
    return true;
}

// A pipe cannot be gone back over for the index, so it gets fragments that carry their own.
bool setMp4Muxer(AVFormatContext*, AVDictionary** options, const MuxerChoices& choices,
                 std::string& error) {
    return choices.seekable ||
           setMuxerOption(options, "movflags", "frag_keyframe+empty_moov+default_base_moof", error);
}

// The length of frames, in AV_TIME_BASE units, as Matroska's muxer counts it in a
// file it can seek back over: the last frame's start and its own length, each in
// whole milliseconds.
int64_t webmLength(int64_t frames, AVRational frameTime) {
    const AVRational millisecond = {1, 1000};
    const int64_t milliseconds =
        av_rescale_q(frames - 1, frameTime, millisecond) + av_rescale_q(1, frameTime, millisecond);
    return av_rescale_q(milliseconds, millisecond, AV_TIME_BASE_Q);
}

bool setWebmMuxer(AVFormatContext* output, AVDictionary**, const MuxerChoices& choices,
                  std::string&) {
    // Matroska's segment otherwise gets a random identifier: the same frames, other bytes.
    output->flags |= AVFMT_FLAG_BITEXACT;
    // Nor can a pipe be gone back over for the length, which the muxer writes up
    // front when it is given.
    if (!choices.seekable && choices.expectedFrames > 0)
        output->duration = webmLength(choices.expectedFrames, choices.frameTime);
    return true;
}

bool setGifMuxer(AVFormatContext*, AVDictionary** options, const MuxerChoices&,
                 std::string& error) {
    return setMuxerOption(options, "loop", "0", error);  // for ever
}

// Nothing for the muxer to learn once every frame is in.
bool endMuxer(AVFormatContext*, int64_t, AVRational, std::string&) { return true; }

// The last frame's delay: the muxer takes each other delay from the next frame's
// start, so that the delays add up to the video's length.
bool endGifMuxer(AVFormatContext* output, int64_t frames, AVRational frameTime,
                 std::string& error) {
    const AVRational hundredths = {1, 100};
    const int64_t lastDelay = av_rescale_q(frames, frameTime, hundredths) -
                              av_rescale_q(frames - 1, frameTime, hundredths);
    return setOption(output->priv_data, "final_delay", lastDelay, "the GIF muxer", error);
}

template <class Feed> std::unique_ptr<PictureFeed> makeFeed() { return std::make_unique<Feed>(); }

// What each format is written with.
struct FormatParts {
    const char* encoderName;  // preferred encoder
    AVCodecID codec;          // any encoder of it, where that one is missing
    AVPixelFormat pixels;
    const char* muxer;
    const char* codecLabel;  // for messages
    const char* fileLabel;
    bool evenSides;  // x264's 4:2:0 takes even sides only; VP9 and GIF keep the frame's
    std::unique_ptr<PictureFeed> (*makeFeed)();
    // The format's own settings, before the encoder starts.
    bool (*setEncoder)(const AVCodec*, AVCodecContext*, const EncoderChoices&, std::string&);
    // Its muxer's, before the header, and once the last frame is encoded.
    bool (*setMuxer)(AVFormatContext*, AVDictionary**, const MuxerChoices&, std::string&);
    bool (*endMuxer)(AVFormatContext*, int64_t frames, AVRational frameTime, std::string&);
};

const FormatParts& partsOf(VideoFormat format) {
    static const FormatParts mp4 = {
        "libx264", AV_CODEC_ID_H264,  AV_PIX_FMT_YUV420P, "mp4",       "H.264", "MP4",
        true,      makeFeed<YuvFeed>, setH264Quality,     setMp4Muxer, endMuxer};
    static const FormatParts webm = {
        "libvpx-vp9", AV_CODEC_ID_VP9,   AV_PIX_FMT_YUV420P, "webm",       "VP9",   "WebM",
        false,        makeFeed<YuvFeed>, setVp9Quality,      setWebmMuxer, endMuxer};
    static const FormatParts gif = {
        "gif", AV_CODEC_ID_GIF,   AV_PIX_FMT_PAL8, "gif",       "GIF",      "GIF",
        false, makeFeed<GifFeed>, keepGifEncoder,  setGifMuxer, endGifMuxer};
    return format == VideoFormat::Webm ? webm : format == VideoFormat::Gif ? gif : mp4;
}

}  // namespace

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
    // A muxer keeps what it holds back (the GIF muxer a frame, for its delay) until
    // its trailer: a video given up still gets one, into nothing, to free it.
    if (headerWritten && !trailerWritten) {
        out.discard();
        av_write_trailer(output);
    }
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (output)
        avformat_free_context(output);
}

bool VideoWriter::open(FILE* target, int width, int height, double fps, VideoFormat videoFormat,
                       const std::string& preset, int crf, std::string& error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no news to the user
    format = videoFormat;
    if (!videoRateFits(format, fps, error))
        return false;
    if (!out.open(target, error))
        return false;
    const FormatParts& parts = partsOf(format);
    const int pictureWidth = parts.evenSides ? width + width % 2 : width;
    const int pictureHeight = parts.evenSides ? height + height % 2 : height;
    feed = parts.makeFeed();
    opened = openEncoder(pictureWidth, pictureHeight, fps, preset, crf, error) &&
             openOutput(error) && feed->open(width, height, pictureWidth, pictureHeight, error);
    return opened;
}

bool VideoWriter::openEncoder(int pictureWidth, int pictureHeight, double fps,
                              const std::string& preset, int crf, std::string& error) {
    const FormatParts& parts = partsOf(format);
    const AVCodec* codec = nullptr;
    if (!findEncoder(&codec, error) || !allocateEncoder(codec, error))
        return false;
    describePictures(pictureWidth, pictureHeight, fps);
    return parts.setEncoder(codec, encoder, {preset, crf, out.seekable()}, error) &&
           startEncoder(codec, error);
}

// The format's preferred encoder, or else any of its codec.
bool VideoWriter::findEncoder(const AVCodec** codec, std::string& error) {
    const FormatParts& parts = partsOf(format);
    *codec = avcodec_find_encoder_by_name(parts.encoderName);
    if (!*codec)
        *codec = avcodec_find_encoder(parts.codec);
    return *codec ||
           ffmpegFailure(std::string("this FFmpeg has no ") + parts.codecLabel + " encoder", 0,
                         error);
}

bool VideoWriter::allocateEncoder(const AVCodec* codec, std::string& error) {
    encoder = avcodec_alloc_context3(codec);
    packet = av_packet_alloc();
    if (!encoder || !packet)
        return ffmpegFailure("not enough memory for the video encoder", 0, error);
    return true;
}

// The pictures' sides and pixels, and their rate, one picture a tick.
void VideoWriter::describePictures(int pictureWidth, int pictureHeight, double fps) {
    const AVRational rate = av_d2q(fps, 100000);
    encoder->width = pictureWidth;
    encoder->height = pictureHeight;
    encoder->pix_fmt = partsOf(format).pixels;
    encoder->framerate = rate;
    encoder->time_base = av_inv_q(rate);
}

// The muxer is made first: where it keeps the stream's headers itself, the
// encoder must know before it starts.
bool VideoWriter::startEncoder(const AVCodec* codec, std::string& error) {
    const FormatParts& parts = partsOf(format);
    if (avformat_alloc_output_context2(&output, nullptr, parts.muxer, nullptr) < 0 || !output)
        return ffmpegFailure(std::string("this FFmpeg cannot write ") + parts.fileLabel, 0, error);
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int code = avcodec_open2(encoder, codec, nullptr);
    if (code < 0)
        return ffmpegFailure(std::string("cannot start the ") + parts.codecLabel + " encoder for " +
                                 std::to_string(encoder->width) + "x" +
                                 std::to_string(encoder->height),
                             code, error);
    return true;
}

bool VideoWriter::openOutput(std::string& error) {
    output->pb = out.context();
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    stream = avformat_new_stream(output, nullptr);
    if (!stream)
        return ffmpegFailure("not enough memory for the video stream", 0, error);
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    const int code = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (code < 0)
        return ffmpegFailure("cannot describe the video stream", code, error);
    return writeHeader(error);
}

bool VideoWriter::writeHeader(std::string& error) {
    const FormatParts& parts = partsOf(format);
    AVDictionary* muxerOptions = nullptr;
    if (!parts.setMuxer(output, &muxerOptions, {out.seekable(), expectedFrames, encoder->time_base},
                        error)) {
        av_dict_free(&muxerOptions);
        return false;
    }
    const int code = avformat_write_header(output, &muxerOptions);
    av_dict_free(&muxerOptions);
    headerWritten = code >= 0;
    if (code < 0)
        return ffmpegFailure(out.writeFailed()
                                 ? "cannot write the video"
                                 : std::string("cannot start the ") + parts.fileLabel + " file",
                             code, error);
    return true;
}

bool VideoWriter::writePackets(std::string& error) {
    const FormatParts& parts = partsOf(format);
    for (;;) {
        int code = avcodec_receive_packet(encoder, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return ffmpegFailure(std::string("the ") + parts.codecLabel + " encoder failed", code,
                                 error);
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        code = av_interleaved_write_frame(output, packet);
        av_packet_unref(packet);
        if (code < 0 || out.writeFailed())
            return ffmpegFailure(out.writeFailed() ? "cannot write the video"
                                                   : std::string("cannot add to the ") +
                                                         parts.fileLabel + " file",
                                 code, error);
    }
}

bool VideoWriter::encode(AVFrame* picture, std::string& error) {
    picture->pts = nextFrame++;
    const int code = avcodec_send_frame(encoder, picture);
    if (code < 0)
        return ffmpegFailure(std::string("the ") + partsOf(format).codecLabel +
                                 " encoder refused a frame",
                             code, error);
    return writePackets(error);
}

// Every picture the feed has ready.
bool VideoWriter::encodeReady(std::string& error) {
    for (;;) {
        AVFrame* picture = nullptr;
        if (!feed->next(&picture, error))
            return false;
        if (!picture)
            return true;
        if (!encode(picture, error))
            return false;
    }
}

bool VideoWriter::addFrame(const unsigned char* pixels, std::string& error) {
    if (!opened)
        return ffmpegFailure("the video was not started", 0, error);
    return feed->add(pixels, error) && encodeReady(error);
}

bool VideoWriter::finish(std::string& error) {
    if (!opened)
        return ffmpegFailure("the video was not started", 0, error);
    const FormatParts& parts = partsOf(format);
    if (!feed->end(error) || !encodeReady(error) ||
        !parts.endMuxer(output, nextFrame, encoder->time_base, error))
        return false;
    int code = avcodec_send_frame(encoder, nullptr);
    if (code < 0)
        return ffmpegFailure(std::string("the ") + parts.codecLabel + " encoder failed", code,
                             error);
    if (!writePackets(error))
        return false;
    code = av_write_trailer(output);
    trailerWritten = true;
    const int written = out.flush();
    if (code < 0 || out.writeFailed() || written < 0)
        return ffmpegFailure("cannot write the video", code < 0 ? code : written, error);
    return true;
}
