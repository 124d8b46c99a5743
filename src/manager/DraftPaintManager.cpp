#include "manager/DraftPaintManager.h"

#include "helper/QmlCallbackRegistry.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintView.h"

#include <OrvEngine.h>
#include <OrvPaint.h>

#include <QDebug>

namespace orv::app {
namespace {

const QString kDefaultColorSpace = QStringLiteral("sRGB_IEC61966-2-1");

const char* yesNo(bool value) { return value ? "true" : "false"; }

} // namespace

DraftPaintManager* DraftPaintManager::instance()
{
    static DraftPaintManager* const manager = new DraftPaintManager();
    return manager;
}

DraftPaintManager::DraftPaintManager() : m_callbacks(new QmlCallbackRegistry(this))
{
    m_shortcutTool = 0;
    emit shortcutToolChanged();
    m_colorSpace = kDefaultColorSpace;
}

void DraftPaintManager::writeShortcutTool(int toolId)
{
    if (m_shortcutTool == toolId)
        return;
    m_shortcutTool = toolId;
    emit shortcutToolChanged();
}

void DraftPaintManager::saveDraft()
{
    if (OrvPaint* view = currentPaintView())
        view->save();
}

void DraftPaintManager::closeDraft()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug().noquote() << "【Draft】 closeDraft";
    // The canvas takes no more input while the draft closes.
    if (m_paintView)
        m_paintView->setEnabled(false);
    view->close();
}

int DraftPaintManager::needSave()
{
    OrvPaint* view = currentPaintView();
    return view ? view->needSave() : 0;
}

void DraftPaintManager::cloneDraft(const QString& draftName)
{
    if (OrvPaint* view = currentPaintView())
        view->cloneDraft(draftName);
}

void DraftPaintManager::discard()
{
    if (OrvPaint* view = currentPaintView())
        view->discard();
}

void DraftPaintManager::canUndo()
{
    if (OrvPaint* view = currentPaintView())
        view->canUndoRedo();
}

void DraftPaintManager::canRedo()
{
    if (OrvPaint* view = currentPaintView())
        view->canUndoRedo();
}

void DraftPaintManager::undo()
{
    if (OrvPaint* view = currentPaintView())
        view->undo();
}

void DraftPaintManager::redo()
{
    if (OrvPaint* view = currentPaintView())
        view->redo();
}

void DraftPaintManager::setCurrentToolId(int toolId, bool)
{
    if (OrvPaint* view = currentPaintView())
        view->setCurrentToolId(TOOL_ID(toolId));
}

void DraftPaintManager::setShortcutTool(int toolId)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    m_shortcutTool = toolId;
    emit shortcutToolChanged();
    view->setShortcutTool(ShortcutToolId(toolId));
}

int DraftPaintManager::getCurrentToolId()
{
    OrvPaint* view = currentPaintView();
    return view ? int(view->getCurrentToolId()) : 0;
}

void DraftPaintManager::backwardTool()
{
    if (OrvPaint* view = currentPaintView())
        view->backwardTool();
}

void DraftPaintManager::switchToolWithEraser()
{
    if (OrvPaint* view = currentPaintView())
        view->switchToolWithEraser();
}

void DraftPaintManager::switchBrushWithEraser()
{
    if (OrvPaint* view = currentPaintView())
        view->switchBrushWithEraser();
}

void DraftPaintManager::setScrollValue(float x, float y)
{
    if (OrvPaint* view = currentPaintView())
        view->setScrollValue(x, y);
}

void DraftPaintManager::setLineSmooth(float strength)
{
    if (OrvPaint* view = currentPaintView())
        view->setLineSmooth(strength);
}

void DraftPaintManager::setTheme(int type)
{
    if (OrvPaint* view = currentPaintView())
        view->setTheme(type);
}

void DraftPaintManager::setViewTheme(const QColor& background, const QColor& grid, bool checkerboard, int gridSize)
{
    if (OrvPaint* view = currentPaintView())
        view->setViewTheme(background.rgba(), grid.rgba(), checkerboard, gridSize);
}

