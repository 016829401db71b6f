/*
 * Turns pictures into an AVI recording through FFmpeg. Open builds the muxer, encoder, frame and
 * colour converter, and only then creates the file and writes its header. AddFrame converts one
 * picture and passes it through encode, which moves finished packets to the muxer. Close drains
 * the encoder, writes the trailer and renames the temporary file to its target. These steps share
 * one Impl, whose headerWritten flag decides whether a recording counts as open.
 */
#include "views/avi_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numerics/translatable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kestrane {

namespace {

std::string avMessage(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Unexpected<Error> videoError(const std::string &what, int code)
{
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot record the video: %1 (%2)."),
                    {what, avMessage(code)});
}

} // namespace

// Maps quality linearly onto 31 down to 2: 10000 gives 2, 0 gives 31, and 2000 gives 31 - 5.8 =
// 25.2, rounded to 25. Values outside the range are clamped first.
int QuantiserForQuality(int quality)
{
    const double q = std::clamp(quality, 0, 10000) / 10000.0;
    return std::clamp(int(std::lround(31.0 - 29.0 * q)), 2, 31);
}

struct AviWriter::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scale = nullptr;
    int width = 0, height = 0;
    // Doubles as the next frame's timestamp. release() leaves it alone, so frames() still answers
    // after Close, until the next Open resets it.
    int frames = 0;
    int quantiser = 2;
    bool headerWritten = false;
    // Frames go to a temporary file beside the target, renamed over it once finished, so that a
    // recording that fails never destroys an earlier one.
    std::filesystem::path target, partial;

    // Works on a half-built state too, because the FFmpeg free functions accept null; Open relies
    // on this at each failure. The I/O context is closed here because avformat_free_context does
    // not do it. The stream belongs to the format context and is only forgotten.
    void release()
    {
        sws_freeContext(scale);
        scale = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        stream = nullptr;
        headerWritten = false;
    }

    // Sends a frame (null: the end) and writes every packet that comes out.
    int encode(AVFrame *f)
    {
        int ret = avcodec_send_frame(codec, f);
        if (ret < 0)
            return ret;
        for (;;) {
            ret = avcodec_receive_packet(codec, packet);
            // Neither code is a failure: EAGAIN means the encoder wants another frame first, EOF
            // that it is fully drained after the null frame.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return 0;
            if (ret < 0)
                return ret;
            // Timestamps leave the encoder in its own time base, but avformat_write_header may
            // have changed the stream's, so they are converted for each packet.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the loop can
            // reuse it without an unref.
            ret = av_interleaved_write_frame(format, packet);
            if (ret < 0)
                return ret;
        }
    }
};

AviWriter::AviWriter() : m(std::make_unique<Impl>()) { }

// The result is dropped here, so a caller who needs to know whether the recording was saved must
// call Close itself.
AviWriter::~AviWriter()
{
    if (isOpen())
        (void)Close();
}

bool AviWriter::isOpen() const
{
    return m->headerWritten;
}
int AviWriter::width() const
{
    return m->width;
}
int AviWriter::height() const
{
    return m->height;
}
int AviWriter::frames() const
{
    return m->frames;
}

