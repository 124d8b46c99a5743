// The audio slice list rebuilt from one side of a snapshot pair: undo takes
// the slices as they were before the edit, redo and replay as after it.
#include "OrvGLView.h"

#include "AudioMixer.h"

#include "AudioTrackSlice.pb.h"
#include "IOrvAudioWave.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"

#include <algorithm>
#include <mutex>

namespace {

OrvAudioTrackSlice* takeSliceByUid(QList<OrvAudioTrackSlice*>& slices, const QString& uid)
{
    for (qsizetype i = 0; i < slices.size(); ++i) {
        if (slices[i] && slices[i]->getUid() == uid)
            return slices.takeAt(i);
    }
    return nullptr;
}

OrvAudioTrackSlice* registrySliceByUid(const QList<OrvAudioTrackSlice*>& registry,
                                       const QList<OrvAudioTrackSlice*>& taken, const QString& uid)
{
    for (OrvAudioTrackSlice* slice : registry) {
        if (slice && slice->getUid() == uid && !taken.contains(slice))
            return slice;
    }
    return nullptr;
}

OrvAudioTrackSlice* rebuiltSliceByUid(const QList<OrvAudioTrackSlice*>& rebuilt, const QString& uid)
{
    for (OrvAudioTrackSlice* slice : rebuilt) {
        if (slice->getUid() == uid)
            return slice;
    }
    return nullptr;
}

} // namespace

void OrvGLView::restoreAudioSlices(const AudioDataPC& data, bool useOld)
{
    PaintContext* c = context;
    if (!c)
        return;
    const auto& records = useOld ? data.oldaudiotracksliceinfos() : data.newaudiotracksliceinfos();
    // One lock for the whole rebuild: the IO and mixing threads read the list.
    std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
    QList<OrvAudioTrackSlice*> remaining = c->audioSlices;
    QList<OrvAudioTrackSlice*> rebuilt;
    for (const AudioTrackSliceModel& record : records) {
        const QString uid = QString::fromStdString(record.uid());
        OrvAudioTrackSlice* slice = takeSliceByUid(remaining, uid);
        if (!slice)
            slice = registrySliceByUid(c->audioSliceRegistry, rebuilt, uid);
        if (!slice) {
            slice = new OrvAudioTrackSlice();
            slice->joinRegistryOf(c);
            slice->setUid(uid);
        }
        slice->setVolume(record.volume());
        slice->setAudioName(QString::fromStdString(record.audioname()));
        // Records travel with drafts: a name that could leave the audio
        // folder names no file; paths are derived from the name when used.
        const QString fileName = QString::fromStdString(record.audiofilename());
        slice->setAudioFileName(isPlainAudioFileName(fileName) ? fileName : QString());
        slice->setStartTime(record.starttime());
        slice->setAudioStartTime(record.audiostarttime());
        slice->setDuration(record.duration());
        slice->setTrackIndex(record.trackindex());
        slice->setIndex(record.trackindex());
        slice->setDel(record.isdel());
        slice->setAdded(true);
        QList<IOrvAudioWave*>& waves = slice->getWaves();
        if (waves.isEmpty() && !slice->getAudioFileName().isEmpty())
            waves = c->sliceWaves.value(slice->getAudioFileName());
        double lastEnd = 0;
        float peak = 0;
        for (IOrvAudioWave* wave : std::as_const(waves)) {
            if (!wave)
                continue;
            lastEnd = std::max(lastEnd, wave->getEndSec());
            const float* values = wave->getWaveData();
            for (int i = 0, n = wave->getDataLen(); values && i < n; ++i)
                peak = std::max(peak, values[i]);
        }
        if (peak > 0)
            slice->setMaxWaveValue(peak);
        slice->setAudioTotalDuration(lastEnd > 0 ? lastEnd : record.duration());
        rebuilt.append(slice);
    }
    // Placed slices the snapshot no longer names leave the added list; a
    // named one is the rebuilt object of its uid.
    QList<OrvAudioTrackSlice*>& added = c->pendingAudioSlices;
    for (qsizetype i = added.size() - 1; i >= 0; --i) {
        OrvAudioTrackSlice* entry = added[i];
        if (entry && rebuilt.contains(entry))
            continue;
        if (OrvAudioTrackSlice* same = entry ? rebuiltSliceByUid(rebuilt, entry->getUid()) : nullptr)
            added[i] = same;
        else
            added.removeAt(i);
    }
    c->audioSlices = rebuilt;
}
