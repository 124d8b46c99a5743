// Brush files from elsewhere: lengths that reach past their record or the
// file, names that would leave their folder, and every truncation and many
// byte changes of valid files.
#include "brush_file_test_support.h"
#include "mutation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::test {
namespace {

using BrushList = QList<Brush*>;

class BrushFileHostileTest : public BrushFileTest {
protected:
    int import(const QString& name, const QByteArray& bytes, BrushList& brushes,
               QList<std::pair<QString, QString>>& errors)
    {
        writeFile(root() + "/" + name, bytes);
        return BrushShareHelper::importBrushes(root() + "/" + name, brushes, errors);
    }
    std::vector<QByteArray> validFiles();
};

bool isSafeName(const std::string& stored)
{
    const QString name = QString::fromStdString(stored);
    if (name.isEmpty())
        return true;
    if (name.contains(QStringLiteral("..")) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return false;
    // Built-in keys may hold a "/" ("icons/qb"); files are bare names.
    return !name.contains(QLatin1Char('/')) || name.startsWith(QStringLiteral("icons/"))
           || name.startsWith(QStringLiteral("textures/")) || name.startsWith(QStringLiteral(":/"));
}

void expectSafeRecord(const Brush& b, const std::string& where)
{
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_=-]{0,64}$"));
    EXPECT_TRUE(idPattern.match(QString::fromStdString(b.id())).hasMatch()) << where << " id " << b.id();
    EXPECT_TRUE(isSafeName(b.iconpath())) << where << " icon " << b.iconpath();
    EXPECT_TRUE(isSafeName(b.masktexpath())) << where << " shape " << b.masktexpath();
    EXPECT_TRUE(isSafeName(b.texpath())) << where << " texture " << b.texpath();
    if (b.has_dualbrush())
        expectSafeRecord(b.dualbrush(), where + " dual");
    if (b.has_strokebrush())
        expectSafeRecord(b.strokebrush(), where + " stroke");
}

TEST_F(BrushFileHostileTest, LengthsPastTheRecordAreRefusedBeforeReading)
{
    RecordSpec hugeBrush = RecordSpec::of(brushBytes("huge", "Huge"));
    hugeBrush.brushLength = 0x7fffffff;
    RecordSpec iconPastRecord = RecordSpec::of(brushBytes("icon", "IconPast"));
    iconPastRecord.icon = "0123456789";
    iconPastRecord.iconLength = 10 + 50 + 20; // runs into the next record
    RecordSpec negative = RecordSpec::of(brushBytes("neg", "Negative"));
    negative.brushLength = -5;
    const QByteArray bytes = FileBuilder(8, 1)
                                 .add(hugeBrush)
                                 .add(iconPastRecord)
                                 .add(negative)
                                 .add(RecordSpec::of(brushBytes("last", "Last")))
                                 .build();
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(import("lengths.bru", bytes, brushes, errors), 1);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 1);
    EXPECT_EQ(brushes[0]->name(), "Last");
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0].second, QStringLiteral("解析画笔数据失败"));
    EXPECT_EQ(errors[1], std::make_pair(QStringLiteral("IconPast"), QStringLiteral("写入画笔图标失败")));
    EXPECT_EQ(errors[2].second, QStringLiteral("解析画笔数据失败"));
    // The refused icon left no file behind.
    EXPECT_EQ(imageFileCount(), 0);
}

TEST_F(BrushFileHostileTest, SecondBrushImagesPastTheRecordRemoveTheRecordsFiles)
{
    Brush main = brushRecord("mainmainmainmainmainma", "Main");
    main.mutable_dualbrush()->set_id("dualdualdualdualdualdu");
    RecordSpec spec = RecordSpec::of(serialize(main));
    spec.icon = "ICON";
    spec.shape = "SHAPE";
    spec.hasSecond = true;
    spec.secondShape = "SECOND";
    spec.nextOverride = NextRelative{50 + int(spec.brush.size()) + 4 + 5 + 3}; // cuts the second shape
    QByteArray bytes = FileBuilder(8, 1).add(spec).build();
    // The last record ends at the file's end.
    bytes.chop(3);
    {
        QDataStream ds(&bytes, QIODevice::ReadWrite);
        ds.device()->seek(10);
        ds << qint32(bytes.size());
    }
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(import("second.bru", bytes, brushes, errors), 1);
    EXPECT_TRUE(brushes.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], std::make_pair(QStringLiteral("Main"), QStringLiteral("写入双重画笔形状纹理失败")));
    EXPECT_EQ(imageFileCount(), 0) << imageFiles().join(' ').toStdString();
}

