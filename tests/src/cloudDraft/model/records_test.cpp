// The cloud draft records: properties in their order with their defaults,
// setters that always signal, and the version operations of a draft.

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudFolderMaker.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"
#include "cloudDraft/model/DraftAndFolderModifyRecordPair.h"
#include "component/DraftFolderModel.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using orv::app::CloudDraft;
using orv::app::CloudDraftFile;
using orv::app::CloudDraftFileTask;
using orv::app::CloudDraftFolder;
using orv::app::CloudDraftFolderValues;
using orv::app::DraftAndFolderModifyRecord;
using orv::app::DraftAndFolderModifyRecordPair;
using orv::app::DraftFolderModel;

namespace {

// The names of the signals a draft emits, in emission order.
class RecDraftSignals {
public:
    explicit RecDraftSignals(CloudDraft* draft)
    {
        static const std::pair<void (CloudDraft::*)(), const char*> kSignals[] = {
        {&CloudDraft::draftIdChanged, "draftIdChanged"},
        {&CloudDraft::remoteDraftIdChanged, "remoteDraftIdChanged"},
        {&CloudDraft::remoteParentIdChanged, "remoteParentIdChanged"},
        {&CloudDraft::userIdChanged, "userIdChanged"},
        {&CloudDraft::draftTypeChanged, "draftTypeChanged"},
        {&CloudDraft::versionChanged, "versionChanged"},
        {&CloudDraft::heightChanged, "heightChanged"},
        {&CloudDraft::widthChanged, "widthChanged"},
        {&CloudDraft::titleChanged, "titleChanged"},
        {&CloudDraft::coverChanged, "coverChanged"},
        {&CloudDraft::fileSizeChanged, "fileSizeChanged"},
        {&CloudDraft::parentIdChanged, "parentIdChanged"},
        {&CloudDraft::createTimeChanged, "createTimeChanged"},
        {&CloudDraft::modifyTimeChanged, "modifyTimeChanged"},
        {&CloudDraft::updateTimeChanged, "updateTimeChanged"},
        {&CloudDraft::recycleTimeChanged, "recycleTimeChanged"},
        {&CloudDraft::recycleIdChanged, "recycleIdChanged"},
        {&CloudDraft::localVersionChanged, "localVersionChanged"},
        {&CloudDraft::uploadVersionChanged, "uploadVersionChanged"},
        {&CloudDraft::downloadVersionChanged, "downloadVersionChanged"},
        {&CloudDraft::downloadCloudFileListChanged, "downloadCloudFileListChanged"},
        {&CloudDraft::isDeleteChanged, "isDeleteChanged"},
        };
        for (const auto& [signal, name] : kSignals) {
            const QString text = QString::fromLatin1(name);
            QObject::connect(draft, signal, draft, [this, text] { names.append(text); });
        }
    }

    QStringList names;
};

struct RecPropertyRow {
    const char* name;
    int type;
    QVariant defaultValue;
};

struct RecClassCase {
    const char* label;
    std::function<QObject*()> make;
    std::vector<RecPropertyRow> properties;
};

std::vector<RecClassCase> recClassCases()
{
    const int i32 = QMetaType::Int;
    const int i64 = QMetaType::LongLong;
    const int txt = QMetaType::QString;
    const int bln = QMetaType::Bool;
    return {
        {"CloudDraft",
         [] { return new CloudDraft(); },
         {{"draftId", txt, QString()},
          {"remoteDraftId", i64, 0},
          {"remoteParentId", i64, 0},
          {"userId", i32, 0},
          {"draftType", i32, 0},
          {"version", i64, 0},
          {"height", i32, 0},
          {"width", i32, 0},
          {"title", txt, QString()},
          {"cover", txt, QString()},
          {"fileSize", i64, 0},
          {"parentId", txt, QString()},
          {"createTime", i64, 0},
          {"modifyTime", i64, 0},
          {"updateTime", i64, 0},
          {"recycleTime", i64, 0},
          {"recycleId", txt, QString()},
          {"localVersion", i64, 0},
          {"uploadVersion", i64, 0},
          {"downloadVersion", i64, 0},
          {"downloadCloudFileList", txt, QString()},
          {"isDelete", bln, false}}},
        {"CloudDraftFile",
         [] { return new CloudDraftFile(); },
         {{"id", i32, -1},
          {"userId", i32, -1},
          {"version", i64, -1},
          {"fileLength", i64, 0},
          {"draftId", txt, QString()},
          {"md5", txt, QString()},
          {"localPath", txt, QString()},
          {"cloudPath", txt, QString()}}},
        {"CloudDraftFileTask",
         [] { return new CloudDraftFileTask(); },
         {{"id", i32, 0},
          {"userId", i32, 0},
          {"draftId", txt, QString()},
          {"version", i64, 0},
          {"md5", txt, QString()},
          {"fileLength", i64, 0},
          {"localPath", txt, QString()},
          {"localUploadTmpPath", txt, QString()},
          {"cloudPath", txt, QString()},
          {"status", i32, 0},
          {"currentLength", i64, 0},
          {"isUpload", bln, false}}},
        {"CloudDraftFolder",
         [] { return new CloudDraftFolder(); },
         {{"id", txt, QString()},
          {"parentId", txt, QString()},
          {"remoteId", i64, 0},
          {"remoteParentId", i64, 0},
          {"version", i32, 0},
          {"name", txt, QString()},
          {"createTime", i64, 0},
          {"modifyTime", i64, 0},
          {"userId", i32, 0},
          {"recycleTime", i64, 0},
          {"recycleId", txt, QString()},
          {"isShow", bln, false},
          {"isDelete", bln, false}}},
        {"DraftAndFolderModifyRecord",
         [] { return new DraftAndFolderModifyRecord(); },
         {{"id", i64, 0},
          {"userId", i32, 0},
          {"type", i32, 0},
          {"time", i64, 0},
          {"param1", txt, QString()},
          {"param2", txt, QString()},
          {"param3", txt, QString()},
          {"param4", txt, QString()},
          {"param5", txt, QString()}}},
    };
}

QVariant recSampleValue(int type)
{
    switch (type) {
    case QMetaType::Int: return 42;
    case QMetaType::LongLong: return qint64(1) << 40;
    case QMetaType::Bool: return true;
    default: return QStringLiteral("O'Neil \"x\" 100% 草稿");
    }
}

} // namespace

