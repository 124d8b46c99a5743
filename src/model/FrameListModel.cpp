#include "model/FrameListModel.h"

#include "paint/OrvFrameThumbView.h"
#include "paint/view/OrvPaintCallback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace orv::app {
namespace {

// Warnings on, debug lines only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcFrameListModel, "orv.legacyAnimation.model", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrameListViewport, "orv.legacyAnimation.viewport.model", QtWarningMsg)

enum FrameChangeKind { FrameInserted = 0, FrameRemoved = 1, FrameMoved = 2, FrameContentChanged = 3, FrameBroken = 4 };

// A snapshot is usable only without null frames and repeated ids.
bool frameSnapshotValid(const QList<IOrvFrame*>& frames, QSet<int>* ids)
{
    ids->clear();
    ids->reserve(frames.size());
    for (IOrvFrame* frame : frames) {
        if (!frame)
            return false;
        const int id = frame->getFrameId();
        if (ids->contains(id))
            return false;
        ids->insert(id);
    }
    return true;
}

} // namespace

// ---- FrameModel ----

FrameModel::FrameModel(IOrvFrame* frame, QObject* parent) : QObject(parent), m_frame(frame)
{
    m_frameId = frame ? frame->getFrameId() : -1;
    emit frameIdChanged();
    m_thumbnailRevision = 0;
    emit thumbnailRevisionChanged();
}

void FrameModel::setFrameId(int value)
{
    if (value == m_frameId)
        return;
    m_frameId = value;
    emit frameIdChanged();
}

void FrameModel::setThumb(const QImage& value)
{
    if (value == m_thumb)
        return;
    m_thumb = value;
    emit thumbChanged();
}

void FrameModel::setThumbnailRevision(quint64 value)
{
    if (value == m_thumbnailRevision)
        return;
    m_thumbnailRevision = value;
    emit thumbnailRevisionChanged();
}

void FrameModel::updateThumb()
{
    if (!m_frame)
        return;
    QPointer<FrameModel> guard(this);
    m_frame->getThumbImage([guard](QImage& image) {
        // The picture may arrive on an engine thread: the guard is read only
        // on the GUI thread, where the model lives and is deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, picture = QImage(image)]() {
                FrameModel* model = guard.data();
                if (!model)
                    return;
                model->m_thumb = picture;
                emit model->thumbChanged();
            },
            Qt::AutoConnection);
    });
}

void FrameModel::setFrame(IOrvFrame* frame)
{
    if (!frame || frame == m_frame || frame->getFrameId() != m_frameId)
        return;
    m_frame = frame;
    emit frameChanged();
}

void FrameModel::clearFrame()
{
    if (!m_frame)
        return;
    m_frame = nullptr;
    emit frameChanged();
}

// ---- FrameListModel ----

FrameListModel::FrameListModel(QObject* parent) : QAbstractListModel(parent)
{
    // The display role carries the row model; views that read display as
    // text (and Qt's model checks) get the frame id.
    static const bool converterRegistered = QMetaType::registerConverter<FrameModel*, QString>(
        [](FrameModel* model) { return model ? QString::number(model->frameId()) : QString(); });
    Q_UNUSED(converterRegistered);
}

FrameListModel::~FrameListModel() = default;

int FrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    FrameModel* model = m_frames.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case FrameObjectRole:
        return QVariant::fromValue(model);
    case FrameIdRole:
        return model->frameId();
    case ThumbnailRevisionRole:
        return QVariant::fromValue<quint64>(model->thumbnailRevision());
    default:
        return {};
    }
}

QHash<int, QByteArray> FrameListModel::roleNames() const
{
    return {
        {FrameObjectRole, "frameObject"},
        {FrameIdRole, "frameId"},
        {ThumbnailRevisionRole, "thumbnailRevision"},
    };
}

FrameModel* FrameListModel::get(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_frames.at(index);
}

