#include "OrvAudioTrackSlice.h"

#include "PaintContext.h"
#include "RecordAudio.h"

#include <QUuid>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace {
std::atomic<OrvAudioTrackSlice::OwnerSource> g_ownerSource{nullptr};
std::atomic<OrvAudioTrackSlice::WaveSource> g_waveSource{nullptr};
} // namespace

void OrvAudioTrackSlice::setOwnerSource(OwnerSource source) { g_ownerSource.store(source); }
OrvAudioTrackSlice::OwnerSource OrvAudioTrackSlice::ownerSource() { return g_ownerSource.load(); }
void OrvAudioTrackSlice::setWaveSource(WaveSource source) { g_waveSource.store(source); }
OrvAudioTrackSlice::WaveSource OrvAudioTrackSlice::waveSource() { return g_waveSource.load(); }

OrvAudioTrackSlice::OrvAudioTrackSlice() { joinRegistry(); }

OrvAudioTrackSlice::OrvAudioTrackSlice(const OrvAudioTrackSlice& other)
    : IOrvAudioTrackSlice()
    , m_uid(other.m_uid)
    , m_volume(other.m_volume)
    , m_audioName(other.m_audioName)
    , m_audioFileName(other.m_audioFileName)
    , m_pcmAudioFilePath(other.m_pcmAudioFilePath)
    , m_startTime(other.startTime())
    , m_audioStartTime(other.audioStartTime())
    , m_duration(other.duration())
    , m_trackIndex(other.m_trackIndex)
    , m_del(other.m_del)
    , m_index(other.m_index)
    , m_added(other.m_added)
    , m_waves(other.m_waves)
    , m_maxWaveValue(other.m_maxWaveValue)
    , m_audioTotalDuration(other.m_audioTotalDuration)
{
    if (m_waves.isEmpty()) {
        if (WaveSource cached = waveSource())
            m_waves = cached(m_audioFileName);
    }
    joinRegistry();
}

void OrvAudioTrackSlice::joinRegistry()
{
    const OwnerSource source = ownerSource();
    m_owner = source ? source() : nullptr;
    if (!m_owner)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_owner->audioMutex);
    m_owner->audioSliceRegistry.append(this);
}

void OrvAudioTrackSlice::joinRegistryOf(PaintContext* context)
{
    if (context == m_owner)
        return;
    if (m_owner) {
        std::lock_guard<std::recursive_mutex> lock(m_owner->audioMutex);
        m_owner->audioSliceRegistry.removeOne(this);
    }
    m_owner = context;
    if (!m_owner)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_owner->audioMutex);
    m_owner->audioSliceRegistry.append(this);
}

QString OrvAudioTrackSlice::newUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString OrvAudioTrackSlice::defaultName(int index) { return QStringLiteral("Audio %1").arg(index); }

OrvAudioTrackSlice* OrvAudioTrackSlice::create(int index, double startTime, double duration,
                                               const QString& audioFileName, float maxWaveValue, const QString& name)
{
    auto* slice = new OrvAudioTrackSlice();
    slice->m_uid = newUid();
    slice->m_audioName = name.isEmpty() ? defaultName(index) : name;
    slice->m_audioFileName = audioFileName;
    slice->m_startTime = startTime;
    slice->m_duration = duration;
    slice->m_audioTotalDuration = duration;
    slice->m_index = index;
    slice->m_maxWaveValue = maxWaveValue;
    return slice;
}

OrvAudioTrackSlice* OrvAudioTrackSlice::playingSameAudio(int index) const
{
    auto* slice = new OrvAudioTrackSlice();
    slice->m_uid = newUid();
    slice->m_volume = m_volume;
    slice->m_audioName = defaultName(index);
    slice->m_audioFileName = m_audioFileName;
    slice->m_audioTotalDuration = m_audioTotalDuration;
    slice->m_del = m_del;
    slice->m_index = index;
    slice->m_waves = m_waves;
    slice->m_maxWaveValue = m_maxWaveValue;
    return slice;
}

OrvAudioTrackSlice* OrvAudioTrackSlice::copyTo(int index, double startTime) const
{
    OrvAudioTrackSlice* slice = playingSameAudio(index);
    slice->m_startTime = startTime;
    slice->m_audioStartTime = m_audioStartTime;
    slice->m_duration = m_duration;
    return slice;
}

OrvAudioTrackSlice* OrvAudioTrackSlice::splitAt(int index, double time) const
{
    OrvAudioTrackSlice* slice = playingSameAudio(index);
    slice->m_startTime = time;
    slice->m_audioStartTime = time - m_startTime + m_audioStartTime;
    slice->m_duration = m_duration - (time - m_startTime);
    slice->m_trackIndex = m_trackIndex;
    slice->m_added = true;
    return slice;
}

void OrvAudioTrackSlice::bindTo(SoundFrameContentList* list, std::function<double()> start,
                                std::function<double()> audioStart, std::function<double()> duration)
{
    m_boundList = list;
    m_startTimeSource = std::move(start);
    m_audioStartTimeSource = std::move(audioStart);
    m_durationSource = std::move(duration);
}

void OrvAudioTrackSlice::unbind(SoundFrameContentList* list)
{
    if (list != m_boundList)
        return;
    m_boundList = nullptr;
    m_startTimeSource = nullptr;
    m_audioStartTimeSource = nullptr;
    m_durationSource = nullptr;
}

void releaseAudioSlices(PaintContext* context)
{
    if (!context)
        return;
    QList<OrvAudioTrackSlice*> slices;
    std::set<IOrvAudioWave*> waves;
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        slices.swap(context->audioSliceRegistry);
        context->audioSlices.clear();
        context->pendingAudioSlices.clear();
        context->sliceWaves.clear();
        waves.swap(context->audioWaves);
    }
    qDeleteAll(slices);
    qDeleteAll(waves);
}
