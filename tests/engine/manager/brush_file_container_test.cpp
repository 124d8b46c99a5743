// Brush files: writing and reading back, the header and record layouts,
// files hand-made in the older layouts, and every rejection with its message.
#include "brush_file_test_support.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::test {
namespace {

using BrushList = QList<Brush*>;

qint32 int32At(const QByteArray& bytes, int offset)
{
    QDataStream ds(bytes.mid(offset, 4));
    qint32 v = 0;
    ds >> v;
    return v;
}

class BrushFileContainerTest : public BrushFileTest {};

TEST_F(BrushFileContainerTest, ExportedBrushesReadBackWithTheirImages)
{
    const QByteArray iconBytes("icon-bytes-1"), shapeBytes("shape-bytes-22"), texBytes("texture-333");
    const QByteArray dualShapeBytes("dual-shape-4444");
    writeFile(iconsDir() + "/myicon", iconBytes);
    writeFile(texturesDir() + "/myshape", shapeBytes);
    writeFile(texturesDir() + "/mytex", texBytes);
    writeFile(texturesDir() + "/dualshape", dualShapeBytes);

    WraperPtr first = makeBrush("AAAAAAAAAAAAAAAAAAAAAA");
    Brush& a = *first->brush;
    a.set_name("First");
    a.set_pkgid("pkgA");
    a.set_iconpath("myicon");
    a.set_useshape(true);
    a.set_masktexpath("myshape");
    a.set_usetex(true);
    a.set_texpath("mytex");
    Brush* dual = a.mutable_dualbrush();
    dual->set_id("0123456789abcdef0123456789abcdef");
    dual->set_useshape(true);
    dual->set_masktexpath("dualshape");
    dual->set_buildin(true);

    WraperPtr second = makeBrush("BBBBBBBBBBBBBBBBBBBBBB");
    second->brush->set_name("Second");
    second->brush->set_useshape(true);
    second->brush->set_masktexpath("ps120"); // built in: no bytes in the file

    QList<BrushWraper*> list{first.get(), second.get()};
    const QString path = root() + "/two.bru";
    ASSERT_TRUE(BrushShareHelper::exportBrushes(list, path, 1));

    const QByteArray file = readFile(path);
    ASSERT_GE(file.size(), 200);
    EXPECT_EQ(file.left(6), QByteArray("orvbru"));
    EXPECT_EQ(int32At(file, 6), 8);
    EXPECT_EQ(int32At(file, 10), file.size());
    EXPECT_EQ(int32At(file, 14), 2);
    EXPECT_EQ(int32At(file, 18), 1);
    EXPECT_EQ(file.mid(22, 78), QByteArray(78, '\0'));

    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    ASSERT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), 1);
    BrushListOwner owner{brushes};
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(brushes.size(), 2);

    const Brush& r0 = *brushes[0];
    EXPECT_EQ(r0.name(), "First");
    EXPECT_EQ(r0.id(), "AAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(readFile(iconsDir() + "/" + QString::fromStdString(r0.iconpath())), iconBytes);
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::fromStdString(r0.masktexpath())), shapeBytes);
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::fromStdString(r0.texpath())), texBytes);
    EXPECT_TRUE(QString::fromStdString(r0.iconpath()).endsWith("_0"));
    // The dual brush gets a new id; the main record keeps the one from the file.
    ASSERT_TRUE(r0.has_dualbrush());
    EXPECT_EQ(r0.dualbrushid(), "0123456789abcdef0123456789abcdef");
    EXPECT_NE(r0.dualbrush().id(), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(QString::fromStdString(r0.dualbrush().id()).contains(QRegularExpression("^[0-9a-f]{32}$")));
    EXPECT_TRUE(r0.dualbrush().isassistbrush());
    EXPECT_FALSE(r0.dualbrush().buildin());
    EXPECT_EQ(r0.dualbrush().pkgid(), "pkgA");
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::fromStdString(r0.dualbrush().masktexpath())), dualShapeBytes);

    const Brush& r1 = *brushes[1];
    EXPECT_EQ(r1.name(), "Second");
    EXPECT_EQ(r1.masktexpath(), "ps120");
    EXPECT_TRUE(QString::fromStdString(r1.iconpath()).isEmpty());

    // The second record's header: built-in shape, no stored bytes.
    const int start = int32At(file, 100 + 24);
    EXPECT_EQ(int32At(file, start + 0), 1);  // shapeBuiltIn
    EXPECT_EQ(int32At(file, start + 12), -1); // iconLength: the built-in default icon
    EXPECT_EQ(int32At(file, start + 16), -1); // shapeLength
    EXPECT_EQ(int32At(file, start + 24), file.size());
    EXPECT_EQ(file.at(start + 28), '\0');     // no dual brush
}

