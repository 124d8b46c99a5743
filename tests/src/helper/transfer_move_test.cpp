// The settings store's data-root move and repair on sandboxed home and data
// folders: what moves, what switches, what is refused and what is kept.
#include "helper/AppInfo.h"
#include "helper/DataFolder.h"
#include "helper/SettingsHelper.h"

#include "settings_sandbox.h"
#include "transfer_tree.h"

#include "OrvEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>
#include <QtTest/QTest>

namespace {

using namespace orv::app;
using orv::test::fillDataRoot;
using orv::test::partUnder;
using orv::test::putFile;
using orv::test::SettingsSandbox;
using orv::test::snapshot;

constexpr int kMoveDeadlineMs = 30000;

// The outcome signals of one request.
struct MoveOutcome {
    explicit MoveOutcome(SettingsHelper& s)
        : errors(&s, &SettingsHelper::transferError), successes(&s, &SettingsHelper::transferSuccess)
    {
        QObject::connect(&s, &SettingsHelper::transferFolderProgressChanged, &s,
                         [this, &s] { progress.push_back(s.transferFolderProgress()); });
    }
    bool wait()
    {
        return QTest::qWaitFor([this] { return !errors.isEmpty() || !successes.isEmpty(); }, kMoveDeadlineMs);
    }
    QString error() const { return errors.isEmpty() ? QString() : errors.first().first().toString(); }

    QSignalSpy errors;
    QSignalSpy successes;
    std::vector<int> progress;
};

TEST(DataFolderTransfer, MovesTheTreeSwitchesTheRootAndRemovesTheOldOnlyAtTheNextStart)
{
    SettingsSandbox box;
    // Filled first: a store that finds its INI writes nothing into it.
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const QString oldRoot = settings->rootDir();
    ASSERT_EQ(oldRoot, box.defaultRoot());
    const auto before = snapshot(oldRoot);

    MoveOutcome outcome(*settings);
    QSignalSpy rootChanges(settings.get(), &SettingsHelper::rootDirChanged);
    const QString newRoot = box.path("chosen") + "/OrvinaPro";
    settings->transferFolder(box.path("chosen"));
    ASSERT_TRUE(outcome.wait());
    ASSERT_EQ(outcome.successes.size(), 1) << outcome.error().toStdString();
    EXPECT_TRUE(outcome.errors.isEmpty());

    // Byte-identical, hidden files and links included; the root switched
    // everywhere it is kept.
    auto moved = snapshot(newRoot);
    EXPECT_EQ(moved.take("config/MovedFrom.data"), oldRoot.toUtf8());
    EXPECT_EQ(moved, partUnder(before, dataFolderNames()));
    EXPECT_EQ(settings->rootDir(), newRoot);
    EXPECT_EQ(rootChanges.size(), 1);
    EXPECT_EQ(settings->getRootDir(), newRoot);
    EXPECT_EQ(OrvEngine::getWorkRootPath(), newRoot);
    EXPECT_EQ(settings->transferFolderProgress(), 100);
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_EQ(outcome.progress.front(), 0);
    EXPECT_EQ(outcome.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));

    // This run still uses the old folders: they stay until the next start.
    EXPECT_EQ(snapshot(oldRoot), before);

    auto next = box.start();
    EXPECT_EQ(next->rootDir(), newRoot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(movedFromRecordPath(newRoot)); }, kMoveDeadlineMs));
    const auto left = snapshot(oldRoot);
    for (const QString& name : dataFolderNames())
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
    // What is not the program's stays where it was.
    EXPECT_EQ(left.value("notes.txt"), "not a listed folder");
    EXPECT_EQ(left.value("other/kept.txt"), "not a listed folder either");
    EXPECT_TRUE(left.contains(".secret/inside"));
    EXPECT_EQ(snapshot(newRoot), moved);
}

TEST(DataFolderTransfer, ASecondRequestWaitsForTheFirstAndEveryOldRootGoesAtTheNextStart)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const auto before = partUnder(snapshot(box.defaultRoot()), dataFolderNames());

    MoveOutcome outcome(*settings);
    // No event runs between the two: the second settles the first itself.
    settings->transferFolder(box.path("first"));
    settings->transferFolder(box.path("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.successes.size() == 2; }, kMoveDeadlineMs))
        << outcome.error().toStdString();
    const QString root = box.path("second/OrvinaPro");
    EXPECT_EQ(settings->rootDir(), root);
    auto moved = snapshot(root);
    moved.remove("config/MovedFrom.data");
    EXPECT_EQ(moved, before);

    auto next = box.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(movedFromRecordPath(root)); }, kMoveDeadlineMs));
    for (const QString& old : {box.defaultRoot(), box.path("first/OrvinaPro")})
        EXPECT_FALSE(QFileInfo::exists(old + "/db")) << old.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "/db/orvina.db"));
}

