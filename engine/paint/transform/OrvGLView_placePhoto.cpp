// Placing a picture on the canvas: its conversion into the canvas colour
// space, the upload, the fit to the canvas, the covered area the transform
// starts from, the stored copy in the draft's photos folder and the draft's
// picture count. The commit itself is the free transform's
// (OrvGLView_deform.cpp).
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "ColorSpaceManager.h"
#include "DeformController.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "common/OrvLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The record's picture version: a plain picture file (above 2 would mean one
// stored with its bytes inverted).
constexpr int kPlacedPictureVersion = 1;

// A parametric curve as the colour management hands it out: a, b, c, d, e,
// f, g of (a x + b)^g + e for x >= d, else c x + f; it decodes to linear.
double decodeCurve(double x, const std::vector<float>& p)
{
    return x >= p[3] ? std::pow(std::max(p[0] * x + p[1], 0.0), double(p[6])) + p[4] : p[2] * x + p[5];
}

// The inverse of decodeCurve: linear back to the curve's encoding.
double encodeCurve(double y, const std::vector<float>& p)
{
    const double knee = double(p[2]) * p[3] + p[5];
    if (y >= knee)
        return p[0] != 0.0f && p[6] != 0.0f ? (std::pow(std::max(y - p[4], 0.0), 1.0 / p[6]) - p[1]) / p[0] : 0.0;
    return p[2] != 0.0f ? (y - p[5]) / p[2] : 0.0;
}

} // namespace

QString OrvGLView::photosFolder() const
{
    DraftEntity* draft = context ? context->draft : nullptr;
    return draft ? draft->getPhotosDirPath() : QString();
}

bool OrvGLView::storePlacedPicture(const QImage& image, bool jpeg, QString& fileName, QString& md5,
                                   bool hyphenated) const
{
    fileName.clear();
    md5.clear();
    const QString folder = photosFolder();
    if (image.isNull() || folder.isEmpty()) {
        OrvLog("OrvGLView::storePlacedPicture", __LINE__, QStringLiteral("no picture or no photos folder"));
        return false;
    }
    const QString name = QUuid::createUuid().toString(hyphenated ? QUuid::WithoutBraces : QUuid::Id128);
    const QString path = QDir(folder).filePath(name);
    // Written whole or not at all: a half file would fail its MD5 on replay.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        OrvLog("OrvGLView::storePlacedPicture", __LINE__, QStringLiteral("cannot open %1").arg(path));
        return false;
    }
    QImageWriter writer(&file, jpeg ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG"));
    writer.setQuality(-1);
    if (!writer.write(image) || !file.commit()) {
        OrvLog("OrvGLView::storePlacedPicture", __LINE__,
               QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
        file.cancelWriting();
        return false;
    }
    const QString sum = FileHelper::fileMd5(path);
    if (sum.isEmpty()) {
        QFile::remove(path);
        return false;
    }
    fileName = name;
    md5 = sum;
    return true;
}

std::shared_ptr<ColorSpaceTransform> OrvGLView::buildColorSteps(const QImage& image) const
{
    const auto& provider = engineServices().colorSpaceManager;
    auto* manager = dynamic_cast<ColorSpaceManager*>(provider ? provider() : nullptr);
    if (!manager || image.isNull())
        return nullptr;
    const ColorSpaceManager::GlParamsList steps = manager->imageGlParams(image);
    // Only a single parametric step is kept; a lookup step is the colour
    // management's own and the picture is then used as it is.
    if (steps.size() != 1 || !steps.front())
        return nullptr;
    const OpenGlTransformParams& step = *steps.front();
    if (step.matrix.size() != 9 || step.sourceCurve.size() != 7 || step.destinationCurve.size() != 7
        || !step.lutKey.isEmpty() || !step.lut.isNull())
        return nullptr;
    auto out = std::make_shared<ColorSpaceTransform>();
    out->connectorTransform.assign(step.matrix.begin(), step.matrix.end());
    out->sourceGammaParams.assign(step.sourceCurve.begin(), step.sourceCurve.end());
    out->destinationGammaParams.assign(step.destinationCurve.begin(), step.destinationCurve.end());
    return out;
}

QImage OrvGLView::applyColorStep(const QImage& image, const ColorSpaceTransform& step)
{
    const std::vector<float>& m = step.connectorTransform;
    const std::vector<float>& src = step.sourceGammaParams;
    const std::vector<float>& dst = step.destinationGammaParams;
    if (image.isNull() || m.size() != 9 || src.size() != 7 || dst.size() != 7)
        return image;
    for (const std::vector<float>* list : {&m, &src, &dst}) {
        for (float v : *list) {
            if (!std::isfinite(v))
                return image;
        }
    }
    // Straight colour in and out: decoded with the source curve, through the
    // column-major matrix (linear to linear), encoded for the destination.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const auto channel = [](double v) {
        return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255));
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            if (qAlpha(c) == 0)
                continue;
            const double lin[3] = {decodeCurve(qRed(c) / 255.0, src), decodeCurve(qGreen(c) / 255.0, src),
                                   decodeCurve(qBlue(c) / 255.0, src)};
            int rgb[3];
            for (size_t i = 0; i < 3; ++i)
                rgb[i] = channel(encodeCurve(m[i] * lin[0] + m[3 + i] * lin[1] + m[6 + i] * lin[2], dst));
            row[x] = qRgba(rgb[0], rgb[1], rgb[2], qAlpha(c));
        }
    }
    return out;
}

