// The end of a repair that replayed the whole process: before anything is
// written, the rebuilt layers are held against the draft's layer files that
// still read whole, so that a repair only ever replaces what was damaged or
// missing; then the result goes over the draft and the undo history set
// aside goes.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "AnimController.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvConstants.h"
#include "OrvCanvas.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "ReplayTexts.h"
#include "SaveDraftLayersDataUtil.h"
#include "UndoCacheFolders.h"

#include <QByteArray>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One canvas of the rebuilt trees and the file that stores it.
struct StoredTarget {
    LayerOrGroupItem* item = nullptr;
    bool mask = false;
    QString file;
    QString name;
    bool flipX = false;
    bool flipY = false;
};

OrvCanvas* canvasOf(const StoredTarget& t)
{
    if (t.item->isGroup())
        return t.item->getGroupMaskCanvas();
    return t.item->getLayerCanvas(t.mask);
}

int largestDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return most;
}

QByteArray pixelsOf(OrvCanvas* canvas)
{
    if (!OrvCanvas::usable(canvas))
        return {};
    QByteArray bytes(canvas->getDataSize(nullptr), Qt::Uninitialized);
    if (!canvas->getRectData(bytes.data(), bytes.size(), nullptr))
        return {};
    return bytes;
}

} // namespace

bool OrvGLView::keepReadableStoredLayers_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d || !c->layerManager)
        return false;
    const QString folder = d->getLayersDirPath();
    const int zipType = layerFileZipType(d->infoSnapshot());
    const int w = canvasWidth;
    const int h = canvasHeight;

    // The names and numbers the records keep, numbered where they are not
    // as an opening numbers them: a replay numbers the layers it makes in
    // its own order, and the draft shows them as stored.
    QHash<QString, std::pair<std::string, int32_t>> storedNames;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        const auto& trees = d->currentDrawData().mplayers();
        QList<int32_t> keys;
        for (const auto& entry : trees)
            keys << entry.first;
        std::sort(keys.begin(), keys.end());
        int32_t next = 1;
        for (int32_t key : keys)
            for (const LayerInfo& record : trees.at(key).layers()) {
                const QString id = QString::fromStdString(record.id());
                if (storedNames.contains(id))
                    continue;
                int32_t number = record.layerno();
                if (number == 0 && !record.isgroup() && !orv::layers::isFrameRootId(id))
                    number = next++;
                storedNames.insert(id, {record.name(), number});
            }
    }

    std::vector<StoredTarget> targets;
    QSet<QString> rebuilt;
    std::unique_ptr<OrvCanvas> scratch;
    if (!runOpenStep([&] {
            LayerManager* layers = c->layerManager;
            QList<LayerOrGroupItem*> items;
            layers->postorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
                items << item;
                return true;
            }, true);
            // Every frame's items, not only the frames shown: each has its
            // stored files.
            if (layers->frameMode)
                items << layers->getAllFrameItems();
            QSet<LayerOrGroupItem*> seen;
            for (LayerOrGroupItem* item : std::as_const(items)) {
                if (!item || seen.contains(item) || !item->isValid())
                    continue;
                seen.insert(item);
                LayerInfo record = item->getLayerInfo();
                const QString id = QString::fromStdString(record.id());
                if (const auto stored = storedNames.constFind(id); stored != storedNames.cend()) {
                    LayerInfo* own = item->group ? &item->group->info : item->layer ? &item->layer->info : nullptr;
                    if (own) {
                        own->set_name(stored->first);
                        own->set_layerno(stored->second);
                        record.set_name(stored->first);
                    }
                }
                rebuilt.insert(id);
                StoredTarget t{item, false, id, QString::fromStdString(record.name()), record.flipx(), record.flipy()};
                if (item->isGroup()) {
                    if (item->getGroupMaskCanvas()) {
                        t.mask = true;
                        t.file = id + QStringLiteral("_m");
                        targets.push_back(t);
                    }
                    continue;
                }
                if (!item->isLayer() || !item->layer)
                    continue;
                targets.push_back(t);
                if (item->layer->maskCanvas) {
                    t.mask = true;
                    t.file = id + QStringLiteral("_m");
                    targets.push_back(t);
                }
            }
        }, QStringLiteral("repair-collectTargets")))
        return false;

    int kept = 0;
    for (const StoredTarget& t : targets) {
        const QString path = orv::paths::pathInsideFolder(folder, t.file);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue; // missing: the rebuild stands in for it
        OrvCanvas* read = nullptr;
        if (!runOpenStep([&] {
                if (!LayerItemRegistry::isLayerOrGroupValid(c, t.item))
                    return;
                OrvCanvas* own = canvasOf(t);
                scratch = std::make_unique<OrvCanvas>(c);
                scratch->isMask = t.mask || t.item->isGroup();
                if (scratch->resize(w, h, own ? own->format() : 0)) {
                    scratch->clear();
                    read = scratch.get();
                }
            }, QStringLiteral("repair-scratch")))
            return false;
        if (!read)
            continue;
        const bool mask = t.mask || t.item->isGroup();
        const int result =
            restoreCanvasContent(read, mask, !mask, folder, t.file, t.name, t.flipX, t.flipY, zipType, !mask);
        if (result != 0)
            continue; // damaged: the rebuild replaces it
        int difference = 0;
        if (!runOpenStep([&] {
                if (!LayerItemRegistry::isLayerOrGroupValid(c, t.item))
                    return;
                OrvCanvas* own = canvasOf(t);
                if (!own)
                    return;
                if (!OrvCanvas::usable(own) && !own->resize(w, h, read->format()))
                    return;
                difference = largestDifference(pixelsOf(own), pixelsOf(read));
                if (difference > 0) {
                    own->copyRectFrom(*read, 0, 0, w, h);
                    own->setThumbnailStale(true);
                }
                own->setContentRect(read->contentRect, false);
                // Its file already holds these pixels.
                own->setModified(false);
            }, QStringLiteral("repair-keepStored")))
            return false;
        if (difference > 0) {
            ++kept;
            OrvLog(__FUNCTION__, __LINE__,
                   QStringLiteral("repair keeps the stored %1 of layer %2 (%3): the rebuild differs by up to %4 of 255")
                       .arg(mask ? QStringLiteral("mask") : QStringLiteral("pixels"), t.item->getId(), t.name)
                       .arg(difference));
        }
    }
    runOpenStep([&] { scratch.reset(); }, QStringLiteral("repair-scratchDone"));

    // A layer the records keep and whose file is there, but which the
    // rebuild never made: the process does not hold all of the draft, and
    // writing the rebuild would drop that file.
    std::vector<std::pair<QString, QString>> stored;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        for (const auto& [key, list] : d->currentDrawData().mplayers()) {
            for (const LayerInfo& record : list.layers())
                stored.emplace_back(QString::fromStdString(record.id()), QString::fromStdString(record.name()));
        }
    }
    for (const auto& [id, name] : stored) {
        if (rebuilt.contains(id))
            continue;
        const QString path = orv::paths::pathInsideFolder(folder, id);
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile() || file.size() == 0)
            continue;
        OrvLog(__FUNCTION__, __LINE__,
               QStringLiteral("the stored layer %1 (%2) is not in the rebuilt process: the repair is not written").arg(id, name));
        return false;
    }
    if (kept > 0)
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("repair kept %1 stored canvases as they were").arg(kept));
    return true;
}

