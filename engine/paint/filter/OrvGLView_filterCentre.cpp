// The centre handle of the dispersion and perspective-blur filters: pointer
// input that drags it and writes the centre into the parameters.
#include "OrvGLView.h"

#include "ControllerShader.h"
#include "LayerAction.pb.h"
#include "OrvInputEvents.h"
#include "OrvTextureManager.h"
#include "PaintContext.h"
#include "ShaderManager.h"
#include "TextureData.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <google/protobuf/any.pb.h>

#include <cmath>

namespace {

bool hasCentre(int type) { return type == FilterAction::PerspBlur || type == FilterAction::DISPERSION; }

// Writes the centre (x over the width, y counted upwards) into the record
// when it is one that has a centre.
void storeCentre(google::protobuf::Any& params, float cx, float cy)
{
    if (FilterAction::DispersionParams d; params.Is<FilterAction::DispersionParams>() && params.UnpackTo(&d)) {
        d.set_centerx(cx);
        d.set_centery(cy);
        params.PackFrom(d);
    } else if (FilterAction::PerspBlurParams p; params.Is<FilterAction::PerspBlurParams>() && params.UnpackTo(&p)) {
        p.set_centerx(cx);
        p.set_centery(cy);
        params.PackFrom(p);
    }
}

} // namespace

GLuint OrvGLView::filterCentreTexture()
{
    OrvTextureManager* textures = context ? context->textureManager : nullptr;
    if (!textures)
        return 0;
    const TextureData* data = textures->loadTexture(QStringLiteral("drawable/filter_center.png"), false, false, 0, false);
    return data && data->texture ? data->texture->name() : 0;
}

void OrvGLView::moveFilterCentre(float viewX, float viewY)
{
    const OrvPoint p = context->viewTransform->viewToCanvas(viewX + filterDragOffset[0], viewY + filterDragOffset[1]);
    filterPoint[0] = p.x;
    filterPoint[1] = p.y;
    if (filterParams && canvasWidth > 0 && canvasHeight > 0)
        storeCentre(*filterParams, p.x / float(canvasWidth), 1.0f - p.y / float(canvasHeight));
}

bool OrvGLView::handleFilterCentre(const OrvTouchEvent* event, bool lastOfBatch)
{
    if (!event || event->pointCount < 1 || !filterItem || !hasCentre(filterType) || !context->viewTransform)
        return false;
    const float x = event->points[0].x;
    const float y = event->points[0].y;
    if (event->action == ORV_ACTION_PRESS) {
        filterBrushed = false;
        if (filterCentreTexture() != 0) {
            const OrvPoint c = context->viewTransform->canvasToView(filterPoint[0], filterPoint[1]);
            if (std::hypot(c.x - x, c.y - y) < 3 * dp2px(20)) {
                filterDragOffset[0] = c.x - x;
                filterDragOffset[1] = c.y - y;
                filterBrushed = true;
                renderCanvas();
            }
        }
        return filterBrushed;
    }
    if (!filterBrushed)
        return false;
    if (event->action == ORV_ACTION_MOVE) {
        if (!lastOfBatch)
            return true;
        moveFilterCentre(x, y);
        // A dispersion preview is dear: every second move only.
        if (filterType == FilterAction::PerspBlur || filterSteps % 2 == 0)
            runFilterPreview(filterItem, filterType, filterParams);
        ++filterSteps;
        renderCanvas();
        return true;
    }
    if (event->action == ORV_ACTION_RELEASE || event->action == ORV_ACTION_CANCEL) {
        moveFilterCentre(x, y);
        runFilterPreview(filterItem, filterType, filterParams);
        filterBrushed = false;
        renderCanvas();
        return true;
    }
    return false;
}

void OrvGLView::drawFilterCentre()
{
    if (currentToolId != TOOL_ID_Filter || !hasCentre(filterType) || !context->viewTransform)
        return;
    const GLuint texture = filterCentreTexture();
    if (texture == 0)
        return;
    const OrvPoint c = context->viewTransform->canvasToView(filterPoint[0], filterPoint[1]);
    const float h = 3 * dp2px(20);
    const float l = c.x - h, r = c.x + h, t = c.y - h, b = c.y + h;
    const float vertices[18] = {l, t, 0, r, t, 0, l, b, 0, r, t, 0, r, b, 0, l, b, 0};
    const float texcoords[12] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
    const float types[6] = {0, 0, 0, 0, 0, 0};
    const float index = filterBrushed ? 0.0f : -1.0f;
    const float indices[6] = {index, index, index, index, index, index};
    ControllerShader* shader = ShaderManager::getInstance()->getControllerShader();
    if (!shader || !shader->bind())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader->setUniformMatrix4(shader->mvpLocation(), context->viewTransform->getViewPixelMvp());
    shader->bindPositions(vertices, 18);
    shader->setInTexcoord(texcoords, 12);
    shader->setATexType(types, 6);
    shader->setAPtIndex(indices, 6);
    shader->setScaTex(texture);
    shader->setVscaTex(texture);
    shader->setHscaTex(texture);
    shader->setRotTex(texture);
    shader->setCommonTex(texture);
    shader->setPressIndex(0);
    shader->setIconAlp(0.5f);
    if (shader->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    shader->release();
    glDisable(GL_BLEND);
}
