#include "DraftEntity.h"

#include "BackgroundPaper.h"
#include "Database.h"
#include "DraftManager.h"
#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "EngineTexts.h"
#include "common/CommonHelpers.h"
#include "common/FileHelper.h"
#include "common/PdataJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <climits>

namespace {

constexpr int kDefaultPpi = 300;
constexpr int64_t kOldestValidTimeMs = 1420070400000; // 2015-01-01 00:00 UTC
const QByteArray kPublishedMarker = QByteArrayLiteral("orvpubdraft");

int64_t parseCreateTime(const std::string& text)
{
    bool ok = false;
    const qint64 value = QString::fromStdString(text).toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

DraftLoadServices& draftLoadServices()
{
    static DraftLoadServices services = defaultDraftLoadServices();
    return services;
}

DraftEntity::DraftEntity() = default;

QString DraftEntity::newDraftId()
{
    return QStringLiteral("OrvinaPRO_") + QUuid::createUuid().toString(QUuid::Id128).toLower();
}

DraftEntity* DraftEntity::withFolder(const QString& id, int mode)
{
    const QString folder = orv::paths::isPlainFileName(id) ? orv::paths::pathInsideFolder(orv::paths::draftsDir(), id)
                                                           : QString();
    if (folder.isEmpty()) {
        qCWarning(lcOrvDrafts) << "draft id refused: not a folder name inside drafts" << id;
        return nullptr;
    }
    auto* draft = new DraftEntity();
    draft->openMode = mode;
    draft->folderPath = folder;
    return draft;
}

DraftEntity* DraftEntity::createNew(const NewDraftParams& params)
{
    const QString id = newDraftId();
    DraftEntity* draft = withFolder(id, 1);
    if (!draft)
        return nullptr;
    if (!QDir().mkpath(draft->folderPath)) {
        qCWarning(lcOrvDrafts) << "createNew cannot make the draft folder" << draft->folderPath;
        delete draft;
        return nullptr;
    }
    draft->isNewDraft = true;

    const int64_t now = orv::drafts::nowMs();
    const int32_t user = orv::drafts::currentUserId();
    ExportDraftInfo& info = draft->exportInfo;
    info.set_foldername(id.toStdString());
    info.set_createtime(std::to_string(now));
    info.set_modifytime(now);
    info.set_painttime(0);
    info.set_userid(user);
    info.set_ownerid(user);
    info.set_compresslayerdata(true);
    info.set_isexternal(true);
    info.set_compresslayertype(kCompressLayerType);
    info.set_title((params.title.isEmpty() ? QStringLiteral("未命名画布") : params.title).toStdString());
    info.set_ratetype(DrawData::SELF_DEFINE);
    info.set_initratetype(DrawData::SELF_DEFINE);
    info.set_paintver(kPaintVer);
    info.set_impver(kPaintVer);
    info.set_hassetpiccount(true);
    info.set_syncpos(0);
    info.set_roomid(0);
    info.set_mpver(0);
    info.clear_storageid();
    info.set_wigglydraw(params.wigglyDraw);

    draft->initRecords();
    draft->isAnimDraft = params.isAnimDraft;
    draft->animFrameRate = params.animFrameRate;
    draft->animTimeSec = params.animTimeSec;

    auto source = [](const QString& path) { return orv::paths::resolveReferPath(orv::paths::urlToLocalPath(path)); };
    DrawData& as = draft->autoDrawData;
    if (!params.createFromPsd.isEmpty()) {
        draft->createFromPsdPath = source(params.createFromPsd);
    } else if (!params.createFromGif.isEmpty()) {
        draft->createFromGifPath = source(params.createFromGif);
    } else if (!params.createFromImages.isEmpty()) {
        draft->createFromImagePath = source(params.createFromImages.first());
    } else {
        info.set_initcanvaswidth(params.width);
        info.set_coverwidth(params.width);
        info.set_canvaswidth(params.width);
        info.set_initcanvasheight(params.height);
        info.set_coverheight(params.height);
        info.set_canvasheight(params.height);
        as.set_initcanvaswidth(params.width);
        as.set_initcanvasheight(params.height);
        as.set_canvaswidth(params.width);
        as.set_canvasheight(params.height);
        as.set_wigglydraw(params.wigglyDraw);
        as.set_colorspace(params.colorSpace.toStdString());
    }
    as.set_initratetype(DrawData::SELF_DEFINE);
    as.set_pixelcanvas(params.type == 1);
    as.set_ppi(params.ppi);
    if (!params.colorSpace.isEmpty())
        as.set_colorspace(params.colorSpace.toStdString());
    if (params.backgroundIndex > 0)
        draft->setBgPaper(backgroundPaperByIndex(params.backgroundIndex));
    return draft;
}

DraftEntity* DraftEntity::fromFolderInfo(const QString& folderName, const ExportDraftInfo& info,
                                         const QString& stagedFolder)
{
    DraftEntity* draft = withFolder(folderName, 2);
    if (!draft)
        return nullptr;
    if (!stagedFolder.isEmpty())
        draft->folderPath = stagedFolder;
    ExportDraftInfo& own = draft->exportInfo;
    own = info;
    own.set_foldername(folderName.toStdString());
    own.set_isexternal(true);
    own.set_recycletime(0);
    const int64_t now = orv::drafts::nowMs();
    if (own.modifytime() < kOldestValidTimeMs)
        own.set_modifytime(now);
    if (parseCreateTime(own.createtime()) < kOldestValidTimeMs)
        own.set_createtime(std::to_string(now));
    draft->initRecords();
    if (!draft->saveInfo())
        qCInfo(lcOrvDrafts) << "fromFolderInfo could not write info" << draft->folderPath;
    return draft;
}

DraftEntity* DraftEntity::fromDatabase(const QString& id, const QByteArray& params)
{
    ExportDraftInfo info;
    if (!info.ParseFromArray(params.constData(), int(params.size()))) {
        qCInfo(lcOrvDrafts) << "fromDatabase record does not parse" << id;
        return nullptr;
    }
    DraftEntity* draft = withFolder(id, 2);
    if (!draft)
        return nullptr;
    draft->exportInfo.Swap(&info);
    draft->exportInfo.set_foldername(id.toStdString());
    draft->exportInfo.set_isexternal(true);
    draft->initRecords();
    return draft;
}

DraftEntity* DraftEntity::cloneDraft(DraftEntity* source, QString name, const QSet<QString>& layerFilesLeftOut)
{
    if (!source || !QFileInfo(source->folderPath).isDir()) {
        qCInfo(lcOrvDrafts) << "cloneDraft error no source folder";
        return nullptr;
    }
    const QString id = newDraftId();
    DraftEntity* draft = withFolder(id, 2);
    if (!draft)
        return nullptr;
    const QString sourceLayers = QFileInfo(source->getFilePath(QStringLiteral("layers"))).absoluteFilePath();
    const auto leftOut = [&](const QString& path) {
        const QFileInfo file(path);
        return file.absolutePath() == sourceLayers && layerFilesLeftOut.contains(file.fileName());
    };
    if (!FileHelper::copyFolder(source->folderPath, draft->folderPath,
                                layerFilesLeftOut.isEmpty() ? std::function<bool(const QString&)>() : leftOut)) {
        FileHelper::deletePath(draft->folderPath);
        qCInfo(lcOrvDrafts) << "cloneDraft error copyFolder fail";
        delete draft;
        return nullptr;
    }
    ExportDraftInfo info = source->infoSnapshot();
    info.set_foldername(id.toStdString());
    info.set_isexternal(true);
    info.set_recycletime(0);
    if (name.isEmpty()) {
        const QString title = QString::fromStdString(info.title());
        const QString suffix = __R__::__string__[__R__::COPY_SUFFIX];
        name = title.isEmpty() ? suffix : QStringLiteral("%1-%2").arg(title, suffix);
    }
    info.set_title(name.toStdString());
    draft->exportInfo = info;
    // The copied info still names the source; a copy that keeps it would
    // be adopted as the source later.
    if (!FileHelper::writeToFile(draft->getFilePath(QStringLiteral("info")), &draft->exportInfo)) {
        qCInfo(lcOrvDrafts) << "cloneDraft error info write fail" << draft->folderPath;
        FileHelper::deletePath(draft->folderPath);
        delete draft;
        return nullptr;
    }
    draft->initRecords();
    return draft;
}

void DraftEntity::initRecords()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    for (DrawData* record : {&autoDrawData, &drawData}) {
        record->set_bgcolor(-1);
        record->clear_device();
        record->set_hassetpiccount(exportInfo.hassetpiccount());
        record->set_createver(kPaintVer);
        record->mutable_bgpaperdata()->Clear();
        record->mutable_bgpaperdata()->set_index(0);
    }
}

void DraftEntity::copyDrawDataInfo(const DrawData& from, DrawData& to)
{
    DrawData merged(from);
    // Lists, layers and per-save state stay those of the destination.
    merged.mutable_allactions()->Swap(to.mutable_allactions());
    merged.mutable_layers()->Swap(to.mutable_layers());
    merged.mutable_redoundoactions()->Swap(to.mutable_redoundoactions());
    if (to.has_gifallframedata())
        merged.mutable_gifallframedata()->Swap(to.mutable_gifallframedata());
    else
        merged.clear_gifallframedata();
    if (to.has_afundoredo4reopen())
        merged.mutable_afundoredo4reopen()->Swap(to.mutable_afundoredo4reopen());
    else
        merged.clear_afundoredo4reopen();
    merged.set_v2data(to.v2data());
    merged.set_drawlinecount(to.drawlinecount());
    merged.set_coversaved(to.coversaved());

    merged.mutable_bgpaperdata(); // always present, default when the source has none
    merged.mutable_d3info();
    if (!from.has_mirrorinfo() && to.has_mirrorinfo())
        merged.mutable_mirrorinfo()->Swap(to.mutable_mirrorinfo());
    // Map entries of the destination that the source lacks are kept.
    for (const auto& [key, value] : to.mplayers())
        if (!merged.mplayers().count(key))
            (*merged.mutable_mplayers())[key] = value;
    for (const auto& [key, value] : to.users())
        if (!merged.users().count(key))
            (*merged.mutable_users())[key] = value;
    for (const auto& [key, value] : to.receivenumbers())
        if (!merged.receivenumbers().count(key))
            (*merged.mutable_receivenumbers())[key] = value;
    to.Swap(&merged);
}

bool DraftEntity::copyFileSafely(const QString& from, const QString& to)
{
    return ::copyFileSafely(from, to);
}

bool DraftEntity::readPaintData(DrawData& record, const QString& path, bool allowPublished)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    bool published = false;
    if (size > kPublishedMarker.size() && file.seek(size - kPublishedMarker.size()))
        published = file.read(kPublishedMarker.size()) == kPublishedMarker;
    if (!published) {
        file.close();
        return parseProtoFromFile(record, path);
    }
    const qint64 length = size - kPublishedMarker.size();
    if (!allowPublished || length > INT_MAX)
        return false;
    if (!file.seek(0))
        return false;
    const QByteArray bytes = file.read(length);
    record.Clear();
    if (bytes.size() != length || !record.ParseFromArray(bytes.constData(), int(bytes.size()))) {
        qCInfo(lcOrvDrafts) << "parseProtoFromFile fail" << path;
        return false;
    }
    return true;
}

