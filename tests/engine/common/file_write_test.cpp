#include "FileHelper.h"
#include "file_test_util.h"
#include "test_case_name.h"

#include <gtest/gtest.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wrappers.pb.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace orv::test;

namespace {
// A record whose wire bytes the test chooses, to reach the zero guard that
// real records never trip.
class RawRecord : public google::protobuf::MessageLite {
public:
    explicit RawRecord(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::string GetTypeName() const override { return "RawRecord"; }
    MessageLite* New(google::protobuf::Arena*) const override { return new RawRecord(m_bytes); }
    void Clear() override { m_bytes.clear(); }
    bool IsInitialized() const override { return true; }
    void CheckTypeAndMergeFrom(const MessageLite&) override {}
    size_t ByteSizeLong() const override { return m_bytes.size(); }
    int GetCachedSize() const override { return int(m_bytes.size()); }
    uint8_t* _InternalSerialize(uint8_t* target, google::protobuf::io::EpsCopyOutputStream* stream) const override
    {
        return stream->WriteRaw(m_bytes.data(), int(m_bytes.size()), target);
    }

private:
    std::string m_bytes;
};

QStringList leftovers(const QString& dir, const QString& keep)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(keep);
    return names;
}

QString g_resolvedFrom;
QString mapToRecords(const QString& path)
{
    g_resolvedFrom = path;
    return workDir() + "/mapped-" + path.section('/', -1);
}
} // namespace

TEST(FileHelperRecords, WritesTheRecordWholeAndReadsBack)
{
    const QString dir = freshDir("records");
    const QString path = dir + "/paint.dat";
    writeFile(path, "old bytes");
    google::protobuf::StringValue record;
    record.set_value(std::string(50000, 'q'));

    ASSERT_TRUE(FileHelper::writeToFile(path, &record));
    google::protobuf::StringValue back;
    ASSERT_TRUE(back.ParseFromString(readFile(path).toStdString()));
    EXPECT_EQ(back.value(), record.value());
    EXPECT_TRUE(leftovers(dir, "paint.dat").isEmpty());
}

TEST(FileHelperRecords, RefusedRecordsLeaveTheOldFileByteIdentical)
{
    struct Case { const char* name; std::string bytes; };
    std::string lateNonZero(FileHelper::kZeroCheckWindow + 100, '\0');
    lateNonZero.back() = 'x';
    const Case cases[] = {
        {"all zero", std::string(64, '\0')},
        {"zero window then data", lateNonZero},
    };
    const QString dir = freshDir("refused");
    const QByteArray old = randomBytes(4096, 11);
    for (const Case& c : cases) {
        const QString path = dir + "/brush.dat";
        writeFile(path, old);
        RawRecord record(c.bytes);
        EXPECT_FALSE(FileHelper::writeToFile(path, &record)) << c.name;
        EXPECT_EQ(readFile(path), old) << c.name;
        EXPECT_TRUE(leftovers(dir, "brush.dat").isEmpty()) << c.name;
    }
    EXPECT_FALSE(FileHelper::writeToFile(dir + "/brush.dat", nullptr));
    EXPECT_EQ(readFile(dir + "/brush.dat"), old);
    // A folder in the way cannot be replaced by a record.
    QDir().mkpath(dir + "/taken");
    google::protobuf::StringValue record;
    record.set_value("v");
    EXPECT_FALSE(FileHelper::writeToFile(dir + "/taken", &record));
    EXPECT_TRUE(QFileInfo(dir + "/taken").isDir());
}

TEST(FileHelperRecords, EmptyRecordGivesAnEmptyFile)
{
    const QString path = freshDir("emptyrec") + "/info";
    writeFile(path, "previous");
    google::protobuf::StringValue empty;
    ASSERT_TRUE(FileHelper::writeToFile(path, &empty));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(FileHelperRecords, RecordPathsGoThroughTheInstalledResolver)
{
    FileHelper::setRecordPathResolver(&mapToRecords);
    google::protobuf::StringValue record;
    record.set_value("resolved");
    const bool ok = FileHelper::writeToFile("orvrefer://x/anim.dat", &record);
    FileHelper::setRecordPathResolver(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(g_resolvedFrom, "orvrefer://x/anim.dat");
    EXPECT_TRUE(QFileInfo::exists(workDir() + "/mapped-anim.dat"));
}

TEST(FileHelperImages, SaveImageReplacesTheFileAndLeavesNoTemporary)
{
    const QString dir = freshDir("images");
    const QString path = dir + "/thumb.png";
    writeFile(path, "old");
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));

    ASSERT_TRUE(FileHelper::saveImage(path, image, "PNG", 100));
    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(7, 5));
    EXPECT_EQ(back.pixel(3, 2), qRgba(10, 20, 30, 255));
    EXPECT_TRUE(leftovers(dir, "thumb.png").isEmpty());

    EXPECT_FALSE(FileHelper::saveImage(path, QImage(), "PNG", 100)); // nothing to save
    EXPECT_FALSE(FileHelper::saveImage(path, image, "no-such-format", 100));
    EXPECT_EQ(QImage(path).size(), QSize(7, 5));
    EXPECT_TRUE(leftovers(dir, "thumb.png").isEmpty());
}

