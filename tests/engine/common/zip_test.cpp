#include "FileHelper.h"
#include "file_test_util.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace orv::test;

namespace {
// Writes an archive with Python's zipfile, entries given as name=content;
// a name starting with "@" becomes a symbolic link to its content.
bool makeArchive(const QString& path, const QStringList& entries)
{
    const char* script = R"PY(
import sys, zipfile, stat
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for spec in sys.argv[2:]:
        name, data = spec.split("=", 1)
        if name.startswith("@"):
            info = zipfile.ZipInfo(name[1:])
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, data)
        else:
            z.writestr(name, data)
)PY";
    return runPython(script, QStringList{path} + entries).exitCode == 0;
}

QStringList pathsUnder(const QString& dir)
{
    QStringList files;
    FileHelper::collectPaths(dir, nullptr, &files);
    return files;
}
} // namespace

TEST(FileHelperZip, ArchiveReadsBackWithUnzipAndCarriesTheFixedTime)
{
    const QString dir = freshDir("zip");
    const QByteArray big = randomBytes(2 * FileHelper::kChunkSize + 9, 4);
    writeFile(dir + "/a.txt", "alpha");
    writeFile(dir + "/b.bin", big);
    const QString archive = dir + "/out.zip";

    ASSERT_TRUE(FileHelper::zip(archive, {dir + "/a.txt", dir + "/b.bin"}, {"x/one.txt", "two.bin"}, false));
    EXPECT_EQ(runTool("unzip", {"-tq", archive}).exitCode, 0);
    EXPECT_EQ(runTool("unzip", {"-p", archive, "x/one.txt"}).out, "alpha");
    EXPECT_EQ(runTool("unzip", {"-p", archive, "two.bin"}).out, big);

    const QByteArray listing = runTool("zipinfo", {"-T", archive}).out; // dates as yyyymmdd.hhmmss
    EXPECT_EQ(listing.count("20240101.000000"), 2) << listing.toStdString();
    EXPECT_TRUE(listing.contains("defN")) << listing.toStdString();
}

TEST(FileHelperZip, EntryNamesDefaultToFileNamesAndCanKeepFileTimes)
{
    const QString dir = freshDir("zipnames");
    writeFile(dir + "/keep.txt", "k");
    const QString archive = dir + "/out.zip";
    ASSERT_TRUE(FileHelper::zip(archive, {dir + "/keep.txt"}, {}, true));
    const QByteArray listing = runTool("zipinfo", {"-T", archive}).out;
    EXPECT_TRUE(listing.contains(" keep.txt")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("20240101.000000")) << listing.toStdString();
}

TEST(FileHelperZip, FailuresCreateNothingAndKeepAnOlderArchive)
{
    const QString dir = freshDir("zipfail");
    writeFile(dir + "/a", "a");
    writeFile(dir + "/b", "b");
    const QString fresh = dir + "/fresh.zip";
    EXPECT_FALSE(FileHelper::zip(fresh, {}, {}, false));
    EXPECT_FALSE(FileHelper::zip(fresh, {dir + "/a", dir + "/b"}, {"x"}, false));
    EXPECT_FALSE(FileHelper::zip(fresh, {dir + "/a", dir + "/missing"}, {}, false));
    EXPECT_FALSE(QFileInfo::exists(fresh));

    const QString older = dir + "/older.zip";
    ASSERT_TRUE(FileHelper::zip(older, {dir + "/a"}, {}, false));
    const QByteArray before = readFile(older);
    EXPECT_FALSE(FileHelper::zip(older, {dir + "/b", dir + "/missing"}, {}, false));
    EXPECT_EQ(readFile(older), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3); // a, b, older.zip
}

TEST(FileHelperUnzip, ExtractsWhatZipPacked)
{
    const QString src = freshDir("unzipsrc");
    QDir().mkpath(src + "/sub");
    writeFile(src + "/top.txt", "top");
    writeFile(src + "/sub/inner.bin", randomBytes(70000, 2));
    const QString archive = freshDir("unzipzip") + "/tree.zip";
    ASSERT_EQ(runTool("zip", {"-qr", archive, "."}, src).exitCode, 0);

    const QString target = freshDir("unzipdst") + "/new/folder";
    ASSERT_TRUE(FileHelper::unzipFile(archive, target));
    EXPECT_EQ(readFile(target + "/top.txt"), "top");
    EXPECT_EQ(readFile(target + "/sub/inner.bin"), readFile(src + "/sub/inner.bin"));
}

TEST(FileHelperUnzip, RefusesArchivesThatReachOutsideTheTarget)
{
    struct Case { const char* name; QStringList entries; };
    const Case cases[] = {
        {"parent folder", {"ok.txt=fine", "../escaped.txt=bad"}},
        {"nested parent", {"a/../../escaped.txt=bad"}},
        {"absolute path", {"/tmp/orv-absolute-escape.txt=bad"}},
        {"backslash parent", {"..\\escaped.txt=bad"}},
        {"symbolic link", {"@link=/tmp", "link/escaped.txt=bad"}},
    };
    for (const Case& c : cases) {
        const QString base = freshDir("evil");
        const QString archive = base + "/evil.zip";
        ASSERT_TRUE(makeArchive(archive, c.entries)) << c.name;
        const QString target = base + "/inside/target";
        EXPECT_FALSE(FileHelper::unzipFile(archive, target)) << c.name;
        EXPECT_TRUE(pathsUnder(base + "/inside").isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(base + "/inside/escaped.txt")) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists("/tmp/orv-absolute-escape.txt"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/escaped.txt"));
}

TEST(FileHelperUnzip, EmptyOrBrokenArchivesFail)
{
    const QString dir = freshDir("unzipbad");
    ASSERT_TRUE(makeArchive(dir + "/empty.zip", {}));
    EXPECT_FALSE(FileHelper::unzipFile(dir + "/empty.zip", dir + "/out1"));
    writeFile(dir + "/garbage.zip", randomBytes(500, 1));
    EXPECT_FALSE(FileHelper::unzipFile(dir + "/garbage.zip", dir + "/out2"));
    EXPECT_FALSE(FileHelper::unzipFile(dir + "/missing.zip", dir + "/out3"));
}
