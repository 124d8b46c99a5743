#include "oss_fixture.h"

#include "manager/oss/OssSigner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <thread>

namespace orv::test::oss {
namespace {

using orv::oss::Client;
using orv::oss::ClientConfiguration;
using orv::oss::Credentials;
using orv::oss::Error;

class OssClientFile final : public orv::oss::GetObjectSink {
public:
    explicit OssClientFile(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool write(const char* data, qint64 size) override { return m_file.write(data, size) == size; }
    bool restart() override { return m_file.resize(0) && m_file.seek(0); }
    void close() { m_file.close(); }

private:
    QFile m_file;
};

class OssClient : public OssFixture {
protected:
    Credentials good() const
    {
        return {credentials().accessKeyId.toUtf8(), credentials().accessKeySecret.toUtf8(),
                credentials().securityToken.toUtf8()};
    }
    std::unique_ptr<Client> client(const Credentials& c)
    {
        ClientConfiguration config;
        config.region = QStringLiteral("cn-qingdao");
        config.endpoint = store().endpoint();
        config.credentials = c;
        return std::make_unique<Client>(config);
    }
    Error put(Client& c, const QString& key, const QString& file, const QString& tagging = QString())
    {
        orv::oss::PutObjectFromFileRequest r;
        r.bucket = QStringLiteral("clouddraft");
        r.key = key;
        r.localPath = file;
        r.tagging = tagging;
        return c.putObjectFromFile(r);
    }
    Error get(Client& c, const QString& key, const QString& file)
    {
        OssClientFile sink(file);
        orv::oss::GetObjectRequest r;
        r.bucket = QStringLiteral("clouddraft");
        r.key = key;
        r.sink = &sink;
        const Error e = c.getObject(r);
        sink.close();
        return e;
    }
};

// The store recomputes every signature from the request it received: a
// fault in the signing (or a wrong secret, key id or token) is refused.
TEST_F(OssClient, TheStoreChecksEverySignature)
{
    const QString file = makeFile(QStringLiteral("small.bin"), 1000);
    struct Row {
        const char* name;
        Credentials credentials;
        QString code;
    };
    Credentials wrongSecret = good();
    wrongSecret.accessKeySecret += "x";
    Credentials unknownId = good();
    unknownId.accessKeyId = "LTAIunknown";
    Credentials wrongToken = good();
    wrongToken.securityToken = "token-other";
    const Row rows[] = {
        {"right credentials", good(), QString()},
        {"wrong secret", wrongSecret, QStringLiteral("SignatureDoesNotMatch")},
        {"unknown key id", unknownId, QStringLiteral("InvalidAccessKeyId")},
        {"wrong token", wrongToken, QStringLiteral("InvalidSecurityToken")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = client(row.credentials);
        const Error e = put(*c, QStringLiteral("sig/") + QString::fromLatin1(row.name), file);
        EXPECT_EQ(e.code, row.code);
        if (!row.code.isEmpty()) {
            EXPECT_EQ(e.httpStatus, 403);
            EXPECT_FALSE(e.message.isEmpty());
            EXPECT_EQ(e.requestId.size(), 24) << "the request id comes from the store's error body";
        }
        bool exists = false;
        const Error head = c->isObjectExist(QStringLiteral("clouddraft"), QStringLiteral("sig/") + QString::fromLatin1(row.name), &exists);
        EXPECT_EQ(head.code, row.code) << "a HEAD refusal names its code too";
        EXPECT_EQ(exists, row.code.isEmpty());
    }
    // The wrong region signs another scope.
    ClientConfiguration config;
    config.region = QStringLiteral("cn-hangzhou");
    config.endpoint = store().endpoint();
    config.credentials = good();
    Client other(config);
    EXPECT_EQ(put(other, QStringLiteral("sig/region"), file).code, QStringLiteral("SignatureDoesNotMatch"));
}

// Keys with spaces, non-ASCII letters, reserved characters and doubled
// slashes are encoded the same way on both sides.
TEST_F(OssClient, KeysWithAnyCharactersRoundTrip)
{
    auto c = client(good());
    const QStringList keys{QStringLiteral("plain.txt"),
                           QStringLiteral("dir/sub dir/äöü 草稿.bin"),
                           QStringLiteral("reserved/+&=?#%;,!$'()*@:[].bin"),
                           QStringLiteral("~tilde-_.x"),
                           QStringLiteral("double//slash/")};
    int seed = 10;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString file = makeFile(QStringLiteral("k%1").arg(seed), 3000 + seed, quint32(seed));
        ++seed;
        const Error up = put(*c, key, file, QStringLiteral("type=57&userId=77&sizeType=2"));
        ASSERT_TRUE(up.ok()) << up.code.toStdString() << " " << up.message.toStdString();
        const OssStoredObject stored = store().object(QStringLiteral("clouddraft"), key);
        EXPECT_TRUE(stored.exists);
        EXPECT_EQ(stored.sha256, sha256Of(file));
        EXPECT_EQ(stored.tagging, QStringLiteral("type=57&userId=77&sizeType=2"));
        const QString back = path(QStringLiteral("back"));
        const Error down = get(*c, key, back);
        ASSERT_TRUE(down.ok()) << down.code.toStdString();
        EXPECT_EQ(sha256Of(back), sha256Of(file));
    }
}

// A GET cut at random points resumes with a range tied to the ETag; a cut
// PUT is sent again whole. Each row: seed, cuts.
TEST_F(OssClient, CutTransfersResumeAndComplete)
{
    auto c = client(good());
    const qint64 size = 3 * 1024 * 1024 + 17;
    const QString file = makeFile(QStringLiteral("cut.bin"), size, 99);
    const QString sha = sha256Of(file);
    struct Row {
        quint32 seed;
        int cuts;
    };
    const Row rows[] = {{1, 1}, {7, 2}, {42, 3}, {2026, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seed);
        QRandomGenerator random(row.seed);
        const QString key = QStringLiteral("cut/%1").arg(row.seed);
        ASSERT_TRUE(store().clearRequests());
        for (int i = 0; i < row.cuts; ++i)
            ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                          {QStringLiteral("key"), key},
                                          {QStringLiteral("cut_after"), double(random.bounded(size))}}));
        const Error up = put(*c, key, file);
        ASSERT_TRUE(up.ok()) << up.code.toStdString() << " " << up.message.toStdString() << " curl " << up.curlCode;
        EXPECT_EQ(store().object(QStringLiteral("clouddraft"), key).sha256, sha);

