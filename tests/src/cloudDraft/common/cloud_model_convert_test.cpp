// The cloud draft API replies parsed into result records, the local records
// written as JSON, and server times.
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "cloudDraft/model/ResultBase.h"
#include "cloud_common_support.h"
#include "mutation.h"
#include "component/DraftFolderModel.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace orv::app;
using namespace orv::test;

namespace {

QString cvFixturePath(const char* name)
{
    return sourceDir() + QStringLiteral("/tests/src/cloudDraft/common/fixtures/") + QString::fromLatin1(name);
}

// The fixture's text after jq has accepted it as JSON.
QString cvCheckedFixture(const char* name)
{
    const JqOutput out = runJq(QStringLiteral("."), cvFixturePath(name));
    EXPECT_TRUE(out.ok) << name << ": " << out.error.toStdString();
    return QString::fromUtf8(readAll(cvFixturePath(name)));
}

TEST(CloudReplyFixtures, DraftListReply)
{
    std::unique_ptr<ResultCloudDraft> r(ModelConvert::jsonStringToResultCloudDraft(cvCheckedFixture("draft_list_reply.json")));
    EXPECT_EQ(r->status(), 1);
    EXPECT_EQ(r->msg(), QStringLiteral("ok"));
    ASSERT_EQ(r->data().size(), 2) << "the null entry is skipped, the draft without files is kept";
    const RemoteCloudDraftWithFile* d = r->data().at(0);
    EXPECT_EQ(d->id(), 9007199254740993LL);
    EXPECT_EQ(d->userId(), 77);
    EXPECT_EQ(d->draftName(), QStringLiteral("山と\"川\" 100%"));
    EXPECT_EQ(d->localDraftId(), QStringLiteral("d-1"));
    EXPECT_EQ(d->parentLocalId(), QStringLiteral("f-1"));
    EXPECT_EQ(d->parentId(), 301);
    EXPECT_EQ(d->version(), 6);
    EXPECT_EQ(d->width(), 2048);
    EXPECT_EQ(d->height(), 1536);
    EXPECT_EQ(d->coverUrl(), QStringLiteral("clouddraft/77/d-1/cover.png"));
    EXPECT_EQ(d->createTime(), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(d->lastUpdateTime(), QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(d->localSaveTime(), 1767290645);
    EXPECT_EQ(d->fileCount(), 2);
    EXPECT_EQ(d->fileSize(), 5000000000LL);
    EXPECT_EQ(d->draftId(), 555);
    EXPECT_EQ(d->draftType(), 1);
    ASSERT_EQ(d->files().size(), 2);
    const RemoteCloudDraftFile* f = d->files().at(0);
    EXPECT_EQ(f->id(), 11);
    EXPECT_EQ(f->localPath(), QStringLiteral("d-1/a.layer"));
    EXPECT_EQ(f->cloudPath(), QStringLiteral("clouddraft/77/d-1/a.layer"));
    EXPECT_EQ(f->fileSize(), 4000000000LL);
    EXPECT_EQ(f->draftId(), 555);
    EXPECT_EQ(f->userId(), 77);
    EXPECT_EQ(f->version(), 6);
    EXPECT_EQ(d->files().at(1)->id(), 12);

    const RemoteCloudDraftWithFile* bare = r->data().at(1);
    EXPECT_EQ(bare->id(), 902);
    EXPECT_EQ(bare->localDraftId(), QStringLiteral("d-2"));
    EXPECT_TRUE(bare->files().isEmpty());
    EXPECT_EQ(bare->width(), 0);
}

TEST(CloudReplyFixtures, SaveContentReplies)
{
    std::unique_ptr<SaveDraftContentResult> ok(
        ModelConvert::jsonStringToSaveDraftContentResult(cvCheckedFixture("save_content_reply.json")));
    EXPECT_TRUE(ok->isSuccess());
    ASSERT_NE(ok->data(), nullptr);
    EXPECT_EQ(ok->data()->id(), 123) << "this reply's id may come as a text";
    EXPECT_EQ(ok->data()->version(), 7);
    EXPECT_EQ(ok->data()->draftVersion(), 8);
    EXPECT_EQ(ok->data()->draftListVersion(), 40);
    EXPECT_EQ(ok->data()->coverUrl(), QStringLiteral("clouddraft/77/d-1/cover2.png"));
    ASSERT_EQ(ok->data()->files().size(), 1);
    EXPECT_EQ(ok->data()->files().at(0)->cloudPath(), QStringLiteral("clouddraft/77/d-1/a2.layer"));

    std::unique_ptr<SaveDraftContentResult> conflict(
        ModelConvert::jsonStringToSaveDraftContentResult(cvCheckedFixture("save_content_conflict_reply.json")));
    EXPECT_EQ(conflict->status(), SaveDraftContentResult::kConflict);
    EXPECT_EQ(conflict->msg(), QStringLiteral("conflict"));
    ASSERT_EQ(conflict->data()->files().size(), 3);
    EXPECT_EQ(conflict->data()->draftName(), QStringLiteral("server copy"));
}

TEST(CloudReplyFixtures, AddFolderMoveAndFreeSizeReplies)
{
    std::unique_ptr<ResultCloudDraftFolder> folders(
        ModelConvert::jsonStringToResultCloudDraftFolder(cvCheckedFixture("add_folder_reply.json")));
    EXPECT_TRUE(folders->isSuccess());
    ASSERT_NE(folders->data(), nullptr);
    EXPECT_EQ(folders->data()->version, 14);
    EXPECT_EQ(folders->data()->ids, (QList<int>{5, 7, 9})) << "0, -3, 2.5 and \"x\" are no ids";

    std::unique_ptr<ResultMoveDraftAndFolder> move(
        ModelConvert::jsonStringToResultMoveDraftAndFolder(cvCheckedFixture("move_reply.json")));
    EXPECT_TRUE(move->isSuccess());
    ASSERT_NE(move->data(), nullptr);
    EXPECT_EQ(move->data()->folderVersion(), 15);
    EXPECT_EQ(move->data()->draftListVersion(), 41);
    const QMap<qint64, int> expected{{12, 3}, {9007199254740993LL, 2}};
    EXPECT_EQ(move->data()->draftVersions(), expected) << "\"12\" sorts after \"012\" and wins";

    std::unique_ptr<ResultDraftCloudFreeSize> free(
        ModelConvert::jsonStringToResultDraftCloudFreeSize(cvCheckedFixture("free_size_reply.json")));
    EXPECT_TRUE(free->isSuccess());
    EXPECT_EQ(free->data(), 5737418240LL);
}

TEST(CloudReplyFixtures, StoreRecordFile)
{
    CloudRootSandbox sandbox;
    auto session = makeCloudSession();
    signIn(session.get(), 5);
    CommonParams params;
    params.setUserSession(session.get());
    const QString text = cvCheckedFixture("store_record.json");
    ASSERT_TRUE(writeAll(params.getCloudDraftInfoPath(), text.toUtf8()));
    const RemoteDraftCloudStoreInfo* info = params.getDraftCloudStoreInfo();
    EXPECT_EQ(info->userId(), 5);
    EXPECT_EQ(info->folderVersion(), 3);
    EXPECT_EQ(info->draftListVersion(), 4);
    EXPECT_EQ(info->allFileSize(), 5000000000LL);
    EXPECT_EQ(info->allFileCount(), 12);
    EXPECT_EQ(info->createTime(), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(info->maxSize(), 10737418240LL);
    EXPECT_EQ(info->freeSize(), 5737418240LL);
    EXPECT_EQ(info->syncTime(), 1766000000000LL);
    // Written back as the fixture is laid out: indented, keys in order.
    params.saveDraftCloudStoreInfo();
    EXPECT_EQ(QString::fromUtf8(readAll(params.getCloudDraftInfoPath())), text);
}

// Mutants of the recorded replies, nested deeper, cut, with huge numbers:
// each reads as a reply that holds, or as a refusal with its status.
TEST(CloudReplyRules, MutantsOfTheRecordedRepliesReadOrAreRefused)
{
    namespace mutation = orv::test::mutation;
    using Parse = std::function<mutation::Answer(const QString&)>;
    const auto verdict = [](const ResultBase& r, bool holds) {
        if (!r.isSuccess())
            return mutation::Answer::refuse(r.msg().isEmpty() ? QStringLiteral("status %1").arg(r.status()) : r.msg());
        return holds ? mutation::Answer::accept() : mutation::Answer::unclear(QStringLiteral("a success that does not hold"));
    };
    const std::vector<std::pair<const char*, Parse>> parsers{
        {"draft_list_reply.json", [&](const QString& json) {
             std::unique_ptr<ResultCloudDraft> r(ModelConvert::jsonStringToResultCloudDraft(json));
             if (!r)
                 return mutation::Answer::unclear(QStringLiteral("no result"));
             bool holds = true;
             for (const RemoteCloudDraftWithFile* d : r->data())
                 holds = holds && d && !d->localDraftId().isEmpty();
             return verdict(*r, holds);
         }},
        {"save_content_reply.json", [&](const QString& json) {
             std::unique_ptr<SaveDraftContentResult> r(ModelConvert::jsonStringToSaveDraftContentResult(json));
             return r ? verdict(*r, !r->isSuccess() || r->data()) : mutation::Answer::unclear(QStringLiteral("no result"));
         }},
        {"add_folder_reply.json", [&](const QString& json) {
             std::unique_ptr<ResultCloudDraftFolder> r(ModelConvert::jsonStringToResultCloudDraftFolder(json));
             return r ? verdict(*r, !r->isSuccess() || r->data()) : mutation::Answer::unclear(QStringLiteral("no result"));
         }},
        {"move_reply.json", [&](const QString& json) {
             std::unique_ptr<ResultMoveDraftAndFolder> r(ModelConvert::jsonStringToResultMoveDraftAndFolder(json));
             return r ? verdict(*r, !r->isSuccess() || r->data()) : mutation::Answer::unclear(QStringLiteral("no result"));
         }},
        {"free_size_reply.json", [&](const QString& json) {
             std::unique_ptr<ResultDraftCloudFreeSize> r(ModelConvert::jsonStringToResultDraftCloudFreeSize(json));
             return r ? verdict(*r, r->data() >= 0) : mutation::Answer::unclear(QStringLiteral("no result"));
         }},
    };
    mutation::Limits limits;
    limits.mutantsPerSeed = 1000;
    for (const auto& parser : parsers) {
        const QByteArray seed = readAll(cvFixturePath(parser.first));
        ASSERT_FALSE(seed.isEmpty()) << parser.first;
        const Parse& parse = parser.second;
        mutation::run(std::string("cloud reply ") + parser.first, {seed},
                      [&](const QByteArray& bytes) { return parse(QString::fromUtf8(bytes)); }, limits);
    }
}

TEST(CloudReplyRules, LenientReadsOfOptionalFields)
{
    // A status other than 1 leaves the list empty whatever data holds.
    std::unique_ptr<ResultCloudDraft> notOk(ModelConvert::jsonStringToResultCloudDraft(
        QStringLiteral(R"({"status":0,"msg":"busy","data":[{"id":1,"localDraftId":"a","version":1}]})")));
    EXPECT_EQ(notOk->status(), 0);
    EXPECT_EQ(notOk->msg(), QStringLiteral("busy"));
    EXPECT_TRUE(notOk->data().isEmpty());

    // Drafts all without files are kept.
    std::unique_ptr<ResultCloudDraft> bare(ModelConvert::jsonStringToResultCloudDraft(QStringLiteral(
        R"({"status":1,"data":[{"id":1,"localDraftId":"a","version":1},{"id":2,"localDraftId":"b","version":1,"files":null}]})")));
    EXPECT_TRUE(bare->isSuccess());
    EXPECT_EQ(bare->data().size(), 2);

    // Optional fields of the wrong kind read as 0 or empty.
    std::unique_ptr<ResultCloudDraft> loose(ModelConvert::jsonStringToResultCloudDraft(QStringLiteral(
        R"({"status":1,"data":[{"id":1,"localDraftId":"a","version":1,"draftName":12,"width":1.5,"fileSize":"9","height":4294967296}]})")));
    ASSERT_TRUE(loose->isSuccess()) << loose->msg().toStdString();
    ASSERT_EQ(loose->data().size(), 1);
    EXPECT_EQ(loose->data().at(0)->draftName(), QString());
    EXPECT_EQ(loose->data().at(0)->width(), 0);
    EXPECT_EQ(loose->data().at(0)->fileSize(), 0);
    EXPECT_EQ(loose->data().at(0)->height(), 0);

    // A failed save reply is read as far as it goes; nothing applies it.
    std::unique_ptr<SaveDraftContentResult> failed(ModelConvert::jsonStringToSaveDraftContentResult(
        QStringLiteral(R"({"status":0,"msg":"no","data":{"id":5,"draftName":"n"}})")));
    EXPECT_EQ(failed->status(), 0);
    EXPECT_EQ(failed->data()->id(), 5);
    EXPECT_EQ(failed->data()->draftName(), QStringLiteral("n"));

    // A failed free-size reply with a fraction reads 0.
    std::unique_ptr<ResultDraftCloudFreeSize> free(
        ModelConvert::jsonStringToResultDraftCloudFreeSize(QStringLiteral(R"({"status":0,"data":1.5})")));
    EXPECT_EQ(free->data(), 0);
}

// Replies that would write missing or wrong values into local records are
// refused: status 0, the reason in msg, no data.
TEST(CloudReplyRules, RepliesWithBadRequiredFieldsAreRefused)
{
    enum Kind { List, Save, Folder, Move, Free };
    const struct {
        Kind kind;
        const char* json;
        const char* error;
    } cases[] = {
        {List, "not json", "reply is not JSON"},
        {List, "[1,2]", "reply is not a JSON object"},
        {List, R"({"msg":"x","data":[]})", "reply field status: missing"},
        {List, R"({"status":"1","data":[]})", "reply field status: expected a whole 32-bit number"},
        {List, R"({"status":1})", "reply field data: missing"},
        {List, R"({"status":1,"data":{}})", "reply field data: expected an array"},
        {List, R"({"status":1,"data":[7]})", "reply field data[0]: expected an object"},
        {List, R"({"status":1,"data":[{"localDraftId":"a","version":1}]})", "reply field data[0].id: missing"},
        {List, R"({"status":1,"data":[{"id":"123","localDraftId":"a","version":1}]})",
         "reply field data[0].id: expected a whole number"},
        {List, R"({"status":1,"data":[{"id":1.5,"localDraftId":"a","version":1}]})",
         "reply field data[0].id: expected a whole number"},
        {List, R"({"status":1,"data":[{"id":1,"localDraftId":5,"version":1}]})",
         "reply field data[0].localDraftId: expected a string"},
        {List, R"({"status":1,"data":[{"id":1,"localDraftId":"a"}]})", "reply field data[0].version: missing"},
        {List, R"({"status":1,"data":[{"id":1,"localDraftId":"a","version":1,"files":"x"}]})",
         "reply field data[0].files: expected an array"},
        {List, R"({"status":1,"data":[{"id":1,"localDraftId":"a","version":1,"files":[{"cloudPath":"k"}]}]})",
         "reply field data[0].files[0].localPath: missing"},
        {List, R"({"status":1,"data":[{"id":1,"localDraftId":"a","version":1},{"id":2,"localDraftId":"b","version":1,"files":[{"localPath":"p","cloudPath":3}]}]})",
         "reply field data[1].files[0].cloudPath: expected a string"},
        {Save, R"({"status":1})", "reply field data: missing"},
        {Save, R"({"status":81,"data":[]})", "reply field data: expected an object"},
        {Save, R"({"status":1,"data":{"id":"12x","localDraftId":"a","version":1,"draftVersion":2}})",
         "reply field data.id: expected a whole number"},
        {Save, R"({"status":1,"data":{"id":1,"localDraftId":"a","version":1}})", "reply field data.draftVersion: missing"},
        {Save, R"({"status":81,"data":{"id":1,"localDraftId":"a","version":1,"draftVersion":2,"files":[{"localPath":"p"}]}})",
         "reply field data.files[0].cloudPath: missing"},
        {Folder, R"({"status":1})", "reply field data: missing"},
        {Folder, R"({"status":1,"data":{"version":3}})", "reply field data.ids: missing"},
        {Folder, R"({"status":1,"data":{"ids":[1]}})", "reply field data.version: missing"},
        {Folder, R"({"status":1,"data":{"ids":{},"version":1}})", "reply field data.ids: expected an array"},
        {Move, R"({"status":1,"data":{"draftListVersion":1}})", "reply field data.folderVersion: missing"},
        {Move, R"({"status":1,"data":{"folderVersion":1,"draftListVersion":"2"}})",
         "reply field data.draftListVersion: expected a whole 32-bit number"},
        {Move, R"({"status":1,"data":{"folderVersion":1,"draftListVersion":2,"draftVersions":{"x":1}}})",
         "reply field data.draftVersions.x: not a draft id"},
        {Move, R"({"status":1,"data":{"folderVersion":1,"draftListVersion":2,"draftVersions":{"5":"1"}}})",
         "reply field data.draftVersions.5: expected a whole 32-bit number"},
        {Free, R"({"status":1,"data":1.5})", "reply field data: expected a whole number"},
        {Free, R"({"status":1})", "reply field data: missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const QString json = QString::fromUtf8(c.json);
        std::unique_ptr<ResultBase> result;
        switch (c.kind) {
        case List: {
            auto* r = ModelConvert::jsonStringToResultCloudDraft(json);
            EXPECT_TRUE(r->data().isEmpty());
            EXPECT_EQ(r->firstCloudDraft(), nullptr);
            result.reset(r);
            break;
        }
        case Save: {
            auto* r = ModelConvert::jsonStringToSaveDraftContentResult(json);
            ASSERT_NE(r->data(), nullptr);
            EXPECT_EQ(r->data()->id(), 0);
            EXPECT_TRUE(r->data()->files().isEmpty());
            result.reset(r);
            break;
        }
        case Folder: {
            auto* r = ModelConvert::jsonStringToResultCloudDraftFolder(json);
            ASSERT_NE(r->data(), nullptr);
            EXPECT_TRUE(r->data()->ids.isEmpty());
            result.reset(r);
            break;
        }
        case Move: {
            auto* r = ModelConvert::jsonStringToResultMoveDraftAndFolder(json);
            ASSERT_NE(r->data(), nullptr);
            EXPECT_TRUE(r->data()->draftVersions().isEmpty());
            EXPECT_EQ(r->data()->folderVersion(), 0);
            result.reset(r);
            break;
        }
        case Free: {
            auto* r = ModelConvert::jsonStringToResultDraftCloudFreeSize(json);
            EXPECT_EQ(r->data(), 0);
            result.reset(r);
            break;
        }
        }
        EXPECT_EQ(result->status(), 0);
        EXPECT_FALSE(result->isSuccess());
        EXPECT_TRUE(result->msg().startsWith(QString::fromUtf8(c.error))) << result->msg().toStdString();
    }
}

// Every Qt property of a record, by name.
QVariantMap cvPropertiesOf(const QObject* o)
{
    QVariantMap map;
    const QMetaObject* meta = o->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        map.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(o));
    return map;
}

// A record read back from one JSON object, key by property name.
template <typename T> std::unique_ptr<T> cvRecordFromJson(const QJsonObject& o)
{
    auto record = std::make_unique<T>();
    for (auto it = o.begin(); it != o.end(); ++it)
        EXPECT_TRUE(record->setProperty(it.key().toLatin1().constData(), it.value().toVariant()))
            << it.key().toStdString();
    return record;
}

QJsonArray cvArrayOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }

TEST(CloudRecordJson, FileListRoundTripsAndIsCompact)
{
    CloudDraftFile a, b;
    a.setId(3);
    a.setUserId(7);
    a.setDraftId(QStringLiteral("d"));
    a.setMd5(QStringLiteral("m"));
    a.setFileLength(5000000000LL);
    a.setLocalPath(QStringLiteral("p"));
    a.setCloudPath(QStringLiteral("k"));
    b.setId(4);
    b.setDraftId(QStringLiteral("名前 'q' 100%"));
    b.setLocalPath(QStringLiteral("a\"b"));
    const QString text = ModelConvert::cloudDraftFileListToJsonString({&a, &b});
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        R"([{"cloudPath":"k","draftId":"d","fileLength":5000000000,"id":3,"localPath":"p","md5":"m","userId":7},)")))
        << text.toStdString();
    const QJsonArray array = cvArrayOf(text);
    ASSERT_EQ(array.size(), 2);
    // The version is not part of the text: it reads back as the default.
    a.setVersion(CloudDraftFile().getVersion());
    a.setVersion(a.getVersion() + 1);
    EXPECT_EQ(text, ModelConvert::cloudDraftFileListToJsonString({&a, &b}));
    a.setVersion(CloudDraftFile().getVersion());
    EXPECT_EQ(cvPropertiesOf(cvRecordFromJson<CloudDraftFile>(array.at(0).toObject()).get()), cvPropertiesOf(&a));
    EXPECT_EQ(cvPropertiesOf(cvRecordFromJson<CloudDraftFile>(array.at(1).toObject()).get()), cvPropertiesOf(&b));
    EXPECT_EQ(ModelConvert::cloudDraftFileListToJsonString({}), QStringLiteral("[]"));
}