TEST_F(BrushFileHostileTest, NamesThatWouldLeaveTheirFolderRefuseTheRecord)
{
    struct Case {
        const char* what;
        std::function<void(Brush&)> set;
        bool accepted;
    } cases[] = {
        {"plain names", [](Brush& b) { b.set_iconpath("icon1"); b.set_texpath("pt12"); b.set_masktexpath("ps120"); },
         true},
        {"built-in icon key", [](Brush& b) { b.set_iconpath("icons/qb"); }, true},
        {"hex id", [](Brush& b) { b.set_id("0123456789abcdef0123456789abcdef"); }, true},
        {"base64url id with padding", [](Brush& b) { b.set_id("Ab-_Ab-_Ab-_Ab-_Ab-_Ab="); }, true},
        {"id with a parent step", [](Brush& b) { b.set_id("../../outside"); }, false},
        {"id with a separator", [](Brush& b) { b.set_id("a/b"); }, false},
        {"dual id with a parent step", [](Brush& b) { b.set_dualbrushid("../x"); }, false},
        {"icon with a parent step", [](Brush& b) { b.set_iconpath("../evil.png"); }, false},
        {"absolute shape path", [](Brush& b) { b.set_masktexpath("/etc/passwd"); }, false},
        {"drive shape path", [](Brush& b) { b.set_masktexpath("C:/Windows/x.png"); }, false},
        {"texture in a sub-folder", [](Brush& b) { b.set_texpath("sub/x.png"); }, false},
        {"built-in key climbing out", [](Brush& b) { b.set_texpath("pt/../../x"); }, false},
        {"backslash name", [](Brush& b) { b.set_texpath("..\\x"); }, false},
        {"nested dual brush texture", [](Brush& b) { b.mutable_dualbrush()->set_texpath("../../x"); }, false},
        {"nested stroke brush id", [](Brush& b) { b.mutable_strokebrush()->set_id("../y"); }, false},
    };
    for (const Case& c : cases) {
        Brush record = brushRecord("idididididididididid01", c.what);
        c.set(record);
        for (int version : {1, 8}) {
            const QByteArray bytes = version == 1 ? singleBrushFile(serialize(record), {}, {}, {})
                                                  : FileBuilder(8, 1).add(RecordSpec::of(serialize(record))).build();
            BrushList brushes;
            QList<std::pair<QString, QString>> errors;
            const int result = import("names.bru", bytes, brushes, errors);
            BrushListOwner owner{brushes};
            EXPECT_EQ(brushes.size(), c.accepted ? 1 : 0) << c.what << " v" << version;
            EXPECT_EQ(result, c.accepted || version != 1 ? 1 : 0) << c.what << " v" << version;
            if (!c.accepted) {
                ASSERT_EQ(errors.size(), 1) << c.what;
                EXPECT_EQ(errors[0].second, QStringLiteral("解析画笔数据失败")) << c.what;
            }
        }
    }
}

// A file of three brushes with icons, shapes and textures written by the
// program, and one of the single-brush layout; the image folders are left
// empty again.
std::vector<QByteArray> BrushFileHostileTest::validFiles()
{
    writeFile(iconsDir() + "/icon", "icon-bytes");
    writeFile(texturesDir() + "/shape", "shape-bytes-bytes");
    writeFile(texturesDir() + "/tex", "texture-bytes");
    WraperPtr a = makeBrush("AAAAAAAAAAAAAAAAAAAAAA");
    a->brush->set_name("A");
    a->brush->set_iconpath("icon");
    a->brush->set_useshape(true);
    a->brush->set_masktexpath("shape");
    a->brush->set_usetex(true);
    a->brush->set_texpath("tex");
    Brush* dual = a->brush->mutable_dualbrush();
    dual->set_id("dualdualdualdualdualdu");
    dual->set_useshape(true);
    dual->set_masktexpath("shape");
    dual->set_usetex(true);
    dual->set_texpath("tex");
    WraperPtr b = makeBrush("BBBBBBBBBBBBBBBBBBBBBB");
    b->brush->set_name("B");
    b->brush->set_useshape(true);
    b->brush->set_masktexpath("ps120");
    WraperPtr c = makeBrush("CCCCCCCCCCCCCCCCCCCCCC");
    c->brush->set_name("C");
    c->brush->set_usetex(true);
    c->brush->set_texpath("tex");
    QList<BrushWraper*> list{a.get(), b.get(), c.get()};
    const QString source = root() + "/valid.bru";
    EXPECT_TRUE(BrushShareHelper::exportBrushes(list, source, 1));
    const QByteArray valid = readFile(source);
    removeImageFiles();
    return {valid, singleBrushFile(serialize(*a->brush), "icon-bytes", "shape-bytes", "texture-bytes")};
}

