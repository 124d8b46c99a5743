#include "AACAudioEncoder.h"
#include "FfmpegLog.h"

#include "AudioEncoders.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QMessageLogger>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace {
constexpr int kAacRate = 44100;
constexpr int kAacChannels = 2;
constexpr int kAacBitRate = 128000;

void aacWarning(int line, const char* text)
{
    QMessageLogger("engine/audio/AACAudioEncoder", line, "AACAudioEncoder::encodeToFile").warning().noquote() << text;
}

// FFmpeg reads "name:" at the front of a path as a protocol; the explicit
// file protocol keeps every path a local file.
QByteArray localFileUrl(const char* path) { return QByteArray("file:") + path; }

// Everything one encoding holds, released on every way out.
struct AacEncodeState {
    std::FILE* pcm = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwrContext* resampler = nullptr;

    ~AacEncodeState()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE))
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
        swr_free(&resampler);
        if (pcm)
            std::fclose(pcm);
    }
};

// Writes every packet the encoder has ready; false on an encoder or
// container error.
bool drainAacPackets(AacEncodeState& st, AVStream* stream)
{
    for (;;) {
        const int ret = avcodec_receive_packet(st.codec, st.packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        st.packet->stream_index = stream->index;
        av_packet_rescale_ts(st.packet, st.codec->time_base, stream->time_base);
        const int written = av_interleaved_write_frame(st.output, st.packet);
        av_packet_unref(st.packet);
        if (written < 0)
            return false;
    }
}

bool invertFileCopy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        QByteArray block = in.read(1 << 16);
        if (block.isEmpty())
            return false;
        for (char& byte : block)
            byte = char(~byte);
        if (out.write(block) != block.size())
            return false;
    }
    return out.flush();
}
} // namespace

