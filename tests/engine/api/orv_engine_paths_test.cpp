#include "api/OrvEngine.h"

#include "EngineServices.h"
#include "common/GpuHelper.h"
#include "fake_machine_facts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

class OrvEnginePaths : public ::testing::Test {
protected:
    void TearDown() override { OrvEngine::setWorkRootPath(QString()); }
};

void writeFile(const QString& path, int bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST_F(OrvEnginePaths, WorkRootDefaultsToTheLocalDataLocationAndIsCreated)
{
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    OrvEngine::setWorkRootPath(QString());
    EXPECT_EQ(OrvEngine::getWorkRootPath(), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());

    OrvEngine::setWorkRootPath(QStringLiteral("relative/root"));
    EXPECT_EQ(OrvEngine::getDraftsDirPath(), QDir::current().absoluteFilePath(QStringLiteral("relative/root/drafts")));
    EXPECT_EQ(OrvEngine::getTmpDirPath(), QDir::current().absoluteFilePath(QStringLiteral("relative/root/tmp")));
    EXPECT_EQ(OrvEngine::getDmpFilesPath(), QDir::current().absoluteFilePath(QStringLiteral("relative/root/dmp")));
    EXPECT_FALSE(QFileInfo::exists(OrvEngine::getDmpFilesPath()));

    OrvEngine::setWorkRootPath(QString());
    EXPECT_EQ(OrvEngine::getWorkRootPath(), fallback);
}

TEST_F(OrvEnginePaths, NewTemporaryPathsAreFreshHexNames)
{
    OrvEngine::setWorkRootPath(QDir::current().absoluteFilePath(QStringLiteral("tmproot")));
    const QString a = OrvEngine::genNewTmpFilePath();
    const QString b = OrvEngine::genNewTmpFilePath();
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    EXPECT_NE(a, b);
    for (const QString& p : {a, b}) {
        EXPECT_EQ(QFileInfo(p).path(), OrvEngine::getTmpDirPath());
        EXPECT_TRUE(hex32.match(QFileInfo(p).fileName()).hasMatch()) << p.toStdString();
        EXPECT_FALSE(QFileInfo::exists(p));
    }
}

TEST_F(OrvEnginePaths, DiskUsageAndUndoCache)
{
    OrvEngine::setWorkRootPath(QDir::current().absoluteFilePath(QStringLiteral("diskroot")));
    writeFile(OrvEngine::getDraftsDirPath() + QStringLiteral("/d1/paint.dat"), 100);
    writeFile(OrvEngine::getDraftsDirPath() + QStringLiteral("/d2/deep/layer"), 50);
    EXPECT_EQ(OrvEngine::getOrvinaDiskBytes(), 150);

    const QString undo = OrvEngine::getWorkRootPath() + QStringLiteral("/cache2/undoredo");
    OrvEngine::clarUndoRedoCacheBytes(); // missing: created empty
    EXPECT_TRUE(QFileInfo(undo).isDir());
    writeFile(undo + QStringLiteral("/draft/a.dat"), 30);
    EXPECT_EQ(OrvEngine::getUndoRedoCacheBytes(), 30);
    OrvEngine::clarUndoRedoCacheBytes();
    EXPECT_EQ(OrvEngine::getUndoRedoCacheBytes(), 0);
    EXPECT_TRUE(QDir(undo).isEmpty());

    QDir(undo).removeRecursively();
    writeFile(undo, 5); // a file in the folder's place
    OrvEngine::clarUndoRedoCacheBytes();
    EXPECT_TRUE(QFileInfo(undo).isDir());
}

TEST(OrvEngineLimits, CanvasSides)
{
    EXPECT_EQ(OrvEngine::getMinCanvasWidth(), 16);
    EXPECT_EQ(OrvEngine::getMaxCanvasHeight(), 6000);
}

// The adapter figures are kept for the process and only ever raised, so the
// cases grow.
TEST(OrvEngineLimits, LayerBudgetFromAdapterMemory)
{
    FakeMachineFacts facts;
    struct Case {
        quint64 dedicated;
        quint64 shared;
        int w;
        int h;
        int expected;
    } cases[] = {
        {0, 0, 2000, 2000, 20},                    // nothing known: the floor
        {0, 8ULL << 30, 4000, 3000, 170},          // 178 - 10 = 168 -> 17 tens
        {4ULL << 30, 8ULL << 30, 2000, 2000, 800}, // 805 - 10 = 795 -> 80 tens
        {4ULL << 30, 8ULL << 30, 9000, 9000, 80},  // clamped to 6000: 89 - 10 = 79 -> 8 tens
        {4ULL << 30, 8ULL << 30, 1, 1, 15000},     // clamped to 16: far above the cap
        {1ULL << 40, 0, 6000, 6000, 7690},         // 1 TiB + 8 GiB: 7695 - 10 = 7685 rounds up
    };
    for (const Case& c : cases) {
        facts.adapter = {c.dedicated, c.shared};
        GpuHelper::calcGpu();
        EXPECT_EQ(OrvEngine::calcMaxLayerCount(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(OrvEngineColours, ExtractionCountZeroReadsNothing)
{
    int calls = 0;
    engineServices().extractImageColors = [&](const QString&, int) { ++calls; return QList<unsigned int>{0xFF000000u}; };
    EXPECT_TRUE(OrvEngine::extractColorsFromImage(QStringLiteral("x.png"), 0).isEmpty());
    EXPECT_TRUE(OrvEngine::extractColorsFromImage(QStringLiteral("x.png"), -2).isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(OrvEngine::extractColorsFromImage(QStringLiteral("x.png"), 3).size(), 1);
    engineServices().extractImageColors = nullptr;
}

TEST(OrvEngineFiles, ZipForwardsAndUnzipRestores)
{
    const QString src = QDir::current().absoluteFilePath(QStringLiteral("zipsrc.txt"));
    writeFile(src, 12);
    const QString archive = QDir::current().absoluteFilePath(QStringLiteral("out.zip"));
    ASSERT_TRUE(OrvEngine::zip(archive, {src}, {QStringLiteral("inner/a.txt")}, false));
    const QString target = QDir::current().absoluteFilePath(QStringLiteral("unzipped"));
    ASSERT_TRUE(OrvEngine::unzipFile(archive, target));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/inner/a.txt")).size(), 12);
    EXPECT_FALSE(OrvEngine::unzipFile(QDir::current().absoluteFilePath(QStringLiteral("none.zip")), target));
}
