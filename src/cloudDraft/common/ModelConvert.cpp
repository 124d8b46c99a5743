#include "cloudDraft/common/ModelConvert.h"

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/ResultBase.h"
#include "component/DraftFolderModel.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTime>

#include <limits>
#include <map>

namespace orv::app {

namespace {

constexpr qint64 kMcNotWhole = std::numeric_limits<qint64>::min();

// A JSON number with a whole value that fits qint64; kMcNotWhole otherwise.
// (The sentinel itself is never a value the server sends.)
qint64 mcWhole64(const QJsonValue& v)
{
    if (!v.isDouble())
        return kMcNotWhole;
    return v.toInteger(kMcNotWhole);
}

bool mcFits32(qint64 v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

bool mcAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Why a reply's "data" is not the object it must be.
QString mcNotAnObject(const QJsonValue& data)
{
    return QStringLiteral("reply field data: %1").arg(mcAbsent(data) ? "missing" : "expected an object");
}

// Reads fields by the lenient rules (a wrong value reads as 0 or empty) and
// notes the first required field that is missing or of the wrong type.
class McReader {
public:
    QString error;

    bool ok() const { return error.isEmpty(); }

    void fail(const QString& path, const char* what)
    {
        if (error.isEmpty())
            error = QStringLiteral("reply field %1: %2").arg(path, QLatin1String(what));
    }

    qint64 int64(const QJsonObject& o, const QString& key, const QString& path, bool required)
    {
        const QJsonValue v = o.value(key);
        const qint64 i = mcWhole64(v);
        if (i != kMcNotWhole)
            return i;
        if (required)
            fail(path + key, mcAbsent(v) ? "missing" : "expected a whole number");
        return 0;
    }

    int int32(const QJsonObject& o, const QString& key, const QString& path, bool required)
    {
        const QJsonValue v = o.value(key);
        const qint64 i = mcWhole64(v);
        if (i != kMcNotWhole && mcFits32(i))
            return int(i);
        if (required)
            fail(path + key, mcAbsent(v) ? "missing" : "expected a whole 32-bit number");
        return 0;
    }

    QString text(const QJsonObject& o, const QString& key, const QString& path, bool required)
    {
        const QJsonValue v = o.value(key);
        if (v.isString())
            return v.toString();
        if (required)
            fail(path + key, mcAbsent(v) ? "missing" : "expected a string");
        return {};
    }
};

const QString kMcData = QStringLiteral("data");

QString mcCompact(const QJsonValue& v)
{
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

QJsonObject mcFileJson(const CloudDraftFile* f)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), f->getId());
    o.insert(QStringLiteral("userId"), f->getUserId());
    o.insert(QStringLiteral("draftId"), f->getDraftId());
    o.insert(QStringLiteral("md5"), f->getMd5());
    o.insert(QStringLiteral("fileLength"), f->getFileLength());
    o.insert(QStringLiteral("localPath"), f->getLocalPath());
    o.insert(QStringLiteral("cloudPath"), f->getCloudPath());
    return o;
}

QJsonObject mcFolderJson(const CloudDraftFolder* f)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), f->getId());
    o.insert(QStringLiteral("parentId"), f->getParentId());
    o.insert(QStringLiteral("name"), f->getName());
    o.insert(QStringLiteral("recycleId"), f->getRecycleId());
    o.insert(QStringLiteral("remoteId"), f->getRemoteId());
    o.insert(QStringLiteral("remoteParentId"), f->getRemoteParentId());
    o.insert(QStringLiteral("createTime"), f->getCreateTime());
    o.insert(QStringLiteral("modifyTime"), f->getModifyTime());
    o.insert(QStringLiteral("recycleTime"), f->getRecycleTime());
    o.insert(QStringLiteral("version"), f->getVersion());
    o.insert(QStringLiteral("userId"), f->getUserId());
    o.insert(QStringLiteral("isShow"), f->getIsShow());
    o.insert(QStringLiteral("isDelete"), f->getIsDelete());
    return o;
}