int OrvGLView::transformFrameId() { return legacyFrames ? legacyFrames->selFrameId() : 0; }

void OrvGLView::compositePlacedPicture(Layer* layer, OrvCanvas* picture, bool toMask)
{
    OrvCanvas* canvas = layer ? layer->getCanvas(toMask) : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    if (!canvas || !canvas->hasTexture() || !picture || !picture->hasTexture() || !params)
        return;
    // The layer's opacity goes into the pixels it keeps, so that they look
    // as before once the opacity is 1 and the picture shows at full strength.
    BlendOntoParams blend;
    blend.source = picture;
    blend.scratch = params->acquireTempFramebuffer();
    if (blend.scratch)
        blend.scratch->resize(canvasWidth, canvasHeight, RGBA8);
    blend.sourceOpacity = 1.0f;
    blend.destinationOpacity = toMask ? 1.0f : layer->info.opacity();
    blend.lockAlpha = false;
    blend.blendMode = 0;
    blend.creationVersion = params->createVer;
    canvas->blendOnto(blend);
    params->releaseTempFramebuffer();
    if (!toMask)
        layer->info.set_opacity(1.0f);
}

qint64 OrvGLView::adjustPicCount(bool increase)
{
    if (openDraftData) {
        const int32_t count = openDraftData->piccount() + (increase ? 1 : -1);
        openDraftData->set_piccount(count);
        if (openDraftInfo)
            openDraftInfo->set_piccount(count);
    }
    markModified();
    return lastModifiedAt.load();
}

