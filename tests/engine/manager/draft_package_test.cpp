#include "drafts_test_support.h"

#include "DraftPackage.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "mutation.h"
#include "test_env.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <optional>

namespace {

using orv::test::DraftsTest;
using orv::test::blankParams;
namespace pkg = orv::package;

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file below folder by relative path, without the info record.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative != QLatin1String("info"))
            files.insert(relative, FileHelper::readAll(path));
    }
    return files;
}

QStringList allEntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A draft entry: header, files back to back, then the index record. The
// header fields may be overridden to make it lie.
struct EntryShape {
    QByteArray magic = QByteArrayLiteral("8E9E23DF");
    int32_t version = 41;
    std::optional<int64_t> entryLength, indexOffset, indexLength;
    bool placeFiles = true; // add one DraftFileInfo per file
    QByteArray recordOverride;
};

QByteArray buildEntry(ExportDraftInfo record, const QList<std::pair<QString, QByteArray>>& files,
                      const EntryShape& shape = {})
{
    QByteArray body;
    int64_t offset = pkg::kHeaderSize;
    for (const auto& [name, bytes] : files) {
        if (shape.placeFiles) {
            DraftFileInfo* place = record.add_draftfileinfo();
            place->set_filepath(name.toStdString());
            place->set_beginbyteindex(offset);
            place->set_bytelength(bytes.size());
        }
        body += bytes;
        offset += bytes.size();
    }
    QByteArray index = shape.recordOverride;
    if (index.isNull()) {
        std::string s;
        record.SerializeToString(&s);
        index = QByteArray::fromStdString(s);
    }
    QByteArray header(pkg::kHeaderSize, '\0');
    memcpy(header.data(), shape.magic.constData(), size_t(std::min<qsizetype>(shape.magic.size(), 8)));
    qToBigEndian<int32_t>(shape.version, header.data() + 8);
    qToBigEndian<int64_t>(shape.entryLength.value_or(offset + index.size()), header.data() + 12);
    qToBigEndian<int64_t>(shape.indexOffset.value_or(offset), header.data() + 20);
    qToBigEndian<int64_t>(shape.indexLength.value_or(index.size()), header.data() + 28);
    return header + body + index;
}

ExportDraftInfo recordNamed(const QString& folderName, const QString& title)
{
    ExportDraftInfo info;
    info.set_foldername(folderName.toStdString());
    info.set_title(title.toStdString());
    info.set_canvaswidth(640);
    info.set_canvasheight(480);
    info.set_paintver(49);
    return info;
}

class DraftPackageTest : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        DraftManager::services() = DraftManager::defaultServices();
        manager->getRootFolder();
        runJobs(0);
        ASSERT_TRUE(m_out.isValid());
    }

    QString outPath(const QString& name) const { return m_out.filePath(name); }

    // A saved draft with the given files in its folder.
    DraftEntity* makeDraft(const QString& title, const QList<std::pair<QString, QByteArray>>& files)
    {
        NewDraftParams p = blankParams(title);
        auto* draft = dynamic_cast<DraftEntity*>(manager->createDraft(&p, nullptr));
        EXPECT_NE(draft, nullptr);
        if (!draft)
            return nullptr;
        for (const auto& [name, bytes] : files)
            writeFile(draft->getPath() + QLatin1Char('/') + name, bytes);
        return draft;
    }

    // Points the engine at a new, empty work root.
    void switchToFreshWorkRoot()
    {
        m_freshRoot = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/fresh-XXXXXX"));
        ASSERT_TRUE(m_freshRoot->isValid());
        orv::paths::setWorkRootPath(m_freshRoot->path());
        orv::paths::createWorkFolders();
        db->onInit();
        manager->forgetTree();
        manager->getRootFolder();
        runJobs(0);
    }

    QStringList draftFolders() const { return allEntriesOf(orv::paths::draftsDir()); }

    // The import left its temporary folder behind, or wrote a draft folder
    // that the catalogue does not list.
    void expectNothingLeftBehind(const QStringList& foldersBefore, const ImportOrvResult& result)
    {
        const QStringList left = allEntriesOf(orv::paths::tmpDir());
        EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
        QStringList expected = foldersBefore;
        for (OrvDraft* d : result.drafts)
            expected << d->getId();
        expected.sort();
        EXPECT_EQ(draftFolders(), expected);
    }

    ImportOrvResult importBytes(const QByteArray& bytes, const QString& name = QStringLiteral("package.orv"))
    {
        const QString path = outPath(name);
        writeFile(path, bytes);
        return manager->importOrvFile(path, nullptr);
    }

    // A one-draft package exported by the engine, and its only entry.
    QString exportSmallPackage(QByteArray* entry = nullptr)
    {
        DraftEntity* draft = makeDraft(QStringLiteral("small"), {{QStringLiteral("paint.dat"), randomBytes(40, 1)},
                                                                 {QStringLiteral("layers/L1"), randomBytes(90, 2)},
                                                                 {QStringLiteral("cover"), pngBytes(6, 4)}});
        const QString path = outPath(QStringLiteral("small.orv"));
        EXPECT_TRUE(manager->exportDraft({draft}, path, false));
        if (entry) {
            QuaZip zip(path);
            EXPECT_TRUE(zip.open(QuaZip::mdUnzip) && zip.goToFirstFile());
            QuaZipFile file(&zip);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            *entry = file.readAll();
        }
        return path;
    }

    // Runs python3 with the script; false when it cannot.
    bool runPython(const QString& script, const QStringList& args)
    {
        const QString scriptPath = outPath(QStringLiteral("make_zip.py"));
        writeFile(scriptPath, script.toUtf8());
        QProcess python;
        python.start(orv::test::python3Program(), QStringList{scriptPath} + args);
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << python.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    QTemporaryDir m_out{orv::test::workDir() + QStringLiteral("/pkg-out-XXXXXX")};
    std::unique_ptr<QTemporaryDir> m_freshRoot;
};

