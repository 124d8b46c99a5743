// Restoring the layer trees of a stored draft from its records and its layer
// pixel files, and the end of an opening.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "AnimController.h"
#include "AnimDataManager.h"
#include "AnimServices.h"
#include "DraftEntity.h"
#include "DraftOpenTexts.h"
#include "DraftOpenTimes.h"
#include "EnginePaths.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"
#include "common/OrvConstants.h"
#include "common/OrvLog.h"
#include "common/PdataHistory.h"
#include "draftlayers/LayerFilePrefetch.h"
#include "draftlayers/SaveDraftLayersDataUtil.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace {

constexpr int kGLOutOfMemory = 1285;

// uploadStreamedFile's answer when the bands did not all go up.
constexpr int kBandDamaged = -9;

// How long the opening waits for the render pass of its first frame before
// it goes on with what that frame did not need.
constexpr int kFirstFrameWaitMs = 1000;

// A mask that is off takes no part in the first frame: its file is read
// after it.
bool maskDeferred(const LayerInfo& record)
{
    return record.maskcreated() && record.maskstopped();
}

// The deepest nesting of groups in the stored records of every key, a
// group counting one level; one past the limit once it is passed (a loop of
// parents counts as too deep). Linear in the number of records.
int storedGroupNesting(const DrawData& data)
{
    int deepest = 0;
    for (const auto& entry : data.mplayers()) {
        QHash<QString, QString> parentOf;
        QSet<QString> groups;
        for (const LayerInfo& record : entry.second.layers()) {
            const QString id = QString::fromStdString(record.id());
            parentOf.insert(id, QString::fromStdString(record.parentid()));
            if (record.isgroup())
                groups.insert(id);
        }
        QHash<QString, int> depthOf;
        for (const QString& group : std::as_const(groups)) {
            // Up to the first group whose depth is known, then back down.
            QStringList path;
            QString at = group;
            int base = 0;
            while (groups.contains(at)) {
                const auto known = depthOf.constFind(at);
                if (known != depthOf.cend()) {
                    base = *known;
                    break;
                }
                if (path.size() > orv::layers::kMaxGroupNesting)
                    return orv::layers::kMaxGroupNesting + 1;
                path << at;
                at = parentOf.value(at);
            }
            for (qsizetype i = path.size() - 1; i >= 0; --i)
                depthOf.insert(path[i], ++base);
            deepest = std::max(deepest, base);
        }
    }
    return deepest;
}

} // namespace

int OrvGLView::restoreLayerContent(LayerOrGroupItem* item, bool mask, const QString& layersFolder, const QString& id,
                                   int zipType, bool contentRectFlag)
{
    if (context->cancelLoad)
        return -5;
    OrvCanvas* canvas = nullptr;
    LayerInfo record;
    bool group = false;
    if (!runOpenStep([&] {
            if (!LayerItemRegistry::isLayerOrGroupValid(context, item))
                return;
            group = item->isGroup();
            record = item->getLayerInfo();
            canvas = group ? item->getGroupMaskCanvas() : item->getLayerCanvas(mask);
        }, QStringLiteral("restoreLayerContent-0")))
        return -8;
    if (!canvas)
        return 0;
    const bool asMask = group || mask;
    return restoreCanvasContent(canvas, asMask, !asMask, layersFolder, id + (asMask ? QStringLiteral("_m") : QString()),
                                QString::fromStdString(record.name()), record.flipx(), record.flipy(), zipType,
                                contentRectFlag);
}