void DraftPaintManager::beginChangeCanvas()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug().noquote() << "beginChangeCanvas";
    view->beginChangeCanvas();
}

void DraftPaintManager::setChangeCanvasParams(int w, int h, bool keepRatio, bool align)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug().noquote().nospace() << "setChangeCanvasParams w= " << w << " - " << h << "  keepRatio= "
                                 << yesNo(keepRatio) << "  align= " << yesNo(align);
    view->setChangeCanvasParams(w, h, keepRatio, align);
}

void DraftPaintManager::resetChangeCanvas()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug().noquote() << "resetChangeCanvas";
    view->resetChangeCanvas();
}

void DraftPaintManager::endChangeCanvas(bool submit)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    qDebug().noquote().nospace() << "endChangeCanvas  submit= " << yesNo(submit);
    view->endChangeCanvas(submit);
}

void DraftPaintManager::flipCanvas(bool hori)
{
    if (OrvPaint* view = currentPaintView())
        view->flipCanvas(hori);
}

void DraftPaintManager::rotCanvas(float rad)
{
    if (OrvPaint* view = currentPaintView())
        view->rotCanvas(true, true, true, rad);
}

void DraftPaintManager::beginScale(bool big)
{
    if (OrvPaint* view = currentPaintView())
        view->beginScale(big);
}

void DraftPaintManager::endScale()
{
    if (OrvPaint* view = currentPaintView())
        view->endScale();
}

void DraftPaintManager::uprightCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, bool fitView)
{
    if (OrvPaint* view = currentPaintView())
        view->uprightCanvas(aroundViewCenter, aroundCanvasCenter, aroundMouse, fitView);
}

void DraftPaintManager::mergeAllToNewLayer()
{
    if (OrvPaint* view = currentPaintView())
        view->mergeAllToNewLayer();
}

void DraftPaintManager::setPreviewBrushCursor(bool preview, bool fromShortcut)
{
    if (OrvPaint* view = currentPaintView())
        view->setPreviewBrushCursor(preview, fromShortcut);
}

bool DraftPaintManager::isPixelCanvas()
{
    OrvPaint* view = currentPaintView();
    return view ? view->isPixelCanvas() : false;
}

QStringList DraftPaintManager::getFileListExceptPhotoForShare(bool bUseAutoSave)
{
    OrvPaint* view = currentPaintView();
    return view ? view->getFileListExceptPhotoForShare(bUseAutoSave) : QStringList();
}

QCursor* DraftPaintManager::pickColorCursor()
{
    OrvPaint* view = currentPaintView();
    return view ? view->pickColorCursor() : nullptr;
}

void DraftPaintManager::fixOrvDraft()
{
    if (OrvPaint* view = currentPaintView())
        view->fixOrvDraft();
}

void DraftPaintManager::exportWith(const ExportParams& params)
{
    if (OrvPaint* view = currentPaintView())
        view->exportAs(params);
}

void DraftPaintManager::exportAs(const QString& path, const QString& format, float scale)
{
    ExportParams p;
    p.format = format;
    p.path = path;
    p.scale = scale;
    exportWith(p);
}

void DraftPaintManager::exportAsGif(const QString& path, bool highQuality, bool imitation, bool useGlobal,
                                    bool playOnce, bool water, int trackRange, int timeRange)
{
    ExportParams p;
    p.format = QStringLiteral("GIF");
    p.path = path;
    p.highQuality = highQuality;
    p.imitation = imitation;
    p.useGlobal = useGlobal;
    p.playOnce = playOnce;
    p.water = water;
    p.trackRange = trackRange;
    p.timeRange = timeRange;
    exportWith(p);
}

void DraftPaintManager::exportAsMp4(const QString& path, bool showMask, int encodeType, int trackRange,
                                    int timeRange, bool videoAlign16)
{
    ExportParams p;
    p.format = encodeType != 0 ? QStringLiteral("MOV") : QStringLiteral("MP4");
    p.path = path;
    p.water = showMask;
    p.videoAlign16 = videoAlign16;
    p.trackRange = trackRange;
    p.timeRange = timeRange;
    exportWith(p);
}

