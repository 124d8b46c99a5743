// The material cloud desk: its server calls on the wire, the download that
// keeps the token to the API service, and the local folder operations.
#include "controller/MaterialCloudController.h"

#include "crash_fixture.h"

#include <QStandardPaths>
#include <QUrl>

namespace orv::test {
namespace {

const QStringList kCloudCommonKeys{"cur_user_id", "userId", "token", "appVer", "deviceId", "channel", "version_code",
                                   "version_name", "os_version", "device_brand", "device_model", "_appId", "platform"};

struct CrashCloudCall {
    const char* what;
    std::function<void(MaterialCloudController&, NetworkCallable*)> call;
    QString path;
    // The call's own items; list items under "key[]" in order.
    QList<QPair<QString, QString>> items;
};

class CrashCloudTest : public CrashControllerTest {};

TEST_F(CrashCloudTest, EveryCallIsAGetWithItsItemsThenTheCommonOnes)
{
    const QString name = kCrashTricky;
    const std::vector<CrashCloudCall> calls{
        {"getFolders", [](auto& c, auto* r) { c.getFolders(2, 1, 3, 20, 10, r); }, "/api/cloud/getFolderList",
         {{"cate", "2"}, {"pageNo", "3"}, {"pageSize", "20"}, {"rootPageSize", "10"}, {"onlyFolder", "1"}}},
        {"getFolders defaults", [](auto& c, auto* r) { c.getFolders(0, 0, 1, 50, 50, r); }, "/api/cloud/getFolderList",
         {{"cate", "0"}, {"pageNo", "1"}, {"pageSize", "50"}, {"rootPageSize", "50"}, {"onlyFolder", "0"}}},
        {"getFiles", [](auto& c, auto* r) { c.getFiles(1, 9, 2, 30, r); }, "/api/cloud/getFiles",
         {{"cate", "1"}, {"folderId", "9"}, {"pageNo", "2"}, {"pageSize", "30"}}},
        {"createFolder", [&](auto& c, auto* r) { c.createFolder(3, name, r); }, "/api/cloud/createFolder",
         {{"cate", "3"}, {"name", name}}},
        {"rename", [&](auto& c, auto* r) { c.rename(2, 1, 77, name, r); }, "/api/cloud/rename",
         {{"type", "2"}, {"cate", "1"}, {"id", "77"}, {"name", name}}},
        {"del default ids", [](auto& c, auto* r) { c.delFolderOrFile(1, 2, QList<int>{0}, r); }, "/api/cloud/del",
         {{"type", "1"}, {"cate", "2"}, {"ids[]", "0"}}},
        {"del ids", [](auto& c, auto* r) { c.delFolderOrFile(2, 5, QList<int>{4, 8}, r); }, "/api/cloud/del",
         {{"type", "2"}, {"cate", "5"}, {"ids[]", "4"}, {"ids[]", "8"}}},
        {"del empty", [](auto& c, auto* r) { c.delFolderOrFile(2, 5, QList<int>{}, r); }, "/api/cloud/del",
         {{"type", "2"}, {"cate", "5"}}},
        {"searchFiles", [&](auto& c, auto* r) { c.searchFiles(2, 1, 4, 10, name, r); }, "/api/cloud/search",
         {{"cate", "2"}, {"source", "1"}, {"pageNo", "4"}, {"pageSize", "10"}, {"keyword", name}}},
        {"getCloudInfo", [](auto& c, auto* r) { c.getCloudInfo(1, r); }, "/api/cloud/info", {{"returnType", "1"}}},
        {"moveFile", [](auto& c, auto* r) { c.moveFile(1, 3, 10, 11, 12, r); }, "/api/cloud/move",
         {{"cate", "1"}, {"folderId", "3"}, {"id", "10"}, {"prevId", "11"}, {"nextId", "12"}}},
        {"moveFolder", [](auto& c, auto* r) { c.moveFolder(2, 6, 5, 7, r); }, "/api/cloud/moveFolder",
         {{"cate", "2"}, {"folderId", "6"}, {"prevId", "5"}, {"nextId", "7"}}},
        {"hasSame", [](auto& c, auto* r) { c.hasSame("abc123", 5000000000LL, r); }, "/api/cloud/hasSame",
         {{"md5", "abc123"}, {"fileSize", "5000000000"}}},
        {"uploadFile", [&](auto& c, auto* r) {
             c.uploadFile(2, 4, name, "https://cdn.test/a b&c.png", "https://cdn.test/c.png", "m5", 1234, 64, 32,
                          "{\"k\":\"v&w\"}", r);
         },
         "/api/cloud/uploadFile",
         {{"cate", "2"}, {"folderId", "4"}, {"md5", "m5"}, {"fileName", name}, {"fileSize", "1234"},
          {"fileUrl", "https://cdn.test/a b&c.png"}, {"coverUrl", "https://cdn.test/c.png"}, {"coverWidth", "64"},
          {"coverHeight", "32"}, {"extParam", "{\"k\":\"v&w\"}"}}},
        {"uploadFile brush", [](auto& c, auto* r) { c.uploadFile(1, 0, "", "u", "", "m", 1, 0, 0, "", r); },
         "/api/cloud/uploadFile",
         {{"cate", "1"}, {"folderId", "0"}, {"md5", "m"}, {"fileName", "笔刷文件"}, {"fileSize", "1"}, {"fileUrl", "u"},
          {"coverUrl", ""}, {"coverWidth", "0"}, {"coverHeight", "0"}, {"extParam", ""}}},
        {"uploadFile image", [](auto& c, auto* r) { c.uploadFile(2, 0, "", "u", "", "m", 1, 0, 0, "", r); },
         "/api/cloud/uploadFile",
         {{"cate", "2"}, {"folderId", "0"}, {"md5", "m"}, {"fileName", "图片文件"}, {"fileSize", "1"}, {"fileUrl", "u"},
          {"coverUrl", ""}, {"coverWidth", "0"}, {"coverHeight", "0"}, {"extParam", ""}}},
        {"uploadFile leaf", [](auto& c, auto* r) { c.uploadFile(5, 0, "", "u", "", "m", 1, 0, 0, "", r); },
         "/api/cloud/uploadFile",
         {{"cate", "5"}, {"folderId", "0"}, {"md5", "m"}, {"fileName", "草稿文件"}, {"fileSize", "1"}, {"fileUrl", "u"},
          {"coverUrl", ""}, {"coverWidth", "0"}, {"coverHeight", "0"}, {"extParam", ""}}},
    };
    MaterialCloudController controller;
    for (const CrashCloudCall& c : calls) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server().clearRequests());
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        c.call(controller, &callable);
        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_EQ(outcome->events, (QStringList{"start", "success", "finish"}));
        const QList<ApiRequest> sent = server().requests(c.path);
        ASSERT_EQ(sent.size(), 1);
        const ApiRequest& r = sent[0];
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        EXPECT_TRUE(r.body.isEmpty());
        crashExpectCommonItems(r);

