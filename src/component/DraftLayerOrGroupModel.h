#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class IOrvLayerOrGroup;
class OrvPaint;
class OrvRender;

namespace orv::app {

// One engine layer or group as the layer panel sees it. It never owns the
// engine item: the layer singleton makes and caches one per engine item and
// rebinds it; every engine access first checks that the item is still a live
// item of the current view, and answers neutral defaults otherwise. Item
// operations go to the current view as jobs. GUI thread only.
class DraftLayerOrGroupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBackground READ getIsBackground CONSTANT)
    Q_PROPERTY(bool isLayer READ getIsLayer CONSTANT)
    Q_PROPERTY(bool isGroup READ getIsGroup CONSTANT)
    Q_PROPERTY(bool isValid READ getIsValid NOTIFY isValidChanged)
    Q_PROPERTY(QImage thumb READ getThumbImage WRITE setThumb NOTIFY thumbChanged)
    Q_PROPERTY(QImage maskThumb READ getMaskThumb WRITE setMaskThumb NOTIFY maskThumbChanged)
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName NOTIFY NameChanged)
    Q_PROPERTY(bool isVisible READ getIsVisible CONSTANT)
    Q_PROPERTY(bool isLock READ getIsLock CONSTANT)
    Q_PROPERTY(bool isLockAlpha READ getIsLockAlpha NOTIFY IsLockAlphaChanged)
    Q_PROPERTY(float alpha READ getAlpha CONSTANT)
    Q_PROPERTY(bool expanded READ getIsExpanded WRITE setIsExpanded NOTIFY IsExpandedChanged)
    Q_PROPERTY(bool selected READ getIsSelected WRITE setIsSelected NOTIFY IsSelectedChanged)
    Q_PROPERTY(bool isActive READ getIsActive CONSTANT)
    Q_PROPERTY(bool dragging READ getIsDragging WRITE setIsDragging NOTIFY IsDraggingChanged)
    Q_PROPERTY(orv::app::DraftLayerOrGroupModel* parent READ getParent WRITE setParent NOTIFY parentChanged)
    Q_PROPERTY(int level READ getLevel NOTIFY levelChanged)
    Q_PROPERTY(int dataChanged READ getDataChanged WRITE setDataChanged)
    Q_PROPERTY(int tagColor READ getTagColor WRITE setTagColor NOTIFY tagColorChanged)
    Q_PROPERTY(bool isMaskActive READ getIsMaskActive WRITE setIsMaskActive NOTIFY maskActiveChanged)
    Q_PROPERTY(bool hasMask READ getHasMask WRITE setHasMask NOTIFY hasMaskChanged)
    Q_PROPERTY(bool isMaskOpened READ getIsMaskOpened WRITE setIsMaskOpened NOTIFY maskOpenedChanged)