void FrameListModel::clear()
{
    if (m_frames.isEmpty())
        return;
    beginResetModel();
    const QList<FrameModel*> old = std::exchange(m_frames, {});
    m_modelsById.clear();
    m_rowsById.clear();
    endResetModel();
    emit countChanged();
    for (FrameModel* model : old)
        model->deleteLater();
}

void FrameListModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    FrameModel* model = m_frames.takeAt(index);
    m_modelsById.remove(model->frameId());
    m_rowsById.remove(model->frameId());
    reindexRows(index, -1);
    endRemoveRows();
    emit countChanged();
    model->deleteLater();
    requestThumbnailViewportUpdate("remove", index, index);
}

void FrameListModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to))
        return;
    m_frames.move(from, to);
    reindexRows(qMin(from, to), qMax(from, to));
    endMoveRows();
    requestThumbnailViewportUpdate("move", qMin(from, to), qMax(from, to));
}

int FrameListModel::rowOfFrameId(int frameId) const
{
    return m_rowsById.value(frameId, -1);
}

void FrameListModel::reindexRows(int start, int end)
{
    const int last = (end == -1 || end >= count() - 1) ? count() - 1 : end;
    for (int row = qMax(start, 0); row <= last; ++row)
        m_rowsById.insert(m_frames.at(row)->frameId(), row);
}

void FrameListModel::setThumbnailRevision(int frameId, quint64 revision)
{
    FrameModel* model = m_modelsById.value(frameId, nullptr);
    if (!model || model->thumbnailRevision() == revision)
        return;
    model->setThumbnailRevision(revision);
    const int row = rowOfFrameId(frameId);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {ThumbnailRevisionRole});
}

void FrameListModel::markAllContentChanged()
{
    if (!m_frames.isEmpty())
        requestThumbnailViewportUpdate("all-content", 0, count() - 1);
}

void FrameListModel::detachFrames()
{
    for (FrameModel* model : std::as_const(m_frames))
        model->clearFrame();
}

void FrameListModel::requestThumbnailViewportUpdate(const char* reason, int first, int last)
{
    const bool tracing = lcFrameListViewport().isDebugEnabled();
    if (!m_viewportUpdateQueued) {
        m_viewportUpdateQueued = true;
        if (tracing) {
            ++m_viewportBatch;
            m_viewportRequests = 1;
            m_viewportFirst = first;
            m_viewportLast = last;
            m_viewportReasons = QString::fromLatin1(reason);
            qCDebug(lcFrameListViewport) << "stage=STRUCT" << "batch" << m_viewportBatch << "reason" << reason
                                         << "epochBefore" << m_thumbnailEpoch << "affectedFirst" << first
                                         << "affectedLast" << last << "rows" << count() << "pendingBefore" << 0;
        }
        // One step per event-loop turn, after the current call chain.
        QMetaObject::invokeMethod(this, &FrameListModel::emitThumbnailEpoch, Qt::QueuedConnection);
        return;
    }
    if (!tracing)
        return;
    ++m_viewportRequests;
    const QString why = QString::fromLatin1(reason);
    if (!m_viewportReasons.split(QLatin1Char('|')).contains(why)) {
        if (!m_viewportReasons.isEmpty())
            m_viewportReasons += QLatin1Char('|');
        m_viewportReasons += why;
    }
    if (first >= 0 && (m_viewportFirst == -1 || m_viewportFirst > first))
        m_viewportFirst = first;
    if (last >= 0)
        m_viewportLast = qMax(m_viewportLast, last);
}

void FrameListModel::emitThumbnailEpoch()
{
    m_viewportUpdateQueued = false;
    const quint64 before = m_thumbnailEpoch;
    ++m_thumbnailEpoch;
    if (lcFrameListViewport().isDebugEnabled()) {
        qCDebug(lcFrameListViewport) << "stage=EPOCH_EMIT" << "batch" << m_viewportBatch << "epochBefore" << before
                                     << "epochAfter" << m_thumbnailEpoch << "requests" << m_viewportRequests
                                     << "coalesced" << (m_viewportRequests < 2 ? 0 : m_viewportRequests - 1)
                                     << "reasons" << m_viewportReasons << "affectedFirst" << m_viewportFirst
                                     << "affectedLast" << m_viewportLast << "rows" << count();
    }
    emit thumbnailEpochChanged();
}

