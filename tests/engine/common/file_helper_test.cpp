#include "FileHelper.h"
#include "OrvMemBlocks.h"
#include "file_test_util.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace orv::test;

namespace {
QString md5sumOf(const QString& path)
{
    const ToolResult r = runTool("md5sum", {path});
    return QString::fromLatin1(r.out.left(32));
}

QByteArray inverted(QByteArray bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(~c);
    return bytes;
}
} // namespace

TEST(FileHelperQueries, ExistenceAndSizesFollowTheListingRules)
{
    const QString root = freshDir("queries");
    QDir().mkpath(root + "/sub/deeper");
    writeFile(root + "/a.bin", QByteArray(10, 'a'));
    writeFile(root + "/sub/b.bin", QByteArray(200, 'b'));
    writeFile(root + "/sub/deeper/c.bin", QByteArray(3000, 'c'));
    const QString outside = freshDir("outside");
    writeFile(outside + "/big.bin", QByteArray(50000, 'x'));
    QFile::link(outside, root + "/link-to-outside"); // links are not counted

    EXPECT_EQ(FileHelper::pathBytes(root), 3210);
    EXPECT_EQ(FileHelper::pathBytes(root + "/a.bin"), 10);
    EXPECT_EQ(FileHelper::pathBytes(root + "/missing"), 0);

    struct Case { QString path; bool file; bool dir; };
    for (const Case& c : {Case{root + "/a.bin", true, false}, Case{root + "/sub", false, true},
                          Case{root + "/missing", false, false}}) {
        EXPECT_EQ(FileHelper::isFileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(FileHelper::isDirExists(c.path), c.dir) << c.path.toStdString();
    }

    QStringList folders, files;
    FileHelper::collectPaths(root, &folders, &files);
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_EQ(folders.first(), QFileInfo(root).absoluteFilePath());
    EXPECT_EQ(folders.size(), 3);
    EXPECT_EQ(files.size(), 3);
    FileHelper::collectPaths(root + "/missing", &folders, nullptr);
    EXPECT_EQ(folders.size(), 3);
}

TEST(FileHelperQueries, ReadBytesReportsSizeOrReadsAPrefix)
{
    const QString dir = freshDir("readbytes");
    writeFile(dir + "/f", "0123456789");

    int64_t length = -1;
    EXPECT_TRUE(FileHelper::readBytes(dir + "/missing", nullptr, &length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(FileHelper::readBytes(dir + "/f", nullptr, &length));
    EXPECT_EQ(length, 10);

    char buffer[32] = {};
    length = 4;
    EXPECT_TRUE(FileHelper::readBytes(dir + "/f", buffer, &length));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(QByteArray(buffer, 4), "0123");
    length = 32;
    EXPECT_TRUE(FileHelper::readBytes(dir + "/f", buffer, &length));
    EXPECT_EQ(length, 10);
    EXPECT_FALSE(FileHelper::readBytes(dir + "/f", buffer, nullptr));
    EXPECT_FALSE(FileHelper::readBytes(dir + "/missing", buffer, &length));
    EXPECT_EQ(FileHelper::readAll(dir + "/f"), "0123456789");
    EXPECT_TRUE(FileHelper::readAll(dir + "/missing").isEmpty());
}

TEST(FileHelperHash, Md5MatchesMd5sumAcrossChunkBoundaries)
{
    const QString dir = freshDir("md5");
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(FileHelper::kChunkSize),
                           qsizetype(3 * FileHelper::kChunkSize + 17)}) {
        const QString path = dir + "/f" + QString::number(size);
        ASSERT_TRUE(writeFile(path, randomBytes(size, quint32(size))));
        EXPECT_EQ(FileHelper::fileMd5(path), md5sumOf(path)) << size;
    }
    EXPECT_TRUE(FileHelper::fileMd5(dir + "/missing").isEmpty());
}

TEST(FileHelperTransform, InvertingTwiceGivesTheFirstFileBack)
{
    const QString dir = freshDir("invert");
    for (qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(2 * FileHelper::kChunkSize + 3)}) {
        const QByteArray plain = randomBytes(size, 7);
        const QString src = dir + "/plain" + QString::number(size);
        writeFile(src, plain);
        const QString once = dir + "/nested/once" + QString::number(size); // folder made on demand
        ASSERT_TRUE(FileHelper::invertFileBytes(src, once)) << size;
        EXPECT_EQ(readFile(once), inverted(plain)) << size;
        ASSERT_TRUE(FileHelper::invertFileBytes(once, dir + "/twice"));
        EXPECT_EQ(readFile(dir + "/twice"), plain) << size;
    }
    EXPECT_FALSE(FileHelper::invertFileBytes(dir + "/missing", dir + "/x"));
}

TEST(FileHelperFolders, EmptyFolderHandlesFolderFileAndMissingPath)
{
    const QString base = freshDir("empty");
    const QString outside = freshDir("keep");
    writeFile(outside + "/precious.txt", "keep me");

    const QString folder = base + "/full";
    QDir().mkpath(folder + "/sub");
    writeFile(folder + "/sub/x", "x");
    writeFile(folder + "/y", "y");
    QFile::link(outside, folder + "/link"); // its target must survive
    const QString file = base + "/was-file";
    writeFile(file, "f");
    const QString missing = base + "/a/b/c";

    for (const QString& path : {folder, file, missing}) {
        FileHelper::emptyFolder(path);
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
        EXPECT_TRUE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty())
            << path.toStdString();
    }
    EXPECT_EQ(readFile(outside + "/precious.txt"), "keep me");
}