TEST(DataFolderTransfer, AFailedCopyKeepsTheOldFolderAndTheOldRoot)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const QString oldRoot = settings->rootDir();
    const auto before = snapshot(oldRoot);
    // A file stands where the drafts folder has to go.
    ASSERT_TRUE(putFile(box.path("chosen/OrvinaPro/drafts"), "in the way"));

    MoveOutcome outcome(*settings);
    settings->transferFolder(box.path("chosen"));
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(outcome.successes.isEmpty());
    EXPECT_TRUE(outcome.error().startsWith("无法创建目录: " + box.path("chosen/OrvinaPro/drafts")))
        << outcome.error().toStdString();
    EXPECT_EQ(settings->rootDir(), oldRoot);
    EXPECT_EQ(settings->getRootDir(), oldRoot);
    EXPECT_EQ(OrvEngine::getWorkRootPath(), oldRoot);
    EXPECT_LT(settings->transferFolderProgress(), 100);
    EXPECT_EQ(snapshot(oldRoot), before);
    EXPECT_FALSE(QFileInfo::exists(movedFromRecordPath(box.path("chosen/OrvinaPro"))));

    // Nothing is removed at the next start either.
    auto next = box.start();
    EXPECT_EQ(next->rootDir(), oldRoot);
    EXPECT_EQ(snapshot(oldRoot), before);
}

TEST(DataFolderTransfer, RefusedRequestsSayWhyAndChangeNothing)
{
    const QString outside = "请选择当前目录之外的文件夹作为保存位置!";
    const QString badPath = "无法创建目录: ";
    struct Case {
        const char* name;
        std::function<QString(SettingsSandbox&, SettingsHelper&)> prepare;  // gives newFolder
        QString messageStart;
    };
    const std::vector<Case> cases = {
        {"the root itself", [](SettingsSandbox& b, SettingsHelper&) { return b.dataHome(); }, outside},
        {"inside the root", [](SettingsSandbox& b, SettingsHelper&) { return b.defaultRoot() + "/drafts"; }, outside},
        {"around the root",
         [](SettingsSandbox& b, SettingsHelper& s) {
             const QString inner = b.path("a/OrvinaPro/inner/OrvinaPro");
             fillDataRoot(inner);
             s.setRootDir(inner);
             return b.path("a");
         },
         outside},
        {"empty", [](SettingsSandbox&, SettingsHelper&) { return QString(); }, badPath},
        {"relative", [](SettingsSandbox&, SettingsHelper&) { return QStringLiteral("somewhere"); }, badPath},
        {"the program's folder",
         [](SettingsSandbox&, SettingsHelper&) { return QCoreApplication::applicationDirPath(); },
         "草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。"},
        {"data still in the wrong place",
         [](SettingsSandbox& b, SettingsHelper& s) {
             putFile(b.dataHome() + "/db/orvina.db", "db");
             s.setRootDir(b.dataHome());
             return b.path("chosen");
         },
         "请先完成数据修复后再迁移存储路径"},
    };
    for (const Case& c : cases) {
        SettingsSandbox box;
        ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
        auto settings = box.start();
        const QString newFolder = c.prepare(box, *settings);
        const QString root = settings->rootDir();
        const auto before = snapshot(box.path(""));

        MoveOutcome outcome(*settings);
        settings->transferFolder(newFolder);
        ASSERT_EQ(outcome.errors.size(), 1) << c.name;
        EXPECT_TRUE(outcome.error().startsWith(c.messageStart)) << c.name << ": " << outcome.error().toStdString();
        // No task was started that could still answer.
        QCoreApplication::processEvents();
        EXPECT_TRUE(outcome.successes.isEmpty()) << c.name;
        EXPECT_EQ(outcome.errors.size(), 1) << c.name;
        EXPECT_EQ(settings->rootDir(), root) << c.name;
        EXPECT_EQ(snapshot(box.path("")), before) << c.name;
    }
}

TEST(DataFolderRepair, WrongLocationNeedsBothTheOldDatabaseAndTheOldRoot)
{
    SettingsSandbox box;
    auto settings = box.start();
    settings->setRootDir(box.dataHome());
    EXPECT_FALSE(settings->isDataInWrongLocation());
    ASSERT_TRUE(putFile(box.dataHome() + "/db/orvina.db", "db"));
    EXPECT_TRUE(settings->isDataInWrongLocation());
    settings->setRootDir(box.defaultRoot());
    EXPECT_FALSE(settings->isDataInWrongLocation());
}

TEST(DataFolderRepair, DataIsRecognisedByTheEnginesDatabaseAsByTheCloudOne)
{
    for (const char* database : {"db/orvina_eng5.db", "db/orvina.db"}) {
        SettingsSandbox box;
        auto settings = box.start();
        settings->setRootDir(box.dataHome());
        EXPECT_FALSE(settings->isDataInWrongLocation()) << database;
        ASSERT_TRUE(putFile(box.dataHome() + "/" + database, "db"));
        EXPECT_TRUE(holdsProgramData(box.dataHome())) << database;
        EXPECT_TRUE(settings->isDataInWrongLocation()) << database;
    }
}