bool FrameListModel::applyBatchInsert(const OrvLegacyFrameChangeSet& set)
{
    const auto& changes = set.changes;
    const int n = static_cast<int>(changes.size());
    const int first = changes.first().toIndex;
    if (first < 0 || first > count())
        return false;
    QSet<int> seen;
    for (int i = 0; i < n; ++i) {
        const OrvLegacyFrameChange& change = changes.at(i);
        if (change.toIndex != first + i || !change.frame || change.frame->getFrameId() != change.frameId
            || m_modelsById.contains(change.frameId) || seen.contains(change.frameId))
            return false;
        seen.insert(change.frameId);
    }

    QList<FrameModel*> rows;
    rows.reserve(count() + n);
    rows.append(m_frames.mid(0, first));
    QList<FrameModel*> added;
    added.reserve(n);
    for (const OrvLegacyFrameChange& change : changes) {
        auto* model = new FrameModel(change.frame, this);
        model->setThumbnailRevision(static_cast<quint64>(change.thumbRevision));
        added.append(model);
    }
    rows.append(added);
    rows.append(m_frames.mid(first));

    beginInsertRows(QModelIndex(), first, first + n - 1);
    m_frames = std::move(rows);
    for (FrameModel* model : std::as_const(added))
        m_modelsById.insert(model->frameId(), model);
    reindexRows(first, -1);
    endInsertRows();
    emit countChanged();
    requestThumbnailViewportUpdate("batch-insert", first, first + n - 1);
    return true;
}

bool FrameListModel::applyBatchRemove(const OrvLegacyFrameChangeSet& set)
{
    const auto& changes = set.changes;
    const int n = static_cast<int>(changes.size());
    QSet<int> named;
    int low = count();
    int high = -1;
    for (const OrvLegacyFrameChange& change : changes) {
        const int r = change.fromIndex;
        if (r < 0 || r >= count() || m_frames.at(r)->frameId() != change.frameId || named.contains(r))
            return false;
        named.insert(r);
        low = qMin(low, r);
        high = qMax(high, r);
    }
    if (high - low + 1 != n)
        return false;

    const QList<FrameModel*> removed = m_frames.mid(low, n);
    beginRemoveRows(QModelIndex(), low, high);
    m_frames.remove(low, n);
    for (FrameModel* model : removed) {
        m_modelsById.remove(model->frameId());
        m_rowsById.remove(model->frameId());
    }
    reindexRows(low, -1);
    endRemoveRows();
    emit countChanged();
    requestThumbnailViewportUpdate("batch-remove", low, high);
    for (FrameModel* model : removed)
        model->deleteLater();
    return true;
}