TEST(FileHelperFolders, DeletingALinkLeavesItsTargetAlone)
{
    const QString base = freshDir("deletelink");
    const QString target = freshDir("linktarget");
    writeFile(target + "/precious.txt", "keep me");
    QFile::link(target, base + "/link");

    FileHelper::deletePath(base + "/link");
    EXPECT_FALSE(QFileInfo(base + "/link").isSymLink());
    EXPECT_EQ(readFile(target + "/precious.txt"), "keep me");

    QDir().mkpath(base + "/tree/sub");
    writeFile(base + "/tree/sub/f", "f");
    FileHelper::deletePath(base + "/tree");
    EXPECT_FALSE(QFileInfo::exists(base + "/tree"));
    FileHelper::deletePath(base + "/never-there");
}

TEST(FileHelperFolders, EnsureFolderReplacesAFile)
{
    const QString base = freshDir("ensure");
    writeFile(base + "/f", "file");
    FileHelper::ensureFolder(base + "/f");
    FileHelper::ensureFolder(base + "/new/deep");
    EXPECT_TRUE(QFileInfo(base + "/f").isDir());
    EXPECT_TRUE(QFileInfo(base + "/new/deep").isDir());
}

TEST(FileHelperFolders, CopyFolderCopiesTreesAndOverwritesExistingFiles)
{
    const QString src = freshDir("copysrc");
    QDir().mkpath(src + "/sub");
    writeFile(src + "/a", "new a");
    writeFile(src + "/sub/b", randomBytes(FileHelper::kChunkSize + 5, 3));
    const QString dst = freshDir("copydst");
    writeFile(dst + "/a", "old content that is longer");

    ASSERT_TRUE(FileHelper::copyFolder(src, dst));
    EXPECT_EQ(readFile(dst + "/a"), "new a");
    EXPECT_EQ(readFile(dst + "/sub/b"), readFile(src + "/sub/b"));
}

TEST(FileHelperFolders, CopyFolderFailsOnlyWhenAFileCannotLand)
{
    const QString blocker = freshDir("blocker") + "/plain-file";
    writeFile(blocker, "not a folder");
    const QString unreachable = blocker + "/target"; // no folder can be made under a file

    const QString emptySrc = freshDir("emptysrc");
    EXPECT_TRUE(FileHelper::copyFolder(emptySrc, unreachable));

    const QString src = freshDir("onefile");
    writeFile(src + "/f", "f");
    EXPECT_FALSE(FileHelper::copyFolder(src, unreachable));
    EXPECT_EQ(readFile(blocker), "not a folder");
}

TEST(FileHelperStreams, AppendsAWholeFileAndWritesCountedBytes)
{
    const QString dir = freshDir("streams");
    const QByteArray payload = randomBytes(FileHelper::kChunkSize * 2 + 11, 5);
    writeFile(dir + "/src", payload);

    QFile out(dir + "/out");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("head");
    EXPECT_EQ(FileHelper::writeToFile(out, dir + "/src"), payload.size());
    EXPECT_EQ(FileHelper::writeToFile(out, dir + "/missing"), 0);
    out.close();
    EXPECT_EQ(readFile(dir + "/out"), "head" + payload);

    QFile in(dir + "/src");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    in.seek(3);
    const int length = int(FileHelper::kChunkSize) + 100;
    ASSERT_TRUE(FileHelper::writeToFile(dir + "/part", in, length));
    EXPECT_EQ(readFile(dir + "/part"), payload.mid(3, length));

    EXPECT_TRUE(FileHelper::writeToFile(dir + "/none", in, 0));
    EXPECT_FALSE(QFileInfo::exists(dir + "/none"));
    in.seek(payload.size() - 2); // fewer bytes left than asked for
    EXPECT_FALSE(FileHelper::writeToFile(dir + "/short", in, 10));

    EXPECT_EQ(FileHelper::writeBytes(dir + "/bytes", "abc", 3), 3);
    EXPECT_EQ(readFile(dir + "/bytes"), "abc");
    EXPECT_EQ(FileHelper::writeBytes(dir + "/no/such/folder/f", "abc", 3), 0);
}

TEST(FileHelperStreams, PooledBuffersGoBackOnEveryPath)
{
    // One pooled chunk: it can only be freed afterwards if every helper gave
    // it back, on success and on failure alike.
    OrvMemBlocks::freeAll();
    ASSERT_TRUE(OrvMemBlocks::preallocate(FileHelper::kChunkSize, 1));
    const QString dir = freshDir("pool");
    writeFile(dir + "/f", "data");
    FileHelper::fileMd5(dir + "/f");
    FileHelper::invertFileBytes(dir + "/f", dir + "/g");
    QFile out(dir + "/out");
    out.open(QIODevice::WriteOnly);
    FileHelper::writeToFile(out, dir + "/f");
    EXPECT_TRUE(OrvMemBlocks::freeBlocks(FileHelper::kChunkSize));
    OrvMemBlocks::freeAll();
}