int OrvGLView::restoreCanvasContent(OrvCanvas* canvas, bool mask, bool legacyAllowed, const QString& layersFolder,
                                    const QString& fileName, const QString& name, bool flipX, bool flipY, int zipType,
                                    bool contentRectFlag, const CanvasMaker& make, bool* fileMissing)
{
    PaintContext* c = context;
    if (fileMissing)
        *fileMissing = false;
    if (c->cancelLoad)
        return -5;
    StoredCanvas stored{canvas, mask, name, flipX, flipY, contentRectFlag, make};
    // A canvas still to be made is made whatever becomes of its file.
    const auto madeAnyway = [&](int result) {
        if (!stored.make || stored.made)
            return result;
        return runOpenStep([&] { stored.make(); }, QStringLiteral("restoreLayerContent-make"),
                           DraftOpenTimes::LayerItems)
            ? result
            : -8;
    };
    // Ids come from records made elsewhere: no file outside "layers".
    const QString path = orv::paths::pathInsideFolder(layersFolder, fileName);
    if (path.isEmpty()) {
        qCWarning(lcOrvView) << "restoreLayerContent refused a file name" << fileName;
        return madeAnyway(-7);
    }
    std::unique_ptr<DecodedLayerFile> file = takeLayerFile(path, mask ? 1 : 4);
    int result = 0;
    // A file whose header read is there; of any other the file system tells.
    const bool layerFile = file->magic == QLatin1String("orv");
    bool present = layerFile;
    if (!layerFile && (legacyAllowed || fileMissing)) {
        const QFileInfo info(path);
        present = info.isFile() && info.size() > 0;
    }
    if (fileMissing)
        *fileMissing = !present;
    if (layerFile) {
        result = uploadLayerFile(stored, *file);
        if (result == kBandDamaged) {
            // The good sections up to the first bad one, as a file read in
            // sections gives them, over nothing of what streamed.
            file = DecodedLayerFile::read(path, &c->cancelLoad);
            StoredCanvas again = stored;
            again.canvas = stored.make ? stored.madeCanvas : stored.canvas;
            again.make = nullptr;
            if (!runOpenStep([&] { again.canvas->clear(); }, QStringLiteral("restoreLayerContent-again")))
                return -8;
            result = uploadLayerFile(again, *file);
        }
    } else if (legacyAllowed && present)
        result = restoreLegacyFile(stored, path, zipType);
    else
        result = finishStoredCanvas(stored, 0, false, false, false) ? 0 : -8;
    result = madeAnyway(result);
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("restoreLayerContent result=%1 %2").arg(result).arg(name));
    return result;
}

std::unique_ptr<DecodedLayerFile> OrvGLView::takeLayerFile(const QString& path, int wholeBytesPerPixel)
{
    std::unique_ptr<DecodedLayerFile> file;
    int64_t waited = 0;
    if (layerPrefetch)
        file = layerPrefetch->take(path, &waited);
    openTimes->add(DraftOpenTimes::DecodeWait, waited);
    if (!file)
        file = DecodedLayerFile::read(path, &context->cancelLoad, nullptr, wholeBytesPerPixel);
    openTimes->add(DraftOpenTimes::FileRead, file->readNs);
    openTimes->add(DraftOpenTimes::Decompress, file->unpackNs);
    return file;
}