        for (int i = 0; i < row.cuts; ++i)
            ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                          {QStringLiteral("key"), key},
                                          {QStringLiteral("cut_after"), double(1 + random.bounded(size / 2))}}));
        const QString back = path(QStringLiteral("cut-back"));
        const Error down = get(*c, key, back);
        ASSERT_TRUE(down.ok()) << down.code.toStdString() << " " << down.message.toStdString();
        EXPECT_EQ(sha256Of(back), sha);

        int puts = 0, gets = 0, ranged = 0;
        for (const OssStoreRequest& r : store().requests()) {
            if (r.method == QLatin1String("PUT"))
                ++puts;
            if (r.method == QLatin1String("GET")) {
                ++gets;
                if (r.range.startsWith(QLatin1String("bytes=")) && r.ifMatch.startsWith(QLatin1Char('"')))
                    ++ranged;
            }
        }
        EXPECT_EQ(puts, row.cuts + 1);
        EXPECT_EQ(gets, row.cuts + 1);
        EXPECT_EQ(ranged, row.cuts) << "every resumed GET asks for the rest of the same object";
    }
}

// A sink that only counts what reached it.
class OssCountingSink final : public orv::oss::GetObjectSink {
public:
    bool write(const char*, qint64 size) override
    {
        bytes += size;
        return true;
    }
    bool restart() override
    {
        bytes = 0;
        return true;
    }
    qint64 bytes = 0;
};