struct PackedEntry {
    QString name;
    QDateTime time;
    int method = -1;
    QByteArray content;
};

QList<PackedEntry> readPackage(const QString& path)
{
    QList<PackedEntry> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        entries << PackedEntry{info.name, info.dateTime, info.method, file.readAll()};
    }
    return entries;
}

ExportDraftInfo indexOf(const QByteArray& entry)
{
    const int64_t offset = qFromBigEndian<int64_t>(entry.constData() + 20);
    const int64_t length = qFromBigEndian<int64_t>(entry.constData() + 28);
    ExportDraftInfo info;
    info.ParseFromArray(entry.constData() + offset, int(length));
    return info;
}

TEST_F(DraftPackageTest, ExportThenImportOnAFreshWorkRootGivesTheSameFiles)
{
    DraftEntity* first = makeDraft(QStringLiteral("first"),
                                   {{QStringLiteral("paint.dat"), randomBytes(4000, 3)},
                                    {QStringLiteral("brush.dat"), randomBytes(100, 4)},
                                    {QStringLiteral("layers/layer-1"), randomBytes(3 * 1048576 + 17, 5)},
                                    {QStringLiteral("layers/sub/layer-2"), randomBytes(2000, 6)},
                                    {QStringLiteral("photos/p.jpg"), randomBytes(64, 7)},
                                    {QStringLiteral("audios/a.pcm"), randomBytes(128, 8)},
                                    {QStringLiteral("pdata.dat"), randomBytes(77, 9)},
                                    {QStringLiteral("cover"), pngBytes(2000, 1000)},
                                    {QStringLiteral("unlisted.tmp"), randomBytes(10, 10)}});
    DraftEntity* second = makeDraft(QStringLiteral("second"), {{QStringLiteral("paint_as.dat"), randomBytes(900, 11)},
                                                               {QStringLiteral("layers/only"), randomBytes(1500, 12)}});
    ASSERT_TRUE(first && second);
    QMap<QString, QByteArray> firstFiles = filesBelow(first->getPath());
    firstFiles.remove(QStringLiteral("unlisted.tmp"));
    const QMap<QString, QByteArray> secondFiles = filesBelow(second->getPath());

    const QString package = outPath(QStringLiteral("two drafts.orv"));
    ASSERT_TRUE(manager->exportDraft({first, second}, QStringLiteral("file://") + package, false));
    EXPECT_TRUE(allEntriesOf(orv::paths::tmpDir()).isEmpty());

    // The layout the thumbnail reader relies on.
    const QList<PackedEntry> entries = readPackage(package);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, first->getId());
    EXPECT_EQ(entries[1].name, second->getId());
    for (const PackedEntry& e : entries) {
        EXPECT_EQ(e.method, 8);
        EXPECT_EQ(e.time, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        EXPECT_EQ(e.content.left(8), QByteArrayLiteral("8E9E23DF"));
        EXPECT_EQ(qFromBigEndian<int32_t>(e.content.constData() + 8), 41);
        EXPECT_EQ(qFromBigEndian<int64_t>(e.content.constData() + 12), e.content.size());
        EXPECT_EQ(e.content.mid(36, 164), QByteArray(164, '\0'));
    }
    const ExportDraftInfo index = indexOf(entries[0].content);
    ASSERT_GT(index.draftfileinfo_size(), 0);
    EXPECT_EQ(index.draftfileinfo(0).filepath(), "/thumbnail.png");
    EXPECT_EQ(index.draftfileinfo(0).beginbyteindex(), 200);
    const QImage thumb = QImage::fromData(entries[0].content.mid(200, int(index.draftfileinfo(0).bytelength())), "PNG");
    EXPECT_EQ(thumb.size(), QSize(1024, 512));
    EXPECT_EQ(index.foldername(), first->getId().toStdString());
    QStringList paths;
    for (const DraftFileInfo& place : index.draftfileinfo())
        paths << QString::fromStdString(place.filepath());
    EXPECT_TRUE(paths.contains(QStringLiteral("/layers/sub/layer-2"))) << paths.join(',').toStdString();
    EXPECT_FALSE(paths.contains(QStringLiteral("/info")));
    EXPECT_FALSE(paths.contains(QStringLiteral("/unlisted.tmp")));
    // The second draft carries no thumbnail: its first file is the first of the list that exists.
    const ExportDraftInfo secondIndex = indexOf(entries[1].content);
    ASSERT_GT(secondIndex.draftfileinfo_size(), 0);
    EXPECT_EQ(secondIndex.draftfileinfo(0).filepath(), "/paint_as.dat");

    switchToFreshWorkRoot();
    const ImportOrvResult result = manager->importOrvFile(QStringLiteral("file://") + package, nullptr);
    EXPECT_EQ(result.successCount, 2);
    EXPECT_EQ(result.failCount, 0);
    EXPECT_TRUE(result.error.isEmpty());
    ASSERT_EQ(result.drafts.size(), 2);
    EXPECT_EQ(result.drafts[0]->getId(), first->getId());
    EXPECT_EQ(result.drafts[1]->getId(), second->getId());
    EXPECT_EQ(result.drafts[0]->getName(), QStringLiteral("first"));
    EXPECT_EQ(filesBelow(result.drafts[0]->getPath()), firstFiles);
    EXPECT_EQ(filesBelow(result.drafts[1]->getPath()), secondFiles);
    EXPECT_EQ(manager->getRootFolder()->subDrafts().size(), 2);
    EXPECT_TRUE(allEntriesOf(orv::paths::tmpDir()).isEmpty());

    // A second import of the same package finds the ids taken.
    const ImportOrvResult again = manager->importOrvFile(package, nullptr);
    ASSERT_EQ(again.successCount, 2);
    const QRegularExpression fresh(QStringLiteral("^OrvinaPRO_[0-9a-f]{32}$"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(again.drafts[i]->getId(), result.drafts[i]->getId());
        EXPECT_TRUE(fresh.match(again.drafts[i]->getId()).hasMatch()) << again.drafts[i]->getId().toStdString();
        EXPECT_EQ(filesBelow(again.drafts[i]->getPath()), filesBelow(result.drafts[i]->getPath()));
    }
}

TEST_F(DraftPackageTest, ExportWritesNothingForAnEmptyListOrEmptyDrafts)
{
    const QString package = outPath(QStringLiteral("none.orv"));
    EXPECT_FALSE(manager->exportDraft({}, package, false));
    EXPECT_FALSE(QFileInfo::exists(package));
    // Without files and without a cover a draft has no entry.
    DraftEntity* empty = makeDraft(QStringLiteral("empty"), {});
    EXPECT_FALSE(manager->exportDraft({empty}, package, false));
    EXPECT_FALSE(QFileInfo::exists(package));
    // The package's folder is made.
    DraftEntity* draft = makeDraft(QStringLiteral("one"), {{QStringLiteral("paint.dat"), QByteArrayLiteral("p")}});
    int calls = 0;
    EXPECT_TRUE(pkg::exportDraft({empty, draft}, outPath(QStringLiteral("a/b/c.orv")), false,
                                 [&calls](int done, int total) {
                                     EXPECT_EQ(total, 2);
                                     EXPECT_EQ(done, ++calls);
                                 }));
    EXPECT_EQ(calls, 2);
    const QList<PackedEntry> entries = readPackage(outPath(QStringLiteral("a/b/c.orv")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, draft->getId());
}

TEST_F(DraftPackageTest, TheDraftLogTravelsBelowItsOwnNameAndHugeFilesAreNotPacked)
{
    DraftEntity* draft = makeDraft(QStringLiteral("log"), {{QStringLiteral("paint.dat"), QByteArrayLiteral("p")}});
    const QByteArray log = randomBytes(300, 40);
    const QString logFolder = orv::paths::underWorkRoot(QStringLiteral("cache2/draftLog/") + draft->getId());
    writeFile(logFolder + QStringLiteral("/day.log"), log);
    const QString package = outPath(QStringLiteral("log.orv"));
    ASSERT_TRUE(manager->exportDraft({draft}, package, true));
    const ImportOrvResult result = manager->importOrvFile(package, nullptr);
    ASSERT_EQ(result.successCount, 1);
    EXPECT_EQ(FileHelper::readAll(result.drafts[0]->getPath() + QStringLiteral("/draftLog/day.log")), log);
    // Without the flag the log stays home.
    ASSERT_TRUE(manager->exportDraft({draft}, package, false));
    const ExportDraftInfo index = indexOf(readPackage(package).value(0).content);
    for (const DraftFileInfo& place : index.draftfileinfo())
        EXPECT_NE(place.filepath(), "/draftLog/day.log");

    // A file the reader's 32-bit counts cannot carry leaves its draft out
    // (sparse, so nothing of it is written).
    QFile huge(draft->getPath() + QStringLiteral("/layers/huge"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(pkg::kMaxPackedFileBytes + 1));
    huge.close();
    EXPECT_FALSE(manager->exportDraft({draft}, outPath(QStringLiteral("huge.orv")), false));
    EXPECT_FALSE(QFileInfo::exists(outPath(QStringLiteral("huge.orv"))));
    EXPECT_TRUE(allEntriesOf(orv::paths::tmpDir()).isEmpty());
}

TEST_F(DraftPackageTest, TheCoverIsFoundInItsOrderAndReadNoLargerThan1024)
{
    DraftEntity* draft = makeDraft(QStringLiteral("c"), {});
    EXPECT_TRUE(pkg::loadCoverImage(draft).isNull());
    EXPECT_TRUE(pkg::createOrvThumbnailFile(draft).isEmpty());
    writeFile(draft->getPath() + QStringLiteral("/cover.png"), pngBytes(3000, 1500));
    EXPECT_EQ(pkg::loadCoverImage(draft).size(), QSize(1024, 512));
    writeFile(draft->getPath() + QStringLiteral("/cover.jpg"), pngBytes(20, 10)); // PNG bytes: format by content
    EXPECT_EQ(pkg::loadCoverImage(draft).size(), QSize(20, 10));
    writeFile(draft->getCoverPath(), QByteArrayLiteral("not an image"));
    EXPECT_EQ(pkg::loadCoverImage(draft).size(), QSize(20, 10));
    writeFile(draft->getCoverPath(), pngBytes(7, 9));
    EXPECT_EQ(pkg::loadCoverImage(draft).size(), QSize(7, 9));
    const QString thumb = pkg::createOrvThumbnailFile(draft);
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_EQ(QImage(thumb, "PNG").size(), QSize(7, 9));
    QFile::remove(thumb);
}

// Bare entries (a package file that is no ZIP archive is one entry).
struct EntryCase {
    const char* what;
    std::function<QByteArray()> bytes;
    int success;
    const char* error; // "" none, "read", "format"
};

TEST_F(DraftPackageTest, BareEntriesAreCheckedBeforeAnythingIsWritten)
{
    const QByteArray layer = randomBytes(1000, 20);
    const auto id = [](int n) { return QStringLiteral("OrvinaPRO_%1").arg(n, 32, 10, QLatin1Char('0')); };
    const auto good = [&](EntryShape shape) {
        return buildEntry(recordNamed(id(1), QStringLiteral("t")),
                          {{QStringLiteral("/layers/x"), layer}}, shape);
    };
    struct Place {
        const char* path;
        int64_t begin, length;
    };
    const auto withPlaces = [&](std::initializer_list<Place> places) {
        ExportDraftInfo info = recordNamed(id(2), QStringLiteral("t"));
        for (const Place& p : places) {
            DraftFileInfo* place = info.add_draftfileinfo();
            place->set_filepath(p.path);
            place->set_beginbyteindex(p.begin);
            place->set_bytelength(p.length);
        }
        EntryShape shape;
        shape.placeFiles = false;
        return buildEntry(info, {{QString(), layer}}, shape);
    };
    const auto withPlace = [&](const char* path, int64_t begin, int64_t length) {
        return withPlaces({{path, begin, length}});
    };
    const std::vector<EntryCase> cases = {
        {"a valid entry", [&] { return good({}); }, 1, ""},
        {"version 41 and lower pass", [&] { EntryShape s; s.version = 3; return good(s); }, 1, ""},
        {"exactly 200 bytes", [] {
             EntryShape s; s.recordOverride = QByteArray(""); return buildEntry({}, {}, s);
         }, 1, ""},
        {"199 bytes", [&] { return good({}).left(199); }, 0, "read"},
        {"empty file", [] { return QByteArray(); }, 0, "read"},
        {"version 42", [&] { EntryShape s; s.version = 42; return good(s); }, 0, "format"},
        {"wrong magic", [&] { EntryShape s; s.magic = "8E9E23DE"; return good(s); }, 0, "format"},
        {"entry length lies", [&] { EntryShape s; s.entryLength = 999999; return good(s); }, 0, "format"},
        {"truncated entry", [&] { QByteArray b = good({}); return b.left(b.size() - 1); }, 0, "format"},
        {"index before the header ends", [&] {
             EntryShape s; const QByteArray b = good({});
             s.indexOffset = 100; s.indexLength = b.size() - 100; return good(s);
         }, 0, "format"},
        {"negative index length", [&] {
             EntryShape s; s.indexOffset = good({}).size() + 5; s.indexLength = -5; return good(s);
         }, 0, "format"},
        {"huge sizes", [&] {
             EntryShape s;
             s.entryLength = INT64_MAX;
             s.indexOffset = INT64_MAX - 10;
             s.indexLength = 10;
             return good(s);
         }, 0, "format"},
        {"index is no record", [&] {
             EntryShape s; s.recordOverride = QByteArray(40, '\xff'); return good(s);
         }, 0, "format"},
        {"file reaches into the index", [&] { return withPlace("/layers/x", 200, 1001); }, 0, "format"},
        {"file begins in the header", [&] { return withPlace("/layers/x", 199, 10); }, 0, "format"},
        {"negative file length", [&] { return withPlace("/layers/x", 200, -1); }, 0, "format"},
        {"file path climbs out", [&] { return withPlace("/../../escaped", 200, 10); }, 0, "format"},
        {"file path climbs out with backslashes", [&] { return withPlace("\\..\\..\\escaped", 200, 10); }, 0, "format"},
        {"file path names the folder itself", [&] { return withPlace("/", 200, 10); }, 0, "format"},
        {"drive path", [&] { return withPlace("/C:/escaped", 200, 10); }, 0, "format"},
        {"a thumbnail place is never written", [&] { return withPlace("/THUMBNAIL.PNG", 0, -7); }, 1, ""},
        {"empty file is not created", [&] { return withPlace("/layers/empty", 200, 0); }, 1, ""},
        {"one range restored twice", [&] {
             return withPlaces({{"/layers/a", 200, 100}, {"/layers/b", 200, 100}});
         }, 0, "format"},
        {"overlapping ranges", [&] {
             return withPlaces({{"/layers/a", 250, 100}, {"/layers/b", 200, 51}});
         }, 0, "format"},
        {"adjacent ranges, and empty files at one place", [&] {
             return withPlaces({{"/layers/b", 300, 100}, {"/layers/a", 200, 100}, {"/layers/e1", 300, 0},
                                {"/layers/e2", 300, 0}});
         }, 1, ""},
        {"a file that cannot be written", [&] {
             // "layers" restored as a file first, so "layers/x" has no folder.
             ExportDraftInfo info = recordNamed(id(3), QString());
             int64_t begin = 200;
             for (const char* path : {"/paint.dat", "/layers", "/layers/x"}) {
                 DraftFileInfo* place = info.add_draftfileinfo();
                 place->set_filepath(path);
                 place->set_beginbyteindex(begin);
                 place->set_bytelength(10);
                 begin += 10;
             }
             EntryShape shape;
             shape.placeFiles = false;
             return buildEntry(info, {{QString(), layer}}, shape);
         }, 0, "stored"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = draftFolders();
        const ImportOrvResult result = importBytes(c.bytes());
        EXPECT_EQ(result.successCount, c.success);
        EXPECT_EQ(result.failCount, 1 - c.success);
        const QString error = QLatin1String(c.error);
        const QString expected = error == QLatin1String("read")     ? pkg::unreadableEntryText()
                                 : error == QLatin1String("format") ? pkg::badFormatText()
                                 : error == QLatin1String("stored") ? pkg::notStoredText()
                                                                    : QString();
        EXPECT_EQ(result.error, expected);
        expectNothingLeftBehind(before, result);
        EXPECT_FALSE(QFileInfo::exists(orv::paths::draftsDir() + QStringLiteral("/../escaped")));
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/../escaped")));
        if (result.successCount == 1 && QLatin1String(c.what) == QLatin1String("a valid entry")) {
            EXPECT_EQ(FileHelper::readAll(result.drafts[0]->getPath() + QStringLiteral("/layers/x")), layer);
        }
        if (result.successCount == 1 && QLatin1String(c.what) == QLatin1String("empty file is not created")) {
            EXPECT_FALSE(QFileInfo::exists(result.drafts[0]->getPath() + QStringLiteral("/layers/empty")));
        }
    }
    EXPECT_EQ(importBytes({}, QStringLiteral("gone.orv")).successCount, 0);
    const ImportOrvResult missing = manager->importOrvFile(outPath(QStringLiteral("missing.orv")), nullptr);
    EXPECT_EQ(missing.error, QStringLiteral("未找到指定文件，请检查文件路径"));
    EXPECT_EQ(missing.failCount, 0);
}

TEST_F(DraftPackageTest, TitlesAndSellersFollowTheirRules)
{
    struct Case {
        const char* title;
        const char* packageName;
        const char* expected;
    };
    const Case cases[] = {
        {"kept", "x.orv", "kept"},
        {"  ", "作品.v2.orv", "作品"},
        {"", "plain", ""},
        {"", ".hidden", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packageName);
        const QByteArray entry = buildEntry(recordNamed(QString(), QString::fromUtf8(c.title)), {});
        const ImportOrvResult result = importBytes(entry, QString::fromUtf8(c.packageName));
        ASSERT_EQ(result.successCount, 1);
        auto* draft = dynamic_cast<DraftEntity*>(result.drafts[0]);
        const std::string title = draft->infoSnapshot().title();
        if (QString::fromUtf8(c.title).trimmed().isEmpty())
            EXPECT_EQ(title, c.expected);
        else
            EXPECT_EQ(title, c.title);
        EXPECT_EQ(draft->infoSnapshot().createtime(), std::to_string(now.load()));
    }

    ExportDraftInfo unsold = recordNamed(QString(), QStringLiteral("u"));
    ExportDraftInfo sold = recordNamed(QString(), QStringLiteral("s"));
    sold.set_marketsellerid(7);
    sold.set_marketsellernick("seven");
    writeFile(outPath(QStringLiteral("u.orv")), buildEntry(unsold, {}));
    writeFile(outPath(QStringLiteral("s.orv")), buildEntry(sold, {}));
    const QString nick = QStringLiteral("卖家");
    const auto seller = [](OrvDraft* d) {
        const ExportDraftInfo info = dynamic_cast<DraftEntity*>(d)->infoSnapshot();
        return std::pair{info.marketsellerid(), QString::fromStdString(info.marketsellernick())};
    };
    const ImportOrvResult a = manager->importMarketOrvFile(outPath(QStringLiteral("u.orv")), nullptr, 42, nick);
    ASSERT_EQ(a.successCount, 1);
    EXPECT_EQ(seller(a.drafts[0]), std::pair(42, nick));
    const ImportOrvResult b = manager->importMarketOrvFile(outPath(QStringLiteral("s.orv")), nullptr, 42, nick);
    ASSERT_EQ(b.successCount, 1);
    EXPECT_EQ(seller(b.drafts[0]), std::pair(7, QStringLiteral("seven")));
    const ImportOrvResult c = manager->importMarketOrvFile(outPath(QStringLiteral("u.orv")), nullptr, 0, QString());
    ASSERT_EQ(c.successCount, 1);
    EXPECT_EQ(seller(c.drafts[0]), std::pair(0, QString()));
    const ImportOrvResult plain = manager->importOrvFile(outPath(QStringLiteral("u.orv")), nullptr);
    ASSERT_EQ(plain.successCount, 1);
    EXPECT_EQ(seller(plain.drafts[0]), std::pair(0, QString()));
}

TEST_F(DraftPackageTest, ImportedDraftsGoIntoTheTargetFolderAndRefusedEntriesDoNotStopTheOthers)
{
    OrvFolder* folder = manager->createFolder(QStringLiteral("imports"), nullptr);
    ASSERT_NE(folder, nullptr);
    QByteArray entry;
    exportSmallPackage(&entry);
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "out, good = sys.argv[1], open(sys.argv[2], 'rb').read()\n"
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('one', good)\n"
        "    z.writestr('broken', good[:150])\n"
        "    z.writestr('two', good)\n");
    const QString entryPath = outPath(QStringLiteral("entry.bin"));
    writeFile(entryPath, entry);
    const QString package = outPath(QStringLiteral("mixed.orv"));
    ASSERT_TRUE(runPython(script, {package, entryPath}));
    const QStringList before = draftFolders();
    const ImportOrvResult result = manager->importOrvFile(package, folder);
    EXPECT_EQ(result.successCount, 2);
    EXPECT_EQ(result.failCount, 1);
    EXPECT_EQ(result.error, pkg::unreadableEntryText());
    expectNothingLeftBehind(before, result);
    EXPECT_EQ(folder->subDrafts().size(), 2);
}

TEST_F(DraftPackageTest, DraftsThatCannotBeStoredLeaveNothingBehind)
{
    QByteArray entry;
    exportSmallPackage(&entry);
    QSqlQuery q(openOwnConnection());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "create trigger break_draft before insert on tb_draft begin select raise(abort, 'broken'); end")));
    const QStringList before = draftFolders();
    const int listed = manager->getRootFolder()->subDrafts().size();
    const ImportOrvResult result = importBytes(entry);
    EXPECT_EQ(result.successCount, 0);
    EXPECT_EQ(result.failCount, 1);
    EXPECT_EQ(result.error, pkg::notStoredText());
    EXPECT_TRUE(result.drafts.isEmpty());
    expectNothingLeftBehind(before, result);
    EXPECT_EQ(manager->getRootFolder()->subDrafts().size(), listed);
}