TEST(CloudRecordJson, FolderAndDraftListsRoundTrip)
{
    CloudDraftFolder folder;
    folder.setId(QStringLiteral("f-1"));
    folder.setParentId(QStringLiteral("root"));
    folder.setName(QStringLiteral("草稿 \"x\""));
    folder.setRecycleId(QStringLiteral("r"));
    folder.setRemoteId(9007199254740993LL);
    folder.setRemoteParentId(4);
    folder.setCreateTime(1767294245000LL);
    folder.setModifyTime(1767294245001LL);
    folder.setRecycleTime(5);
    folder.setVersion(6);
    folder.setUserId(7);
    folder.setIsShow(true);
    folder.setIsDelete(true);
    const QJsonArray folders = cvArrayOf(ModelConvert::cloudDraftFolderListToJsonString({&folder}));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(cvPropertiesOf(cvRecordFromJson<CloudDraftFolder>(folders.at(0).toObject()).get()), cvPropertiesOf(&folder));
    EXPECT_EQ(QJsonDocument::fromJson(ModelConvert::cloudDraftFolderToJsonString(&folder).toUtf8()).object(),
              folders.at(0).toObject());

    CloudDraft draft;
    draft.setDraftId(QStringLiteral("d-1"));
    draft.setTitle(QStringLiteral("t"));
    draft.setCover(QStringLiteral("c"));
    draft.setParentId(QStringLiteral("f-1"));
    draft.setRecycleId(QStringLiteral("r"));
    draft.setDownloadCloudFileList(QStringLiteral("[]"));
    draft.setRemoteDraftId(11);
    draft.setRemoteParentId(12);
    draft.setVersion(13);
    draft.setFileSize(5000000000LL);
    draft.setCreateTime(15);
    draft.setModifyTime(16);
    draft.setUpdateTime(17);
    draft.setRecycleTime(18);
    draft.setLocalVersion(19);
    draft.setUploadVersion(20);
    draft.setDownloadVersion(21);
    draft.setUserId(-1);
    draft.setHeight(23);
    draft.setWidth(24);
    draft.setDraftType(1);
    draft.setIsDelete(true);
    const QString text = ModelConvert::cloudDraftListToJsonString({&draft});
    EXPECT_FALSE(text.contains(QLatin1Char(' ')));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QJsonArray drafts = cvArrayOf(text);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(cvPropertiesOf(cvRecordFromJson<CloudDraft>(drafts.at(0).toObject()).get()), cvPropertiesOf(&draft));

    EXPECT_EQ(ModelConvert::cloudDraftFolderListToJsonString({}), QString());
    EXPECT_EQ(ModelConvert::cloudDraftListToJsonString({}), QString());
    EXPECT_EQ(ModelConvert::draftFolderModelListToJsonString({}), QString());
}