        // Map items in key order, each once, then the list items.
        QStringList keys;
        QList<QPair<QString, QString>> listItems;
        for (const auto& item : r.queryItems()) {
            if (item.first.endsWith(QStringLiteral("[]")))
                listItems << item;
            else
                keys << item.first;
        }
        QStringList expectedKeys = kCloudCommonKeys;
        QList<QPair<QString, QString>> expectedLists;
        for (const auto& item : c.items) {
            if (item.first.endsWith(QStringLiteral("[]"))) {
                expectedLists << item;
                continue;
            }
            if (!expectedKeys.contains(item.first))
                expectedKeys << item.first;
            if (item.first != QStringLiteral("userId")) {
                EXPECT_EQ(r.queryValue(item.first), item.second) << item.first.toStdString();
            }
        }
        expectedKeys.sort();
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(listItems, expectedLists);
    }
}

TEST_F(CrashCloudTest, RepliesAndEnvelopeStatusesReachTheScreens)
{
    struct Case {
        int http;
        QJsonObject envelope;
        QString event;
    };
    QJsonObject folder;
    folder.insert("id", 0);
    folder.insert("files", QJsonArray{QJsonObject{{"id", 5}, {"fileName", kCrashTricky}}});
    const std::vector<Case> cases{
        {200, QJsonObject{{"status", 1}, {"data", QJsonArray{folder}}, {"hasMore", true}}, "success"},
        {200, QJsonObject{{"status", 0}, {"msg", QStringLiteral("未登录")}}, "success"},
        {404, QJsonObject{{"status", 0}}, "error"},
    };
    MaterialCloudController controller;
    for (const Case& c : cases) {
        answer(QStringLiteral("/api/cloud/getFolderList"), c.envelope, c.http);
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        controller.getFolders(1, 0, 1, 50, 50, &callable);
        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_EQ(outcome->events, (QStringList{"start", c.event, "finish"}));
        EXPECT_EQ(QJsonDocument::fromJson(outcome->result.toUtf8()).object(), c.envelope);
        if (c.event == QStringLiteral("error")) {
            EXPECT_EQ(outcome->status, c.http);
        }
    }
}