// Crafted archives around one valid entry: each is refused whole, or (the
// edges of the bounds) imported.
TEST_F(DraftPackageTest, HostileArchivesAreRefusedWhole)
{
    QByteArray entry;
    exportSmallPackage(&entry);
    const QString entryPath = outPath(QStringLiteral("entry.bin"));
    writeFile(entryPath, entry);
    const QString absolute = outPath(QStringLiteral("absolute-escape"));
    const QString script = QStringLiteral(R"PY(
import sys, zipfile, struct
out, case, good, absolute = sys.argv[1], sys.argv[2], open(sys.argv[3], 'rb').read(), sys.argv[4]
def info(name, method=zipfile.ZIP_DEFLATED):
    zi = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    zi.compress_type = method
    return zi
def patch(data, sig, offset, fmt, value):
    i = data.find(sig)
    while i >= 0:
        data[i + offset:i + offset + struct.calcsize(fmt)] = struct.pack(fmt, value)
        i = data.find(sig, i + 4)
with zipfile.ZipFile(out, 'w') as z:
    if case == 'dotdot': z.writestr(info('../escape'), good)
    elif case == 'nested_dotdot': z.writestr(info('a/../../escape'), good)
    elif case == 'backslash_dotdot': z.writestr(info('..\\escape'), good)
    elif case == 'absolute': z.writestr(info(absolute), good)
    elif case == 'drive': z.writestr(info('C:/escape'), good)
    elif case == 'drive_backslash': z.writestr(info('C:\\escape'), good)
    elif case == 'dotdot_folder': z.writestr(info('../'), b'')
    elif case == 'symlink':
        zi = info('link'); zi.create_system = 3; zi.external_attr = 0o120777 << 16
        z.writestr(zi, good)
    elif case == 'duplicate':
        z.writestr(info('same'), good); z.writestr(info('same'), good)
    elif case == 'bzip2': z.writestr(info('b', zipfile.ZIP_BZIP2), good)
    elif case.startswith('count'):
        for i in range(int(case[5:])): z.writestr(info('e%d' % i), good)
    elif case == 'stored': z.writestr(info('s', zipfile.ZIP_STORED), good)
    elif case == 'with_folder':
        z.writestr(info('d/'), b''); z.writestr(info('d/x'), good)
    else: z.writestr(info('x'), good)
data = bytearray(open(out, 'rb').read())
if case == 'size_smaller':
    patch(data, b'PK\x03\x04', 22, '<I', len(good) - 1); patch(data, b'PK\x01\x02', 24, '<I', len(good) - 1)
elif case == 'size_larger':
    patch(data, b'PK\x03\x04', 22, '<I', len(good) + 1); patch(data, b'PK\x01\x02', 24, '<I', len(good) + 1)
elif case == 'central_size_only':
    patch(data, b'PK\x01\x02', 24, '<I', len(good) * 1000)
elif case == 'encrypted':
    patch(data, b'PK\x03\x04', 6, '<H', 1); patch(data, b'PK\x01\x02', 8, '<H', 1)
elif case == 'bad_crc':
    patch(data, b'PK\x03\x04', 14, '<I', 12345); patch(data, b'PK\x01\x02', 16, '<I', 12345)
open(out, 'wb').write(data)
)PY");
    struct Case {
        const char* name;
        int success; // drafts imported; 0: refused whole
        pkg::ImportLimits limits;
    };
    const int64_t size = entry.size();
    const std::vector<Case> cases = {
        {"plain", 1, {}},
        {"stored", 1, {}},
        {"with_folder", 1, {}},
        {"dotdot", 0, {}},
        {"nested_dotdot", 0, {}},
        {"backslash_dotdot", 0, {}},
        {"absolute", 0, {}},
        {"drive", 0, {}},
        {"drive_backslash", 0, {}},
        {"dotdot_folder", 0, {}},
        {"symlink", 0, {}},
        {"duplicate", 0, {}},
        {"bzip2", 0, {}},
        {"encrypted", 0, {}},
        {"bad_crc", 0, {}},
        {"size_smaller", 0, {}},
        {"size_larger", 0, {}},
        {"central_size_only", 0, {}},
        {"count3", 3, {3, INT64_MAX / 4, 1 << 20}},
        {"count4", 0, {3, INT64_MAX / 4, 1 << 20}},
        {"count2", 2, {100, 2 * size, 1 << 20}},
        {"count2", 0, {100, 2 * size - 1, 1 << 20}},
        {"plain", 0, {100, INT64_MAX / 4, 8}}, // index record beyond its bound: the entry fails
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = outPath(QStringLiteral("hostile-%1.orv").arg(++n));
        ASSERT_TRUE(runPython(script, {package, QLatin1String(c.name), entryPath, absolute}));
        const QStringList before = draftFolders();
        const ImportOrvResult result = pkg::importDraftPackage(manager, package, nullptr, std::nullopt, c.limits);
        EXPECT_EQ(result.successCount, c.success);
        if (c.success == 0) {
            EXPECT_EQ(result.failCount, 1);
            EXPECT_EQ(result.error, pkg::badFormatText());
        } else {
            EXPECT_EQ(result.failCount, 0);
        }
        expectNothingLeftBehind(before, result);
        EXPECT_FALSE(QFileInfo::exists(absolute));
        EXPECT_FALSE(QFileInfo::exists(orv::paths::tmpDir() + QStringLiteral("/../escape")));
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/../escape")));
        EXPECT_FALSE(QFileInfo::exists(orv::paths::tmpDir() + QStringLiteral("/link")));
    }
}

