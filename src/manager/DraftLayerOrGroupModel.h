#pragma once

#include <QList>
#include <QObject>
#include <QString>

class IOrvLayerOrGroup;
class OrvPaint;

namespace orv::app {

// One engine layer or group as QML sees it. The layer singleton makes and
// caches exactly one per engine item (its Qt parent) and cuts the link when
// the item leaves the view's tree or the view goes, so no getter ever reaches
// a freed engine node. Only what the layer singleton and the canvas item
// need; the layer panel's full model grows from here.
class DraftLayerOrGroupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ getId NOTIFY layerOrGroupChanged)
    Q_PROPERTY(QString name READ getName NOTIFY NameChanged)
    Q_PROPERTY(bool isLayer READ getIsLayer NOTIFY layerOrGroupChanged)
    Q_PROPERTY(bool isVisible READ getIsVisible NOTIFY IsVisibleChanged)
    Q_PROPERTY(bool isLock READ getIsLock NOTIFY IsLockChanged)
    Q_PROPERTY(bool isLockAlpha READ getIsLockAlpha NOTIFY IsLockAlphaChanged)
    Q_PROPERTY(float alpha READ getAlpha NOTIFY AlphaChanged)
    Q_PROPERTY(bool isActive READ getIsActive NOTIFY IsActiveChanged)
    Q_PROPERTY(bool isSelected READ getIsSelected NOTIFY IsSelectedChanged)

public:
    explicit DraftLayerOrGroupModel(QObject* parent = nullptr);

    // The engine item while it is still a live item of the current view's
    // tree; null after that (the link is cut for good).
    IOrvLayerOrGroup* getInternalLayerOrGroup();
    // Binds the model (null unbinds) and re-emits every change signal.
    void setLayerOrGroup(IOrvLayerOrGroup* item);
    // The item as bound, without the liveness test; for comparisons only.
    IOrvLayerOrGroup* boundItem() const { return m_item; }
    // The id the model was bound under; kept after the link is cut.
    QString cachedId() const { return m_id; }

    QString getId() const { return m_id; }
    QString getName();
    bool getIsLayer();
    bool getIsVisible();
    bool getIsLock();
    bool getIsLockAlpha();
    float getAlpha();
    Q_INVOKABLE bool getIsActive();
    bool getIsSelected();
    // The children's models, from the layer singleton's cache; empty once
    // the link is cut.
    Q_INVOKABLE QList<QObject*> getSubLayerOrGroup();

signals:
    void layerOrGroupChanged();
    void NameChanged();
    void IsVisibleChanged();
    void IsLockChanged();
    void IsLockAlphaChanged();
    void AlphaChanged();
    void IsActiveChanged();
    void IsSelectedChanged();

private:
    IOrvLayerOrGroup* m_item = nullptr;
    OrvPaint* m_view = nullptr; // the view whose tree m_item belongs to
    quint64 m_generation = 0;   // PaintCommonManager's view generation at binding
    QString m_id;
};

} // namespace orv::app
