// Image links dropped from a browser: fetched from a loopback server the test
// starts, bounded in size (announced, streamed and at the end), in time
// without data, and in redirects, which may never step down from https to
// http. No canvas is open, so a fetched image that passes every check ends
// in the canvas's refusal.
#include "drop_loopback_server.h"
#include "drop_test_util.h"

#include "manager/PaintCommonManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace drop_test;
using orv::app::PaintCommonManager;

namespace {

const QByteArray kPng = pngBytes({8, 8}, Qt::blue);

Reply route(const QByteArray& path)
{
    if (path == "/ok.png")
        return okReply(kPng);
    if (path == "/announce-too-much")
        return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 52428801", {}, true};
    if (path == "/exactly-the-limit")
        return okReply(QByteArray(int(Area::kMaxEncodedBytes), 'x'));
    if (path == "/stream-too-much")
        return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close",
                QByteArray(int(Area::kMaxEncodedBytes) + 1, 'x')};
    if (path == "/stalls")
        return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000", kPng.left(10), true};
    if (path == "/missing")
        return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close", {}};
    if (path.startsWith("/hop/")) {
        const int left = path.mid(5).toInt();
        return redirectReply(left > 0 ? "/hop/" + QByteArray::number(left - 1) : QByteArray("/ok.png"));
    }
    return {"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close", {}};
}

class DropDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    }

    // Drops a link the way a browser does and waits for the one outcome.
    Area::Error dropLink(const QUrl& url)
    {
        const int before = out.failures();
        QMimeData data;
        data.setHtml(QStringLiteral("<div><img class=x src=\"%1\"></div>").arg(url.toString()));
        EXPECT_TRUE(area.enter(data));
        EXPECT_TRUE(area.drop(data));
        EXPECT_TRUE(out.waitForFailure(before));
        settle();
        EXPECT_EQ(out.failures(), before + 1);
        return out.failures() > before ? out.lastError() : Area::Error(-1);
    }

    static void settle()
    {
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(kWaitMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    LoopbackServer server{&route};
    TestArea area;
    Outcome out{area};
};

} // namespace

TEST_F(DropDownloadTest, EachDownloadEndsInItsOwnCode)
{
    const struct {
        const char* path;
        Area::Error error;
        bool reachesCanvas;
    } cases[] = {
        {"/ok.png", Area::ImportFailed, true},
        {"/announce-too-much", Area::ImageTooLarge, false},
        {"/stream-too-much", Area::ImageTooLarge, false},
        // Exactly at the limit is fetched whole; the bytes are no picture.
        {"/exactly-the-limit", Area::DecodeFailed, false},
        {"/missing", Area::DownloadFailed, false},
        {"/hop/4", Area::ImportFailed, true}, // five redirects
        {"/hop/5", Area::DownloadFailed, false}, // six
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int importing = int(out.importing.size());
        EXPECT_EQ(dropLink(server.url(c.path)), c.error);
        EXPECT_EQ(int(out.importing.size()) - importing, c.reachesCanvas ? 1 : 0);
    }
    // Both chains pass /hop/0; the sixth redirect, to the picture, is not
    // followed.
    EXPECT_EQ(server.hits("/hop/0"), 2);
    EXPECT_EQ(server.hits("/ok.png"), 2);
}

TEST_F(DropDownloadTest, ALinkThatStopsSendingTimesOut)
{
    EXPECT_EQ(area.transferTimeout(), Area::kTransferTimeoutMs);
    area.setTransferTimeout(300);
    EXPECT_EQ(dropLink(server.url("/stalls")), Area::DownloadTimedOut);
    EXPECT_EQ(out.importing.size(), 0);
}

TEST_F(DropDownloadTest, ANewDropAbortsTheRunningDownloadSilently)
{
    QMimeData first;
    first.setText(server.url("/stalls").toString());
    EXPECT_TRUE(area.drop(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hits("/stalls") == 1; }, kWaitMs));
    QMimeData second;
    second.setText(server.url("/missing").toString());
    EXPECT_TRUE(area.drop(second));
    ASSERT_TRUE(out.waitForFailure(0));
    // The first download, aborted, reports nothing.
    settle();
    EXPECT_EQ(out.failures(), 1);
    EXPECT_EQ(out.lastError(), Area::DownloadFailed);
    EXPECT_EQ(area.currentOperation(), 2u);
}

TEST_F(DropDownloadTest, AnAreaGoneDuringADownloadIsNotCalledBack)
{
    auto* doomed = new TestArea;
    QMimeData data;
    data.setText(server.url("/stalls").toString());
    EXPECT_TRUE(doomed->drop(data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hits("/stalls") == 1; }, kWaitMs));
    delete doomed;
    settle();
    SUCCEED();
}

// ---- TLS ----

namespace {

// A throw-away certificate for 127.0.0.1 made with the openssl tool.
bool makeCertificate(const QTemporaryDir& dir, QSslCertificate* cert, QSslKey* key)
{
    const QString tool = QStandardPaths::findExecutable("openssl");
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.start(tool, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                   dir.filePath("cert.pem")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    *cert = QSslCertificate(c.readAll());
    *key = QSslKey(k.readAll(), QSsl::Rsa);
    return !cert->isNull() && !key->isNull();
}

} // namespace

TEST_F(DropDownloadTest, RedirectsMayNotStepDownFromHttpsToHttp)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    QSslCertificate cert;
    QSslKey key;
    if (!makeCertificate(dir, &cert, &key))
        GTEST_SKIP() << "no openssl tool to make a certificate";

    QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
    serverTls.setLocalCertificate(cert);
    serverTls.setPrivateKey(key);
    const QUrl plain = server.url("/ok.png");
    LoopbackServer tls(
        [plain](const QByteArray& path) {
            if (path == "/down")
                return redirectReply(plain.toEncoded());
            if (path == "/across")
                return redirectReply("/ok.png");
            return okReply(kPng);
        },
        &serverTls);
    ASSERT_TRUE(tls.listening());

    // The client trusts the throw-away certificate for this test only.
    struct Trust {
        explicit Trust(const QSslCertificate& cert)
        {
            QSslConfiguration trusting = saved;
            trusting.addCaCertificate(cert);
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
        ~Trust() { QSslConfiguration::setDefaultConfiguration(saved); }
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    } trust(cert);

    // Across to https is followed: the connection itself is sound.
    const int importing = int(out.importing.size());
    EXPECT_EQ(dropLink(tls.url("/across", "https")), Area::ImportFailed);
    EXPECT_EQ(out.importing.size(), importing + 1);
    EXPECT_EQ(tls.hits("/ok.png"), 1);

    // Down to http is refused before the plain server is asked.
    EXPECT_EQ(dropLink(tls.url("/down", "https")), Area::DownloadFailed);
    EXPECT_EQ(tls.hits("/down"), 1);
    EXPECT_EQ(server.hits("/ok.png"), 0);
    EXPECT_EQ(out.importing.size(), importing + 1);
}
