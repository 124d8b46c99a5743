#include "DraftFiles.h"

#include "AudioAction.pb.h"
#include "BrushModel.pb.h"
#include "CommonLogging.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "LayerAction.pb.h"
#include "OrvConstants.h"
#include "PdataFile.h"
#include "RecordSchemas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <mutex>
#include <vector>

namespace {
using google::protobuf::Any;
using orv::schema::anyHolds;

const QString kSelectionLayerName = QStringLiteral("sellayer");
const QByteArray kSharedCopyMarker = QByteArrayLiteral("orvpubdraft");

template <class Action>
bool imageOf(const Any& edit, QString* name, int* type)
{
    if (!anyHolds(edit, Action::descriptor()->full_name()))
        return false;
    Action action;
    if (!edit.UnpackTo(&action))
        return false;
    *name = QString::fromStdString(action.imagepath());
    *type = action.type();
    return true;
}

// The edit inside a PaintMsg envelope, or the action itself.
const Any* unwrapped(const Any& action, PaintMsg& envelope)
{
    if (!anyHolds(action, PaintMsg::descriptor()->full_name()))
        return &action;
    if (!action.UnpackTo(&envelope) || !envelope.has_msg())
        return nullptr;
    return &envelope.msg();
}

// The photo an action places and its photo type.
bool referencedImage(const Any& action, QString* name, int* type)
{
    PaintMsg envelope;
    const Any* edit = unwrapped(action, envelope);
    if (!edit)
        return false;
    return imageOf<DeformationAction>(*edit, name, type) || imageOf<PlacePhotoAction>(*edit, name, type)
           || imageOf<PlacePhotoActionV2>(*edit, name, type) || imageOf<PlacePhotoActionV3>(*edit, name, type);
}

// "audioFileName" of the slice in an audio-slice action's JSON; empty for
// anything else, and for a name with a path separator.
QString audioFileNameFromSliceJson(const Any& action)
{
    PaintMsg envelope;
    const Any* edit = unwrapped(action, envelope);
    BaseAction base;
    if (!edit || !anyHolds(*edit, BaseAction::descriptor()->full_name()) || !edit->UnpackTo(&base)
        || base.actiontype() != 1)
        return {};
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(base.actionjson())).object();
    QJsonObject slice = json.value(QStringLiteral("newSlice")).toObject();
    if (slice.isEmpty())
        slice = json.value(QStringLiteral("oldSlice")).toObject();
    const QString name = slice.value(QStringLiteral("audioFileName")).toString();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return name;
}

QString bareName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName();
}

bool isUserFile(const std::string& path)
{
    return !path.empty() && !orv::paths::isResourcePathOrBrushKey(QString::fromStdString(path));
}

void addOnce(QStringList& names, const QString& name)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

void addBrushTextures(const Brush& brush, QStringList& names)
{
    if (brush.usetex() && isUserFile(brush.texpath()))
        addOnce(names, bareName(brush.texpath()));
    if (brush.useshape() && isUserFile(brush.masktexpath()))
        addOnce(names, bareName(brush.masktexpath()));
}

void addTextures(const google::protobuf::Map<std::string, BrushInfo>& infos, QStringList& names)
{
    for (const auto& entry : infos) {
        const Brush& brush = entry.second.brush();
        addBrushTextures(brush, names);
        if (brush.usedualbrush())
            addBrushTextures(brush.dualbrush(), names);
        if (!brush.nousestroke())
            addBrushTextures(brush.strokebrush(), names);
    }
}

// The names of the photos and audio files an action uses.
struct ResourceNames {
    QStringList photos;
    QStringList audios;
    QStringList textures;

    void addAction(const Any& action)
    {
        QString name;
        int type = 0;
        if (referencedImage(action, &name, &type))
            addOnce(photos, bareName(name.toStdString()));
        addOnce(audios, audioFileNameFromSliceJson(action));
    }
    template <class List>
    void addActions(const List& actions)
    {
        for (const Any& action : actions)
            addAction(action);
    }
    // Depth first: each fragment's action, then its sub-fragments.
    void collectFragmentActions(const ActionFragmentProto& fragment)
    {
        if (fragment.has_action())
            addAction(fragment.action());
        for (const ActionFragmentProto& sub : fragment.subactionfragments())
            collectFragmentActions(sub);
    }
    void addReopenHistory(const DrawData& record)
    {
        if (!record.has_afundoredo4reopen())
            return;
        const ActionFragmentProtoUndoRedo4Reopen& history = record.afundoredo4reopen();
        // Every list: a photo of a step that can be undone or that cannot
        // is as much in use as one of a step that can be redone.
        for (const auto* list : {&history.undoactions(), &history.canundoactions(), &history.notcanundoactions()}) {
            for (const ActionFragmentProto& fragment : *list)
                collectFragmentActions(fragment);
        }
    }
};