// A call that changes the desk is sent once, even when it fails: the
// failed try may have made the change already. A read is tried again.
TEST_F(CrashCloudTest, ChangesAreSentOnceWhenTheServerFailsAndReadsAreRetried)
{
    struct Case {
        const char* path;
        std::function<void(MaterialCloudController&, NetworkCallable*)> call;
        int tries;
    };
    const std::vector<Case> cases{
        {"/api/cloud/createFolder", [](auto& c, auto* r) { c.createFolder(3, "f", r); }, 1},
        {"/api/cloud/rename", [](auto& c, auto* r) { c.rename(2, 1, 77, "n", r); }, 1},
        {"/api/cloud/del", [](auto& c, auto* r) { c.delFolderOrFile(1, 2, QList<int>{4}, r); }, 1},
        {"/api/cloud/move", [](auto& c, auto* r) { c.moveFile(1, 3, 10, 11, 12, r); }, 1},
        {"/api/cloud/moveFolder", [](auto& c, auto* r) { c.moveFolder(2, 6, 5, 7, r); }, 1},
        {"/api/cloud/uploadFile", [](auto& c, auto* r) { c.uploadFile(1, 0, "", "u", "", "m", 1, 0, 0, "", r); }, 1},
        {"/api/cloud/getFiles", [](auto& c, auto* r) { c.getFiles(1, 9, 2, 30, r); }, 3},
    };
    MaterialCloudController controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(server().clearRequests());
        answer(QString::fromLatin1(c.path), QJsonObject{{"status", 0}}, 500);
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        c.call(controller, &callable);
        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_EQ(outcome->events, (QStringList{"start", "error", "finish"}));
        EXPECT_EQ(server().requests(QString::fromLatin1(c.path)).size(), c.tries);
    }
}

TEST_F(CrashCloudTest, DownloadsCarryTheTokenOnlyToTheApiService)
{
    const QByteArray content = QByteArray("PNG") + QByteArray(3000, 'x');
    ASSERT_TRUE(server().serveFile(QStringLiteral("/files/pic.png"), content));
    struct Case {
        QString address;
        bool common;
    };
    // "localhost" is the same server under another host name: a foreign host.
    const std::vector<Case> cases{
        {server().url(QStringLiteral("/files/pic.png")), true},
        {QStringLiteral("http://localhost:%1/files/pic.png").arg(server().port()), false},
    };
    MaterialCloudController controller;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        ASSERT_TRUE(server().clearRequests());
        const QString dest = controller.getTempPath(2) + QStringLiteral("/dl_%1.png").arg(n++);
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        controller.downloadFile(c.address, dest, &callable);
        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_TRUE(outcome->events.contains(QStringLiteral("success")))
            << outcome->events.join(',').toStdString() << " " << outcome->status << " "
            << outcome->errorText.toStdString();
        EXPECT_EQ(outcome->result, dest);
        QFile file(dest);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        const QList<ApiRequest> sent = server().requests(QStringLiteral("/files/pic.png"));
        ASSERT_FALSE(sent.isEmpty());
        for (const ApiRequest& r : sent) {
            EXPECT_EQ(r.method, QStringLiteral("GET"));
            EXPECT_EQ(!r.queryValue(QStringLiteral("token")).isEmpty(), c.common);
            EXPECT_EQ(r.query.contains(QStringLiteral("deviceId")), c.common);
        }
    }
}

