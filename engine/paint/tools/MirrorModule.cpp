#include "MirrorModule.h"

#include "ControllerShader.h"
#include "Math.h"
#include "OrvPaintCallback.h"
#include "OrvTextureManager.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "canvas/OverlayShaders.h"
#include "common/DisplayUnits.h"
#include "common/OrvLog.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHandleRadiusDp = 20;   // grab distance of both handles
constexpr float kCentreSnapPx = 5;      // centre snaps to the canvas centre
constexpr float kAngleSnapDegrees = 1;  // rotation snaps to right angles

float area(const OrvRect& r) { return r.isEmpty() ? 0.0f : (r.right - r.left) * (r.bottom - r.top); }

bool clipToCanvas(OrvRect& r, int w, int h)
{
    if (r.isEmpty())
        return false;
    return r.intersect(0, 0, float(w), float(h)) && !r.isEmpty();
}

} // namespace

MirrorModule::MirrorModule(PaintContext* ctx) : context(ctx)
{
    info.set_mirrortype(None);
    info.set_sectioncount(6);
    info.set_centerx(0);
    info.set_centery(0);
    info.set_angle(0);
    info.set_sectionindex(0);
    info.set_startptsection(false);
    info.set_daturacount(3);
    copyRects = QList<OrvRect>(kCopyRectCount);
    handles.resize(2);
    if (!QOpenGLContext::currentContext())
        return;
    initializeOpenGLFunctions();
    OrvTextureManager* textures = context ? context->textureManager : nullptr;
    if (!textures)
        return;
    const auto load = [textures](const char* path) -> unsigned int {
        const TextureData* data = textures->loadTexture(QLatin1String(path), false, false, 0, false);
        if (!data || !data->texture || !data->texture->isValid()) {
            OrvLog("MirrorModule::MirrorModule", __LINE__, QStringLiteral("handle icon %1 did not load").arg(path));
            return 0;
        }
        return data->texture->name();
    };
    nodeCheckedTexture = load("drawable/deform-node-checked.png");
    rotateTexture = load("drawable/deform-rot.png");
}

MirrorInfo* MirrorModule::getMirrorInfo(bool active)
{
    if (active && !isActive())
        return nullptr;
    return &info;
}

MirrorInfo MirrorModule::infoSnapshot() const
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return info;
}

void MirrorModule::setState(bool isOn, bool keep)
{
    flags->on = isOn;
    flags->kept = keep;
    notifyLockState();
}

void MirrorModule::setHidden(bool hide)
{
    flags->hidden = hide;
    notifyLockState();
}

void MirrorModule::setMirrorParams(int type, int count)
{
    int w = 0, h = 0;
    canvasExtent(w, h);
    std::lock_guard<std::mutex> lock(infoMutex);
    if (type != None && info.mirrortype() == None) {
        info.set_centerx(float(w) / 2);
        info.set_centery(float(h) / 2);
    }
    info.set_mirrortype(type);
    // Counts beyond the fixed ray and copy arrays are held to what the
    // renderer and the host show; other types have no count.
    if (type == Datura)
        info.set_daturacount(std::clamp(count, kMinDatura, kMaxDatura));
    else if (type == Center)
        info.set_sectioncount(std::clamp(count, kMinSections, kMaxSections));
}

void MirrorModule::setCenter(float x, float y)
{
    std::lock_guard<std::mutex> lock(infoMutex);
    info.set_centerx(x);
    info.set_centery(y);
}

void MirrorModule::setAngle(float a)
{
    std::lock_guard<std::mutex> lock(infoMutex);
    handleAngle = a + 90;
    info.set_angle(-a);
}

void MirrorModule::fromMirrorInfo(const MirrorInfo* stored)
{
    if (!stored)
        return;
    std::lock_guard<std::mutex> lock(infoMutex);
    info = *stored;
    // A stored draft may carry any count; the arrays hold at most these.
    info.set_sectioncount(std::clamp(info.sectioncount(), kMinSections, kMaxSections));
    info.set_daturacount(std::clamp(info.daturacount(), kMinDatura, kMaxDatura));
    if (!std::isfinite(info.centerx()) || !std::isfinite(info.centery()) || !std::isfinite(info.angle())) {
        OrvLog("MirrorModule::fromMirrorInfo", __LINE__, QStringLiteral("stored mirror centre or angle not finite"));
        info.set_centerx(0);
        info.set_centery(0);
        info.set_angle(0);
    }
    handleAngle = 90 - info.angle();
}

