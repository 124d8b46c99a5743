#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>

class OrvRender;

namespace orv::app {

// The thumbnail of one animation frame in the frame strip, drawn by the
// engine's frame-thumbnail node, clipped to the strip's visible part.
class OrvFrameThumbView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* listView READ listView WRITE setListView NOTIFY listViewChanged)
    Q_PROPERTY(QObject* frameModel READ frameModel WRITE setFrameModel NOTIFY frameModelChanged)

public:
    explicit OrvFrameThumbView(QQuickItem* parent = nullptr);

    QQuickItem* listView() const { return m_listView; }
    void setListView(QQuickItem* listView);
    // The frame shown: an object with the int property "frameId" and the
    // signals frameChanged() and thumbnailRevisionChanged().
    QObject* frameModel() const { return m_frameModel; }
    void setFrameModel(QObject* frameModel);

    // Makes the engine node of the frame model's frame; frameFound tells
    // whether the model had an engine frame at all. The frame list model
    // installs it; until then every frame counts as missing.
    using ThumbFactory = std::function<OrvRender*(QObject* frameModel, bool* frameFound)>;
    static ThumbFactory& thumbFactory();
    // Nodes made so far by all frame thumbnails.
    static quint64 createdNodes();

    // Render thread, or the GUI thread once a frame has been synchronised.
    int renderedFrameId() const { return m_renderedFrameId.load(); }
    OrvRender* node() const { return m_node.load(); }
    quint64 requestSerial() const { return m_requestSerial; }
    int requestsSincePaint() const { return m_requestsSincePaint; }

    Q_INVOKABLE void viewUpdate();
    Q_INVOKABLE void viewUpdateWithReason(QString reason, qulonglong epoch, int delegateIndex);
    Q_INVOKABLE void traceDelegateEvent(QString event, qulonglong epoch, int delegateIndex);

signals:
    void listViewChanged();
    void frameModelChanged();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private slots:
    void onFrameChanged();
    void onThumbnailRevisionChanged();

private:
    void requestViewUpdate(const QString& reason, quint64 epoch, int delegateIndex);
    void rebindFrameModel();
    int modelFrameId() const;

    QQuickItem* m_listView = nullptr;
    QPointer<QObject> m_frameModel;
    std::atomic<int> m_renderedFrameId{-1};
    std::atomic<OrvRender*> m_node{nullptr};
    QMetaObject::Connection m_frameChangedConnection;
    QMetaObject::Connection m_revisionConnection;

    // Trace state, kept only while the viewport trace category is on.
    quint64 m_requestSerial = 0;
    quint64 m_lastRequestSerial = 0;
    quint64 m_lastEpoch = 0;
    int m_lastDelegateIndex = -1;
    int m_requestsSincePaint = 0;
    QString m_lastReason;
    QRectF m_lastViewRect;
};

} // namespace orv::app
