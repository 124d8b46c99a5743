#include "AudioMixer.h"

#include "PaintContext.h"

#include <QFile>

AudioMixer::AudioMixer(PaintContext* context, const QString& tmpDir, const QString& pcmDir)
    : context(context)
    , tmpDir(tmpDir)
    , pcmDir(pcmDir)
{
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::decodeSlices(QList<OrvAudioTrackSlice*>&, DecodeListener*, bool) {}

double AudioMixer::decodeAudio(OrvAudioTrackSlice*, QString, const QString&, DecodeListener*, bool)
{
    return -1;
}

void AudioMixer::prepareMix(SliceMixRecord* records, int, QFile* outputFile, double)
{
    delete[] records;
    delete outputFile;
}

void AudioMixer::mixRange(quint64, quint64, AudioMixCallbacks, bool) {}

bool AudioMixer::stop()
{
    return busy.exchange(false);
}

void AudioMixer::reset() {}

void setPaintContextAudioDir(PaintContext* context, const QString& path)
{
    if (context)
        context->audioDir = path;
}

QString storedAudioPath(PaintContext*, const QString&)
{
    return {};
}

QString intermediateDecodePath(PaintContext*, const QString&)
{
    return {};
}
