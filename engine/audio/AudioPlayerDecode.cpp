#include "AudioPlayer.h"
#include "FfmpegLog.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kDecodeOutRate = 44100;
constexpr int kDecodeFrameBytes = 4; // stereo signed 16-bit
constexpr int kResampleBlockFrames = 2048;
// How far past its container's declared length a source is decoded: enough
// for a codec's priming and padding, not for a container that lies.
constexpr qint64 kDeclaredSlackUs = 2000000;

// Audio files come from imports and from drafts that arrive through packages
// and sync: only local files, and only demuxers of plain audio containers, so
// a crafted playlist cannot make the demuxer open other files or URLs.
constexpr const char* kAudioDemuxers =
    "wav,w64,mp3,aac,mov,flac,ogg,matroska,aiff,caf,asf,amr,ac3,eac3,ape,wv,tta,au,mpc,mpc8,dts,truehd,mlp";

struct DecodeResources {
    AVFormatContext* input = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~DecodeResources()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&input);
        swr_free(&swr);
    }
};

// A layout swresample accepts: an unspecified order becomes the default
// layout of that many channels.
bool usableLayout(const AVChannelLayout& from, AVChannelLayout* to)
{
    if (from.nb_channels <= 0)
        return false;
    if (from.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(to, from.nb_channels);
        return true;
    }
    return av_channel_layout_copy(to, &from) == 0;
}

struct SwrInput {
    AVChannelLayout layout{};
    int format = -1;
    int rate = 0;
    bool sameAs(const AVFrame* frame) const
    {
        return frame->format == format && frame->sample_rate == rate
            && av_channel_layout_compare(&layout, &frame->ch_layout) == 0;
    }
};

// The length the container declares, microseconds; -1 when it says none.
// Some muxers write the end time where the length belongs: a stream that
// starts late counts from its start, and a length shorter than the start
// says nothing.
qint64 declaredLengthUs(const AVFormatContext* input, const AVStream* stream)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
    if (input->duration == AV_NOPTS_VALUE || input->duration <= 0)
        return -1;
    const qint64 start = input->start_time != AV_NOPTS_VALUE && input->start_time > 0 ? input->start_time : 0;
    if (input->duration <= start)
        return -1;
    return av_rescale_q(input->duration - start, AVRational{1, AV_TIME_BASE}, AVRational{1, 1000000});
}

} // namespace

