#include "SaveDraftLayersDataUtil.h"

#include "CommonLogging.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvConstants.h"
#include "PaintContext.h"

#include <QDir>
#include <QElapsedTimer>

namespace {
constexpr int64_t kIncrementalBudgetMs = 1000;

// A layer file's path; empty for a name that is not a plain file name (ids
// come from records, which may come from anywhere).
QString fileInFolder(const QString& folder, const QString& name)
{
    return orv::paths::isPlainFileName(name) ? folder + QLatin1Char('/') + name : QString();
}

// The rect clipped to the canvas; false when nothing of it is left.
bool clipToCanvas(OrvRect& rect, int width, int height)
{
    return rect.intersect(0.0f, 0.0f, float(width), float(height)) && !rect.isEmpty();
}
} // namespace

struct SaveDraftLayersDataUtil::SaveAllPass {
    SaveLayerDataResult result;
    QElapsedTimer timer;
    int64_t budget = 0;
    QString folder;
    const std::atomic<int>* cancel = nullptr;
    bool incremental = false;
    bool stop = false; // cancellation seen
    bool skip = false; // no further canvas is saved
};

SaveLayerDataResult SaveDraftLayersDataUtil::saveDraftLayers_run_on_gl_thread(Layer* selectionLayer,
                                                                              OrvRect& selectionRect, int width,
                                                                              int height,
                                                                              const std::atomic<int>* cancel,
                                                                              bool incremental)
{
    Q_ASSERT(!m_context || !m_context->view || m_context->isGLThread());
    SaveAllPass pass;
    pass.timer.start();
    // The writes this pass posts tell a failure to the auto-save.
    struct AutoSavePassFlag {
        bool& flag;
        ~AutoSavePassFlag() { flag = false; }
    } autoSavePassReset{m_autoSavePass};
    m_autoSavePass = incremental;
    pass.budget = stripByteBudget(width, height);
    pass.folder = layersFolder();
    pass.cancel = cancel;
    pass.incremental = incremental;
    if (!m_context || !m_context->layerManager || pass.folder.isEmpty()) {
        qCWarning(lcOrvCommon) << "saveLayers without a draft or layer manager";
        return pass.result;
    }

    const QMap<int, LayerManager::ItemList> snapshot = m_context->layerManager->getAllItemsByKey();
    for (const LayerManager::ItemList& items : snapshot) {
        for (LayerOrGroupItem* item : items) {
            if (!LayerItemRegistry::isLayerOrGroupValid(m_context, item)) {
                qCInfo(lcOrvCommon) << "saveLayers invalid item" << incremental;
                continue;
            }
            if (cancelRequested(cancel))
                pass.stop = pass.skip = true;
            if (incremental && pass.timer.elapsed() > kIncrementalBudgetMs) {
                qCInfo(lcOrvCommon) << "saveLayerData" << "not save elapsed=" << pass.timer.elapsed();
                pass.skip = true;
            }
            if (incremental && pass.result.saved >= 1)
                pass.skip = true;

            const QString id = item->getId();
            if (item->isGroup()) {
                if (OrvCanvas* mask = item->getGroupMaskCanvas()) {
                    if (mask->isModified())
                        handleModifiedCanvas(pass, item, mask, id + OrvConst::MaskFileSuffix, mask->contentRect, false,
                                             "group-mask-rect-empty deletepath", "saveLayers group check dirty rect",
                                             "group-mask recalc-dirty-rect");
                } else {
                    postDeletion(fileInFolder(pass.folder, id + OrvConst::MaskFileSuffix),
                                 "group-mask-none deletepath");
                    ++pass.result.deleted;
                }
                continue;
            }
            Layer* layer = item->layer;
            if (!layer)
                continue;
            OrvCanvas* pixels = item->getLayerCanvas(false);
            if (pixels && pixels->isModified()) {
                OrvRect rect = layer->getContentRect();
                if (!clipToCanvas(rect, pixels->width(), pixels->height()))
                    rect = OrvRect();
                handleModifiedCanvas(pass, item, pixels, id, rect, true, "layer-rect-empty deletepath",
                                     "saveLayers layer check dirty rect", "layer recalc-dirty-rect");
            }
            OrvCanvas* mask = item->getLayerCanvas(true);
            if (!mask) {
                postDeletion(fileInFolder(pass.folder, id + OrvConst::MaskFileSuffix), "layer-mask-none deletepath");
                ++pass.result.deleted;
            } else if (layer->hasMask() && mask->isModified()) {
                handleModifiedCanvas(pass, item, mask, id + OrvConst::MaskFileSuffix, layer->getMaskContentRect(),
                                     false, "layer-mask-rect-empty deletepath",
                                     "saveLayers layer mask check dirty rect", "layer recalc-dirty-rect");
                if (cancelRequested(cancel))
                    pass.stop = pass.skip = true;
            }
        }
    }
    const int64_t itemsMs = pass.timer.elapsed();

    OrvCanvas* selection = selectionLayer ? selectionLayer->getCanvas(false) : nullptr;
    if (selection && selection->isModified()) {
        const QString path =
            fileInFolder(pass.folder, QString::fromStdString(selectionLayer->info.id()));
        if (path.isEmpty()) {
            qCWarning(lcOrvCommon) << "saveLayers selection id leaves the layers folder";
            ++pass.result.failed;
            pass.result.lastError = 2;
        } else if (!clipToCanvas(selectionRect, selectionLayer->getWidth(), selectionLayer->getHeight())) {
            postDeletion(path, "selection-layer-rect-empty deletepath");
            ++pass.result.deleted;
            selection->setModified(false);
        } else {
            ++pass.result.toSave;
            if (pass.stop) {
                pass.result.incomplete = true;
            } else {
                const int code = saveDraftLayer_run_on_gl_thread(&selectionLayer->info, selection, path, selectionRect,
                                                                 pass.budget, true, cancel);
                if (code == 0) {
                    ++pass.result.saved;
                } else {
                    ++pass.result.failed;
                    pass.result.lastError = code;
                }
                if (cancelRequested(cancel))
                    pass.stop = true;
            }
        }
    }
    const int64_t selectionMs = pass.timer.elapsed();

    if (!pass.stop && pass.result.failed == 0 && pass.result.lastError == 0)
        pruneUnusedLayerFiles(pass, selectionLayer);
    qCInfo(lcOrvCommon) << "saveLayers end" << itemsMs << selectionMs << pass.timer.elapsed();
    return pass.result;
}

