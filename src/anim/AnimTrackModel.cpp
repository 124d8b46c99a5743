#include "anim/AnimTrackModel.h"
#include "model/StoreProperty.h"

#include "anim/AnimLog.h"
#include "anim/AnimTrackManager.h"
#include "anim/AnimView.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace orv::app {

namespace {

// Runs an engine answer on the GUI thread, and only while its model lives.
template <typename Model, typename Fn>
void onGuiWhileAlive(const QPointer<Model>& model, Fn fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [model, fn] {
        if (Model* m = model.data())
            fn(m);
    });
}

} // namespace

// ---- AnimTrackModel ----

AnimTrackModel::AnimTrackModel(const QString& trackId, QObject* parent)
    : QObject(parent), m_trackId(trackId), m_frames(new AnimFrameListModel(trackId, this))
{
    readAttributes();
    qCDebug(lcAnimTrack) << "AnimTrackModel->" << m_trackId << "name->" << m_name << "tagColor->" << m_tagColor
                         << "visible->" << m_visible << "alpha->" << m_alpha;
    updateFrames();

    connect(this, &AnimTrackModel::tagColorChanged, this, [this] {
        OrvPaint* view = animView();
        if (view && view->animGetTrackTagColor(m_trackId) != m_tagColor)
            view->animSetTrackTagColor(m_trackId, m_tagColor);
    });
    connect(this, &AnimTrackModel::visibleChanged, this, [this] {
        OrvPaint* view = animView();
        if (view && view->animGetTrackEnable(m_trackId) != m_visible)
            view->animSetTrackEnable(m_trackId, m_visible);
    });
    connect(this, &AnimTrackModel::alphaChanged, this, [this] {
        OrvPaint* view = animView();
        if (view && view->animGetTrackCAlpha(m_trackId) != m_alpha) {
            qCDebug(lcAnimTrack) << "track alpha" << m_alpha;
            view->animSetTrackCAlpha(m_trackId, m_alpha, false);
        }
    });
    connect(this, &AnimTrackModel::nameChanged, this, [this] {
        OrvPaint* view = animView();
        if (view && view->animGetTrackName(m_trackId) != m_name)
            view->animSetTrackName(m_trackId, m_name);
    });
}

void AnimTrackModel::readAttributes()
{
    OrvPaint* view = animView();
    if (!view)
        return;
    m_tagColor = view->animGetTrackTagColor(m_trackId);
    m_visible = view->animGetTrackEnable(m_trackId);
    m_alpha = view->animGetTrackCAlpha(m_trackId);
    m_name = view->animGetTrackName(m_trackId);
}

void AnimTrackModel::setTrackId(const QString& value)
{
    storeProperty(this, m_trackId, value, &AnimTrackModel::trackIdChanged);
}
void AnimTrackModel::setTagColor(int value) { storeProperty(this, m_tagColor, value, &AnimTrackModel::tagColorChanged); }
void AnimTrackModel::setVisible(bool value) { storeProperty(this, m_visible, value, &AnimTrackModel::visibleChanged); }
void AnimTrackModel::setAlpha(float value) { storeProperty(this, m_alpha, value, &AnimTrackModel::alphaChanged); }
void AnimTrackModel::setName(const QString& value) { storeProperty(this, m_name, value, &AnimTrackModel::nameChanged); }
void AnimTrackModel::setFrames(AnimFrameListModel* value)
{
    if (m_frames.data() == value)
        return;
    m_frames = value;
    emit framesChanged();
}
void AnimTrackModel::setRefreshThumb(bool value)
{
    storeProperty(this, m_refreshThumb, value, &AnimTrackModel::refreshThumbChanged);
}

void AnimTrackModel::updateAttr()
{
    OrvPaint* view = animView();
    if (!view)
        return;
    m_tagColor = view->animGetTrackTagColor(m_trackId);
    emit tagColorChanged();
    m_visible = view->animGetTrackEnable(m_trackId);
    emit visibleChanged();
    m_alpha = view->animGetTrackCAlpha(m_trackId);
    emit alphaChanged();
    m_name = view->animGetTrackName(m_trackId);
    emit nameChanged();
}

void AnimTrackModel::retire()
{
    if (!m_frames)
        return;
    AnimTrackManager* manager = AnimTrackManager::instance();
    for (int row = 0; row < m_frames->count(); ++row)
        QObject::disconnect(manager, nullptr, m_frames->get(row), nullptr);
}

void AnimTrackModel::updateFrames()
{
    AnimTrackManager* manager = AnimTrackManager::instance();
    // The old clips are deleted later; until then they must not answer the
    // controller's reports (a second thumbnail request each).
    retire();
    OrvPaint* view = animView();
    if (m_frames) {
        m_frames->clear();
        const QList<OrvAnimFrame> records = view ? view->animGetTrackFrames(m_trackId) : QList<OrvAnimFrame>();
        QList<AnimFrameModel*> clips;
        clips.reserve(records.size());
        for (const OrvAnimFrame& record : records) {
            if (m_refreshThumb)
                manager->removeThumbCache(record.frameContentId);
            clips.append(new AnimFrameModel(record));
        }
        if (!clips.isEmpty())
            m_frames->append(clips);
    }
    emit manager->updateContentWidthChanged();
    m_refreshThumb = false;
}

void AnimTrackModel::endAlpha(float alpha)
{
    qCDebug(lcAnimTrack) << "----------endAlpha--------" << alpha;
    if (OrvPaint* view = animView())
        view->animSetTrackCAlpha(m_trackId, alpha, true);
}

void AnimTrackModel::copyTrack()
{
    if (OrvPaint* view = animView()) {
        view->animCopyTrack(m_trackId);
        AnimTrackManager::instance()->clipboardFilled(true);
    }
}