struct RenameCase {
    const char* name;
    bool sourceIsDir;
    bool targetExists; // as a file, or as a folder when the source is one
    bool expectOk;
};

class FileHelperRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(FileHelperRename, MovesOrRefuses)
{
    const RenameCase& c = GetParam();
    const QString dir = freshDir("rename");
    const QString source = dir + "/source";
    const QString target = dir + "/deeper/target";
    if (c.sourceIsDir) {
        QDir().mkpath(source);
        writeFile(source + "/inner", "inner");
    } else {
        writeFile(source, "new content");
    }
    if (c.targetExists) {
        QDir().mkpath(dir + "/deeper");
        if (c.sourceIsDir)
            QDir().mkpath(target);
        else
            writeFile(target, "old content, longer");
    }

    EXPECT_EQ(FileHelper::rename(source, target), c.expectOk);
    if (c.expectOk) {
        EXPECT_FALSE(QFileInfo::exists(source));
        EXPECT_EQ(readFile(c.sourceIsDir ? target + "/inner" : target), c.sourceIsDir ? "inner" : "new content");
    } else {
        EXPECT_TRUE(QFileInfo::exists(source));
        EXPECT_TRUE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHelperRename,
                         ::testing::Values(RenameCase{"file onto nothing", false, false, true},
                                           RenameCase{"file onto file", false, true, true},
                                           RenameCase{"folder onto nothing", true, false, true},
                                           RenameCase{"folder onto folder", true, true, false}),
                         orv::test::CaseName());

TEST(FileHelperRenameEdges, SelfMissingFolderTargetAndLinks)
{
    const QString dir = freshDir("renameedge");
    writeFile(dir + "/f", "f");
    EXPECT_TRUE(FileHelper::rename(dir + "/f", dir + "/./f"));
    EXPECT_EQ(readFile(dir + "/f"), "f");
    EXPECT_FALSE(FileHelper::rename(dir + "/missing", dir + "/g"));

    QDir().mkpath(dir + "/folder");
    EXPECT_FALSE(FileHelper::rename(dir + "/f", dir + "/folder"));
    QFile::link(dir + "/f", dir + "/link");
    EXPECT_FALSE(FileHelper::rename(dir + "/link", dir + "/moved-link"));
    writeFile(dir + "/other", "other");
    EXPECT_FALSE(FileHelper::rename(dir + "/other", dir + "/link")); // never through a link
    EXPECT_TRUE(FileHelper::rename(dir + "/folder/../f", dir + "/link")); // names the same file
    EXPECT_EQ(readFile(dir + "/f"), "f");
}

TEST(FileHelperRenameEdges, MovesAcrossVolumes)
{
    const QString sourceDir = freshDir("xvol");
    const QString other = otherVolumeDir(sourceDir);
    if (other.isEmpty())
        GTEST_SKIP() << "no writable folder on a volume other than " << sourceDir.toStdString()
                     << ": the move between volumes cannot be had here";
    const QString source = sourceDir + "/payload";
    const QByteArray bytes = randomBytes(3 * FileHelper::kChunkSize + 1, 9);
    writeFile(source, bytes);
    const QString target = other + "/orv-xvol-" + sourceDir.section('/', -1);
    writeFile(target, "old");
    // Different devices: rename(2) must answer EXDEV, so only the copying branch can succeed.
    ASSERT_NE(deviceOf(source), deviceOf(target));

    const bool ok = FileHelper::rename(source, target);
    const QByteArray landed = readFile(target);
    QFile::remove(target);
    ASSERT_TRUE(ok);
    EXPECT_EQ(landed, bytes);
    EXPECT_FALSE(QFileInfo::exists(source));
}