int AudioPlayer::decodeToPcm(const QString& sourcePath, const QString& intermediatePath, const QString& outputPath)
{
    orv::media::routeFfmpegLog();
    lastBlockEndUs = -1;
    refusedLengthUs = -1;
    damagedPackets = false;
    DecodeResources res;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kAudioDemuxers, 0);
    // "file:" keeps a name with a colon from being read as another protocol.
    const QByteArray url = QByteArray("file:") + sourcePath.toUtf8();
    const int opened = avformat_open_input(&res.input, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return -1;
    if (avformat_find_stream_info(res.input, nullptr) < 0)
        return -1;

    int streamIndex = -1;
    for (unsigned i = 0; i < res.input->nb_streams; ++i) {
        if (res.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0)
        return -1;
    AVStream* stream = res.input->streams[streamIndex];
    // Other streams are not read at all.
    for (unsigned i = 0; i < res.input->nb_streams; ++i) {
        if (int(i) != streamIndex)
            res.input->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return -1;
    res.codec = avcodec_alloc_context3(decoder);
    if (!res.codec || avcodec_parameters_to_context(res.codec, stream->codecpar) < 0)
        return -1;
    res.codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(res.codec, decoder, nullptr) < 0)
        return -1;

    const int sourceRate = res.codec->sample_rate;
    if (sourceRate <= 0)
        return -1;
    // A rate like 1 Hz or two billion is no sound's: the header is wrong,
    // and resampling it would cost gigabytes.
    if (sourceRate < kMinSourceRate || sourceRate > kMaxSourceRate)
        return -1;
    // A length the container tells is checked before anything is decoded.
    const qint64 limitUs = maxSeconds > 0 ? qint64(maxSeconds * 1e6) : -1;
    const qint64 declaredUs = declaredLengthUs(res.input, stream);
    if (limitUs >= 0 && declaredUs > limitUs) {
        refusedLengthUs = declaredUs;
        return kTooLong;
    }
    qint64 boundUs = declaredUs >= 0 ? declaredUs + kDeclaredSlackUs : -1;
    if (limitUs >= 0 && (boundUs < 0 || limitUs < boundUs))
        boundUs = limitUs;
    const bool resample = sourceRate != kDecodeOutRate;
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);

    res.frame = av_frame_alloc();
    res.packet = av_packet_alloc();
    if (!res.frame || !res.packet)
        return -1;

    QFile target(resample ? intermediatePath : outputPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;

    SwrInput swrInput;
    std::vector<unsigned char> buffer;
    qint64 decodedFrames = 0;
    qint64 firstTimeUs = AV_NOPTS_VALUE;

    // Converts one decoded frame to stereo s16 at the source rate, writes it
    // and hands it to the handler; false on a conversion or write failure.
    auto takeFrame = [&](AVFrame* frame) -> bool {
        if (frame->nb_samples <= 0)
            return true;
        if (!res.swr || !swrInput.sameAs(frame)) {
            AVChannelLayout inLayout{};
            if (!usableLayout(frame->ch_layout, &inLayout))
                return false;
            swr_free(&res.swr);
            const int made = swr_alloc_set_opts2(&res.swr, &stereo, AV_SAMPLE_FMT_S16, sourceRate, &inLayout,
                                                 AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            if (made < 0 || swr_init(res.swr) < 0)
                return false;
            av_channel_layout_uninit(&swrInput.layout);
            av_channel_layout_copy(&swrInput.layout, &frame->ch_layout);
            swrInput.format = frame->format;
            swrInput.rate = frame->sample_rate;
        }
        const int capacity = swr_get_out_samples(res.swr, frame->nb_samples);
        if (capacity <= 0)
            return true;
        buffer.resize(size_t(capacity) * kDecodeFrameBytes);
        uint8_t* out = buffer.data();
        const int converted = swr_convert(res.swr, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                          frame->nb_samples);
        if (converted < 0)
            return false;
        if (converted == 0)
            return true;
        const int bytes = converted * kDecodeFrameBytes;
        if (target.write(reinterpret_cast<const char*>(out), bytes) != bytes)
            return false;

        // 64-bit microseconds; a frame without a time follows the previous.
        const qint64 pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        qint64 timeUs;
        if (pts != AV_NOPTS_VALUE) {
            timeUs = av_rescale_q(pts, stream->time_base, AVRational{1, 1000000});
        } else {
            timeUs = (firstTimeUs == qint64(AV_NOPTS_VALUE) ? 0 : firstTimeUs)
                + av_rescale(decodedFrames, 1000000, sourceRate);
        }
        if (firstTimeUs == qint64(AV_NOPTS_VALUE))
            firstTimeUs = timeUs;
        decodedFrames += converted;
        lastBlockEndUs = timeUs + av_rescale(converted, 1000000, sourceRate);
        if (onBlock)
            onBlock(out, bytes, timeUs);
        return true;
    };

    // Frames of the packet just sent. A damaged packet is skipped, like the
    // ffmpeg tool does; other decoder errors end the reading, and what was
    // decoded before stands. Write or conversion failures fail the decode.
    enum class Step { Go, Stop, Fail };
    auto receiveAll = [&]() -> Step {
        while (true) {
            const int got = avcodec_receive_frame(res.codec, res.frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return Step::Go;
            if (got == AVERROR_INVALIDDATA)
                return Step::Go;
            if (got < 0)
                return Step::Stop;
            const bool ok = takeFrame(res.frame);
            av_frame_unref(res.frame);
            if (!ok)
                return Step::Fail;
        }
    };

    // Past the bound the reading stops: beyond the limit the source is too
    // long, beyond its declared length the rest is not taken.
    bool pastLimit = false;
    const auto withinBound = [&] {
        if (boundUs < 0 || firstTimeUs == qint64(AV_NOPTS_VALUE) || lastBlockEndUs - firstTimeUs <= boundUs)
            return true;
        pastLimit = limitUs >= 0 && boundUs == limitUs;
        return false;
    };

    Step step = Step::Go;
    while (step == Step::Go && withinBound() && av_read_frame(res.input, res.packet) >= 0) {
        if (res.packet->stream_index == streamIndex) {
            if (res.packet->flags & AV_PKT_FLAG_CORRUPT)
                damagedPackets = true;
            const int sent = avcodec_send_packet(res.codec, res.packet);
            if (sent >= 0)
                step = receiveAll();
            else if (sent != AVERROR_INVALIDDATA)
                step = Step::Stop;
        }
        av_packet_unref(res.packet);
    }
    // Decoders that hold frames back give them up at the end of input.
    if (step != Step::Fail && !pastLimit && avcodec_send_packet(res.codec, nullptr) >= 0)
        step = receiveAll();
    const bool failed = step == Step::Fail;
    av_channel_layout_uninit(&swrInput.layout);

    const bool flushed = target.flush();
    target.close();
    if (pastLimit) {
        refusedLengthUs = lastBlockEndUs - firstTimeUs;
        return kTooLong;
    }
    if (failed || !flushed || decodedFrames == 0)
        return -1;
    if (!resample)
        return 0;
    const int resampled = resamplePcmFile(intermediatePath, sourceRate, AV_SAMPLE_FMT_S16, stereo, outputPath,
                                          kDecodeOutRate, AV_SAMPLE_FMT_S16, stereo);
    // Samples too few to come out at 44100 Hz are no sound.
    if (resampled == 0 && QFileInfo(outputPath).size() == 0)
        return kNoSound;
    return resampled;
}

int AudioPlayer::resamplePcmFile(const QString& inPath, int inRate, AVSampleFormat inFormat,
                                 const AVChannelLayout& inLayout, const QString& outPath, int outRate,
                                 AVSampleFormat outFormat, const AVChannelLayout& outLayout)
{
    if (inRate <= 0 || outRate <= 0 || inLayout.nb_channels <= 0 || outLayout.nb_channels <= 0)
        return -1;
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;

    // Both files hold interleaved samples; a planar format names the sample type.
    const AVSampleFormat inPacked = av_get_packed_sample_fmt(inFormat);
    const AVSampleFormat outPacked = av_get_packed_sample_fmt(outFormat);
    const int inFrameBytes = inLayout.nb_channels * av_get_bytes_per_sample(inPacked);
    const int outFrameBytes = outLayout.nb_channels * av_get_bytes_per_sample(outPacked);
    if (inFrameBytes <= 0 || outFrameBytes <= 0)
        return -1;

    AVChannelLayout fromLayout{};
    AVChannelLayout toLayout{};
    if (!usableLayout(inLayout, &fromLayout) || !usableLayout(outLayout, &toLayout))
        return -1;
    SwrContext* swr = nullptr;
    const int made =
        swr_alloc_set_opts2(&swr, &toLayout, outPacked, outRate, &fromLayout, inPacked, inRate, 0, nullptr);
    av_channel_layout_uninit(&fromLayout);
    av_channel_layout_uninit(&toLayout);
    if (made < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return -1;
    }

    std::vector<uint8_t> inBuffer(size_t(kResampleBlockFrames) * inFrameBytes);
    int outCapacity = int(av_rescale_rnd(kResampleBlockFrames, outRate, inRate, AV_ROUND_UP));
    std::vector<uint8_t> outBuffer(size_t(outCapacity) * outFrameBytes);
    int result = 0;

    auto writeOut = [&](int frames) {
        const qint64 bytes = qint64(frames) * outFrameBytes;
        if (frames > 0 && out.write(reinterpret_cast<const char*>(outBuffer.data()), bytes) != bytes)
            result = -1;
    };

    while (result == 0) {
        const qint64 read = in.read(reinterpret_cast<char*>(inBuffer.data()), qint64(inBuffer.size()));
        const int frames = read > 0 ? int(read / inFrameBytes) : 0;
        if (frames <= 0)
            break;
        const int needed = int(av_rescale_rnd(swr_get_delay(swr, inRate) + frames, outRate, inRate, AV_ROUND_UP));
        if (needed > outCapacity) {
            outCapacity = needed;
            outBuffer.resize(size_t(outCapacity) * outFrameBytes);
        }
        uint8_t* outData = outBuffer.data();
        const uint8_t* inData = inBuffer.data();
        const int converted = swr_convert(swr, &outData, outCapacity, &inData, frames);
        if (converted < 0) {
            result = -1;
            break;
        }
        writeOut(converted);
    }
    // The resampler keeps the tail of the input until it is drained.
    while (result == 0) {
        uint8_t* outData = outBuffer.data();
        const int converted = swr_convert(swr, &outData, outCapacity, nullptr, 0);
        if (converted <= 0)
            break;
        writeOut(converted);
    }
    swr_free(&swr);
    if (!out.flush())
        result = -1;
    out.close();
    in.close();
    return result;
}
