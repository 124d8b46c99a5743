// The eyedropper: a press freezes a picture of the window, every move
// samples the colour under the pointer (from the active layer, the composed
// canvas or the picture), and the release reports the colour to the host.
// Input, the wait for a clean frame and the grab run on the host's UI
// thread; the upload, the canvas samples and the loupe on the render thread.
#include "OrvGLView.h"

#include "BlitShader.h"
#include "BrushModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvColorSpaceManager.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "OverlayShaders.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int kRightButton = 2; // EVENT_SOURCE of the right mouse button
constexpr int kShortcutPick = 4;
constexpr int kMaskCanvasThumb = 4;

// The colour space manager works on 0xRRGGBBAA.
uint32_t rotl8(uint32_t v) { return (v << 8) | (v >> 24); }
uint32_t rotr8(uint32_t v) { return (v >> 8) | (v << 24); }

uint32_t toSurface(uint32_t argb)
{
    OrvColorSpaceManager* m = OrvColorSpaceManager::get();
    return m ? rotr8(m->toSurfaceColor(rotl8(argb))) : argb;
}

void premultipliedFloats(uint32_t argb, float* out)
{
    const float a = float(argb >> 24) / 255.0f;
    out[0] = float((argb >> 16) & 0xffu) / 255.0f * a;
    out[1] = float((argb >> 8) & 0xffu) / 255.0f * a;
    out[2] = float(argb & 0xffu) / 255.0f * a;
    out[3] = a;
}

int roundHalfAway(float v) { return int(std::lround(v)); }

} // namespace

uint32_t OrvGLView::unpremultipliedOpaque(uint32_t pixel)
{
    const float a = float(pixel >> 24) / 255.0f;
    float c[3] = {float((pixel >> 16) & 0xffu) / 255.0f, float((pixel >> 8) & 0xffu) / 255.0f,
                  float(pixel & 0xffu) / 255.0f};
    if (a >= 0.01f) {
        for (float& v : c)
            v = std::min(1.0f, v / a);
    }
    uint32_t out = 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= uint32_t(std::lround(c[i] * 255.0f)) << (16 - 8 * i);
    return out;
}

bool OrvGLView::isPickColorTool() const
{
    switch (currentToolId) {
    case TOOL_ID_Filter:
    case TOOL_ID_Mirror:
    case TOOL_ID_Select:
    case TOOL_ID_Liquefy:
    case TOOL_ID_Persp:
    case TOOL_ID_GradientFill:
    case TOOL_ID_Deform_Layer:
    case TOOL_ID_Change_Canvas:
    case TOOL_ID_Change_Image:
    case TOOL_ID_Text:
        return false;
    default:
        return true;
    }
}

bool OrvGLView::pickStillWanted(int source) const
{
    return currentToolId == TOOL_ID_Pick_Color || source == kRightButton || shortcutTool == kShortcutPick;
}

bool OrvGLView::eventPicksColor(const OrvTouchEvent& event) const
{
    return isPickColorTool() && (shortcutTool == 0 || shortcutTool == kShortcutPick)
        && pickStillWanted(int(event.source));
}

void OrvGLView::setPickedColor(uint32_t color, uint32_t shown)
{
    mPickColor = color;
    mPickColorShow = shown;
    PaintEngine* engine = PaintEngine::getInstance();
    if (engine->useForeColor)
        engine->foreColor = color;
    else
        engine->backColor = color;
}