QByteArray DraftEntity::infoToBytes() const
{
    const ExportDraftInfo info = infoSnapshot();
    QByteArray bytes(int(info.ByteSizeLong()), Qt::Uninitialized);
    info.SerializeToArray(bytes.data(), int(bytes.size()));
    return bytes;
}

bool DraftEntity::hasNoPaintData() const
{
    for (const char* name : {"paint.dat", "brush.dat", "paint_as.dat", "brush_as.dat"})
        if (QFileInfo::exists(getFilePath(QLatin1String(name))))
            return false;
    return true;
}

QString DraftEntity::getParentFolderId() const
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return QString::fromStdString(exportInfo.parentfolderid());
}

ExportDraftInfo DraftEntity::infoSnapshot() const
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo;
}

void DraftEntity::editInfo(const std::function<void(ExportDraftInfo&)>& change)
{
    std::lock_guard<std::mutex> lock(infoMutex);
    change(exportInfo);
}

void DraftEntity::readReferInfoFromDatabase()
{
    const QString id = getId();
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        if (!referInfo.referImages.isEmpty())
            return;
    }
    const QString text = Database::getInstance()->getKeyValue(id + QStringLiteral("_refer_info"));
    if (text.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject() || doc.object().isEmpty())
        return;
    const QJsonObject o = doc.object();
    auto flag = [&o](const char* key) { return o.value(QLatin1String(key)).toBool(false); };
    std::lock_guard<std::mutex> lock(infoMutex);
    referInfo.openRefer = flag("openRefer");
    referInfo.switchImage = flag("switchImage");
    referInfo.referCanvasNoColor = flag("referCanvasNoColor");
    referInfo.referCanvasHoriFlip = flag("referCanvasHoriFlip");
    referInfo.referImageNoColor = flag("referImageNoColor");
    referInfo.referImageallowRot = flag("referImageallowRot");
    referInfo.referImageHoriFlip = flag("referImageHoriFlip");
    for (const QJsonValue& image : o.value(QLatin1String("referImages")).toArray())
        referInfo.referImages << image.toString();
}