// Every byte of a valid package flipped, and the package cut at many
// lengths: each import either succeeds or fails cleanly, with nothing half
// imported and the temporary folder emptied.
TEST_F(DraftPackageTest, MutatedPackagesImportOrFailCleanly)
{
    QByteArray entry;
    const QByteArray original = FileHelper::readAll(exportSmallPackage(&entry));
    ASSERT_GT(original.size(), 300);
    QList<QByteArray> mutants;
    // The archive, and its entry alone (read as a bare entry, so that the
    // header and index parser sees every damaged byte).
    // Every byte of the entry header's fields and of the archive's headers
    // and directory; a sample of the rest, where a flip mostly changes
    // contents (reserved header bytes, packed files, the index record's
    // values) and the import succeeds.
    const int64_t filesEnd = qFromBigEndian<int64_t>(entry.constData() + 20);
    const int directory = int(original.lastIndexOf(QByteArrayLiteral("PK\x01\x02")));
    ASSERT_GT(directory, 0);
    for (const QByteArray& valid : {original, entry}) {
        const bool bare = &valid == &entry;
        for (int i = 0; i < valid.size(); ++i) {
            const bool always = bare ? i < 36 : (i < 80 || i >= directory);
            if (!always && i % (bare && i >= filesEnd ? 4 : 11) != 0)
                continue;
            QByteArray flipped = valid;
            flipped[i] = char(flipped[i] ^ (i % 2 ? 0xff : 0x01));
            mutants << flipped;
        }
        for (int length = 0; length < valid.size(); length += 7)
            mutants << valid.left(length);
    }
    int imported = 0;
    int failed = 0;
    for (int i = 0; i < mutants.size(); ++i) {
        SCOPED_TRACE(i);
        const QStringList before = draftFolders();
        const ImportOrvResult result = importBytes(mutants[i], QStringLiteral("mutant.orv"));
        EXPECT_GE(result.successCount + result.failCount, 1);
        EXPECT_EQ(result.drafts.size(), result.successCount);
        EXPECT_EQ(result.error.isEmpty(), result.failCount == 0);
        expectNothingLeftBehind(before, result);
        imported += result.successCount;
        failed += result.failCount;
    }
    // Flips of the checksummed data must be caught, and some flips (names,
    // times) leave a package that still imports.
    EXPECT_GT(failed, mutants.size() / 2) << imported << " imported";
    EXPECT_GT(imported, 0) << failed << " refused";
}