TEST_F(BrushFileContainerTest, UnusedImagesAreLeftOutOfTheFileButKeptByTheBrush)
{
    writeFile(texturesDir() + "/grain", "grain-bytes");
    WraperPtr brush = makeBrush("CCCCCCCCCCCCCCCCCCCCCC");
    brush->brush->set_usetex(false);
    brush->brush->set_texpath("grain");
    QList<BrushWraper*> list{brush.get()};
    const QString path = root() + "/one.bru";
    ASSERT_TRUE(BrushShareHelper::exportBrushes(list, path, 1));

    const QByteArray file = readFile(path);
    EXPECT_FALSE(file.contains("grain-bytes"));
    EXPECT_EQ(int32At(file, 100 + 20), -1);
    // Exporting does not take the texture away from the brush itself.
    EXPECT_EQ(brush->brush->texpath(), "grain");

    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    ASSERT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), 1);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 1);
    EXPECT_TRUE(brushes[0]->texpath().empty());
}

TEST_F(BrushFileContainerTest, SalixLeafFilesCarryTheStrokeBrush)
{
    writeFile(texturesDir() + "/strokeshape", "stroke-shape");
    WraperPtr brush = makeBrush("DDDDDDDDDDDDDDDDDDDDDD");
    brush->brush->mutable_dualbrush()->set_id("dualdualdualdualdualdu");
    Brush* stroke = brush->brush->mutable_strokebrush();
    stroke->set_id("strokestrokestrokestro");
    stroke->set_useshape(true);
    stroke->set_masktexpath("strokeshape");
    QList<BrushWraper*> list{brush.get()};
    const QString path = root() + "/leaf.lbru";
    ASSERT_TRUE(BrushShareHelper::exportBrushes(list, path, 5));
    EXPECT_EQ(BrushShareHelper::readFileLineType(path), 5);

    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    ASSERT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), 5);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 1);
    const Brush& r = *brushes[0];
    EXPECT_EQ(r.strokebrushid(), "strokestrokestrokestro");
    EXPECT_TRUE(r.strokebrush().isstrokebru());
    EXPECT_NE(r.strokebrush().id(), "strokestrokestrokestro");
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::fromStdString(r.strokebrush().masktexpath())),
              QByteArray("stroke-shape"));
    // The dual brush is not the second brush here: its id stays.
    EXPECT_EQ(r.dualbrush().id(), "dualdualdualdualdualdu");
}

TEST_F(BrushFileContainerTest, AnEmptyExportReadsBackAsNoBrushes)
{
    QList<BrushWraper*> none;
    const QString path = root() + "/empty.bru";
    ASSERT_TRUE(BrushShareHelper::exportBrushes(none, path, 1));
    EXPECT_EQ(QFileInfo(path).size(), 100);
    BrushList brushes;
    QList<std::pair<QString, QString>> errors{{"earlier", "entry"}};
    // The list already holds an entry: no empty-result report then.
    EXPECT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), 1);
    EXPECT_EQ(errors.size(), 1);
    errors.clear();
    EXPECT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), 1);
    EXPECT_TRUE(brushes.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, QStringLiteral("empty"));
    EXPECT_EQ(errors[0].second, QStringLiteral("未解析到任何画笔数据"));
}

