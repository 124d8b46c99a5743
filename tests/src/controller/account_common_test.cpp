// The common calls as the server receives them: the dictionary with the
// saved graphics information, system messages, captcha and crash reports.
#include "account_support.h"
#include "controller/CommonController.h"
#include "helper/SettingsHelper.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace orv::test::account {
namespace {

class AccountCommon : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The graphics information lives in the main settings file.
        static const bool ready = [] {
            char name[] = "net_test";
            char* argv[] = {name, nullptr};
            SettingsHelper::instance()->init(1, argv);
            return true;
        }();
        ASSERT_TRUE(ready);
        m_keptGlInfo = SettingsHelper::instance()->getGLInfoForDictionary();
    }
    void TearDown() override
    {
        SettingsHelper::instance()->saveGLInfoForDictionary(m_keptGlInfo);
        ServerFixture::TearDown();
    }
    QString m_keptGlInfo;
};

TEST_F(AccountCommon, EveryCallSendsItsFields)
{
    CommonController c;
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    SettingsHelper::instance()->saveGLInfoForDictionary(QString());
    const CallRow rows[] = {
        // The secret argument is never sent back; no graphics info, no item.
        {"getDictionary", [&](NetworkCallable* k) { c.getDictionary(1765432100, "old-secret", k); }, "GET",
         "/api/dictionary/allV2", {{"userId", "-1"}, {"ts", "1765432100"}, {"encryptedSecret", ""}}, {}, {}, {}},
        {"getSystemMessageForPro", [&](NetworkCallable* k) { c.getSystemMessageForPro(3, k); }, "POST",
         "/api/message/getSystemMessageForPro", {{"userId", "-1"}}, form, {{"pageIndex", "3"}, {"pageSize", "20"}},
         {}},
        {"submitSmsVerifyRid", [&](NetworkCallable* k) { c.submitSmsVerifyRid(awkward("rid"), k); }, "GET",
         "/api/safe/submitRid", {{"userId", "-1"}, {"rid", awkward("rid")}, {"token", ""}}, {}, {}, {}},
        {"submitSmsVerifyRid empty", [&](NetworkCallable* k) { c.submitSmsVerifyRid(QString(), k); }, "GET",
         "/api/safe/submitRid", {{"rid", ""}}, {}, {}, {}, 0},
        {"uploadCrashFile", [&](NetworkCallable* k) { c.uploadCrashFile(awkward("crash/a.zip"), k); }, "POST",
         "/api/log/uploadCrashCollect", {}, form, {{"ossUrl", awkward("crash/a.zip")}, {"userId", "-1"}}, {}},
    };
    for (const CallRow& row : rows)
        checkRow(row);
    EXPECT_FALSE(server().requests("/api/dictionary/allV2").value(0).query.contains("device_info"));
}

TEST_F(AccountCommon, SignedInCallsCarryTheUser)
{
    signIn();
    CommonController c;
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    const CallRow rows[] = {
        {"uploadCrashFile", [&](NetworkCallable* k) { c.uploadCrashFile("debug/x.zip", k); }, "POST",
         "/api/log/uploadCrashCollect", {{"userId", "1024"}, {"cur_user_id", "1024"}, {"token", "tok-SECRET-1024"}},
         form, {{"ossUrl", "debug/x.zip"}, {"userId", "1024"}}, {}},
        {"submitSmsVerifyRid", [&](NetworkCallable* k) { c.submitSmsVerifyRid("abc", k); }, "GET",
         "/api/safe/submitRid", {{"userId", "1024"}, {"rid", "abc"}}, {}, {}, {}},
    };
    for (const CallRow& row : rows)
        checkRow(row);
}

TEST_F(AccountCommon, GraphicsInfoGoesCompactWhenItIsJson)
{
    struct Row {
        const char* name;
        QString saved;
        QString sent; // empty: no item
    };
    const Row rows[] = {
        {"indented object", "{\n    \"renderer\": \"llvmpipe & co\",\n    \"version\": \"4.5 = 画\"\n}\n",
         "{\"renderer\":\"llvmpipe & co\",\"version\":\"4.5 = 画\"}"},
        {"not json", "renderer=llvmpipe + mesa%", "renderer=llvmpipe + mesa%"},
        {"empty", "", ""},
    };
    CommonController c;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsHelper::instance()->saveGLInfoForDictionary(row.saved);
        ASSERT_TRUE(server().clearRequests());
        CallableLog log;
        c.getDictionary(1, QString(), &log.callable);
        ASSERT_TRUE(log.waitFor());
        const auto requests = server().requests("/api/dictionary/allV2");
        ASSERT_EQ(requests.size(), 1);
        bool present = false;
        for (const auto& item : requests.first().queryItems()) {
            if (item.first == "device_info") {
                present = true;
                EXPECT_EQ(item.second, row.sent);
            }
        }
        EXPECT_EQ(present, !row.sent.isEmpty());
    }
}

TEST_F(AccountCommon, RepliesCarryWhatTheScreensRead)
{
    CommonController c;
    CallableLog dictionary;
    c.getDictionary(1, QString(), &dictionary.callable);
    ASSERT_TRUE(dictionary.waitFor());
    const QJsonObject data = QJsonDocument::fromJson(dictionary.result().toUtf8()).object().value("data").toObject();
    EXPECT_EQ(data.value("encryptedSecret").toString(), "secret-from-server");
    EXPECT_FALSE(data.value("staticConfigs").toArray().isEmpty());
    EXPECT_FALSE(data.value("dynamicsConfig").toArray().isEmpty());

    // Pages until the server says there are no more.
    int page = 0;
    int pages = 0;
    while (page != -1 && pages < 10) {
        CallableLog messages;
        c.getSystemMessageForPro(page, &messages.callable);
        ASSERT_TRUE(messages.waitFor());
        const QJsonObject reply = QJsonDocument::fromJson(messages.result().toUtf8()).object();
        ASSERT_EQ(reply.value("status").toInt(), 1);
        page = reply.value("pageIndex").toInt();
        EXPECT_EQ(reply.value("hasMore").toBool(), page != -1);
        ++pages;
    }
    EXPECT_EQ(pages, 3);
}

} // namespace
} // namespace orv::test::account