// An object far larger than its file's recorded size: the transfer stops as
// soon as it would pass the size, once, without a retry.
TEST_F(OssClient, ADownloadStopsAtTheRecordedSize)
{
    auto c = client(good());
    const qint64 recorded = 16518;
    const QString big = makeFile(QStringLiteral("big.bin"), 8 * 1024 * 1024, 5);
    ASSERT_TRUE(put(*c, QStringLiteral("size/big"), big).ok());
    ASSERT_TRUE(store().clearRequests());
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "the store announces its length" : "the store sends it in chunks");
        if (!announced)
            ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                          {QStringLiteral("rate"), 4 * 1024 * 1024}}));
        OssCountingSink sink;
        orv::oss::GetObjectRequest r;
        r.bucket = QStringLiteral("clouddraft");
        r.key = QStringLiteral("size/big");
        r.sink = &sink;
        r.maxBytes = recorded;
        const Error e = c->getObject(r);
        EXPECT_EQ(e.code, QStringLiteral("ObjectTooLarge")) << e.message.toStdString();
        EXPECT_LE(sink.bytes, recorded);
        ASSERT_TRUE(store().clearFaults());
    }
    int gets = 0;
    for (const OssStoreRequest& request : store().requests())
        gets += request.method == QLatin1String("GET");
    EXPECT_EQ(gets, 2) << "not tried again";

    // The same object within a bound of its size arrives whole.
    OssCountingSink whole;
    orv::oss::GetObjectRequest r;
    r.bucket = QStringLiteral("clouddraft");
    r.key = QStringLiteral("size/big");
    r.sink = &whole;
    r.maxBytes = 8 * 1024 * 1024;
    EXPECT_TRUE(c->getObject(r).ok());
    EXPECT_EQ(whole.bytes, 8 * 1024 * 1024);
}

// A store that sends an object at 4 bytes a second: the transfer ends as too
// slow after its window, with a message that says so, instead of holding
// its worker for minutes.
TEST_F(OssClient, ATransferBelowTheSpeedFloorEndsAfterItsWindow)
{
    ClientConfiguration config;
    config.region = QStringLiteral("cn-qingdao");
    config.endpoint = store().endpoint();
    config.credentials = good();
    config.minBytesPerSecond = 256;
    config.speedWindowSecs = 1;
    config.transferAttempts = 2;
    Client c(config);
    const QString file = makeFile(QStringLiteral("slow.bin"), 64 * 1024, 6);
    ASSERT_TRUE(put(c, QStringLiteral("slow/a"), file).ok());
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("rate"), 4},
                                  {QStringLiteral("times"), 0}}));
    QElapsedTimer clock;
    clock.start();
    const Error e = get(c, QStringLiteral("slow/a"), path(QStringLiteral("slow-back")));
    EXPECT_EQ(e.code, QStringLiteral("TransferTimeOut"));
    EXPECT_TRUE(e.message.contains(QStringLiteral("slow"), Qt::CaseInsensitive)) << e.message.toStdString();
    // Two tries of one window each, far below the 4.5 hours the object
    // would take at that pace (a bound, not a timing).
    EXPECT_LT(clock.elapsed(), 60000);
    ASSERT_TRUE(store().clearFaults());

    // An upload the store reads at 4 bytes a second ends the same way.
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("rate"), 4},
                                  {QStringLiteral("times"), 0}}));
    const Error up = put(c, QStringLiteral("slow/b"), file);
    EXPECT_EQ(up.code, QStringLiteral("TransferTimeOut")) << up.message.toStdString();
    ASSERT_TRUE(store().clearFaults());
}