// Runs nothing else on the global pool until released, so a task started
// meanwhile waits in its queue.
class HeldPool {
public:
    HeldPool() : m_oldMax(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_running = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running; });
    }
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_oldMax);
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    int m_oldMax;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

// A move that has switched to "away": the folders it left are removed at
// the next start.
QString moveAway(SettingsSandbox& box)
{
    auto first = box.start();
    MoveOutcome outcome(*first);
    first->transferFolder(box.path("away"));
    EXPECT_TRUE(outcome.wait());
    EXPECT_EQ(outcome.successes.size(), 1) << outcome.error().toStdString();
    return box.path("away/OrvinaPro");
}

TEST(DataFolderTransfer, AFolderThisStartStillRemovesIsNoDataFolderToUse)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    const QString away = moveAway(box);
    AppInfo info;
    const QUrl oldPlace = QUrl::fromLocalFile(box.dataHome());
    ASSERT_TRUE(info.isWorkspaceReady(oldPlace));
    {
        HeldPool held;
        auto settings = box.start();
        ASSERT_EQ(settings->rootDir(), away);
        // Its database is still there, but it is on its way out.
        ASSERT_TRUE(QFileInfo::exists(box.defaultRoot() + "/db/orvina.db"));
        EXPECT_TRUE(isRemovingLeftOver(box.defaultRoot()));
        EXPECT_FALSE(info.isWorkspaceReady(oldPlace));
        EXPECT_FALSE(isRemovingLeftOver(away));
        EXPECT_TRUE(info.isWorkspaceReady(QUrl::fromLocalFile(box.path("away"))));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(movedFromRecordPath(away)); }, kMoveDeadlineMs));
    EXPECT_FALSE(isRemovingLeftOver(box.defaultRoot()));
    EXPECT_FALSE(info.isWorkspaceReady(oldPlace));
}

TEST(DataFolderTransfer, MovingBackIntoTheFolderThisStartStillRemovesKeepsEveryCopiedFile)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    const QString away = moveAway(box);
    // Old content left in the first folder the removal walks: the removal
    // is busy there for a while when the move back starts.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(putFile(box.defaultRoot() + QStringLiteral("/config/cache/%1").arg(i), "old"));

    auto settings = box.start();
    ASSERT_EQ(settings->rootDir(), away);
    auto expected = partUnder(snapshot(away), dataFolderNames());
    expected.remove("config/MovedFrom.data");

    MoveOutcome outcome(*settings);
    settings->transferFolder(box.dataHome());
    ASSERT_TRUE(outcome.wait());
    ASSERT_EQ(outcome.successes.size(), 1) << outcome.error().toStdString();
    EXPECT_EQ(settings->rootDir(), box.defaultRoot());
    // The removal has ended and took nothing of what was copied back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isRemovingLeftOver(box.defaultRoot()); }, kMoveDeadlineMs));
    auto back = partUnder(snapshot(box.defaultRoot()), dataFolderNames());
    EXPECT_EQ(back.take("config/MovedFrom.data"), away.toUtf8());
    EXPECT_EQ(back, expected);
}

TEST(DataFolderRepair, MovesMisplacedDataIntoItsOwnFolderAndRemovesNothingInTheSharedFolder)
{
    SettingsSandbox box;
    const QString shared = box.dataHome();
    ASSERT_TRUE(fillDataRoot(shared));
    {
        auto first = box.start();
        first->saveRootDir(shared);
    }
    ASSERT_TRUE(QDir(box.defaultRoot()).removeRecursively());
    auto settings = box.start();
    ASSERT_EQ(settings->rootDir(), shared);
    ASSERT_TRUE(settings->isDataInWrongLocation());
    const auto before = snapshot(shared);

    MoveOutcome outcome(*settings);
    settings->startFixDataLocation();
    ASSERT_TRUE(outcome.wait());
    ASSERT_EQ(outcome.successes.size(), 1) << outcome.error().toStdString();

    const QString root = shared + "/OrvinaPro";
    EXPECT_EQ(settings->rootDir(), root);
    EXPECT_EQ(settings->getRootDir(), root);
    EXPECT_EQ(OrvEngine::getWorkRootPath(), root);
    EXPECT_EQ(settings->transferFolderProgress(), 100);
    EXPECT_EQ(snapshot(root), partUnder(before, dataFolderNames()));
    EXPECT_FALSE(settings->isDataInWrongLocation());
    // Folders of those generic names may belong to others: all stay.
    auto after = snapshot(shared);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // Once repaired there is nothing to repair; the root in use is not
    // overwritten by what is left in the shared folder.
    MoveOutcome again(*settings);
    settings->startFixDataLocation();
    ASSERT_EQ(again.errors.size(), 1);
    EXPECT_TRUE(again.successes.isEmpty());
    auto next = box.start();
    EXPECT_EQ(next->rootDir(), root);
}

} // namespace
