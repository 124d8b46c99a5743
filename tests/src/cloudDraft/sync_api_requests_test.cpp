// What each cloud draft call puts on the wire, read back from the loopback
// server's request log.

#include "sync_api_fixture.h"

#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"

#include <QJsonArray>

namespace orv::test::syncapi {
namespace {

using SyncApiItems = QList<QPair<QString, QString>>;

SyncApiItems syncApiItems(std::initializer_list<std::pair<const char*, QString>> items)
{
    SyncApiItems out;
    for (const auto& item : items)
        out.append({QString::fromLatin1(item.first), item.second});
    return out;
}

const QString kSyncApiUser = QString::number(kSyncApiUserId);
const QString kSyncApiFormType = QStringLiteral("application/x-www-form-urlencoded");
const QString kSyncApiTextType = QStringLiteral("text/plain;charset=utf-8");

std::unique_ptr<orv::app::RequestBodyCreateFolder> syncApiFolder(const QString& name, const QString& localId,
                                                                  const QString& localParent, qint64 parentId)
{
    auto folder = std::make_unique<orv::app::RequestBodyCreateFolder>();
    folder->setName(name);
    folder->setLocalFolderId(localId);
    folder->setLocalParentId(localParent);
    folder->setParentId(parentId);
    return folder;
}

std::unique_ptr<orv::app::RemoteCloudDraftWithFile> syncApiDraft()
{
    auto draft = std::make_unique<orv::app::RemoteCloudDraftWithFile>();
    draft->setId(0);
    draft->setUserId(kSyncApiUserId);
    draft->setDraftName(QStringLiteral("Sketch \"1\" & co"));
    draft->setLocalDraftId(QStringLiteral("d-51"));
    draft->setParentLocalId(QStringLiteral("f-7"));
    draft->setParentId(0);
    draft->setVersion(3);
    draft->setWidth(1920);
    draft->setHeight(1080);
    draft->setCoverUrl(QStringLiteral("draft/cover.jpg"));
    draft->setCreateTime(QStringLiteral("2024-01-02 03:04:05"));
    draft->setLastUpdateTime(QStringLiteral("2024-02-03 04:05:06"));
    draft->setLocalSaveTime(1700000123);
    draft->setFileCount(2);
    draft->setFileSize(5000000000LL);
    draft->setDraftId(0);
    draft->setDraftType(2);
    draft->setDraftListVersion(11);
    draft->setDraftVersion(12);
    QList<orv::app::RemoteCloudDraftFile*> files;
    for (int i = 0; i < 2; ++i) {
        auto* file = new orv::app::RemoteCloudDraftFile();
        file->setId(40 + i);
        file->setLocalPath(i == 0 ? QStringLiteral("paint.dat") : QStringLiteral("cover"));
        file->setCloudPath(QStringLiteral("u/7301/k%1").arg(i));
        file->setFileSize(i == 0 ? 4999999000LL : 1000);
        file->setDraftId(0);
        file->setUserId(kSyncApiUserId);
        file->setVersion(3);
        files.append(file);
    }
    draft->setFiles(files);
    return draft;
}

struct SyncApiCallCase {
    const char* name;
    std::function<void(NetworkCallable*)> issue;
    QString method;
    QString path;
    SyncApiItems query; // the call's own items in the order sent
    SyncApiItems form;  // for form bodies, in the order sent
    QString contentType; // empty: no body at all
};

TEST_F(SyncApiTest, SyncApiEveryCallSendsItsVerbPathQueryAndBody)
{
    // The callers pass another user id (999); the signed-in one reaches the
    // server. Elements of 0 or less are left out of the lists.
    const QList<SyncApiCallCase> cases{
        {"info", [](NetworkCallable* c) { api()->info(3, 5, c); }, "GET", "/api/draft/info",
         syncApiItems({{"draftListVersion", "5"}, {"folderVersion", "3"}, {"userId", kSyncApiUser}}), {}, {}},
        {"delDraftV2 with 0, -3, 12", [](NetworkCallable* c) { api()->delDraftV2(999, 6, {0, -3, 12}, c); }, "POST",
         "/api/draft/delDraftV2", syncApiItems({{"userId", kSyncApiUser}, {"version", "6"}}),
         syncApiItems({{"draftIds[]", "12"}}), kSyncApiFormType},
        {"delDraftV2 empty", [](NetworkCallable* c) { api()->delDraftV2(999, 6, {}, c); }, "POST",
         "/api/draft/delDraftV2", syncApiItems({{"userId", kSyncApiUser}, {"version", "6"}}), {}, kSyncApiFormType},
        {"delFolder", [](NetworkCallable* c) { api()->delFolder(999, 8, {12, 0, 14}, c); }, "POST",
         "/api/draft/delFolder", syncApiItems({{"userId", kSyncApiUser}}),
         syncApiItems({{"version", "8"}, {"folderIds[]", "12"}, {"folderIds[]", "14"}}), kSyncApiFormType},
        {"getDraftFiles", [](NetworkCallable* c) { api()->getDraftFiles(999, {5, 0, 6000000000LL}, c); }, "GET",
         "/api/draft/getDraftFiles",
         syncApiItems({{"userId", kSyncApiUser}, {"draftIds[]", "5"}, {"draftIds[]", "6000000000"}}), {}, {}},
        {"getCloudDraftStorage", [](NetworkCallable* c) { api()->getCloudDraftStorage(999, c); }, "GET",
         "/api/draft/freeSize", syncApiItems({{"userId", kSyncApiUser}}), {}, {}},
        {"moveFolderAndDraft folders", [](NetworkCallable* c) { api()->moveFolderAndDraft(999, {3, -1}, {}, 0, 9, 10, c); },
         "POST", "/api/draft/moveFolderAndDraft", syncApiItems({{"userId", kSyncApiUser}}),
         syncApiItems({{"draftListVersion", "9"}, {"folderVersion", "10"}, {"moveTo", "0"}, {"folderIds[]", "3"}}),
         kSyncApiFormType},
        {"moveFolderAndDraft drafts",
         [](NetworkCallable* c) { api()->moveFolderAndDraft(999, {}, {7, 8}, 44, 1, 2, c); }, "POST",
         "/api/draft/moveFolderAndDraft", syncApiItems({{"userId", kSyncApiUser}}),
         syncApiItems({{"draftListVersion", "1"}, {"folderVersion", "2"}, {"moveTo", "44"}, {"draftIds[]", "7"},
                       {"draftIds[]", "8"}}),
         kSyncApiFormType},
        {"renameFolder",
         [](NetworkCallable* c) { api()->renameFolder(999, QStringLiteral("新 名&=+%"), QStringLiteral("12"), QStringLiteral("101"), c); },
         "POST", "/api/draft/renameFolder", syncApiItems({{"userId", kSyncApiUser}}),
         syncApiItems({{"folderId", "101"}, {"name", QStringLiteral("新 名&=+%")}, {"version", "12"}}), kSyncApiFormType},
    };
    for (const SyncApiCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->clearRequests());
        const CloudDraftReply reply = call(c.issue);
        EXPECT_TRUE(reply.ok) << reply.errorText.toStdString();
        const ApiRequest request = onlyRequest(c.path);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(ownQuery(request), c.query);
        // The common parameters travel with every call.
        EXPECT_EQ(request.queryValue(QStringLiteral("token")), kSyncApiToken);
        EXPECT_EQ(request.queryValue(QStringLiteral("cur_user_id")), kSyncApiUser);
        if (c.contentType.isEmpty()) {
            EXPECT_TRUE(request.body.isEmpty());
        } else {
            EXPECT_EQ(QString::fromLatin1(request.header("Content-Type")), c.contentType);
            EXPECT_EQ(request.formItems(), c.form);
        }
    }
}

TEST_F(SyncApiTest, SyncApiAddFolderSendsCompactJsonWithRootAsEmptyParent)
{
    auto a = syncApiFolder(QStringLiteral("Top & \"quoted\""), QStringLiteral("la"), QStringLiteral("__root__"), 0);
    auto b = syncApiFolder(QStringLiteral("Below"), QStringLiteral("lb"), QStringLiteral("la"), 0);
    auto c = syncApiFolder(QStringLiteral("Null parent"), QStringLiteral("lc"), QString(), 0);
    const CloudDraftReply reply =
        call([&](NetworkCallable* callable) { api()->addFolder(4, 0, {a.get(), nullptr, b.get(), c.get()}, callable); });
    ASSERT_TRUE(reply.ok) << reply.errorText.toStdString();
    const ApiRequest request = onlyRequest(QStringLiteral("/api/draft/addFolder"));
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(QString::fromLatin1(request.header("Content-Type")), kSyncApiTextType);
    EXPECT_EQ(ownQuery(request), syncApiItems({{"parentId", "0"}, {"userId", kSyncApiUser}, {"version", "4"}}));
    // Compact: no line breaks and no blanks outside the texts.
    EXPECT_FALSE(request.body.contains('\n'));
    EXPECT_TRUE(request.body.startsWith("[{\""));
    const QJsonArray body = QJsonDocument::fromJson(request.body).array();
    ASSERT_EQ(body.size(), 3);
    const QStringList names{QStringLiteral("Top & \"quoted\""), QStringLiteral("Below"), QStringLiteral("Null parent")};
    const QStringList locals{QStringLiteral("la"), QStringLiteral("lb"), QStringLiteral("lc")};
    const QStringList parents{QString(), QStringLiteral("la"), QString()};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = body.at(i).toObject();
        EXPECT_EQ(o.size(), 4);
        EXPECT_EQ(o.value(QStringLiteral("name")).toString(), names[i]);
        EXPECT_EQ(o.value(QStringLiteral("localFolderId")).toString(), locals[i]);
        EXPECT_TRUE(o.value(QStringLiteral("localParentId")).isString());
        EXPECT_EQ(o.value(QStringLiteral("localParentId")).toString(), parents[i]);
        EXPECT_TRUE(o.value(QStringLiteral("parentId")).isDouble());
    }
    // The server made the second folder below the first, as the local ids
    // say.
    const QJsonObject top = drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("la"));
    const QJsonObject below = drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("lb"));
    EXPECT_EQ(below.value(QStringLiteral("parentId")).toInteger(), top.value(QStringLiteral("id")).toInteger());
}