int OrvGLView::uploadLayerFile(const StoredCanvas& stored, DecodedLayerFile& file)
{
    const int width = canvasWidth;
    const int height = canvasHeight;
    if (file.width != width || file.height != height) {
        showToast(orv::open::kLayerDamaged);
        // Counted as a failure: the layer opens empty and its file stays.
        return -6;
    }
    if (file.cancelled || context->cancelLoad)
        return -5;
    if (file.streamed)
        return uploadStreamedFile(stored, file);
    // Every good section up to the first bad one goes up; the first bad one
    // gives the result.
    const int bytesPerPixel = stored.mask ? 1 : 4;
    int result = 0;
    size_t usable = 0;
    OrvRect collected;
    for (const DraftSection& section : file.sections) {
        if (!DraftIOHelpder::sectionHolds(section, bytesPerPixel)) {
            result = stored.mask ? -3 : -4;
            break;
        }
        collected.unite(OrvRect(float(section.x), float(height - section.y - section.h),
                                float(section.x + section.w), float(height - section.y)));
        ++usable;
    }
    if (result == 0 && file.damaged)
        result = -1;
    if (usable == 0 && result != 0) {
        file.release();
        return result;
    }
    OrvRect content;
    if (result == 0 && stored.contentRectFlag) {
        content = file.contentRect.isEmpty() ? collected : file.contentRect;
        if (!content.intersect(0.0f, 0.0f, float(width), float(height)) || content.isEmpty())
            content = OrvRect();
    }
    // One render-thread step for the whole canvas: every section, the
    // content rectangle and the flips.
    // A canvas whose storage waits holds only the sections' bounds while
    // they are a small share of it, until something needs it whole. A
    // mask's rest reveals, which a part (zeros outside) cannot hold.
    OrvIntRect held;
    for (size_t i = 0; i < usable; ++i) {
        const DraftSection& s = file.sections[i];
        held = i == 0 ? OrvIntRect(s.x, s.y, s.x + s.w, s.y + s.h)
                      : OrvIntRect(std::min(held.left, s.x), std::min(held.top, s.y),
                                   std::max(held.right, s.x + s.w), std::max(held.bottom, s.y + s.h));
    }
    // A pixel of the rest around the sections: filtered sampling at their
    // edges reads the zeros the whole texture has there.
    held = OrvIntRect(held.left - 1, held.top - 1, held.right + 1, held.bottom + 1);
    const bool partOnly = !stored.mask && usable > 0
        && int64_t(held.right - held.left) * (held.bottom - held.top) * 2 <= int64_t(width) * height;
    const auto upload = [&](OrvCanvas* canvas) {
        if (partOnly && canvas->texture && canvas->texture->isLater() && !canvas->texture->hasPart())
            canvas->texture->makePart(held);
        for (size_t i = 0; i < usable; ++i) {
            const DraftSection& section = file.sections[i];
            qCInfo(lcOrvView) << "restoreLayerContent" << stored.name << section.rawSize << section.x;
            const int64_t length = int64_t(section.w) * section.h * bytesPerPixel;
            canvas->setTextureData(section.data, length, section.x, section.y, section.w, section.h);
            canvas->unionContentRect(section.x, height - section.y - section.h, section.x + section.w,
                                     height - section.y, false);
        }
        if (result == 0 && stored.contentRectFlag)
            canvas->setContentRect(content, false);
    };
    const bool ran = finishStoredCanvas(stored, result, usable > 0, file.flipX, file.flipY, upload);
    file.release();
    return ran ? result : -8;
}

int OrvGLView::uploadStreamedFile(const StoredCanvas& stored, DecodedLayerFile& file)
{
    const int width = canvasWidth;
    const int height = canvasHeight;
    // The sections tile the canvas: their union is all of it.
    OrvRect content(0.0f, 0.0f, float(width), float(height));
    if (stored.contentRectFlag && !file.contentRect.isEmpty()) {
        content = file.contentRect;
        if (!content.intersect(0.0f, 0.0f, float(width), float(height)) || content.isEmpty())
            content = OrvRect();
    }
    bool reached = false;
    bool streamed = false;
    const auto upload = [&](OrvCanvas* canvas) {
        reached = true;
        GLTexture* texture = canvas->texture;
        const TextureFormatInfo* info = texture ? textureFormatInfo(texture->format()) : nullptr;
        if (!info || info->bytesPerPixel != file.bytesPerPixel || texture->width() != width
            || texture->height() != height)
            return;
        // The render thread takes each band as the pool unpacks it: a few
        // bands are in memory at once, not the canvas's pixels.
        streamed = file.streamBands([texture](const LayerFileBand& band, const char* rows) {
            texture->uploadArea(band.x, band.y, band.w, band.h, rows);
        }, &context->cancelLoad);
        canvas->setModified(true);
        if (stored.contentRectFlag)
            canvas->setContentRect(content, false);
        else
            canvas->unionContentRect(0, 0, width, height, false);
    };
    qCInfo(lcOrvView) << "restoreLayerContent streamed" << stored.name;
    const bool ran = finishStoredCanvas(stored, 0, true, file.flipX, file.flipY, upload);
    // The pool's time unpacking the bands, beside the upload that waited.
    openTimes->add(DraftOpenTimes::Decompress, file.unpackNs);
    const bool cancelled = file.cancelled || context->cancelLoad;
    file.release();
    if (!ran)
        return -8;
    if (cancelled)
        return -5;
    // No canvas to fill is no failure of the file's.
    return streamed || !reached ? 0 : kBandDamaged;
}

