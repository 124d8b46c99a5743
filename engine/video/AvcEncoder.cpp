#include "AvcEncoder.h"
#include "FfmpegLog.h"

#include "AACAudioEncoder.h"
#include "AudioEncoders.h"
#include "AudioMixer.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "common/FileHelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

QString avcErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

// Everything one output file holds open; released on every path.
struct AvcOutputFile {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;

    // False when the last bytes could not be written.
    bool close()
    {
        bool ok = true;
        if (format && format->pb && !(format->oformat->flags & AVFMT_NOFILE)) {
            avio_flush(format->pb);
            ok = format->pb->error >= 0;
            ok = avio_closep(&format->pb) >= 0 && ok;
        }
        return ok;
    }
    ~AvcOutputFile()
    {
        close();
        av_packet_free(&packet);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_free_context(format);
    }
};

struct AvcInputFile {
    AVFormatContext* format = nullptr;
    ~AvcInputFile() { avformat_close_input(&format); }

    // Our own intermediate files only: no network, no other protocol.
    bool open(const QString& path)
    {
        orv::media::routeFfmpegLog();
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int r = avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, &options);
        av_dict_free(&options);
        return r >= 0;
    }
};

} // namespace

struct AvcEncoder::Codec {
    const char* container;
    const char* encoder;
    AVPixelFormat pixelFormat;
    bool h264;
};