// Layer file names the record still needs: every layer and group id of the
// plain list and of every canvas key, with "_m" where a mask was made.
void addLayerFiles(const LayerInfo& info, QSet<QString>& names)
{
    const QString id = QString::fromStdString(info.id());
    if (!id.isEmpty()) {
        names.insert(id);
        if (info.maskcreated())
            names.insert(id + OrvConst::MaskFileSuffix);
    }
    for (const LayerInfo& child : info.children())
        addLayerFiles(child, names);
}

QSet<QString> recordLayerFiles(const DrawData& record)
{
    QSet<QString> names;
    for (const LayerInfo& info : record.layers())
        addLayerFiles(info, names);
    for (const auto& entry : record.mplayers()) {
        for (const LayerInfo& info : entry.second.layers())
            addLayerFiles(info, names);
    }
    return names;
}

QStringList entriesOf(const QString& folder, QDir::Filters kinds)
{
    return QDir(folder).entryList(kinds | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
}

void deleteEntriesNotIn(const QString& folder, const QStringList& entries, const QStringList& keep)
{
    for (const QString& name : entries) {
        if (!keep.contains(name))
            FileHelper::deletePath(folder + QLatin1Char('/') + name);
    }
}

// A missing file is an empty history; false only for a damaged record.
bool readPdata(const QString& path, const std::function<void(const PaintPDATA&)>& visit)
{
    PdataFile file(path);
    file.openForRead();
    PdataRecord record;
    while (file.readNext(record))
        visit(record.data);
    return !file.hasError();
}

bool copyInto(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}
} // namespace

void clearNoUseDraftFiles(DraftEntity& draft, const OrvRect& selectionRect, const LayerFileHeld& frameClipboardHolds)
{
    DraftEntity* entity = &draft;
    if (entity->folderPath.isEmpty())
        return;

    QSet<QString> layerFiles;
    ResourceNames used;
    QStringList sliceAudios;
    {
        std::lock_guard<std::mutex> lock(entity->infoMutex);
        layerFiles = recordLayerFiles(entity->autoDrawData);
        // Files the unread newer record may name stay with it.
        layerFiles.unite(entity->layerFilesOfUnreadRecord);
        used.addActions(entity->autoDrawData.allactions());
        used.addActions(entity->autoDrawData.redoundoactions());
        used.addReopenHistory(entity->autoDrawData);
        used.addActions(entity->drawData.allactions());
        used.addActions(entity->drawData.redoundoactions());
        used.addReopenHistory(entity->drawData);
        addTextures(entity->autoBrushData.brushinfos(), used.textures);
        addTextures(entity->brushData.brushinfos(), used.textures);
        // The slices of the draft name their audio files too.
        if (entity->audioData) {
            for (const AudioTrackSliceModel& slice : entity->audioData->audiotracksliceinfos())
                addOnce(sliceAudios, QString::fromStdString(slice.audiofilename()));
        }
    }

    // Layer files.
    const QString layers = entity->getLayersDirPath();
    const bool selectionShown = !selectionRect.isEmpty();
    for (const QString& name : entriesOf(layers, QDir::Files)) {
        if (layerFiles.contains(name))
            continue;
        if (name.contains(kSelectionLayerName) ? selectionShown
                                               : frameClipboardHolds && frameClipboardHolds(name))
            continue;
        FileHelper::deletePath(layers + QLatin1Char('/') + name);
    }

    // Resource folders. While the newer record could not be read, what only
    // its actions name is unknown here.
    if (entity->treeFromOlderRecord) {
        qCWarning(lcOrvCommon).noquote() << "clearNoUseFiles skip resource cleanup: the newest record was not read"
                                         << entity->folderPath;
        return;
    }
    const QString photos = entity->getPhotosDirPath();
    const QString textures = entity->getTexturesDirPath();
    const QString audios = entity->getFilePath(QStringLiteral("audios"));
    const QStringList photoEntries = entriesOf(photos, QDir::Files | QDir::Dirs);
    const QStringList textureEntries = entriesOf(textures, QDir::Files | QDir::Dirs);
    const QStringList audioEntries = entriesOf(audios, QDir::Files | QDir::Dirs);
    const bool audioCleaning = entity->animController != nullptr && !audioEntries.isEmpty();
    const bool actionNames = !photoEntries.isEmpty() || audioCleaning;
    if (!actionNames && textureEntries.isEmpty())
        return;

    const QString pdataPath = entity->getFilePath(QStringLiteral("pdata.dat"));
    const bool pdataWhole = readPdata(pdataPath, [&](const PaintPDATA& record) {
        if (actionNames)
            used.addActions(record.actions());
        if (!textureEntries.isEmpty())
            addTextures(record.brushinfos(), used.textures);
    });
    if (!pdataWhole) {
        qCWarning(lcOrvCommon).noquote() << "clearNoUseFiles skip resource cleanup: invalid PDATA" << pdataPath;
        return;
    }
    if (actionNames) {
        deleteEntriesNotIn(photos, photoEntries, used.photos);
        if (audioCleaning)
            deleteEntriesNotIn(audios, audioEntries, used.audios + sliceAudios);
    }
    if (!textureEntries.isEmpty())
        deleteEntriesNotIn(textures, textureEntries, used.textures);
}