// A store that sends an object up to a point and then holds the connection
// (also for the resumed range): the attempts after the first cut share the
// transfer's deadline, so the transfer ends once it has passed ("NoAnswer")
// instead of after every attempt; a clock that has passed lets no further
// try start, and one never cut bounds nothing.
TEST_F(OssClient, TheTriesOfATransferShareOneDeadlineFromTheirFirstCut)
{
    ClientConfiguration config;
    config.region = QStringLiteral("cn-qingdao");
    config.endpoint = store().endpoint();
    config.credentials = good();
    config.minBytesPerSecond = 256;
    config.speedWindowSecs = 1;
    config.transferAttempts = 12;
    Client c(config);
    ASSERT_TRUE(store().putObject(QStringLiteral("clouddraft"), QStringLiteral("stall/a"), QByteArray(64 * 1024, 's')));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("stall_after"), 16 * 1024},
                                  {QStringLiteral("times"), 0}}));
    const auto gets = [&] {
        int n = 0;
        for (const OssStoreRequest& request : store().requests())
            n += request.method == QLatin1String("GET");
        return n;
    };
    const auto fetch = [&](const std::shared_ptr<orv::oss::TransferClock>& clock) {
        OssCountingSink sink;
        orv::oss::GetObjectRequest r;
        r.bucket = QStringLiteral("clouddraft");
        r.key = QStringLiteral("stall/a");
        r.sink = &sink;
        r.clock = clock;
        return c.getObject(r);
    };
    const auto clock = std::make_shared<orv::oss::TransferClock>(2500);
    const Error e = fetch(clock);
    EXPECT_EQ(e.code, QStringLiteral("NoAnswer")) << e.message.toStdString();
    EXPECT_TRUE(clock->passed());
    // Each attempt lasts at least the speed window: a few fit in the
    // deadline, far from the 12 the client would make.
    const int tried = gets();
    EXPECT_GE(tried, 2);
    EXPECT_LE(tried, 6);
    // The same transfer's next try starts nothing.
    EXPECT_EQ(fetch(clock).code, QStringLiteral("NoAnswer"));
    EXPECT_EQ(gets(), tried);
    ASSERT_TRUE(store().clearFaults());

    // A transfer never cut is not bounded by it, however short.
    const auto unbounded = std::make_shared<orv::oss::TransferClock>(1);
    EXPECT_TRUE(fetch(unbounded).ok());
}

// An object replaced between the cut and the resume is fetched again whole,
// never spliced: the resumed GET is tied to the first answer's ETag.
TEST_F(OssClient, AResumeAfterTheObjectChangedStartsOver)
{
    auto c = client(good());
    ASSERT_TRUE(store().putObject(QStringLiteral("clouddraft"), QStringLiteral("moving"), QByteArray(400000, 'a')));
    // The first GET is cut; the second waits in the store until the object
    // has changed.
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("cut_after"), 1000}}));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("hold"), true}}));
    const int heldBefore = store().heldCount();
    const QString back = path(QStringLiteral("moving"));
    Error down;
    std::thread downloader([&] { down = get(*c, QStringLiteral("moving"), back); });
    const bool held = store().waitHeld(heldBefore + 1);
    EXPECT_TRUE(held);
    EXPECT_TRUE(store().putObject(QStringLiteral("clouddraft"), QStringLiteral("moving"), QByteArray(300000, 'b')));
    store().release(1);
    downloader.join();
    ASSERT_TRUE(down.ok()) << down.code.toStdString();
    QFile in(back);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll() == QByteArray(300000, 'b'));
    QStringList codes;
    for (const OssStoreRequest& r : store().requests())
        codes << QStringLiteral("%1 %2").arg(r.status).arg(r.code);
    EXPECT_EQ(codes, (QStringList{"200 Cut", "412 PreconditionFailed", "200 "}));
}