// Mutants of a package the engine exported and of its entry alone, with
// huge lengths and counts and repeated, removed and moved stretches: each
// imports or fails with its reason, and leaves nothing it did not list.
TEST_F(DraftPackageTest, MutantsOfAnExportedPackageImportOrFailWithAReason)
{
    namespace mutation = orv::test::mutation;
    QByteArray entry;
    const QByteArray package = FileHelper::readAll(exportSmallPackage(&entry));
    mutation::Limits limits;
    limits.mutantsPerSeed = 250;
    mutation::run("draft-package", {package, entry}, [&](const QByteArray& bytes) {
        const QStringList before = draftFolders();
        const ImportOrvResult result = importBytes(bytes, QStringLiteral("mutant.orv"));
        expectNothingLeftBehind(before, result);
        if (!result.drafts.isEmpty())
            manager->deleteFromDisk({}, result.drafts);
        runJobs(0);
        if (result.successCount + result.failCount < 1 || result.drafts.size() != result.successCount)
            return mutation::Answer::unclear(QStringLiteral("%1 imported, %2 failed, %3 drafts")
                                                 .arg(result.successCount).arg(result.failCount).arg(result.drafts.size()));
        if (result.error.isEmpty() != (result.failCount == 0))
            return mutation::Answer::unclear(QStringLiteral("failures and the message disagree"));
        return result.successCount > 0 ? mutation::Answer::accept() : mutation::Answer::refuse(result.error);
    }, limits);
}