// Every truncation of valid files and three changes of every byte: the
// reader answers, hands over only records with safe names, and writes only
// inside its folders. Run under AddressSanitizer as well.
TEST_F(BrushFileHostileTest, TruncatedAndChangedFilesAreReadSafely)
{
    const std::vector<QByteArray> files = validFiles();
    ASSERT_EQ(files.size(), 2u);
    const QByteArray& valid = files[0];
    const QByteArray& single = files[1];
    QStringList expectedEntries = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    expectedEntries << QStringLiteral("mutant.bru");
    expectedEntries.sort();

    QList<QByteArray> mutants;
    for (const QByteArray& source : {valid, single}) {
        for (int n = 0; n < source.size(); ++n)
            mutants << source.left(n);
        for (int i = 0; i < source.size(); ++i) {
            for (char change : {char(0xff), char(0x7f), char(0x00)}) {
                QByteArray m = source;
                m[i] = m[i] == change ? char(m[i] ^ 0x01) : change;
                mutants << m;
            }
        }
        // Truncations with the size field matching, so the reader goes on
        // to the records.
        for (int n = 100; n < source.size(); ++n) {
            QByteArray m = source.left(n);
            QDataStream ds(&m, QIODevice::ReadWrite);
            ds.device()->seek(10);
            ds << qint32(n);
            mutants << m;
        }
    }

    int accepted = 0;
    for (int k = 0; k < mutants.size(); ++k) {
        BrushList brushes;
        QList<std::pair<QString, QString>> errors;
        const int result = import("mutant.bru", mutants[k], brushes, errors);
        BrushListOwner owner{brushes};
        // Both sources have line type 1.
        ASSERT_TRUE(result == -1 || result == 0 || result == 1 || mutants[k].mid(18, 4) != valid.mid(18, 4))
            << "mutant " << k << " result " << result;
        if (brushes.isEmpty() && result != -1 && result != 0) {
            ASSERT_FALSE(errors.isEmpty()) << "mutant " << k;
        }
        for (const Brush* record : brushes)
            expectSafeRecord(*record, "mutant " + std::to_string(k));
        accepted += int(brushes.size());
        removeImageFiles();
        QStringList entries = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        ASSERT_EQ(entries, expectedEntries) << "mutant " << k;
        QFile::remove(root() + "/mutant.bru");
        if (HasFatalFailure())
            return;
    }
    // Byte changes inside images leave most records readable.
    EXPECT_GT(accepted, 0);
}

// Mutants of the same files with huge lengths and counts, repeated,
// removed and moved stretches: each import hands over only records with
// safe names and says why it refused the others.
TEST_F(BrushFileHostileTest, MutantsOfOurOwnFilesGetSafeRecordsOrAClearRefusal)
{
    namespace mutation = orv::test::mutation;
    const std::vector<QByteArray> seeds = validFiles();
    QStringList expectedEntries = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    expectedEntries << QStringLiteral("mutant.bru");
    expectedEntries.sort();
    mutation::Limits limits;
    limits.mutantsPerSeed = 600;
    mutation::run("brush-file", seeds, [&](const QByteArray& bytes) {
        BrushList brushes;
        QList<std::pair<QString, QString>> errors;
        const int result = import("mutant.bru", bytes, brushes, errors);
        BrushListOwner owner{brushes};
        mutation::Answer answer = mutation::Answer::accept();
        for (const Brush* record : brushes)
            expectSafeRecord(*record, "mutant");
        if (brushes.isEmpty()) {
            QStringList reasons;
            for (const auto& [name, reason] : errors)
                reasons << reason;
            answer = result == -1 || result == 0 || !errors.isEmpty() ? mutation::Answer::refuse(reasons.isEmpty() ? QStringLiteral("not a brush file") : reasons.join('\n'))
                                                                     : mutation::Answer::unclear(QStringLiteral("no brush and no reason"));
        }
        removeImageFiles();
        QStringList entries = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        if (entries != expectedEntries)
            answer = mutation::Answer::unclear(QStringLiteral("left %1").arg(entries.join(' ')));
        QFile::remove(root() + "/mutant.bru");
        return answer;
    }, limits);
}

} // namespace
} // namespace orv::test