AvcEncoder::AvcEncoder(PaintContext* context, IBitmapProvider<QImage>* frameSource, int frameRate,
                       const QString& outputPath, const QString& tmpDir, const QString& pcmDir,
                       const QList<OrvAudioTrackSlice*>& audioSlices, qint64 bitRate, bool isMov, bool align16)
    : context(context)
    , frameSource(frameSource)
    , frameRate(frameRate)
    , outputPath(outputPath)
    , tmpDir(tmpDir)
    , pcmDir(pcmDir)
    , bitRate(bitRate)
    , audioSlices(audioSlices)
    , isMov(isMov)
    , align16(align16)
{
    if (context) {
        stopFlag = &context->cancelExport;
        progressSink = [context](int percent) { context->showProgress(percent); };
    }
    workDir = QDir(tmpDir).filePath(QStringLiteral("video-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    videoPath = QDir(workDir).filePath(isMov ? QStringLiteral("video.mov") : QStringLiteral("video.mp4"));
    mergedPath = QDir(workDir).filePath(isMov ? QStringLiteral("merged.mov") : QStringLiteral("merged.mp4"));
}

AvcEncoder::~AvcEncoder() = default;

QSize AvcEncoder::alignedSize(QSize source, bool align16)
{
    const int a = align16 ? 16 : 2;
    auto up = [a](int v) { return v <= 0 ? 0 : (v + a - 1) / a * a; };
    return QSize(up(source.width()), up(source.height()));
}

void AvcEncoder::progress(int percent)
{
    if (progressSink)
        progressSink(percent);
}

bool AvcEncoder::stopRequested() const
{
    return stopFlag && stopFlag->load();
}

bool AvcEncoder::encode()
{
    if (!frameSource)
        return false;
    frameSource->prepare();
    bool ok = false;
    const int count = frameSource->count();
    // A rate below one frame a second has no time base.
    if (frameRate < 1)
        qWarning().noquote() << "AvcEncoder: no frame rate" << frameRate;
    const QImage first = frameRate >= 1 && count >= 1 ? frameSource->next() : QImage();
    FileHelper::ensureFolder(workDir);
    if (first.isNull()) {
        qWarning().noquote() << "AvcEncoder: no first frame";
    } else if (!QFileInfo(workDir).isDir()) {
        qWarning().noquote() << "AvcEncoder: no work folder at" << workDir;
    } else {
        sourceWidth = first.width();
        sourceHeight = first.height();
        const QSize video = alignedSize(first.size(), align16);
        videoWidth = video.width();
        videoHeight = video.height();
        if (bitRate <= 0)
            bitRate = automaticBitRate(video);
        ok = isMov ? encodeImagesToMov() : encodeImagesToVideo();
    }
    progress(90);
    // The sound is the picture's companion: without a whole picture there
    // is nothing to give it to.
    if (ok) {
        QString finished = videoPath;
        if (!stopRequested() && mixAudioAndMerge())
            finished = mergedPath;
        // A stop up to here still leaves the target as it was.
        if (stopRequested()) {
            cancelled = true;
            ok = false;
        } else {
            // A target folder that is gone is not made again: the user
            // removed it, and the export fails.
            ok = QFileInfo(outputPath).absoluteDir().exists() && FileHelper::rename(finished, outputPath);
            if (!ok)
                qWarning().noquote() << "AvcEncoder: could not move the video onto" << outputPath;
        }
    }
    FileHelper::deletePath(workDir);
    frameSource->finish();
    return ok;
}

bool AvcEncoder::encodeImagesToVideo()
{
    return encodeFrames({"mp4", orv::media::h264EncoderName(), AV_PIX_FMT_YUV420P, true}, videoPath);
}

bool AvcEncoder::encodeImagesToMov()
{
    return encodeFrames({"mov", orv::media::movEncoderName(), AV_PIX_FMT_ARGB, false}, videoPath);
}

bool AvcEncoder::encodeFrames(const Codec& spec, const QString& path)
{
    orv::media::routeFfmpegLog();
    const QByteArray file = QFile::encodeName(path);
    AvcOutputFile out;
    if (avformat_alloc_output_context2(&out.format, nullptr, spec.container, file.constData()) < 0 || !out.format) {
        qWarning().noquote() << "无法创建输出上下文" << spec.container;
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(spec.encoder);
    if (!encoder) {
        qWarning().noquote() << QStringLiteral("未找到 %1 编码器").arg(QLatin1String(spec.encoder));
        return false;
    }
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    out.codec = avcodec_alloc_context3(encoder);
    const bool c0 = !stream;
    if (!stream || !out.codec) {
        qWarning().noquote() << (c0 ? "无法创建视频流" : "无法分配编码上下文");
        return false;
    }
    AVCodecContext* c = out.codec;
    c->width = videoWidth;
    c->height = videoHeight;
    c->time_base = AVRational{1, frameRate};
    c->framerate = AVRational{frameRate, 1};
    c->pix_fmt = spec.pixelFormat;
    if (spec.h264) {
        c->bit_rate = bitRate;
        c->gop_size = 10;
        orv::media::applyH264Options(c);
    }
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, encoder, nullptr);
    if (r < 0) {
        qWarning().noquote() << (spec.h264 ? "Could not open codec" : "无法打开编码器") << avcErrorText(r);
        return false;
    }
    if (avcodec_parameters_from_context(stream->codecpar, c) < 0) {
        qWarning().noquote() << "无法设置流参数";
        return false;
    }
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;
    if (!(out.format->oformat->flags & AVFMT_NOFILE)) {
        r = avio_open(&out.format->pb, file.constData(), AVIO_FLAG_WRITE);
        if (r < 0) {
            if (spec.h264)
                qWarning().noquote() << "Could not open output file" << path << avcErrorText(r);
            else
                qWarning().noquote() << QStringLiteral("无法打开输出文件：") + path << avcErrorText(r);
            return false;
        }
    }
    r = avformat_write_header(out.format, nullptr);
    if (r < 0) {
        qWarning().noquote() << "无法写入文件头" << avcErrorText(r);
        QFile::remove(path);
        return false;
    }
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (!out.frame || !out.packet) {
        QFile::remove(path);
        return false;
    }
    out.frame->format = c->pix_fmt;
    out.frame->width = c->width;
    out.frame->height = c->height;
    if (av_frame_get_buffer(out.frame, 32) < 0) {
        qWarning().noquote() << "无法分配帧内存";
        QFile::remove(path);
        return false;
    }

    // Receives what the encoder has ready and writes it; false when the
    // encoder or the file failed.
    auto drain = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_packet(c, out.packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0) {
                qWarning().noquote() << "AvcEncoder: encoding failed" << avcErrorText(got);
                return false;
            }
            av_packet_rescale_ts(out.packet, c->time_base, stream->time_base);
            out.packet->duration = av_rescale_q(1, c->time_base, stream->time_base);
            out.packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(out.format, out.packet);
            av_packet_unref(out.packet);
            if (written < 0) {
                qWarning().noquote() << "写入帧失败" << avcErrorText(written);
                return false;
            }
        }
    };

    progress(30);
    frameSource->reset();
    const int count = std::max(1, frameSource->count());
    bool failed = false;
    int i = 0;
    for (;; ++i) {
        if (stopRequested()) {
            cancelled = true;
            break;
        }
        progress(int(float(i) * 60.0f / float(count) + 30.0f));
        if (!frameSource->hasNext())
            break;
        QImage image = frameSource->next();
        // A frame left out would shift every later one in time.
        if (image.isNull()) {
            qWarning().noquote() << "AvcEncoder: frame" << i << "could not be rendered";
            failed = true;
            break;
        }
        // MOV keeps the frame's transparency, in straight alpha; H.264 has
        // none and shows the premultiplied colour, a hidden background as black.
        const QImage::Format wanted = spec.h264 ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
        if (image.format() != wanted)
            image = image.convertToFormat(wanted);
        // The scaler follows the frame's own size: a frame of another size
        // than the first is stretched like it, never read past its end.
        out.scaler = sws_getCachedContext(out.scaler, image.width(), image.height(), AV_PIX_FMT_RGBA, c->width,
                                          c->height, c->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!out.scaler || av_frame_make_writable(out.frame) < 0) {
            failed = true;
            break;
        }
        const uint8_t* sourcePlanes[4] = {image.constBits(), nullptr, nullptr, nullptr};
        const int sourceStrides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(out.scaler, sourcePlanes, sourceStrides, 0, image.height(), out.frame->data, out.frame->linesize);
        out.frame->pts = i;
        r = avcodec_send_frame(c, out.frame);
        if (r < 0) {
            qWarning().noquote() << (spec.h264 ? "Error sending frame to encoder" : "发送帧失败") << avcErrorText(r);
            failed = true;
            break;
        }
        if (!drain()) {
            failed = true;
            break;
        }
    }
    frameCount = i;
    if (failed || cancelled || frameCount == 0) {
        out.close();
        QFile::remove(path);
        return false;
    }
    r = avcodec_send_frame(c, nullptr);
    bool ok = r >= 0 && drain();
    ok = av_write_trailer(out.format) >= 0 && ok;
    ok = out.close() && ok;
    if (!ok) {
        qWarning().noquote() << "AvcEncoder: the video file could not be finished";
        QFile::remove(path);
    }
    return ok;
}