void SaveDraftLayersDataUtil::handleModifiedCanvas(SaveAllPass& pass, LayerOrGroupItem* item, OrvCanvas* canvas,
                                                   const QString& fileName, OrvRect rect, bool computeRect,
                                                   const char* reason, const char* verifyMessage,
                                                   const char* recalcMessage)
{
    SaveLayerDataResult& result = pass.result;
    ++result.toSave;
    const QString path = fileInFolder(pass.folder, fileName);
    if (path.isEmpty()) {
        qCWarning(lcOrvCommon) << "saveLayers layer id leaves the layers folder" << fileName;
        ++result.failed;
        result.lastError = 2;
        return;
    }
    const int textureWidth = canvas->width();
    const int textureHeight = canvas->height();
    bool empty = !clipToCanvas(rect, textureWidth, textureHeight);

    // An empty rect over an existing file: the pixels on the GPU decide.
    bool verifyFailed = false;
    if (!pass.skip && empty && FileHelper::isFileExists(path)) {
        const int64_t size = int64_t(textureWidth) * textureHeight * 4;
        const std::shared_ptr<char> block = size > 0 ? m_buffers->take(size) : nullptr;
        const bool supported = canvas->format() == R8 || canvas->format() == RGBA8;
        const bool read = block && supported
                          && readBack(*canvas, block.get(), size, 0, 0, textureWidth, textureHeight, nullptr);
        qCInfo(lcOrvCommon) << verifyMessage << textureWidth << textureHeight << read;
        if (cancelRequested(pass.cancel)) {
            pass.skip = true;
        } else if (read) {
            const std::optional<OrvRect> opaque = computeOpaqueRect(
                canvas->format(), reinterpret_cast<const uint8_t*>(block.get()), 0, 0, textureWidth, textureHeight);
            OrvRect found;
            if (opaque)
                found = OrvRect(opaque->left, float(textureHeight) - opaque->top, opaque->right,
                                float(textureHeight) - opaque->bottom);
            canvas->setContentRect(found, true);
            rect = canvas->contentRect;
            empty = !clipToCanvas(rect, textureWidth, textureHeight);
            qCInfo(lcOrvCommon) << "saveLayerData" << recalcMessage << item->getId() << rect.left << rect.right
                                << rect.top << rect.bottom << empty;
        } else {
            // Without the pixels nothing shows the canvas empty: its file
            // stays and the canvas waits for the next save.
            verifyFailed = true;
        }
    }

    if (pass.skip) {
        result.incomplete = true;
    } else if (verifyFailed) {
        ++result.failed;
        result.lastError = 3;
    } else if (!empty) {
        const int code = saveDraftLayer_run_on_gl_thread(&item->getLayerInfo(), canvas, path, rect, pass.budget,
                                                         computeRect, pass.cancel);
        if (code == 0) {
            ++result.saved;
        } else {
            ++result.failed;
            result.lastError = code;
        }
    } else {
        postDeletion(path, reason);
        ++result.deleted;
        canvas->setModified(false);
    }
}

