// The host's background, layer-mask and thumbnail slots.
#include "OrvPaintView.h"

#include "LayerOrGroupItem.h"
#include "PaintContext.h"

bool OrvPaintView::getBgVisible() { return readyFor("getBgVisible") && !backgroundHidden(); }

void OrvPaintView::setBgVisible(bool visible)
{
    if (!readyFor("setBgVisible"))
        return;
    queueEvent([this, visible] {
        const Envelope e = envelope();
        changeBgVisible(e.key, e.userId, e.frameId, !visible, true, false, true);
    }, QStringLiteral("OrvPaintView::setBgVisible"), true);
}

unsigned int OrvPaintView::getBgColor() { return readyFor("getBgColor") ? backgroundColor() : 0u; }

void OrvPaintView::setBgColor(unsigned int color, bool submit)
{
    if (!readyFor("setBgColor"))
        return;
    queueEvent([this, color, submit] {
        if (color == backgroundColor() && !submit)
            return;
        // A drag is previewed by each call and recorded once, by the
        // confirming call, from the colour it started with.
        if (!bgColorEditing) {
            bgColorStart = int(backgroundColor());
            bgColorEditing = true;
        }
        const Envelope e = envelope();
        changeBgColor(e.key, e.userId, e.frameId, bgColorStart, int(color), submit, false);
        if (submit) {
            bgColorEditing = false;
            bgColorStart = int(color);
        }
    }, QStringLiteral("OrvPaintView::setBgColor"), submit);
}

void OrvPaintView::addLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("addLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::addLayerMask(e.key, true, id, e.userId, e.frameId, 0, true, true);
    });
}

void OrvPaintView::deleteLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("deleteLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::deleteLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::setLayerMaskOpened(IOrvLayerOrGroup* item, bool opened)
{
    postMaskJob(QStringLiteral("setLayerMaskOpened"), item, [this, opened](const QString& id, const Envelope& e) {
        OrvGLView::setLayerMaskOpened(e.key, e.userId, e.frameId, id, !opened, 0, true);
    });
}

void OrvPaintView::clearLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("clearLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::clearLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::reverseLayerMask(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("reverseLayerMask"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::reverseLayerMask(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::applyLayerMaskToLayer(IOrvLayerOrGroup* item)
{
    postMaskJob(QStringLiteral("applyLayerMaskToLayer"), item, [this](const QString& id, const Envelope& e) {
        OrvGLView::applyLayerMaskToLayer(e.key, e.userId, e.frameId, id, 0, true);
    });
}

void OrvPaintView::getLayerThumbImage(IOrvLayerOrGroup* item, bool mask,
                                      std::function<void(IOrvLayerOrGroup*, const QImage&, bool)> callback)
{
    if (!readyFor("getLayerThumbImage"))
        return;
    queueEvent([this, item, mask, callback] {
        LayerOrGroupItem* live = liveItem(item);
        if (!live)
            return;
        const QImage image = getLayerThumbnail(live, mask || live->isGroup());
        postEvent([callback, item, image, mask] { callback(item, image, mask); });
    }, QStringLiteral("OrvPaintView::getLayerThumbImage"), false);
}