TEST_F(BrushFileContainerTest, WholeFileRejections)
{
    const QByteArray good = FileBuilder(8, 1).add(RecordSpec::of(brushBytes("x", "X"))).build();
    const QByteArray leaf = FileBuilder(8, 5).add(RecordSpec::of(brushBytes("x", "X"))).build();
    QByteArray upperMagic = good;
    upperMagic.replace(0, 6, "ORVBRU");
    QByteArray wrongSize = good;
    wrongSize.append('\0');
    const QByteArray v9 = FileBuilder(9, 1).add(RecordSpec::of(brushBytes("x", "X"))).build();
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes; // empty: no file at all
        QString message;
    } cases[] = {
        {"missing file", "missing.bru", {}, "无法打开画笔文件"},
        {"upper-case magic", "upper.bru", upperMagic, "无效的画笔文件头"},
        {"short magic", "short.bru", QByteArray("orv"), "无效的画笔文件头"},
        {"header cut after the magic", "cut.bru", good.left(12), "读取画笔文件头失败"},
        {"salix-leaf content in .bru", "leaf.bru", leaf, "文件名与文件内容不匹配！"},
        {"ordinary content in .lbru", "plain.lbru", good, "文件名与文件内容不匹配！"},
        {"ordinary content in .LBRU", "plain.LBRU", good, "文件名与文件内容不匹配！"},
        {"size differs", "size.bru", wrongSize, "文件大小不匹配"},
        {"version 9", "v9.bru", v9, "不支持的画笔版本"},
    };
    for (const Case& c : cases) {
        const QString path = root() + "/" + c.name;
        if (!c.bytes.isEmpty())
            writeFile(path, c.bytes);
        Brush* kept = new Brush;
        BrushList brushes{kept};
        QList<std::pair<QString, QString>> errors;
        EXPECT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), -1) << c.what;
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_EQ(errors[0].first, QFileInfo(c.name).completeBaseName()) << c.what;
        EXPECT_EQ(errors[0].second, c.message) << c.what;
        EXPECT_EQ(brushes.size(), 1) << c.what;
        EXPECT_EQ(brushes[0], kept) << c.what;
        delete kept;
        EXPECT_EQ(imageFileCount(), 0) << c.what;
    }
    // Upper-case ".LBRU" counts as a salix-leaf file.
    writeFile(root() + "/leaf.LBRU", leaf);
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/leaf.LBRU", brushes, errors), 5);
    BrushListOwner owner{brushes};
    EXPECT_EQ(brushes.size(), 1);
}

TEST_F(BrushFileContainerTest, FilesAbove512MiBAreRefusedUnread)
{
    const QString path = root() + "/huge.bru";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write(FileBuilder(8, 1).build()) == 100);
    // Sparse: no disk space is used.
    ASSERT_TRUE(file.resize(BrushShareHelper::kMaxFileSize + 1));
    file.close();
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].second, QStringLiteral("文件太大，打开文件失败！"));
}

// A file of many tiny records, with an icon byte each when asked.
QByteArray tinyRecordsFile(int count, const QByteArray& brush, bool withIcons)
{
    FileBuilder builder(8, 1);
    RecordSpec spec = RecordSpec::of(brush);
    if (withIcons)
        spec.icon = "i";
    for (int i = 0; i < count; ++i)
        builder.add(spec);
    return builder.build();
}

TEST_F(BrushFileContainerTest, FilesOfMoreBrushesThanTheCapAreRefusedWhole)
{
    const int cap = BrushShareHelper::kMaxBrushRecords;
    const QByteArray brush = serialize(brushRecord("", "t"));
    for (const int count : {cap + 1, 4 * cap}) {
        SCOPED_TRACE(count);
        const QString path = root() + "/many.bru";
        writeFile(path, tinyRecordsFile(count, brush, true));
        Brush* kept = new Brush;
        BrushList brushes{kept};
        QList<std::pair<QString, QString>> errors;
        EXPECT_EQ(BrushShareHelper::importBrushes(path, brushes, errors), -1);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].first, QStringLiteral("many"));
        EXPECT_EQ(errors[0].second, QStringLiteral("画笔数量超过上限：%1").arg(cap));
        EXPECT_EQ(brushes, BrushList{kept});
        delete kept;
        EXPECT_EQ(imageFileCount(), 0);
    }
    // The cap itself is read.
    writeFile(root() + "/cap.bru", tinyRecordsFile(cap, brush, false));
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/cap.bru", brushes, errors), 1);
    EXPECT_EQ(brushes.size(), cap);
    EXPECT_TRUE(errors.isEmpty());
    qDeleteAll(brushes);

    // The writer makes no file the reader would refuse. (Writing the cap
    // itself stages every record through a flushed file: too slow here.)
    QList<BrushWraper*> tooMany;
    for (int i = 0; i <= cap; ++i)
        tooMany << BrushWraper::createNew();
    const QString exported = root() + "/too-many.bru";
    EXPECT_FALSE(BrushShareHelper::exportBrushes(tooMany, exported, 1));
    EXPECT_FALSE(QFileInfo::exists(exported));
    qDeleteAll(tooMany);
}

