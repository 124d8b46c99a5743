#include "OrvGLView.h"

#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "common/OrvLog.h"
#include "common/PooledBuffer.h"

#include <mutex>

namespace {
constexpr int kDelayedRenderMs = 300;
} // namespace

bool OrvGLView::getContentBoundRect(OrvCanvas* canvas, const OrvRect& area, OrvRect& out)
{
    const bool textured = canvas && canvas->hasTexture();
    const int64_t w = textured ? canvas->width() : 0;
    const int64_t h = textured ? canvas->height() : 0;
    const int64_t size = w * h * 4;
    PooledBuffer buffer(size, PooledBuffer::NoneWhenEmpty);
    if (!buffer.data()) {
        OrvLog("OrvGLView::getContentBoundRect", __LINE__, QStringLiteral("getContentBoundRect fail buffer=null"));
        out = OrvRect();
        return false;
    }
    if (!canvas->getContentBounds(area, out, reinterpret_cast<uint8_t*>(buffer.data()), size)) {
        OrvLog("OrvGLView::getContentBoundRect", __LINE__, QStringLiteral("getContentBoundRect fail"));
        out = OrvRect();
        return false;
    }
    return true;
}

// OrvRect keeps the smaller y in `top`: in GL order that is the bottom edge.
OrvRect& OrvGLView::clampToCanvas(OrvRect& rect) const
{
    rect.left = std::max(rect.left, 0.0f);
    rect.top = std::max(rect.top, 0.0f);
    rect.right = std::min(rect.right, float(canvasWidth));
    rect.bottom = std::min(rect.bottom, float(canvasHeight));
    if (rect.top > rect.bottom)
        rect.bottom = rect.top;
    if (rect.left > rect.right)
        rect.right = rect.left;
    return rect;
}

bool OrvGLView::intersectsCanvas(const OrvRect& rect) const
{
    return !(rect.left >= canvasWidth || rect.right <= 0 || rect.bottom <= 0 || rect.top >= canvasHeight);
}

bool OrvGLView::executeDelayRenderRun(const std::function<void()>& fn, bool delay, float x, float y, bool flag)
{
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(delayedMutex);
        // A new call supersedes the earlier one: its job finds another serial.
        delayedRender = nullptr;
        delayedRenderPending = false;
        serial = ++m_delayedSerial;
        if (fn && delay) {
            delayedRenderPending = true;
            delayedRenderPos[0] = x;
            delayedRenderPos[1] = y;
            delayedRenderFlag = flag;
            delayedRender = fn;
        }
    }
    if (!fn)
        return false;
    if (!delay) {
        fn();
        return false;
    }
    postDelayed(kDelayedRenderMs, [this, fn, serial] {
        std::function<void()> second;
        {
            std::lock_guard<std::mutex> lock(delayedMutex);
            if (!delayedRenderPending || serial != m_delayedSerial)
                return;
            delayedRenderPending = false;
            delayedRender = nullptr;
            second = std::move(delayedRender2);
            delayedRender2 = nullptr;
        }
        fn();
        if (second)
            second();
    });
    return true;
}

void OrvGLView::finishDelayedRender()
{
    std::function<void()> first;
    std::function<void()> second;
    {
        std::lock_guard<std::mutex> lock(delayedMutex);
        delayedRenderPending = false;
        first = std::move(delayedRender);
        delayedRender = nullptr;
        second = std::move(delayedRender2);
        delayedRender2 = nullptr;
    }
    if (first)
        first();
    if (second)
        second();
}

LayerOrGroupItem* OrvGLView::findChildOnPath(LayerOrGroupItem* ancestor, LayerOrGroupItem* item)
{
    for (LayerOrGroupItem* node = item; node && !node->rootFlag; node = node->parent) {
        if (node->parent == ancestor)
            return node;
    }
    return nullptr;
}

bool OrvGLView::collectAncestorsUntil(QList<LayerOrGroupItem*>& list, LayerOrGroupItem* item)
{
    LayerOrGroupItem* last = list.isEmpty() ? nullptr : list.last();
    for (LayerOrGroupItem* node = item; node;) {
        if (node->rootFlag)
            return true;
        if (node == last)
            return false;
        if (!node->parent)
            return false;
        list.append(node->parent);
        node = node->parent;
    }
    return false;
}
