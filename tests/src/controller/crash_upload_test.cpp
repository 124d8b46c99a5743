// The crash controller's three upload flows (crash dump, text logs, update
// helper logs) through a fake object store, and the start-up upload that
// only sends a crash report the user agreed to.
#include "controller/CrashController.h"
#include "manager/PaintCommonManager.h"

#include "crash_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

namespace orv::test {
namespace {

// A dump as the crash manager names it: the crash time first, then the
// program's version fields.
const QString kUploadDumpBase = QStringLiteral("20261217093015_app3.4.6_code462_eng_vc1_vn1_build_x");

class CrashUploadTest : public CrashControllerTest {
protected:
    QString dmpDir() const { return root() + QStringLiteral("/dmp"); }
    QString logDir() const { return root() + QStringLiteral("/log"); }

    // The dump, its info text and its stack text.
    QString writeDump(const QString& fileName, const QByteArray& dump, const QByteArray& stack = "#0 crash\n")
    {
        const QString path = dmpDir() + QLatin1Char('/') + fileName;
        EXPECT_TRUE(crashWriteFile(path, dump));
        EXPECT_TRUE(crashWriteFile(path + QStringLiteral(".txt"), "info"));
        if (!stack.isNull()) {
            EXPECT_TRUE(crashWriteFile(path + QStringLiteral(".stack.txt"), stack));
        }
        return path;
    }

