#include "manager/DraftToolManager.h"

#include "manager/GuiThreadObject.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintView.h"

#include "OrvDraft.h"
#include "OrvPaint.h"
#include "paint/tools/AssistLineParams.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace orv::app {

namespace {

QImage readOriented(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

OrvDraft* draftOf(DraftModel* model)
{
    const auto& hook = OrvPaintView::laterHooks().draftOfModel;
    return model && hook ? hook(model) : nullptr;
}

} // namespace

DraftToolManager* DraftToolManager::instance()
{
    static DraftToolManager* const manager = onGuiThread(new DraftToolManager());
    return manager;
}

DraftToolManager::DraftToolManager()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &DraftToolManager::clipboardImageSizeChanged);
}

std::function<AssistLineParams*(QObject*)>& DraftToolManager::assistLineParamsOf()
{
    static std::function<AssistLineParams*(QObject*)> hook = [](QObject* object) -> AssistLineParams* {
        auto* model = qobject_cast<AssistLineParamsModel*>(object);
        return model ? model->getParams() : nullptr;
    };
    return hook;
}

// ---- Clipboard ----

QImage DraftToolManager::clipboardImage()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    if (const QMimeData* mime = clipboard->mimeData(); mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile())
                continue;
            QImage image = readOriented(url.toLocalFile());
            if (!image.isNull())
                return image;
        }
    }
    return clipboard->image();
}

QSize DraftToolManager::clipboardImageSize() const
{
    const QImage image = clipboardImage();
    return image.isNull() ? QSize() : image.size();
}

// ---- Forwarding ----

void DraftToolManager::setPaintPotParams(int samplerType, bool fill, bool anti, int expand, int tolerance)
{
    if (OrvPaint* view = currentPaintView())
        view->setPaintPotParams(mapSamplerType(samplerType), fill, anti, expand, tolerance);
}

void DraftToolManager::setLiquidParams(int type, float size, float strength, bool previewCursor, bool sharping)
{
    // The engine takes the sharpen flag before the cursor flag.
    if (OrvPaint* view = currentPaintView())
        view->setLiquidParams(static_cast<LiquidType>(type), size, strength, sharping, previewCursor);
}

void DraftToolManager::liquidRebuild(int step, bool end)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug() << "liquidRebuild step=" << step << "end=" << end;
    view->liquidRebuild(step, end);
}

void DraftToolManager::liquidReset()
{
    if (OrvPaint* view = currentPaintView())
        view->liquidReset();
}

void DraftToolManager::endLiquid(bool submit)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qInfo() << "结束液化 endLiquid";
    view->endLiquid(submit);
}

void DraftToolManager::setLeafType(bool fill)
{
    if (OrvPaint* view = currentPaintView())
        view->setLeafType(fill);
}

void DraftToolManager::beginMirror()
{
    if (OrvPaint* view = currentPaintView())
        view->beginMirror();
}

void DraftToolManager::setMirrorParams(int type, int count)
{
    if (OrvPaint* view = currentPaintView())
        view->setMirrorParams(static_cast<MirrorType>(type), count);
}

void DraftToolManager::endMirror(bool keepWork)
{
    if (OrvPaint* view = currentPaintView())
        view->endMirror(keepWork);
}

void DraftToolManager::resetMirror()
{
    if (OrvPaint* view = currentPaintView())
        view->resetMirror();
}

void DraftToolManager::setShapeParams(int type, int count)
{
    if (OrvPaint* view = currentPaintView())
        view->setShapeParams(static_cast<ShapeType>(type), count);
}

void DraftToolManager::recognizeShapeNow()
{
    OrvPaint* view = currentPaintView();
    qInfo().noquote() << "[QuickShape] manager request paintAvailable=" << (view ? "true" : "false");
    if (view)
        view->recognizeShapeNow();
}

void DraftToolManager::setShapeStandard(bool standard)
{
    if (OrvPaint* view = currentPaintView())
        view->setShapeStandard(standard);
}

void DraftToolManager::setSelectStandard(bool standard)
{
    if (OrvPaint* view = currentPaintView())
        view->setSelectStandard(standard);
}

void DraftToolManager::beginAssistLine()
{
    // The engine fills the record with its guide settings; nobody reads it.
    AssistLineParams scratch;
    if (OrvPaint* view = currentPaintView())
        view->beginAssistLine(&scratch);
}

void DraftToolManager::setAssistLineParams(QObject* params)
{
    OrvPaint* view = currentPaintView();
    const auto& hook = assistLineParamsOf();
    if (!view || !params || !hook)
        return;
    if (AssistLineParams* record = hook(params))
        view->setAssistLineParams(record);
}

void DraftToolManager::resetAssistLineRotation()
{
    if (OrvPaint* view = currentPaintView())
        view->resetAssistLineRotation();
}

void DraftToolManager::endAssistLine(bool keepWork)
{
    if (OrvPaint* view = currentPaintView())
        view->endAssistLine(keepWork);
}

