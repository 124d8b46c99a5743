#include "EnginePaths.h"
#include "UndoCacheFolders.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include "DrawModel.pb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

using namespace orv::paths;

class WorkPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/paths-XXXXXX"));
        ASSERT_TRUE(dir->isValid());
        setWorkRootPath(dir->path());
    }
    void TearDown() override { setWorkRootPath(QString()); }

    QString root() const { return dir->path(); }
    void writeFile(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(WorkPathsTest, HostStringsBecomeLocalPaths)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"file:///home/a.png", "/home/a.png"},
        {"FILE:///home/u/my%20pic.png", "/home/u/my pic.png"},
        {"file:///tmp/100%25done/x", "/tmp/100%done/x"},
        {"qrc:/orveng/paper/a.png", ":/orveng/paper/a.png"},
        {"QRC:/icons/b.svg", ":/icons/b.svg"},
        {"/plain/path.png", "/plain/path.png"},
        {"relative/a b.png", "relative/a b.png"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlToLocalPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(WorkPathsTest, ReferencePathsStayInTheReferencesFolder)
{
    EXPECT_EQ(resolveReferPath(QStringLiteral("orvrefer://d1/a.png")), root() + QStringLiteral("/references/d1/a.png"));
    EXPECT_EQ(resolveReferPath(QStringLiteral("ORVREFER://d1/a.png")), QStringLiteral("ORVREFER://d1/a.png"));
    EXPECT_EQ(resolveReferPath(QStringLiteral("/abs/a.png")), QStringLiteral("/abs/a.png"));
    for (const char* escaping : {"orvrefer://../db/orvina_eng5.db", "orvrefer://a/../../x", "orvrefer:///etc/passwd",
                                 "orvrefer://", "orvrefer://.."})
        EXPECT_TRUE(resolveReferPath(QString::fromUtf8(escaping)).isEmpty()) << escaping;
}

TEST_F(WorkPathsTest, BrushKeysMapToResourcePathsAndBack)
{
    const struct {
        const char* key;
        const char* resource;
    } forward[] = {
        {"PSbrush1", ":/orveng/tex/shape/brush1.png"},
        {"ptgrain.JPG", ":/orveng/tex/texture/grain.JPG"},
        {"ptgrain", ":/orveng/tex/texture/grain.jpg"},
        {"icons/round", ":/orveng/brushpkgs/pkg0/icons/round.png"},
        {"Textures/t1.PNG", ":/orveng/brushpkgs/pkg0/Textures/t1.PNG"},
        {"psd/notes", ":/orveng/tex/shape/d/notes.png"},
        {"texturesX", "texturesX"},
        {"brush", "brush"},
    };
    for (const auto& c : forward)
        EXPECT_EQ(brushKeyToResourcePath(QString::fromUtf8(c.key)), QString::fromUtf8(c.resource)) << c.key;

    const struct {
        const char* resource;
        const char* key;
    } back[] = {
        {":/orveng/tex/shape/brush1.png", "psbrush1"},
        {":/orveng/tex/texture/noext", "ptnoext"},
        {":/orveng/tex/texture/a.b.jpg", "pta.b"},
        {":/orveng/brushpkgs/pkg0/icons/round.png", "icons/round.png"},
        {":/orveng/brushpkgs/pkg0/textures/t1.png", "textures/t1.png"},
        {"psalready", "psalready"},
        {":/other/x.png", ":/other/x.png"},
    };
    for (const auto& c : back)
        EXPECT_EQ(resourcePathToBrushKey(QString::fromUtf8(c.resource)), QString::fromUtf8(c.key)) << c.resource;

    EXPECT_TRUE(isResourcePathOrBrushKey(QStringLiteral(":/x")));
    EXPECT_TRUE(isResourcePathOrBrushKey(QStringLiteral("Icons/x")));
    EXPECT_FALSE(isResourcePathOrBrushKey(QStringLiteral("brush")));
    EXPECT_TRUE(isDriveAbsolutePath(QStringLiteral("C:/x")));
    EXPECT_FALSE(isDriveAbsolutePath(QStringLiteral("/x")));
    EXPECT_FALSE(isDriveAbsolutePath(QStringLiteral("ab:c")));
    EXPECT_FALSE(isDriveAbsolutePath(QString()));
}

TEST_F(WorkPathsTest, BrushResourcesOnDiskAreFoundByTheirUnixPath)
{
    const QString file = root() + QStringLiteral("/textures/user.png");
    writeFile(file);
    writeFile(root() + QStringLiteral("/references/r.png"));
    EXPECT_TRUE(brushResourceExists(file));
    EXPECT_FALSE(brushResourceExists(root() + QStringLiteral("/textures/missing.png")));
    EXPECT_FALSE(brushResourceExists(root() + QStringLiteral("/textures"))); // a folder is no resource
    EXPECT_TRUE(brushResourceExists(QStringLiteral("orvrefer://r.png")));
    EXPECT_FALSE(brushResourceExists(QStringLiteral("orvrefer://../textures/user.png")));
    EXPECT_FALSE(brushResourceExists(QStringLiteral("relative.png")));
}

TEST_F(WorkPathsTest, StandingFoldersAndRecordPathsFollowTheWorkRoot)
{
    writeFile(root() + QStringLiteral("/tmp")); // a file in a folder's place
    createWorkFolders();
    for (const char* folder : {"drafts", "cache2/undoredo", "db", "log", "tmp", "brushIcons", "textures",
                               "cache2/GifCache/audio_tmp", "cache2/GifCache/audio_pcm"})
        EXPECT_TRUE(QFileInfo(root() + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/references")));

    // Record files named by reference paths land in the references folder.
    DrawData record;
    record.set_bgcolor(7);
    QDir().mkpath(root() + QStringLiteral("/references/d1"));
    EXPECT_TRUE(FileHelper::writeToFile(QStringLiteral("orvrefer://d1/rec.dat"), &record));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/references/d1/rec.dat")).isFile());
    EXPECT_FALSE(FileHelper::writeToFile(QStringLiteral("orvrefer://../escape.dat"), &record));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/escape.dat")));
    // A plain path keeps its "%"; a file URL is decoded.
    QDir().mkpath(root() + QStringLiteral("/a%20b"));
    EXPECT_TRUE(FileHelper::writeToFile(root() + QStringLiteral("/a%20b/rec.dat"), &record));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/a%20b/rec.dat")).isFile());
    QDir().mkpath(root() + QStringLiteral("/a b"));
    EXPECT_TRUE(FileHelper::writeToFile(QStringLiteral("file://") + root() + QStringLiteral("/a%20b/url.dat"), &record));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/a b/url.dat")).isFile());

    const QString thumb = getBrushThumbPath(QStringLiteral("b.png"));
    EXPECT_EQ(thumb, root() + QStringLiteral("/brushThumbs3/b.png"));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/brushThumbs3")).isDir());
    EXPECT_TRUE(getBrushThumbPath(QStringLiteral("../b.png")).isEmpty());
    EXPECT_EQ(getAudioPcmDirPath(), root() + QStringLiteral("/cache2/GifCache/audio_pcm"));
    EXPECT_EQ(QFileInfo(genNewTmpFilePath()).path(), root() + QStringLiteral("/tmp"));
}

TEST_F(WorkPathsTest, FreeSpaceIsThatOfTheVolumeHoldingTheWorkRoot)
{
    const struct {
        bool known;
        qint64 available;
        bool enough;
    } cases[] = {
        {true, 1073741823, false},
        {true, 1073741824, true},
        {true, 0, false},
        {false, 0, true},
    };
    for (const auto& c : cases) {
        QString asked;
        QString drive = QStringLiteral("stale");
        const bool enough = hasEnoughDiskSpace(&drive, [&](const QString& path, QString* volume, qint64* available) {
            asked = path;
            *volume = QStringLiteral("/mnt/vol");
            *available = c.available;
            return c.known;
        });
        EXPECT_EQ(enough, c.enough) << c.available;
        EXPECT_EQ(asked, root());
        EXPECT_EQ(drive, c.known ? QStringLiteral("/mnt/vol") : QString());
    }
    EXPECT_TRUE(hasEnoughDiskSpace(nullptr, {}));

    // Below the 1 GiB the program keeps, a failed write says how much
    // more room it needs; with room enough or no answer, it says nothing.
    const auto withRoom = [](qint64 room, bool known) {
        return [room, known](const QString&, QString* volume, qint64* available) {
            *volume = QStringLiteral("/mnt/vol");
            *available = room;
            return known;
        };
    };
    EXPECT_EQ(diskFullMessage(withRoom(qint64(300) << 20, true)),
              QStringLiteral("您当前磁盘(/mnt/vol)空间不足，还需要约724 MB可用空间，请清理磁盘后再试！"));
    EXPECT_EQ(diskFullMessage(withRoom(0, true)),
              QStringLiteral("您当前磁盘(/mnt/vol)空间不足，还需要约1024 MB可用空间，请清理磁盘后再试！"));
    EXPECT_EQ(diskFullMessage(withRoom(1073741823, true)),
              QStringLiteral("您当前磁盘(/mnt/vol)空间不足，还需要约1 MB可用空间，请清理磁盘后再试！"));
    EXPECT_EQ(diskFullMessage(withRoom(1073741824, true)), QString());
    EXPECT_EQ(diskFullMessage(withRoom(0, false)), QString());

    const QStorageInfo volume(root());
    ASSERT_TRUE(volume.isValid());
    QString drive;
    EXPECT_EQ(hasEnoughDiskSpace(&drive), volume.bytesAvailable() >= 1073741824);
    EXPECT_EQ(drive, volume.rootPath());
}

TEST_F(WorkPathsTest, ContainmentIsSeparatorAwareAndCaseSensitiveHere)
{
    const QString drafts = root() + QStringLiteral("/drafts");
    EXPECT_TRUE(isInsideFolder(drafts + QStringLiteral("/a"), drafts));
    EXPECT_TRUE(isInsideFolder(drafts + QStringLiteral("/a/b"), drafts + QLatin1Char('/')));
    EXPECT_FALSE(isInsideFolder(drafts, drafts));
    EXPECT_FALSE(isInsideFolder(drafts + QStringLiteral("2/a"), drafts));
    EXPECT_FALSE(isInsideFolder(drafts + QStringLiteral("/../db/x"), drafts));
    EXPECT_FALSE(isInsideFolder(root() + QStringLiteral("/DRAFTS/a"), drafts));
    EXPECT_EQ(pathInsideFolder(drafts, QStringLiteral("a/./b")), drafts + QStringLiteral("/a/b"));
    EXPECT_TRUE(pathInsideFolder(drafts, QStringLiteral("/etc")).isEmpty());
    EXPECT_TRUE(pathInsideFolder(drafts, QStringLiteral("a/../..")).isEmpty());
    EXPECT_FALSE(isPlainFileName(QStringLiteral("..")));
    EXPECT_FALSE(isPlainFileName(QStringLiteral("a/b")));
    EXPECT_FALSE(isPlainFileName(QStringLiteral("a\\b")));
    EXPECT_TRUE(isPlainFileName(QStringLiteral("OrvinaPRO_ab")));
}

TEST_F(WorkPathsTest, UndoCacheTrimKeepsTheNewestFolders)
{
    createWorkFolders();
    const QString undo = undoCacheDir();
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1600000000000);
    for (int i = 0; i < 4; ++i) {
        const QString folder = undo + QStringLiteral("/d%1").arg(i);
        writeFile(folder + QStringLiteral("/1.dat"));
        const timeval times[2] = {{long(base.toSecsSinceEpoch()) + i * 60, 0}, {long(base.toSecsSinceEpoch()) + i * 60, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), times), 0);
    }
    QDir().mkpath(undo + QStringLiteral("/empty"));
    writeFile(undo + QStringLiteral("/stray.dat"));

    orv::undo::trimUndoRedoCache(2);
    EXPECT_FALSE(QFileInfo::exists(undo + QStringLiteral("/empty")));
    EXPECT_FALSE(QFileInfo::exists(undo + QStringLiteral("/d0")));
    EXPECT_FALSE(QFileInfo::exists(undo + QStringLiteral("/d1")));
    EXPECT_TRUE(QFileInfo::exists(undo + QStringLiteral("/d2/1.dat")));
    EXPECT_TRUE(QFileInfo::exists(undo + QStringLiteral("/d3/1.dat")));
    EXPECT_TRUE(QFileInfo::exists(undo + QStringLiteral("/stray.dat")));

    orv::undo::trimUndoRedoCache(0);
    EXPECT_TRUE(orv::undo::listUndoCacheFolders(undo).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(undo + QStringLiteral("/stray.dat")));
}

TEST_F(WorkPathsTest, RemovingAnUndoFileLowersTheByteCount)
{
    createWorkFolders();
    const QString file = undoCacheDir() + QStringLiteral("/d/5.dat");
    writeFile(file, QByteArray(300, 'p'));
    orv::undo::setUndoCacheBytes(1000);
    EXPECT_EQ(orv::undo::removeUndoDataFile(file), 300);
    EXPECT_EQ(orv::undo::undoCacheBytes(), 700);
    EXPECT_EQ(orv::undo::removeUndoDataFile(file), 0);
    EXPECT_EQ(orv::undo::removeUndoDataFile(QString()), 0);
    EXPECT_EQ(orv::undo::undoCacheBytes(), 700);
    orv::undo::setUndoCacheBytes(0);
}

} // namespace
