#include "paint/OrvCanvasThumbView.h"

#include "paint/OrvPaintView.h"
#include "api/OrvCanvasThumbRender.h"

#include "OrvPaint.h"

namespace orv::app {

namespace {
OrvCanvasThumbView* s_currentCanvasThumb = nullptr;
} // namespace

OrvCanvasThumbView::OrvCanvasThumbView(QQuickItem* parent) : OrvThumbPointerItem(parent)
{
    m_cacheNodeValues = true;
    s_currentCanvasThumb = this;
    // The canvas item hit-tests colour picks through this.
    auto& source = OrvPaintView::currentCanvasThumbItem();
    if (!source)
        source = [] { return static_cast<QQuickItem*>(OrvCanvasThumbView::current()); };
    qDebug().noquote() << "[CanvasThumb] created, size:" << width() << "x" << height();
}

OrvCanvasThumbView::~OrvCanvasThumbView()
{
    killToken();
    if (s_currentCanvasThumb == this)
        s_currentCanvasThumb = nullptr;
}

OrvCanvasThumbView* OrvCanvasThumbView::current() { return s_currentCanvasThumb; }

OrvCanvasThumbRender* OrvCanvasThumbView::createRender() { return OrvPaint::createCanvasThumb(); }

void OrvCanvasThumbView::setNoColor(bool noColor)
{
    if (!liveNode())
        return;
    qDebug().noquote() << "setNoColor  noColor= " << (noColor ? "true" : "false");
    postToNode([noColor](OrvCanvasThumbRender* node) { node->setNoColor(noColor); });
}

void OrvCanvasThumbView::setBgColor(const QColor& color)
{
    const uint32_t argb = color.rgba();
    if (postToNode([argb](OrvCanvasThumbRender* node) { node->setBgColor(argb); }))
        update();
}

void OrvCanvasThumbView::horiFlip()
{
    postToNode([](OrvCanvasThumbRender* node) { node->horiFlip(); });
}

void OrvCanvasThumbView::viewUpdate() { update(); }

float OrvCanvasThumbView::getScale() { return liveNode() ? cachedScale() : 0.0f; }

void OrvCanvasThumbView::setScale(float scale)
{
    postToNode([scale](OrvCanvasThumbRender* node) { node->setScale(scale); });
}

float OrvCanvasThumbView::getRotate() { return liveNode() ? cachedRotate() : 0.0f; }

void OrvCanvasThumbView::setRotate(int angle)
{
    postToNode([angle](OrvCanvasThumbRender* node) { node->setRotate(angle); });
}

void OrvCanvasThumbView::fitView(int state)
{
    postToNode([state](OrvCanvasThumbRender* node) { node->fitView(state); });
}

} // namespace orv::app