bool OrvGLView::finishStoredCanvas(const StoredCanvas& stored, int result, bool uploaded, bool storedFlipX,
                                   bool storedFlipY, const std::function<void(OrvCanvas*)>& upload)
{
    // What was uploaded is the stored state, not an edit: a save must not
    // write a partly restored canvas over its file.
    const bool settle = uploaded || result == 0;
    if (!upload && !settle && !stored.make)
        return true;
    const bool flipHorizontally = result == 0 && stored.flipX != storedFlipX;
    const bool flipVertically = result == 0 && stored.flipY != storedFlipY;
    OrvCanvas* scratch = context->params ? context->params->workFramebuffer1 : nullptr;
    DraftOpenTimes* times = openTimes.get();
    return runOpenStep([&] {
        // A canvas made here has its texture made in the same step as its
        // pixels go up; the two count apart.
        OrvCanvas* canvas = stored.canvas;
        if (stored.make) {
            DraftOpenTimes::Scope timed(times, DraftOpenTimes::LayerItems);
            canvas = stored.make();
            stored.made = true;
            stored.madeCanvas = canvas;
        }
        if (!canvas)
            return;
        DraftOpenTimes::Scope timed(times, DraftOpenTimes::Upload);
        if (upload)
            upload(canvas);
        if (!settle)
            return;
        if (scratch && flipHorizontally)
            canvas->flip(*scratch, false, 0);
        if (scratch && flipVertically)
            canvas->flip(*scratch, true, 0);
        canvas->setModified(false);
    }, QStringLiteral("restoreLayerContent"), DraftOpenTimes::NoStep);
}

int OrvGLView::restoreLegacyFile(const StoredCanvas& stored, const QString& path, int zipType)
{
    // Older drafts stored the whole canvas as raw pixels.
    const int width = canvasWidth;
    const int height = canvasHeight;
    QByteArray bytes;
    if (zipType == 0)
        bytes = FileHelper::readAll(path);
    else
        qCWarning(lcOrvView) << "restoreLayerContent: zipped legacy layer file cannot be read" << path << zipType;
    if (bytes.isEmpty())
        return -5;
    if (bytes.size() != int64_t(width) * height * 4) {
        showToast(orv::open::kLayerDamaged);
        return -6;
    }
    const auto upload = [&](OrvCanvas* canvas) {
        canvas->setTextureData(bytes.constData(), bytes.size(), 0, 0, width, height);
        canvas->setContentRect(OrvRect(0, 0, float(width), float(height)), false);
        qCInfo(lcOrvView) << "restoreLayerContent-old" << stored.name;
    };
    return finishStoredCanvas(stored, 0, true, false, false, upload) ? 0 : -8;
}

void OrvGLView::restoreGroupExpandStates()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return;
    const auto& states = d->autoDrawData.layergroupstate();
    context->layerManager->preorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
        if (item->isGroup()) {
            const auto it = states.find(item->getId().toStdString());
            if (it != states.end() && it->second)
                item->setIsExpanded(true);
        }
        return true;
    }, false);
}

void OrvGLView::calSelectionRect(int canvasKey, bool, const OrvRect& rect)
{
    RenderAssist* assist = getRenderAssist(canvasKey);
    if (!assist)
        return;
    OrvRect bounds = rect;
    if (!bounds.intersect(0.0f, 0.0f, float(canvasWidth), float(canvasHeight)) || bounds.isEmpty())
        bounds = OrvRect();
    assist->selectionBounds = bounds;
}

