#include "GifFrameModel.h"

#include "DrawModel.pb.h"
#include "GifMakeData.h"
#include "OrvGifFrame.h"

#include <QMutexLocker>

namespace {

QMap<QString, VisLayerInfo> visibleMapOf(const GifFrameData& entry)
{
    QMap<QString, VisLayerInfo> out;
    for (const auto& [id, info] : entry.allvislayersinfo())
        out.insert(QString::fromStdString(id), info);
    return out;
}

bool sameVisibleMap(const GifFrameData& a, const GifFrameData& b)
{
    const auto& x = a.allvislayersinfo();
    const auto& y = b.allvislayersinfo();
    if (x.size() != y.size())
        return false;
    for (const auto& [id, info] : x) {
        const auto it = y.find(id);
        if (it == y.end() || it->second.visible() != info.visible() || it->second.opacity() != info.opacity())
            return false;
    }
    return true;
}

} // namespace

GifFrameModel::GifFrameModel(GifMakeData* model)
    : m_model(model)
{
}

OrvGLView::LegacyFrameModel::Added GifFrameModel::addNewFrame(int srcFrameId, const GifFrameData& entry)
{
    QMutexLocker lock(&m_model->mutex);
    QMap<QString, VisLayerInfo> visible = visibleMapOf(entry);
    const GifMakeData::AddNewFrameRet r = m_model->addNewFrame(srcFrameId, entry.id(), visible, entry.bgvisible());
    Added added;
    added.frameId = r.frameId;
    added.srcFrameId = r.srcFrameId;
    added.index = r.position;
    added.revision = r.revision;
    added.thumbRevision = uint64_t(m_model->getFrameThumbRevision(r.frameId));
    added.frame = r.frame;
    return added;
}

QList<OrvGLView::LegacyFrameModel::Added> GifFrameModel::addNewFramesAfter(int srcFrameId,
                                                                          const QList<GifFrameData>& entries)
{
    QMutexLocker lock(&m_model->mutex);
    QList<GifMakeData::NewGifFrameSpec> specs;
    for (const GifFrameData& entry : entries)
        specs.append({entry.id(), visibleMapOf(entry), entry.bgvisible()});
    QList<Added> out;
    for (const GifMakeData::AddNewFrameRet& r : m_model->addNewFramesAfter(srcFrameId, specs)) {
        Added added;
        added.frameId = r.frameId;
        added.srcFrameId = r.srcFrameId;
        added.index = r.position;
        added.revision = r.revision;
        added.thumbRevision = uint64_t(m_model->getFrameThumbRevision(r.frameId));
        added.frame = r.frame;
        out.append(added);
    }
    return out;
}

OrvGLView::LegacyFrameModel::Deleted GifFrameModel::deleteFrame(int frameId)
{
    QMutexLocker lock(&m_model->mutex);
    // The frame before the removed one, for the undo record's insert point.
    const int position = m_model->indexOfFrame(frameId);
    const GifFrameData* before = position > 0 ? m_model->getFrameDataAt(position - 1) : nullptr;
    const int precedingId = before ? before->id() : 0;
    GifMakeData::DeleteFrameRet r = m_model->deleteFrame(frameId);
    Deleted d;
    if (r.position < 0)
        return d;
    d.removed = std::make_shared<GifFrameData>(std::move(r.removedFrameData));
    d.index = r.position;
    d.revision = r.revision;
    d.selectedFrameId = m_model->allFrameData.selframeid();
    d.precedingFrameId = precedingId;
    return d;
}

OrvGLView::LegacyFrameModel::DeletedMany GifFrameModel::deleteFrames(const QList<int>& frameIds)
{
    QMutexLocker lock(&m_model->mutex);
    DeletedMany out;
    const GifMakeData::DeleteFramesRet r = m_model->deleteFrames(frameIds);
    if (r.positions.size() != frameIds.size())
        return out;
    for (int i = 0; i < frameIds.size(); ++i)
        out.removed.append({frameIds[i], r.positions[i]});
    out.selectedFrameId = m_model->allFrameData.selframeid();
    return out;
}

