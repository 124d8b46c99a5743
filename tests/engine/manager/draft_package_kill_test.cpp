// A draft package import or export killed at random moments: the next
// start leaves the catalogue and the drafts folder in agreement, nothing in
// the temporary folder, and no package but a whole one at the target. The
// job runs in a child (DraftPackageKillChild.Run) in the parent's work root.
#include "drafts_test_support.h"

#include "DraftPackage.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "kill_child.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <quazip/quazip.h>

namespace {

using orv::test::DraftsTest;
using orv::test::blankParams;

constexpr char kChildJob[] = "ORV_PACKAGE_KILL_JOB";   // "import" or "export"
constexpr char kChildRoot[] = "ORV_PACKAGE_KILL_ROOT"; // the work root
constexpr char kChildPath[] = "ORV_PACKAGE_KILL_PATH"; // the package
constexpr int kDrafts = 3;

QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

void startEngineIn(const QString& root)
{
    orv::paths::setWorkRootPath(root);
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    DraftManager::services() = DraftManager::defaultServices();
    DraftManager::getInstance()->forgetTree();
    DraftManager::getInstance()->getRootFolder();
}

TEST(DraftPackageKillChild, Run)
{
    const QByteArray job = qgetenv(kChildJob);
    if (job.isEmpty())
        GTEST_SKIP() << "runs only as a child of the kill tests";
    orv::drafts::setGlobalIoPoster([](int64_t, orv::drafts::Job) {});
    startEngineIn(qEnvironmentVariable(kChildRoot));
    DraftManager* manager = DraftManager::getInstance();
    const QString package = qEnvironmentVariable(kChildPath);
    const QList<OrvDraft*> drafts = manager->getRootFolder()->subDrafts();
    orv::test::kill::runChildJob([&] {
        return job == "import" ? manager->importOrvFile(package, nullptr).successCount == kDrafts
                               : manager->exportDraft(drafts, package, false);
    });
}

class DraftPackageKillTest : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        DraftManager::services() = DraftManager::defaultServices();
        manager->getRootFolder();
        runJobs(0);
        ASSERT_TRUE(m_out.isValid());
        // Drafts with layer files large enough that the job takes a while.
        for (int i = 0; i < kDrafts; ++i) {
            NewDraftParams p = blankParams(QStringLiteral("kill %1").arg(i));
            auto* draft = dynamic_cast<DraftEntity*>(manager->createDraft(&p, nullptr));
            ASSERT_NE(draft, nullptr);
            for (int layer = 0; layer < 3; ++layer)
                writeFile(draft->getPath() + QStringLiteral("/layers/L%1").arg(layer), noise(3 << 20, quint32(10 * i + layer)));
            writeFile(draft->getPath() + QStringLiteral("/paint_as.dat"), noise(4096, quint32(100 + i)));
        }
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QString outPath(const QString& name) const { return m_out.filePath(name); }

    orv::test::kill::ChildRun runChild(const char* job, const QString& package, int killAfterMs)
    {
        return orv::test::kill::runChild(QStringLiteral("DraftPackageKillChild.Run"),
                                         {{QLatin1String(kChildJob), QLatin1String(job)},
                                          {QLatin1String(kChildRoot), root()},
                                          {QLatin1String(kChildPath), package}},
                                         killAfterMs);
    }

    // The program starting again in this work root.
    void startAgain()
    {
        manager->forgetTree();
        manager->getRootFolder();
        runJobs(0);
    }