int OrvGLView::layerFileZipType(const ExportDraftInfo& info)
{
    if (!info.compresslayerdata())
        return 0;
    switch (info.compresslayertype()) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

void OrvGLView::mergeFlatLayerList()
{
    DraftEntity* d = context->draft;
    const int currentKey = context->params ? context->params->canvasKey : 0;
    DrawData& cur = d->currentDrawData();
    // Older drafts keep one flat list for the current canvas key.
    std::lock_guard<std::mutex> lock(d->infoMutex);
    if (cur.layers_size() > 0) {
        MpLayers& target = (*cur.mutable_mplayers())[currentKey];
        for (const LayerInfo& record : cur.layers())
            *target.add_layers() = record;
        cur.clear_layers();
    }
}

std::unique_ptr<LayerFilePrefetch> OrvGLView::startLayerPrefetch()
{
    std::vector<QString> paths = storedLayerFiles(context->draft->getLayersDirPath());
    // Masks are one byte a pixel, layers four: files tiling their canvas at
    // that size come back whole.
    std::vector<int> wholeBytesPerPixel;
    for (const QString& path : paths)
        wholeBytesPerPixel.push_back(path.endsWith(QStringLiteral("_m")) ? 1 : 4);
    return std::make_unique<LayerFilePrefetch>(std::move(paths), LayerFilePrefetch::defaultAhead(),
                                               &context->cancelLoad, std::move(wholeBytesPerPixel));
}

std::vector<QString> OrvGLView::storedLayerFiles(const QString& layersFolder) const
{
    const DrawData& cur = context->draft->currentDrawData();
    QList<int32_t> keys;
    for (const auto& entry : cur.mplayers())
        keys << entry.first;
    std::sort(keys.begin(), keys.end());
    std::vector<QString> paths;
    std::vector<QString> later;
    const auto add = [&](std::vector<QString>& into, const QString& name) {
        const QString path = orv::paths::pathInsideFolder(layersFolder, name);
        if (!path.isEmpty())
            into.push_back(path);
    };
    for (int32_t key : keys) {
        for (const LayerInfo& record : cur.mplayers().at(key).layers()) {
            const QString id = QString::fromStdString(record.id());
            if (!record.isgroup() && !orv::layers::isFrameRootId(id))
                add(paths, id);
            if (record.maskcreated())
                add(maskDeferred(record) ? later : paths, id + QStringLiteral("_m"));
        }
    }
    paths.insert(paths.end(), later.begin(), later.end());
    return paths;
}

void OrvGLView::recoverDraft_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    LayerManager* manager = c->layerManager;
    const int currentKey = c->params ? c->params->canvasKey : 0;
    const ExportDraftInfo info = d->infoSnapshot();
    const QString layersFolder = d->getLayersDirPath();
    const int zipType = layerFileZipType(info);
    DrawData& cur = d->currentDrawData();
    DrawData& second = d->autoDrawData;

    // The timeline record is read once: its layer-to-root map is needed
    // before the layers are made, the rest after.
    const QString animPath = d->getFilePath(QStringLiteral("anim.dat"));
    AnimData animRecord;
    QString animRefusal;
    const bool animReadable = readTimelineRecord(animPath, &animRecord, &animRefusal);
    const QMap<QString, QString> rootMap =
        animReadable ? AnimController::readLayerAndRootIdMap(animRecord) : QMap<QString, QString>();
    if (!runOpenStep([manager, rootMap] { manager->mergeContainerMap(rootMap); },
                     QStringLiteral("recoverDraft_called_by_iothread-0")))
        return;

    // A repair reads no layer file: the replay of the recorded process draws
    // every layer again, from the blank canvas up.
    if (d->repairing || draftRepairing) {
        if (!runOpenStep([manager] { manager->finishRestoreLayerOrGroupItems(); },
                         QStringLiteral("recoverDraft_called_by_iothread-3")))
            return;
        finishOpening_called_by_iothread();
        return;
    }

    mergeFlatLayerList();
    missingLayerFiles.clear();

    // Every level of groups needs canvas-size targets of its own when the
    // tree is composed: a tree past the limit is refused before anything
    // is made.
    if (storedGroupNesting(cur) > orv::layers::kMaxGroupNesting) {
        qCWarning(lcOrvView) << "recoverDraft: groups nested deeper than" << orv::layers::kMaxGroupNesting;
        c->errorMessage = orv::open::kGroupsTooDeep;
        return;
    }

    QList<int32_t> keys;
    for (const auto& entry : cur.mplayers())
        keys << entry.first;
    std::sort(keys.begin(), keys.end());

    // The layer files are read and unpacked on the pool while the walk
    // creates the items and uploads the files read before; the opening
    // usually started the reading already.
    std::unique_ptr<LayerFilePrefetch> prefetch;
    if (!layerPrefetch) {
        prefetch = startLayerPrefetch();
        layerPrefetch = prefetch.get();
    }
    const auto forgetPrefetch = qScopeGuard([this, &prefetch] {
        if (prefetch)
            layerPrefetch = nullptr;
    });

    int total = 0;
    int processed = 0;
    int attempts = 0;
    int failures = 0;
    int layerNumber = 1;
    // Masks that are off, restored once the first frame is shown.
    struct LaterMask {
        LayerOrGroupItem* item;
        QString id;
    };
    std::vector<LaterMask> laterMasks;
    // The items this walk made, by id, and the ids already taken: a parent
    // is found, and a repeated id refused, without searching the trees.
    QHash<QString, LayerOrGroupItem*> made;
    QSet<QString> taken;
    if (!runOpenStep([&] {
            for (LayerOrGroupItem* live : LayerItemRegistry::getLiveLayerItems(c))
                taken.insert(live->getId());
        }, QStringLiteral("recoverDraft_called_by_iothread-ids")))
        return;
    // Render thread: the item of a record whose id is known to be new.
    const auto makeNew = [&](const std::function<LayerOrGroupItem*()>& create) {
        manager->restoreIdsChecked = true;
        LayerOrGroupItem* item = create();
        manager->restoreIdsChecked = false;
        return item;
    };
    const auto parentFor = [&](int key, const QString& parentId) -> LayerOrGroupItem* {
        if (parentId.isEmpty())
            return nullptr;
        if (LayerOrGroupItem* item = made.value(parentId))
            return item;
        return manager->getItemById(key, parentId, true);
    };
    for (int32_t key : keys) {
        MpLayers& entry = (*cur.mutable_mplayers())[key];
        total += entry.layers_size();
        for (int i = 0; i < entry.layers_size(); ++i) {
            ++processed;
            c->showProgress(30 + 65 * processed / std::max(total, 1));
            if (c->cancelLoad)
                return;
            LayerInfo& record = *entry.mutable_layers(i);
            {
                std::lock_guard<std::mutex> lock(d->infoMutex);
                const std::string& name = record.name();
                const size_t nul = name.find('\0');
                if (nul != std::string::npos)
                    record.set_name(name.substr(0, nul));
            }
            const QString id = QString::fromStdString(record.id());
            const QString parentId = QString::fromStdString(record.parentid());
            const bool asGroup = record.isgroup() || orv::layers::isFrameRootId(id);
            LayerOrGroupItem* item = nullptr;
            if (made.contains(id) || taken.contains(id)) {
                qCWarning(lcOrvView) << "recoverDraft: a second record with id" << id;
                continue;
            }
            if (asGroup) {
                if (!runOpenStep([&] {
                        LayerOrGroupItem* parent = parentFor(key, parentId);
                        item = makeNew([&] { return manager->createGroupFromInfo(key, parent, -1, record, true); });
                    }, QStringLiteral("recoverDraft_called_by_iothread-1")))
                    return;
                if (item)
                    made.insert(id, item);
            } else {
                if (record.layerno() == 0) {
                    std::lock_guard<std::mutex> lock(d->infoMutex);
                    record.set_layerno(layerNumber++);
                }
                LayerInfo copy = record;
                copy.set_mpkey(key);
                // A fact of the save that wrote the record, not of the layer.
                const bool savedWithPixels = copy.has_haspixels() && copy.haspixels();
                copy.clear_haspixels();
                // The layer is made in the render step that fills it from
                // its file, which the pool has read by then.
                const auto make = [&]() -> OrvCanvas* {
                    LayerOrGroupItem* parent = parentFor(key, parentId);
                    item = makeNew([&] { return manager->createLayerFromInfo(copy, parent); });
                    if (item)
                        made.insert(id, item);
                    return item ? item->getLayerCanvas(false) : nullptr;
                };
                bool fileMissing = false;
                const int result = restoreCanvasContent(nullptr, false, true, layersFolder, id,
                                                        QString::fromStdString(copy.name()), copy.flipx(),
                                                        copy.flipy(), zipType, true, make, &fileMissing);
                if (result == -8 || c->cancelLoad)
                    return;
                if (item) {
                    ++attempts;
                    if (result != 0)
                        ++failures;
                }
                // A layer saved with pixels whose file is gone opens blank.
                if (item && savedWithPixels && fileMissing)
                    missingLayerFiles << item->getName();
            }
            if (item && maskDeferred(record)) {
                laterMasks.push_back({item, id});
            } else if (item && record.maskcreated()) {
                ++attempts;
                if (restoreLayerContent(item, true, layersFolder, id, zipType, false) != 0)
                    ++failures;
            }
            if (!c->errorMessage.isEmpty())
                return;
            if (!item)
                qCWarning(lcOrvView) << "recoverDraft: no item made for a record" << id;
        }
        if (c->glError == kGLOutOfMemory)
            break;
        if (c->cancelLoad)
            return;
    }
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("recoverDraft totalLayerCount %1").arg(total));

    const auto restoreLaterMasks = [&] {
        DraftOpenTimes::Scope timed(openTimes.get(), DraftOpenTimes::Deferred);
        for (const LaterMask& later : std::exchange(laterMasks, {})) {
            if (c->cancelLoad || !c->errorMessage.isEmpty())
                return false;
            ++attempts;
            if (restoreLayerContent(later.item, true, layersFolder, later.id, zipType, false) != 0)
                ++failures;
        }
        return !c->cancelLoad && c->errorMessage.isEmpty();
    };
    // Only when every restore tried so far failed could the masks still to
    // come decide that the layers are damaged: they go first then.
    if (attempts > 0 && failures == attempts && !restoreLaterMasks())
        return;

    const bool animDraft = d->isAnimDraft || d->hasAnimData();
    // A timeline may start with no layer at all; frame layers that were all
    // there and none of which read are damage as a still draft's are.
    if (!c->cancelLoad && c->glError != kGLOutOfMemory) {
        if (!animDraft && processed == 0) {
            const bool historyOk = startsWithCanvasInit(d->drawData, second, d->getFilePath(QStringLiteral("pdata.dat")));
            if (second.lossprocess() || !historyOk) {
                dataCorrupted.exchange(true);
                c->errorMessage = orv::open::kDataCorrupted;
                return;
            }
        } else if (attempts > 0 && failures == attempts) {
            dataCorrupted.exchange(false);
            c->errorMessage = orv::open::kLayersCorrupted;
            return;
        }
    }

    // The selection.
    if (selectionLayer) {
        OrvCanvas* selection = selectionLayer->getCanvas(false);
        if (selection) {
            restoreCanvasContent(selection, false, true, layersFolder, OrvConst::SelectionLayerId,
                                 OrvConst::SelectionLayerId, false, false, zipType, true);
            if (!c->errorMessage.isEmpty())
                return;
            if (!runOpenStep([this, selection, currentKey] { calSelectionRect(currentKey, false, selection->contentRect); },
                             QStringLiteral("recoverDraft_called_by_iothread-4")))
                return;
        }
    }

    if (!runOpenStep([manager] { manager->finishRestoreLayerOrGroupItems(); },
                     QStringLiteral("recoverDraft_called_by_iothread-3")))
        return;

    if (animDraft) {
        if (!animReadable)
            qCWarning(lcOrvView).noquote() << "timeline record" << animPath << "refused:" << animRefusal
                                           << "- the draft opens with a new timeline";
        if (!restoreTimeline_called_by_iothread(animReadable ? &animRecord : nullptr))
            return;
    }
    // Auto-saved drafts are rebuilt by a replay at the end: their stored
    // layers are not shown before.
    if (c->glError != kGLOutOfMemory && !info.isautosave() && !showOpenedLayers_called_by_iothread())
        return;
    if (c->glError != kGLOutOfMemory && !restoreLaterMasks())
        return;
    if (failures > 0)
        showToast(orv::open::kSomeLayersSkipped);

    finishOpening_called_by_iothread();
}