Expected<void> AviWriter::Open(const std::filesystem::path &file, int width, int height,
                               int frameMs, int quality)
{
    if (isOpen())
        (void)Close();
    // yuv420p stores colour at half resolution in both directions, so sizes must be even: 641
    // becomes 640, and 1 becomes 0, which the check below refuses.
    width &= ~1;
    height &= ~1;
    if (width < 2 || height < 2)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Cannot record the video: a picture of %1 × %2 pixels "
                                          "is too small."),
                        {std::to_string(width), std::to_string(height)});
    Impl &d = *m;
    d.width = width;
    d.height = height;
    d.frames = 0;
    d.quantiser = QuantiserForQuality(quality);
    d.target = file;
    d.partial = file;
    d.partial += ".part";
    const std::string name = d.partial.string();
    // The AVI format is named outright because the ".part" ending gives FFmpeg nothing to guess
    // from.
    int ret = avformat_alloc_output_context2(&d.format, av_guess_format("avi", nullptr, nullptr),
                                             nullptr, name.c_str());
    if (ret < 0 || !d.format) {
        d.release();
        return videoError("no AVI muxer", ret);
    }
    const AVCodec *encoder = avcodec_find_encoder_by_name("mpeg4");
    if (!encoder) {
        d.release();
        return videoError("no MPEG-4 encoder", AVERROR_ENCODER_NOT_FOUND);
    }
    d.stream = avformat_new_stream(d.format, nullptr);
    d.codec = avcodec_alloc_context3(encoder);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.stream || !d.codec || !d.frame || !d.packet) {
        d.release();
        return videoError("out of memory", AVERROR(ENOMEM));
    }
    d.codec->codec_tag = MKTAG('X', 'V', 'I', 'D');
    d.codec->width = width;
    d.codec->height = height;
    d.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a timestamp is simply the frame's index: at 67 ms, frame 10 is
    // shown at 670 ms.
    d.codec->time_base = AVRational {frameMs, 1000};
    d.codec->framerate = AVRational {1000, frameMs};
    d.codec->gop_size = 12;
    d.codec->flags |= AV_CODEC_FLAG_QSCALE;
    d.codec->global_quality = FF_QP2LAMBDA * d.quantiser;
    // Has to be set before avcodec_open2, which is when the encoder decides where its headers go.
    if (d.format->oformat->flags & AVFMT_GLOBALHEADER)
        d.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(d.codec, encoder, nullptr);
    if (ret < 0) {
        d.release();
        return videoError("the MPEG-4 encoder does not start", ret);
    }
    ret = avcodec_parameters_from_context(d.stream->codecpar, d.codec);
    if (ret < 0) {
        d.release();
        return videoError("the stream cannot be described", ret);
    }
    d.stream->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
    d.stream->time_base = d.codec->time_base;
    d.stream->avg_frame_rate = d.codec->framerate;
    d.stream->r_frame_rate = d.codec->framerate;
    d.frame->format = AV_PIX_FMT_YUV420P;
    d.frame->width = width;
    d.frame->height = height;
    ret = av_frame_get_buffer(d.frame, 0);
    if (ret < 0) {
        d.release();
        return videoError("out of memory", ret);
    }
    d.scale = sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scale) {
        d.release();
        return videoError("no colour conversion", AVERROR(EINVAL));
    }
    // Opened after everything else is ready, so the earlier failures leave no file behind.
    ret = avio_open(&d.format->pb, name.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        d.release();
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Cannot record the video: the file \"%1\" cannot be "
                                          "created (%2)."),
                        {file.string(), avMessage(ret)});
    }
    ret = avformat_write_header(d.format, nullptr);
    if (ret < 0) {
        // Closes the file before it is removed; Windows does not normally delete an open file.
        d.release();
        std::error_code ec;
        std::filesystem::remove(d.partial, ec);
        return videoError("the AVI header cannot be written", ret);
    }
    d.headerWritten = true;
    return {};
}

Expected<void> AviWriter::AddFrame(const std::uint32_t *pixels, int stride)
{
    Impl &d = *m;
    if (!isOpen())
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot record the video: no file is open."),
            {});
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a buffer of its own before it is overwritten.
    int ret = av_frame_make_writable(d.frame);
    if (ret < 0)
        return videoError("out of memory", ret);
    const std::uint8_t *src[1] = {reinterpret_cast<const std::uint8_t *>(pixels)};
    const int srcStride[1] = {stride};
    sws_scale(d.scale, src, srcStride, 0, d.height, d.frame->data, d.frame->linesize);
    d.frame->pts = d.frames;
    // With AV_CODEC_FLAG_QSCALE the encoder takes the quantiser from each frame, so it is set
    // every time.
    d.frame->quality = d.codec->global_quality;
    ret = d.encode(d.frame);
    if (ret < 0)
        return videoError("a frame cannot be written", ret);
    // Counted only on success; after an error the writer stays open and Close must still be
    // called.
    ++d.frames;
    return {};
}

Expected<void> AviWriter::Close()
{
    Impl &d = *m;
    if (!isOpen()) {
        d.release();
        return {};
    }
    int ret = d.encode(nullptr);
    // Attempted even when draining failed; the drain error is then the one reported.
    const int trailer = av_write_trailer(d.format);
    d.release();
    std::error_code ec;
    if (ret < 0 || trailer < 0) {
        std::filesystem::remove(d.partial, ec);
        return ret < 0 ? videoError("the last frames cannot be written", ret)
                       : videoError("the AVI index cannot be written", trailer);
    }
    // Needs the file closed by release() above. An existing target is replaced only here, and if
    // the rename fails the temporary file is removed.
    std::filesystem::rename(d.partial, d.target, ec);
    if (ec) {
        std::filesystem::remove(d.partial, ec);
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Cannot record the video: the file \"%1\" cannot be "
                                          "created (%2)."),
                        {d.target.string(), ec.message()});
    }
    return {};
}

} // namespace kestrane
