#include "paint/OrvReferImagesView.h"

#include "api/OrvReferImagesRender.h"
#include "paint/OrvPaintView.h"

#include "OrvPaint.h"

namespace orv::app {

namespace {
OrvReferImagesView* s_currentReferImages = nullptr;
} // namespace

OrvReferImagesView::OrvReferImagesView(QQuickItem* parent) : OrvThumbPointerItem(parent)
{
    s_currentReferImages = this;
    // The canvas item hit-tests colour picks through this.
    auto& source = OrvPaintView::currentReferImagesItem();
    if (!source)
        source = [] { return static_cast<QQuickItem*>(OrvReferImagesView::current()); };
    qDebug().noquote() << "[ReferView] created, size:" << width() << "x" << height();
}

OrvReferImagesView::~OrvReferImagesView()
{
    killToken();
    if (s_currentReferImages == this)
        s_currentReferImages = nullptr;
    // Loads still queued die with the item: they run on this thread.
}

OrvReferImagesView* OrvReferImagesView::current() { return s_currentReferImages; }

OrvCanvasThumbRender* OrvReferImagesView::createRender() { return OrvPaint::createReferImages(); }

OrvReferImagesRender* OrvReferImagesView::board() const
{
    return static_cast<OrvReferImagesRender*>(liveNode());
}

void OrvReferImagesView::pickTarget(QMouseEvent* event, PickColor_Mask& mask, QPointF& pos)
{
    // A drag that starts here may pick from the canvas thumbnail.
    const OrvPaintView::PickTarget target = OrvPaintView::resolvePickColorTarget(this, event->scenePosition());
    mask = target.mask;
    pos = target.pos;
}

void OrvReferImagesView::setNoColor(bool noColor)
{
    if (OrvReferImagesRender* node = board())
        node->setNoColor(noColor);
}

void OrvReferImagesView::horiFlip()
{
    if (OrvReferImagesRender* node = board())
        node->horiFlip();
}

void OrvReferImagesView::addImages(const QStringList& paths)
{
    // The node copies and decodes on the caller's thread, which must be this
    // one; the next load is queued behind the previous instead of waiting.
    m_pendingLoads.append(paths);
    if (m_pendingLoads.size() == 1)
        QMetaObject::invokeMethod(this, &OrvReferImagesView::runNextLoad, Qt::QueuedConnection);
}

void OrvReferImagesView::runNextLoad()
{
    if (m_pendingLoads.isEmpty())
        return;
    const QStringList paths = m_pendingLoads.first();
    emit startAddImage();
    if (OrvReferImagesRender* node = board())
        node->addImages(paths);
    emit endAddImage();
    m_pendingLoads.removeFirst();
    if (!m_pendingLoads.isEmpty())
        QMetaObject::invokeMethod(this, &OrvReferImagesView::runNextLoad, Qt::QueuedConnection);
}

void OrvReferImagesView::addImage(const QString& path)
{
    if (OrvReferImagesRender* node = board())
        node->addImages({path});
}

void OrvReferImagesView::clearImages()
{
    if (OrvReferImagesRender* node = board())
        node->clearMemoryImages();
}

void OrvReferImagesView::viewUpdate() { update(); }

void OrvReferImagesView::setBgColor(const QColor& color)
{
    if (OrvReferImagesRender* node = board())
        node->setBgColor(color.rgba());
}

float OrvReferImagesView::getScale()
{
    OrvReferImagesRender* node = board();
    return node ? node->getScale() : 0.0f;
}

void OrvReferImagesView::setScale(float scale)
{
    if (OrvReferImagesRender* node = board())
        node->setScale(scale);
}

float OrvReferImagesView::getRotate()
{
    OrvReferImagesRender* node = board();
    return node ? node->getRotate() : 0.0f;
}

void OrvReferImagesView::setRotate(int angle)
{
    if (OrvReferImagesRender* node = board())
        node->setRotate(angle);
}

void OrvReferImagesView::fitView(int state)
{
    if (OrvReferImagesRender* node = board())
        node->fitView(state);
}

} // namespace orv::app