void DraftToolManager::setGradientFillParams(int type, int samplerType, float expand, float tolerance, bool anti)
{
    if (OrvPaint* view = currentPaintView())
        view->setGradientFillParams(static_cast<GradientFillType>(type),
                                    static_cast<SamplerType>(mapSamplerType(samplerType)), expand, tolerance, anti);
}

void DraftToolManager::setGradientFillCtrl(int id, uint color, float alpha)
{
    if (OrvPaint* view = currentPaintView())
        view->setGradientFillCtrl(id, color, alpha);
}

void DraftToolManager::removeGradientFillCtrl(int id)
{
    if (OrvPaint* view = currentPaintView())
        view->removeGradientFillCtrl(id);
}

void DraftToolManager::beginSelectArea()
{
    if (OrvPaint* view = currentPaintView())
        view->beginSelectArea();
}

void DraftToolManager::setSelectAreaParams(int type, bool add)
{
    if (OrvPaint* view = currentPaintView())
        view->setSelectAreaParams(static_cast<SelectType>(type), add);
}

void DraftToolManager::selectReverse()
{
    if (OrvPaint* view = currentPaintView())
        view->selectReverse();
}

void DraftToolManager::endSelectArea(bool selectOrClear, bool copyOrCut)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qInfo() << "endSelectArea";
    view->endSelectArea(selectOrClear, copyOrCut);
}

void DraftToolManager::setSelectMagicParams(float expand, float tolerance, int samplerType, bool anti,
                                            bool pickContinue)
{
    if (OrvPaint* view = currentPaintView())
        view->setSelectMagicParams(expand, tolerance, mapSamplerType(samplerType), anti, pickContinue);
}

void DraftToolManager::beginDeform()
{
    if (OrvPaint* view = currentPaintView())
        view->beginDeform();
}

void DraftToolManager::setDeformParams(int type, bool newLLayer, int sampleType)
{
    if (OrvPaint* view = currentPaintView())
        view->setDeformParams(static_cast<DeformType>(type), newLLayer,
                              static_cast<DeformationSampleType>(sampleType));
}

void DraftToolManager::deformFlip(bool hori)
{
    if (OrvPaint* view = currentPaintView())
        view->deformFlip(hori);
}

void DraftToolManager::deformReset()
{
    if (OrvPaint* view = currentPaintView())
        view->deformReset();
}

void DraftToolManager::endDeform(bool submit)
{
    if (OrvPaint* view = currentPaintView())
        view->endDeform(submit);
}

void DraftToolManager::setScaleType(bool big, bool fitScreen)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    if (fitScreen)
        view->uprightCanvas(false, false, false, true);
    else
        view->setScaleType(big, false);
}

// ---- Images ----

bool DraftToolManager::importImage(const QString& fullPath, bool isText)
{
    QImageReader reader(fullPath);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "[ImageIO] Failed to import image" << fullPath << reader.format() << reader.errorString();
        return false;
    }
    OrvPaint* view = currentPaintView();
    if (!view)
        return false;
    QImage copy = image;
    view->importImage(copy, isText, [](bool) {});
    return true;
}

bool DraftToolManager::importClipboardImage()
{
    QImage image = clipboardImage();
    OrvPaint* view = currentPaintView();
    if (image.isNull() || !view)
        return false;
    view->importImage(image, false, [](bool) {});
    return true;
}

bool DraftToolManager::importImageData(const QImage& image, bool isText)
{
    OrvPaint* view = currentPaintView();
    if (image.isNull() || !view)
        return false;
    QImage copy = image;
    view->importImage(copy, isText, [](bool) {});
    return true;
}

QList<QVariant> DraftToolManager::getMirrorInfo()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return {};
    int type = 0, count = 2, mandala = 3;
    view->getMirrorInfo(&type, &count, &mandala);
    return {type, count, mandala};
}

DrawReferInfo* DraftToolManager::getReferInfo(DraftModel* model)
{
    auto* info = new DrawReferInfo(this);
    if (OrvDraft* draft = draftOf(model)) {
        const ReferInfo refer = draft->getReferInfo();
        info->setOpenRefer(refer.openRefer);
        info->setSwitchImage(refer.switchImage);
        info->setReferCanvasNoColor(refer.referCanvasNoColor);
        info->setReferCanvasHoriFlip(refer.referCanvasHoriFlip);
        info->setReferImageNoColor(refer.referImageNoColor);
        info->setReferImageallowRot(refer.referImageallowRot);
        info->setReferImageHoriFlip(refer.referImageHoriFlip);
        info->setReferImages(refer.referImages);
    }
    return info;
}

void DraftToolManager::setReferInfo(DraftModel* model, bool open, bool switchImage)
{
    if (OrvDraft* draft = draftOf(model))
        draft->setReferOpen(open, switchImage);
}

} // namespace orv::app