TEST_F(SyncApiTest, SyncApiSyncDraftSendsEveryFieldWithItsType)
{
    auto draft = syncApiDraft();
    const CloudDraftReply reply = call([&](NetworkCallable* c) { api()->syncDraftV2(999, draft.get(), c); });
    ASSERT_TRUE(reply.ok) << reply.errorText.toStdString();
    const ApiRequest request = onlyRequest(QStringLiteral("/api/draft/syncDraftV2"));
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(QString::fromLatin1(request.header("Content-Type")), kSyncApiTextType);
    EXPECT_EQ(ownQuery(request), syncApiItems({{"userId", kSyncApiUser}}));
    EXPECT_FALSE(request.body.contains('\n'));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QList<QPair<const char*, QJsonValue>> expected{
        {"draftListVersion", 11}, {"draftVersion", 12}, {"id", 0}, {"userId", kSyncApiUserId},
        {"draftName", QStringLiteral("Sketch \"1\" & co")}, {"localDraftId", QStringLiteral("d-51")},
        {"parentLocalId", QStringLiteral("f-7")}, {"parentId", 0}, {"version", 3}, {"width", 1920}, {"height", 1080},
        {"coverUrl", QStringLiteral("draft/cover.jpg")}, {"createTime", QStringLiteral("2024-01-02 03:04:05")},
        {"lastUpdateTime", QStringLiteral("2024-02-03 04:05:06")}, {"localSaveTime", 1700000123},
        {"fileCount", 2}, {"fileSize", 5000000000.0}, {"draftId", 0}, {"draftType", 2}};
    EXPECT_EQ(body.size(), expected.size() + 1);
    for (const auto& item : expected) {
        SCOPED_TRACE(item.first);
        const QJsonValue value = body.value(QString::fromLatin1(item.first));
        EXPECT_EQ(value.type(), item.second.type());
        EXPECT_EQ(value, item.second);
    }
    const QJsonArray files = body.value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 2);
    const QJsonObject first = files.at(0).toObject();
    EXPECT_EQ(first.size(), 7);
    EXPECT_EQ(first.value(QStringLiteral("id")), QJsonValue(40));
    EXPECT_EQ(first.value(QStringLiteral("localPath")), QJsonValue(QStringLiteral("paint.dat")));
    EXPECT_EQ(first.value(QStringLiteral("cloudPath")), QJsonValue(QStringLiteral("u/7301/k0")));
    EXPECT_EQ(first.value(QStringLiteral("fileSize")), QJsonValue(4999999000.0));
    EXPECT_EQ(first.value(QStringLiteral("draftId")), QJsonValue(0));
    EXPECT_EQ(first.value(QStringLiteral("userId")), QJsonValue(kSyncApiUserId));
    EXPECT_EQ(first.value(QStringLiteral("version")), QJsonValue(3));
    EXPECT_EQ(files.at(1).toObject().value(QStringLiteral("localPath")), QJsonValue(QStringLiteral("cover")));
}

