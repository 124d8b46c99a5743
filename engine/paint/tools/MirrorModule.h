#pragma once

// The mirror (symmetry) guide of the canvas view: the symmetry settings of
// the canvas, the on-canvas editing of their centre and axis, the drawing of
// the axis rays and handles, and the dirty rectangles of a stroke's mirrored
// copies. Strokes themselves are mirrored by the stroke renderer from the
// copy of the settings each stroke carries.
//
// Render thread, except infoSnapshot() and the flag getters, which any
// thread may call: the settings are written under infoMutex, the flags are
// atomic.

#include "DrawModel.pb.h"
#include "OrvGeometry.h"

#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PaintContext;

class MirrorModule : protected QOpenGLFunctions {
public:
    // Values of MirrorInfo.mirrorType.
    enum MirrorType { None = 0, Vert = 1, Hori = 2, Hori_Vert = 3, Center = 4, Datura = 5 };
    // The ray arrays of the mirror shader and the copy rectangles are fixed.
    static constexpr int kMaxRays = 8;
    static constexpr int kCopyRectCount = 16;
    // Section counts the renderer and the host work with; larger stored
    // values would overrun the fixed arrays.
    static constexpr int kMinSections = 2;
    static constexpr int kMaxSections = 8;
    static constexpr int kMinDatura = 3;
    static constexpr int kMaxDatura = 8;

    // context may be null (pure geometry); textures load only with a
    // current GL context and the context's texture manager.
    explicit MirrorModule(PaintContext* context);
    MirrorModule(const MirrorModule&) = delete;
    MirrorModule& operator=(const MirrorModule&) = delete;

    // The settings; with active, null unless the mirror is kept and not hidden.
    MirrorInfo* getMirrorInfo(bool active);
    // A copy of the settings for readers on other threads.
    MirrorInfo infoSnapshot() const;

    void setState(bool on, bool keep);
    void setHidden(bool hidden);
    // The type and its count as one change: a reader on another thread
    // never sees the new type with the old count.
    void setMirrorParams(int type, int count);
    void setCenter(float x, float y);
    // a: the host's axis angle; the stored angle is its negation.
    void setAngle(float a);
    void fromMirrorInfo(const MirrorInfo* stored);
    // The centre after a canvas size change: x' = sx x + dx, y' = sy y + dy.
    void moveCenter(float sx, float sy, float dx, float dy);

    // Editing of the centre and the rotation handle; positions in view
    // pixels. False outside editing (on and not kept): the event passes on.
    bool touchBegin(float x, float y);
    bool touchMove(float x, float y);
    bool touchEnd();

    // Posts onMirrorLockChanged to the host; the flags are read when it runs.
    void notifyLockState();

    // Copy number `copy` of canvas point (x, y) for centre (cx, cy).
    OrvPoint transform(int type, int copy, float x, float y, float cx, float cy, const MirrorInfo* info);
    // Number of copies of a stroke under info, the stroke included.
    static int copyCount(const MirrorInfo* info);
    // What to repaint for the mirrored copies of a stroke whose own dirty
    // rectangle is rect: one union rectangle when the copies overlap a lot,
    // else all 16 copy slots in order (empty ones included). Empty without
    // mirroring.
    QList<OrvRect> copyDirtyRects(const OrvRect* rect, int canvasWidth, int canvasHeight, const MirrorInfo* info);

    // The axis rays and, while editing, the two handles over the view.
    void draw();
    // Places the two handles as draw shows them: the centre, and the
    // rotation handle on the first ray at a fifth of the view's smaller side.
    void layoutHandles();

    bool isOn() const { return flags->on.load(); }
    bool isKept() const { return flags->kept.load(); }
    bool isHidden() const { return flags->hidden.load(); }
    // Mirroring applies to strokes.
    bool isActive() const { return flags->kept.load() && !flags->hidden.load(); }
    int grabbed() const { return grabbedHandle; }
    float getHandleAngle() const { return handleAngle; }
    // Canvas positions of the centre and rotation handles as the last draw
    // placed them.
    const OrvPoint& handle(int i) const { return handles[size_t(i & 1)]; }

    // Seams to the view; unset without a view. repaint asks for a frame,
    // post runs a function on the host's thread, canvasSize gives W and H.
    std::function<void()> repaint;
    std::function<void(const std::function<void()>&)> post;
    std::function<void(int* width, int* height)> canvasSize;
    // The view's viewport in framebuffer pixels (x, y, width, height).
    std::function<void(int* out4)> viewport;

private:
    void canvasExtent(int& w, int& h) const;
    void requestRepaint();
    void buildReflections(float cx, float cy, float angle);
    OrvPoint turn(float x, float y, float cx, float cy, int i, int n) const;
    static float wrapDegrees(float a);

    PaintContext* context = nullptr;
    // Shared with the posted lock notices, which read them when they run.
    struct Flags {
        std::atomic<bool> on{false};
        std::atomic<bool> kept{false};
        std::atomic<bool> hidden{false};
    };
    std::shared_ptr<Flags> flags = std::make_shared<Flags>();
    MirrorInfo info;
    mutable std::mutex infoMutex; // guards writes of info and cross-thread reads
    unsigned int nodeCheckedTexture = 0;
    unsigned int rotateTexture = 0;
    std::vector<float> handleVertices;
    std::vector<float> handleTexcoords;
    std::vector<float> handleIndices;
    std::vector<float> handleTexKinds;
    std::vector<int> handleKinds{4, 3};
    std::vector<OrvPoint> handles;
    float dragThreshold = 2.0f;
    int grabbedHandle = -1;
    bool moved = false;
    float lastTouch[2] = {0, 0};
    float handleDistance = 0;
    float handleAngle = 90;
    QList<OrvRect> copyRects;
    OrvRect unionRect;
    QMatrix4x4 axisReflect;
    QMatrix4x4 perpReflect;
    float lineK[kMaxRays] = {};
    float lineB[kMaxRays] = {};
    float rotAngle[kMaxRays] = {};
};
