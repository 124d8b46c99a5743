// The draft's audio as the view holds it: the mixer over the PCM caches, the
// slices rebuilt from the draft's audio record at opening, the clean-up of
// audio files nothing names, and how a save stores a slice.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "AudioMixer.h"
#include "AudioTrackSlice.pb.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "RecordAudio.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcOrvView)

namespace {

// The audio file names any slice object of the context names, deleted and
// undo-held ones included: their files must outlive the clean-up.
QSet<QString> namedAudioFilesOf(PaintContext* c)
{
    QSet<QString> names;
    std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(c->audioSliceRegistry)) {
        if (slice && !slice->getAudioFileName().isEmpty())
            names.insert(slice->getAudioFileName());
    }
    return names;
}

// Plain files (no links) of folder that no name in keep names; unsorted.
QStringList unnamedFilesIn(const QString& folder, const QSet<QString>& keep)
{
    QStringList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks
                                                              | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!keep.contains(entry.fileName()))
            out.append(entry.fileName());
    }
    return out;
}

// Which of names the draft's stored records mention anywhere: its
// recorded actions (a replay restores slices from them) and its kept undo
// history hold slices whose files the view has no slice object for yet.
// File names are content hashes or random ids, so a byte match is exact
// enough.
QSet<QString> namesInStoredRecords(DraftEntity* d, const QStringList& names)
{
    QSet<QString> found;
    if (!d || names.isEmpty())
        return found;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        bytes = d->drawData.SerializeAsString();
        bytes += d->autoDrawData.SerializeAsString();
    }
    for (const QString& name : names) {
        if (bytes.find(name.toStdString()) != std::string::npos)
            found.insert(name);
    }
    return found;
}

} // namespace

void OrvGLView::AudioMixerDeleter::operator()(AudioMixer* m) const
{
    if (!m)
        return;
    m->stop();
    m->reset();
    delete m;
}

AudioMixer* OrvGLView::mixer()
{
    std::lock_guard<std::mutex> lock(audioMixerMutex);
    if (!audioMixer) {
        const QString tmp = orv::paths::getAudioTmpDirPath();
        const QString pcm = orv::paths::getAudioPcmDirPath();
        QDir().mkpath(tmp);
        QDir().mkpath(pcm);
        audioMixer.reset(new AudioMixer(context, tmp, pcm));
    }
    return audioMixer.get();
}

QString OrvGLView::draftAudioDir()
{
    PaintContext* c = context;
    if (!c || !c->draft)
        return {};
    const QString folder = c->draft->getFilePath(QStringLiteral("audios"));
    setPaintContextAudioDir(c, folder);
    return folder;
}

void OrvGLView::addDecodedSliceWave(OrvAudioTrackSlice* slice, IOrvAudioWave* wave, float peak, double totalSeconds)
{
    PaintContext* c = context;
    if (!slice || !c)
        return;
    std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
    if (wave) {
        adoptAudioWave(c, wave);
        QList<IOrvAudioWave*>& table = c->sliceWaves[slice->getAudioFileName()];
        if (!table.contains(wave))
            table.append(wave);
        if (!slice->getWaves().contains(wave))
            slice->getWaves().append(wave);
    }
    slice->setAudioTotalDuration(totalSeconds);
    if (peak > slice->getMaxWaveValue())
        slice->setMaxWaveValue(peak);
}

void OrvGLView::prepareAudioTrackSlices()
{
    PaintContext* c = context;
    if (!c || !c->draft)
        return;
    const QString folder = draftAudioDir();
    std::shared_ptr<const OrvLegacyFrameEventCallback> events;
    {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        events = frameEvents;
    }

    bool built = false;
    {
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        const AudioData* stored = c->draft->audioData.get();
        if (c->audioSlices.isEmpty() && stored && stored->audiotracksliceinfos_size() > 0) {
            for (int i = 0; i < stored->audiotracksliceinfos_size(); ++i) {
                const AudioTrackSliceModel& record = stored->audiotracksliceinfos(i);
                auto* slice = new OrvAudioTrackSlice();
                if (!slice->owner())
                    c->audioSliceRegistry.append(slice); // no current view: this context owns it
                slice->setUid(QString::fromStdString(record.uid()));
                // A name that is not a plain file name is kept in the record
                // but never turned into a path: no file matches it.
                slice->setAudioFileName(QString::fromStdString(record.audiofilename()));
                slice->setVolume(record.volume());
                slice->setAudioName(QString::fromStdString(record.audioname()));
                slice->setStartTime(record.starttime());
                slice->setAudioStartTime(record.audiostarttime());
                slice->setDuration(record.duration());
                slice->setTrackIndex(record.trackindex());
                slice->setDel(record.isdel());
                slice->setIndex(i);
                slice->setAdded(true);
                c->audioSlices.append(slice);
            }
            built = true;
        }
        // From here on the view's list is what a save stores.
        c->audioSlicesFromDraft = true;
    }
    if (!built) {
        if (events && events->onFinishDecodeAllAudioSlice)
            events->onFinishDecodeAllAudioSlice();
        return;
    }
    if (events && events->onStartDecodeAllAudioSlice)
        events->onStartDecodeAllAudioSlice();

    // Only files no slice object names go: slices that an undo step or a
    // recording not yet saved still holds are in the registry too.
    QSet<QString> named = namedAudioFilesOf(c);
    QStringList stale = unnamedFilesIn(folder, named);
    const QSet<QString> recorded = namesInStoredRecords(c->draft, stale);
    named.unite(recorded);
    stale.removeIf([&recorded](const QString& name) { return recorded.contains(name); });
    for (const QString& name : stale) {
        if (!QFile::remove(QDir(folder).filePath(name)))
            qCWarning(lcOrvView) << "prepareAudioTrackSlices: cannot remove" << name;
    }

    AudioMixer* m = mixer();
    DecodeListener listener;
    listener.onWave = [this](OrvAudioTrackSlice* slice, RecordAudio::Wave* wave, float peak, float seconds) {
        addDecodedSliceWave(slice, wave, peak, double(seconds));
    };
    QList<OrvAudioTrackSlice*> slices;
    {
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        slices = c->audioSlices;
    }
    m->decodeSlices(slices, &listener, true);
    qCDebug(lcOrvView) << "prepareAudioTrackSlices" << static_cast<const void*>(m);

    // The PCM caches are made again from the stored files whenever a draft
    // opens; the ones this draft's slices do not name (other drafts',
    // finished recordings') would only pile up.
    const QString pcmDir = m->pcmDirPath();
    for (const QString& name : unnamedFilesIn(pcmDir, named)) {
        if (!QFile::remove(QDir(pcmDir).filePath(name)))
            qCWarning(lcOrvView) << "prepareAudioTrackSlices: cannot remove the cache of" << name;
    }

    if (events && events->onFinishDecodeAllAudioSlice)
        events->onFinishDecodeAllAudioSlice();
}

void OrvGLView::installAudioSaveLink()
{
    saveLinks.audioSlice = [](const OrvAudioTrackSlice* slice, AudioTrackSliceModel* out) {
        // The getters are the interface's and not const.
        writeAudioSliceModel(const_cast<OrvAudioTrackSlice*>(slice), out);
    };
}
