// libavcodec's encoders (H.264, VP9, GIF), libavformat's muxers over the
// caller's file and libswscale's RGB to yuv420p conversion.
#include "export/video/video_writer.h"

#include "common/write_all.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kIoBufferSize = 1 << 16;

// swscale's vector code reads its RGB input in blocks that run past the last
// pixel: the slack keeps those reads inside the buffer.
constexpr size_t kScalerReadSlack = 64;

std::string ffmpegReason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A plain file that is not opened for appending, where the muxer can go back
// to write the index; -1 for anything else (a pipe, a terminal, a device).
off_t seekableStart(FILE* file) {
    struct stat info {};
    const int flags = fcntl(fileno(file), F_GETFL);
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        (flags & O_APPEND))
        return -1;
    return ftello(file);
}

// x264's AVX-512 code reads memory it never wrote while it weighs B-frames (the
// lookahead's cost propagation), so such a video would follow what the heap held
// before: there it is left out, and the instruction sets below it kept.
void avoidX264Avx512(const AVCodec* codec, AVCodecContext* encoder) {
    if (std::strcmp(codec->name, "libx264") == 0 && (av_get_cpu_flags() & AV_CPU_FLAG_AVX512))
        av_opt_set(encoder->priv_data, "x264-params", "asm=AVX2", 0);
}

// What each format is written with.
struct FormatParts {
    const char* encoderName;  // preferred encoder
    AVCodecID codec;          // any encoder of it, where that one is missing
    AVPixelFormat pixels;
    const char* muxer;
    const char* codecLabel;  // for messages
    const char* fileLabel;
};

const FormatParts& partsOf(VideoFormat format) {
    static const FormatParts mp4 = {"libx264", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P,
                                    "mp4",     "H.264",          "MP4"};
    static const FormatParts webm = {"libvpx-vp9", AV_CODEC_ID_VP9, AV_PIX_FMT_YUV420P,
                                     "webm",       "VP9",           "WebM"};
    static const FormatParts gif = {"gif", AV_CODEC_ID_GIF, AV_PIX_FMT_PAL8, "gif", "GIF", "GIF"};
    return format == VideoFormat::Webm ? webm : format == VideoFormat::Gif ? gif : mp4;
}

// The encoders' threads, whatever the machine: libx264's choices (and so the
// bytes) follow its thread count, which it would otherwise take from the cores.
constexpr int kEncoderThreads = 4;

// libvpx at a constant quality (crf 32 with no bit rate cap), its "good"
// deadline at speed 4, with row multithreading on the fixed threads: frame by
// frame its bytes are the same from run to run and machine to machine.
void setVp9Quality(AVCodecContext* encoder) {
    encoder->bit_rate = 0;
    encoder->thread_count = kEncoderThreads;
    av_opt_set_int(encoder->priv_data, "row-mt", 1, 0);
    av_opt_set(encoder->priv_data, "crf", "32", 0);
    av_opt_set(encoder->priv_data, "deadline", "good", 0);
    av_opt_set(encoder->priv_data, "cpu-used", "4", 0);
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

}  // namespace

VideoWriter::~VideoWriter() {
    sws_freeContext(converter);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (output)
        avformat_free_context(output);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

bool VideoWriter::fail(const std::string& what, int code, std::string* error) {
    *error = code < 0 ? what + ": " + ffmpegReason(code) : what;
    return false;
}

int VideoWriter::writeBytes(void* opaque, uint8_t* data, int size) {
    auto* writer = static_cast<VideoWriter*>(opaque);
    if (!writeAll(writer->file, data, static_cast<size_t>(size), nullptr)) {
        writer->writeFailed = true;
        // The reason (a full disk, a file too large) is what the user needs to hear.
        return AVERROR(errno != 0 ? errno : EIO);
    }
    return size;
}

int64_t VideoWriter::seekFile(void* opaque, int64_t offset, int whence) {
    auto* writer = static_cast<VideoWriter*>(opaque);
    // The video's offsets count from where it starts in the file (standard output
    // may hold something before it).
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        std::fflush(writer->file);
        return fstat(fileno(writer->file), &info) == 0 ? info.st_size - writer->start
                                                       : AVERROR(EIO);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_SET)
        offset += writer->start;
    if (fseeko(writer->file, offset, whence) != 0)
        return AVERROR(errno);
    return ftello(writer->file) - writer->start;
}