// Each record lists its properties in the documented order, types and
// defaults; each property has a signal named after it; a write emits that
// signal and only it, also when the value does not change.
TEST(CloudRecords, PropertiesInOrderWithDefaultsAndAlwaysSignal)
{
    for (const RecClassCase& c : recClassCases()) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<QObject> object(c.make());
        const QMetaObject* meta = object->metaObject();
        ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), int(c.properties.size()));
        for (size_t i = 0; i < c.properties.size(); ++i) {
            const RecPropertyRow& row = c.properties[i];
            SCOPED_TRACE(row.name);
            const QMetaProperty property = meta->property(meta->propertyOffset() + int(i));
            EXPECT_STREQ(property.name(), row.name);
            EXPECT_EQ(property.metaType().id(), row.type);
            EXPECT_TRUE(property.isWritable());
            ASSERT_TRUE(property.hasNotifySignal());
            EXPECT_EQ(QString::fromLatin1(property.notifySignal().name()), QLatin1String(row.name) + "Changed");
            EXPECT_EQ(property.notifySignal().parameterCount(), 0);
            EXPECT_EQ(property.read(object.get()), row.defaultValue);

            QSignalSpy own(object.get(), property.notifySignal());
            // Every other signal of the record stays silent.
            std::vector<std::unique_ptr<QSignalSpy>> others;
            for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
                const QMetaMethod method = meta->method(m);
                if (method.methodType() == QMetaMethod::Signal && method != property.notifySignal())
                    others.push_back(std::make_unique<QSignalSpy>(object.get(), method));
            }
            const QVariant sample = recSampleValue(row.type);
            ASSERT_TRUE(property.write(object.get(), sample));
            ASSERT_TRUE(property.write(object.get(), sample));
            EXPECT_EQ(own.count(), 2);
            EXPECT_EQ(property.read(object.get()), sample);
            // Writing the default back signals as well.
            ASSERT_TRUE(property.write(object.get(), row.defaultValue));
            EXPECT_EQ(own.count(), 3);
            EXPECT_EQ(property.read(object.get()), row.defaultValue);
            for (const auto& spy : others)
                EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
        }
    }
}

namespace {

// The version fields of a draft, as one comparable value.
struct RecVersions {
    qint64 remoteDraftId;
    qint64 version;
    qint64 localVersion;
    qint64 uploadVersion;
    qint64 downloadVersion;
    QString downloadCloudFileList;