    // The uploaded archive written back to disk, for zipfile to read.
    QString uploadedZip(size_t index = 0)
    {
        const std::vector<CrashOssState::Upload> uploads = oss->uploads();
        EXPECT_LT(index, uploads.size());
        if (index >= uploads.size())
            return {};
        const QString path = root() + QStringLiteral("/uploaded_%1.zip").arg(index);
        EXPECT_TRUE(crashWriteFile(path, uploads[index].bytes));
        return path;
    }
};

// Collects a controller's flow signals, in order.
struct CrashUploadSignals {
    QStringList events;
    QStringList messages;
    explicit CrashUploadSignals(CrashController* c)
    {
        auto add = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        auto addError = [this](const char* name) {
            return [this, name](const QString& message) {
                events << QString::fromLatin1(name);
                messages << message;
            };
        };
        QObject::connect(c, &CrashController::startUploadLog, c, add("startUploadLog"));
        QObject::connect(c, &CrashController::successUploadLog, c, add("successUploadLog"));
        QObject::connect(c, &CrashController::errorUploadLog, c, addError("errorUploadLog"));
        QObject::connect(c, &CrashController::startUploadTextLog, c, add("startUploadTextLog"));
        QObject::connect(c, &CrashController::successUploadTextLog, c, add("successUploadTextLog"));
        QObject::connect(c, &CrashController::errorUploadTextLog, c, addError("errorUploadTextLog"));
        QObject::connect(c, &CrashController::startUploadUpgradeLog, c, add("startUploadUpgradeLog"));
        QObject::connect(c, &CrashController::successUploadUpgradeLog, c, add("successUploadUpgradeLog"));
        QObject::connect(c, &CrashController::errorUploadUpgradeLog, c, addError("errorUploadUpgradeLog"));
    }
    bool ended() const { return events.size() >= 2; }
};

TEST_F(CrashUploadTest, CrashDumpIsZippedStoredAndReportedWithItsStack)
{
    const QString dump = writeDump(kUploadDumpBase + QStringLiteral(".dmp"), "MDMP-bytes",
                                   QByteArray("#0 main\n") + kCrashTricky.toUtf8());
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_20261217.log"), "the crash day"));
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_20261216.log"), "the day before"));
    CrashController controller;
    CrashUploadSignals seen(&controller);
    SettingsHelper::instance()->saveCrashUploadConsent(dump);
    controller.uploadLog(dump);
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadLog", "successUploadLog"})) << seen.messages.join('|').toStdString();

    ASSERT_EQ(oss->uploadCount(), 1u);
    EXPECT_EQ(oss->scenes(), std::vector<int>{18});
    EXPECT_EQ(oss->accelerated(), std::vector<bool>{false});
    const CrashOssState::Upload upload = oss->uploads()[0];
    EXPECT_EQ(upload.bucketKind, 1);
    // The store holds the bytes of the shared zip.
    EXPECT_EQ(controller.sharedLogZip(), root() + QStringLiteral("/tmp/shared_log.zip"));
    QFile sharedZip(controller.sharedLogZip());
    ASSERT_TRUE(sharedZip.open(QIODevice::ReadOnly));
    EXPECT_EQ(upload.bytes, sharedZip.readAll());
    EXPECT_TRUE(upload.tagging.startsWith(QStringLiteral("type=22&userId=4321&sizeType="))) << upload.tagging.toStdString();
    EXPECT_TRUE(upload.key.startsWith(QStringLiteral("debug/action/"))) << upload.key.toStdString();
    EXPECT_TRUE(upload.key.endsWith(QStringLiteral("_4321.zip")));
    // The crash zip stays for the next run to overwrite.
    EXPECT_TRUE(QFileInfo::exists(controller.sharedLogZip()));

    const auto entries = crashZipEntries(uploadedZip());
    const QList<QPair<QString, QString>> expected{
        {kUploadDumpBase + QStringLiteral(".dmp"), QStringLiteral("2024-01-01 00:00:00")},
        {kUploadDumpBase + QStringLiteral(".dmp.txt"), QStringLiteral("2024-01-01 00:00:00")},
        {QStringLiteral("orvina_20261217.log"), QStringLiteral("2024-01-01 00:00:00")},
    };
    EXPECT_EQ(entries, expected);

    const QList<ApiRequest> report = server().requests(QStringLiteral("/api/log/uploadCrashLog"));
    ASSERT_EQ(report.size(), 1);
    QMap<QString, QString> form;
    for (const auto& item : report[0].formItems())
        form.insert(item.first, item.second);
    EXPECT_EQ(form.value("ossUrl"), upload.key);
    const QByteArray stack = QByteArray("#0 main\n") + kCrashTricky.toUtf8();
    EXPECT_EQ(form.value("traceMd5"), QString::fromLatin1(QCryptographicHash::hash(stack, QCryptographicHash::Md5).toHex()));
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadBussinessLog")).isEmpty());
}

TEST_F(CrashUploadTest, HangDumpInCapitalsIsReportedAsABusinessLog)
{
    const QString dump = writeDump(kUploadDumpBase + QStringLiteral("_HANG.DMP"), "hang");
    CrashController controller;
    CrashUploadSignals seen(&controller);
    SettingsHelper::instance()->saveCrashUploadConsent(dump);
    controller.uploadLog(dump);
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadLog", "successUploadLog"}));
    ASSERT_EQ(oss->uploadCount(), 1u);
    const QList<ApiRequest> sent = server().requests(QStringLiteral("/api/log/uploadBussinessLog"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject entry = QJsonDocument::fromJson(sent[0].body).array().at(0).toObject();
    EXPECT_EQ(entry.value("extData").toString(), oss->uploads()[0].key);
    EXPECT_EQ(entry.value("action").toString(), QStringLiteral("901"));
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashLog")).isEmpty());
}

TEST_F(CrashUploadTest, ShortOrUndatedNamesZipWithoutADayLog)
{
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_crash.log"), "not a day"));
    struct Case {
        QString name;
        QStringList entries;
    };
    // "crash.dmp" has the base "crash", shorter than 8: the day log pattern
    // uses all of it, and "orvina_crash.log" exists.
    const std::vector<Case> cases{
        {QStringLiteral("crash.dmp"), {"crash.dmp", "crash.dmp.txt", "orvina_crash.log"}},
        {QStringLiteral("nodate_app3.4.6_x.dmp"), {"nodate_app3.4.6_x.dmp", "nodate_app3.4.6_x.dmp.txt"}},
    };
    for (const Case& c : cases) {
        CrashController controller;
        const QString dump = writeDump(c.name, "d");
        EXPECT_TRUE(controller.zipLog(dump));
        EXPECT_EQ(crashZipNames(controller.sharedLogZip()), c.entries) << c.name.toStdString();
    }
}

TEST_F(CrashUploadTest, FailuresEndTheFlowWithTheirMessage)
{
    struct Case {
        const char* what;
        QByteArray dump;
        bool initResult;
        bool uploadResult;
        int httpStatus;
        QString message;
        size_t uploads;
    };
    const std::vector<Case> cases{
        {"empty dump", QByteArray(""), true, true, 200, QStringLiteral("dump文件不存在或为空"), 0},
        {"no credentials", "d", false, true, 200, QStringLiteral("OSS凭证获取失败"), 0},
        {"store refuses", "d", true, false, 200, QStringLiteral("文件上传失败"), 1},
        {"server fails", "d", true, true, 500, QStringLiteral("崩溃日志上传失败"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oss->clear();
        oss->setInitResult(c.initResult);
        oss->setUploadResult(c.uploadResult);
        ASSERT_TRUE(server().reset());
        if (c.httpStatus != 200)
            answer(QStringLiteral("/api/log/uploadCrashLog"), QJsonObject{{"status", 0}}, c.httpStatus);
        const QString dump = writeDump(kUploadDumpBase + QStringLiteral(".dmp"), c.dump);
        QFile::remove(root() + QStringLiteral("/tmp/shared_log.zip"));
        SettingsHelper::instance()->saveCrashFilePath(dump);
        CrashController controller;
        CrashUploadSignals seen(&controller);
        SettingsHelper::instance()->saveCrashUploadConsent(dump);
        controller.uploadLog(dump);
        ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
        EXPECT_EQ(seen.events, (QStringList{"startUploadLog", "errorUploadLog"}));
        EXPECT_EQ(seen.messages, QStringList{c.message});
        EXPECT_EQ(oss->uploadCount(), c.uploads);
        if (c.dump.isEmpty()) {
            // Rejected before any zip is written, even with its ".txt" there;
            // the start-up screen is not offered it again.
            EXPECT_FALSE(QFileInfo::exists(controller.sharedLogZip()));
            EXPECT_TRUE(SettingsHelper::instance()->getCrashFilePath().isEmpty());
        }
    }
}

TEST_F(CrashUploadTest, TextLogsSendTheSevenNewest)
{
    const QDateTime base = QDateTime::currentDateTime().addDays(-20);
    QStringList newest;
    for (int i = 0; i < 10; ++i) {
        // Names not in date order: the modification time decides.
        const QString name = QStringLiteral("orvina_%1.log").arg(20261210 + (i * 7) % 10);
        const QString path = logDir() + QLatin1Char('/') + name;
        ASSERT_TRUE(crashWriteFile(path, QByteArray("log ") + name.toUtf8()));
        ASSERT_TRUE(crashSetModified(path, base.addSecs(3600 * i)));
        if (i >= 3)
            newest.prepend(name);
    }
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/notes.txt"), "not a log"));
    CrashController controller;
    CrashUploadSignals seen(&controller);
    controller.uploadTextLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadTextLog", "successUploadTextLog"}));
    ASSERT_EQ(oss->uploadCount(), 1u);
    const auto entries = crashZipEntries(uploadedZip());
    QStringList names;
    for (const auto& entry : entries) {
        names << entry.first;
        // The files' own dates (local time is UTC in the tests).
        const QDateTime modified = QFileInfo(logDir() + QLatin1Char('/') + entry.first).lastModified();
        const QDateTime stored = QDateTime::fromString(entry.second, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_LE(qAbs(stored.secsTo(modified)), 2) << entry.first.toStdString();
    }
    EXPECT_EQ(names, newest);
    const QList<ApiRequest> collect = server().requests(QStringLiteral("/api/log/uploadCrashCollect"));
    ASSERT_EQ(collect.size(), 1);
    EXPECT_EQ(collect[0].formItems().value(0).second, oss->uploads()[0].key);
}

TEST_F(CrashUploadTest, TextLogsWithoutFolderOrFilesFail)
{
    CrashController controller;
    CrashUploadSignals seen(&controller);
    QDir(logDir()).removeRecursively();
    controller.uploadTextLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("log文件夹不存在")});

    QDir().mkpath(logDir());
    seen.events.clear();
    seen.messages.clear();
    controller.uploadTextLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadTextLog", "errorUploadTextLog"}));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("没有日志文件")});
    EXPECT_EQ(oss->uploadCount(), 0u);
}

// A call while the same upload runs returns at once and joins it: one
// start, one archive, one report, one end; after the end a call starts anew.
TEST_F(CrashUploadTest, ACallWhileTheUploadRunsJoinsIt)
{
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_20261217.log"), "log"));
    ASSERT_TRUE(crashWriteFile(CrashController::upgradeSessionsDir() + QStringLiteral("/s1/helper.log"), "h1"));
    struct Case {
        const char* name;
        void (CrashController::*upload)();
        const char* started;
        const char* succeeded;
    };
    const Case cases[] = {
        {"text logs", &CrashController::uploadTextLog, "startUploadTextLog", "successUploadTextLog"},
        {"update logs", &CrashController::uploadUpgradeLog, "startUploadUpgradeLog", "successUploadUpgradeLog"},
    };
    size_t stored = 0;
    int reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashController controller;
        CrashUploadSignals seen(&controller);
        for (int i = 0; i < 3; ++i)
            (controller.*c.upload)();
        EXPECT_EQ(seen.events, QStringList{QString::fromLatin1(c.started)});
        ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
        EXPECT_EQ(seen.events, (QStringList{c.started, c.succeeded})) << seen.messages.join('|').toStdString();
        EXPECT_EQ(oss->uploadCount(), ++stored);
        EXPECT_EQ(awaitRequests(QStringLiteral("/api/log/uploadCrashCollect"), ++reports).size(), reports);

        seen.events.clear();
        (controller.*c.upload)();
        ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
        EXPECT_EQ(seen.events, (QStringList{c.started, c.succeeded})) << seen.messages.join('|').toStdString();
        EXPECT_EQ(oss->uploadCount(), ++stored);
        EXPECT_EQ(awaitRequests(QStringLiteral("/api/log/uploadCrashCollect"), ++reports).size(), reports);
    }
}

// Two controllers (the main window's and the help page's) never zip into one
// file.
TEST_F(CrashUploadTest, EachControllerZipsIntoItsOwnFiles)
{
    CrashController first;
    CrashController second;
    EXPECT_NE(first.textLogZip(), second.textLogZip());
    EXPECT_NE(first.upgradeLogZip(), second.upgradeLogZip());
    EXPECT_NE(first.textLogZip(), first.upgradeLogZip());
}

TEST_F(CrashUploadTest, UpgradeLogsOfTheLastSevenDays)
{
    const QString sessions = CrashController::upgradeSessionsDir();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime old = now.addDays(-10);
    auto put = [&](const QString& name, const QByteArray& data, const QDateTime& when) {
        const QString path = sessions + QLatin1Char('/') + name;
        ASSERT_TRUE(crashWriteFile(path, data));
        ASSERT_TRUE(crashSetModified(path, when));
    };
    // An old helper log but a recent installer log: all three are taken.
    put("s1/helper.log", "h1", old);
    put("s1/installer.log", "i1", now.addDays(-1));
    put("s1/status.txt", "READY", old);
    // A recent helper log; its empty installer log is left out.
    put("s2/helper.log", "h2", now);
    put("s2/installer.log", "", now);
    // Only the status file is recent: not collected.
    put("s3/helper.log", "h3", old);
    put("s3/status.txt", "ERROR:4", now);
    // A linked log does not count, nor does a linked session folder.
    const QString outside = root() + QStringLiteral("/outside_helper.log");
    ASSERT_TRUE(crashWriteFile(outside, "not a session"));
    ASSERT_TRUE(QDir().mkpath(sessions + QStringLiteral("/s4")));
    ASSERT_TRUE(QFile::link(outside, sessions + QStringLiteral("/s4/helper.log")));
    ASSERT_TRUE(QFile::link(sessions + QStringLiteral("/s2"), sessions + QStringLiteral("/s5")));
    put("zz/helper.log", "hz", now.addSecs(-60));

    CrashController controller;
    CrashUploadSignals seen(&controller);
    controller.uploadUpgradeLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadUpgradeLog", "successUploadUpgradeLog"}))
        << seen.messages.join('|').toStdString();
    ASSERT_EQ(oss->uploadCount(), 1u);
    EXPECT_EQ(crashZipNames(uploadedZip()),
              (QStringList{"s1/helper.log", "s1/installer.log", "s1/status.txt", "s2/helper.log", "zz/helper.log"}));
    // Deleted after the upload.
    EXPECT_FALSE(QFileInfo::exists(controller.upgradeLogZip()));
    EXPECT_EQ(awaitRequests(QStringLiteral("/api/log/uploadCrashCollect")).size(), 1);
}

// The archive keys name the second only: two archives of one second (here
// the clock stands still) each keep an object of their own, and each report
// names its own.
TEST_F(CrashUploadTest, ArchivesOfOneSecondKeepKeysOfTheirOwn)
{
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_20261217.log"), "text log"));
    const QString session = CrashController::upgradeSessionsDir() + QStringLiteral("/s1");
    ASSERT_TRUE(crashWriteFile(session + QStringLiteral("/helper.log"), "helper log"));
    CrashController controller;
    CrashUploadSignals seen(&controller);
    controller.uploadTextLog();
    controller.uploadUpgradeLog();
    // The second text upload once the first has ended (a call while it runs
    // joins it).
    ASSERT_TRUE(crashWaitFor([&] { return seen.events.count("successUploadTextLog") == 1; }))
        << seen.messages.join('|').toStdString();
    controller.uploadTextLog();
    ASSERT_TRUE(crashWaitFor([&] {
        return seen.events.count("successUploadTextLog") == 2 && seen.events.count("successUploadUpgradeLog") == 1;
    })) << seen.messages.join('|').toStdString();
    QStringList keys;
    for (const auto& upload : oss->uploads())
        keys << upload.key;
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3) << keys.join(' ').toStdString();
    for (const QString& key : keys)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^debug/action/\\d{4}(_\\d{2}){5}_%1\\.zip$").arg(kCrashUserId))
                        .match(key)
                        .hasMatch())
            << key.toStdString();
    QStringList reported;
    for (const ApiRequest& r : awaitRequests(QStringLiteral("/api/log/uploadCrashCollect"), 3))
        reported << r.formItems().value(0).second;
    reported.sort();
    keys.sort();
    EXPECT_EQ(reported, keys);
}

TEST_F(CrashUploadTest, UpgradeLogFailures)
{
    const QString sessions = CrashController::upgradeSessionsDir();
    QDir(sessions).removeRecursively();
    CrashController controller;
    CrashUploadSignals seen(&controller);
    controller.uploadUpgradeLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("升级日志目录不存在")});