void DraftEntity::writeReferInfo2Database()
{
    QJsonObject o;
    QString key;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        o.insert(QLatin1String("openRefer"), referInfo.openRefer);
        o.insert(QLatin1String("switchImage"), referInfo.switchImage);
        o.insert(QLatin1String("referCanvasNoColor"), referInfo.referCanvasNoColor);
        o.insert(QLatin1String("referCanvasHoriFlip"), referInfo.referCanvasHoriFlip);
        o.insert(QLatin1String("referImages"), QJsonArray::fromStringList(referInfo.referImages));
        o.insert(QLatin1String("referImageNoColor"), referInfo.referImageNoColor);
        o.insert(QLatin1String("referImageallowRot"), referInfo.referImageallowRot);
        o.insert(QLatin1String("referImageHoriFlip"), referInfo.referImageHoriFlip);
        key = QString::fromStdString(exportInfo.foldername()) + QStringLiteral("_refer_info");
    }
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    orv::drafts::postGlobalIo(0, [key, text] { Database::getInstance()->setKeyValue(key, text); });
}

QString DraftEntity::getId()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return QString::fromStdString(exportInfo.foldername());
}

int64_t DraftEntity::getCreateTime()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return parseCreateTime(exportInfo.createtime());
}

int64_t DraftEntity::getModifyTime()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.modifytime();
}

