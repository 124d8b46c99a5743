// Copying, measuring and removing the data root's folders, and the path
// rules a move relies on, on real temporary folders.
#include "helper/DataFolder.h"

#include "transfer_tree.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace orv::app;
using orv::test::fillDataRoot;
using orv::test::putFile;
using orv::test::putLink;
using orv::test::snapshot;

QMap<QString, QByteArray> listedPart(const QMap<QString, QByteArray>& tree)
{
    return orv::test::partUnder(tree, dataFolderNames());
}

TEST(DataFolderCopy, CarriesEveryKindOfEntryByteForByteWithProgressTo100)
{
    QTemporaryDir tmp;
    const QString oldRoot = tmp.path() + "/old/OrvinaPro";
    const QString newRoot = tmp.path() + "/new/OrvinaPro";
    ASSERT_TRUE(fillDataRoot(oldRoot));
    const auto before = snapshot(oldRoot);

    std::vector<int> progress;
    DataFolderCopy copy([&](int p) { progress.push_back(p); });
    copy.totalBytes = dataFoldersSize(oldRoot);
    ASSERT_TRUE(copy.copyDataFolders(oldRoot, newRoot)) << copy.lastError.toStdString();

    const auto copied = snapshot(newRoot);
    EXPECT_EQ(copied, listedPart(before));
    EXPECT_TRUE(copied.contains("config/.hidden"));
    EXPECT_TRUE(copied.contains("drafts/empty/inner"));
    EXPECT_EQ(copied.value("drafts/link-to-layer"), "link:d1/layer.bin");
    // The source is only read.
    EXPECT_EQ(snapshot(oldRoot), before);

    EXPECT_EQ(copy.copiedBytes, copy.totalBytes);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(DataFolderCopy, SizeCountsHiddenFilesOfTheListedFoldersOnly)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(putFile(root + "/db/.a", QByteArray(10, 'a')));
    ASSERT_TRUE(putFile(root + "/drafts/x/b", QByteArray(20, 'b')));
    ASSERT_TRUE(putFile(root + "/elsewhere/c", QByteArray(40, 'c')));
    ASSERT_TRUE(putFile(root + "/outside/big", QByteArray(80, 'd')));
    // A link is not followed into what it points at.
    ASSERT_TRUE(putLink(root + "/outside", root + "/tmp/link"));
    EXPECT_EQ(dataFoldersSize(root), 30);
}

TEST(DataFolderCopy, ReplacesAnExistingTargetFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(putFile(tmp.path() + "/a/db/orvina.db", "new content"));
    ASSERT_TRUE(putFile(tmp.path() + "/b/db/orvina.db", "older and longer content"));
    DataFolderCopy copy;
    ASSERT_TRUE(copy.copyDataFolders(tmp.path() + "/a", tmp.path() + "/b")) << copy.lastError.toStdString();
    EXPECT_EQ(snapshot(tmp.path() + "/b").value("db/orvina.db"), "new content");
}

TEST(DataFolderCopy, FailuresStopWithTheirMessageAndLeaveTheSourceAlone)
{
    struct Case {
        const char* name;
        // Prepares the target root; returns the source folder to copy.
        std::function<void(const QString& target)> blockTarget;
        const char* messageStart;
    };
    const std::vector<Case> cases = {
        {"a file where a folder goes", [](const QString& t) { putFile(t + "/drafts", "in the way"); },
         "无法创建目录: "},
        {"a full folder where a file goes", [](const QString& t) { putFile(t + "/db/orvina.db/keep", "x"); },
         "文件复制失败: "},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString source = tmp.path() + "/old";
        const QString target = tmp.path() + "/new";
        ASSERT_TRUE(fillDataRoot(source));
        c.blockTarget(target);
        const auto before = snapshot(source);
        DataFolderCopy copy;
        copy.totalBytes = dataFoldersSize(source);
        EXPECT_FALSE(copy.copyDataFolders(source, target)) << c.name;
        EXPECT_TRUE(copy.lastError.startsWith(QString::fromUtf8(c.messageStart))) << c.name << ": "
                                                                                   << copy.lastError.toStdString();
        EXPECT_EQ(snapshot(source), before) << c.name;
    }
}

TEST(DataFolderCopy, RefusesAMissingSourceAndACopyIntoItself)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(putFile(tmp.path() + "/src/a.txt", "a"));
    DataFolderCopy copy;
    EXPECT_FALSE(copy.copyFolder(tmp.path() + "/missing", tmp.path() + "/t", true));
    EXPECT_EQ(copy.lastError, "源目录不存在: " + tmp.path() + "/missing");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/t"));

    EXPECT_FALSE(copy.copyFolder(tmp.path() + "/src", tmp.path() + "/src/deeper/copy", true));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/src/deeper"));
    EXPECT_FALSE(copy.copyFolder(tmp.path() + "/src", tmp.path() + "/src", true));
}