    bool operator==(const RecVersions& o) const
    {
        return remoteDraftId == o.remoteDraftId && version == o.version && localVersion == o.localVersion
               && uploadVersion == o.uploadVersion && downloadVersion == o.downloadVersion
               && downloadCloudFileList == o.downloadCloudFileList;
    }
};

std::ostream& operator<<(std::ostream& out, const RecVersions& v)
{
    return out << "{remote " << v.remoteDraftId << ", version " << v.version << ", local " << v.localVersion
               << ", upload " << v.uploadVersion << ", download " << v.downloadVersion << ", list '"
               << v.downloadCloudFileList.toStdString() << "'}";
}

RecVersions recVersionsOf(const CloudDraft& d)
{
    return {d.getRemoteDraftId(), d.getVersion(), d.getLocalVersion(), d.getUploadVersion(), d.getDownloadVersion(),
            d.getDownloadCloudFileList()};
}

// A draft in the middle of everything: known to the server, a pending
// upload, a download under way.
void recSetBusy(CloudDraft& d)
{
    d.setRemoteDraftId(77);
    d.setVersion(9);
    d.setLocalVersion(8);
    d.setUploadVersion(1111);
    d.setDownloadVersion(9);
    d.setDownloadCloudFileList(QStringLiteral("[\"a.orv\"]"));
}

} // namespace

