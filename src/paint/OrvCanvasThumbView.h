#pragma once

#include "paint/OrvThumbPointerItem.h"

#include <QColor>

namespace orv::app {

// The copy tool panel's canvas tab: a second, small view of the whole open
// canvas drawn by the engine's canvas-thumbnail node, which the user zooms,
// turns, mirrors, greys and fits, and from which colours can be picked.
// GUI thread, except updatePaintNode. The node is driven on the render
// thread only, so its setters go there as jobs and its getters answer the
// values seen after the last job or frame.
class OrvCanvasThumbView : public OrvThumbPointerItem {
    Q_OBJECT

public:
    explicit OrvCanvasThumbView(QQuickItem* parent = nullptr);
    ~OrvCanvasThumbView() override;

    // The canvas thumbnail constructed last and still alive, or null.
    static OrvCanvasThumbView* current();

public slots:
    void setNoColor(bool noColor);
    void setBgColor(const QColor& color);
    void horiFlip();
    void viewUpdate();
    float getScale();
    void setScale(float scale);
    float getRotate();
    void setRotate(int angle);
    void fitView(int state);

protected:
    const char* logPrefix() const override { return "[CanvasThumb]"; }
    const char* touchLogName() const override { return "[OrvCanvasThumbView]"; }
    OrvCanvasThumbRender* createRender() override;
    PickColor_Mask pressPickMask() const override { return 4; }
};

} // namespace orv::app