void MirrorModule::moveCenter(float sx, float sy, float dx, float dy)
{
    std::lock_guard<std::mutex> lock(infoMutex);
    info.set_centerx(info.centerx() * sx + dx);
    info.set_centery(info.centery() * sy + dy);
}

void MirrorModule::canvasExtent(int& w, int& h) const
{
    w = h = 0;
    if (canvasSize) {
        canvasSize(&w, &h);
        return;
    }
    if (context && context->viewTransform) {
        w = int(context->viewTransform->canvasWidth());
        h = int(context->viewTransform->canvasHeight());
    }
}

void MirrorModule::requestRepaint()
{
    if (repaint)
        repaint();
}

namespace {
// View mapping; without a view transform view pixels are canvas pixels.
OrvPoint toView(const ViewTransform* vt, float x, float y) { return vt ? vt->canvasToView(x, y) : OrvPoint(x, y); }
OrvPoint toCanvas(const ViewTransform* vt, float x, float y) { return vt ? vt->viewToCanvas(x, y) : OrvPoint(x, y); }
OrvPoint viewCentered(const ViewTransform* vt, float x, float y)
{
    return vt ? vt->viewToCentered(x, y) : OrvPoint(x, -y);
}
OrvPoint canvasCentered(const ViewTransform* vt, float x, float y)
{
    return vt ? vt->canvasToViewCentered(x, y) : OrvPoint(x, -y);
}
} // namespace

bool MirrorModule::touchBegin(float x, float y)
{
    if (!isOn() || isKept())
        return false;
    moved = false;
    grabbedHandle = -1;
    const ViewTransform* vt = context ? context->viewTransform : nullptr;
    const float reach = dp2px(int(kHandleRadiusDp));
    for (int j = 0; j < 2; ++j) {
        const OrvPoint v = toView(vt, handles[size_t(j)].x, handles[size_t(j)].y);
        if (std::hypot(v.x - x, v.y - y) <= reach) {
            grabbedHandle = j;
            break;
        }
    }
    lastTouch[0] = x;
    lastTouch[1] = y;
    return true;
}

bool MirrorModule::touchMove(float x, float y)
{
    if (!isOn() || isKept())
        return false;
    if (grabbedHandle < 0)
        return true;
    const float dx = x - lastTouch[0];
    const float dy = y - lastTouch[1];
    // A shaking press does not move anything; the press stays the reference.
    if (!moved && std::hypot(dx, dy) < dragThreshold)
        return true;
    const ViewTransform* vt = context ? context->viewTransform : nullptr;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        if (grabbedHandle == 1) {
            const OrvPoint c = canvasCentered(vt, info.centerx(), info.centery());
            const OrvPoint from = viewCentered(vt, lastTouch[0], lastTouch[1]);
            const OrvPoint to = viewCentered(vt, x, y);
            const double turned = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
            handleAngle = wrapDegrees(handleAngle + float(turned * 180.0 / Math::PI));
            info.set_angle(90 - handleAngle);
        } else {
            const OrvPoint v = toView(vt, info.centerx(), info.centery());
            const OrvPoint c = toCanvas(vt, v.x + dx, v.y + dy);
            info.set_centerx(c.x);
            info.set_centery(c.y);
        }
    }
    requestRepaint();
    lastTouch[0] = x;
    lastTouch[1] = y;
    moved = true;
    return true;
}

