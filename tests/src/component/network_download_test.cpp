#include "network_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/mount.h>

namespace {

using orv::test::ApiRequest;
using orv::test::NetworkRecorder;
using orv::test::NetworkTestBase;

QByteArray dlRandomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

QByteArray dlSha(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray dlFileSha(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return dlSha(file.readAll());
}

// The tag the loopback server gives a content.
QByteArray dlTagOf(const QByteArray& content)
{
    return '"' + dlSha(content).left(20) + '"';
}

class NetworkDownloads : public NetworkTestBase {
protected:
    QString target(const QString& name) { return dir.filePath(name); }
    NetworkParams* download(const QString& path, const QString& dest, bool append, int retry)
    {
        return client.get(url(path))->toDownload(dest, append)->setRetry(retry)->setTimeout(10000);
    }
    QTemporaryDir dir;
};

TEST_F(NetworkDownloads, CutThreeTimesAtRandomPointsThenCompletedGivesTheServedFile)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator gen(seed);
    const int size = 256 * 1024;
    const QByteArray content = dlRandomBytes(size, seed);
    // Each cut is inside what that answer still has to send.
    const QJsonArray cuts{gen.bounded(1, size / 4), gen.bounded(1, size / 4), gen.bounded(1, size / 4)};
    const QString path = QStringLiteral("/files/cut.bin");
    ASSERT_TRUE(server().serveFile(path, content, {{"cuts", cuts}}));

    const QString dest = target(QStringLiteral("cut.bin"));
    NetworkRecorder rec;
    runToEnd(download(path, dest, true, 3), rec, 120000);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"})) << rec.error().toStdString();
    EXPECT_EQ(rec.result(), dest);
    EXPECT_EQ(dlFileSha(dest), dlSha(content));
    ASSERT_FALSE(rec.progress.isEmpty());
    EXPECT_EQ(rec.progress.last(), (QPair<qlonglong, qlonglong>(size, size)));

    // At most four tries: the first from byte 0, each later one from where
    // the file ended, naming the tag of the file it continues. Qt's own
    // transport may send a request a second time on a fresh connection when
    // the first closed under it; such a repeat asks for the same bytes and
    // counts as the same try (it may also take up a cut, leaving fewer tries).
    QList<ApiRequest> sent;
    for (const ApiRequest& request : server().requests(path))
        if (sent.isEmpty() || request.hasHeader("Range") != sent.last().hasHeader("Range")
            || request.header("Range") != sent.last().header("Range"))
            sent << request;
    ASSERT_LE(sent.size(), 4);
    EXPECT_FALSE(sent.first().hasHeader("Range"));
    qlonglong previous = 0;
    for (int i = 1; i < sent.size(); ++i) {
        const QByteArray range = sent.at(i).header("Range");
        ASSERT_TRUE(range.startsWith("bytes=") && range.endsWith('-')) << range.toStdString();
        const qlonglong from = range.mid(6, range.size() - 7).toLongLong();
        EXPECT_GT(from, previous);
        previous = from;
        EXPECT_EQ(sent.at(i).header("If-Range"), dlTagOf(content));
    }

    // Again with the record in place: nothing is sent.
    ASSERT_TRUE(server().clearRequests());
    NetworkRecorder again;
    runToEnd(download(path, dest, true, 3), again);
    EXPECT_EQ(again.sequence(), (QStringList{"start", "success", "finish"}));
    EXPECT_EQ(again.progress, (QList<QPair<qlonglong, qlonglong>>{{size, size}}));
    EXPECT_TRUE(server().requests(path).isEmpty());
}

// The server answers a resumed request with another body than the rest of the
// recorded file: the download starts over and ends with the served file.
TEST_F(NetworkDownloads, RangeIgnoredOrFileChangedMidwayRestartsCleanly)
{
    const int size = 100 * 1024;
    const QByteArray first = dlRandomBytes(size, 1);
    const QByteArray second = dlRandomBytes(size, 2);
    struct Case {
        const char* name;
        QJsonObject options;
        QByteArray expected;
        int requests;
    };
    const Case cases[] = {
        {"range ignored", {{"mode", "ignore_range"}, {"cuts", QJsonArray{30000}}}, first, 2},
        {"changed, If-Range honoured",
         {{"cuts", QJsonArray{30000}}, {"change_to_b64", QString::fromLatin1(second.toBase64())}, {"change_after", 1}},
         second, 2},
        // The server sends a range of the new file: the tag differs, so the
        // part is dropped and the next try starts from byte 0.
        {"changed, If-Range ignored",
         {{"mode", "ignore_if_range"},
          {"cuts", QJsonArray{30000}},
          {"change_to_b64", QString::fromLatin1(second.toBase64())},
          {"change_after", 1}},
         second, 3},
        // Without a tag nothing proves the rest belongs to the same file.
        {"no tag", {{"no_etag", true}, {"cuts", QJsonArray{30000}}}, first, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().reset());
        const QString path = QStringLiteral("/files/restart.bin");
        ASSERT_TRUE(server().serveFile(path, first, c.options));
        const QString dest = target(QStringLiteral("restart-%1.bin").arg(QString::fromLatin1(c.name)));
        NetworkRecorder rec;
        runToEnd(download(path, dest, true, 3), rec, 120000);
        EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"})) << rec.error().toStdString();
        EXPECT_EQ(dlFileSha(dest), dlSha(c.expected));
        const QList<ApiRequest> sent = server().requests(path);
        EXPECT_EQ(sent.size(), c.requests);
        if (QByteArray(c.name) == "no tag" && sent.size() > 1)
            EXPECT_FALSE(sent.at(1).hasHeader("Range"));
        if (QByteArray(c.name) == "range ignored" && sent.size() > 1)
            EXPECT_TRUE(sent.at(1).hasHeader("Range"));
    }
}

TEST_F(NetworkDownloads, AFailedDownloadIsNeverASuccessAndKeepsThePreviousFile)
{
    const QByteArray content = dlRandomBytes(50000, 3);
    const QString path = QStringLiteral("/files/fail.bin");
    struct Case {
        const char* name;
        QJsonObject options;
        bool script404;
        QString status;
    };
    const Case cases[] = {
        {"cut on every try", {{"cuts", QJsonArray{1000, 2000}}}, false, "error:200"},
        {"not found", {}, true, "error:404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().reset());
        if (c.script404)
            ASSERT_TRUE(server().script({{"path", path}, {"status", 404}}));
        else
            ASSERT_TRUE(server().serveFile(path, content, c.options));
        const QString dest = target(QStringLiteral("fail.bin"));
        QFile old(dest);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("previous version");
        old.close();
        NetworkRecorder rec;
        runToEnd(download(path, dest, false, 1), rec, 120000);
        EXPECT_EQ(rec.sequence(), (QStringList{"start", c.status, "finish"}));
        EXPECT_EQ(rec.result(), dest);
        EXPECT_EQ(server().requests(path).size(), 2);
        QFile kept(dest);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("previous version"));
        EXPECT_FALSE(QFile::exists(dest + QStringLiteral(".part")));
    }
}

// A download past its cap ends at the cap, whether the server announced the
// length or sends on without one, is not tried again and keeps nothing: no
// part file, and a resumable target left empty so that no later try goes
// on from it. Within the cap the file comes whole.
TEST_F(NetworkDownloads, ADownloadPastItsCapFailsAndKeepsNothing)
{
    const qint64 cap = 1024 * 1024;
    struct Case {
        const char* name;
        QJsonObject answer;
        bool append;
        bool fails;
    };
    const Case cases[] = {
        {"announced past the cap", {{"huge", 4 * 1024 * 1024}}, false, true},
        {"unannounced past the cap", {{"huge", 4 * 1024 * 1024}, {"no_length", true}}, false, true},
        {"unannounced past the cap, resumable", {{"huge", 4 * 1024 * 1024}, {"no_length", true}}, true, true},
        {"announced past the cap, resumable", {{"huge", 4 * 1024 * 1024}}, true, true},
        {"unannounced within the cap", {{"huge", 512 * 1024}, {"no_length", true}}, false, false},
        {"at the cap", {{"huge", int(cap)}}, true, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().reset());
        const QString path = QStringLiteral("/files/endless.bin");
        QJsonObject script = c.answer;
        script.insert(QStringLiteral("path"), path);
        ASSERT_TRUE(server().script(script));
        const QString dest = target(QStringLiteral("endless-%1.bin").arg(++serial));
        NetworkRecorder rec;
        runToEnd(download(path, dest, c.append, 3)->setMaxBytes(cap), rec, 120000);
        if (!c.fails) {
            EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"})) << rec.error().toStdString();
            EXPECT_EQ(QFileInfo(dest).size(), c.answer.value(QStringLiteral("huge")).toInteger());
            continue;
        }
        EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:-1", "finish"}));
        EXPECT_TRUE(rec.error().contains(QStringLiteral("larger than the limit of 1048576 bytes")))
            << rec.error().toStdString();
        // Qt's transport may resend once on a fresh connection; the client
        // itself never tries an oversized download again.
        EXPECT_LE(server().requests(path).size(), 2);
        EXPECT_FALSE(QFile::exists(dest + QStringLiteral(".part")));
        if (c.append)
            EXPECT_EQ(QFileInfo(dest).size(), 0);
        else
            EXPECT_FALSE(QFile::exists(dest));
    }
}

// A small file system of its own that the download fills.
class DlSmallDisk {
public:
    DlSmallDisk()
    {
        if (!m_dir.isValid())
            return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~DlSmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(NetworkDownloads, AFullDiskIsReported)
{
    DlSmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QByteArray content = dlRandomBytes(512 * 1024, 4);
    const QString path = QStringLiteral("/files/big.bin");
    ASSERT_TRUE(server().serveFile(path, content));
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "whole");
        const QString dest = disk.path(append ? QStringLiteral("a.bin") : QStringLiteral("w.bin"));
        NetworkRecorder rec;
        runToEnd(download(path, dest, append, 3), rec);
        EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:-1", "finish"}));
        EXPECT_TRUE(rec.error().startsWith(QStringLiteral("Failed to write destination file")))
            << rec.error().toStdString();
        EXPECT_TRUE(rec.error().contains(QStringLiteral("space"), Qt::CaseInsensitive)) << rec.error().toStdString();
        // Not retried: the disk is no emptier on the next try.
        EXPECT_EQ(server().requests(path).size(), 1);
        ASSERT_TRUE(server().clearRequests());
        if (!append)
            EXPECT_FALSE(QFile::exists(dest));
        QFile::remove(dest);
    }
}

TEST_F(NetworkDownloads, DestroyingTheBoundObjectCancelsTheDownload)
{
    const QString path = QStringLiteral("/files/slow.bin");
    // The server would answer long after the deadline below.
    ASSERT_TRUE(server().script({{"path", path}, {"delay_ms", 120000}, {"body", "late"}}));
    auto* window = new QObject;
    NetworkRecorder rec;
    download(path, target(QStringLiteral("slow.bin")), true, 3)
        ->setTimeout(300000)
        ->bind(window)
        ->go(rec.callable.get());
    ASSERT_TRUE(server().waitForRequests(path, 1));
    delete window;
    ASSERT_TRUE(rec.waitFinished(60000)) << "the download was not cut short";
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:0", "finish"}));
    EXPECT_TRUE(rec.error().contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << rec.error().toStdString();
    EXPECT_EQ(server().requests(path).size(), 1);
}

} // namespace