void collectReferencedDraftFiles(DraftEntity& draft, const std::vector<Any>& undoActions, QStringList& photoType0,
                                 QStringList& photoType1)
{
    DraftEntity* entity = &draft;
    if (entity->folderPath.isEmpty())
        return;
    const QString photos = entity->getPhotosDirPath();
    auto add = [&](const Any& action) {
        QString name;
        int type = 0;
        if (!referencedImage(action, &name, &type) || (type != 0 && type != 1))
            return;
        // Image names come from records; a name that leaves "photos" names
        // no photo of this draft.
        const QString path = orv::paths::pathInsideFolder(photos, name);
        if (path.isEmpty())
            return;
        (type == 0 ? photoType0 : photoType1).append(path);
    };
    {
        std::lock_guard<std::mutex> lock(entity->infoMutex);
        for (const Any& action : entity->autoDrawData.allactions())
            add(action);
        for (const Any& action : entity->drawData.allactions())
            add(action);
    }
    for (const Any& action : undoActions)
        add(action);
    readPdata(entity->getFilePath(QStringLiteral("pdata.dat")), [&](const PaintPDATA& record) {
        for (const Any& action : record.actions())
            add(action);
    });
}

QStringList draftFilesForShare(DraftEntity& draft, bool autoSaveOnly)
{
    DraftEntity* entity = &draft;
    if (entity->folderPath.isEmpty())
        return {};
    const QString folder = orv::paths::genNewTmpFilePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcOrvCommon).noquote() << "Failed to create cache directory:" << QFileInfo(folder).absoluteFilePath();
        return {};
    }
    auto draftFile = [entity](const char* name) { return entity->getFilePath(QString::fromLatin1(name)); };
    auto copyFile = [&folder](const char* name) { return folder + QLatin1Char('/') + QString::fromLatin1(name); };

    QStringList list;
    if (autoSaveOnly) {
        copyInto(draftFile("paint_as.dat"), copyFile("paint.dat"));
        copyInto(draftFile("brush_as.dat"), copyFile("brush.dat"));
        return {copyFile("paint.dat"), copyFile("brush.dat")};
    }

    for (const char* name : {"paint.dat", "pdata.dat", "brush.dat"})
        QFile::remove(copyFile(name));
    bool mainFiles = false;
    {
        std::lock_guard<std::mutex> lock(entity->infoMutex);
        mainFiles = entity->drawData.allactions_size() > 0;
        if (mainFiles)
            DraftEntity::copyDrawDataInfo(entity->autoDrawData, entity->drawData);
    }
    const QString paint = copyFile("paint.dat");
    if (copyInto(draftFile(mainFiles ? "paint.dat" : "paint_as.dat"), paint)) {
        QFile copy(paint);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Append) || copy.write(kSharedCopyMarker) != kSharedCopyMarker.size())
            qCWarning(lcOrvCommon) << "draftFilesForShare marker not written" << paint;
    }
    list.append(paint);
    if (FileHelper::isFileExists(draftFile("pdata.dat"))) {
        copyInto(draftFile("pdata.dat"), copyFile("pdata.dat"));
        list.append(copyFile("pdata.dat"));
    }
    copyInto(draftFile(mainFiles ? "brush.dat" : "brush_as.dat"), copyFile("brush.dat"));
    list.append(copyFile("brush.dat"));
    if (mainFiles) {
        for (const char* name : {"paint_as.dat", "brush_as.dat"}) {
            copyInto(draftFile(name), copyFile(name));
            list.append(copyFile(name));
        }
    }
    return list;
}