bool VideoWriter::open(FILE* target, int frameWidth, int frameHeight, double fps,
                       VideoFormat videoFormat, const std::string& preset, int crf,
                       std::string* error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no news to the user
    format = videoFormat;
    if (format == VideoFormat::Gif && fps > kGifMostFramesPerSecond)
        return fail(
            "a GIF shows at most 50 frames a second (players show a shorter delay as 1/10 s)", 0,
            error);
    file = target;
    start = seekableStart(file);
    seekable = start >= 0;
    width = frameWidth;
    height = frameHeight;
    // x264's 4:2:0 takes even sides only; VP9 and GIF keep the frame's.
    const bool even = format == VideoFormat::Mp4;
    evenWidth = even ? width + width % 2 : width;
    evenHeight = even ? height + height % 2 : height;
    padded.assign(static_cast<size_t>(evenWidth) * evenHeight * 3 + kScalerReadSlack, 0);
    return openEncoder(fps, preset, crf, error) && openOutput(error) &&
           (format != VideoFormat::Gif || gif.open(width, height, error));
}

bool VideoWriter::openEncoder(double fps, const std::string& preset, int crf,
                              std::string* error) {
    const FormatParts& parts = partsOf(format);
    const AVCodec* codec = avcodec_find_encoder_by_name(parts.encoderName);
    if (!codec)
        codec = avcodec_find_encoder(parts.codec);
    if (!codec)
        return fail(std::string("this FFmpeg has no ") + parts.codecLabel + " encoder", 0, error);
    encoder = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!encoder || !frame || !packet)
        return fail("not enough memory for the video encoder", 0, error);
    const AVRational rate = av_d2q(fps, 100000);
    encoder->width = evenWidth;
    encoder->height = evenHeight;
    encoder->pix_fmt = parts.pixels;
    encoder->framerate = rate;
    encoder->time_base = av_inv_q(rate);
    if (format != VideoFormat::Gif) {
        encoder->color_range = AVCOL_RANGE_MPEG;
        encoder->colorspace = AVCOL_SPC_SMPTE170M;  // swscale's default RGB to YUV matrix
        encoder->color_primaries = AVCOL_PRI_SMPTE170M;
        encoder->color_trc = AVCOL_TRC_SMPTE170M;
    }
    if (format == VideoFormat::Mp4) {
        // The preset names are libx264's: another H.264 encoder keeps its own.
        const bool x264 = std::strcmp(codec->name, "libx264") == 0;
        av_opt_set_int(encoder->priv_data, "crf", crf, 0);
        encoder->thread_count = kEncoderThreads;
        if (x264 && !preset.empty() &&
            av_opt_set(encoder->priv_data, "preset", preset.c_str(), 0) < 0)
            return fail("libx264 has no preset " + preset, 0, error);
        // Fragments carry no edit list to take back the B-frames' reordering delay, so
        // a fragmented video would show every frame late by it: none there.
        if (!seekable)
            encoder->max_b_frames = 0;
        else
            avoidX264Avx512(codec, encoder);
    } else if (format == VideoFormat::Webm) {
        setVp9Quality(encoder);
    }
    if (avformat_alloc_output_context2(&output, nullptr, parts.muxer, nullptr) < 0 || !output)
        return fail(std::string("this FFmpeg cannot write ") + parts.fileLabel, 0, error);
    // Matroska's segment otherwise gets a random identifier: the same frames, other bytes.
    if (format == VideoFormat::Webm)
        output->flags |= AVFMT_FLAG_BITEXACT;
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(encoder, codec, nullptr);
    if (code < 0)
        return fail(std::string("cannot start the ") + parts.codecLabel + " encoder for " +
                        std::to_string(evenWidth) + "x" + std::to_string(evenHeight),
                    code, error);
    if (format == VideoFormat::Gif)
        return true;  // its frames come from the palette, made at the end
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = evenWidth;
    frame->height = evenHeight;
    if ((code = av_frame_get_buffer(frame, 0)) < 0)
        return fail("no memory for a video frame", code, error);
    converter = sws_getContext(evenWidth, evenHeight, AV_PIX_FMT_RGB24, evenWidth, evenHeight,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!converter)
        return fail("cannot convert pictures to yuv420p", 0, error);
    return true;
}