QJsonObject mcDraftJson(const CloudDraft* d)
{
    QJsonObject o;
    o.insert(QStringLiteral("draftId"), d->getDraftId());
    o.insert(QStringLiteral("title"), d->getTitle());
    o.insert(QStringLiteral("cover"), d->getCover());
    o.insert(QStringLiteral("parentId"), d->getParentId());
    o.insert(QStringLiteral("recycleId"), d->getRecycleId());
    o.insert(QStringLiteral("downloadCloudFileList"), d->getDownloadCloudFileList());
    o.insert(QStringLiteral("remoteDraftId"), d->getRemoteDraftId());
    o.insert(QStringLiteral("remoteParentId"), d->getRemoteParentId());
    o.insert(QStringLiteral("version"), d->getVersion());
    o.insert(QStringLiteral("fileSize"), d->getFileSize());
    o.insert(QStringLiteral("createTime"), d->getCreateTime());
    o.insert(QStringLiteral("modifyTime"), d->getModifyTime());
    o.insert(QStringLiteral("updateTime"), d->getUpdateTime());
    o.insert(QStringLiteral("recycleTime"), d->getRecycleTime());
    o.insert(QStringLiteral("localVersion"), d->getLocalVersion());
    o.insert(QStringLiteral("uploadVersion"), d->getUploadVersion());
    o.insert(QStringLiteral("downloadVersion"), d->getDownloadVersion());
    o.insert(QStringLiteral("userId"), d->getUserId());
    o.insert(QStringLiteral("height"), d->getHeight());
    o.insert(QStringLiteral("width"), d->getWidth());
    o.insert(QStringLiteral("draftType"), d->getDraftType());
    o.insert(QStringLiteral("isDelete"), d->getIsDelete());
    return o;
}

// The top level of a reply: the envelope read into result, the object
// returned. ok is false when the text is no JSON object or has no whole
// "status"; result then says why.
QJsonObject mcEnvelope(const QString& json, ResultBase* result, bool* ok)
{
    *ok = false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result->setStatus(0);
        result->setMsg(error.error != QJsonParseError::NoError
                           ? QStringLiteral("reply is not JSON: %1").arg(error.errorString())
                           : QStringLiteral("reply is not a JSON object"));
        return {};
    }
    const QJsonObject o = doc.object();
    McReader reader;
    const int status = reader.int32(o, QStringLiteral("status"), QString(), true);
    const QString msg = reader.text(o, QStringLiteral("msg"), QString(), false);
    if (!reader.ok()) {
        result->setStatus(0);
        result->setMsg(reader.error);
        return {};
    }
    result->setStatus(status);
    result->setMsg(msg);
    *ok = true;
    return o;
}

// A draft object's fields. The id, the local id and the version are
// required: without them the record cannot be matched with a local draft.
void mcReadDraft(McReader& r, const QJsonObject& o, const QString& path, RemoteCloudDraft* d, bool idMayBeText)
{
    const QJsonValue idValue = o.value(QStringLiteral("id"));
    if (idMayBeText && idValue.isString()) {
        bool converted = false;
        const qint64 id = idValue.toString().toLongLong(&converted, 10);
        if (!converted)
            r.fail(path + QStringLiteral("id"), "expected a whole number");
        d->setId(converted ? id : 0);
    } else {
        d->setId(r.int64(o, QStringLiteral("id"), path, true));
    }
    d->setParentId(r.int64(o, QStringLiteral("parentId"), path, false));
    d->setVersion(r.int64(o, QStringLiteral("version"), path, true));
    d->setLocalSaveTime(r.int64(o, QStringLiteral("localSaveTime"), path, false));
    d->setFileSize(r.int64(o, QStringLiteral("fileSize"), path, false));
    d->setDraftId(r.int64(o, QStringLiteral("draftId"), path, false));
    const qint64 type = r.int64(o, QStringLiteral("draftType"), path, false);
    d->setDraftType(mcFits32(type) ? int(type) : 0);
    d->setWidth(r.int32(o, QStringLiteral("width"), path, false));
    d->setHeight(r.int32(o, QStringLiteral("height"), path, false));
    d->setUserId(r.int32(o, QStringLiteral("userId"), path, false));
    d->setFileCount(r.int32(o, QStringLiteral("fileCount"), path, false));
    d->setLocalDraftId(r.text(o, QStringLiteral("localDraftId"), path, true));
    d->setParentLocalId(r.text(o, QStringLiteral("parentLocalId"), path, false));
    d->setDraftName(r.text(o, QStringLiteral("draftName"), path, false));
    d->setCreateTime(r.text(o, QStringLiteral("createTime"), path, false));
    d->setCoverUrl(r.text(o, QStringLiteral("coverUrl"), path, false));
    d->setLastUpdateTime(r.text(o, QStringLiteral("lastUpdateTime"), path, false));
}