bool FrameListModel::applyChangeSet(const OrvLegacyFrameChangeSet& set)
{
    QElapsedTimer timer;
    timer.start();
    const auto& changes = set.changes;
    const int n = static_cast<int>(changes.size());
    const auto logResult = [&] {
        qCDebug(lcFrameListModel) << "applyChangeSet" << "baseRevision" << set.baseRevision << "revision"
                                  << set.revision << "changes" << n << "modelReset" << 0 << "elapsedMs"
                                  << timer.elapsed();
    };
    const auto allOfKind = [&](int kind) {
        return std::all_of(changes.cbegin(), changes.cend(),
                           [kind](const OrvLegacyFrameChange& change) { return change.type == kind; });
    };

    if (n >= 2 && allOfKind(FrameInserted) && applyBatchInsert(set)) {
        logResult();
        return true;
    }
    if (n >= 2 && allOfKind(FrameRemoved) && applyBatchRemove(set)) {
        logResult();
        return true;
    }

    for (const OrvLegacyFrameChange& change : changes) {
        switch (change.type) {
        case FrameInserted: {
            const int r = change.toIndex;
            if (!change.frame || change.frame->getFrameId() != change.frameId || r < 0 || r > count()
                || m_modelsById.contains(change.frameId))
                return false;
            beginInsertRows(QModelIndex(), r, r);
            auto* model = new FrameModel(change.frame, this);
            model->setThumbnailRevision(static_cast<quint64>(change.thumbRevision));
            m_frames.insert(r, model);
            m_modelsById.insert(model->frameId(), model);
            reindexRows(r, -1);
            endInsertRows();
            emit countChanged();
            requestThumbnailViewportUpdate("insert", r, r);
            break;
        }
        case FrameRemoved: {
            const int r = rowOfFrameId(change.frameId);
            if (r < 0 || (change.fromIndex >= 0 && change.fromIndex != r))
                return false;
            if (r < count()) {
                beginRemoveRows(QModelIndex(), r, r);
                FrameModel* model = m_frames.takeAt(r);
                m_modelsById.remove(model->frameId());
                m_rowsById.remove(model->frameId());
                reindexRows(r, -1);
                endRemoveRows();
                emit countChanged();
                model->deleteLater();
                requestThumbnailViewportUpdate("remove", r, r);
            }
            break;
        }
        case FrameMoved: {
            const int m = rowOfFrameId(change.frameId);
            const int t = change.toIndex;
            if (m < 0 || t < 0 || t >= count())
                return false;
            if (m == t)
                break;
            if (change.fromIndex >= 0 && change.fromIndex != m)
                return false;
            if (m < count() && beginMoveRows(QModelIndex(), m, m, QModelIndex(), m < t ? t + 1 : t)) {
                m_frames.move(m, t);
                reindexRows(qMin(m, t), qMax(m, t));
                endMoveRows();
                requestThumbnailViewportUpdate("move", qMin(m, t), qMax(m, t));
            }
            break;
        }
        case FrameContentChanged:
            if (change.frameId < 0) {
                markAllContentChanged();
                break;
            }
            if (!m_modelsById.contains(change.frameId))
                return false;
            setThumbnailRevision(change.frameId, static_cast<quint64>(change.thumbRevision));
            break;
        case FrameBroken:
            return false;
        default:
            break; // kinds of later engines
        }
    }
    logResult();
    return true;
}

