#include "manager/AnimationManager.h"

#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "model/AudioModel.h"
#include "model/FrameListModel.h"

#include "IOrvAudioTrackSlice.h"
#include "IOrvFrame.h"
#include "OrvPaint.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcAnimRefresh, "orv.legacyAnimation.refresh", QtWarningMsg)

namespace orv::app {

namespace {

QByteArray& animV2ExportName()
{
    static QByteArray name = QByteArrayLiteral("orvSetLegacyFrameEventCallbackV2");
    return name;
}

// The file of the engine library this program runs with, found through one
// of its functions: the export is taken from that loaded module only, never
// from another file that happens to lie beside it.
QString animLoadedEngineFile()
{
    Dl_info info{};
    auto* probe = reinterpret_cast<void*>(&OrvPaint::create);
    if (dladdr(probe, &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace

AnimationManager* AnimationManager::instance()
{
    static AnimationManager* manager = new AnimationManager();
    return manager;
}

QByteArray AnimationManager::v2ExportName() { return animV2ExportName(); }

void AnimationManager::setV2ExportName(const QByteArray& name) { animV2ExportName() = name; }

AnimationManager::AnimationManager() : QObject(nullptr)
{
    m_running = false;
    m_working = false;
    m_hasAudio = false;
    m_coverFrameIndex = -1;
    m_model = new FrameListModel(this);
    for (int i = 0; i < kAudioTracks; ++i)
        m_audioModels.append(new AudioListModel(this));
    m_frameEventCallbackV2.version = 2;
    connect(&m_recorder, &AnimSoundRecorder::recordingChanged, this, &AnimationManager::recordingChanged);
    connect(&m_recorder, &AnimSoundRecorder::failed, this, &AnimationManager::recordFailed);
}

// --- QML property writes ---

#define ORV_ANIM_QML_WRITE(Writer, Type, member, signal)                                                               \
    void AnimationManager::Writer(Type value)                                                                          \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }

ORV_ANIM_QML_WRITE(writeCount, int, m_count, countChanged)
ORV_ANIM_QML_WRITE(writeCoverFrameIndex, int, m_coverFrameIndex, coverFrameIndexChanged)
ORV_ANIM_QML_WRITE(writeTouguangtaiOpacity, float, m_touguangtaiOpacity, touguangtaiOpacityChanged)
ORV_ANIM_QML_WRITE(writeGifPreviewCount, int, m_gifPreviewCount, gifPreviewCountChanged)
ORV_ANIM_QML_WRITE(writeFrameRate, int, m_frameRate, frameRateChanged)
ORV_ANIM_QML_WRITE(writeRunning, bool, m_running, runningChanged)
ORV_ANIM_QML_WRITE(writeWorking, bool, m_working, workingChanged)
ORV_ANIM_QML_WRITE(writeHasAudio, bool, m_hasAudio, hasAudioChanged)
#undef ORV_ANIM_QML_WRITE

// Native writes announce every time, also an unchanged value.
void AnimationManager::setWorking(bool value)
{
    m_working = value;
    emit workingChanged();
}

void AnimationManager::onGuiThread(std::function<void()> fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// --- Set-up and tear-down ---

void AnimationManager::init()
{
    setWorking(false);
    ++m_refreshGeneration;
    m_refreshInFlight = false;
    m_refreshPending = false;
    m_thumbnailsDirty = false;
    m_hasAppliedRevision = false;
    m_appliedRevision = 0;

    OrvPaint* view = currentPaintView();
    if (!view)
        return;

    // Repeated init calls must not stack the write-back connections; this
    // also drops the audio models' frame-rate connections, which the
    // rebuild below replaces.
    disconnect(this, &AnimationManager::frameDataChanged, nullptr, nullptr);
    disconnect(this, &AnimationManager::audioFrameDataChanged, nullptr, nullptr);
    disconnect(this, &AnimationManager::frameRateChanged, nullptr, nullptr);
    disconnect(this, &AnimationManager::touguangtaiOpacityChanged, nullptr, nullptr);
    disconnect(this, &AnimationManager::gifPreviewCountChanged, nullptr, nullptr);

    m_touguangtaiOpacity = view->getTouguangtaiOpacity();
    emit touguangtaiOpacityChanged();
    m_gifPreviewCount = CommonSettingManager::instance()->gifPreviewCount();
    emit gifPreviewCountChanged();
    m_frameRate = view->getFrameRate();
    emit frameRateChanged();

    fillFrameEventCallback();
    view->setLegacyFrameEventCallback(&m_frameEventCallback);

    uninstallLegacyFrameEventCallbackV2();
    m_frameEventCallbackV2.version = 2;
    m_frameEventCallbackV2.onChangeSet = [this](OrvPaint* sender, const OrvLegacyFrameChangeSet& set) {
        // The engine sends from its own thread; the set is copied across.
        onGuiThread([this, sender, set] {
            if (sender && sender == m_v2View && sender == currentPaintView())
                applyFrameChangeSet(set);
        });
    };

    bool ok = false;
    if (qgetenv("ORV_LEGACY_ANIMATION_V2") != QByteArrayLiteral("0")) {
        setWorking(true);
        ok = installLegacyFrameEventCallbackV2(view);
        m_refreshInFlight = ok;
        if (!ok)
            qCWarning(lcAnimRefresh) << "V2 frame callback unavailable; using snapshot diff";
    } else {
        qCWarning(lcAnimRefresh) << "V2 incremental frame updates disabled";
    }

    fillAudioEventCallback();
    view->setAudioSliceListener(&m_audioEventCallback);

    if (!ok)
        updateFrame();
    updateAudioFrame();

    connect(this, &AnimationManager::frameDataChanged, this, &AnimationManager::updateFrame);
    connect(this, &AnimationManager::audioFrameDataChanged, this, &AnimationManager::updateAudioFrame);
    connect(this, &AnimationManager::frameRateChanged, this, [this] {
        if (OrvPaint* v = currentPaintView())
            v->setFrameRate(m_frameRate);
    });
    connect(this, &AnimationManager::touguangtaiOpacityChanged, this, [this] {
        CommonSettingManager::instance()->setTouguangtaiOpacity(m_touguangtaiOpacity);
        if (OrvPaint* v = currentPaintView())
            v->setTouguangtaiOpacity(m_touguangtaiOpacity);
    });
    connect(this, &AnimationManager::gifPreviewCountChanged, this,
            [this] { CommonSettingManager::instance()->setGifPreviewCount(m_gifPreviewCount); });
}

void AnimationManager::fillFrameEventCallback()
{
    OrvLegacyFrameEventCallback& cb = m_frameEventCallback;
    cb.onFrameDataSetChanged = [this](bool contentChanged) {
        onGuiThread([this, contentChanged] {
            m_thumbnailsDirty = m_thumbnailsDirty || contentChanged;
            emit frameDataChanged();
            qDebug() << "onFrameDataSetChanged:" << contentChanged;
        });
    };
    cb.onOneFrameDataChanged = [this](int frameId) {
        onGuiThread([this, frameId] {
            const int row = m_model->rowOfFrameId(frameId);
            if (FrameModel* frame = row >= 0 ? m_model->get(row) : nullptr)
                m_model->setThumbnailRevision(frameId, frame->thumbnailRevision() + 1);
            emit oneFrameDataChanged(frameId);
        });
    };
    cb.onPlay = [this](float seconds) { onGuiThread([this, seconds] { emit playChanged(seconds); }); };
    cb.onEndPlay = [this] {
        onGuiThread([this] {
            m_running = false;
            emit runningChanged();
            qDebug() << "onEndPlay";
        });
    };
    cb.onRestartPlay = [this] {
        onGuiThread([this] {
            m_running = true;
            emit runningChanged();
            qDebug() << "onRestartPlay";
        });
    };
    cb.onPreviewTimesUsedUp = [this] { onGuiThread([] { qDebug() << "onPreviewTimesUsedUp"; }); };
    cb.onIndicatorTimeChanged = [this](float seconds) {
        onGuiThread([seconds] { qDebug() << "onIndicatorTimeChanged:" << seconds; });
    };
    cb.onStartDecodeAllAudioSlice = [this] { onGuiThread([] { qDebug() << "onStartDecodeAllAudioSlice"; }); };
    cb.onFinishDecodeAllAudioSlice = [this] { onGuiThread([] { qDebug() << "onFinishDecodeAllAudioSlice"; }); };
    cb.onRefreshUndoRedo = [this](bool canUndo, bool canRedo) {
        onGuiThread([canUndo, canRedo] { qDebug() << "onRefreshUndoRedo:" << canUndo << canRedo; });
    };
    cb.onAudioDataSetChanged = [this] {
        onGuiThread([this] {
            qDebug() << "------------>onAudioDataSetChanged";
            emit audioFrameDataChanged();
        });
    };
}

void AnimationManager::fillAudioEventCallback()
{
    OrvAudioImportCallback& cb = m_audioEventCallback;
    cb.onDecodeAacStart = [this] { onGuiThread([] { qDebug() << "onDecodeAacStart: AAC decoding started."; }); };
    cb.onDecodeAacEnd = [this] { onGuiThread([] { qDebug() << "onDecodeAacEnd: AAC decoding ended."; }); };
    cb.onAudioSliceAdded = [this] { onGuiThread([this] { emit audioFrameDataChanged(); }); };
    cb.onAddSliceFailed = [this] {
        onGuiThread([] { qDebug() << "onAddSliceFailed: Failed to add audio slice."; });
    };
}

void AnimationManager::release()
{
    ++m_refreshGeneration;
    m_refreshInFlight = false;
    m_refreshPending = false;
    m_thumbnailsDirty = false;
    m_hasAppliedRevision = false;
    m_appliedRevision = 0;
    OrvPaint* view = currentPaintView();
    if (view)
        view->setLegacyFrameEventCallback(nullptr);
    uninstallLegacyFrameEventCallbackV2();
    if (m_running && view)
        view->stopPlayGif();
    m_running = false;
    emit runningChanged();
    setWorking(false);
    m_model->clear();
    for (AudioListModel* track : std::as_const(m_audioModels))
        track->clear();
    m_coverFrameIndex = -1;
    emit coverFrameIndexChanged();
}

// --- The V2 export ---

bool AnimationManager::installLegacyFrameEventCallbackV2(OrvPaint* view)
{
    if (!view)
        return false;
    if (m_v2View == view && m_boundInstallFunction && view == currentPaintView())
        m_boundInstallFunction(view, nullptr);
    m_boundInstallFunction = nullptr;
    m_v2View = nullptr;
    delete m_engineLibrary; // the library stays loaded
    m_engineLibrary = nullptr;

    const QByteArray symbol = animV2ExportName();
    const QString file = animLoadedEngineFile();
    if (!file.isEmpty()) {
        auto* library = new QLibrary(file, this);
        auto install = reinterpret_cast<InstallV2>(library->resolve(symbol.constData()));
        if (install && install(view, &m_frameEventCallbackV2)) {
            m_boundInstallFunction = install;
            m_engineLibrary = library;
            m_v2View = view;
            qCDebug(lcAnimRefresh) << "installed V2 frame callback from" << file;
            return true;
        }
        delete library;
    }
    // An engine linked into the program itself: the loaded modules' symbol.
    auto install = reinterpret_cast<InstallV2>(dlsym(RTLD_DEFAULT, symbol.constData()));
    if (install && install(view, &m_frameEventCallbackV2)) {
        m_boundInstallFunction = install;
        m_v2View = view;
        qCDebug(lcAnimRefresh) << "installed V2 frame callback from the loaded modules";
        return true;
    }
    return false;
}

void AnimationManager::uninstallLegacyFrameEventCallbackV2()
{
    if (m_boundInstallFunction && m_v2View && m_v2View == currentPaintView())
        m_boundInstallFunction(m_v2View, nullptr);
    m_boundInstallFunction = nullptr;
    m_v2View = nullptr;
    delete m_engineLibrary;
    m_engineLibrary = nullptr;
}

// --- Frame list refreshes ---

void AnimationManager::updateFrame()
{
    m_hasAppliedRevision = false;
    m_refreshPending = true;
    if (m_refreshInFlight)
        return; // the running refresh starts the next one when it ends
    OrvPaint* view = currentPaintView();
    if (m_boundInstallFunction && m_v2View && m_v2View == view) {
        m_refreshInFlight = true;
        m_refreshPending = false;
        setWorking(true);
        emit updateFrameStartChanged();
        // Installing again makes the engine answer with a fresh snapshot.
        if (m_boundInstallFunction(view, &m_frameEventCallbackV2))
            return;
        m_refreshInFlight = false;
        uninstallLegacyFrameEventCallbackV2();
    }
    requestFrameRefresh();
}

void AnimationManager::requestFrameRefresh()
{
    m_refreshPending = false;
    OrvPaint* view = currentPaintView();
    if (!view) {
        setWorking(false);
        return;
    }
    m_hasAppliedRevision = false;
    m_appliedRevision = 0;
    m_refreshInFlight = true;
    const quint64 generation = ++m_refreshGeneration;
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    setWorking(true);
    emit updateFrameStartChanged();
    // The old list's engine frames may not live until the answer.
    m_model->detachFrames();

    QPointer<AnimationManager> self(this);
    view->getFrames([self, view, generation, timer](const QList<IOrvFrame*>& frames) {
        if (!self)
            return;
        self->onGuiThread([self, view, generation, timer, frames] {
            if (!self || self->m_refreshGeneration != generation)
                return;
            AnimationManager* m = self.data();
            m->m_refreshInFlight = false;
            if (currentPaintView() == view) {
                const int activeId = view->getSelectedFrameId();
                m->m_model->syncSnapshot(frames);
                if (m->m_thumbnailsDirty) {
                    m->m_thumbnailsDirty = false;
                    m->m_model->markAllContentChanged();
                }
                m->m_coverFrameIndex = view->getCoverFrameIndex();
                emit m->coverFrameIndexChanged();
                emit m->activeIndexChanged(std::max(m->m_model->rowOfFrameId(activeId), 0));
                emit m->updateFrameEndChanged();
                qCDebug(lcAnimRefresh) << "snapshotRefresh" << "frames" << frames.size() << "getFrames" << 1
                                       << "elapsedMs" << timer->elapsed();
            }
            if (m->m_refreshPending)
                m->requestFrameRefresh();
            else
                m->setWorking(false);
        });
    });
}

void AnimationManager::applyFrameChangeSet(const OrvLegacyFrameChangeSet& set)
{
    QElapsedTimer timer;
    timer.start();
    auto fallBack = [this] {
        m_refreshInFlight = false;
        uninstallLegacyFrameEventCallbackV2();
        updateFrame();
    };
    if (set.version != 2) {
        fallBack();
        return;
    }

    if (set.snapshot) {
        if (set.baseRevision != set.revision) {
            fallBack();
            return;
        }
        QList<IOrvFrame*> frames;
        QSet<int> seen;
        for (int i = 0; i < set.changes.size(); ++i) {
            const OrvLegacyFrameChange& c = set.changes.at(i);
            if (c.type != 0 || c.toIndex != i || !c.frame || c.frame->getFrameId() != c.frameId
                || seen.contains(c.frameId)) {
                fallBack();
                return;
            }
            seen.insert(c.frameId);
            frames.append(c.frame);
        }
        m_refreshInFlight = false;
        m_model->syncSnapshot(frames);
        for (const OrvLegacyFrameChange& c : set.changes)
            m_model->setThumbnailRevision(c.frameId, quint64(c.thumbRevision));
        m_thumbnailsDirty = false;
        m_hasAppliedRevision = true;
        m_appliedRevision = set.revision;
        m_coverFrameIndex = set.coverFrameIndex;
        emit coverFrameIndexChanged();
        emit activeIndexChanged(std::max(m_model->rowOfFrameId(set.selectedFrameId), 0));
        emit updateFrameEndChanged();
        qCDebug(lcAnimRefresh) << "applyFrameSnapshotV2" << "revision" << set.revision << "frames" << frames.size()
                               << "elapsedMs" << timer.elapsed();
        if (m_refreshPending)
            updateFrame();
        else
            setWorking(false);
        return;
    }

    if (m_refreshInFlight) {
        // The awaited snapshot supersedes this set; one more refresh follows it.
        m_refreshPending = true;
        return;
    }
    if (m_hasAppliedRevision) {
        if (set.revision <= m_appliedRevision)
            return;
        if (set.baseRevision != m_appliedRevision) {
            qCWarning(lcAnimRefresh) << "revision gap" << "expected" << m_appliedRevision << "actualBase"
                                     << set.baseRevision << "revision" << set.revision;
            updateFrame();
            return;
        }
    }
    if (!m_model->applyChangeSet(set)) {
        updateFrame();
        return;
    }
    m_hasAppliedRevision = true;
    m_appliedRevision = set.revision;
    m_coverFrameIndex = set.coverFrameIndex;
    emit coverFrameIndexChanged();
    const int activeRow = m_model->rowOfFrameId(set.selectedFrameId);
    if (activeRow >= 0)
        emit activeIndexChanged(activeRow);
    qCDebug(lcAnimRefresh) << "applyFrameChangeSet" << "baseRevision" << set.baseRevision << "revision"
                           << set.revision << "changes" << set.changes.size() << "getFrames" << 0 << "elapsedMs"
                           << timer.elapsed();
    setWorking(false);
}

// --- Audio rows ---

AudioListModel* AnimationManager::trackModel(int index, const char* what) const
{
    if (index >= 0 && index < m_audioModels.size())
        return m_audioModels.at(index);
    qWarning() << what << "names audio track" << index << "outside 0 to" << kAudioTracks - 1 << "; skipped";
    return nullptr;
}

void AnimationManager::updateAudioFrame()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    QList<QList<AudioModel*>> perTrack(kAudioTracks);
    for (AudioListModel* track : std::as_const(m_audioModels))
        track->clear();
    const QList<IOrvAudioTrackSlice*> slices = view->getAudioTrackSlices();
    m_hasAudio = !slices.isEmpty();
    emit hasAudioChanged();
    const QList<IOrvAudioTrackSlice*> newSlices = view->getNewAudioTrackSlices();
    for (IOrvAudioTrackSlice* slice : slices) {
        if (!slice)
            continue;
        // Only six rows exist; a slice elsewhere is not shown.
        const int track = slice->getTrackIndex();
        if (!trackModel(track, "updateAudioFrame: a slice"))
            continue;
        auto* model = new AudioModel(slice);
        if (newSlices.contains(slice))
            model->setIsNew(true);
        perTrack[track].append(model);
    }
    for (int i = 0; i < kAudioTracks; ++i) {
        if (!perTrack.at(i).isEmpty())
            m_audioModels.at(i)->append(perTrack.at(i));
    }
}

void AnimationManager::copyAudioModel(int column, AudioModel* model)
{
    if (!model) {
        qWarning() << "copyAudioModel: no model";
        return;
    }
    AudioListModel* track = trackModel(column, "copyAudioModel: the column");
    if (!track)
        return;
    auto* copy = new AudioModel(model->slice());
    copy->showAs(*model);
    track->append(copy);
}

// --- Commands ---

void AnimationManager::addFrame()
{
    setWorking(true);
    OrvPaint* view = currentPaintView();
    if (!view) {
        setWorking(false);
        return;
    }
    view->addNewFrame();
}

int AnimationManager::getFrameRate()
{
    OrvPaint* view = currentPaintView();
    return view ? view->getFrameRate() : 0;
}

void AnimationManager::setFrameRate(int rate)
{
    if (OrvPaint* view = currentPaintView())
        view->setFrameRate(rate);
}

void AnimationManager::changeActiveFrame(int index)
{
    if (index < 0)
        return;
    FrameModel* frame = m_model->get(index);
    IOrvFrame* engineFrame = frame ? frame->getFrame() : nullptr;
    if (!engineFrame)
        return;
    if (OrvPaint* view = currentPaintView())
        view->changeActiveFrame(engineFrame);
}

void AnimationManager::deleteFrame(int index)
{
    setWorking(true);
    OrvPaint* view = currentPaintView();
    FrameModel* frame = m_model->get(index);
    if (!view || !frame) {
        setWorking(false);
        return;
    }
    view->deleteFrame(frame->frameId());
}

void AnimationManager::setCoverFrameIndex(int index)
{
    OrvPaint* view = currentPaintView();
    if (!view || index < 0 || index >= m_model->count() || index == m_coverFrameIndex)
        return;
    view->setCoverFrameIndex(index);
    m_coverFrameIndex = index;
    emit coverFrameIndexChanged();
}

void AnimationManager::startPlay(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay)
{
    if (!isDragPlay) {
        m_running = true;
        emit runningChanged();
    }
    if (OrvPaint* view = currentPaintView())
        view->startPlayGif(startTimeSec, endTimeSec, intervalTime, isDragPlay);
}

void AnimationManager::stop()
{
    if (OrvPaint* view = currentPaintView())
        view->stopPlayGif();
    m_running = false;
    emit runningChanged();
}

void AnimationManager::addAudioSlice(double startSec, QString audioOriPath)
{
    if (OrvPaint* view = currentPaintView())
        view->addAudioSlice(startSec, audioOriPath);
}

void AnimationManager::startRecord(double startSec)
{
    m_recorder.start(currentPaintView(), [startSec](OrvPaint* view, const QString& aacPath) {
        view->addAudioSlice(startSec, aacPath);
    });
}

void AnimationManager::stopRecord() { m_recorder.stop(); }

void AnimationManager::moveAudioTrackSlice(AudioModel* model, int newTrackIndex)
{
    OrvPaint* view = currentPaintView();
    if (!view || !model || !model->slice())
        return;
    // A slice on a row the panel does not have could no longer be reached.
    if (!trackModel(newTrackIndex, "moveAudioTrackSlice: the new track"))
        return;
    // Without a frame rate the pixels have no time; nothing is sent.
    if (m_frameRate <= 0) {
        qWarning() << "moveAudioTrackSlice: no frame rate; skipped";
        return;
    }
    view->moveAudioTrackSlice(model->slice(), newTrackIndex,
                              AudioModel::pixelsToSeconds(model->realPosition(), m_frameRate));
}

void AnimationManager::refreshLayer() { emit refreshLayerChanged(); }

void AnimationManager::moveFrame(int from, int to)
{
    if (OrvPaint* view = currentPaintView())
        view->moveFrame(from, to);
}

void AnimationManager::addNewFrameFromCurrentLayers()
{
    if (OrvPaint* view = currentPaintView())
        view->addNewFrameFromCurrentLayers();
}

void AnimationManager::changeAudioSize(AudioModel* model, bool begin, bool end)
{
    OrvPaint* view = currentPaintView();
    if (!view || !model || !model->slice())
        return;
    if (m_frameRate <= 0) {
        qWarning() << "changeAudioSize: no frame rate; skipped";
        return;
    }
    view->changeAudioSize(model->slice(), AudioModel::pixelsToSeconds(model->realPosition(), m_frameRate),
                          model->audioStartTime(), AudioModel::pixelsToSeconds(model->width(), m_frameRate), begin,
                          end);
}

void AnimationManager::deleteAudioSlice(AudioModel* model)
{
    OrvPaint* view = currentPaintView();
    if (view && model && model->slice())
        view->deleteAudioSlice(model->slice());
}

void AnimationManager::renameAudioTrackSlice(AudioModel* model, QString name)
{
    OrvPaint* view = currentPaintView();
    if (view && model && model->slice())
        view->renameAudioTrackSlice(model->slice(), name);
}

void AnimationManager::separateAudioTrackSlice(AudioModel* model, double clipTime)
{
    OrvPaint* view = currentPaintView();
    if (view && model && model->slice())
        view->separateAudioTrackSlice(model->slice(), clipTime);
    updateAudioFrame();
}

void AnimationManager::copyAudioTrackSlice(AudioModel* model, double startTime)
{
    OrvPaint* view = currentPaintView();
    if (view && model && model->slice())
        view->copyAudioTrackSlice(model->slice(), startTime);
    updateAudioFrame();
}

bool AnimationManager::getTouguangtaiState()
{
    OrvPaint* view = currentPaintView();
    return view ? view->getTouguangtaiState() : false;
}

void AnimationManager::setTouguangtaiState(bool on)
{
    if (OrvPaint* view = currentPaintView())
        view->setTouguangtaiState(on);
}

void AnimationManager::setTouguangtaiOpacity(float opacity)
{
    if (OrvPaint* view = currentPaintView())
        view->setTouguangtaiOpacity(opacity);
}

} // namespace orv::app
