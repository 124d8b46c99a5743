// Reading a draft's part files when the canvas view opens it.
#include "DraftEntity.h"

#include "DraftsLog.h"
#include "common/CommonHelpers.h"
#include "common/PdataHistory.h"
#include "common/PdataJournal.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

constexpr int kOldestAutoSaveVer = 46;

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// A document record is never written empty, so an empty file is one whose
// write was cut short; taken as a blank record it would let the next save
// and cleaning drop the draft's layers.
bool holdsData(const QString& path)
{
    return QFileInfo(path).size() > 0;
}

// The auto-save pair is flushed on copies: the host's getters read the
// auto-save record under the info lock meanwhile.
bool flushIntoPdata(DraftEntity& draft, bool autoSave)
{
    if (!autoSave)
        return addPaintDataToPDATA(draft.folderPath, draft.drawData, draft.brushData, false, &draft.pdataFlushed)
            != PdataFlushResult::Unchanged;
    DrawData record;
    {
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        record = draft.autoDrawData;
    }
    const PdataFlushResult result =
        addPaintDataToPDATA(draft.folderPath, record, draft.autoBrushData, true, &draft.pdataFlushed);
    std::lock_guard<std::mutex> lock(draft.infoMutex);
    draft.autoDrawData.Swap(&record);
    return result != PdataFlushResult::Unchanged;
}

// Layer files in the draft's "layers" folder that the record does not name
// (its layers and groups, with "_m" where a mask was made); the selection
// file is the view's own and not counted.
QSet<QString> layerFilesNotIn(const DrawData& record, const QString& layersFolder)
{
    QSet<QString> known;
    std::function<void(const LayerInfo&)> add = [&](const LayerInfo& info) {
        const QString id = QString::fromStdString(info.id());
        if (!id.isEmpty()) {
            known.insert(id);
            if (info.maskcreated())
                known.insert(id + QStringLiteral("_m"));
        }
        for (const LayerInfo& child : info.children())
            add(child);
    };
    for (const LayerInfo& info : record.layers())
        add(info);
    for (const auto& entry : record.mplayers())
        for (const LayerInfo& info : entry.second.layers())
            add(info);
    QSet<QString> unknown;
    const QStringList names =
        QDir(layersFolder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names) {
        if (!known.contains(name) && !name.contains(QStringLiteral("sellayer")))
            unknown.insert(name);
    }
    return unknown;
}

} // namespace

DraftLoadServices defaultDraftLoadServices()
{
    DraftLoadServices services;
    services.recoverPdataJournal = [](const QString& paintPath, const QString& brushPath, const QString& pdataPath) {
        return recoverPdataJournal(QStringList{paintPath, brushPath, pdataPath});
    };
    services.addPaintDataToPDATA = flushIntoPdata;
    services.countDrawLines = [](DraftEntity& draft) -> int64_t {
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        return countDrawLines(draft.drawData, draft.autoDrawData, draft.getFilePath(QStringLiteral("pdata.dat")));
    };
    return services;
}

void DraftEntity::takeLineCount(const DraftLoadServices& services)
{
    if (!services.countDrawLines)
        return;
    const int64_t lines = services.countDrawLines(*this);
    if (lines >= 0) {
        std::lock_guard<std::mutex> lock(infoMutex);
        autoDrawData.set_drawlinecount(int32_t(lines));
    }
}

void DraftEntity::flushLoadedEdits()
{
    const DraftLoadServices& services = draftLoadServices();
    const bool main = std::exchange(mainEditsToFlush, false);
    const bool autoSave = std::exchange(autoEditsToFlush, false);
    if (!services.addPaintDataToPDATA)
        return;
    bool changed = false;
    if (main)
        changed = services.addPaintDataToPDATA(*this, false);
    if (autoSave)
        changed = services.addPaintDataToPDATA(*this, true) || changed;
    // The count the load took stands while the flush changed nothing.
    if (main && !lineCountFromRecord && changed) {
        {
            std::lock_guard<std::mutex> lock(infoMutex);
            autoDrawData.set_drawlinecount(0);
        }
        takeLineCount(services);
    }
}