bool AACAudioEncoder::encodeToFile(const char* pcmPath, const char* outPath, bool invertOutput)
{
    const QByteArray tmpPath = QByteArray(outPath ? outPath : "") + "_tmp";
    encodedUs = 0;
    priming = 0;
    qint64 frameCounter = 0;
    if (!pcmPath || !outPath) {
        aacWarning(__LINE__, "Failed to open PCM file\n");
        return false;
    }

    bool result = false;
    {
        AacEncodeState st;
        orv::media::routeFfmpegLog();
        st.pcm = std::fopen(pcmPath, "rb");
        if (!st.pcm) {
            aacWarning(__LINE__, "Failed to open PCM file\n");
            return false;
        }
        const QByteArray target = localFileUrl(invertOutput ? tmpPath.constData() : outPath);

        if (avformat_alloc_output_context2(&st.output, nullptr, "adts", target.constData()) < 0 || !st.output) {
            aacWarning(__LINE__, "Could not create output context\n");
            return false;
        }
        const AVCodec* encoder = avcodec_find_encoder_by_name(orv::media::aacEncoderName());
        if (!encoder) {
            aacWarning(__LINE__, "AAC encoder not found\n");
            return false;
        }
        AVStream* stream = avformat_new_stream(st.output, nullptr);
        if (!stream) {
            aacWarning(__LINE__, "Failed to create audio stream\n");
            return false;
        }
        st.codec = avcodec_alloc_context3(encoder);
        if (!st.codec) {
            aacWarning(__LINE__, "Could not open codec\n");
            return false;
        }
        st.codec->bit_rate = kAacBitRate;
        st.codec->sample_rate = kAacRate;
        av_channel_layout_default(&st.codec->ch_layout, kAacChannels);
        // FFmpeg 5.1 lists the formats on the codec itself.
        if (!encoder->sample_fmts || encoder->sample_fmts[0] == AV_SAMPLE_FMT_NONE) {
            aacWarning(__LINE__, "Could not query AAC sample formats");
            return false;
        }
        st.codec->sample_fmt = encoder->sample_fmts[0];
        st.codec->time_base = AVRational{1, kAacRate};
        if (st.output->oformat->flags & AVFMT_GLOBALHEADER)
            st.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        if (avcodec_open2(st.codec, encoder, nullptr) < 0) {
            aacWarning(__LINE__, "Could not open codec\n");
            return false;
        }
        stream->time_base = st.codec->time_base;
        priming = std::max(0, st.codec->initial_padding);
        if (avcodec_parameters_from_context(stream->codecpar, st.codec) < 0) {
            aacWarning(__LINE__, "Could not open codec\n");
            return false;
        }

        if (!(st.output->oformat->flags & AVFMT_NOFILE)) {
            AVDictionary* options = nullptr;
            av_dict_set(&options, "protocol_whitelist", "file", 0);
            const int opened = avio_open2(&st.output->pb, target.constData(), AVIO_FLAG_WRITE, nullptr, &options);
            av_dict_free(&options);
            if (opened < 0) {
                aacWarning(__LINE__, "Could not open output file\n");
                return false;
            }
        }
        if (avformat_write_header(st.output, nullptr) < 0) {
            aacWarning(__LINE__, "Error writing header\n");
            return false;
        }

        st.packet = av_packet_alloc();
        st.frame = av_frame_alloc();
        if (!st.packet || !st.frame)
            return false;
        const int frameSamples = st.codec->frame_size < 1 ? 1024 : st.codec->frame_size;
        st.frame->nb_samples = frameSamples;
        st.frame->format = st.codec->sample_fmt;
        st.frame->sample_rate = kAacRate;
        if (av_channel_layout_copy(&st.frame->ch_layout, &st.codec->ch_layout) < 0 ||
            av_frame_get_buffer(st.frame, 0) < 0)
            return false;

        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&st.resampler, &stereo, st.codec->sample_fmt, kAacRate, &stereo, AV_SAMPLE_FMT_S16,
                                kAacRate, 0, nullptr) < 0 ||
            swr_init(st.resampler) < 0)
            return false;

        const size_t readSize = size_t(frameSamples) * kAacChannels * 2;
        std::vector<uint8_t> readBuffer(readSize);
        bool refused = false;
        for (;;) {
            const size_t got = std::fread(readBuffer.data(), 1, readSize, st.pcm);
            if (got == 0)
                break;
            // A short last read is padded with silence, never with the
            // previous frame's samples.
            if (got < readSize)
                std::memset(readBuffer.data() + got, 0, readSize - got);
            if (av_frame_make_writable(st.frame) < 0) {
                refused = true;
                break;
            }
            const uint8_t* in[1] = {readBuffer.data()};
            if (swr_convert(st.resampler, st.frame->data, frameSamples, in, frameSamples) < 0) {
                refused = true;
                break;
            }
            st.frame->pts = frameCounter;
            frameCounter += frameSamples;
            encodedUs = st.frame->pts * 1000000 / kAacRate;
            if (avcodec_send_frame(st.codec, st.frame) < 0) {
                aacWarning(__LINE__, "Error sending frame\n");
                refused = true;
                break;
            }
            if (!drainAacPackets(st, stream)) {
                aacWarning(__LINE__, "Error encoding packet\n");
                return false;
            }
        }
        // A refused frame would leave a shorter file than the input: that is
        // a failure, not a result.
        if (refused)
            return false;

        avcodec_send_frame(st.codec, nullptr);
        if (!drainAacPackets(st, stream)) {
            aacWarning(__LINE__, "Error encoding packet\n");
            return false;
        }
        result = av_write_trailer(st.output) >= 0;
    }

    if (result && invertOutput) {
        result = invertFileCopy(QFile::decodeName(tmpPath), QFile::decodeName(outPath));
        QFile::remove(QFile::decodeName(tmpPath));
    }
    QMessageLogger("engine/audio/AACAudioEncoder", __LINE__, "AACAudioEncoder::encodeToFile").debug()
        << "Encoding aac result" << result;
    return result;
}