void OrvGLView::handlePickColorOnUIThread(OrvTouchEvent* event)
{
    if (!event || event->pointCount < 1)
        return;
    const int action = event->action;
    const int source = int(event->source);
    if (!eventPicksColor(*event)) {
        if (source == kRightButton && currentToolId != TOOL_ID_GradientFill && currentToolId != TOOL_ID_Persp)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前操作不支持右键取色")));
        mPickGrabPending = false;
        if (action == ORV_ACTION_PRESS) {
            mPickColorTime = 0;
            mPickSnapshotDrawn = false;
            if (mPickHeld.load()) {
                if (pickColorHost.hideSnapshot)
                    pickColorHost.hideSnapshot();
                queueEvent([this] { releasePickColor(); }, QStringLiteral("not-pick-ACTION_DOWN"), true);
            }
        }
        return;
    }
    const int mask = event->pickMask;
    const bool pointerPosition = mask == 0 || mask == 2;
    const float x = pointerPosition ? event->points[0].x : float(event->pickX);
    const float y = pointerPosition ? event->points[0].y : float(event->pickY);
    if (action == ORV_ACTION_PRESS) {
        mIsRightDown = source == kRightButton;
        mIsTouchDown = true;
        pickTouchPos[0] = event->points[0].x;
        pickTouchPos[1] = event->points[0].y;
        updateView();
        resetMouseCursor(false);
        qCInfo(lcOrvView).noquote() << "pickcolor-begin" << "right=" << (source == kRightButton)
                                    << "short=" << (shortcutTool == kShortcutPick)
                                    << "tool=" << (currentToolId == TOOL_ID_Pick_Color);
        mPickColorTime = QDateTime::currentMSecsSinceEpoch();
        handlePickColorUntilRenderedWithoutBrushCursorOnUIThread(mPickColorTime, source, mask, x, y);
    } else if (action == ORV_ACTION_MOVE) {
        mIsTouchDown = true;
        pickTouchPos[0] = event->points[0].x;
        pickTouchPos[1] = event->points[0].y;
        queueEventUnique([this, mask, x, y] {
            if (!mPickColorImage)
                return;
            calcPickColor(mPickColorImage, mask, x, y);
            updateView();
        }, QStringLiteral("pick-ACTION_MOVE"), false);
    } else if (action == ORV_ACTION_RELEASE) {
        mPickColorTime = 0;
        if (mPickHeld.load()) {
            if (pickColorHost.hideSnapshot)
                pickColorHost.hideSnapshot();
            const uint32_t color = mPickColor;
            if (pickColorHost.colorChanged)
                pickColorHost.colorChanged(color);
            const bool fromLayer = pickColorHost.fromCurrentLayer && pickColorHost.fromCurrentLayer();
            qCInfo(lcOrvView).noquote() << "pickColor-up color=" << QString::number(color, 16)
                                        << "mask=" << mPickColorMask.load() << "fromLayer=" << fromLayer;
            const bool resetOpacity = pickColorHost.resetBrushOpacity && pickColorHost.resetBrushOpacity();
            queueEvent([this, resetOpacity] {
                releasePickColor();
                // The picked colour becomes the current brush's.
                if (!context || !context->params)
                    return;
                const int key = context->params->canvasKey;
                applyPaintColorToBrush(key);
                Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
                if (resetOpacity && brush && brush != &Brush::default_instance())
                    brush->set_alpha(1.0f);
            }, QStringLiteral("pick-ACTION_UP"), true);
        }
        mIsTouchDown = false;
        updateView();
        mPickSnapshotDrawn = false;
        mPickGrabPending = false;
        resetMouseCursor(false);
    }
}