// A ZIP archive of the given entries, deflated at the default level.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(file.getZipError(), UNZ_OK);
    }
    zip.close();
    ASSERT_EQ(zip.getZipError(), UNZ_OK);
}

// One small file listed over and over under new names: the entry is a few
// hundred kilobytes, what it would restore has no bound but the disk.
TEST_F(DraftPackageTest, AnIndexThatRestoresOneRangeManyTimesIsRefused)
{
    const QByteArray layer = randomBytes(256 * 1024, 50);
    ExportDraftInfo info = recordNamed(QStringLiteral("OrvinaPRO_%1").arg(7, 32, 10, QLatin1Char('0')),
                                       QStringLiteral("amplified"));
    for (int i = 0; i < 256; ++i) {
        DraftFileInfo* place = info.add_draftfileinfo();
        place->set_filepath(QStringLiteral("/layers/copy-%1").arg(i).toStdString());
        place->set_beginbyteindex(pkg::kHeaderSize);
        place->set_bytelength(layer.size());
    }
    EntryShape shape;
    shape.placeFiles = false;
    const QByteArray entry = buildEntry(info, {{QString(), layer}}, shape);
    ASSERT_LT(entry.size(), 300 * 1024);

    const QString zipped = outPath(QStringLiteral("amplified.orv"));
    writeZip(zipped, {{QStringLiteral("amplified"), entry}});
    for (const bool inArchive : {false, true}) {
        SCOPED_TRACE(inArchive ? "in an archive" : "bare entry");
        const QStringList before = draftFolders();
        const ImportOrvResult result = inArchive ? manager->importOrvFile(zipped, nullptr) : importBytes(entry);
        EXPECT_EQ(result.successCount, 0);
        EXPECT_EQ(result.failCount, 1);
        EXPECT_EQ(result.error, pkg::badFormatText());
        expectNothingLeftBehind(before, result);
    }
}