bool MirrorModule::touchEnd()
{
    if (!isOn() || isKept())
        return false;
    const ViewTransform* vt = context ? context->viewTransform : nullptr;
    if (grabbedHandle == 0 || moved) {
        int w = 0, h = 0;
        canvasExtent(w, h);
        std::lock_guard<std::mutex> lock(infoMutex);
        const OrvPoint c = toView(vt, info.centerx(), info.centery());
        const OrvPoint middle = toView(vt, float(w) / 2, float(h) / 2);
        if (std::hypot(c.x - middle.x, c.y - middle.y) < kCentreSnapPx) {
            info.set_centerx(float(w) / 2);
            info.set_centery(float(h) / 2);
        }
    }
    if (grabbedHandle == 1 && moved) {
        std::lock_guard<std::mutex> lock(infoMutex);
        float a = handleAngle;
        const float b = 90 * std::floor(a / 90);
        if (std::fabs(a - b) < kAngleSnapDegrees)
            a = b;
        else if (std::fabs(a - (b + 90)) < kAngleSnapDegrees)
            a = b + 90;
        handleAngle = a;
        info.set_angle(90 - a);
    }
    if (grabbedHandle == 0 || moved)
        requestRepaint();
    // The released handle is no longer shown pressed.
    grabbedHandle = -1;
    return true;
}

void MirrorModule::notifyLockState()
{
    auto* host = context ? dynamic_cast<OrvPaintCallback*>(context->callback) : nullptr;
    if (!host || !post)
        return;
    std::shared_ptr<Flags> state = flags;
    post([host, state] { host->onMirrorLockChanged(state->on && state->kept && !state->hidden); });
}

float MirrorModule::wrapDegrees(float a)
{
    if (!std::isfinite(a))
        return 0;
    while (a > 360)
        a -= 360;
    while (a < 0)
        a += 360;
    return a;
}

