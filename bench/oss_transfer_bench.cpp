// Upload and download of 1 GB in five 200 MB files through OssManager
// against the loopback object store, and the same files moved by the curl
// command line (presigned PUT and GET links) against the same store; the
// ratio of the two is what counts, the store itself being the slower side
// of both.

#include "OssStore.h"

#include "manager/OssManager.h"
#include "manager/oss/OssClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kOssBenchFiles = 5;
constexpr qint64 kOssBenchFileSize = 200LL * 1024 * 1024;
constexpr int kOssBenchBucket = 3;

struct OssBench {
    QTemporaryDir dir;
    orv::test::ApiServer api;
    orv::test::OssLoopback loop;
    QStringList files;
    std::unique_ptr<orv::oss::Client> signer; // for the curl links
    std::map<std::string, double> seconds;
};

OssBench* ossBench = nullptr;

QString ossBenchKey(int i) { return QStringLiteral("bench/file-%1.bin").arg(i); }

bool ossBenchSetUp()
{
    ossBench = new OssBench;
    QString error;
    if (!ossBench->api.start(&error) || !ossBench->loop.start(ossBench->api, &error)) {
        std::fprintf(stderr, "loopback servers: %s\n", qPrintable(error));
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < kOssBenchFiles; ++i) {
        const QString path = ossBench->dir.filePath(QStringLiteral("file-%1.bin").arg(i));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        QRandomGenerator random(quint32(i + 1));
        for (qint64 left = kOssBenchFileSize; left > 0; left -= block.size()) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            out.write(block);
        }
        ossBench->files << path;
    }
    const orv::test::OssTestCredentials& c = ossBench->loop.credentials();
    orv::oss::ClientConfiguration config;
    config.region = QStringLiteral("cn-qingdao");
    config.endpoint = ossBench->loop.store().endpoint();
    config.credentials = {c.accessKeyId.toUtf8(), c.accessKeySecret.toUtf8(), c.securityToken.toUtf8()};
    ossBench->signer = std::make_unique<orv::oss::Client>(config);
    return true;
}

void ossBenchRecord(benchmark::State& state, const char* name, qint64 ms)
{
    ossBench->seconds[name] += double(ms) / 1000.0;
    state.SetIterationTime(double(ms) / 1000.0);
    state.SetBytesProcessed(state.bytes_processed() + kOssBenchFiles * kOssBenchFileSize);
}

void BM_OssManagerUpload(benchmark::State& state)
{
    OssManager oss;
    if (!oss.initOss(false, 23)) {
        state.SkipWithError("initOss failed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kOssBenchFiles; ++i)
            if (!oss.uploadFile2(ossBench->files[i], 57, kOssBenchBucket, ossBenchKey(i), nullptr))
                state.SkipWithError("upload failed");
        ossBenchRecord(state, "manager upload", timer.elapsed());
    }
}

void BM_OssManagerDownload(benchmark::State& state)
{
    OssManager oss;
    if (!oss.initOss(false, 23)) {
        state.SkipWithError("initOss failed");
        return;
    }
    const QString target = ossBench->dir.filePath(QStringLiteral("down.bin"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kOssBenchFiles; ++i) {
            orv::app::OssCallback callback;
            bool ok = false;
            QObject::connect(&callback, &orv::app::OssCallback::onSuccess, [&ok] { ok = true; });
            oss.downloadFileResumable(kOssBenchBucket, ossBenchKey(i), target, &callback);
            if (!ok)
                state.SkipWithError("download failed");
        }
        ossBenchRecord(state, "manager download", timer.elapsed());
    }
}

bool ossBenchCurl(const QStringList& args)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("--fail")} + args);
    return curl.waitForFinished(-1) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

QString ossBenchLink(bool put, int i)
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 3600;
    QString url;
    const QString bucket = OssManager::bucketName(kOssBenchBucket);
    if (put)
        ossBench->signer->presignPutObject(bucket, ossBenchKey(i), expires, &url);
    else
        ossBench->signer->presignGetObject(bucket, ossBenchKey(i), expires, &url);
    return url;
}

void BM_CurlUpload(benchmark::State& state)
{
    for (auto _ : state) {
        QStringList links;
        for (int i = 0; i < kOssBenchFiles; ++i)
            links << ossBenchLink(true, i);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kOssBenchFiles; ++i)
            if (!ossBenchCurl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-T"),
                               ossBench->files[i], links[i]}))
                state.SkipWithError("curl upload failed");
        ossBenchRecord(state, "curl upload", timer.elapsed());
    }
}

void BM_CurlDownload(benchmark::State& state)
{
    const QString target = ossBench->dir.filePath(QStringLiteral("curl-down.bin"));
    for (auto _ : state) {
        QStringList links;
        for (int i = 0; i < kOssBenchFiles; ++i)
            links << ossBenchLink(false, i);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kOssBenchFiles; ++i)
            if (!ossBenchCurl({QStringLiteral("-o"), target, links[i]}))
                state.SkipWithError("curl download failed");
        ossBenchRecord(state, "curl download", timer.elapsed());
    }
}

BENCHMARK(BM_OssManagerUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OssManagerDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!ossBenchSetUp())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    const double mb = double(kOssBenchFiles * kOssBenchFileSize) / (1024.0 * 1024.0);
    std::printf("\n%-18s %10s %10s\n", "transfer", "seconds", "MB/s");
    for (const auto& [name, s] : ossBench->seconds)
        std::printf("%-18s %10.2f %10.1f\n", name.c_str(), s, s > 0 ? mb / s : 0.0);
    const auto ratio = [](const char* ours, const char* theirs) {
        const double a = ossBench->seconds[ours], b = ossBench->seconds[theirs];
        return a > 0 ? b / a : 0.0;
    };
    std::printf("upload   OssManager / curl speed: %.2f\n", ratio("manager upload", "curl upload"));
    std::printf("download OssManager / curl speed: %.2f\n", ratio("manager download", "curl download"));
    delete ossBench;
    benchmark::Shutdown();
    return 0;
}