// A presigned link works with the curl command line until its expiry and
// not after; the store's clock is moved to try both sides.
TEST_F(OssClient, PresignedLinksWorkWithCurlUntilTheyExpire)
{
    auto c = client(good());
    const QString file = makeFile(QStringLiteral("link.bin"), 5000, 5);
    ASSERT_TRUE(put(*c, QStringLiteral("dir/a link.bin"), file).ok());
    // Dated a second ahead: the store's clock runs in fractions of a second
    // and the test itself takes some, which must not count against 32,399.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + 1;
    QString url;
    ASSERT_TRUE(c->presignGetObject(QStringLiteral("clouddraft"), QStringLiteral("dir/a link.bin"), now + 32400, &url, now).ok());
    EXPECT_TRUE(url.contains(QStringLiteral("x-oss-expires=32400")));
    struct Row {
        qint64 offset;
        QString status;
    };
    const Row rows[] = {{0, QStringLiteral("200")}, {32399, QStringLiteral("200")}, {32401, QStringLiteral("403")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        ASSERT_TRUE(store().setClockOffset(row.offset));
        const QString out = path(QStringLiteral("curl-out"));
        QFile::remove(out);
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), out, QStringLiteral("-w"),
                                            QStringLiteral("%{http_code}"), url});
        ASSERT_TRUE(curl.waitForFinished(60000));
        EXPECT_EQ(QString::fromLatin1(curl.readAllStandardOutput()), row.status);
        if (row.status == QLatin1String("200"))
            EXPECT_EQ(sha256Of(out), sha256Of(file));
    }
    ASSERT_TRUE(store().setClockOffset(0));
    // Expiry in the past or beyond seven days is refused before any request.
    EXPECT_FALSE(c->presignGetObject(QStringLiteral("clouddraft"), QStringLiteral("k"), now - 1, &url, now).ok());
    EXPECT_TRUE(url.isEmpty());
    EXPECT_FALSE(c->presignGetObject(QStringLiteral("clouddraft"), QStringLiteral("k"), now + 8 * 86400, &url, now).ok());
}

// Certificates are checked: a store behind a certificate nobody signed is
// refused before any request reaches it.
TEST_F(OssClient, AnUntrustedCertificateIsRefused)
{
    ApiServer tls(ApiServer::Options{true, {QStringLiteral("sts")}});
    QString error;
    ASSERT_TRUE(tls.start(&error)) << error.toStdString();
    ASSERT_TRUE(tls.baseUrl().startsWith(QStringLiteral("https://")));
    ClientConfiguration config;
    config.region = QStringLiteral("cn-qingdao");
    config.endpoint = tls.baseUrl();
    config.credentials = good();
    config.transferAttempts = 1;
    Client c(config);
    bool exists = true;
    const Error e = c.isObjectExist(QStringLiteral("clouddraft"), QStringLiteral("k"), &exists);
    EXPECT_FALSE(e.ok());
    EXPECT_FALSE(exists);
    EXPECT_EQ(e.code, QStringLiteral("RequestError"));
    EXPECT_EQ(e.httpStatus, 0);
    EXPECT_TRUE(tls.requests().isEmpty()) << "the TLS handshake failed before any request";
}

// The canonical request's shape, so that the store and the client agree
// for the reasons the protocol gives and not by accident.
TEST(OssSigner, CanonicalRequestAndKeyChain)
{
    using namespace orv::oss;
    EXPECT_EQ(ossUriEncode("a b/ü+~", true), QByteArray("a%20b/%C3%BC%2B~"));
    EXPECT_EQ(ossUriEncode("a/b", false), QByteArray("a%2Fb"));
    const QByteArray canonical =
        ossCanonicalRequest("PUT", "clouddraft", "dir/x y",
                            {ossPair("b", ""), ossPair("a", "1 2")},
                            {ossPair("X-Oss-Date", " 20261218T080000Z "), ossPair("content-md5", "abc")});
    EXPECT_EQ(canonical, QByteArray("PUT\n/clouddraft/dir/x%20y\na=1%202&b\ncontent-md5:abc\nx-oss-date:20261218T080000Z\n"
                                    "\n\nUNSIGNED-PAYLOAD"));
    // The key chain starts from "aliyun_v4" + secret and is 32 bytes.
    EXPECT_EQ(ossSigningKey("s", "20261218", "cn-qingdao").size(), 32);
    EXPECT_NE(ossSigningKey("s", "20261218", "cn-qingdao"), ossSigningKey("s", "20261219", "cn-qingdao"));
}

} // namespace
} // namespace orv::test::oss
