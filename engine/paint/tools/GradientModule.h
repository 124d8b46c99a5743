#pragma once

// The gradient fill tool: a line dragged across the canvas whose ends and
// inner ctrl points are colour stops. While open, the gradient is rendered
// into a preview canvas bounded by the bucket region at its first ctrl point
// and by the selection; the confirm button commits it into the active layer
// through the view. Render thread only; nothing is locked.

#include "OrvGeometry.h"

#include <QOpenGLExtraFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GLTexture;
class OrvCanvas;
class OrvPaintCallback;
class PaintContext;
class PaintPotAction;

class GradientModule : public QOpenGLExtraFunctions {
public:
    // Values of the settings slot; records store Linear 0, Radial 1.
    enum GradientFillType { Linear = 1, Radial = 2 };
    enum SamplerType { SampleLayer = 0, SampleReference = 1, SampleAll = 2 };
    enum State { Idle = 0, Creating = 1, Dragging = 2, Confirming = 5, Armed = 6 };
    static constexpr int kMaxTapCtrlPts = 20;
    static constexpr uint32_t kPotColor = 0xFF1A334Du;

    struct CtrlPt {
        CtrlPt() = default;
        // Draws the next process-wide id.
        CtrlPt(float percent, float x, float y, bool isEndPt, uint32_t color, float alpha);
        int32_t id = 0;
        bool isEndPt = false;
        OrvPoint pos; // canvas pixels
        float percent = 0;
        uint32_t color = 0xFFFFFFFFu; // 0xAARRGGBB
        float alpha = 1.0f;
    };
    // The sort order of ctrl points: by percent, the start end point first
    // and the other end point last among equal percents.
    static bool ctrlPtBefore(const CtrlPt& a, const CtrlPt& b);
    // The colour and opacity as one 0xAARRGGBB word, and back.
    static uint32_t packCtrlColor(uint32_t color, float alpha);
    static void unpackCtrlColor(uint32_t packed, uint32_t& color, float& alpha);

    // One committed or replayed gradient.
    struct GradientFillParams {
        GradientFillParams();
        ~GradientFillParams();
        QString layerId;
        int32_t fillType = Linear;
        int32_t maskType = 0; // 1 selection, 2 bucket region
        float alpha = 1.0f;
        std::vector<CtrlPt> ctrlPts;
        std::unique_ptr<PaintPotAction> pot; // may be null
    };

    using PotFillRequest =
        std::function<void(float x, float y, int32_t color, PaintPotAction* stored, std::function<void()> done)>;
    using SubmitCallback = std::function<void(GradientFillParams* params, OrvRect* area)>;
    using FrameIndexProvider = std::function<int32_t()>;
    // What the module needs of its view besides the three callbacks: posting
    // a call to the host (the callback is read when the job runs), and
    // telling the host the active layer changed with a repaint of a canvas
    // rectangle (null: the whole view).
    struct ViewLinks {
        std::function<void(std::function<void(OrvPaintCallback&)>)> postToHost;
        std::function<void(const OrvRect* rect)> repaint;
        std::function<QString()> referenceLayerId; // the draft's reference layer, for sampler 1
    };

    // context may be null (pure geometry): view pixels then map 1:1 to
    // canvas pixels and nothing is rendered.
    explicit GradientModule(PaintContext* context);
    ~GradientModule();
    GradientModule(const GradientModule&) = delete;
    GradientModule& operator=(const GradientModule&) = delete;

    // --- Rendering ---
    // Into target, or into the preview canvas when null.
    void fill(OrvCanvas* target);
    void potFill(PaintPotAction* stored);
    // The line, the markers and the confirm button over the view.
    void draw();
    void requestRender();
    void loadParams(GradientFillParams* params);
    void fillPotAction(PaintPotAction* stored, int32_t color, float x, float y, bool inLayerMask,
                       PaintPotAction* out);
    // The bucket seed for a first ctrl point off the canvas: where the line
    // to the last ctrl point crosses the canvas border, pulled one pixel
    // inside. False when the line does not reach the canvas.
    static bool seedOnCanvas(OrvPoint seed, const OrvPoint& last, float w, float h, OrvPoint& out);

    // --- Settings ---
    void setParams(int32_t type, int32_t samplerType, float expand, float tolerance, bool antiAlias);
    void setCtrlColor(int32_t id, uint32_t color);
    void setCtrlAlpha(int32_t id, float alpha);
    void removeCtrl(int32_t id);
    void sortCtrlPts();
    CtrlPt* selectedCtrlPt();

    // --- Editing, view pixels; timeMs is when the input happened, on the
    // input's own clock: a press and release that came in one burst tell a
    // tap by how long the painter held ---
    void touchBegin(float x, float y, bool secondary, int64_t timeMs);
    void touchMove(float x, float y, bool secondary);
    void touchEnd(float x, float y, bool ignored, bool secondary, int64_t timeMs);
    void submitFill(bool discard, bool withCtrlPts);
    void applyFill(bool apply, bool withCtrlPts);
    bool cancelEdit();
    bool isOpen() const { return !ctrlPts.empty(); }

    // --- Geometry, view pixels ---
    OrvPoint toView(const OrvPoint& canvas) const;
    OrvPoint toCanvas(float x, float y) const;
    // Index of the nearest ctrl point within hitRadius, end points with a
    // 4-pixel handicap; -1 when none.
    int nearestCtrlPt(float x, float y) const;
    OrvPoint okPos() const;

    // The canvases the gradient is rendered into and bounded by, sized to
    // the canvas; null without a GL context or canvas size.
    OrvCanvas* previewCanvas();
    OrvCanvas* potMaskCanvas();

    PaintContext* paintContext = nullptr;
    int32_t state = Idle;
    int32_t frameIndex = -1;
    int32_t fillType = Linear;
    int32_t samplerType = SampleLayer;
    float expand = 0;
    float tolerance = 100;
    bool antiAlias = true;
    int32_t maskType = 0;
    float alpha = 1.0f;
    OrvRect area;
    OrvRect lastArea;
    OrvRect potRect;
    OrvRect pendingRefresh;
    std::vector<CtrlPt> lastCtrlPts;
    std::vector<CtrlPt> ctrlPts;
    int32_t selectedId = 0;
    int64_t touchStartTime = 0;
    OrvPoint touchStart;
    OrvPoint grabOffset;
    float maxMove = 0;
    int64_t lastFillTime = 0;
    bool potMode = true;
    PotFillRequest potFillRequest;
    SubmitCallback submitCallback;
    FrameIndexProvider frameIndexProvider;
    ViewLinks links;
    std::unique_ptr<GLTexture> okIcon;
    float ctrlSize = 16;
    float okSize = 16;
    float hitRadius = 20;
    float tapSlop = 6;
    uint32_t potColor = kPotColor;
    // Paces the preview fills of a drag; milliseconds since the epoch, null
    // reads the system clock.
    std::function<int64_t()> clock;

private:
    int64_t nowMs() const;
    void addInnerOnLine(float x, float y);
    void dragSelected(const OrvPoint& q);
    void stretchCreating(const OrvPoint& q);
    void repaint(const OrvRect* rect);
    OrvCanvas* ensureCanvas(std::unique_ptr<OrvCanvas>& canvas, int format);
    bool glReady() const;
    void drawFill(OrvCanvas& target, int w, int h);

    bool m_gl = false;
    std::unique_ptr<OrvCanvas> m_preview;
    std::unique_ptr<OrvCanvas> m_potMask;
};