void OrvGLView::handlePickColorUntilRenderedWithoutBrushCursorOnUIThread(int64_t stamp, int source, int mask,
                                                                       float x, float y)
{
    if (stamp != mPickColorTime.load())
        return;
    mPickGrabPending = true;
    if ((brushCursorDrawn || mPickSnapshotDrawn.load()) && QDateTime::currentMSecsSinceEpoch() < stamp + 100) {
        // Wait for a frame without the brush cursor and the loupe.
        postDelayed(10, [this, stamp, source, mask, x, y] {
            handlePickColorUntilRenderedWithoutBrushCursorOnUIThread(stamp, source, mask, x, y);
            updateView();
        });
        return;
    }
    if (!pickStillWanted(source)) {
        mPickGrabPending = false;
        updateView();
        return;
    }
    QQuickWindow* w = window.load();
    auto grab = std::make_shared<QImage>();
    try {
        if (w)
            *grab = w->grabWindow();
    } catch (const std::bad_alloc&) {
        qCInfo(lcOrvView) << "pick color grabWindow exception";
        *grab = QImage();
    }
    if (grab->isNull()) {
        qCInfo(lcOrvView) << "pick color grabWindow fail" << (w ? w->width() : 0) << (w ? w->height() : 0);
        mPickGrabPending = false;
        updateView();
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "取色失败，请重试")));
        return;
    }
    PaintEngine* engine = PaintEngine::getInstance();
    const uint32_t current = engine->useForeColor ? engine->foreColor : engine->backColor;
    mPickColor = current;
    mPickColorOld = toSurface(current);
    calcPickColor(grab, mask, x, y);
    queueEvent([this, stamp, source, grab] {
        qCInfo(lcOrvView) << "pick color init tex 1";
        const bool valid = pickStillWanted(source);
        const bool current = stamp == mPickColorTime.load();
        bool ok = false;
        if (valid && current) {
            releasePickColor();
            mPickColorImage = grab;
            auto texture = std::make_shared<GLTexture>(context);
            if (texture->loadImage(grab->copy(), false)) {
                texture->setFilter(GL_NEAREST);
                ok = texture->bindFbo(texture->width(), texture->height());
            }
            mPickColorTex = texture;
            qCInfo(lcOrvView) << "pick color init tex 2";
        }
        qCInfo(lcOrvView) << "pick color init" << valid << current << ok;
        if (valid && current && ok) {
            mPickHeld = true;
            updateView();
            postEvent([this] {
                if (mIsTouchDown.load() && pickColorHost.showSnapshot)
                    pickColorHost.showSnapshot();
            });
        } else {
            releasePickColor();
            if (valid && current)
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "吸色工具初始化错误!")));
        }
        mPickGrabPending = false;
        updateView();
    }, QStringLiteral("OrvGLView::handlePickColorUntilRenderedWithoutBrushCursorOnUIThread"), true);
}

void OrvGLView::calcPickColor(const std::shared_ptr<QImage>& grab, int mask, float x, float y)
{
    mPickColorMask = mask;
    if (mask == 0 && context && context->viewTransform) {
        const OrvPoint c = context->viewTransform->viewToCanvas(x, y);
        if (x >= 0 && x < float(glWidth) && y >= 0 && y < float(glHeight) && c.x >= 0 && c.x < float(canvasWidth)
            && c.y >= 0 && c.y < float(canvasHeight)) {
            const bool fromLayer = pickColorHost.fromCurrentLayer && pickColorHost.fromCurrentLayer();
            queueEvent([this, fromLayer, c] { samplePickColor(fromLayer, c.x, c.y); },
                       fromLayer ? QStringLiteral("calcPickColor-layer") : QStringLiteral("calcPickColor-bottom"),
                       false);
            return;
        }
    } else if (mask == kMaskCanvasThumb && pickColorHost.mapThumbToCanvas) {
        float cx = x, cy = y;
        if (pickColorHost.mapThumbToCanvas(cx, cy)) {
            queueEvent([this, cx, cy] { samplePickColor(false, cx, cy); }, QStringLiteral("calcPickColor-canvas"),
                       false);
            qCInfo(lcOrvView) << "calcPickColor-global_canvas_thumb" << mask << mPickColorShow.load()
                              << mPickColor.load();
            return;
        }
    }
    if (!grab || grab->isNull())
        return;
    QPointF scene(x, y);
    if (QQuickItem* item = quickItem)
        scene = item->mapToScene(scene);
    QQuickWindow* w = window.load();
    const qreal ratio = w ? w->effectiveDevicePixelRatio() : 1.0;
    const int px = int(scene.x() * ratio), py = int(scene.y() * ratio);
    if (px < 0 || py < 0 || px >= grab->width() || py >= grab->height())
        return;
    const uint32_t shown = grab->pixel(px, py);
    uint32_t color = shown;
    if (OrvColorSpaceManager* m = OrvColorSpaceManager::get())
        color = (rotr8(m->fromSurfaceColor(rotl8(shown & 0x00ffffffu))) & 0x00ffffffu) | (shown & 0xff000000u);
    setPickedColor(color, shown);
    qCInfo(lcOrvView) << "calcPickColor-snapshot" << mask << mPickColorShow.load() << mPickColor.load();
}