    // What an interrupted job may have left before the next start.
    bool somethingLeft(const QString& target) const
    {
        const bool inTmp = !QDir(orv::paths::tmpDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        QDirIterator marks(orv::paths::draftsDir(), {QLatin1String(orv::package::kImportingMarker)},
                           QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return inTmp || marks.hasNext() || (!target.isEmpty() && !QFileInfo::exists(target));
    }

    // After the next start: every draft folder has its row and every row
    // its folder, no import mark is left, the temporary folder is empty.
    void expectCatalogueAndFoldersAgree()
    {
        QSet<QString> rows;
        for (DraftEntity* draft : db->getDrafts()) {
            rows.insert(draft->getId());
            EXPECT_TRUE(QFileInfo(draft->getPath()).isDir()) << "row without its folder " << draft->getId().toStdString();
            delete draft;
        }
        const QStringList folders = QDir(orv::paths::draftsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& folder : folders) {
            EXPECT_TRUE(rows.contains(folder)) << "folder without its row " << folder.toStdString();
            EXPECT_FALSE(QFileInfo::exists(orv::paths::draftsDir() + "/" + folder + "/" + orv::package::kImportingMarker))
                << folder.toStdString();
        }
        const QStringList tmp = QDir(orv::paths::tmpDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(tmp.isEmpty()) << tmp.join(' ').toStdString();
    }

    // Kills the job at moments spread over its own length, starting the
    // program again after each; answers how many kills left something.
    int killAtRandomMoments(const char* job, const QString& package, qint64 jobMs, int kills,
                            const std::function<void()>& afterStart)
    {
        int interrupted = 0;
        int k = 0;
        for (const int at : orv::test::kill::moments(jobMs, kills)) {
            SCOPED_TRACE(k++);
            const orv::test::kill::ChildRun run = runChild(job, package, at);
            interrupted += !run.finished && somethingLeft(QString());
            startAgain();
            expectCatalogueAndFoldersAgree();
            afterStart();
            if (HasFailure())
                break;
        }
        return interrupted;
    }

private:
    QTemporaryDir m_out;
};

TEST_F(DraftPackageKillTest, AnImportKilledAnywhereLeavesNothingTheNextStartDoesNotRemove)
{
    const QString package = outPath(QStringLiteral("three.orv"));
    QList<OrvDraft*> drafts;
    for (OrvDraft* draft : manager->getRootFolder()->subDrafts())
        drafts << draft;
    ASSERT_TRUE(manager->exportDraft(drafts, package, false));
    const QByteArray packageBytes = FileHelper::readAll(package);

    // One whole import first: it adds three drafts and says how long it takes.
    const orv::test::kill::ChildRun whole = runChild("import", package, -1);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.jobMs, 0);
    startAgain();
    expectCatalogueAndFoldersAgree();
    ASSERT_EQ(rowCount(QStringLiteral("tb_draft")), 2 * kDrafts);

    const int interrupted = killAtRandomMoments("import", package, whole.jobMs, 6, [&] {
        EXPECT_EQ(FileHelper::readAll(package), packageBytes);
        // Whatever was adopted is a whole draft the catalogue lists.
        EXPECT_EQ(int(manager->getRootFolder()->subDrafts().size()), rowCount(QStringLiteral("tb_draft")));
    });
    EXPECT_GT(interrupted, 0) << "no kill landed inside an import";
}

TEST_F(DraftPackageKillTest, AnExportKilledAnywhereLeavesTheOldPackageOrAWholeNewOne)
{
    const QString package = outPath(QStringLiteral("export.orv"));
    const QByteArray older("an older package the export replaces whole or not at all");
    writeFile(package, older);
    const orv::test::kill::ChildRun whole = runChild("export", package, -1);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.exitCode, 0);
    const QByteArray wholePackage = FileHelper::readAll(package);
    ASSERT_NE(wholePackage, older);

    writeFile(package, older);
    killAtRandomMoments("export", package, whole.jobMs, 6, [&] {
        const QByteArray now = FileHelper::readAll(package);
        if (now != older) {
            QuaZip zip(package);
            ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
            EXPECT_EQ(zip.getEntriesCount(), kDrafts);
        }
        // Nothing of the export beside the target.
        EXPECT_EQ(QDir(QFileInfo(package).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("export.orv")});
        writeFile(package, older);
    });
}

} // namespace