TEST_F(SyncApiTest, SyncApiSignedOutCallsCarryMinusOne)
{
    signOut();
    auto folder = syncApiFolder(QStringLiteral("x"), QStringLiteral("lx"), QString(), 0);
    auto draft = syncApiDraft();
    const QList<QPair<QString, std::function<void(NetworkCallable*)>>> calls{
        {QStringLiteral("/api/draft/info"), [](NetworkCallable* c) { api()->info(0, 0, c); }},
        {QStringLiteral("/api/draft/addFolder"), [&](NetworkCallable* c) { api()->addFolder(0, 0, {folder.get()}, c); }},
        {QStringLiteral("/api/draft/delDraftV2"), [](NetworkCallable* c) { api()->delDraftV2(kSyncApiUserId, 0, {1}, c); }},
        {QStringLiteral("/api/draft/freeSize"), [](NetworkCallable* c) { api()->getCloudDraftStorage(kSyncApiUserId, c); }},
        {QStringLiteral("/api/draft/syncDraftV2"), [&](NetworkCallable* c) { api()->syncDraftV2(kSyncApiUserId, draft.get(), c); }},
    };
    for (const auto& entry : calls) {
        SCOPED_TRACE(entry.first.toStdString());
        const CloudDraftReply reply = call(entry.second);
        ASSERT_TRUE(reply.ok) << reply.errorText.toStdString();
        const ApiRequest request = onlyRequest(entry.first);
        EXPECT_EQ(request.queryValue(QStringLiteral("userId")), QStringLiteral("-1"));
        EXPECT_EQ(request.queryItems().count({QStringLiteral("userId"), QStringLiteral("-1")}), 1);
        // The server has no user to act for: nothing was made.
        EXPECT_EQ(QJsonDocument::fromJson(reply.body.toUtf8()).object().value(QStringLiteral("status")).toInt(), 40);
    }
    EXPECT_TRUE(drafts->folders(kSyncApiUserId).isEmpty());
    EXPECT_TRUE(drafts->drafts(kSyncApiUserId).isEmpty());
}

} // namespace
} // namespace orv::test::syncapi