void FrameListModel::syncSnapshot(const QList<IOrvFrame*>& frames)
{
    QElapsedTimer timer;
    timer.start();
    QSet<int> ids;
    if (!frameSnapshotValid(frames, &ids)) {
        qCWarning(lcFrameListModel) << "ignored invalid animation frame snapshot";
        return;
    }
    const int n = static_cast<int>(frames.size());

    if (m_frames.isEmpty() && n > 0) {
        beginInsertRows(QModelIndex(), 0, n - 1);
        for (IOrvFrame* frame : frames) {
            auto* model = new FrameModel(frame, this);
            m_modelsById.insert(model->frameId(), model);
            m_rowsById.insert(model->frameId(), static_cast<int>(m_frames.size()));
            m_frames.append(model);
        }
        endInsertRows();
        emit countChanged();
        qCDebug(lcFrameListModel) << "syncSnapshot" << "frames" << n << "inserted" << n << "removed" << 0 << "moved"
                                  << 0 << "modelReset" << 0 << "elapsedMs" << timer.elapsed();
        return;
    }
    if (n == 0 && !m_frames.isEmpty()) {
        const int old = count();
        beginRemoveRows(QModelIndex(), 0, old - 1);
        const QList<FrameModel*> removed = std::exchange(m_frames, {});
        m_modelsById.clear();
        m_rowsById.clear();
        endRemoveRows();
        emit countChanged();
        for (FrameModel* model : removed)
            model->deleteLater();
        qCDebug(lcFrameListModel) << "syncSnapshot" << "frames" << 0 << "inserted" << 0 << "removed" << old
                                  << "moved" << 0 << "modelReset" << 0 << "elapsedMs" << timer.elapsed();
        return;
    }

    int inserted = 0;
    int removed = 0;
    int moved = 0;
    for (int r = count() - 1; r >= 0; --r) {
        FrameModel* model = m_frames.at(r);
        if (ids.contains(model->frameId()))
            continue;
        beginRemoveRows(QModelIndex(), r, r);
        m_frames.removeAt(r);
        m_modelsById.remove(model->frameId());
        m_rowsById.remove(model->frameId());
        endRemoveRows();
        emit countChanged();
        model->deleteLater();
        ++removed;
    }
    m_rowsById.clear();
    reindexRows(0, -1);

    for (int i = 0; i < n; ++i) {
        IOrvFrame* frame = frames.at(i);
        const int id = frame->getFrameId();
        if (FrameModel* model = m_modelsById.value(id, nullptr)) {
            const int m = m_rowsById.value(id, -1);
            if (m < 0) {
                resetSnapshot(frames);
                return;
            }
            if (m != i) {
                if (!beginMoveRows(QModelIndex(), m, m, QModelIndex(), m < i ? i + 1 : i)) {
                    resetSnapshot(frames);
                    return;
                }
                m_frames.move(m, i);
                reindexRows(qMin(m, i), qMax(m, i));
                endMoveRows();
                ++moved;
            }
            model->setFrame(frame);
            continue;
        }
        beginInsertRows(QModelIndex(), i, i);
        auto* model = new FrameModel(frame, this);
        m_frames.insert(i, model);
        m_modelsById.insert(id, model);
        reindexRows(i, -1);
        endInsertRows();
        emit countChanged();
        ++inserted;
    }

    qCDebug(lcFrameListModel) << "syncSnapshot" << "frames" << n << "inserted" << inserted << "removed" << removed
                              << "moved" << moved << "modelReset" << 0 << "elapsedMs" << timer.elapsed();
    if (inserted > 0 || removed > 0 || moved > 0)
        requestThumbnailViewportUpdate("snapshot-diff", 0, count() - 1);
}

void FrameListModel::resetSnapshot(const QList<IOrvFrame*>& frames)
{
    QList<FrameModel*> rows;
    QHash<int, FrameModel*> byId;
    rows.reserve(frames.size());
    for (IOrvFrame* frame : frames) {
        if (!frame || byId.contains(frame->getFrameId())) {
            // Never shown to a view, so no deferred delete is needed.
            qDeleteAll(rows);
            qCWarning(lcFrameListModel) << "ignored invalid animation frame snapshot";
            return;
        }
        auto* model = new FrameModel(frame, this);
        rows.append(model);
        byId.insert(model->frameId(), model);
    }

    beginResetModel();
    const QList<FrameModel*> old = std::exchange(m_frames, std::move(rows));
    m_modelsById = std::move(byId);
    m_rowsById.clear();
    reindexRows(0, -1);
    endResetModel();
    qCWarning(lcFrameListModel) << "resetSnapshot" << "frames" << count() << "modelReset" << 1;
    emit countChanged();
    for (FrameModel* model : old)
        model->deleteLater();
}

void FrameListModel::installThumbFactory()
{
    // Runs in the render thread's synchronisation, while the GUI thread,
    // which owns the models, is blocked.
    OrvFrameThumbView::thumbFactory() = [](QObject* frameModel, bool* frameFound) -> OrvRender* {
        auto* model = qobject_cast<FrameModel*>(frameModel);
        IOrvFrame* frame = model ? model->getFrame() : nullptr;
        if (frameFound)
            *frameFound = frame != nullptr;
        return frame ? frame->createFrameThumb() : nullptr;
    };
}

} // namespace orv::app