bool OrvGLView::restoreTimeline_called_by_iothread(const AnimData* record)
{
    DraftEntity* d = context->draft;
    return runOpenStep([this, d, record] {
        if (record)
            d->restoreAnimController(*record);
        // Without a timeline the frames drawn so far are still in the tree:
        // the new timeline's first track keeps them, in tree order.
        QStringList kept;
        if (!d->animController) {
            kept = frameGroupIdsInTree();
            d->createAnimController(canvasWidth, canvasHeight, d->animFrameRate, d->animTimeSec);
        }
        // A stored draft is known as an animation by its timeline alone; the
        // host's onion settings and the timeline's notices go by this mark.
        d->isAnimDraft = true;
        initAnimController();
        addDefaultTrack(kept);
    }, QStringLiteral("recoverDraft_called_by_iothread-5"));
}

bool OrvGLView::restoreActiveItem_called_by_iothread()
{
    const int currentKey = context->params ? context->params->canvasKey : 0;
    const QString active = QString::fromStdString(context->draft->autoDrawData.activelayer());
    return runOpenStep([this, currentKey, active] {
        // On a timeline the stored layer may belong to a frame other than
        // the open one; the open frame then keeps its own active layer.
        LayerManager* layers = context->layerManager;
        if (!layers->frameMode || layers->isItemInCurrentFrames(currentKey, active))
            layers->setActiveItemById(currentKey, active);
    }, QStringLiteral("recoverDraft_called_by_iothread-6"));
}