TEST(CloudRecordJson, FolderModelKeys)
{
    DraftFolderModel unbound;
    const QJsonArray array = cvArrayOf(ModelConvert::draftFolderModelListToJsonString({&unbound}));
    ASSERT_EQ(array.size(), 1);
    QStringList keys = array.at(0).toObject().keys();
    EXPECT_EQ(keys, (QStringList{"createTime", "id", "modifyTime", "name", "parentId", "recycleId", "recycleTime",
                                 "show", "storageId", "userId"}));
    EXPECT_EQ(array.at(0).toObject().value(QStringLiteral("parentId")).toString(), QString());
    EXPECT_FALSE(array.at(0).toObject().value(QStringLiteral("show")).toBool());
}

// The machine's zone for one test, restored after.
class CvZoneScope {
public:
    explicit CvZoneScope(const char* zone)
    {
        m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~CvZoneScope()
    {
        qputenv("TZ", m_previous);
        tzset();
    }

private:
    QByteArray m_previous;
};

TEST(CloudServerTime, SameMillisecondsUnderEveryZone)
{
    const struct {
        const char* text;
        qint64 ms;
    } cases[] = {
        {"2026-01-02 03:04:05", 1767294245000LL},
        {"  2026-01-02 03:04:05\t", 1767294245000LL},
        {"1970-01-01 08:00:00", 0},
        {"2000-02-29 23:59:59", 951839999000LL},
        // A daylight saving gap in many zones, not in the server's.
        {"2026-03-29 02:30:00", 1774722600000LL},
        {"2038-01-19 11:14:08", 2147483648000LL},
        {"2026-01-02T03:04:05", 0},
        {"", 0},
        {"2026-02-30 00:00:00", 0},
        {"2026-01-02 03:04", 0},
        {"2026-01-02 03:04:05+08", 0},
    };
    const QDateTime probe(QDate(2026, 1, 2), QTime(3, 4, 5));
    qint64 localOfProbe[2] = {0, 0};
    const char* zones[] = {"UTC", "Asia/Shanghai"};
    for (int z = 0; z < 2; ++z) {
        CvZoneScope zone(zones[z]);
        SCOPED_TRACE(zones[z]);
        localOfProbe[z] = QDateTime(probe.date(), probe.time()).toMSecsSinceEpoch();
        for (const auto& c : cases)
            EXPECT_EQ(ModelConvert::getServerTimeStamp(QString::fromLatin1(c.text)), c.ms) << c.text;
    }
    // The zone did change for Qt: a local-time reading would have differed.
    EXPECT_EQ(localOfProbe[0] - localOfProbe[1], 8 * 3600 * 1000LL);
}

} // namespace
