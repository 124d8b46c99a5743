#pragma once

#include "paint/OrvThumbPointerItem.h"

#include <QColor>
#include <QList>
#include <QStringList>

class OrvReferImagesRender;

namespace orv::app {

// The copy tool panel's images tab: the draft's reference images on one
// board drawn by the engine's reference-image node, with the canvas
// thumbnail's view controls and colour picking. GUI thread, except
// updatePaintNode.
class OrvReferImagesView : public OrvThumbPointerItem {
    Q_OBJECT

public:
    explicit OrvReferImagesView(QQuickItem* parent = nullptr);
    ~OrvReferImagesView() override;

    // The board constructed last and still alive, or null.
    static OrvReferImagesView* current();

public slots:
    void setNoColor(bool noColor);
    void horiFlip();
    // Loads the files onto the board in a later turn of the event loop,
    // between startAddImage and endAddImage; loads run one after another.
    void addImages(const QStringList& paths);
    void addImage(const QString& path);
    void clearImages();
    void viewUpdate();
    void setBgColor(const QColor& color);
    float getScale();
    void setScale(float scale);
    float getRotate();
    void setRotate(int angle);
    void fitView(int state);

signals:
    void startAddImage();
    void endAddImage();

protected:
    const char* logPrefix() const override { return "[ReferView]"; }
    const char* touchLogName() const override { return "[OrvReferImagesView]"; }
    OrvCanvasThumbRender* createRender() override;
    PickColor_Mask pressPickMask() const override { return 2; }
    void pickTarget(QMouseEvent* event, PickColor_Mask& mask, QPointF& pos) override;

private:
    OrvReferImagesRender* board() const;
    void runNextLoad();

    QList<QStringList> m_pendingLoads;
};

} // namespace orv::app
