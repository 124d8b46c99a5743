#pragma once

// The host's canvas item as the main program makes it: the engine view is
// made by OrvPaint::create as the item's scene-graph node on the render
// thread and gets the item and its size in device pixels.
#include "OrvPaint.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <functional>

namespace orv::test {

class PaintHostItem : public QQuickItem {
public:
    // The callback must outlive the view, which the scene graph deletes
    // after the item.
    explicit PaintHostItem(OrvPaintCallback* callback) : m_callback(callback) { setFlag(ItemHasContents, true); }
    OrvPaint* view() const { return m_view.load(); }
    // Render thread, once the view is made; set before the item is shown.
    std::function<void(OrvPaint*)> onCreated;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* view = static_cast<OrvPaint*>(old);
        if (!old) {
            CreatePaintErrorInfo info;
            view = OrvPaint::create(m_callback, &info);
            m_view = view;
            if (!view)
                return nullptr;
            if (onCreated)
                onCreated(view);
        }
        view->setQuickItem(this);
        const qreal r = window()->effectiveDevicePixelRatio();
        view->resizeGL(int(width() * r), int(height() * r));
        view->markDirty(QSGNode::DirtyMaterial);
        return view;
    }

private:
    OrvPaintCallback* m_callback;
    std::atomic<OrvPaint*> m_view{nullptr};
};

} // namespace orv::test