bool AvcEncoder::mixAudioAndMerge()
{
    QList<OrvAudioTrackSlice*> heard;
    for (OrvAudioTrackSlice* slice : std::as_const(audioSlices)) {
        if (slice && !slice->isDel() && isPlainAudioFileName(slice->getAudioFileName()))
            heard.append(slice);
    }
    if (heard.isEmpty())
        return false;

    AudioMixer mixer(context, workDir, pcmDir);
    // Slices never played yet have no cache.
    mixer.decodeSlices(heard, nullptr, false);
    auto* records = new SliceMixRecord[size_t(heard.size())];
    for (qsizetype i = 0; i < heard.size(); ++i) {
        OrvAudioTrackSlice* slice = heard[i];
        SliceMixRecord& r = records[i];
        r.start = slice->getStartTime();
        r.duration = slice->getDuration();
        r.totalDuration = slice->getAudioTotalDuration();
        r.audioStart = slice->getAudioStartTime();
        r.volume = slice->getVolume();
        r.pcmPath = QDir(pcmDir).filePath(slice->getAudioFileName());
    }
    const QString pcmPath = QDir(workDir).filePath(QStringLiteral("mix.pcm"));
    const QString aacPath = QDir(workDir).filePath(QStringLiteral("mix.aac"));
    const qint64 durationUs = qint64(frameCount) * 1000000 / frameRate;
    auto* pcm = new QFile(pcmPath);
    if (!pcm->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete pcm;
        delete[] records;
        qWarning().noquote() << "AvcEncoder: could not write the mixed sound" << pcmPath;
        return false;
    }
    mixer.prepareMix(records, int(heard.size()), pcm, 2.0);
    mixer.mixRange(quint64(audioStartUs), quint64(audioStartUs + durationUs + 132), AudioMixCallbacks{}, false);
    mixer.reset();
    // The mix runs in whole blocks; the sound ends with the picture.
    const qint64 bytes = durationUs * AudioMixer::kBytesPerSecond / 1000000 / 4 * 4;
    if (QFileInfo(pcmPath).size() > bytes)
        QFile::resize(pcmPath, bytes);

    AACAudioEncoder aac;
    if (!aac.encodeToFile(QFile::encodeName(pcmPath).constData(), QFile::encodeName(aacPath).constData(), false)) {
        qWarning().noquote() << "AvcEncoder: the sound could not be encoded; the video stays silent";
        return false;
    }
    if (!mergeAudioVideo(aacPath, videoPath, mergedPath, aac.primingSamples())) {
        QFile::remove(mergedPath);
        qWarning().noquote() << "AvcEncoder: the sound could not be merged; the video stays silent";
        return false;
    }
    return true;
}

