#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include "IOrvFrame.h"

struct OrvLegacyFrameChangeSet;

namespace orv::app {

// One frame of the legacy animation's frame strip: the engine frame, its id,
// the last thumbnail picture fetched and the frame's thumbnail revision.
class FrameModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int frameId READ frameId WRITE setFrameId NOTIFY frameIdChanged)
    Q_PROPERTY(QImage thumb READ thumb WRITE setThumb NOTIFY thumbChanged)
    Q_PROPERTY(quint64 thumbnailRevision READ thumbnailRevision WRITE setThumbnailRevision NOTIFY
                   thumbnailRevisionChanged)

public:
    // frame must not be null.
    FrameModel(IOrvFrame* frame, QObject* parent);

    int frameId() const { return m_frameId; }
    void setFrameId(int value);
    QImage thumb() const { return m_thumb; }
    void setThumb(const QImage& value);
    quint64 thumbnailRevision() const { return m_thumbnailRevision; }
    void setThumbnailRevision(quint64 value);

    // Null while detached from the engine.
    Q_INVOKABLE IOrvFrame* getFrame() const { return m_frame; }
    // Asks the engine for a picture of the frame; it lands in thumb later.
    Q_INVOKABLE void updateThumb();

    // Rebinds to a frame with the same id (after a full refresh).
    void setFrame(IOrvFrame* frame);
    void clearFrame();

signals:
    void frameIdChanged();
    void thumbChanged();
    void thumbnailRevisionChanged();
    void frameChanged();

private:
    int m_frameId = -1;
    QImage m_thumb;
    quint64 m_thumbnailRevision = 0;
    IOrvFrame* m_frame = nullptr; // the engine's; not owned
};

// The rows of the frame strip, kept in step with the engine's frame list by
// AnimationManager through change sets or whole snapshots.
class FrameListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(quint64 thumbnailEpoch READ thumbnailEpoch NOTIFY thumbnailEpochChanged)

public:
    enum Role {
        FrameObjectRole = Qt::UserRole + 1, // 257
        FrameIdRole,                        // 258
        ThumbnailRevisionRole,              // 259
    };
    Q_ENUM(Role)

    explicit FrameListModel(QObject* parent = nullptr);
    ~FrameListModel() override;

    int count() const { return static_cast<int>(m_frames.size()); }
    quint64 thumbnailEpoch() const { return m_thumbnailEpoch; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE orv::app::FrameModel* get(int index) const;
    // These change only the rows shown, never the engine.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void move(int from, int to);

    // False when a change breaks a rule; the changes before it stay applied
    // and the caller refreshes the whole list.
    bool applyChangeSet(const OrvLegacyFrameChangeSet& set);
    // Turns the rows into frames with row-level changes, keeping the models
    // of frames that stay; falls back to resetSnapshot when that fails.
    void syncSnapshot(const QList<IOrvFrame*>& frames);
    void resetSnapshot(const QList<IOrvFrame*>& frames);
    void setThumbnailRevision(int frameId, quint64 revision);
    void markAllContentChanged();
    // Drops every row's engine frame before a full refresh.
    void detachFrames();
    int rowOfFrameId(int frameId) const;
    // Folds structural changes into one thumbnailEpoch step per event-loop turn.
    void requestThumbnailViewportUpdate(const char* reason, int first, int last);

    // Lets the strip's thumbnail items draw a FrameModel's engine frame;
    // start-up calls it once.
    static void installThumbFactory();

signals:
    void countChanged();
    void thumbnailEpochChanged();

private:
    void reindexRows(int start, int end);
    void emitThumbnailEpoch();
    bool applyBatchInsert(const OrvLegacyFrameChangeSet& set);
    bool applyBatchRemove(const OrvLegacyFrameChangeSet& set);

    QList<FrameModel*> m_frames;
    QHash<int, FrameModel*> m_modelsById;
    QHash<int, int> m_rowsById;
    quint64 m_thumbnailEpoch = 0;
    bool m_viewportUpdateQueued = false;
    // Log only: the batch being folded.
    quint64 m_viewportBatch = 0;
    int m_viewportRequests = 0;
    int m_viewportFirst = -1;
    int m_viewportLast = -1;
    QString m_viewportReasons;
};

} // namespace orv::app