void OrvGLView::samplePickColor(bool fromLayer, float cx, float cy)
{
    if (!context || !context->params || !context->layerManager)
        return;
    const int x = roundHalfAway(cx), y = roundHalfAway(cy);
    uint32_t pixel = 0;
    if (fromLayer) {
        LayerOrGroupItem* active = context->layerManager->getActiveItem(context->params->canvasKey);
        if (!active || !active->isLayer() || !active->layer || !active->layer->canvas) {
            // A group has no pixels of its own to pick.
            mPickColor = 0;
            PaintEngine* engine = PaintEngine::getInstance();
            (engine->useForeColor ? engine->foreColor : engine->backColor) = 0;
            return;
        }
        pixel = active->layer->canvas->pixelAt(x, y, false);
    } else {
        Layer* composed = context->params->mainLayer;
        if (!composed)
            return;
        pixel = composed->pixelAt(x, y);
    }
    const uint32_t color = unpremultipliedOpaque(pixel);
    setPickedColor(color, toSurface(color));
}

void OrvGLView::releasePickColor()
{
    mPickHeld = false;
    mPickColorImage.reset();
    mPickColorTex.reset();
    mPickSnapshotDrawn = false;
}

void OrvGLView::renderPickColorSnapshot(int width, int height)
{
    mPickSnapshotDrawn = false;
    if (!mIsTouchDown.load() || !mPickColorTex || !mPickColorImage || mPickGrabPending.load())
        return;
    mPickSnapshotDrawn = true;
    const float w = mPickColorImage->isNull() ? float(width) : float(mPickColorImage->width());
    const float h = mPickColorImage->isNull() ? float(height) : float(mPickColorImage->height());
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, int(w), int(h));
    drawFrozenPicture(w, h);
    EyeDropperShader* shader = ShaderManager::getInstance()->getEyeDropperShader();
    if (!shader || !shader->bind())
        return;
    const float r = dp2px(120);
    QPointF centre(pickTouchPos[0].load(), pickTouchPos[1].load());
    if (QQuickItem* item = quickItem)
        centre = item->mapToScene(centre);
    QQuickWindow* win = window.load();
    const qreal ratio = win ? win->effectiveDevicePixelRatio() : 1.0;
    const float cx = float(centre.x() * ratio), cy = float(centre.y() * ratio);
    const LoupeGeometry g = loupeGeometry(cx, cy, r, w, h);
    float picked[4], old[4];
    premultipliedFloats(mPickColorShow.load(), picked);
    premultipliedFloats(mPickColorOld.load(), old);
    shader->setUniformMatrix4(shader->mvpLocation(), ViewTransform::pixelOrtho(w, h));
    shader->setSrcImg(mPickColorTex->name());
    shader->setCenter(cx, cy);
    shader->setCross(3, 10, 1, 0);
    shader->setRing(r - 15, r);
    shader->setUseCurrentLayer(false);
    shader->setSceneUv2LayerUvMat(QMatrix4x4());
    shader->setColor0(old);
    shader->setColor(picked);
    shader->bindPositions(g.vertices, 18);
    shader->setCoord(g.coord, 24);
    // The loupe's corners are transparent: the picture shows through them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (shader->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
    shader->release();
}

void OrvGLView::drawFrozenPicture(float w, float h)
{
    // The grab fills the target as it was taken, rows top-down, texel for
    // pixel: the user sees the window stand still under the loupe.
    BlitShader* blit = ShaderManager::getInstance()->getBlitShader(ShaderManager::BlitSwitches{});
    if (!blit || !mPickColorTex || !blit->bindWithDefaults())
        return;
    glDisable(GL_BLEND);
    blit->setSrcImage(mPickColorTex->name());
    blit->setSrcImgSize(float(mPickColorTex->width()), float(mPickColorTex->height()));
    blit->setUseBotColor(false);
    blit->setOneZero(0);
    blit->setOpacity(1.0f);
    blit->setBlitType(0);
    float vertices[18];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    float texcoords[12];
    for (int i = 0; i < 6; ++i) {
        texcoords[i * 2] = vertices[i * 3] / w;
        texcoords[i * 2 + 1] = vertices[i * 3 + 1] / h;
    }
    blit->setInTexcoord(texcoords, 12);
    blit->setUniformMatrix4(blit->mvpLocation(), ViewTransform::pixelOrtho(w, h));
    blit->bindPositions(vertices, 18);
    if (blit->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    blit->release();
}
