#pragma once

#include "OrvRender.h"

#include <QOpenGLExtraFunctions>

#include <atomic>
#include <functional>

class OrvGLView;
class PaintContext;

// What the snapshot node needs of the colour picker; unset parts do nothing.
struct WinSnapshotLinks {
    // Draws the picker's grabbed window picture into the bound target.
    std::function<void(OrvGLView* view, int width, int height)> renderPickSnapshot;
    // Clears the view's snapshot-shown flag.
    std::function<void(OrvGLView* view)> clearSnapshotShown;
};

// The still picture of the window that the colour picker grabbed, drawn by
// the current canvas view into the node's area. One node is current at a
// time: the newest. Render thread only.
class OrvWinSnapshot : public OrvRender, protected QOpenGLExtraFunctions {
public:
    OrvWinSnapshot();
    ~OrvWinSnapshot() override;
    OrvWinSnapshot(const OrvWinSnapshot&) = delete;
    OrvWinSnapshot& operator=(const OrvWinSnapshot&) = delete;

    static OrvWinSnapshot* current() { return s_current.load(); }
    static WinSnapshotLinks& links();

    void render(const RenderState* state) override;
    void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx) override;
    void initializeGL() override;
    void resize(int width, int height) override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // x, y, width, height in window pixels.
    const int* snapshotRect() const { return m_snapshot; }

private:
    static std::atomic<OrvWinSnapshot*> s_current;
    PaintContext* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_snapshot[4] = {0, 0, 0, 0};
};
