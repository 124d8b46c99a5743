// The referrer-gated medium: fetched with the web application's Referer into
// memory for the player; the byte-queue device.
#include "account_support.h"
#include "controller/MediaController.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <memory>

namespace orv::test::account {
namespace {

// What the route serves: the bytes 0..255, 64 times.
QByteArray mediaExpectedBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 64; ++round)
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
    return bytes;
}

class AccountMedia : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        m_keptH5 = AppInfo::instance()->h5Url();
        AppInfo::instance()->setH5Url("https://h5.orvina.example");
    }
    void TearDown() override
    {
        AppInfo::instance()->setH5Url(m_keptH5);
        ServerFixture::TearDown();
    }
    QString m_keptH5;
};

TEST_F(AccountMedia, RouteRefusesRequestsWithoutTheReferer)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server().url("/media/referer-only.bin"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kDeadlineMs));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
    reply->deleteLater();
}

TEST_F(AccountMedia, MediumArrivesWithTheReferer)
{
    MediaController controller;
    QMediaPlayer player;
    controller.setPlayer(&player);
    controller.setSource(server().url("/media/referer-only.bin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.downloadedBytes().isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(controller.downloadedBytes(), mediaExpectedBytes());
    EXPECT_EQ(player.sourceDevice() != nullptr, true);
    const auto requests = server().requests("/media/referer-only.bin");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().header("Referer"), QByteArray("https://h5.orvina.example/"));
    // No common items: this is no API call.
    EXPECT_TRUE(requests.first().query.isEmpty());
}

TEST_F(AccountMedia, RefusedFetchKeepsThePreviousMedium)
{
    MediaController controller;
    QMediaPlayer player;
    controller.setPlayer(&player);
    controller.setSource(server().url("/media/referer-only.bin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.downloadedBytes().isEmpty(); }, kDeadlineMs));

    LogCapture log;
    AppInfo::instance()->setH5Url("https://elsewhere.example");
    controller.setSource(server().url("/media/referer-only.bin"));
    ASSERT_TRUE(log.waitFor("Failed to get the stream:"));
    EXPECT_EQ(controller.downloadedBytes(), mediaExpectedBytes());
}

TEST_F(AccountMedia, NoPlayerNoRequest)
{
    MediaController controller;
    controller.setSource(server().url("/media/referer-only.bin"));
    // A request that was sent would be recorded before this one.
    QNetworkAccessManager manager;
    QNetworkRequest probe(QUrl(server().url("/media/probe")));
    QNetworkReply* reply = manager.get(probe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kDeadlineMs));
    reply->deleteLater();
    EXPECT_TRUE(server().requests("/media/referer-only.bin").isEmpty());
}

TEST_F(AccountMedia, PlayerChangesAreSignalledOnce)
{
    MediaController controller;
    QSignalSpy changed(&controller, &MediaController::playerChanged);
    QSignalSpy loaded(&controller, &MediaController::loadPlayerCompleted);
    QMediaPlayer player;
    controller.setPlayer(&player);
    controller.setPlayer(&player);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    controller.setPlayer(nullptr);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(AccountMedia, DataDeviceReadsItsQueue)
{
    QBuffer source;
    source.setData("abcdefgh");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    MediaDataDevice device(&source);
    char out[16] = {};
    EXPECT_EQ(device.read(out, sizeof out), 0);
    device.onReadyRead();
    EXPECT_EQ(device.bytesAvailable(), 8);
    EXPECT_EQ(device.read(out, 3), 3);
    EXPECT_EQ(QByteArray(out, 3), "abc");
    EXPECT_EQ(device.read(out, sizeof out), 5);
    EXPECT_EQ(QByteArray(out, 5), "defgh");
    EXPECT_EQ(device.read(out, sizeof out), 0);
    EXPECT_EQ(device.write("x", 1), -1);
}

TEST_F(AccountMedia, FinishedSourceClosesTheDevice)
{
    auto* source = new QBuffer;
    source->setData("xyz");
    ASSERT_TRUE(source->open(QIODevice::ReadOnly));
    QPointer<QBuffer> watch(source);
    MediaDataDevice device(source);
    device.onFinished();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.source(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kDeadlineMs));
}

} // namespace
} // namespace orv::test::account