TEST(DataFolderRemove, RemovesTheListedFoldersOnlyAndNeverThroughALink)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/OrvinaPro";
    ASSERT_TRUE(fillDataRoot(root));
    ASSERT_TRUE(putFile(tmp.path() + "/elsewhere/precious.txt", "keep me"));
    ASSERT_TRUE(putLink(tmp.path() + "/elsewhere", root + "/cache2"));

    removeDataFolders(root);
    const auto left = snapshot(root);
    for (const QString& name : dataFolderNames())
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
    EXPECT_EQ(left.value("notes.txt"), "not a listed folder");
    EXPECT_EQ(left.value("other/kept.txt"), "not a listed folder either");
    EXPECT_TRUE(left.contains(".secret/inside"));
    EXPECT_EQ(snapshot(tmp.path() + "/elsewhere").value("precious.txt"), "keep me");

    // An emptied root goes as well.
    QTemporaryDir tmp2;
    ASSERT_TRUE(putFile(tmp2.path() + "/OrvinaPro/db/orvina.db", "x"));
    removeDataFolders(tmp2.path() + "/OrvinaPro");
    EXPECT_FALSE(QFileInfo::exists(tmp2.path() + "/OrvinaPro"));
}

TEST(DataFolderPaths, InstallFolderRuleFollowsLinksAndSkipsMissingFolders)
{
    QTemporaryDir tmp;
    const QString program = tmp.path() + "/Program";
    ASSERT_TRUE(QDir().mkpath(program + "/bin"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/Program2"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/data"));
    ASSERT_TRUE(putLink(program + "/bin", tmp.path() + "/data/junction"));
    ASSERT_TRUE(putLink(program, tmp.path() + "/data/toProgram"));
    const QString folder = QFileInfo(program).canonicalFilePath();

    const struct {
        QString path;
        bool refused;
    } cases[] = {
        {program, true},
        {program + "/OrvinaPro", true},
        {program + "/not/yet/there/OrvinaPro", true},
        {tmp.path() + "/data/junction/OrvinaPro", true},
        {tmp.path() + "/data/toProgram/missing/OrvinaPro", true},
        {tmp.path() + "/data/toProgram/../x/OrvinaPro", false},  // ".." goes up from the link itself
        {tmp.path() + "/Program2/OrvinaPro", false},
        {tmp.path() + "/data/OrvinaPro", false},
        {tmp.path(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPathInFolder(c.path, folder), c.refused) << c.path.toStdString();
    EXPECT_FALSE(isPathInFolder(tmp.path() + "/Program", QString()));
    // The program's folder known in other letter case.
    EXPECT_TRUE(isPathInFolder(program + "/OrvinaPro", folder.toUpper()));
    EXPECT_TRUE(isPathInFolder(tmp.path() + "/data/junction/x", folder.toLower()));
}

TEST(DataFolderPaths, SameOrInsideResolvesLinksAndMissingTails)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/root/drafts"));
    ASSERT_TRUE(putLink(tmp.path() + "/root", tmp.path() + "/alias"));
    const QString root = tmp.path() + "/root";
    const struct {
        QString inner;
        QString outer;
        bool inside;
    } cases[] = {
        {root, root, true},
        {root + "/", root, true},
        {root + "/drafts/new/OrvinaPro", root, true},
        {tmp.path() + "/alias/x/OrvinaPro", root, true},
        {root, tmp.path() + "/alias", true},
        {root + "2/OrvinaPro", root, false},
        {tmp.path(), root, false},
        {tmp.path() + "/other", root, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSameOrInside(c.inner, c.outer), c.inside) << c.inner.toStdString() << " in "
                                                              << c.outer.toStdString();
}

TEST(DataFolderPaths, LegacyParentIsTheFolderAboveTheDefaultRoot)
{
    EXPECT_EQ(legacyParentOf("/home/u/.local/share/OrvinaPro"), "/home/u/.local/share");
    EXPECT_EQ(legacyParentOf("/home/u/.local/share/orvinapro"), "/home/u/.local/share");
    EXPECT_EQ(legacyParentOf("/home/u/.local/share/Other"), "/home/u/.local/share/Other");
}

TEST(DataFolderMovedFrom, OnlyAFolderOfTheProgramsOwnNameOutsideTheRootMayBeRemoved)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/new/OrvinaPro";
    const struct {
        QString recorded;
        bool removable;
    } cases[] = {
        {tmp.path() + "/old/OrvinaPro", true},
        {tmp.path() + "/old/OrvinaPro\n", true},
        {tmp.path() + "/old", false},                  // a generic folder
        {tmp.path() + "/old/config", false},
        {root, false},                                 // the root in use
        {root + "/drafts/OrvinaPro", false},           // inside it
        {tmp.path() + "/OrvinaPro/../new/OrvinaPro", false},
        {"relative/OrvinaPro", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(putFile(movedFromRecordPath(root), c.recorded.toUtf8()));
        EXPECT_EQ(removableMovedFromRoots(root).isEmpty(), !c.removable) << c.recorded.toStdString();
    }
    // One line per old root; the bad ones drop out.
    ASSERT_TRUE(writeMovedFromRecord(root, tmp.path() + "/first/OrvinaPro"));
    ASSERT_TRUE(writeMovedFromRecord(root, root));
    ASSERT_TRUE(writeMovedFromRecord(root, tmp.path() + "/second/OrvinaPro"));
    ASSERT_TRUE(writeMovedFromRecord(root, tmp.path() + "/second/OrvinaPro"));
    EXPECT_EQ(removableMovedFromRoots(root),
              QStringList({tmp.path() + "/first/OrvinaPro", tmp.path() + "/second/OrvinaPro"}));
    QFile::remove(movedFromRecordPath(root));
    EXPECT_TRUE(removableMovedFromRoots(root).isEmpty());
}

} // namespace