void OrvGLView::finishWholeRepair_called_by_iothread()
{
    // The repair's wait ends with this, however it ends, told as the
    // host's events are, after any that went before.
    const auto waitEnds = qScopeGuard([this] {
        if (OrvPaintCallback* h = m_callback; h && !closing)
            postEvent([h] { h->showWaiting(QString()); });
    });
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d || closing)
        return;
    const QString id = d->getId();
    if (!keepReadableStoredLayers_called_by_iothread()) {
        repairUnsaved = true;
        showAlert(orv::replay::kRepairNotSaved);
        return;
    }
    // The layer list and the frames' pictures the host holds were taken
    // while the rebuild drew: each is made again from the draft as it now is,
    // the layers those of the frame at the head, not of the frame the
    // rebuild started on.
    const auto shownAgain = qScopeGuard([this] {
        runOpenStep([this] {
            if (AnimController* frames = animController.get())
                frames->refreshActive();
            notifyUpdateLayerList(false, false);
            animNotifyEveryFrameChanged();
        }, QStringLiteral("repair-shownAgain"));
    });
    if (repairIntoCopy) {
        finishRepairIntoCopy_called_by_iothread();
        return;
    }
    repairUnsaved = false;
    if (!saveDraft_called_by_iothread(false, true, false)) {
        // The draft keeps its files (the save puts them back); what the
        // view shows is kept only as a copy, and the history set aside
        // comes back when the view closes.
        repairUnsaved = true;
        const QString error = c->errorMessage;
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("the repaired draft was not saved: %1").arg(error));
        showAlert(error.isEmpty() ? orv::replay::kRepairNotSaved : error);
        return;
    }
    orv::undo::dropDraftUndoFolderAside(id);
    // The repaired animation's sound edits are written again as they come.
    if (c->animAudioActions)
        c->animAudioActions->setAudioDataPaths(d->getFilePath(OrvConst::AudioFile),
                                               d->getFilePath(OrvConst::AudioTmpFile));
    showToast(orv::replay::kRepaired);
}

void OrvGLView::finishRepairIntoCopy_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    const QString damagedId = d->getId();
    const QString title = d->getName();
    DraftEntity* repaired = saveViewAsNewDraft_called_by_iothread(
        title.isEmpty() ? QStringLiteral("修复") : QStringLiteral("%1-修复").arg(title), {}, true);
    if (!repaired) {
        const QString error = c->errorMessage;
        showAlert(error.isEmpty() ? orv::replay::kRepairNotSaved : error);
        return;
    }
    repairIntoCopy = false;
    goOnAsNewDraft_called_by_iothread(repaired, damagedId);
    showToast(orv::replay::kRepairedIntoCopy.arg(repaired->getName()));
}

void OrvGLView::goOnAsNewDraft_called_by_iothread(DraftEntity* kept, const QString& leftId)
{
    PaintContext* c = context;
    repairUnsaved = false;
    // The draft left behind keeps its own history; the new one starts
    // without one, its undo data in a folder of its own.
    c->runOnGLThreadAndWait([c] {
        if (c->actionManager)
            c->actionManager->forgetAllKeepingFiles();
    }, QStringLiteral("repair-forgetHistory"), true);
    orv::undo::bringDraftUndoFolderBack(leftId);
    if (c->autoSaveManager) {
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath(kept);
        c->runOnGLThreadAndWait([c, undoDir] { c->autoSaveManager->setUndoDataDir(undoDir); },
                                QStringLiteral("repair-undoFolder"), true);
    }
    if (c->animAudioActions)
        c->animAudioActions->setAudioDataPaths(kept->getFilePath(OrvConst::AudioFile),
                                               kept->getFilePath(OrvConst::AudioTmpFile));
    // A close that discards goes back to the new draft as it was kept, never
    // over the draft left behind.
    if (c->layersDataUtil) {
        c->layersDataUtil->removeRestorePoint(true);
        if (canDiscardWhenExit && !c->layersDataUtil->createRestorePoint())
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("no restore point for the new draft %1").arg(kept->getId()));
    }
}
