#pragma once

#include "OrvPath.h"
#include "OrvRender.h"

#include <QOpenGLExtraFunctions>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>

class Brush;
class OrvCanvas;
class PaintContext;
class QQuickItem;

// The brush the preview draws: the engine's last set brush wrapper's record,
// the wrapper's last-change time (ms since the epoch) and brush type.
struct PreviewBrush {
    Brush* brush = nullptr;
    int64_t changedMs = 0;
    int brushType = 0;
};

// What the preview needs of the brush library, and its clock; each part
// answers a default until it is installed.
struct BrushPreviewLinks {
    // Unset: the paint engine's brush of the current canvas key, change time 0.
    std::function<PreviewBrush()> lastSetBrush;
    // The brush manager's stroke brush, outlining leaves of brushes without
    // their own; unset, none.
    std::function<Brush*()> managerStrokeBrush;
    // The clock of the redraw interval, ms; unset, the system's.
    std::function<int64_t()> nowMs;
};

// The pen preview: a fixed wavy sample stroke of the current brush, drawn
// into two canvases of its own and laid over a transparency pattern in the
// node's rectangle at every render. It borrows the current canvas view's
// paint context, view transform and brush state and does nothing while no
// view is ready. Only one exists at a time. Render thread only, apart from
// requestUpdate.
class OrvBrushPreview : public OrvRender {
public:
    static constexpr int kSamples = 60;
    static constexpr int64_t kRedrawIntervalMs = 50;

    OrvBrushPreview();
    ~OrvBrushPreview() override;
    OrvBrushPreview(const OrvBrushPreview&) = delete;
    OrvBrushPreview& operator=(const OrvBrushPreview&) = delete;

    static OrvBrushPreview* current() { return s_current.load(); }
    static BrushPreviewLinks& links();
    // Asks the current pen preview to redraw; any thread. Off the render
    // thread it queues one job on the view (at most one waits).
    static void requestUpdate();

    // --- Render node ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;

    // --- OrvRender ---
    void setQuickItem(QQuickItem* host) override { item = host; }
    void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx) override;
    void initializeGL() override;
    void resize(int width, int height) override;

    // Rebuilds both canvases; true when it drew.
    bool redrawThumb();
    // Builds the sample path for the current size and tool.
    void buildPath();

    // ceil(side) + 1 of each side of the node's rectangle.
    static QSize previewSizeFor(const QRectF& rect);
    // The 60-sample wave of a w x h preview, smoothed as the input code
    // smooths a stroke. A leaf's wave swings w x 12 / h unless its
    // amplitude is given.
    static void fillPath(OrvPath& path, int w, int h, bool leaf, float leafAmplitude = 0.0f);
    // The brush's leaf along the path, closed, filled into target and
    // outlined through outlineCanvas with the brush's outline brush (the
    // brush manager's when it has none) at its stroke width.
    static void drawLeaf(OrvCanvas& target, OrvCanvas* outlineCanvas, OrvPath& path, const Brush& brush,
                         bool pixelCanvas);
    // Shrinks brushes wider than 0.35 of the preview height to that width.
    static float sizeScaleFor(const Brush& brush, int previewHeight);

    // --- Fields ---
    QOpenGLExtraFunctions gl;
    bool glReady = false;
    // Borrowed from the current view; requestUpdate reads it on any thread.
    std::atomic<PaintContext*> context{nullptr};
    QSize requestedSize;
    QSize previewSize;
    QQuickItem* item = nullptr;
    float windowHeight = 0.0f;
    QRectF rect;
    OrvPath path;
    bool leafLayout = false;
    OrvCanvas* strokeCanvas = nullptr; // main brush
    OrvCanvas* secondCanvas = nullptr; // dual brush or leaf outline
    const Brush* lastBrush = nullptr;
    std::atomic<int64_t> lastBrushChangeMs{0};
    uint32_t lastColor = 0;
    std::atomic<int64_t> lastRedrawMs{0};

private:
    // The current view when it is ready and this is the current preview.
    static class OrvGLView* usableView();
    void updateOnRenderThread();
    void setPixelSpace();
    bool prepareCanvases();
    void drawStrokes(const Brush& brush, bool leaf, bool pixelCanvas);

    static std::atomic<OrvBrushPreview*> s_current;
    bool m_drawnLeaf = false; // the layout the canvases hold
};