    ASSERT_TRUE(crashWriteFile(sessions + QStringLiteral("/s1/status.txt"), "READY"));
    seen.events.clear();
    seen.messages.clear();
    controller.uploadUpgradeLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("最近 7 天没有升级日志")});

    ASSERT_TRUE(crashWriteFile(sessions + QStringLiteral("/s1/helper.log"), "h"));
    oss->setUploadResult(false);
    seen.events.clear();
    seen.messages.clear();
    controller.uploadUpgradeLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.messages, QStringList{QStringLiteral("升级日志文件上传失败")});
    EXPECT_FALSE(QFileInfo::exists(controller.upgradeLogZip()));
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashCollect")).isEmpty());
}

// The start-up upload honours the crash prompt's answer: the prompt keeps
// the report path and records consent for it when the user agreed, and
// stores an empty path otherwise. The crash manager stores the same path as
// it finishes the report, before anyone was asked; that is no answer.
TEST_F(CrashUploadTest, StartUpSendsOnlyAnAgreedReportAndOnlyOnce)
{
    const QString dump = writeDump(kUploadDumpBase + QStringLiteral(".dmp"), "MDMP");
    QObject owner;

    // The crash manager's own store, with no answer yet: kept, not sent.
    SettingsHelper::instance()->saveCrashUploadConsent(QString());
    SettingsHelper::instance()->saveCrashFilePath(dump);
    EXPECT_TRUE(CrashController::crashReportAwaitsAnswer());
    EXPECT_EQ(CrashController::sendAgreedCrashReport(&owner), nullptr);
    EXPECT_EQ(SettingsHelper::instance()->getCrashFilePath(), dump);

    // Consent given for an earlier report does not carry over to this one.
    SettingsHelper::instance()->saveCrashUploadConsent(dump + QStringLiteral(".old"));
    EXPECT_TRUE(CrashController::crashReportAwaitsAnswer());
    EXPECT_EQ(CrashController::sendAgreedCrashReport(&owner), nullptr);

    // Declined in the prompt.
    SettingsHelper::instance()->saveCrashFilePath(QString());
    SettingsHelper::instance()->saveCrashUploadConsent(QString());
    EXPECT_FALSE(CrashController::crashReportAwaitsAnswer());
    EXPECT_EQ(CrashController::sendAgreedCrashReport(&owner), nullptr);

    // Agreed in the prompt: sent, then cleared.
    SettingsHelper::instance()->saveCrashFilePath(dump);
    SettingsHelper::instance()->saveCrashUploadConsent(dump);
    EXPECT_FALSE(CrashController::crashReportAwaitsAnswer());
    QPointer<CrashController> sender = CrashController::sendAgreedCrashReport(&owner);
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(crashWaitFor([&] { return sender.isNull(); }));
    EXPECT_EQ(oss->uploadCount(), 1u);
    EXPECT_EQ(server().requests(QStringLiteral("/api/log/uploadCrashLog")).size(), 1);
    EXPECT_TRUE(SettingsHelper::instance()->getCrashFilePath().isEmpty());
    EXPECT_TRUE(SettingsHelper::instance()->crashUploadConsent().isEmpty());

    // The next start has nothing to send.
    EXPECT_EQ(CrashController::sendAgreedCrashReport(&owner), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(oss->uploadCount(), 1u);
    EXPECT_EQ(server().requests(QStringLiteral("/api/log/uploadCrashLog")).size(), 1);
}

// Nothing leaves without the user's answer in the crash prompt: neither a
// crash report other than the one agreed to, nor the logs once the user
// declined.
TEST_F(CrashUploadTest, WithoutConsentNothingIsZippedStoredOrReported)
{
    const QString dump = writeDump(kUploadDumpBase + QStringLiteral(".dmp"), "MDMP");
    ASSERT_TRUE(crashWriteFile(logDir() + QStringLiteral("/orvina_20261215.log"), "a log line"));
    ASSERT_TRUE(crashWriteFile(CrashController::upgradeSessionsDir() + QStringLiteral("/s1/helper.log"), "h"));
    SettingsHelper::instance()->saveCrashUploadConsent(dump + QStringLiteral(".other"));
    SettingsHelper::instance()->saveLogUploadConsent(false);

    CrashController controller;
    CrashUploadSignals seen(&controller);
    controller.uploadLog(dump);
    controller.uploadTextLog();
    controller.uploadUpgradeLog();
    ASSERT_TRUE(crashWaitFor([&] { return seen.events.size() == 6; }));
    EXPECT_EQ(seen.events, (QStringList{"startUploadLog", "errorUploadLog", "startUploadTextLog", "errorUploadTextLog",
                                        "startUploadUpgradeLog", "errorUploadUpgradeLog"}));
    EXPECT_EQ(seen.messages, (QStringList{QStringLiteral("用户未同意发送崩溃报告"), QStringLiteral("用户未同意上传日志"),
                                          QStringLiteral("用户未同意上传日志")}));
    EXPECT_EQ(oss->uploadCount(), 0u);
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashLog")).isEmpty());
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashCollect")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(controller.upgradeLogZip()));
}

TEST_F(CrashUploadTest, StartUpKeepsAnAgreedReportThatFailedToSend)
{
    const QString dump = writeDump(kUploadDumpBase + QStringLiteral(".dmp"), "MDMP");
    SettingsHelper::instance()->saveCrashFilePath(dump);
    SettingsHelper::instance()->saveCrashUploadConsent(dump);
    oss->setUploadResult(false);
    QObject owner;
    QPointer<CrashController> sender = CrashController::sendAgreedCrashReport(&owner);
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(crashWaitFor([&] { return sender.isNull(); }));
    EXPECT_EQ(SettingsHelper::instance()->getCrashFilePath(), dump);
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashLog")).isEmpty());
}

TEST_F(CrashUploadTest, StartUpForgetsAReportWhoseDumpIsGone)
{
    const QString dump = dmpDir() + QLatin1Char('/') + kUploadDumpBase + QStringLiteral(".dmp");
    SettingsHelper::instance()->saveCrashFilePath(dump);
    QObject owner;
    QPointer<CrashController> sender = CrashController::sendAgreedCrashReport(&owner);
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(crashWaitFor([&] { return sender.isNull(); }));
    EXPECT_TRUE(SettingsHelper::instance()->getCrashFilePath().isEmpty());
    EXPECT_EQ(oss->uploadCount(), 0u);
    EXPECT_TRUE(server().requests(QStringLiteral("/api/log/uploadCrashLog")).isEmpty());
}

// The painting manager's dump upload as the program sets it up: the archive
// goes to the object store under the crash key, the key to the server, and
// only the server's status 1 removes what was archived.
TEST_F(CrashUploadTest, PaintManagerStoresDumpsAndReportsTheirKey)
{
    struct Case {
        const char* what;
        bool credentials;
        bool stored;
        int replyStatus;
        bool removed;
    };
    const std::vector<Case> cases{
        {"confirmed", true, true, 1, true},
        {"no credentials", false, true, 1, false},
        {"store refuses", true, false, 1, false},
        {"server declines", true, true, 0, false},
    };
    orv::app::PaintCommonManager* manager = orv::app::PaintCommonManager::instance();
    const QString dumps = orv::app::PaintCommonManager::crashDumpFolder();
    const QString tmp = OrvEngine::getTmpDirPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dumps).removeRecursively();
        QDir(tmp).removeRecursively();
        oss->clear();
        OssManager::clearCredentialsCache();
        oss->setInitResult(c.credentials);
        oss->setUploadResult(c.stored);
        ASSERT_TRUE(server().reset());
        ASSERT_TRUE(server().clearRequests());
        answer(QStringLiteral("/api/log/uploadCrashCollect"), QJsonObject{{"status", c.replyStatus}});
        ASSERT_TRUE(crashWriteFile(dumps + QStringLiteral("/a.dmp"), "MDMP-a"));
        ASSERT_TRUE(crashWriteFile(dumps + QStringLiteral("/b.dmp"), "MDMP-b"));

        manager->realUploadCrashDmpFiles();
        ASSERT_TRUE(manager->crashUploadRunning());
        ASSERT_TRUE(crashWaitFor([&] { return !manager->crashUploadRunning(); }));

        EXPECT_EQ(oss->scenes(), std::vector<int>{18});
        const std::vector<CrashOssState::Upload> uploads = oss->uploads();
        if (!c.credentials) {
            EXPECT_TRUE(uploads.empty());
            EXPECT_TRUE(CrashLogCatcher::instance().lines().contains(
                QStringLiteral("PaintCommonManager: initOss failed, cannot upload crash log")));
        } else {
            ASSERT_EQ(uploads.size(), 1u);
            EXPECT_EQ(uploads[0].bucketKind, 1);
            EXPECT_TRUE(uploads[0].key.startsWith(QStringLiteral("pc_debug/"))) << uploads[0].key.toStdString();
            EXPECT_TRUE(uploads[0].key.endsWith(QStringLiteral("_4321.zip"))) << uploads[0].key.toStdString();
            EXPECT_TRUE(uploads[0].tagging.contains(QStringLiteral("type=22"))) << uploads[0].tagging.toStdString();
        }
        const QList<ApiRequest> reports = server().requests(QStringLiteral("/api/log/uploadCrashCollect"));
        if (c.credentials && c.stored) {
            // A refused upload leaves no bytes in the store to read back.
            const QString zip = root() + QStringLiteral("/uploaded.zip");
            ASSERT_TRUE(crashWriteFile(zip, uploads[0].bytes));
            QStringList names = crashZipNames(zip);
            names.sort();
            EXPECT_EQ(names, (QStringList{"a.dmp", "b.dmp"}));
            ASSERT_EQ(reports.size(), 1);
            const auto fields = reports[0].formItems();
            EXPECT_TRUE(fields.contains({QStringLiteral("userId"), QStringLiteral("4321")}));
            EXPECT_TRUE(fields.contains({QStringLiteral("ossUrl"), uploads[0].key}));
            crashExpectCommonItems(reports[0]);
        } else {
            EXPECT_TRUE(reports.isEmpty());
        }
        const QStringList left = QDir(dumps).entryList(QDir::Files, QDir::Name);
        const QStringList archives = QDir(tmp).entryList({QStringLiteral("*.zip")}, QDir::Files);
        if (c.removed) {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            EXPECT_TRUE(archives.isEmpty()) << archives.join(' ').toStdString();
        } else {
            EXPECT_EQ(left, (QStringList{"a.dmp", "b.dmp"}));
            EXPECT_EQ(archives.size(), 1);
        }
    }
}

} // namespace
} // namespace orv::test