void AnimTrackModel::cutTrack()
{
    if (OrvPaint* view = animView()) {
        view->animCutTrack(m_trackId);
        AnimTrackManager::instance()->clipboardFilled(false);
    }
}

void AnimTrackModel::deleteTrack()
{
    if (OrvPaint* view = animView())
        view->animDeleteTrack(m_trackId);
}

void AnimTrackModel::copyAndPasteTrack()
{
    if (OrvPaint* view = animView())
        view->animCopyAndPasteTrack(m_trackId);
}

void AnimTrackModel::pasteTrackOrFrame(const QString& trackId, int frame)
{
    if (OrvPaint* view = animView())
        view->animPasteTrackOrFrame(trackId, frame);
}

void AnimTrackModel::animDeleteTrackPos()
{
    if (OrvPaint* view = animView())
        view->animDeleteTrackPos(m_trackId, AnimTrackManager::instance()->activeFrameIndex());
}

void AnimTrackModel::animMoveTrack(int from, int to)
{
    qCDebug(lcAnimTrack) << "animMoveTrack" << m_trackId << from << to;
    if (OrvPaint* view = animView())
        view->animMoveTrack(m_trackId, from, to, true);
}

// ---- AnimTrackListModel ----

AnimTrackListModel::AnimTrackListModel(QObject* parent) : qolm::QOlm<AnimTrackModel>(parent) {}

void AnimTrackListModel::setContentY(double value)
{
    if (m_contentY == value)
        return;
    m_contentY = value;
    emit contentYChanged();
}

void AnimTrackListModel::init()
{
    updateTrackList();
    AnimTrackManager* manager = AnimTrackManager::instance();
    manager->initSession();
    // Once per model, however many drafts it sees: a second connection would
    // rebuild everything twice per report.
    connect(manager, &AnimTrackManager::animUpdateTracks, this, &AnimTrackListModel::updateTrackList,
            Qt::UniqueConnection);
    connect(manager, &AnimTrackManager::animUpdateTrack, this, &AnimTrackListModel::onTrackReport,
            Qt::UniqueConnection);
    if (count() > 0) {
        manager->setAnimActiveTrackId(get(0)->trackId());
        manager->setAnimActiveFrame(0);
    }
}

void AnimTrackListModel::updateTrackList()
{
    OrvPaint* view = animView();
    if (!view)
        return;
    const double contentY = m_contentY;
    QPointer<AnimTrackListModel> self(this);
    view->animGetTrackList([self, contentY](const QList<QString>& ids, bool) {
        onGuiWhileAlive(self, [ids, contentY](AnimTrackListModel* model) { model->onTrackList(ids, contentY); });
    });
}

void AnimTrackListModel::onTrackList(const QList<QString>& ids, double contentY)
{
    QList<AnimTrackModel*> tracks;
    tracks.reserve(ids.size());
    for (const QString& id : ids)
        tracks.append(new AnimTrackModel(id));
    for (int row = 0; row < count(); ++row)
        get(row)->retire();
    clear();
    if (!tracks.isEmpty())
        append(tracks);
    rebuildTrackIndex();
    emit scrollToY(contentY);

    OrvPaint* view = animView();
    if (!view)
        return;
    QPointer<AnimTrackListModel> self(this);
    view->animGetActiveFrame([self](const OrvAnimFrame& answer) {
        const QString trackId = answer.trackId;
        onGuiWhileAlive(self, [trackId](AnimTrackListModel*) {
            AnimTrackManager* manager = AnimTrackManager::instance();
            manager->setAnimActiveTrackId(trackId);
            emit manager->updateContentWidthChanged();
        });
    });
}

void AnimTrackListModel::rebuildTrackIndex()
{
    m_trackIndex.clear();
    for (int row = 0; row < count(); ++row) {
        AnimTrackModel* track = get(row);
        m_trackIndex.insert(track->trackId(), track);
    }
}

void AnimTrackListModel::onTrackReport(const QString& trackId, bool onlyAttr)
{
    AnimTrackModel* track = trackById(trackId);
    if (!track) {
        updateTrackList();
        return;
    }
    track->updateAttr();
    if (!onlyAttr) {
        // Reported even when it was already set.
        const bool wasSet = track->refreshThumb();
        track->setRefreshThumb(true);
        if (wasSet)
            emit track->refreshThumbChanged();
    }
    track->updateFrames();
}

void AnimTrackListModel::animAddTrack()
{
    if (OrvPaint* view = animView())
        view->animAddTrack();
}

QVariantList AnimTrackListModel::activePoint(const QString& trackId, int frameIndex) const
{
    if (AnimFrameModel* clip = activeFrameModel(trackId, frameIndex))
        return {trackId, clip->startFrame(), clip->frameSpan()};
    return {trackId, frameIndex, 1};
}

int AnimTrackListModel::frameEndIndex() const
{
    int end = 0;
    for (int row = 0; row < count(); ++row) {
        AnimFrameListModel* clips = get(row)->frames();
        if (!clips)
            continue;
        for (int i = 0; i < clips->count(); ++i) {
            const AnimFrameModel* clip = clips->get(i);
            end = std::max(end, clip->startFrame() + clip->frameSpan());
        }
    }
    return end;
}

bool AnimTrackListModel::animAudioSplitEnable(const QString& trackId, int frame) const
{
    const AnimFrameModel* clip = activeFrameModel(trackId, frame);
    return clip && clip->isAudio();
}

AnimFrameModel* AnimTrackListModel::activeFrameModel(const QString& trackId, int frameIndex) const
{
    const AnimTrackModel* track = trackById(trackId);
    return track && track->frames() ? track->frames()->clipAt(frameIndex) : nullptr;
}

} // namespace orv::app