void SaveDraftLayersDataUtil::pruneUnusedLayerFiles(SaveAllPass& pass, Layer* selectionLayer)
{
    QStringList used;
    auto use = [&used](const QString& name) {
        if (!used.contains(name))
            used.append(name);
    };
    for (const LayerManager::ItemList& items : m_context->layerManager->getAllItemsByKey()) {
        for (LayerOrGroupItem* item : items) {
            if (!LayerItemRegistry::isLayerOrGroupValid(m_context, item))
                continue;
            if (!item->isGroup())
                use(item->getId());
            if (item->hasMask())
                use(item->getId() + OrvConst::MaskFileSuffix);
        }
    }
    if (selectionLayer)
        use(QString::fromStdString(selectionLayer->info.id()));
    for (LayerOrGroupItem* item : LayerItemRegistry::getLiveLayerItems(m_context)) {
        if (item->isLayer())
            use(item->getId());
        if (item->hasMask())
            use(item->getId() + OrvConst::MaskFileSuffix);
    }

    if (knownLayerFiles.isEmpty())
        knownLayerFiles = QDir(pass.folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Layers the unread newer record may still name keep their files.
    const QSet<QString> keep = draft() ? draft()->layerFilesOfUnreadRecord : QSet<QString>();
    for (const QString& name : std::as_const(knownLayerFiles)) {
        if (used.contains(name) || keep.contains(name))
            continue;
        if (frameClipboardHoldsLayerFile && frameClipboardHoldsLayerFile(name))
            continue;
        const QString path = fileInFolder(pass.folder, name);
        if (path.isEmpty() || !FileHelper::isFileExists(path))
            continue;
        qCInfo(lcOrvCommon) << "saveLayerData" << "delete-anim-cut-layer" << name;
        postDeletion(path, nullptr);
        ++pass.result.deleted;
    }
    knownLayerFiles = used;
}

void SaveDraftLayersDataUtil::markEveryCanvasForSave(Layer* selectionLayer)
{
    Q_ASSERT(!m_context || !m_context->view || m_context->isGLThread());
    // The files may again hold what the pruning had deleted: read the folder
    // anew at the next pruning.
    knownLayerFiles.clear();
    if (!m_context || !m_context->layerManager)
        return;
    for (const LayerManager::ItemList& items : m_context->layerManager->getAllItemsByKey()) {
        for (LayerOrGroupItem* item : items) {
            if (!LayerItemRegistry::isLayerOrGroupValid(m_context, item))
                continue;
            for (OrvCanvas* canvas : {item->getGroupMaskCanvas(), item->getLayerCanvas(false),
                                      item->getLayerCanvas(true)}) {
                if (canvas)
                    canvas->setModified(true);
            }
        }
    }
    if (OrvCanvas* selection = selectionLayer ? selectionLayer->getCanvas(false) : nullptr)
        selection->setModified(true);
}

QSet<QString> SaveDraftLayersDataUtil::layerFilesWrittenWhenMarked() const
{
    Q_ASSERT(!m_context || !m_context->view || m_context->isGLThread());
    QSet<QString> names;
    if (!m_context || !m_context->layerManager)
        return names;
    // The rects saveDraftLayers_run_on_gl_thread goes by: an empty one may
    // leave or delete the file, any other writes it.
    const auto add = [&names](const OrvCanvas* canvas, const QString& name, OrvRect rect) {
        if (canvas && orv::paths::isPlainFileName(name) && clipToCanvas(rect, canvas->width(), canvas->height()))
            names.insert(name);
    };
    for (const LayerManager::ItemList& items : m_context->layerManager->getAllItemsByKey()) {
        for (LayerOrGroupItem* item : items) {
            if (!LayerItemRegistry::isLayerOrGroupValid(m_context, item))
                continue;
            const QString id = item->getId();
            if (item->isGroup()) {
                if (const OrvCanvas* mask = item->getGroupMaskCanvas())
                    add(mask, id + OrvConst::MaskFileSuffix, mask->contentRect);
                continue;
            }
            const Layer* layer = item->layer;
            if (!layer)
                continue;
            add(item->getLayerCanvas(false), id, layer->getContentRect());
            if (layer->hasMask())
                add(item->getLayerCanvas(true), id + OrvConst::MaskFileSuffix, layer->getMaskContentRect());
        }
    }
    return names;
}
