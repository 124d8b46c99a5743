// The brush cursor: the brush's footprint drawn at the pointer over the
// finished frame.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvTextureManager.h"
#include "TextureData.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "OverlayShaders.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

int styleOrOne(int style) { return style >= 0 && style <= 3 ? style : 1; }
bool isDrawingStyle(int style) { return style >= 1 && style <= 3; }

void premultiplied(uint32_t argb, float* out)
{
    const float a = float((argb >> 24) & 0xffu) / 255.0f;
    out[0] = float((argb >> 16) & 0xffu) / 255.0f * a;
    out[1] = float((argb >> 8) & 0xffu) / 255.0f * a;
    out[2] = float(argb & 0xffu) / 255.0f * a;
    out[3] = a;
}
// The cached texture of path, or 0 after queueing the job that loads it
// for a later frame.
GLuint cachedCursorImage(OrvGLView& view, const std::string& file, int filterType, const QString& job, int& side)
{
    OrvTextureManager* cache = view.context->textureManager;
    const QString path = QString::fromStdString(file);
    if (!cache)
        return 0;
    if (TextureData* found = cache->findTexture(path, false, false, false); found && found->texture) {
        side = std::max(found->width, found->height);
        return found->texture->name();
    }
    // Every frame asks until the load has run; one queued load is enough.
    PaintContext* context = view.context;
    view.queueEventUnique([context, path, filterType] {
        if (context->textureManager)
            context->textureManager->loadTexture(path, false, false, filterType, false);
    }, job, true);
    return 0;
}
} // namespace

bool OrvGLView::chooseCursor(const CursorInput& in, const Brush& brush, int& style, float& x, float& y)
{
    if (in.replayPlaying || in.liquefyEnding || (in.mouseMode >= 1 && in.mouseMode <= 5))
        return false;
    if (in.toolId == TOOL_ID_Pick_Color || in.secondPointer || in.toolId == TOOL_ID_Pot)
        return false;
    const bool cursorTool = in.toolId == TOOL_ID_Brush || in.toolId == TOOL_ID_Eraser || in.toolId == TOOL_ID_Tumo
        || in.toolId == TOOL_ID_Liquefy || (in.toolId == TOOL_ID_Filter && in.filterCursor)
        || (in.toolId == TOOL_ID_Select && in.selectionSubMode == 1);
    if (!in.previewBrush && !cursorTool)
        return false;

    const bool hovering = in.hoverPos[0] > 0 && in.hoverPos[1] > 0;
    if (in.mouseCursorType != 0)
        style = isDrawingStyle(in.mouseCursorType) ? in.mouseCursorType : 1;
    else if (in.pressed)
        style = styleOrOne(brush.paintcursorstyle());
    else if (!in.previewBrush)
        style = styleOrOne(brush.hovercursorstyle());
    else if (isDrawingStyle(brush.paintcursorstyle()))
        style = brush.paintcursorstyle();
    else
        style = isDrawingStyle(brush.hovercursorstyle()) ? brush.hovercursorstyle() : 1;

    if (in.pressed) {
        x = in.pressPos[0];
        y = in.pressPos[1];
    } else if (hovering) {
        x = in.hoverPos[0];
        y = in.hoverPos[1];
    } else {
        x = in.viewSize[0] / 2;
        y = in.viewSize[1] / 2;
    }

    if (in.toolId == TOOL_ID_Liquefy) {
        style = 1;
        if (in.liquefySizePreview) {
            x = in.viewSize[0] / 2;
            y = in.viewSize[1] / 2;
        } else if (!in.pressed && !hovering) {
            return false;
        }
    } else if (!in.previewBrush) {
        const int type = brush.eraser() ? in.eraserCursorType : in.brushCursorType;
        const bool shownPressed = (type == 1 || type == 3) && in.pressed;
        const bool shownHovering = (type == 2 || type == 3) && hovering;
        if (!shownPressed && !shownHovering)
            return false;
    }
    return style != 0;
}

float OrvGLView::cursorRadius(const CursorInput& in, const Brush& brush)
{
    if (in.pressed && in.toolId != TOOL_ID_Liquefy && !in.previewBrush && in.followPressure && in.lastStampWidth != 0)
        return in.lastStampWidth / 2;
    return brush.width() / 2;
}

void OrvGLView::cursorExtents(const Brush& brush, bool liquefy, float radius, float viewScale, float& cx, float& cy,
                              float& halfW, float& halfH)
{
    if (brush.pixelpen() && !liquefy && !brush.spread() && radius > 0) {
        const float cell = 2 * radius;
        cx = (std::floor(cx / cell) * 2 + 1) * radius;
        cy = (std::floor(cy / cell) * 2 + 1) * radius;
    }
    const float r = std::max(0.02f, brush.roundness());
    halfW = radius;
    halfH = r * radius;
    if (brush.roundnesshori()) {
        halfW = r * radius;
        halfH = radius;
    }
    if (brush.square() && brush.enginever() == 0) {
        halfW = radius;
        halfH = radius;
    }
    const float least = viewScale > 0 ? 2.0f / viewScale : 2.0f;
    halfW = std::max(halfW, least);
    halfH = std::max(halfH, least);
}

void OrvGLView::renderCursor()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    drawCursor(gl ? gl->defaultFramebufferObject() : 0);
}