void OrvGLView::beginPlacePhoto(QImage* image, int type, bool jpeg, bool newLayer)
{
    QElapsedTimer timer;
    timer.start();
    if (mEditState == 5 || wigglyDraft)
        return;
    const int key = currentCanvasKey();
    LayerManager* layers = context ? context->layerManager : nullptr;
    LayerOrGroupItem* active = layers ? layers->getActiveItem(key) : nullptr;
    if (!active) {
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("no active item"));
        return;
    }
    if (active->isGroup()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上进行此操作")));
        if (placeRestoreTool && currentToolId == TOOL_ID_Deform_Layer)
            postEvent(placeRestoreTool);
        return;
    }
    RenderAssist* assist = getRenderAssist(key);
    const OrvRect& selected = assist->selectionBounds;
    const bool intoSelection = type == 2 && assist->selectionCanvas && selected.right > selected.left
        && selected.bottom > selected.top;
    if (type != 0 && type != 1 && !intoSelection) {
        // Content type 2 without a selection would deform the layer by the
        // picture's frame; nothing opens.
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("content type %1 refused").arg(type));
        return;
    }
    if (!image || image->isNull() || image->width() < 1 || image->height() < 1) {
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("no picture to place"));
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "加载图片错误！")));
        return;
    }
    if (!active->isLayer() || !active->layer || canvasWidth < 1 || canvasHeight < 1) {
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("the active item has no layer data"));
        return;
    }
    // The picture in the canvas colour space, converted before its upload.
    std::shared_ptr<ColorSpaceTransform> colorStep = buildColorSteps(*image);
    // Upload first: a picture the GPU refuses opens nothing.
    auto* texture = new GLTexture(context);
    if (!texture->loadImage(colorStep ? applyColorStep(*image, *colorStep) : image->copy(), false)) {
        delete texture;
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__,
               QStringLiteral("upload of %1 x %2 refused").arg(image->width()).arg(image->height()));
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "加载图片错误！")));
        return;
    }

    if (intoSelection) {
        // The picture takes the place of the selected content.
        mDeformCopy = false;
        assist->deformCut = true;
        newLayer = false;
        type = 3;
    }
    mEditState = 5;
    mDeformContentType = type;
    assist->deformKind = type;
    mPlaceJpeg = jpeg;
    mDeformToNewLayer = newLayer;
    mDeformItems.clear();
    mDeformActiveItem = nullptr;
    mDeformSource = texture;
    mDeformSourceOwned = true;
    mPlaceColorTransform = colorStep;

    DeformItemSource source;
    source.item = active;
    if (active->isMaskActive()) {
        // Mask editing: the preview draws the picture into the mask.
        source.first = active->layer->getCanvas(false)->texture;
        source.second = texture;
    } else {
        source.first = texture;
        source.second = active->layerHasMask() ? active->layer->getCanvas(true)->texture : nullptr;
    }
    mDeformItems.insert(active->getId(), source);
    mDeformActiveItem = active;

    // The largest scale at which the whole picture fits; only type 0 enlarges.
    const float w = float(image->width()), h = float(image->height());
    const float W = float(canvasWidth), H = float(canvasHeight);
    float u = W / H > w / h ? H / h : W / w;
    bool fit = true;
    if (type != 0 && u >= 1.0f) {
        fit = false;
        u = 1.0f;
    }
    if (context->viewTransform)
        context->viewTransform->setImageFit(w, h, fit);
    const float bmW = float(texture->width()) * u, bmH = float(texture->height()) * u;

    // The covered area: the fitted picture drawn once, its alpha scanned.
    DeformationParams params;
    params.set_left((W - bmW) / 2);
    params.set_top((H - bmH) / 2);
    params.set_right((W + bmW) / 2);
    params.set_bottom((H + bmH) / 2);
    params.set_canvasw(W);
    params.set_canvash(H);
    params.set_bmw(bmW);
    params.set_bmh(bmH);
    params.set_reversev(true);
    params.set_type(PhotoDeformationType(0));
    params.set_bminitscale(u);
    if (!deformScratch)
        deformScratch = std::make_shared<OrvCanvas>(context);
    bool drawn = deformScratch->resize(canvasWidth, canvasHeight, RGBA8);
    if (drawn) {
        QList<OrvRect> none;
        DeformController coverage(context, &params, false, false, &none, DeformCallbacks());
        coverage.refreshMesh();
        DeformDrawParams p;
        p.width = canvasWidth;
        p.height = canvasHeight;
        p.target = deformScratch->texture;
        p.source = texture;
        p.clearTarget = true;
        p.blend = false;
        p.opacity = 1.0f;
        p.unbindFbo = true;
        coverage.draw(p);
        coverage.releaseDeformations();
    }
    if (timer.elapsed() > 2000)
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("beginPlacePhoto elapsed1 %1").arg(timer.elapsed()));
    timer.restart();

    OrvRect box;
    const OrvRect whole(0, 0, W, H);
    if (!drawn || !getContentBoundRect(deformScratch.get(), whole, box)) {
        resetDeformState();
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "发生内存错误, 请确保内存充足再操作!")));
        return;
    }
    if (timer.elapsed() > 1000)
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("beginPlacePhoto elapsed2 %1").arg(timer.elapsed()));
    timer.restart();
    if (box.isEmpty()) {
        resetDeformState();
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入内容为空")));
        return;
    }

    // Every edge pulled in by a hundredth of a pixel, as the stored records have it.
    params.set_left(box.left - 0.01f);
    params.set_top(box.top - 0.01f);
    params.set_right(box.right - 0.01f);
    params.set_bottom(box.bottom - 0.01f);
    QList<OrvRect> snaps = collectSnapRects(true);
    mDeformController = std::make_shared<DeformController>(context, &params, true, false, &snaps, DeformCallbacks());

    if (mImageOpened) {
        if (placeSelectTransformTool)
            postEvent(placeSelectTransformTool);
        if (context->viewTransform)
            context->viewTransform->resetScale(3);
        notifyScrollValueChanged(true, false);
    }
    syncTransformLink();
    renderCanvas(nullptr, key);
    if (timer.elapsed() > 1000)
        OrvLog("OrvGLView::beginPlacePhoto", __LINE__, QStringLiteral("beginPlacePhoto elapsed3 %1").arg(timer.elapsed()));
}