// "files": absent reads as no files (a draft without files is still a
// draft); present, it must be an array of file objects with both paths.
QList<RemoteCloudDraftFile*> mcReadFiles(McReader& r, const QJsonObject& o, const QString& path)
{
    QList<RemoteCloudDraftFile*> files;
    const QJsonValue v = o.value(QStringLiteral("files"));
    if (mcAbsent(v))
        return files;
    if (!v.isArray()) {
        r.fail(path + QStringLiteral("files"), "expected an array");
        return files;
    }
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (element.isNull())
            continue;
        const QString at = path + QStringLiteral("files[%1].").arg(i);
        if (!element.isObject()) {
            r.fail(at.chopped(1), "expected an object");
            continue;
        }
        const QJsonObject f = element.toObject();
        auto* file = new RemoteCloudDraftFile();
        file->setId(r.int64(f, QStringLiteral("id"), at, false));
        file->setFileSize(r.int64(f, QStringLiteral("fileSize"), at, false));
        file->setDraftId(r.int32(f, QStringLiteral("draftId"), at, false));
        file->setUserId(r.int32(f, QStringLiteral("userId"), at, false));
        file->setVersion(r.int32(f, QStringLiteral("version"), at, false));
        file->setLocalPath(r.text(f, QStringLiteral("localPath"), at, true));
        file->setCloudPath(r.text(f, QStringLiteral("cloudPath"), at, true));
        files.append(file);
    }
    return files;
}

void mcRefuse(ResultBase* result, const QString& error)
{
    qWarning() << "cloud draft reply refused:" << error;
    result->setStatus(0);
    result->setMsg(error);
}

} // namespace

QString ModelConvert::cloudDraftFileListToJsonString(const QList<CloudDraftFile*>& files)
{
    QJsonArray array;
    for (const CloudDraftFile* f : files)
        if (f)
            array.append(mcFileJson(f));
    return mcCompact(array);
}

QString ModelConvert::cloudDraftFolderListToJsonString(const QList<CloudDraftFolder*>& folders)
{
    if (folders.isEmpty())
        return {};
    QJsonArray array;
    for (const CloudDraftFolder* f : folders)
        if (f)
            array.append(mcFolderJson(f));
    return mcCompact(array);
}

QString ModelConvert::cloudDraftFolderToJsonString(const CloudDraftFolder* folder)
{
    if (!folder)
        return {};
    return mcCompact(mcFolderJson(folder));
}

QString ModelConvert::cloudDraftListToJsonString(const QList<CloudDraft*>& drafts)
{
    if (drafts.isEmpty())
        return {};
    QJsonArray array;
    for (const CloudDraft* d : drafts)
        if (d)
            array.append(mcDraftJson(d));
    return mcCompact(array);
}

QString ModelConvert::draftFolderModelListToJsonString(const QList<DraftFolderModel*>& folders)
{
    if (folders.isEmpty())
        return {};
    QJsonArray array;
    for (const DraftFolderModel* m : folders) {
        if (!m)
            continue;
        qDebug() << "--------------draftFolderModelListToJsonString---------->" << m->getId() << m->getName();
        QJsonObject o;
        o.insert(QStringLiteral("id"), m->getId());
        o.insert(QStringLiteral("parentId"), m->getParentId());
        o.insert(QStringLiteral("name"), m->getName());
        o.insert(QStringLiteral("createTime"), m->getCreateTime());
        o.insert(QStringLiteral("modifyTime"), m->getModifyTime());
        o.insert(QStringLiteral("userId"), m->getUserId());
        o.insert(QStringLiteral("storageId"), m->getStorageId());
        o.insert(QStringLiteral("recycleTime"), m->getCloudRecycleTime());
        o.insert(QStringLiteral("recycleId"), m->getRecycleId());
        o.insert(QStringLiteral("show"), m->isShow());
        array.append(o);
    }
    return mcCompact(array);
}

