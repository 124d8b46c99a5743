// Writes that meet a full disk or a disk refusing to sync must answer
// failure and leave the old file as it was.
#include "FileHelper.h"
#include "file_test_util.h"
#include "test_case_name.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <google/protobuf/wrappers.pb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <vector>

using namespace orv::test;

namespace {
enum class SyncFault { None, Files, Folders };
thread_local SyncFault t_syncFault = SyncFault::None;

bool refusedBySyncFault(int fd)
{
    struct stat st {};
    if (t_syncFault == SyncFault::None || ::fstat(fd, &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) == (t_syncFault == SyncFault::Folders);
}
} // namespace

// Stands in for the C library's fsync in this test program, so that a disk
// refusing to sync can be had on demand; otherwise it syncs for real.
extern "C" int fsync(int fd)
{
    if (refusedBySyncFault(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {
// Arms a sync fault on this thread for the scope's life.
class SyncFaultScope {
public:
    explicit SyncFaultScope(SyncFault fault) { t_syncFault = fault; }
    ~SyncFaultScope() { t_syncFault = SyncFault::None; }
};

constexpr rlim_t kDiskRoom = 8192;

// Every file under dir, relative to it.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    FileHelper::collectPaths(dir, nullptr, &files);
    for (QString& file : files)
        file = QDir(dir).relativeFilePath(file);
    files.sort();
    return files;
}

QImage noiseImage(int side)
{
    const QByteArray bytes = randomBytes(side * side * 4, 21);
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        memcpy(image.scanLine(y), bytes.constData() + y * side * 4, size_t(side) * 4);
    return image;
}

// A write that replaces the file `target` (below the case folder) with
// what it makes of src/payload.
struct WriteCase {
    const char* name;
    qsizetype payload; // all past the full disk's room
    const char* target;
    bool targetExists;
    std::function<bool(const QString& dir)> write;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Smaller than Qt's write buffer, so that a full disk shows only when the
// buffer is flushed or the file closed.
constexpr qsizetype kBuffered = 12000;
constexpr qsizetype kChunks = 3 * FileHelper::kChunkSize + 1;

bool copyTree(const QString& dir) { return FileHelper::copyFolder(dir + "/src", dir + "/dst"); }

bool bytesOfPayload(const QString& dir)
{
    const QByteArray bytes = readFile(dir + "/src/payload");
    return FileHelper::writeBytes(dir + "/dst/bytes", bytes.constData(), bytes.size()) != 0;
}

bool recordOfPayload(const QString& dir)
{
    google::protobuf::BytesValue record;
    record.set_value(readFile(dir + "/src/payload").toStdString());
    return FileHelper::writeToFile(dir + "/dst/record.dat", &record);
}

bool archiveOfPayload(const QString& dir)
{
    return FileHelper::zip(dir + "/dst/out.zip", {dir + "/src/payload"}, {"payload"}, false);
}

bool imageOfNoise(const QString& dir)
{
    return FileHelper::saveImage(dir + "/dst/thumb.png", noiseImage(96), "PNG", 100);
}

class FileHelperWriteFault : public ::testing::TestWithParam<WriteCase> {
protected:
    // Runs the case's write under fail(); the old file and the folder's
    // listing must come through unchanged.
    void expectFailureLeavesTheOldFile(const std::function<std::optional<bool>(const std::function<bool()>&)>& fail)
    {
        const WriteCase& c = GetParam();
        const QString dir = freshDir("writefault");
        QDir().mkpath(dir + "/src");
        QDir().mkpath(dir + "/dst");
        ASSERT_TRUE(writeFile(dir + "/src/payload", randomBytes(c.payload, 17)));
        const QString target = dir + "/" + c.target;
        const QByteArray old = "old content";
        if (c.targetExists)
            ASSERT_TRUE(writeFile(target, old));
        const QStringList before = filesUnder(dir);

        const std::optional<bool> ok = fail([&] { return c.write(dir); });
        ASSERT_TRUE(ok.has_value()) << "the write did not finish";
        EXPECT_FALSE(*ok);
        if (c.targetExists)
            EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(filesUnder(dir), before); // no half file, no temporary
    }
};

std::vector<WriteCase> writeCases()
{
    return {WriteCase{"copy over a file within the write buffer", kBuffered, "dst/payload", true, copyTree},
            WriteCase{"copy over a file in chunks", kChunks, "dst/payload", true, copyTree},
            WriteCase{"copy to a new file", kBuffered, "dst/payload", false, copyTree},
            WriteCase{"bytes within the write buffer", kBuffered, "dst/bytes", true, bytesOfPayload},
            WriteCase{"bytes in one large write", kChunks, "dst/bytes", true, bytesOfPayload},
            WriteCase{"image", 0, "dst/thumb.png", true, imageOfNoise},
            WriteCase{"record within the write buffer", kBuffered, "dst/record.dat", true, recordOfPayload},
            WriteCase{"archive within the write buffer", kBuffered, "dst/out.zip", true, archiveOfPayload},
            WriteCase{"archive in chunks", kChunks, "dst/out.zip", true, archiveOfPayload}};
}

// The writes that replace a file; a new file copied by QFile::copy is not
// synced, so it cannot meet a refused sync.
std::vector<WriteCase> replacingWriteCases()
{
    std::vector<WriteCase> cases = writeCases();
    cases.erase(std::remove_if(cases.begin(), cases.end(), [](const WriteCase& c) { return !c.targetExists; }),
                cases.end());
    return cases;
}

class FileHelperFullDisk : public FileHelperWriteFault {};
class FileHelperRefusedSync : public FileHelperWriteFault {};
} // namespace

TEST_P(FileHelperFullDisk, WriteFailsAndTheOldFileStays)
{
    expectFailureLeavesTheOldFile([](const std::function<bool()>& write) { return runOnFullDisk(kDiskRoom, write); });
}

TEST_P(FileHelperRefusedSync, WriteFailsAndTheOldFileStays)
{
    expectFailureLeavesTheOldFile([](const std::function<bool()>& write) -> std::optional<bool> {
        SyncFaultScope fault(SyncFault::Files);
        return write();
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHelperFullDisk, ::testing::ValuesIn(writeCases()), orv::test::CaseName());
INSTANTIATE_TEST_SUITE_P(Cases, FileHelperRefusedSync, ::testing::ValuesIn(replacingWriteCases()),
                         orv::test::CaseName());

TEST(FileHelperFullDiskRoom, WritesWithinTheRoomSucceed)
{
    // The limit itself lets writes that fit through: the failures above are
    // the disk filling up, not the child process.
    const QString dir = freshDir("room");
    const std::optional<bool> ok = runOnFullDisk(kDiskRoom, [&] {
        return FileHelper::writeBytes(dir + "/small", "fits", 4) == 4;
    });
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
    EXPECT_EQ(readFile(dir + "/small"), "fits");
}

class FileHelperSyncFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fault must reach the code under test through the C library's name.
        const QString probe = freshDir("syncprobe") + "/f";
        ASSERT_TRUE(writeFile(probe, "x"));
        QFile file(probe);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        SyncFaultScope fault(SyncFault::Files);
        ASSERT_NE(::fsync(file.handle()), 0) << "the fsync stand-in is not linked in";
    }
};

TEST_F(FileHelperSyncFault, MoveReportsARefusedSync)
{
    struct Case {
        const char* what;
        SyncFault fault;
        bool moved; // a refused folder sync comes after the move itself
    };
    for (const Case& c : {Case{"file data", SyncFault::Files, false}, Case{"folder entries", SyncFault::Folders, true}}) {
        const QString dir = freshDir("movesync");
        ASSERT_TRUE(writeFile(dir + "/source", "new content"));
        ASSERT_TRUE(writeFile(dir + "/target", "old content"));
        bool ok = true;
        {
            SyncFaultScope fault(c.fault);
            ok = FileHelper::rename(dir + "/source", dir + "/target");
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(readFile(dir + "/target"), c.moved ? "new content" : "old content") << c.what;
        EXPECT_EQ(QFileInfo::exists(dir + "/source"), !c.moved) << c.what;
    }
}

TEST(FileHelperFullDiskMove, MoveAcrossVolumesOntoAFullDiskKeepsBothFiles)
{
    const QString sourceDir = freshDir("xvolfull");
    const QString other = otherVolumeDir(sourceDir);
    if (other.isEmpty())
        GTEST_SKIP() << "no writable folder on a volume other than " << sourceDir.toStdString()
                     << ": the move between volumes cannot be had here";
    const QString source = sourceDir + "/payload";
    const QByteArray bytes = randomBytes(kBuffered, 23);
    ASSERT_TRUE(writeFile(source, bytes));
    const QString target = other + "/orv-xvolfull-" + sourceDir.section('/', -1);
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_NE(deviceOf(source), deviceOf(target));

    const std::optional<bool> ok = runOnFullDisk(kDiskRoom, [&] { return FileHelper::rename(source, target); });
    const QByteArray landed = readFile(target);
    const QStringList strays = QDir(other).entryList({"orv-xvolfull-" + sourceDir.section('/', -1) + "*"},
                                                     QDir::Files | QDir::Hidden);
    QFile::remove(target);
    ASSERT_TRUE(ok.has_value());
    EXPECT_FALSE(*ok);
    EXPECT_EQ(readFile(source), bytes); // a short copy must never cost the source
    EXPECT_EQ(landed, "old");
    EXPECT_EQ(strays, QStringList{QFileInfo(target).fileName()});
}