void OrvGLView::commitPlacedPicture(int key, LayerOrGroupItem* active, const OrvRect& placedOver,
                                    const OrvRect& placed, bool toMask,
                                    const std::function<void(QString& fileName, QString& md5)>& storedImage)
{
    DeformController& controller = *mDeformController;
    const int userId = PaintEngine::currentUserId();
    const int frameId = transformFrameId();
    // Into a layer's own pixels at an opacity below 1 the whole content
    // changes: the opacity goes into the pixels.
    const bool bakesOpacity = !mDeformToNewLayer && !toMask && active->layer->info.opacity() != 1.0f;
    OrvRect changed = placedOver;
    if (bakesOpacity) {
        OrvRect content = active->layer->getContentRect();
        if (content.intersect(0, 0, float(canvasWidth), float(canvasHeight)))
            changed.unite(OrvRect(std::floor(content.left), std::floor(content.top), std::ceil(content.right),
                                  std::ceil(content.bottom)));
    }
    OrvLog("OrvGLView::endPlacePhoto", __LINE__,
           QStringLiteral("endPlacePhoto newLayer=%1 type=%2 n=1").arg(mDeformToNewLayer).arg(mDeformContentType));

    // The copy the edit is replayed from; without one the edit is still
    // recorded, with no picture path.
    QString fileName, md5;
    if (storedImage)
        storedImage(fileName, md5);
    else if (mPlaceImage)
        storePlacedPicture(*mPlaceImage, mPlaceJpeg, fileName, md5);

    LayerOrGroupItem* destination = active;
    if (mDeformToNewLayer) {
        LayerOrGroupItem* made = insertLayerNextTo(key, userId, frameId, QString(), active->parent, active->getId(), true,
                                                   false, true, kTreeEditVersion, false);
        destination = made && made->layer ? context->layerManager->getItemById(key, made->getId(), true) : nullptr;
        if (!destination || !destination->layer) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建新图层失败")));
            OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("end selection, new layer, failed"));
            resetDeformState();
            markLegacyFramesChanged(active);
            return;
        }
        OrvLog("OrvGLView::endPlacePhoto", __LINE__,
               QStringLiteral("end selection, new layer, id:%1").arg(destination->getId()));
    }

    if (ActionRecorders* r = recorders()) {
        DeformationArgs args;
        args.photoFileName = fileName;
        args.md5 = md5;
        args.type = mDeformContentType;
        for (const QPointF& p : controller.currentDeformation()->currentPoints())
            args.points.push_back(p);
        args.parameters = controller.params;
        args.newLayer = mDeformToNewLayer;
        args.newLayerId = mDeformToNewLayer ? destination->getId() : QString();
        args.nearestSampler = controller.currentDeformation()->untransformed;
        args.sampleType = controller.sampleType;
        args.photoToMaskCanvas = toMask;
        args.version = kPlacedPictureVersion;
        if (mPlaceColorTransform)
            args.colorSpaceTrans.push_back(mPlaceColorTransform.get());
        args.rect = changed;
        args.countTransfer = true;
        ActionFragment* fragment = r->addDeformationAction(key, userId, frameId, active, args);
        // The layer's planes as the transform undo restores them: pixels,
        // then the mask when there is one.
        if (fragment && !mDeformToNewLayer && !r->savePreEditPlanes(fragment, {active}, changed)) {
            refuseUnrecordedEdit(key, fragment);
            resetDeformState();
            markLegacyFramesChanged(active);
            return;
        }
    }

    OrvCanvas* canvas = destination->layer->getCanvas(toMask);
    if (!deformScratch)
        deformScratch = std::make_shared<OrvCanvas>(context);
    const bool viaScratch = bakesOpacity && deformScratch->resize(canvasWidth, canvasHeight, RGBA8);
    if (canvas && canvas->texture) {
        DeformDrawParams p;
        p.width = canvasWidth;
        p.height = canvasHeight;
        p.target = viaScratch ? deformScratch->texture : canvas->texture;
        p.source = mDeformSource;
        p.clearTarget = viaScratch;
        p.blend = true;
        p.opacity = 1.0f;
        p.unbindFbo = true;
        controller.draw(p);
        if (viaScratch)
            compositePlacedPicture(destination->layer, deformScratch.get(), false);
        else if (bakesOpacity)
            OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 2"));
        canvas->setModified(true);
        if (mDeformToNewLayer)
            destination->layer->setCanvasContentRect(placed, false);
        else
            destination->layer->unionContentRect(placed, toMask);
    } else {
        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 1"));
    }
    if (mDeformContentType == 0)
        adjustPicCount(true);
    else
        markModified();
    mPlaceColorTransform.reset();
    clearSelectionArea(key, userId, true, true, false);
    notifyUpdateLayerList(true, false);
    OrvRect dirty = changed;
    renderCanvas(&dirty, key);
    resetDeformState();
    markLegacyFramesChanged(destination);
}