// Each operation on a busy draft: the version fields it leaves and the
// signals it emits, in order.
TEST(CloudRecords, VersionOperationsLeaveFieldsAndSignals)
{
    struct Case {
        const char* label;
        std::function<void(CloudDraft&)> operation;
        RecVersions expected;
        QStringList signalOrder;
    };
    const QString list = QStringLiteral("[\"a.orv\"]");
    const std::vector<Case> cases = {
        {"clearLocalVersion", [](CloudDraft& d) { d.clearLocalVersion(); }, {77, 9, 0, 1111, 9, list},
         {"localVersionChanged"}},
        {"clearUploadVersion", [](CloudDraft& d) { d.clearUploadVersion(); }, {77, 9, 8, 0, 9, list},
         {"uploadVersionChanged"}},
        {"clearDownloadVersion", [](CloudDraft& d) { d.clearDownloadVersion(); }, {77, 9, 8, 1111, 0, QString()},
         {"downloadVersionChanged", "downloadCloudFileListChanged"}},
        {"clearLocalVersions", [](CloudDraft& d) { d.clearLocalVersions(); }, {77, 9, 0, 0, 0, QString()},
         {"localVersionChanged", "uploadVersionChanged", "downloadVersionChanged", "downloadCloudFileListChanged"}},
        {"resetRemoteState", [](CloudDraft& d) { d.resetRemoteState(); }, {0, 0, 0, 1111, 0, QString()},
         {"downloadVersionChanged", "downloadCloudFileListChanged"}},
        {"setDownloadInfo", [](CloudDraft& d) { d.setDownloadInfo(12, QStringLiteral("[]")); },
         {77, 9, 8, 1111, 12, QStringLiteral("[]")}, {}},
        {"updateLocalVersion after upload", [](CloudDraft& d) { d.updateLocalVersion(true, 10); },
         {77, 9, 10, 0, 9, list}, {}},
        {"updateLocalVersion after download", [](CloudDraft& d) { d.updateLocalVersion(false, 9); },
         {77, 9, 9, 1111, 0, QString()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CloudDraft draft;
        recSetBusy(draft);
        RecDraftSignals seen(&draft);
        c.operation(draft);
        EXPECT_EQ(recVersionsOf(draft), c.expected);
        EXPECT_EQ(seen.names, c.signalOrder);
    }
}

TEST(CloudRecords, UploadVersionIsTheTimeOfTheRequest)
{
    CloudDraft draft;
    RecDraftSignals seen(&draft);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    draft.updateUploadVersion();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(draft.getUploadVersion(), before);
    EXPECT_LE(draft.getUploadVersion(), after);
    EXPECT_EQ(seen.names, QStringList{"uploadVersionChanged"});
}

TEST(CloudRecords, HasNewVersionComparesServerAndLocalVersions)
{
    struct Case {
        qint64 version;
        qint64 localVersion;
        bool expected;
    };
    for (const Case& c : {Case{0, 0, false}, Case{5, 5, false}, Case{6, 5, true}, Case{0, 5, true}, Case{5, 0, true}}) {
        CloudDraft draft;
        draft.setVersion(c.version);
        draft.setLocalVersion(c.localVersion);
        EXPECT_EQ(draft.hasNewVersion(), c.expected) << c.version << " " << c.localVersion;
    }
}

TEST(CloudRecords, CopyRemoteValuesOnlyFromTheSameServerDraft)
{
    CloudDraft source;
    source.setRemoteDraftId(5);
    source.setVersion(3);
    source.setTitle(QStringLiteral("新的 'name'"));
    source.setCover(QStringLiteral("draft/c.png"));
    source.setWidth(640);
    source.setHeight(480);
    source.setModifyTime(1700000000123);
    source.setFileSize(999);
    source.setParentId(QStringLiteral("p"));

    CloudDraft same;
    same.setRemoteDraftId(5);
    same.setFileSize(1);
    RecDraftSignals sameSignals(&same);
    same.copyRemoteValues(source);
    EXPECT_EQ(same.getVersion(), 3);
    EXPECT_EQ(same.getTitle(), source.getTitle());
    EXPECT_EQ(same.getCover(), source.getCover());
    EXPECT_EQ(same.getWidth(), 640);
    EXPECT_EQ(same.getHeight(), 480);
    EXPECT_EQ(same.getModifyTime(), 1700000000123);
    // Only the server's view is copied.
    EXPECT_EQ(same.getFileSize(), 1);
    EXPECT_TRUE(same.getParentId().isEmpty());
    EXPECT_TRUE(sameSignals.names.isEmpty());

    CloudDraft other;
    other.setRemoteDraftId(6);
    other.setVersion(1);
    other.setTitle(QStringLiteral("old"));
    other.copyRemoteValues(source);
    EXPECT_EQ(other.getVersion(), 1);
    EXPECT_EQ(other.getTitle(), QStringLiteral("old"));
    EXPECT_TRUE(other.getCover().isEmpty());
    EXPECT_EQ(other.getWidth(), 0);
}

TEST(CloudRecords, TaskTargetIsTheObjectKeyForUploadsAndTheLocalPathForDownloads)
{
    struct Case {
        bool upload;
        QString localPath;
        QString cloudPath;
        QString expected;
    };
    const QString local = QStringLiteral("/data/草稿/a b.orv");
    const QString key = QStringLiteral("draft/2026/01/01/x.orv");
    for (const Case& c : {Case{true, local, key, key}, Case{false, local, key, local}, Case{false, QString(), key, QString()},
                          Case{true, local, QString(), QString()}}) {
        CloudDraftFileTask task;
        task.setIsUpload(c.upload);
        task.setLocalPath(c.localPath);
        task.setCloudPath(c.cloudPath);
        EXPECT_EQ(task.targetPath(), c.expected);
    }
}

TEST(CloudRecords, DraftsAndFoldersStayOwnedByTheProgramInQml)
{
    CloudDraft draft;
    CloudDraftFolder folder;
    EXPECT_EQ(QQmlEngine::objectOwnership(&draft), QQmlEngine::CppOwnership);
    EXPECT_EQ(QQmlEngine::objectOwnership(&folder), QQmlEngine::CppOwnership);
}

TEST(CloudRecords, QueuePairCopiesTheArgumentsAndDoesNotOwnTheRecord)
{
    auto record = std::make_unique<DraftAndFolderModifyRecord>();
    record->setType(DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER);
    QList<QVariant> values{QStringLiteral("f1"), 3};
    QPointer<DraftAndFolderModifyRecord> watch(record.get());
    {
        DraftAndFolderModifyRecordPair pair(record.get(), values);
        values.append(QStringLiteral("later"));
        EXPECT_EQ(pair.record(), record.get());
        EXPECT_EQ(pair.values(), (QList<QVariant>{QStringLiteral("f1"), 3}));
    }
    EXPECT_FALSE(watch.isNull());
}

TEST(CloudRecords, FolderModelBecomesACloudFolderRecord)
{
    CloudDraftFolderValues values;
    values.id = QStringLiteral("f'1");
    values.parentId = QStringLiteral("root");
    values.name = QStringLiteral("文件夹 100%");
    values.createTime = 1700000000000;
    values.modifyTime = 1700000000500;
    values.userId = 42;
    values.isShow = true;
    std::unique_ptr<CloudDraftFolder> folder(orv::app::makeCloudDraftFolder(values));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->parent(), nullptr);
    EXPECT_EQ(folder->getId(), values.id);
    EXPECT_EQ(folder->getParentId(), values.parentId);
    EXPECT_EQ(folder->getName(), *values.name);
    EXPECT_EQ(folder->getCreateTime(), values.createTime);
    EXPECT_EQ(folder->getModifyTime(), values.modifyTime);
    EXPECT_EQ(folder->getUserId(), 42);
    EXPECT_TRUE(folder->getIsShow());
    EXPECT_EQ(folder->getRemoteId(), 0);
    EXPECT_FALSE(folder->getIsDelete());

    // Installed, an unbound folder model gives a real record of its values.
    const auto saved = DraftFolderModel::cloudFolderMaker();
    const auto savedUser = DraftFolderModel::signedInUserId();
    orv::app::installCloudFolderMaker();
    DraftFolderModel::signedInUserId() = [] { return 42; };
    DraftFolderModel model;
    std::unique_ptr<CloudDraftFolder> made(model.toCloudDraftFolder());
    DraftFolderModel::cloudFolderMaker() = saved;
    DraftFolderModel::signedInUserId() = savedUser;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getUserId(), 42);
    EXPECT_GT(made->getCreateTime(), 0);
}