void MirrorModule::buildReflections(float cx, float cy, float angle)
{
    // Reflection across the line through c at angle degrees (from +x towards
    // +y): v -> (cos 2a, sin 2a; sin 2a, -cos 2a) v. Across the
    // perpendicular it is the negation of that.
    const double a = 2.0 * double(angle) * Math::PI / 180.0;
    const float c2 = float(std::cos(a));
    const float s2 = float(std::sin(a));
    const auto make = [cx, cy](float m11, float m12, float m21, float m22) {
        QMatrix4x4 m(m11, m12, 0, 0, m21, m22, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        QMatrix4x4 out;
        out.translate(cx, cy);
        out = out * m;
        out.translate(-cx, -cy);
        return out;
    };
    axisReflect = make(c2, s2, s2, -c2);
    perpReflect = make(-c2, -s2, -s2, c2);
}

OrvPoint MirrorModule::turn(float x, float y, float cx, float cy, int i, int n) const
{
    const double dx = double(x) - cx;
    const double dy = double(y) - cy;
    const double r = std::hypot(dx, dy);
    // The centre is its own copy.
    if (r <= 0 || n <= 0)
        return OrvPoint(cx, cy);
    double phi = std::acos(std::clamp(dx / r, -1.0, 1.0));
    if (dy <= 0)
        phi = -phi;
    const double turned = phi + double(i) * 2.0 * Math::PI / double(n);
    return OrvPoint(float(cx + r * std::cos(turned)), float(cy + r * std::sin(turned)));
}

int MirrorModule::copyCount(const MirrorInfo* m)
{
    if (!m)
        return 1;
    switch (m->mirrortype()) {
    case None:
        return 1;
    case Vert:
    case Hori:
        return 2;
    case Hori_Vert:
        return 4;
    case Center:
        return std::clamp(m->sectioncount(), kMinSections, kMaxSections);
    case Datura:
        return 2 * std::clamp(m->daturacount(), kMinDatura, kMaxDatura);
    default:
        return 2;
    }
}

OrvPoint MirrorModule::transform(int type, int copy, float x, float y, float cx, float cy, const MirrorInfo* m)
{
    const float angle = m ? m->angle() : 0.0f;
    const auto through = [x, y](const QMatrix4x4& matrix) {
        const QPointF p = matrix.map(QPointF(x, y));
        return OrvPoint(float(p.x()), float(p.y()));
    };
    switch (type) {
    case Vert:
        buildReflections(cx, cy, angle);
        return through(axisReflect);
    case Hori:
        buildReflections(cx, cy, angle);
        return through(perpReflect);
    case Hori_Vert:
        buildReflections(cx, cy, angle);
        if (copy == 1)
            return through(perpReflect);
        if (copy == 2)
            return through(axisReflect);
        if (copy == 3)
            return OrvPoint(2 * cx - x, 2 * cy - y);
        return OrvPoint(x, y);
    case Center: {
        const int n = m ? std::clamp(m->sectioncount(), kMinSections, kMaxSections) : 6;
        return turn(x, y, cx, cy, copy, n);
    }
    case Datura: {
        const int n = m ? std::clamp(m->daturacount(), kMinDatura, kMaxDatura) : 3;
        if (copy < n)
            return turn(x, y, cx, cy, copy, n);
        buildReflections(cx, cy, angle);
        const OrvPoint p = through(perpReflect);
        return turn(p.x, p.y, cx, cy, copy - n, n);
    }
    default:
        return OrvPoint(x, y);
    }
}

QList<OrvRect> MirrorModule::copyDirtyRects(const OrvRect* rect, int canvasWidth, int canvasHeight,
                                            const MirrorInfo* m)
{
    if (!rect || !m || m->mirrortype() == None)
        return {};
    const int n = std::min(copyCount(m), kCopyRectCount + 1);
    for (OrvRect& r : copyRects)
        r = OrvRect();
    unionRect = *rect;
    if (!clipToCanvas(unionRect, canvasWidth, canvasHeight))
        unionRect = OrvRect();
    float total = area(unionRect);
    const float cx = m->centerx();
    const float cy = m->centery();
    const float xs[4] = {rect->left, rect->left, rect->right, rect->right};
    const float ys[4] = {rect->top, rect->bottom, rect->top, rect->bottom};
    for (int i = 1; i < n; ++i) {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int k = 0; k < 4; ++k) {
            const OrvPoint p = transform(m->mirrortype(), i, xs[k], ys[k], cx, cy, m);
            if (k == 0) {
                minX = maxX = p.x;
                minY = maxY = p.y;
            } else {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        OrvRect copy(std::trunc(minX), std::trunc(minY), std::ceil(maxX), std::ceil(maxY));
        if (!clipToCanvas(copy, canvasWidth, canvasHeight))
            continue;
        copyRects[i - 1] = copy;
        if (unionRect.isEmpty())
            unionRect = copy;
        else
            unionRect.unite(copy);
        total += area(copy);
    }
    // Strongly overlapping copies are repainted as one rectangle.
    if (0.9f * total > area(unionRect))
        return {unionRect};
    return copyRects;
}

void MirrorModule::layoutHandles()
{
    const ViewTransform* vt = context ? context->viewTransform : nullptr;
    int type = None;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        handles[0] = OrvPoint(info.centerx(), info.centery());
        type = info.mirrortype();
    }
    float viewW = 0, viewH = 0;
    if (vt) {
        viewW = vt->viewWidth();
        viewH = vt->viewHeight();
    } else {
        int w = 0, h = 0;
        canvasExtent(w, h);
        viewW = float(w);
        viewH = float(h);
    }
    const float r0 = vt ? vt->getRotationDegrees() : 0.0f;
    // The first ray's direction, counter-clockwise on screen.
    const float w0 = wrapDegrees(r0 + handleAngle - (type == Vert ? 90.0f : 0.0f));
    handleDistance = std::min(viewW, viewH) / 5;
    const OrvPoint c = toView(vt, handles[0].x, handles[0].y);
    const double a = double(w0) * Math::PI / 180.0;
    handles[1] = toCanvas(vt, float(c.x + std::cos(a) * handleDistance), float(c.y - std::sin(a) * handleDistance));
}

void MirrorModule::draw()
{
    if (!isOn() || isHidden() || !context || !context->params || !context->viewTransform
        || !QOpenGLContext::currentContext())
        return;
    const MirrorInfo m = infoSnapshot();
    if (m.mirrortype() == None)
        return;
    const ViewTransform* vt = context->viewTransform;
    const PaintParams* params = context->params;
    const OrvPoint c = vt->canvasToView(m.centerx(), m.centery());
    const float s = params->devicePixelRatio > 0 ? params->devicePixelRatio : 1.0f;
    int port[4] = {0, 0, int(vt->viewWidth() * s), int(vt->viewHeight() * s)};
    if (viewport)
        viewport(port);
    const float viewW = vt->viewWidth();
    const float viewH = vt->viewHeight();
    const float side = std::max(std::max(viewW, viewH) * s, 1.0f);

    int rays = 2;
    if (m.mirrortype() == Center)
        rays = std::clamp(m.sectioncount(), kMinSections, kMaxSections);
    else if (m.mirrortype() == Datura)
        rays = std::clamp(m.daturacount(), kMinDatura, kMaxDatura);
    else if (m.mirrortype() == Hori_Vert)
        rays = 4;
    const float centerX = (float(port[0]) + s * c.x) / side;
    const float centerY = (float(port[3]) - s * c.y + float(port[1])) / side;
    const MirrorLines lines = mirrorLines(rays, vt->getRotationDegrees(), handleAngle, m.mirrortype(), centerX, centerY);
    std::copy(lines.lineK, lines.lineK + kMaxRays, lineK);
    std::copy(lines.lineB, lines.lineB + kMaxRays, lineB);
    std::copy(lines.rotAngle, lines.rotAngle + kMaxRays, rotAngle);

    layoutHandles();
    const OrvPoint rotView = vt->canvasToView(handles[1].x, handles[1].y);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ShaderManager* shaders = ShaderManager::getInstance();
    if (MirrorShader* shader = shaders ? shaders->getMirrorShader() : nullptr; shader && shader->bind()) {
        shader->setUniformMatrix4(shader->mvpLocation(), vt->getViewPixelMvp());
        shader->bindPositions(vt->viewVertices(), 18);
        shader->setInTexcoord(vt->canvasTexcoords(), 12);
        shader->setLineB(lineB);
        shader->setLineK(lineK);
        shader->setRotAngle(rotAngle);
        shader->setLineCount(lines.count);
        shader->setCenterPt(centerX, centerY);
        shader->setMaxSideLen(side);
        if (shader->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
    }

    if (!isKept()) {
        handleVertices.clear();
        handleTexcoords.clear();
        handleIndices.clear();
        handleTexKinds.clear();
        static const float kCorners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int j = 0; j < 2; ++j) {
            const int kind = handleKinds[size_t(j)];
            const float half = dp2px(kind == 4 ? 12 : 20);
            const OrvPoint p = j == 0 ? c : rotView;
            const double a = j == 0 ? 0.0 : std::atan2(double(p.y - c.y), double(p.x - c.x));
            const float ca = float(std::cos(a)), sa = float(std::sin(a));
            for (const auto& k : kCorners) {
                const float lx = k[0] * half, ly = k[1] * half;
                handleVertices.insert(handleVertices.end(), {p.x + lx * ca - ly * sa, p.y + lx * sa + ly * ca, 0.0f});
                handleTexcoords.insert(handleTexcoords.end(), {(k[0] + 1) / 2, (k[1] + 1) / 2});
                handleIndices.push_back(float(j));
                handleTexKinds.push_back(float(kind));
            }
        }
        ControllerShader* controller = shaders ? shaders->getControllerShader() : nullptr;
        if (controller && controller->bind()) {
            controller->setUniformMatrix4(controller->mvpLocation(), vt->getViewPixelMvp());
            controller->bindPositions(handleVertices.data(), int(handleVertices.size()));
            controller->setInTexcoord(handleTexcoords.data(), int(handleTexcoords.size()));
            controller->setATexType(handleTexKinds.data(), int(handleTexKinds.size()));
            controller->setAPtIndex(handleIndices.data(), int(handleIndices.size()));
            controller->setScaTex(nodeCheckedTexture);
            controller->setVscaTex(nodeCheckedTexture);
            controller->setHscaTex(nodeCheckedTexture);
            controller->setRotTex(rotateTexture);
            controller->setCommonTex(nodeCheckedTexture);
            controller->setPressIndex(grabbedHandle);
            controller->setIconAlp(1.0f);
            if (controller->canDraw())
                glDrawArrays(GL_TRIANGLES, 0, 12);
            controller->release();
        }
    }
    glDisable(GL_BLEND);
}