void OrvGLView::drawCursor(GLuint framebuffer)
{
    PaintParams* params = context ? context->params : nullptr;
    PaintEngine* engine = PaintEngine::existingInstance();
    const Brush* brush = engine && params ? engine->getCurrentBrush(params->canvasKey) : nullptr;
    if (!brush || !context->viewTransform || !params->mainLayer)
        return;
    CursorInput in;
    in.toolId = currentToolId;
    in.mouseMode = mouseMode;
    in.pressed = pointerDown;
    in.secondPointer = secondPointer;
    in.pressPos[0] = lastPos[0];
    in.pressPos[1] = lastPos[1];
    in.hoverPos[0] = cursorPos[0];
    in.hoverPos[1] = cursorPos[1];
    in.viewSize[0] = float(glWidth);
    in.viewSize[1] = float(glHeight);
    in.previewBrush = previewBrushCursor;
    in.liquefySizePreview = liquefySizePreview;
    in.liquefyEnding = liquefyClosing;
    in.replayPlaying = replayPlaying;
    in.filterCursor = filterCursor;
    in.selectionSubMode = selectionSubMode;
    in.lastStampWidth = lastStampWidth;
    if (m_callback) {
        in.mouseCursorType = m_callback->mouseCusorType();
        in.brushCursorType = m_callback->brushCusorType();
        in.eraserCursorType = m_callback->eraserCusorType();
        in.followPressure = m_callback->cursorFollowsPressure();
    }
    int style = 1;
    float x = 0, y = 0;
    // A pending colour-pick grab must see the bare canvas.
    if (mPickGrabPending.load() || !chooseCursor(in, *brush, style, x, y))
        return;
    brushCursorDrawn = true;

    const bool liquefy = in.toolId == TOOL_ID_Liquefy;
    // Shape and texture come from the cache; a missing one is loaded for a
    // later frame and this frame goes without the cursor.
    GLuint shapeTexture = 0, brushTexture = 0;
    int textureSide = 0, shapeSide = 0;
    if (!liquefy && !liquefySizePreview) {
        const std::string shapePath = brush->useshape() && maskTexPathResolver ? maskTexPathResolver(brush) : "";
        const std::string texPath = brush->usetex() && texPathResolver ? texPathResolver(brush) : "";
        if (!shapePath.empty()) {
            shapeTexture = cachedCursorImage(*this, shapePath, brush->shapefiltertype(),
                                             QStringLiteral("renderCursor-shape"), shapeSide);
            if (!shapeTexture)
                return;
        }
        if (!texPath.empty()) {
            brushTexture = cachedCursorImage(*this, texPath, brush->shapefiltertype(),
                                             QStringLiteral("renderCursor-tex"), textureSide);
            if (!brushTexture)
                return;
        }
    }

    const ViewTransform& view = *context->viewTransform;
    const float radius = cursorRadius(in, *brush);
    const OrvPoint centre = view.viewToCanvas(x, y);
    float cx = centre.x, cy = centre.y, halfW = 0, halfH = 0;
    cursorExtents(*brush, liquefy || liquefySizePreview, radius, view.getScale(), cx, cy, halfW, halfH);

    // Corners in canvas pixels, rotated about the centre by the stamp angle.
    const float c = std::cos(lastStampAngle), s = std::sin(lastStampAngle);
    const float offsets[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    const float shapeUnit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float sx = radius > 0 ? halfW / radius : 1, sy = radius > 0 ? halfH / radius : 1;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const float canvasW = float(std::max(canvasWidth, 1)), canvasH = float(std::max(canvasHeight, 1));
    float vertices[18], texcoords[12], shape[12], canvasCoords[12];
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        const float px = cx + offsets[k][0] * c - offsets[k][1] * s;
        const float py = cy + offsets[k][0] * s + offsets[k][1] * c;
        const OrvPoint v = view.canvasToView(px, py);
        vertices[i * 3] = v.x;
        vertices[i * 3 + 1] = v.y;
        vertices[i * 3 + 2] = 0;
        texcoords[i * 2] = px / canvasW;
        texcoords[i * 2 + 1] = 1 - py / canvasH;
        float u = shapeUnit[k][0], w = shapeUnit[k][1];
        if (style == 2 || style == 3) {
            u = 0.5f + (u - 0.5f) * sx;
            w = 0.5f + (w - 0.5f) * sy;
        }
        shape[i * 2] = u;
        shape[i * 2 + 1] = w;
        canvasCoords[i * 2] = px;
        canvasCoords[i * 2 + 1] = py;
    }

    BrushCircleShader* shader = ShaderManager::getInstance()->getBrushCircleShader();
    OrvCanvas* under = params->mainLayer->getCanvas(false);
    if (!shader || !under || !under->texture || !shader->bind())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    float color[4], workspace[4];
    premultiplied(uint32_t(brush->color()), color);
    premultiplied(params->workspaceColor, workspace);
    shader->setUniformMatrix4(shader->mvpLocation(), view.getViewPixelMvp());
    shader->setBotTex(under->texture->name());
    shader->setUseShapeTex(shapeTexture != 0);
    shader->setUseTex(brushTexture != 0);
    if (shapeTexture)
        shader->setShapeTex(shapeTexture);
    if (brushTexture)
        shader->setTex(brushTexture);
    shader->setSquareBru(brush->square());
    shader->setRevertTex(brush->reverseshape(), brush->reversetex());
    shader->setUseShapeColor(brush->shapecolor());
    shader->setRgb2Alpha(brush->rgbtoalpha().value());
    shader->setOpacity(brush->alpha());
    shader->setHardness(brush->hardness());
    shader->setBrushColor(color);
    shader->setBgColor(workspace);
    shader->setTexScale(brush->texscale());
    shader->setTexBlendType(int(brush->texblendtype()));
    shader->setDepth(float(brush->depth()) / 100.0f, float(brush->contrast()) / 100.0f);
    shader->setTexW(float(textureSide));
    shader->setStyle(style);
    shader->bindPositions(vertices, 18);
    shader->setInTexcoord(texcoords, 12);
    shader->setShapeTexcoord(shape, 12);
    shader->setCanvasCoord(canvasCoords, 12);
    if (shader->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
    shader->release();
}