bool VideoWriter::openOutput(std::string* error) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return fail("not enough memory for the video output", 0, error);
    io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, writeBytes,
                            seekable ? seekFile : nullptr);
    if (!io) {
        av_free(buffer);
        return fail("not enough memory for the video output", 0, error);
    }
    io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    output->pb = io;
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    stream = avformat_new_stream(output, nullptr);
    if (!stream)
        return fail("not enough memory for the video stream", 0, error);
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    int code = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (code < 0)
        return fail("cannot describe the video stream", code, error);
    AVDictionary* muxerOptions = nullptr;
    // A pipe cannot be gone back over for the index, so it gets fragments that carry their own.
    if (format == VideoFormat::Mp4 && !seekable)
        av_dict_set(&muxerOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    if (format == VideoFormat::Gif)
        av_dict_set(&muxerOptions, "loop", "0", 0);  // for ever
    // Nor for a WebM's length, which Matroska's muxer writes up front when it is given.
    if (format == VideoFormat::Webm && !seekable && expectedFrames > 0)
        output->duration = webmLength(expectedFrames, encoder->time_base);
    code = avformat_write_header(output, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (code < 0)
        return fail(writeFailed
                        ? "cannot write the video"
                        : std::string("cannot start the ") + partsOf(format).fileLabel + " file",
                    code, error);
    return true;
}

void VideoWriter::fillPadded(const unsigned char* pixels) {
    const size_t sourceRow = static_cast<size_t>(width) * 3;
    const size_t paddedRow = static_cast<size_t>(evenWidth) * 3;
    for (int y = 0; y < evenHeight; ++y) {
        // Top row first; a padding row or column repeats the last one of the frame.
        const int sourceY = height - 1 - (y < height ? y : height - 1);
        uint8_t* to = &padded[y * paddedRow];
        std::memcpy(to, pixels + sourceY * sourceRow, sourceRow);
        if (evenWidth > width)
            std::memcpy(to + sourceRow, to + sourceRow - 3, 3);
    }
}

bool VideoWriter::writePackets(std::string* error) {
    for (;;) {
        int code = avcodec_receive_packet(encoder, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return fail(std::string("the ") + partsOf(format).codecLabel + " encoder failed", code,
                        error);
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        code = av_interleaved_write_frame(output, packet);
        av_packet_unref(packet);
        if (code < 0 || writeFailed)
            return fail(writeFailed ? "cannot write the video"
                                    : std::string("cannot add to the ") +
                                          partsOf(format).fileLabel + " file",
                        code, error);
    }
}

bool VideoWriter::encode(AVFrame* picture, std::string* error) {
    picture->pts = nextFrame++;
    const int code = avcodec_send_frame(encoder, picture);
    if (code < 0)
        return fail(std::string("the ") + partsOf(format).codecLabel + " encoder refused a frame",
                    code, error);
    return writePackets(error);
}

bool VideoWriter::addFrame(const unsigned char* pixels, std::string* error) {
    fillPadded(pixels);
    if (format == VideoFormat::Gif)
        return gif.keep(padded.data(), error);
    int code = av_frame_make_writable(frame);
    if (code < 0)
        return fail("no memory for a video frame", code, error);
    const uint8_t* planes[1] = {padded.data()};
    const int strides[1] = {evenWidth * 3};
    sws_scale(converter, planes, strides, 0, evenHeight, frame->data, frame->linesize);
    return encode(frame, error);
}

// Every frame in the video's palette, then the last one's delay: the muxer
// takes each other delay from the next frame's start.
bool VideoWriter::finishGif(std::string* error) {
    if (!gif.makePalette(error))
        return false;
    while (gif.next(frame, error))
        if (!encode(frame, error))
            return false;
    if (!error->empty())
        return false;
    const AVRational hundredths = {1, 100};
    const int64_t lastDelay = av_rescale_q(nextFrame, encoder->time_base, hundredths) -
                              av_rescale_q(nextFrame - 1, encoder->time_base, hundredths);
    av_opt_set_int(output->priv_data, "final_delay", lastDelay, 0);
    return true;
}

bool VideoWriter::finish(std::string* error) {
    if (format == VideoFormat::Gif && !finishGif(error))
        return false;
    int code = avcodec_send_frame(encoder, nullptr);
    if (code < 0)
        return fail(std::string("the ") + partsOf(format).codecLabel + " encoder failed", code,
                    error);
    if (!writePackets(error))
        return false;
    code = av_write_trailer(output);
    avio_flush(io);
    if (code < 0 || writeFailed || io->error < 0)
        return fail("cannot write the video", code < 0 ? code : io->error, error);
    return true;
}