TEST_F(BrushFileContainerTest, OnlyTheFirstFailuresOfAFileAreListed)
{
    LogCapture log;
    const int listed = BrushShareHelper::kMaxReportsPerFile;
    FileBuilder builder(8, 1);
    for (int i = 0; i < listed + 50; ++i)
        builder.add(RecordSpec::of(QByteArray("\xff\xff\xff", 3)));
    builder.add(RecordSpec::of(brushBytes("last", "Last")));
    writeFile(root() + "/broken.bru", builder.build());
    BrushList brushes;
    QList<std::pair<QString, QString>> errors{{"earlier", "entry"}};
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/broken.bru", brushes, errors), 1);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 1);
    EXPECT_EQ(brushes[0]->name(), "Last");
    EXPECT_EQ(errors.size(), 1 + listed);
    EXPECT_TRUE(log.contains("unlistedErrorCount=50")) << log.text().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("brushIndex=%1 ").arg(listed)));
}

TEST_F(BrushFileContainerTest, OlderMultiBrushVersions)
{
    // Version 5: no second-brush fields are read, so the dual brush keeps
    // its id and its bytes would be ignored.
    Brush withDual = brushRecord("v5brush", "V5");
    withDual.mutable_dualbrush()->set_id("dual5dual5dual5dual5du");
    RecordSpec spec = RecordSpec::of(serialize(withDual));
    spec.icon = "v5-icon";
    const QByteArray v5 = FileBuilder(5, 1).add(spec).build();
    ASSERT_EQ(v5.size(), 100 + 50 + spec.brush.size() + 7);
    // Version 0 is read as the multi-brush layout too.
    const QByteArray v0 = FileBuilder(0, 1).add(RecordSpec::of(brushBytes("v0brush", "V0"))).build();
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("v5.bru"), v5}, std::pair{QStringLiteral("v0.bru"), v0}}) {
        writeFile(root() + "/" + name, bytes);
        BrushList brushes;
        QList<std::pair<QString, QString>> errors;
        EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/" + name, brushes, errors), 1) << name.toStdString();
        BrushListOwner owner{brushes};
        EXPECT_TRUE(errors.isEmpty()) << name.toStdString();
        ASSERT_EQ(brushes.size(), 1) << name.toStdString();
        if (name == "v5.bru") {
            EXPECT_EQ(brushes[0]->dualbrush().id(), "dual5dual5dual5dual5du");
            EXPECT_FALSE(brushes[0]->dualbrush().isassistbrush());
            EXPECT_EQ(readFile(iconsDir() + "/" + QString::fromStdString(brushes[0]->iconpath())),
                      QByteArray("v5-icon"));
        }
    }
}

TEST_F(BrushFileContainerTest, ARecordThatDoesNotParseIsSkipped)
{
    LogCapture log;
    RecordSpec broken = RecordSpec::of(QByteArray("\xff\xff\xff\xff\xff", 5));
    broken.icon = "bytes-of-a-skipped-record";
    const QByteArray bytes = FileBuilder(8, 1)
                                 .add(RecordSpec::of(brushBytes("one", "One")))
                                 .add(broken)
                                 .add(RecordSpec::of(brushBytes("three", "Three")))
                                 .build();
    writeFile(root() + "/three.bru", bytes);
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/three.bru", brushes, errors), 1);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 2);
    EXPECT_EQ(brushes[0]->name(), "One");
    EXPECT_EQ(brushes[1]->name(), "Three");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].second, QStringLiteral("解析画笔数据失败"));
    EXPECT_TRUE(log.contains("branch=v2_parse_brush_data")) << log.text().toStdString();
    EXPECT_TRUE(log.contains("brushIndex=1"));
    EXPECT_EQ(imageFileCount(), 0);
}