int64_t DraftEntity::getPaintTime()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.painttime();
}

int64_t DraftEntity::getRecycleTime()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.recycletime();
}

int64_t DraftEntity::getLineCount()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return autoDrawData.drawlinecount();
}

int DraftEntity::getPicCount()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.piccount();
}

QString DraftEntity::getName()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return QString::fromStdString(exportInfo.title());
}

void DraftEntity::setName(QString name)
{
    if (name.isEmpty())
        return;
    editInfo([&name](ExportDraftInfo& info) { info.set_title(name.toStdString()); });
    saveInfo();
    Database::getInstance()->addOrUpdateDraft(this, nullptr);
}

int64_t DraftEntity::getSize()
{
    return FileHelper::pathBytes(folderPath);
}

int DraftEntity::getPpi()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    if (autoDrawData.ppi() == 0)
        autoDrawData.set_ppi(kDefaultPpi);
    return autoDrawData.ppi();
}

int DraftEntity::getCanvasWidth()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.canvaswidth();
}

int DraftEntity::getCanvasHeight()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.canvasheight();
}

QString DraftEntity::getCoverPath()
{
    return getFilePath(QStringLiteral("cover"));
}

int DraftEntity::getCoverWidth()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.coverwidth();
}

int DraftEntity::getCoverHeight()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.coverheight();
}

ReferInfo DraftEntity::getReferInfo()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return referInfo;
}

void DraftEntity::setReferOpen(bool openRefer, bool switchImage)
{
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        referInfo.openRefer = openRefer;
        referInfo.switchImage = switchImage;
    }
    writeReferInfo2Database();
}

QString DraftEntity::getPath()
{
    return folderPath;
}

bool DraftEntity::isAutoSave()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.isautosave();
}

int DraftEntity::getOwnerId()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.ownerid();
}

OrvFolder* DraftEntity::getParentFolder()
{
    const ExportDraftInfo info = infoSnapshot();
    DraftManager* manager = DraftManager::getInstance();
    if (OrvFolder* folder = manager->getFolderById(QString::fromStdString(info.parentfolderid())))
        return folder;
    return info.recycletime() > 0 ? manager->getRecyclebinRoot() : manager->getRootFolder();
}

bool DraftEntity::isTouguangtaiOn()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return autoDrawData.touguangtaion();
}

bool DraftEntity::isWigglyDraw()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return exportInfo.wigglydraw();
}

bool DraftEntity::isAnimPro()
{
    return isAnimDraft || isFile(getFilePath(QStringLiteral("anim.dat")))
        || isFile(getFilePath(QStringLiteral("animTmp.dat"))) || hasAnimDataFile;
}

QPair<int, QString> DraftEntity::getOrigin()
{
    return {originKind, originText};
}

QString DraftEntity::getColorSpace()
{
    std::lock_guard<std::mutex> lock(infoMutex);
    return QString::fromStdString(autoDrawData.colorspace());
}
