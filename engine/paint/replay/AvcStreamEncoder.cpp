#include "AvcStreamEncoder.h"
#include "FfmpegLog.h"

#include "AudioEncoders.h"
#include "EnginePaths.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
constexpr int kMaxQuantizer = 24;
} // namespace

AvcStreamEncoder::AvcStreamEncoder(PaintContext* context) : context(context) {}

AvcStreamEncoder::~AvcStreamEncoder()
{
    if (codec || output)
        finish(true);
}

QSize AvcStreamEncoder::alignVideoSize(int width, int height, bool align16)
{
    const int step = align16 ? 16 : 2;
    const auto up = [step](int v) { return v <= 0 ? 0 : (v + step - 1) / step * step; };
    return QSize(up(width), up(height));
}

bool AvcStreamEncoder::open(int frameRate, const QString& path, int w, int h)
{
    if (codec || output)
        finish(true);
    writeFailed = false;
    frameCount = 0;
    lastSourceWidth = lastSourceHeight = 0;
    // 4:2:0 pictures halve both sides.
    if (frameRate < 1 || w < 2 || h < 2 || w % 2 || h % 2 || path.isEmpty())
        return false;
    // A folder that is missing now fails the export before the replay is
    // played for it, not after.
    if (!QFileInfo(path).absoluteDir().exists())
        return false;
    outputPath = path;
    if (!QDir().mkpath(orv::paths::tmpDir()))
        return false;
    tmpPath = orv::paths::genNewTmpFilePath();
    orv::media::routeFfmpegLog();
    width = w;
    height = h;

    const QByteArray file = QFile::encodeName(tmpPath);
    const AVCodec* encoder = avcodec_find_encoder_by_name(orv::media::h264EncoderName());
    bool ok = encoder && avformat_alloc_output_context2(&output, nullptr, "mp4", file.constData()) >= 0 && output;
    if (ok) {
        stream = avformat_new_stream(output, nullptr);
        codec = avcodec_alloc_context3(encoder);
        ok = stream && codec;
    }
    if (ok) {
        codec->width = w;
        codec->height = h;
        codec->time_base = AVRational{1, frameRate};
        codec->framerate = AVRational{frameRate, 1};
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->bit_rate = int64_t(w) * h * 20;
        codec->gop_size = 10;
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The average rate alone starts a video at a coarse quantizer, and a
        // short time-lapse (a few actions give a frame or two) never gets
        // past it: a ceiling on the quantizer keeps every frame sharp.
        codec->qmax = kMaxQuantizer;
        orv::media::applyH264Options(codec);
        ok = avcodec_open2(codec, encoder, nullptr) >= 0;
    }
    if (ok) {
        stream->time_base = codec->time_base;
        ok = avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    }
    if (ok && !(output->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
    // A header that could not be written leaves no playable file.
    if (ok)
        ok = avformat_write_header(output, nullptr) >= 0;
    if (ok) {
        frame = av_frame_alloc();
        ok = frame != nullptr;
    }
    if (ok) {
        frame->format = codec->pix_fmt;
        frame->width = w;
        frame->height = h;
        ok = av_frame_get_buffer(frame, 32) >= 0;
    }
    if (!ok) {
        close();
        QFile::remove(tmpPath);
        return false;
    }
    opened = true;
    return true;
}

void AvcStreamEncoder::pushFrame(OrvCanvas* canvas, bool watermark)
{
    if (!opened || !codec || !context)
        return;
    auto* view = dynamic_cast<OrvGLView*>(context->view);
    if (!view)
        return;
    const QImage image = view->genVideoFrameBitmap(canvas, width, height, watermark);
    if (!image.isNull())
        pushImage(image);
}

bool AvcStreamEncoder::pushImage(const QImage& source)
{
    if (!opened || !codec || !frame || source.isNull())
        return false;
    const QImage image =
        source.format() == QImage::Format_RGBA8888 ? source : source.convertToFormat(QImage::Format_RGBA8888);
    if (scaler && (lastSourceWidth != image.width() || lastSourceHeight != image.height())) {
        sws_freeContext(scaler);
        scaler = nullptr;
    }
    if (!scaler) {
        scaler = sws_getContext(image.width(), image.height(), AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        lastSourceWidth = image.width();
        lastSourceHeight = image.height();
    }
    // The encoder may still hold the last picture's buffer.
    if (av_frame_make_writable(frame) < 0)
        return false;
    const uint8_t* planes[1] = {image.constBits()};
    const int strides[1] = {int(image.bytesPerLine())};
    if (sws_scale(scaler, planes, strides, 0, image.height(), frame->data, frame->linesize) <= 0)
        return false;
    frame->pts = frameCount;
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    ++frameCount;
    drain();
    return true;
}

bool AvcStreamEncoder::drain()
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    bool ok = true;
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        if (got < 0) {
            ok = false;
            break;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->duration = av_rescale_q(1, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(output, packet) < 0) {
            writeFailed = true;
            ok = false;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok;
}

bool AvcStreamEncoder::close()
{
    bool flushed = true;
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    scaler = nullptr;
    if (output) {
        if (!(output->oformat->flags & AVFMT_NOFILE) && output->pb)
            flushed = avio_closep(&output->pb) >= 0;
        avformat_free_context(output);
        output = nullptr;
    }
    stream = nullptr;
    opened = false;
    return flushed;
}

bool AvcStreamEncoder::finish(bool discard)
{
    if (!codec && !output)
        return false;
    bool whole = opened && !writeFailed;
    if (opened) {
        if (avcodec_send_frame(codec, nullptr) < 0 || !drain())
            whole = false;
        if (av_write_trailer(output) < 0)
            whole = false;
    }
    // The last bytes reach the file only as it closes.
    if (!close())
        whole = false;
    // A video without a single frame is no video. A target folder removed
    // meanwhile is not made again behind the user's back (open refused a
    // missing one too).
    const bool folderThere = QFileInfo(outputPath).absoluteDir().exists();
    if (discard || !whole || frameCount == 0 || !folderThere || !FileHelper::rename(tmpPath, outputPath)) {
        QFile::remove(tmpPath);
        return false;
    }
    return true;
}
