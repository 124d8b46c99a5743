#include "DeformController.h"

#include "DeformLog.h"
#include "DisplayUnits.h"
#include "MeshWarp.h"
#include "OrvTextureManager.h"
#include "PaintContext.h"
#include "PerspectiveDistortion.h"
#include "TransformFree.h"
#include "TransformStandard.h"

#include <cmath>

namespace {
// A stored record may carry anything; a coordinate that is not a number
// becomes 0 so that no geometry built from it is.
void sanitize(DeformationParams& p)
{
    bool fixed = false;
    auto fix = [&fixed](float v) {
        if (std::isfinite(v))
            return v;
        fixed = true;
        return 0.0f;
    };
    p.set_left(fix(p.left()));
    p.set_top(fix(p.top()));
    p.set_right(fix(p.right()));
    p.set_bottom(fix(p.bottom()));
    p.set_canvasw(fix(p.canvasw()));
    p.set_canvash(fix(p.canvash()));
    p.set_bmw(fix(p.bmw()));
    p.set_bmh(fix(p.bmh()));
    if (fixed)
        qCInfo(lcOrvDeform).noquote() << "DeformController: a deformation parameter was not finite and became 0";
}
} // namespace

DeformController::DeformController(PaintContext* context, DeformationParams* params, bool showHandles,
                                   bool versionFlag, QList<OrvRect>* snapRects, const DeformCallbacks& callbacks)
    : context(context), showHandles(showHandles), versionFlag(versionFlag)
{
    this->callbacks.onRotate = callbacks.onRotate;
    this->callbacks.onRotateBegin = callbacks.onRotateBegin;
    this->callbacks.onGestureEnd = callbacks.onGestureEnd;
    if (snapRects)
        this->snapRects = *snapRects;
    if (showHandles)
        loadIcons();
    if (params) {
        this->params = *params;
        sanitize(this->params);
        setType(int(params->type()));
    } else {
        setType(0);
    }
}

DeformController::~DeformController() { releaseDeformations(); }

void DeformController::loadIcons()
{
    OrvTextureManager* textures = context ? context->textureManager : nullptr;
    if (!textures) {
        qCInfo(lcOrvDeform).noquote() << "DeformController: no texture manager; handles have no icons";
        return;
    }
    auto load = [textures](const char* path) -> GLuint {
        const TextureData* data = textures->loadTexture(QLatin1String(path), false, false, 0, false);
        if (!data || !data->texture || !data->texture->isValid()) {
            qCInfo(lcOrvDeform).noquote() << "DeformController: handle icon" << path << "did not load";
            return 0;
        }
        return data->texture->name();
    };
    const GLuint rotate = load("drawable/deform-rot-rt.png");
    const GLuint corner = load("drawable/deform-lt-rb.png");
    const GLuint sideH = load("drawable/deform-h.png");
    const GLuint sideV = load("drawable/deform-v.png");
    const GLuint node = load("drawable/deform-rect-empty2.png");
    icons.insert(0, corner);
    icons.insert(1, sideV);
    icons.insert(2, sideH);
    icons.insert(3, rotate);
    icons.insert(5, rotate);
    icons.insert(4, node);
}

void DeformController::equip(ImgDeformation& d) const
{
    d.onRotate = callbacks.onRotate;
    d.onRotateBegin = callbacks.onRotateBegin;
    d.onGestureEnd = callbacks.onGestureEnd;
    d.host = host;
}

void DeformController::setType(int type)
{
    params.set_type(static_cast<PhotoDeformationType>(type));
    const float handleSize = dp2px(kHandleSizeDp);
    switch (type) {
    case 0:
        if (!standard) {
            standard = std::make_unique<StandardImgDeformation>(context, icons, handleSize, params, versionFlag,
                                                                &snapRects);
            equip(*standard);
        }
        current = standard.get();
        break;
    case 1:
        if (!free) {
            free = std::make_unique<FreeImgDeformation>(context, icons, handleSize, params, versionFlag, &snapRects);
            equip(*free);
        }
        current = free.get();
        break;
    case 2:
        if (!distortion) {
            distortion = std::make_unique<DistortionImgDeformation>(context, icons, handleSize, params, versionFlag,
                                                                    &snapRects);
            equip(*distortion);
        }
        current = distortion.get();
        break;
    default:
        if (!mesh) {
            mesh = std::make_unique<AllImgDeformation>(context, icons, handleSize, params, versionFlag);
            equip(*mesh);
        }
        current = mesh.get();
        break;
    }
    announce();
}

void DeformController::announce()
{
    // The host's undo and redo buttons now show the current deformation's history.
    if (host.notifyUndoRedoChanged)
        host.notifyUndoRedoChanged();
}

void DeformController::setHostLinks(const DeformHostLinks& links)
{
    host = links;
    for (ImgDeformation* d : {static_cast<ImgDeformation*>(standard.get()), static_cast<ImgDeformation*>(free.get()),
                              static_cast<ImgDeformation*>(distortion.get()), static_cast<ImgDeformation*>(mesh.get())}) {
        if (d)
            d->host = links;
    }
}

void DeformController::touchBegin(float x, float y, bool noSnapping)
{
    if (!current)
        return;
    current->snapEnabled = !noSnapping;
    current->touchBegin(x, y);
}

void DeformController::drawControls()
{
    if (!current || !showHandles)
        return;
    current->drawControls();
}

void DeformController::draw(const DeformDrawParams& p)
{
    if (!current)
        return;
    DeformDrawParams withType = p;
    withType.sampleType = sampleType;
    current->draw(withType);
}

void DeformController::drawWithSample(const DeformDrawParams& p, bool untransformed)
{
    if (current)
        current->drawWithSample(p, untransformed);
}

OrvRect DeformController::boundingRect(bool includeInitial)
{
    OrvRect r;
    if (!current)
        return r;
    if (includeInitial)
        r = current->initialBounds();
    r.unite(current->bounds());
    return r;
}

void DeformController::refreshMesh()
{
    if (current && current == mesh.get())
        mesh->buildVertices();
    else if (current && current == distortion.get())
        distortion->mvpMatrix();
}

void DeformController::releaseDeformations()
{
    current = nullptr;
    standard.reset();
    free.reset();
    distortion.reset();
    mesh.reset();
    callbacks = {};
    snapRects = {};
    params = DeformationParams();
    icons = {};
}