// Entries come out of the archive one at a time, each checked and imported
// before the next is extracted; an entry whose header cannot be a draft's is
// extracted no further than its header.
TEST_F(DraftPackageTest, EntriesAreExtractedOneAtATimeAndABadHeaderEndsItsEntry)
{
    QByteArray good;
    exportSmallPackage(&good);
    EntryShape badMagic;
    badMagic.magic = QByteArrayLiteral("00000000");
    const QByteArray bad = buildEntry(recordNamed(QString(), QStringLiteral("bad")),
                                      {{QStringLiteral("/layers/x"), randomBytes(1 << 20, 51)}}, badMagic);
    const QString package = outPath(QStringLiteral("bad-first.orv"));
    writeZip(package, {{QStringLiteral("bad"), bad}, {QStringLiteral("one"), good}, {QStringLiteral("two"), good}});
    // Damage the bad entry's data far past its header: random bytes are
    // stored as they are, so only its checksum stops matching.
    QByteArray bytes = FileHelper::readAll(package);
    ASSERT_EQ(bytes.left(4), QByteArrayLiteral("PK\x03\x04"));
    const int dataStart = 30 + qFromLittleEndian<quint16>(bytes.constData() + 26)
        + qFromLittleEndian<quint16>(bytes.constData() + 28);
    bytes[dataStart + 600000] = char(bytes[dataStart + 600000] ^ 0x5a);
    writeFile(package, bytes);

    // Extracted entries, not the drafts staged beside them.
    QList<int> leftInTmp;
    const auto filesInTmp = [] {
        int n = 0;
        QDirIterator it(orv::paths::tmpDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            n += it.next().section(QLatin1Char('/'), -1).startsWith(QLatin1String("entry-"));
        return n;
    };
    const QStringList before = draftFolders();
    const ImportOrvResult result = pkg::importDraftPackage(
        manager, package, nullptr, std::nullopt, {}, [&](int, int total) {
            EXPECT_EQ(total, 3);
            leftInTmp << filesInTmp();
        });
    EXPECT_EQ(leftInTmp, (QList<int>{0, 0, 0}));
    EXPECT_EQ(result.successCount, 2);
    EXPECT_EQ(result.failCount, 1);
    EXPECT_EQ(result.error, pkg::badFormatText());
    expectNothingLeftBehind(before, result);
}

// A draft entry of a few kilobytes that inflates to megabytes of zeros.
TEST_F(DraftPackageTest, AnEntryThatExpandsBeyondAnyDraftsRatioIsRefused)
{
    const QByteArray entry = buildEntry(recordNamed(QString(), QStringLiteral("zeros")),
                                        {{QStringLiteral("/layers/blank"), QByteArray(8 << 20, '\0')}});
    const QString package = outPath(QStringLiteral("zeros.orv"));
    writeZip(package, {{QStringLiteral("zeros"), entry}});
    ASSERT_LT(QFileInfo(package).size(), (8 << 20) / 250);

    const QStringList before = draftFolders();
    const ImportOrvResult refused = manager->importOrvFile(package, nullptr);
    EXPECT_EQ(refused.successCount, 0);
    EXPECT_EQ(refused.failCount, 1);
    EXPECT_EQ(refused.error, pkg::badFormatText());
    expectNothingLeftBehind(before, refused);

    // The bound, not the entry, refused it.
    pkg::ImportLimits lenient;
    lenient.maxDeflateRatio = 100000;
    const ImportOrvResult taken = pkg::importDraftPackage(manager, package, nullptr, std::nullopt, lenient);
    ASSERT_EQ(taken.successCount, 1);
    EXPECT_EQ(QFileInfo(taken.drafts[0]->getPath() + QStringLiteral("/layers/blank")).size(), 8 << 20);
    lenient.ratioFloorBytes = 9 << 20;
    lenient.maxDeflateRatio = 250;
    EXPECT_EQ(pkg::importDraftPackage(manager, package, nullptr, std::nullopt, lenient).successCount, 1);
}

} // namespace
