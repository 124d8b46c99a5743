// The rescue copy of a damaged draft, and where its reference images live.
#include "DraftEntity.h"

#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "OrvConstants.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kRescueRateType = 7;
const QString kSelectionPrefix = QStringLiteral("sellayer");

// The files of a layers folder, links left out. Sorted by name, so that a
// rescue numbers and stacks the layers the same way on every file system.
QStringList layerFolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
}

bool isLayerFile(const QString& name)
{
    return !name.endsWith(OrvConst::MaskFileSuffix, Qt::CaseSensitive)
        && !name.startsWith(kSelectionPrefix, Qt::CaseSensitive);
}

// The size in the header of the first layer file that has one; 0 by 0 when
// none has.
QSize firstLayerSize(const QString& folder, const QStringList& files)
{
    for (const QString& name : files) {
        if (!isLayerFile(name))
            continue;
        DraftIOHelpder reader;
        const bool isLayerPixelFile = reader.openForRead(QDir(folder).filePath(name)) == QLatin1String("orv");
        const QSize size = isLayerPixelFile ? QSize(reader.width(), reader.height()) : QSize();
        reader.close();
        if (size.width() > 0 || size.height() > 0)
            return size;
    }
    return {0, 0};
}

void resetToNewDraftInfo(ExportDraftInfo& info, int64_t now)
{
    const int32_t user = orv::drafts::currentUserId();
    info.set_createtime(std::to_string(now));
    info.set_modifytime(now);
    info.set_painttime(0);
    info.set_userid(user);
    info.set_ownerid(user);
    info.set_compresslayerdata(true);
    info.set_isexternal(true);
    info.set_compresslayertype(DraftEntity::kCompressLayerType);
    info.set_title(QStringLiteral("修复草稿").toStdString());
    info.set_ratetype(kRescueRateType);
    info.set_initratetype(kRescueRateType);
    info.set_paintver(DrawInfo::kPaintVer);
    info.set_hassetpiccount(true);
    info.set_syncpos(0);
    info.set_roomid(0);
    info.set_mpver(0);
    info.clear_storageid();
    info.set_wigglydraw(false);
}

} // namespace

QString DraftEntity::getReferImagePath(const QString& name)
{
    const QString folder = orv::paths::pathInsideFolder(orv::paths::referencesDir(), getId());
    if (folder.isEmpty()) {
        qCWarning(lcOrvDrafts) << "no reference folder for draft id" << getId();
        return {};
    }
    QDir().mkpath(folder);
    if (name.isEmpty())
        return folder;
    return orv::paths::pathInsideFolder(folder, name);
}

bool DraftEntity::hasRescuableLayers() const
{
    const QStringList files = layerFolderFiles(getFilePath(QStringLiteral("layers")));
    return std::any_of(files.begin(), files.end(), isLayerFile);
}

DraftEntity* DraftEntity::rescue()
{
    const QString sourceLayers = getFilePath(QStringLiteral("layers"));
    const QString id = newDraftId();
    DraftEntity* draft = withFolder(id, 2);
    if (!draft)
        return nullptr;
    auto fail = [draft](const char* why) -> DraftEntity* {
        qCWarning(lcOrvDrafts) << "rescue failed:" << why << draft->folderPath;
        FileHelper::deletePath(draft->folderPath);
        delete draft;
        return nullptr;
    };
    const QString layers = draft->getFilePath(QStringLiteral("layers"));
    if (!QFileInfo(sourceLayers).isDir() || !FileHelper::copyFolder(sourceLayers, layers))
        return fail("the layers folder cannot be copied");

    ExportDraftInfo info = infoSnapshot();
    info.set_foldername(id.toStdString());
    info.set_isexternal(true);
    info.set_recycletime(0);
    info.set_isautosave(false);
    info.set_title(info.title() + "-" + QStringLiteral("修复").toStdString());

    const QStringList files = layerFolderFiles(layers);
    if (info.canvaswidth() == 0 || info.canvasheight() == 0) {
        const QSize size = firstLayerSize(layers, files);
        info.set_canvaswidth(size.width());
        info.set_canvasheight(size.height());
        resetToNewDraftInfo(info, orv::drafts::nowMs());
    }
    draft->exportInfo = info;

    DrawData& record = draft->autoDrawData;
    record.set_v2data(true);
    record.set_bgcolor(-1);
    record.set_bgishide(false);
    MpLayers& key0 = (*record.mutable_mplayers())[0];
    for (int i = 0; i < files.size(); ++i) {
        const QString& name = files.at(i);
        if (!isLayerFile(name))
            continue;
        LayerInfo* layer = key0.add_layers();
        layer->set_id(name.toStdString());
        layer->set_name(QStringLiteral("图层%1").arg(i + 1).toStdString());
        layer->set_opacity(1.0f);
        layer->set_visible(true);
        layer->set_maskcreated(files.contains(name + OrvConst::MaskFileSuffix, Qt::CaseInsensitive));
    }

    if (!draft->saveInfo())
        return fail("info cannot be written");
    if (!FileHelper::writeToFile(draft->getFilePath(QStringLiteral("paint_as.dat")), &record))
        return fail("paint_as.dat cannot be written");
    const QString cover = getCoverPath();
    if (QFileInfo(cover).isFile() && !copyFileSafely(cover, draft->getCoverPath()))
        qCInfo(lcOrvDrafts) << "rescue could not copy the cover" << cover;
    return draft;
}