TEST_F(BrushFileContainerTest, RecordLayoutFaultsStopTheReadingAndKeepEarlierRecords)
{
    struct Case {
        const char* what;
        std::function<void(RecordSpec&)> breakSecond;
        QString message;
    } cases[] = {
        {"next record less than 50 bytes on", [](RecordSpec& s) { s.nextOverride = NextRelative{10}; },
         "下一画笔位置无效："},
        {"next record past the end", [](RecordSpec& s) { s.nextOverride = NextRelative{100000}; },
         "下一画笔位置无效："},
    };
    for (const Case& c : cases) {
        RecordSpec second = RecordSpec::of(brushBytes("two", "Two"));
        c.breakSecond(second);
        const QByteArray bytes = FileBuilder(8, 1).add(RecordSpec::of(brushBytes("one", "One"))).add(second).build();
        writeFile(root() + "/faults.bru", bytes);
        BrushList brushes;
        QList<std::pair<QString, QString>> errors;
        EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/faults.bru", brushes, errors), 1) << c.what;
        BrushListOwner owner{brushes};
        ASSERT_EQ(brushes.size(), 1) << c.what;
        EXPECT_EQ(brushes[0]->name(), "One");
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_TRUE(errors[0].second.startsWith(c.message)) << c.what << errors[0].second.toStdString();
    }
    // A first record whose header is cut short by the end of the file.
    const QByteArray cut = FileBuilder(8, 1).add(RecordSpec::of(brushBytes("one", "One"))).build().left(130);
    QByteArray fixed = cut;
    {
        QDataStream ds(&fixed, QIODevice::ReadWrite);
        ds.device()->seek(10);
        ds << qint32(fixed.size());
    }
    writeFile(root() + "/cut.bru", fixed);
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/cut.bru", brushes, errors), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].second, QStringLiteral("画笔起始位置无效：100"));
}

TEST_F(BrushFileContainerTest, SingleBrushLayout)
{
    const QByteArray record = brushBytes("v1brush", "V1");
    const QByteArray good = singleBrushFile(record, "ICON", "SHAPE", "TEXTURE");
    writeFile(root() + "/v1.bru", good);
    BrushList brushes;
    QList<std::pair<QString, QString>> errors;
    EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/v1.bru", brushes, errors), 1);
    BrushListOwner owner{brushes};
    ASSERT_EQ(brushes.size(), 1);
    const Brush& r = *brushes[0];
    const qint64 t = QString::fromStdString(r.iconpath()).toLongLong();
    EXPECT_GT(t, 0);
    EXPECT_EQ(r.masktexpath(), r.iconpath());
    EXPECT_EQ(QString::fromStdString(r.texpath()).toLongLong(), t + 1);
    EXPECT_EQ(readFile(iconsDir() + "/" + QString::number(t)), QByteArray("ICON"));
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::number(t)), QByteArray("SHAPE"));
    EXPECT_EQ(readFile(texturesDir() + "/" + QString::number(t + 1)), QByteArray("TEXTURE"));
}

TEST_F(BrushFileContainerTest, SingleBrushLayoutFailures)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString name;
        QString message;
    } cases[] = {
        {"no record bytes", singleBrushFile({}, "ICON", {}, {}), "bad", "解析画笔数据失败"},
        {"record does not parse", singleBrushFile(QByteArray("\xff\xff\xff", 3), {}, {}, {}), "bad",
         "解析画笔数据失败"},
        {"record longer than the file", singleBrushFile(brushBytes("v1", "V1"), {}, {}, {}, 1 << 30), "bad",
         "解析画笔数据失败"},
        {"texture longer than the file", singleBrushFile(brushBytes("v1", "V1"), "ICON", "SHAPE", {}, 0, 1 << 30),
         "V1", "写入画笔纹理失败"},
    };
    for (const Case& c : cases) {
        writeFile(root() + "/bad.bru", c.bytes);
        BrushList brushes;
        QList<std::pair<QString, QString>> errors;
        EXPECT_EQ(BrushShareHelper::importBrushes(root() + "/bad.bru", brushes, errors), 0) << c.what;
        EXPECT_TRUE(brushes.isEmpty()) << c.what;
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_EQ(errors[0].first, c.name) << c.what;
        EXPECT_EQ(errors[0].second, c.message) << c.what;
        // Icon and shape written before the failing texture are removed.
        EXPECT_EQ(imageFileCount(), 0) << c.what;
    }
}

TEST_F(BrushFileContainerTest, ReadFileLineType)
{
    writeFile(root() + "/a.lbru", FileBuilder(8, 4).build());
    writeFile(root() + "/b.bru", QByteArray("ORVBRU") + QByteArray(94, '\0'));
    writeFile(root() + "/c.bru", QByteArray("orvbru\0\0", 8));
    EXPECT_EQ(BrushShareHelper::readFileLineType(root() + "/a.lbru"), 4);
    EXPECT_EQ(BrushShareHelper::readFileLineType(root() + "/b.bru"), 0);
    EXPECT_EQ(BrushShareHelper::readFileLineType(root() + "/c.bru"), 0);
    EXPECT_EQ(BrushShareHelper::readFileLineType(root() + "/missing.bru"), 0);
}

} // namespace
} // namespace orv::test