ResultCloudDraft* ModelConvert::jsonStringToResultCloudDraft(const QString& json)
{
    auto* result = new ResultCloudDraft();
    bool ok = false;
    const QJsonObject o = mcEnvelope(json, result, &ok);
    if (!ok || !result->isSuccess())
        return result;
    const QJsonValue data = o.value(kMcData);
    if (!data.isArray()) {
        // A success without a list would read as "no drafts on the server".
        mcRefuse(result, QStringLiteral("reply field data: %1").arg(mcAbsent(data) ? "missing" : "expected an array"));
        return result;
    }
    McReader reader;
    QList<RemoteCloudDraftWithFile*> drafts;
    const QJsonArray array = data.toArray();
    for (qsizetype i = 0; i < array.size() && reader.ok(); ++i) {
        const QJsonValue element = array.at(i);
        if (element.isNull())
            continue;
        const QString path = QStringLiteral("data[%1].").arg(i);
        if (!element.isObject()) {
            reader.fail(path.chopped(1), "expected an object");
            break;
        }
        auto* draft = new RemoteCloudDraftWithFile();
        drafts.append(draft);
        mcReadDraft(reader, element.toObject(), path, draft, false);
        draft->setFiles(mcReadFiles(reader, element.toObject(), path));
    }
    if (!reader.ok()) {
        qDeleteAll(drafts);
        mcRefuse(result, reader.error);
        return result;
    }
    result->setData(drafts);
    return result;
}

SaveDraftContentResult* ModelConvert::jsonStringToSaveDraftContentResult(const QString& json)
{
    auto* result = new SaveDraftContentResult();
    result->setData(new RemoteCloudDraftWithFile());
    bool ok = false;
    const QJsonObject o = mcEnvelope(json, result, &ok);
    if (!ok)
        return result;
    // Success and conflict replies are applied to local records, so their
    // draft must be whole; other replies are read as far as they go.
    const bool applied = result->status() == ResultBase::kSuccess || result->status() == SaveDraftContentResult::kConflict;
    const QJsonValue data = o.value(kMcData);
    if (mcAbsent(data) || !data.isObject()) {
        if (applied)
            mcRefuse(result, mcNotAnObject(data));
        return result;
    }
    const QJsonObject d = data.toObject();
    McReader reader;
    auto* draft = new RemoteCloudDraftWithFile();
    mcReadDraft(reader, d, QStringLiteral("data."), draft, true);
    draft->setDraftVersion(reader.int32(d, QStringLiteral("draftVersion"), QStringLiteral("data."), applied));
    draft->setDraftListVersion(reader.int32(d, QStringLiteral("draftListVersion"), QStringLiteral("data."), false));
    draft->setFiles(mcReadFiles(reader, d, QStringLiteral("data.")));
    if (applied && !reader.ok()) {
        delete draft;
        mcRefuse(result, reader.error);
        return result;
    }
    result->setData(draft);
    return result;
}

ResultCloudDraftFolder* ModelConvert::jsonStringToResultCloudDraftFolder(const QString& json)
{
    auto* result = new ResultCloudDraftFolder();
    bool ok = false;
    const QJsonObject o = mcEnvelope(json, result, &ok);
    result->setData(new CloudDraftFolderContent());
    if (!ok || !result->isSuccess())
        return result;
    const QJsonValue data = o.value(kMcData);
    if (!data.isObject()) {
        mcRefuse(result, mcNotAnObject(data));
        return result;
    }
    const QJsonObject d = data.toObject();
    McReader reader;
    const int version = reader.int32(d, QStringLiteral("version"), QStringLiteral("data."), true);
    const QJsonValue idsValue = d.value(QStringLiteral("ids"));
    if (!idsValue.isArray())
        reader.fail(QStringLiteral("data.ids"), mcAbsent(idsValue) ? "missing" : "expected an array");
    if (!reader.ok()) {
        mcRefuse(result, reader.error);
        return result;
    }
    const QJsonArray raw = idsValue.toArray();
    QList<int> ids;
    for (const QJsonValue& element : raw) {
        int id = 0;
        bool converted = true;
        if (element.isDouble()) {
            const qint64 whole = mcWhole64(element);
            id = (whole != kMcNotWhole && mcFits32(whole)) ? int(whole) : 0;
        } else {
            id = element.toVariant().toString().toInt(&converted, 10);
        }
        if (converted && id > 0)
            ids.append(id);
    }
    qDebug() << "[CloudDraftFolderSync] parsed addFolder ids" << "raw=" << raw << "parsed=" << ids;
    result->data()->ids = ids;
    result->data()->version = version;
    return result;
}

