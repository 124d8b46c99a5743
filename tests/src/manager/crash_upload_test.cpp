// The crash-dump upload: which dumps go into one archive, and that only
// those are removed, and only once the server confirmed the upload.
#include "manager/PaintCommonManager.h"

#include "OrvEngine.h"

#include <QThreadPool>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using orv::app::PaintCommonManager;

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kDumpMiB = 1024 * 1024;
// The upload queues on the shared pool, behind whatever earlier tests left
// there; a loaded machine needs the margin.
constexpr int kUploadWaitMs = 120000;

// Dump files dump0 (oldest) .. dump<n-1> (newest), one second apart.
QStringList writeDumps(const QString& folder, int count, qint64 size)
{
    QDir().mkpath(folder);
    const QDateTime base = QDateTime::currentDateTime().addSecs(-1000);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("dump%1.dmp").arg(i);
        QFile f(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, char('a' + i % 26)));
        f.flush();
        EXPECT_TRUE(f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime));
        f.close();
        names << name;
    }
    return names;
}

QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

TEST(CrashSelectionTest, TakesTheNewestFilesUpToTheLimits)
{
    struct Case {
        int count;
        qint64 size;
        QStringList expected;
    };
    const Case cases[] = {
        // The total reaches exactly 3 MiB after the third file: no fourth.
        {10, kDumpMiB, {"dump9.dmp", "dump8.dmp", "dump7.dmp"}},
        {10, 100 * kKiB, {"dump9.dmp", "dump8.dmp", "dump7.dmp", "dump6.dmp", "dump5.dmp", "dump4.dmp"}},
        {1, 5 * kDumpMiB, {"dump0.dmp"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeDumps(dir.path(), c.count, c.size);
        const PaintCommonManager::CrashSelection chosen = PaintCommonManager::selectCrashFiles(dir.path());
        EXPECT_EQ(chosen.names, c.expected) << c.count << " x " << c.size;
        ASSERT_EQ(chosen.paths.size(), chosen.names.size());
        for (int i = 0; i < chosen.paths.size(); ++i)
            EXPECT_EQ(chosen.paths[i], QDir(dir.path()).absoluteFilePath(chosen.names[i]));
    }
}

class CrashUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Work of earlier tests still queued on the shared pool ends first,
        // so an upload does not wait behind it.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kUploadWaitMs));
        savedRoot = OrvEngine::getWorkRootPath();
        OrvEngine::setWorkRootPath(root.path());
        dumps = OrvEngine::getDmpFilesPath();
    }
    void TearDown() override
    {
        m->setCrashUploader(PaintCommonManager::ossCrashUploader());
        OrvEngine::setWorkRootPath(savedRoot);
    }

    // An uploader that records its call and answers ok when told to.
    void installUploader(bool ok)
    {
        m->setCrashUploader([this, ok](const QString& archive, std::function<void(bool)> done) {
            uploadedOnGuiThread = QThread::currentThread() == qApp->thread();
            archivePath = archive;
            // The archive holds what was chosen, under the file names.
            QTemporaryDir unpacked;
            if (OrvEngine::unzipFile(archive, unpacked.path()))
                archivedNames = entries(unpacked.path());
            done(ok);
        });
    }
    bool waitForUploadEnd()
    {
        return QTest::qWaitFor([&] { return !archivePath.isEmpty() && !m->crashUploadRunning(); }, kUploadWaitMs);
    }

    PaintCommonManager* m = PaintCommonManager::instance();
    QTemporaryDir root;
    QString savedRoot;
    QString dumps;
    QString archivePath;
    QStringList archivedNames;
    bool uploadedOnGuiThread = false;
};

TEST_F(CrashUploadTest, ConfirmedUploadRemovesOnlyTheArchivedDumps)
{
    writeDumps(dumps, 8, 10 * kKiB);
    installUploader(true);
    m->uploadCrashDmpFiles();
    ASSERT_TRUE(waitForUploadEnd());
    EXPECT_TRUE(uploadedOnGuiThread);
    const QStringList sent = {"dump2.dmp", "dump3.dmp", "dump4.dmp", "dump5.dmp", "dump6.dmp", "dump7.dmp"};
    EXPECT_EQ(archivedNames, sent);
    EXPECT_TRUE(archivePath.startsWith(OrvEngine::getTmpDirPath() + QLatin1Char('/')));
    EXPECT_TRUE(archivePath.endsWith(QStringLiteral(".zip")));
    EXPECT_FALSE(QFile::exists(archivePath));
    // The two older dumps were never sent and stay for the next upload.
    EXPECT_EQ(entries(dumps), QStringList({"dump0.dmp", "dump1.dmp"}));
}

TEST_F(CrashUploadTest, FailedUploadKeepsEveryDumpAndTheArchive)
{
    writeDumps(dumps, 3, kKiB);
    installUploader(false);
    m->uploadCrashDmpFiles();
    ASSERT_TRUE(waitForUploadEnd());
    EXPECT_EQ(entries(dumps).size(), 3);
    EXPECT_TRUE(QFile::exists(archivePath));
}

TEST_F(CrashUploadTest, DumpRewrittenDuringTheUploadIsKept)
{
    writeDumps(dumps, 2, kKiB);
    m->setCrashUploader([this](const QString& archive, std::function<void(bool)> done) {
        archivePath = archive;
        QFile f(dumps + QStringLiteral("/dump1.dmp"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
        f.close();
        done(true);
    });
    m->realUploadCrashDmpFiles();
    ASSERT_TRUE(waitForUploadEnd());
    EXPECT_EQ(entries(dumps), QStringList({"dump1.dmp"}));
}

TEST_F(CrashUploadTest, NothingToSendOrNoUploaderWritesNoArchive)
{
    bool called = false;
    m->setCrashUploader([&](const QString&, std::function<void(bool)> done) {
        called = true;
        done(true);
    });
    m->realUploadCrashDmpFiles(); // no dump folder at all
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(m->crashUploadRunning());

    writeDumps(dumps, 2, kKiB);
    m->setCrashUploader({});
    m->realUploadCrashDmpFiles();
    QCoreApplication::processEvents();
    EXPECT_EQ(entries(dumps).size(), 2);
    EXPECT_TRUE(entries(OrvEngine::getTmpDirPath()).isEmpty());
}

} // namespace
