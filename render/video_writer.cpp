// libavcodec's H.264 encoder, libavformat's MP4 muxer over the caller's file
// and libswscale's RGB to yuv420p conversion.
#include "render/video_writer.h"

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
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), writer->file) !=
        static_cast<size_t>(size)) {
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
                       const std::string& preset, int crf, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no news to the user
    file = target;
    start = seekableStart(file);
    seekable = start >= 0;
    width = frameWidth;
    height = frameHeight;
    evenWidth = width + width % 2;
    evenHeight = height + height % 2;
    padded.assign(static_cast<size_t>(evenWidth) * evenHeight * 3 + kScalerReadSlack, 0);
    return openEncoder(fps, preset, crf, error) && openOutput(error);
}

bool VideoWriter::openEncoder(double fps, const std::string& preset, int crf,
                              std::string* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return fail("this FFmpeg has no H.264 encoder", 0, error);
    encoder = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!encoder || !frame || !packet)
        return fail("not enough memory for the video encoder", 0, error);
    const AVRational rate = av_d2q(fps, 100000);
    encoder->width = evenWidth;
    encoder->height = evenHeight;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->framerate = rate;
    encoder->time_base = av_inv_q(rate);
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->colorspace = AVCOL_SPC_SMPTE170M;  // swscale's default RGB to YUV matrix
    encoder->color_primaries = AVCOL_PRI_SMPTE170M;
    encoder->color_trc = AVCOL_TRC_SMPTE170M;
    // The preset names are libx264's: another H.264 encoder keeps its own.
    const bool x264 = std::strcmp(codec->name, "libx264") == 0;
    av_opt_set_int(encoder->priv_data, "crf", crf, 0);
    if (x264 && !preset.empty() && av_opt_set(encoder->priv_data, "preset", preset.c_str(), 0) < 0)
        return fail("libx264 has no preset " + preset, 0, error);
    // Fragments carry no edit list to take back the B-frames' reordering delay, so
    // a fragmented video would show every frame late by it: none there.
    if (!seekable)
        encoder->max_b_frames = 0;
    else
        avoidX264Avx512(codec, encoder);
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", nullptr) < 0 || !output)
        return fail("this FFmpeg cannot write MP4", 0, error);
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(encoder, codec, nullptr);
    if (code < 0)
        return fail("cannot start the H.264 encoder for " + std::to_string(evenWidth) + "x" +
                        std::to_string(evenHeight),
                    code, error);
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
    if (!seekable)
        av_dict_set(&muxerOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    code = avformat_write_header(output, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (code < 0)
        return fail(writeFailed ? "cannot write the video" : "cannot start the MP4 file", code,
                    error);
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
            return fail("the H.264 encoder failed", code, error);
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        code = av_interleaved_write_frame(output, packet);
        av_packet_unref(packet);
        if (code < 0 || writeFailed)
            return fail(writeFailed ? "cannot write the video" : "cannot add to the MP4 file", code,
                        error);
    }
}

bool VideoWriter::addFrame(const unsigned char* pixels, std::string* error) {
    int code = av_frame_make_writable(frame);
    if (code < 0)
        return fail("no memory for a video frame", code, error);
    fillPadded(pixels);
    const uint8_t* planes[1] = {padded.data()};
    const int strides[1] = {evenWidth * 3};
    sws_scale(converter, planes, strides, 0, evenHeight, frame->data, frame->linesize);
    frame->pts = nextFrame++;
    if ((code = avcodec_send_frame(encoder, frame)) < 0)
        return fail("the H.264 encoder refused a frame", code, error);
    return writePackets(error);
}

bool VideoWriter::finish(std::string* error) {
    int code = avcodec_send_frame(encoder, nullptr);
    if (code < 0)
        return fail("the H.264 encoder failed", code, error);
    if (!writePackets(error))
        return false;
    code = av_write_trailer(output);
    avio_flush(io);
    if (code < 0 || writeFailed || io->error < 0)
        return fail("cannot write the video", code < 0 ? code : io->error, error);
    return true;
}