void DraftPaintManager::exportAsFrames(const QString& path, int type, int trackRange, int timeRange)
{
    ExportParams p;
    p.format = QStringLiteral("FRAMES");
    p.path = path;
    p.type = type;
    p.trackRange = trackRange;
    p.timeRange = timeRange;
    exportWith(p);
}

void DraftPaintManager::saveCanvas2Image(int w, int h, bool clip, const QJSValue& callback)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    std::shared_ptr<QmlCallbackRegistry::Request> request = m_callbacks->add(callback);
    view->saveCanvas2Image(w, h, clip, [request](int, int, bool, QString path) {
        if (!request)
            return;
        QmlCallbackRegistry::resolve(request, [path](const QJSValue& fn) {
            QJSValue copy = fn;
            copy.call({QJSValue(path)});
        });
    });
}

void DraftPaintManager::setColorSpace(const QString& colorSpace)
{
    OrvPaint* render = m_paintView ? m_paintView->getRender() : nullptr;
    qDebug() << "[ColorSpace] setColorSpace called, old:" << m_colorSpace << "new:" << colorSpace
             << "paintView:" << bool(m_paintView) << "render:" << bool(render);
    m_colorSpace = colorSpace;
    if (m_paintView && render) {
        render->setColorSpace(colorSpace);
        m_paintView->update();
        qDebug() << "[ColorSpace] engine setColorSpace done + update";
    } else {
        qDebug() << "[ColorSpace] paintView/render null, cached m_colorSpace for later";
    }
    emit colorSpaceChanged(m_colorSpace);
}

QString DraftPaintManager::getColorSpace()
{
    OrvPaint* view = currentPaintView();
    return view ? view->getColorSpace() : m_colorSpace;
}

void DraftPaintManager::initPaintView(OrvPaintView* paintView)
{
    m_paintView = paintView;
    OrvPaint* render = paintView ? paintView->getRender() : nullptr;
    qDebug() << "[ColorSpace] initPaintView called, cached colorSpace:" << m_colorSpace << "render:" << bool(render);
    if (paintView && render && !m_colorSpace.isEmpty()) {
        render->setColorSpace(m_colorSpace);
        paintView->update();
        qDebug() << "[ColorSpace] initPaintView applied cached colorSpace:" << m_colorSpace;
    }
}

void DraftPaintManager::releasePaintView() { m_paintView = nullptr; }

OrvPaintView* DraftPaintManager::paintView() const { return m_paintView.data(); }

void DraftPaintManager::refreshSurfaceProfile()
{
    if (m_paintView)
        m_paintView->update();
}

int DraftPaintManager::getDrawEventLogTime() { return OrvEngine::getDrawEventLogTime(); }
void DraftPaintManager::setDrawEventLogTime(int timeMs) { OrvEngine::setDrawEventLogTime(timeMs); }
float DraftPaintManager::getDDXZFilterDist() { return OrvEngine::getDDXZFilterDist(); }
void DraftPaintManager::setDDXZFilterDist(float value) { OrvEngine::setDDXZFilterDist(value); }
int DraftPaintManager::getDDXZFilterMs() { return OrvEngine::getDDXZFilterMs(); }
void DraftPaintManager::setDDXZFilterMs(int value) { OrvEngine::setDDXZFilterMs(value); }
float DraftPaintManager::getSalixLeafDDXZ() { return OrvEngine::getSalixLeafDDXZ(); }
void DraftPaintManager::setSalixLeafDDXZ(float value) { OrvEngine::setSalixLeafDDXZ(value); }
float DraftPaintManager::getSalixLeafSmooth() { return OrvEngine::getSalixLeafSmooth(); }
void DraftPaintManager::setSalixLeafSmooth(float value) { OrvEngine::setSalixLeafSmooth(value); }

} // namespace orv::app