ResultDraftCloudFreeSize* ModelConvert::jsonStringToResultDraftCloudFreeSize(const QString& json)
{
    auto* result = new ResultDraftCloudFreeSize();
    bool ok = false;
    const QJsonObject o = mcEnvelope(json, result, &ok);
    if (!ok)
        return result;
    McReader reader;
    const qint64 free = reader.int64(o, kMcData, QString(), result->isSuccess());
    if (!reader.ok()) {
        mcRefuse(result, reader.error);
        return result;
    }
    result->setData(free);
    return result;
}

ResultMoveDraftAndFolder* ModelConvert::jsonStringToResultMoveDraftAndFolder(const QString& json)
{
    auto* result = new ResultMoveDraftAndFolder();
    bool ok = false;
    const QJsonObject o = mcEnvelope(json, result, &ok);
    result->setData(new RemoteVersionInfo());
    if (!ok || !result->isSuccess())
        return result;
    const QJsonValue data = o.value(kMcData);
    if (!data.isObject()) {
        mcRefuse(result, mcNotAnObject(data));
        return result;
    }
    const QJsonObject d = data.toObject();
    McReader reader;
    const int folderVersion = reader.int32(d, QStringLiteral("folderVersion"), QStringLiteral("data."), true);
    const int listVersion = reader.int32(d, QStringLiteral("draftListVersion"), QStringLiteral("data."), true);
    QMap<qint64, int> versions;
    const QJsonValue versionsValue = d.value(QStringLiteral("draftVersions"));
    if (!mcAbsent(versionsValue)) {
        if (!versionsValue.isObject()) {
            reader.fail(QStringLiteral("data.draftVersions"), "expected an object");
        } else {
            // Keys in ascending text order; of two keys naming one draft the
            // later one wins.
            const QJsonObject map = versionsValue.toObject();
            std::map<QString, QJsonValue> sorted;
            for (auto it = map.begin(); it != map.end(); ++it)
                sorted.emplace(it.key(), it.value());
            for (const auto& [key, value] : sorted) {
                bool converted = false;
                const qint64 id = key.toLongLong(&converted, 10);
                const QString path = QStringLiteral("data.draftVersions.");
                if (!converted) {
                    reader.fail(path + key, "not a draft id");
                    break;
                }
                QJsonObject one;
                one.insert(key, value);
                const int version = reader.int32(one, key, path, true);
                versions.insert(id, version);
            }
        }
    }
    if (!reader.ok()) {
        mcRefuse(result, reader.error);
        return result;
    }
    result->data()->setFolderVersion(folderVersion);
    result->data()->setDraftListVersion(listVersion);
    result->data()->setDraftVersions(versions);
    return result;
}

qint64 ModelConvert::getServerTimeStamp(const QString& text)
{
    // Parsed by parts and pinned to the server's fixed offset: the machine's
    // zone, and its daylight saving gaps, must not shift server times.
    const QString t = text.trimmed();
    if (t.size() == 19 && t.at(10) == QLatin1Char(' ')) {
        const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::OffsetFromUTC, kServerUtcOffsetSeconds).toMSecsSinceEpoch();
    }
    // A time the server left out is no error.
    if (!t.isEmpty())
        qWarning() << "Invalid datetime string:" << text;
    return 0;
}

} // namespace orv::app