bool AvcEncoder::mergeAudioVideo(const QString& audioPath, const QString& videoPath, const QString& outputPath,
                                 int primingSamples)
{
    AvcInputFile video, audio;
    if (!video.open(videoPath)) {
        qWarning().noquote() << "Could not open input video file";
        return false;
    }
    if (!audio.open(audioPath)) {
        qWarning().noquote() << "Could not open input audio file";
        return false;
    }
    AvcOutputFile out;
    const QByteArray file = QFile::encodeName(outputPath);
    if (avformat_alloc_output_context2(&out.format, nullptr, isMov ? "mov" : "mp4", file.constData()) < 0
        || !out.format) {
        qWarning().noquote() << "Could not create output context";
        return false;
    }

    // The first stream of the type in the input, copied into a new output
    // stream; its index in the input, or -1.
    auto addStream = [&](AVFormatContext* input, AVMediaType type, AVStream** added) -> int {
        if (avformat_find_stream_info(input, nullptr) < 0)
            return -1;
        for (unsigned s = 0; s < input->nb_streams; ++s) {
            if (input->streams[s]->codecpar->codec_type != type)
                continue;
            AVStream* o = avformat_new_stream(out.format, nullptr);
            if (!o || avcodec_parameters_copy(o->codecpar, input->streams[s]->codecpar) < 0)
                return -1;
            o->codecpar->codec_tag = 0;
            o->time_base = input->streams[s]->time_base;
            o->avg_frame_rate = input->streams[s]->avg_frame_rate;
            *added = o;
            return int(s);
        }
        return -1;
    };
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    const int videoIndex = addStream(video.format, AVMEDIA_TYPE_VIDEO, &videoOut);
    if (videoIndex < 0) {
        qWarning().noquote() << "Could not find video stream in input file";
        return false;
    }
    const int audioIndex = addStream(audio.format, AVMEDIA_TYPE_AUDIO, &audioOut);
    if (audioIndex < 0) {
        qWarning().noquote() << "Could not find audio stream in input file";
        return false;
    }
    if (!(out.format->oformat->flags & AVFMT_NOFILE)
        && avio_open(&out.format->pb, file.constData(), AVIO_FLAG_WRITE) < 0) {
        qWarning().noquote() << "Could not open output file";
        return false;
    }
    if (avformat_write_header(out.format, nullptr) < 0) {
        qWarning().noquote() << "Error writing header";
        return false;
    }

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    // One packet of the input: copied when it is of the chosen stream; false
    // at the input's end.
    bool writeFailed = false;
    // The priming in the sound's own time base: its packets start that much
    // before the picture, and the muxer writes the edit list that skips it.
    const AVRational audioBase = audio.format->streams[audioIndex]->time_base;
    const int sampleRate = audio.format->streams[audioIndex]->codecpar->sample_rate;
    const int64_t priming
        = primingSamples > 0 && sampleRate > 0 ? av_rescale_q(primingSamples, AVRational{1, sampleRate}, audioBase) : 0;
    auto copyOne = [&](AVFormatContext* input, int index, AVStream* target) -> bool {
        if (av_read_frame(input, packet) < 0)
            return false;
        if (packet->stream_index == index) {
            if (target == audioOut && priming > 0) {
                if (packet->pts != AV_NOPTS_VALUE)
                    packet->pts -= priming;
                if (packet->dts != AV_NOPTS_VALUE)
                    packet->dts -= priming;
            }
            av_packet_rescale_ts(packet, input->streams[index]->time_base, target->time_base);
            packet->stream_index = target->index;
            packet->pos = -1;
            if (av_interleaved_write_frame(out.format, packet) < 0)
                writeFailed = true;
        }
        av_packet_unref(packet);
        return true;
    };
    bool videoMore = true, audioMore = true;
    while ((videoMore || audioMore) && !writeFailed) {
        if (videoMore)
            videoMore = copyOne(video.format, videoIndex, videoOut);
        if (audioMore && !writeFailed)
            audioMore = copyOne(audio.format, audioIndex, audioOut);
    }
    av_packet_free(&packet);
    bool ok = !writeFailed;
    ok = av_write_trailer(out.format) >= 0 && ok;
    ok = out.close() && ok;
    if (ok)
        qWarning().noquote() << "Merge completed successfully!";
    else
        qWarning().noquote() << "AvcEncoder: the merged file could not be written";
    return ok;
}

void runVideoExportTask(PaintContext* context, IBitmapProvider<QImage>* frameSource,
                        const ExportTaskCallbacks& callbacks, float frameRate, const QString& outputPath,
                        const QString& tmpDir, const QString& pcmDir, const QList<OrvAudioTrackSlice*>& audioSlices,
                        qint64 bitRate, bool isMov, bool align16, qint64 audioStartUs)
{
    std::unique_ptr<IBitmapProvider<QImage>> source(frameSource);
    bool ok = false;
    {
        AvcEncoder encoder(context, source.get(), int(frameRate), outputPath, tmpDir, pcmDir, audioSlices, bitRate,
                           isMov, align16);
        encoder.setAudioStartUs(audioStartUs);
        ok = encoder.encode();
    }
    callbacks.report(ok, QString());
}