TEST_F(CrashCloudTest, DownloadAndTempFolders)
{
    MaterialCloudController controller;
    // No stored folder: the pictures folder's "OrvinaPro", made on demand.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/OrvinaPro");
    QDir(pictures).removeRecursively();
    EXPECT_EQ(controller.getDownloadPath(), pictures);
    EXPECT_TRUE(QFileInfo(pictures).isDir());

    const QString chosen = root() + QStringLiteral("/chosen/sub");
    controller.setDownloadPath(chosen);
    EXPECT_EQ(SettingsHelper::instance()->getCloudImageDownloadPath(), chosen);
    EXPECT_EQ(controller.getDownloadPath(), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());

    // A folder that cannot be made is not handed out.
    ASSERT_TRUE(crashWriteFile(root() + QStringLiteral("/plainfile"), "x"));
    controller.setDownloadPath(root() + QStringLiteral("/plainfile/sub"));
    EXPECT_EQ(controller.getDownloadPath(), QString());
    controller.setDownloadPath(chosen);

    const QString temp = root() + QStringLiteral("/tmp");
    QDir(temp).removeRecursively();
    EXPECT_EQ(controller.getTempPath(1), temp);
    EXPECT_EQ(controller.getTempPath(3), temp);
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST_F(CrashCloudTest, CopyImagePathCopiesBehindTheUrl)
{
    MaterialCloudController controller;
    const QString folder = root() + QStringLiteral("/downloads");
    controller.setDownloadPath(folder);
    const QString source = root() + QStringLiteral("/in/pic 1.png");
    ASSERT_TRUE(crashWriteFile(source, "\x89PNG-data"));

    for (const QString& given : {QUrl::fromLocalFile(source).toString(QUrl::FullyDecoded), source}) {
        const QString url = controller.copyImagePath(given);
        ASSERT_TRUE(url.startsWith(QStringLiteral("file://") + folder + QLatin1Char('/'))) << url.toStdString();
        const QString copy = QUrl(url).toLocalFile();
        EXPECT_TRUE(copy.endsWith(QStringLiteral(".png")));
        const QString stamp = QFileInfo(copy).completeBaseName();
        bool number = false;
        EXPECT_GT(stamp.toLongLong(&number), 1700000000000LL);
        EXPECT_TRUE(number);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("\x89PNG-data"));
        QFile::remove(copy);
    }
    const int before = QDir(folder).entryList(QDir::Files).size();
    EXPECT_EQ(controller.copyImagePath(QUrl::fromLocalFile(root() + QStringLiteral("/in/missing.png")).toString()), QString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before);
}

TEST_F(CrashCloudTest, DelDirPathStaysInsideTheDeskFolders)
{
    MaterialCloudController controller;
    const QString download = root() + QStringLiteral("/downloads");
    controller.setDownloadPath(download);
    const QString temp = controller.getTempPath(1);
    ASSERT_TRUE(crashWriteFile(temp + QStringLiteral("/job/a/b.txt"), "t"));
    ASSERT_TRUE(crashWriteFile(download + QStringLiteral("/set/c.png"), "d"));
    ASSERT_TRUE(crashWriteFile(root() + QStringLiteral("/keep/important.txt"), "k"));
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/keep"), temp + QStringLiteral("/linked")));

    struct Case {
        QString path;
        QString watched;
        bool removed;
    };
    const std::vector<Case> cases{
        {root() + QStringLiteral("/keep"), root() + QStringLiteral("/keep/important.txt"), false},
        {temp + QStringLiteral("/../keep"), root() + QStringLiteral("/keep/important.txt"), false},
        {temp + QStringLiteral("/linked"), root() + QStringLiteral("/keep/important.txt"), false},
        {download, download + QStringLiteral("/set/c.png"), false},
        {root(), root() + QStringLiteral("/keep/important.txt"), false},
        {temp + QStringLiteral("/job"), temp + QStringLiteral("/job/a/b.txt"), true},
        {download + QStringLiteral("/set"), download + QStringLiteral("/set/c.png"), true},
    };
    for (const Case& c : cases) {
        controller.delDirPath(c.path);
        EXPECT_EQ(QFileInfo::exists(c.watched), !c.removed) << c.path.toStdString();
    }
}

} // namespace
} // namespace orv::test