public:
    explicit DraftLayerOrGroupModel(QObject* parent = nullptr);

    // --- Binding (program code) ---
    // The engine item while it is live; null otherwise. Once the view it was
    // bound under is gone the link is cut for good.
    IOrvLayerOrGroup* getInternalLayerOrGroup();
    // Binds the item (null unbinds), then says the mask state may differ.
    void setLayerOrGroup(IOrvLayerOrGroup* item);
    // The item as bound, without the liveness check; for comparisons only.
    IOrvLayerOrGroup* boundItem() const { return m_item; }
    // The id the model was last bound under; kept after the link is cut.
    QString cachedId() const { return m_id; }

    // --- Tree ---
    // The model field; the QObject parent is still reached as QObject::setParent.
    using QObject::setParent;
    Q_INVOKABLE void setParent(orv::app::DraftLayerOrGroupModel* parentModel);
    Q_INVOKABLE orv::app::DraftLayerOrGroupModel* getParent() const { return m_parent.data(); }
    Q_INVOKABLE QList<orv::app::DraftLayerOrGroupModel*> getSubLayerOrGroup();
    Q_INVOKABLE int getSubIndex();
    Q_INVOKABLE int getSubSize();
    Q_INVOKABLE int getLevel();
    Q_INVOKABLE void notifyLevelChanged();
    Q_INVOKABLE int getDataChanged() const { return m_dataChanged; }
    Q_INVOKABLE void setDataChanged(int value) { m_dataChanged = value; }

    // --- Reads ---
    Q_INVOKABLE bool getIsBackground() const { return false; }
    Q_INVOKABLE bool getIsLayer();
    Q_INVOKABLE bool getIsGroup();
    Q_INVOKABLE bool getIsValid();
    Q_INVOKABLE QString getId();
    Q_INVOKABLE QString getName();
    Q_INVOKABLE bool getIsVisible();
    Q_INVOKABLE bool getIsLock();
    Q_INVOKABLE bool getIsLockAlpha();
    Q_INVOKABLE float getAlpha();
    Q_INVOKABLE int getTagColor();
    Q_INVOKABLE QString getParentId();
    Q_INVOKABLE bool getIsExpanded();
    Q_INVOKABLE bool getIsSelected();
    Q_INVOKABLE bool getIsDragging();
    Q_INVOKABLE bool getIsActive();
    Q_INVOKABLE bool getIsMaskActive();
    Q_INVOKABLE bool getHasMask();
    Q_INVOKABLE bool getIsMaskOpened();
    // The engine's Layer_BlendMode value; 0 also for an item that is neither
    // layer nor group. An int, so QML can read it.
    Q_INVOKABLE int getBlendType();
    // 0 none, 1 top, 2 middle, 3 bottom of a clipping stack.
    Q_INVOKABLE int getClipMask();
    Q_INVOKABLE int getClipMaskGroupId();
    // The top or a middle member of a clipping stack.
    Q_INVOKABLE bool isShowMask();
    // No render object stands behind a layer row.
    OrvRender* getThumb() const { return nullptr; }

    QImage getThumbImage() const { return m_thumb; }
    void setThumb(const QImage& image);
    QImage getMaskThumb() const { return m_maskThumb; }
    void setMaskThumb(const QImage& image);

    // --- Writes to the item itself ---
    Q_INVOKABLE void setIsExpanded(bool value);
    Q_INVOKABLE void setIsSelected(bool value);
    Q_INVOKABLE void setIsDragging(bool value);

    // --- Operations posted to the current view ---
    // The engine reports the result later; the state reaches the model when
    // the layer singleton rebinds it.
    Q_INVOKABLE void setHasMask(bool value);
    Q_INVOKABLE void setIsMaskOpened(bool value);
    Q_INVOKABLE void clearLayerMask();
    Q_INVOKABLE void reverseLayerMask();
    Q_INVOKABLE void applyLayerMaskToLayer();
    Q_INVOKABLE void setLayerVisibleInAllFrames();
    Q_INVOKABLE void setTagColor(int index);
    Q_INVOKABLE void setRefer();
    Q_INVOKABLE void unRefer();
    // Makes the item active with its mask as the drawing target, waiting for
    // the engine (up to a deadline). The value is not used: the screens only
    // ever switch the mask target on.
    Q_INVOKABLE void setIsMaskActive(bool value);
    Q_INVOKABLE void refreshLayerThumb();
    Q_INVOKABLE void refreshLayerMaskThumb();

signals:
    void isValidChanged();
    void thumbChanged();
    void maskThumbChanged();
    void NameChanged();
    void IsLockAlphaChanged();
    void IsExpandedChanged();
    void IsSelectedChanged();
    void IsDraggingChanged();
    void parentChanged();
    void levelChanged();
    void tagColorChanged();
    void maskActiveChanged();
    void hasMaskChanged();
    void maskOpenedChanged();

private:
    // The current view when the item is live in it, else null; item is set
    // to the live item.
    OrvPaint* liveView(IOrvLayerOrGroup** item);
    void requestThumb(bool mask);

    QImage m_thumb;
    QImage m_maskThumb;
    IOrvLayerOrGroup* m_item = nullptr;
    // Guarded: the layer singleton may free the parent's model first.
    QPointer<DraftLayerOrGroupModel> m_parent;
    int m_dataChanged = 1;
    OrvPaint* m_view = nullptr; // the view whose tree m_item belongs to
    quint64 m_generation = 0;   // PaintCommonManager's view generation at binding
    QString m_id;
};

// The layer panel's row for the canvas background: colour and visibility of
// the current view. Without a view it reads false and an invalid colour and
// ignores writes.
class DraftLayerBackgrounModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBackground READ getIsBackground CONSTANT)
    Q_PROPERTY(QColor bgColor READ getBgColor WRITE setBgColor NOTIFY bgColorChanged)
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visibleChanged)

public:
    explicit DraftLayerBackgrounModel(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool getIsBackground() const { return true; }
    Q_INVOKABLE QColor getBgColor();
    // A preview of the colour; submitBgColor records it.
    Q_INVOKABLE void setBgColor(const QColor& color);
    Q_INVOKABLE void submitBgColor(const QColor& color);
    Q_INVOKABLE bool getVisible();
    Q_INVOKABLE void setVisible(bool visible);

signals:
    void bgColorChanged();
    void visibleChanged();

private:
    void sendBgColor(const QColor& color, bool submit);
};

} // namespace orv::app