bool OrvGLView::showOpenedLayers_called_by_iothread()
{
    PaintContext* c = context;
    if (!restoreActiveItem_called_by_iothread())
        return false;
    openTimes->markShown();
    layersShown.exchange(true);
    updateView();
    {
        // The masks that are off, read next, would hold the frame back.
        DraftOpenTimes::Scope timed(openTimes.get(), DraftOpenTimes::FrameWait);
        openTimes->waitForRenderPass(kFirstFrameWaitMs, &c->cancelLoad);
    }
    return !c->cancelLoad;
}

void OrvGLView::finishOpening_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    DrawData& second = d->autoDrawData;
    const int currentKey = c->params ? c->params->canvasKey : 0;
    if (c->glError == kGLOutOfMemory) {
        c->showProgress(100);
        c->errorMessage = orv::open::kGLOutOfMemory;
        return;
    }
    if (c->cancelLoad)
        return;
    // Shown layers have their active item already.
    if (!layersShown && !restoreActiveItem_called_by_iothread())
        return;
    DraftOpenTimes::Scope timed(openTimes.get(), DraftOpenTimes::Finish);

    // Every layer opened: the recorded edits the load read go where they
    // belong now, never for an opening that failed before.
    d->flushLoadedEdits();
    if (canDiscardWhenExit && c->layersDataUtil && !c->layersDataUtil->createRestorePoint())
        qCWarning(lcOrvView) << "no restore point for the draft" << d->getId();
    drawLineCount = second.drawlinecount();
    if (drawLineCount == 0)
        drawLineCount = countDrawLines(d->drawData, second, d->getFilePath(QStringLiteral("pdata.dat")));

    if (d->infoSnapshot().isautosave() || d->repairing || draftRepairing) {
        // Auto-saved and repaired drafts are rebuilt by replaying their
        // recorded actions; the rebuild's end tells the host.
        runOpenStep([this] { recoverDraftByReplay(); }, QStringLiteral("recoverDraft_called_by_iothread-7"));
        return;
    }

    if (c->actionManager)
        c->actionManager->restoreUndoRedo4Reopen(currentKey, &second);
    bool wigglyShort = false;
    if (!runOpenStep([this, currentKey, &wigglyShort] {
            restoreGroupExpandStates();
            if (wigglyDraft)
                wigglyShort = context->layerManager->getLayers(currentKey).size() < 3;
        }, QStringLiteral("recoverDraft_called_by_iothread-8")))
        return;
    if (wigglyShort)
        showToast(orv::open::kWigglyLayersMissing);

    if (!runOpenStep([this, currentKey] { freeRedoUndoCache(currentKey); }, QStringLiteral("freeRedoUndoCache")))
        return;
    // The user went back meanwhile: the draft stays unloaded.
    if (c->cancelLoad)
        return;
    c->showProgress(95);
    openTimes->markLoaded();
    draftLoaded.exchange(true);
    // The first frame of the draft is composed as soon as the render thread
    // is free, not at the host's next request.
    updateView();
}