void GifFrameModel::moveFrame(int fromIndex, int toIndex) { m_model->moveFrame(fromIndex, toIndex); }

OrvGLView::LegacyFrameModel::ThumbMarks GifFrameModel::markFrameThumbsChanged(const QList<int>& frameIds)
{
    const GifMakeData::MarkFrameThumbsChangedRet r = m_model->markFrameThumbsChanged(frameIds);
    ThumbMarks marks;
    marks.before = r.baseRevision;
    marks.after = r.revision;
    for (const GifMakeData::FrameThumbRevision& f : r.frames)
        marks.thumbs.append({f.frameId, uint64_t(f.thumbRevision)});
    return marks;
}

uint64_t GifFrameModel::bumpAllThumbs() { return m_model->markAllFrameThumbsChanged(); }

uint64_t GifFrameModel::revision() { return m_model->revision(); }

int GifFrameModel::frameCount() { return m_model->frameCount(); }

bool GifFrameModel::frameAt(int index, GifFrameData& out)
{
    QMutexLocker lock(&m_model->mutex);
    const GifFrameData* record = m_model->getFrameDataAt(index);
    if (!record)
        return false;
    out = *record;
    return true;
}

bool GifFrameModel::frameById(int frameId, GifFrameData& out)
{
    QMutexLocker lock(&m_model->mutex);
    const GifFrameData* record = m_model->getFrameData(frameId);
    if (!record)
        return false;
    out = *record;
    return true;
}

bool GifFrameModel::setFrameVisibleLayers(int frameId, const GifFrameData& entry)
{
    QMutexLocker lock(&m_model->mutex);
    const GifFrameData* record = m_model->getFrameData(frameId);
    if (!record || sameVisibleMap(*record, entry))
        return false;
    QMap<QString, VisLayerInfo> visible = visibleMapOf(entry);
    return m_model->setFrameVisLayers(frameId, visible);
}

bool GifFrameModel::setSelectedFrameBackground(bool visible)
{
    QMutexLocker lock(&m_model->mutex);
    const GifFrameData* record = m_model->getSelectedFrameData();
    if (!record || record->bgvisible() == visible)
        return false;
    return m_model->setSelectedFrameBgVisible(visible);
}

int GifFrameModel::selFrameId()
{
    QMutexLocker lock(&m_model->mutex);
    return m_model->allFrameData.selframeid();
}

void GifFrameModel::setSelFrameId(int frameId)
{
    QMutexLocker lock(&m_model->mutex);
    m_model->allFrameData.set_selframeid(frameId);
}

int GifFrameModel::coverPos()
{
    QMutexLocker lock(&m_model->mutex);
    return m_model->allFrameData.coverpos();
}

int GifFrameModel::frameRate()
{
    QMutexLocker lock(&m_model->mutex);
    return m_model->allFrameData.framerate();
}

void GifFrameModel::setPlaying(bool playing) { m_model->isPlaying = playing; }

bool GifFrameModel::isPlaying() { return m_model->isPlaying; }

void GifFrameModel::setFrameRate(int rate)
{
    QMutexLocker lock(&m_model->mutex);
    m_model->allFrameData.set_framerate(rate);
}

void GifFrameModel::setCoverPos(int index)
{
    QMutexLocker lock(&m_model->mutex);
    m_model->allFrameData.set_coverpos(index);
}

QList<IOrvFrame*> GifFrameModel::frameObjects()
{
    QList<IOrvFrame*> out;
    for (OrvGifFrame* frame : m_model->getFrames())
        out.append(frame);
    return out;
}

bool GifFrameModel::containsFrame(IOrvFrame* frame) { return m_model->containsFrame(frame); }

uint64_t GifFrameModel::thumbRevisionOf(int frameId) { return uint64_t(m_model->getFrameThumbRevision(frameId)); }