bool DraftEntity::load(bool allowPublished)
{
    const DraftLoadServices& services = draftLoadServices();
    const bool current = services.isCurrentPaintContext ? services.isCurrentPaintContext(paintContext)
                                                        : paintContext != nullptr;
    if (!current)
        return false;

    mainEditsToFlush = false;
    autoEditsToFlush = false;
    const QString pdata = getFilePath(QStringLiteral("pdata.dat"));
    bool recovered = true;
    for (const auto& [paint, brush] : {std::pair{"paint.dat", "brush.dat"}, std::pair{"paint_as.dat", "brush_as.dat"}}) {
        const QString paintPath = getFilePath(QLatin1String(paint));
        if (services.recoverPdataJournal)
            recovered = services.recoverPdataJournal(paintPath, getFilePath(QLatin1String(brush)), pdata);
        else
            recovered = !exists(paintPath + QStringLiteral(".pdata-transaction"));
        if (!recovered)
            break;
    }
    if (!recovered) {
        qCWarning(lcOrvDrafts) << "Cannot recover interrupted PDATA migration" << folderPath;
        return false;
    }

    // Each part file that is there but cannot be read is named in
    // unreadableParts and left on disk as it is; the other parts still load.
    for (const char* name :
         {"audio.dat", "paint.dat", "brush.dat", "personal.dat", "paint_as.dat", "brush_as.dat", "draft_log.dat"})
        unreadableParts.removeAll(QLatin1String(name));
    auto unreadable = [this](const char* name) {
        qCWarning(lcOrvDrafts) << "draft part unreadable, left as it is:" << getFilePath(QLatin1String(name));
        unreadableParts << QLatin1String(name);
    };

    treeFromOlderRecord = false;
    layerFilesOfUnreadRecord.clear();
    const bool replay = openMode == 3 || openMode == 4;
    readReferInfoFromDatabase();
    loadAllowPublished = allowPublished;
    hasAnimDataFile = QFileInfo(getFilePath(QStringLiteral("anim.dat"))).size() > 0;
    animDataLookedUp = true;

    const QString audioPath = getFilePath(QStringLiteral("audio.dat"));
    if (exists(audioPath)) {
        auto audio = std::make_unique<AudioData>();
        const bool read = parseProtoFromFile(*audio, audioPath);
        audioData = read ? std::move(audio) : nullptr;
        if (!read)
            unreadable("audio.dat");
    }

    // The main pair.
    drawData.Clear();
    brushData.Clear();
    bool mainLoaded = false;
    const QString paintPath = getFilePath(QStringLiteral("paint.dat"));
    if (exists(paintPath)) {
        mainLoaded = holdsData(paintPath) && readPaintData(drawData, paintPath, allowPublished);
        if (!mainLoaded)
            unreadable("paint.dat");
        const QString brushPath = getFilePath(QStringLiteral("brush.dat"));
        if (mainLoaded && exists(brushPath)) {
            mainLoaded = parseProtoFromFile(brushData, brushPath);
            if (!mainLoaded)
                unreadable("brush.dat");
        }
    }
    mainEditsToFlush = mainLoaded && !replay;

    const QString personalPath = getFilePath(QStringLiteral("personal.dat"));
    if (exists(personalPath) && !parseProtoFromFile(personalInfo, personalPath)) {
        personalInfo.Clear();
        unreadable("personal.dat");
    }

    // The auto-save pair, read into copies: the host's getters read the
    // auto-save record meanwhile.
    const ExportDraftInfo info = infoSnapshot();
    DrawData autoDraw;
    BrushData autoBrush;
    bool autoLoaded = false;
    bool autoPresent = false;
    if (info.paintver() > kOldestAutoSaveVer || allowPublished || info.isautosave()) {
        const QString autoPath = getFilePath(QStringLiteral("paint_as.dat"));
        autoPresent = exists(autoPath);
        autoLoaded = holdsData(autoPath) && parseProtoFromFile(autoDraw, autoPath);
        if (!autoLoaded && exists(autoPath))
            unreadable("paint_as.dat");
        const QString brushPath = getFilePath(QStringLiteral("brush_as.dat"));
        if (autoLoaded && exists(brushPath)) {
            autoLoaded = parseProtoFromFile(autoBrush, brushPath);
            if (!autoLoaded)
                unreadable("brush_as.dat");
        }
    }
    if (!autoLoaded) {
        autoDraw.Clear();
        autoBrush.Clear();
    }
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        autoDrawData.Swap(&autoDraw);
        autoBrushData.Swap(&autoBrush);
    }
    autoEditsToFlush = autoLoaded && !allowPublished && !info.isautosave();

    if (mainLoaded && !autoLoaded && autoPresent) {
        treeFromOlderRecord = true;
        layerFilesOfUnreadRecord = layerFilesNotIn(drawData, getFilePath(QStringLiteral("layers")));
        qCWarning(lcOrvDrafts) << "the tree comes from the older record pair; layer files it does not name are kept"
                               << folderPath << layerFilesOfUnreadRecord.size();
    }
    if (mainLoaded) {
        std::lock_guard<std::mutex> lock(infoMutex);
        if (!autoLoaded)
            copyDrawDataInfo(drawData, autoDrawData);
        if (!autoDrawData.v2data()) {
            autoDrawData.set_touguangtaiopacity(drawData.touguangtaiopacity());
            autoDrawData.set_touguangtaion(drawData.touguangtaion());
        }
    } else {
        drawData.Clear();
        brushData.Clear();
    }

    {
        std::lock_guard<std::mutex> lock(infoMutex);
        lineCountFromRecord = autoDrawData.drawlinecount() > 0;
    }
    takeLineCount(services);

    const QString logPath = getFilePath(QStringLiteral("draft_log.dat"));
    if (exists(logPath) && !parseProtoFromFile(draftLog, logPath)) {
        draftLog.Clear();
        unreadable("draft_log.dat");
    }
    if (!mainLoaded && !autoLoaded)
        qCWarning(lcOrvDrafts) << "no record pair of the draft could be read" << folderPath << unreadableParts;
    return mainLoaded || autoLoaded;
}
