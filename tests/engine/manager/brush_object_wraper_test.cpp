// The brush object: per-type values, stored forms, retired objects, plain
// settings and the paths of its images.
#include "brush_object_test_support.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace orv::test {
namespace {

using Diff = BrushDiffs::BrushDiff;

// The seven per-type values of one slot, in table order.
struct Slot {
    float width, opacity, spacing, flow, wScale, wMaxScale, maxWidth;
};

Slot penSlot(const Diff& d)
{
    return {d.brushwidth(), d.brushopacity(), d.brushspacing(), d.brushflow(),
            d.brushwscale(), d.brushwmaxscale(), d.brushmaxwidth()};
}
Slot eraserSlot(const Diff& d)
{
    return {d.eraserwidth(), d.eraseropacity(), d.eraserspacing(), d.eraserflow(),
            d.eraserwscale(), d.eraserwmaxscale(), d.erasermaxwidth()};
}
Slot smearSlot(const Diff& d)
{
    return {d.smearwidth(), d.smearopacity(), d.smearspacing(), d.smearflow(),
            d.smearwscale(), d.smearwmaxscale(), d.smearmaxwidth()};
}
Slot recordValues(const Brush& b)
{
    return {b.width(), b.alpha(), b.spacing(), b.brushflow(), b.bruwscale(), b.bruwmaxscale(), b.maxwidth()};
}

void expectSlot(const Slot& actual, const Slot& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.opacity, expected.opacity) << what;
    EXPECT_FLOAT_EQ(actual.spacing, expected.spacing) << what;
    EXPECT_FLOAT_EQ(actual.flow, expected.flow) << what;
    EXPECT_FLOAT_EQ(actual.wScale, expected.wScale) << what;
    EXPECT_FLOAT_EQ(actual.wMaxScale, expected.wMaxScale) << what;
    EXPECT_FLOAT_EQ(actual.maxWidth, expected.maxWidth) << what;
}

// Puts distinct values of a tool into the record.
void setValues(Brush& b, float base)
{
    b.set_width(base);
    b.set_alpha(base / 100.0f);
    b.set_spacing(base / 1000.0f);
    b.set_brushflow(base / 200.0f);
    b.set_bruwscale(base / 400.0f);
    b.set_bruwmaxscale(base / 10.0f);
    b.set_maxwidth(base * 10.0f);
}

Slot valuesOf(float base)
{
    Brush b;
    setValues(b, base);
    return recordValues(b);
}

using BrushObjectTypes = BrushObjectTest;

TEST_F(BrushObjectTypes, FirstStoreCreatesAllSlotsThenOverwritesItsOwn)
{
    auto w = makeBrush("types-1");
    setValues(*w->brush, 20.0f);
    const QByteArray params = w->toBrushBytes();
    WraperPtr loaded(BrushWraper::fromBytes(params, QByteArray()));
    ASSERT_EQ(loaded->diff, nullptr);

    setValues(*loaded->brush, 50.0f);
    loaded->storeTypeValues(BRUSH_TYPE_ERASER);
    ASSERT_NE(loaded->diff, nullptr);
    // The diff was created from the record as it stood (50), then the
    // eraser slot was written with the same values.
    expectSlot(penSlot(*loaded->diff), valuesOf(50.0f), "pen");
    expectSlot(eraserSlot(*loaded->diff), valuesOf(50.0f), "eraser");
    expectSlot(smearSlot(*loaded->diff), valuesOf(50.0f), "smear");
}

TEST_F(BrushObjectTypes, EachTypeKeepsItsOwnValues)
{
    auto w = makeBrush("types-2");
    setValues(*w->brush, 20.0f);
    w->prepareForType(BRUSH_TYPE_PEN);
    w->storeTypeValues(BRUSH_TYPE_PEN);
    setValues(*w->brush, 50.0f);
    w->storeTypeValues(BRUSH_TYPE_ERASER);
    setValues(*w->brush, 70.0f);
    w->storeTypeValues(BRUSH_TYPE_SMEAR);

    w->prepareForType(BRUSH_TYPE_ERASER);
    expectSlot(recordValues(*w->brush), valuesOf(50.0f), "eraser");
    EXPECT_TRUE(w->brush->eraser());
    EXPECT_EQ(w->brushType, BRUSH_TYPE_ERASER);

    w->prepareForType(BRUSH_TYPE_PEN);
    expectSlot(recordValues(*w->brush), valuesOf(20.0f), "pen");
    EXPECT_FALSE(w->brush->eraser());

    w->prepareForType(BRUSH_TYPE_SMEAR);
    expectSlot(recordValues(*w->brush), valuesOf(70.0f), "smear");
    w->prepareForType(BRUSH_TYPE_LEAF);
    expectSlot(recordValues(*w->brush), valuesOf(20.0f), "salix leaf reads the pen slot");

    EXPECT_FLOAT_EQ(w->getTypeWidth(BRUSH_TYPE_ERASER), 50.0f);
    EXPECT_FLOAT_EQ(w->getTypeWidth(BRUSH_TYPE_SMEAR), 70.0f);
    EXPECT_FLOAT_EQ(w->getTypeWidth(BRUSH_TYPE_PEN), 20.0f);
    EXPECT_FLOAT_EQ(w->getTypeWidth(BRUSH_TYPE_LEAF_ERASE), 20.0f);
}

TEST_F(BrushObjectTypes, SalixEraseWritesEraserSlotButReadsNothing)
{
    auto w = makeBrush("types-3");
    setValues(*w->brush, 20.0f);
    w->ensureDiff();
    w->brush->set_eraser(true);
    setValues(*w->brush, 33.0f);
    w->prepareForType(BRUSH_TYPE_LEAF_ERASE);
    EXPECT_EQ(w->brushType, BRUSH_TYPE_LEAF_ERASE);
    EXPECT_FALSE(w->brush->eraser());
    expectSlot(recordValues(*w->brush), valuesOf(33.0f), "values left as they were");

    w->storeTypeValues(BRUSH_TYPE_LEAF_ERASE);
    expectSlot(eraserSlot(*w->diff), valuesOf(33.0f), "eraser slot written");
    expectSlot(penSlot(*w->diff), valuesOf(20.0f), "pen slot untouched");
}

TEST_F(BrushObjectTypes, TypeNoneOnlyCreatesDiffAndSetsFlags)
{
    auto w = makeBrush("types-4");
    w->brush->set_eraser(true);
    const Slot before = recordValues(*w->brush);
    w->prepareForType(BRUSH_TYPE_NONE);
    EXPECT_EQ(w->brushType, BRUSH_TYPE_NONE);
    EXPECT_FALSE(w->brush->eraser());
    ASSERT_NE(w->diff, nullptr);
    expectSlot(recordValues(*w->brush), before, "record unchanged");
    expectSlot(smearSlot(*w->diff), before, "slots filled from the record");
}

TEST_F(BrushObjectTypes, ApplyTypeValuesWritesATargetCopy)
{
    auto w = makeBrush("types-5");
    setValues(*w->brush, 20.0f);
    w->storeTypeValues(BRUSH_TYPE_PEN);
    setValues(*w->brush, 60.0f);
    w->storeTypeValues(BRUSH_TYPE_SMEAR);

    struct Case {
        int type;
        float expectedBase; // 0: target untouched, null result
    };
    for (const Case& c : {Case{BRUSH_TYPE_PEN, 20.0f}, Case{BRUSH_TYPE_SMEAR, 60.0f}, Case{BRUSH_TYPE_LEAF, 20.0f},
                          Case{BRUSH_TYPE_NONE, 0.0f}, Case{BRUSH_TYPE_LEAF_ERASE, 0.0f}}) {
        Brush target;
        setValues(target, 5.0f);
        BrushDiffs_BrushDiff* result = w->applyTypeValuesTo(target, c.type);
        if (c.expectedBase == 0.0f) {
            EXPECT_EQ(result, nullptr) << c.type;
            expectSlot(recordValues(target), valuesOf(5.0f), "untouched");
        } else {
            EXPECT_EQ(result, w->diff) << c.type;
            expectSlot(recordValues(target), valuesOf(c.expectedBase), "applied");
        }
    }
    // The object's own record keeps what it held.
    expectSlot(recordValues(*w->brush), valuesOf(60.0f), "own record");
}

TEST_F(BrushObjectTypes, PerTypeValuesSurviveByteFormsAndTheDatabase)
{
    auto w = makeBrush("types-db-1");
    w->brush->set_pkgid("pkg-a");
    setValues(*w->brush, 20.0f);
    w->storeTypeValues(BRUSH_TYPE_PEN);
    setValues(*w->brush, 50.0f);
    w->storeTypeValues(BRUSH_TYPE_ERASER);
    setValues(*w->brush, 70.0f);
    w->storeTypeValues(BRUSH_TYPE_SMEAR);

    EXPECT_EQ(w->toBrushBytes().size(), qsizetype(w->brush->ByteSizeLong()));

    Database* db = Database::getInstance();
    db->onInit();
    ASSERT_TRUE(db->addOrUpdateUserBrushData(QStringLiteral("types-db-1"), w->getPackageId(), w->toBrushBytes(),
                                             w->toDiffBytes()));
    QList<Database::BrushRow> users, presets;
    db->getBrushRows(users, presets);
    ASSERT_EQ(users.size(), 1);
    WraperPtr loaded(BrushWraper::fromBytes(users[0].params, users[0].diff));
    ASSERT_NE(loaded->diff, nullptr);
    EXPECT_EQ(loaded->getPackageId(), QStringLiteral("pkg-a"));

    for (auto [type, base] : {std::pair{BRUSH_TYPE_ERASER, 50.0f}, std::pair{BRUSH_TYPE_PEN, 20.0f},
                              std::pair{BRUSH_TYPE_SMEAR, 70.0f}, std::pair{BRUSH_TYPE_LEAF, 20.0f}}) {
        loaded->prepareForType(type);
        expectSlot(recordValues(*loaded->brush), valuesOf(base), "after the database");
    }
}

TEST_F(BrushObjectTypes, NoDiffGivesEmptyDiffBytes)
{
    auto w = makeBrush("types-6");
    EXPECT_TRUE(w->toDiffBytes().isEmpty());
    w->ensureDiff();
    EXPECT_FALSE(w->toDiffBytes().isEmpty());
}

using BrushObjectBytes = BrushObjectTest;

TEST_F(BrushObjectBytes, RecordsThatDoNotParseGiveAClearError)
{
    auto good = makeBrush("bytes-1");
    good->brush->set_name("kept name");
    good->ensureDiff();
    const QByteArray params = good->toBrushBytes();

    struct Case {
        const char* name;
        QByteArray params;
        QByteArray diff;
        bool expectError;
    };
    const QByteArray garbage("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11);
    const Case cases[] = {
        {"whole record", params, good->toDiffBytes(), false},
        {"garbage record", garbage, QByteArray(), true},
        {"truncated record", params.left(params.size() - 3), QByteArray(), true},
        {"garbage per-type values", params, garbage, true},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("untouched");
        WraperPtr w(BrushWraper::fromBytes(c.params, c.diff, &error));
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_NE(w->brush, nullptr) << c.name;
        EXPECT_EQ(!error.isEmpty(), c.expectError) << c.name << " " << error.toStdString();
    }
    // The fields read before the damage stay.
    QString error;
    WraperPtr truncated(BrushWraper::fromBytes(params.left(params.size() - 3), QByteArray(), &error));
    EXPECT_EQ(truncated->brush->id(), "bytes-1");
}

TEST_F(BrushObjectBytes, NestedRecordsGetBorrowedWrappers)
{
    auto w = makeBrush("bytes-2");
    w->brush->mutable_dualbrush()->set_id("dual");
    w->brush->mutable_strokebrush()->set_id("stroke");
    WraperPtr loaded(BrushWraper::fromBytes(w->toBrushBytes(), QByteArray()));
    ASSERT_NE(loaded->assistWraper, nullptr);
    ASSERT_NE(loaded->strokeWraper, nullptr);
    EXPECT_TRUE(loaded->assistWraper->borrowed);
    EXPECT_TRUE(loaded->strokeWraper->borrowed);
    EXPECT_EQ(loaded->assistWraper->brush, loaded->brush->mutable_dualbrush());
    EXPECT_EQ(loaded->strokeWraper->brush, loaded->brush->mutable_strokebrush());
    // The owner link comes with the first refresh.
    EXPECT_EQ(loaded->assistWraper->ownerWraper, nullptr);
    EXPECT_EQ(loaded->getAssistBrush(), loaded->assistWraper);
    EXPECT_EQ(loaded->assistWraper->ownerWraper, loaded.get());
    EXPECT_EQ(loaded->getStrokeBrush(), loaded->strokeWraper);
}

TEST_F(BrushObjectBytes, CreateNewHasAFreshHexId)
{
    WraperPtr a(BrushWraper::createNew());
    WraperPtr b(BrushWraper::createNew());
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString idA = QString::fromStdString(a->brush->id());
    EXPECT_TRUE(hex.match(idA).hasMatch()) << idA.toStdString();
    EXPECT_NE(a->brush->id(), b->brush->id());
    EXPECT_FALSE(a->borrowed);
    EXPECT_EQ(a->brushType, BRUSH_TYPE_PEN);
}

TEST_F(BrushObjectBytes, BorrowedRecordOutlivesItsWrapper)
{
    Brush record;
    record.set_id("borrowed");
    {
        WraperPtr w(BrushWraper::wrap(&record, true));
        EXPECT_EQ(w->brush, &record);
    }
    // Still ours: reading it after the wrapper went must be fine (ASan).
    EXPECT_EQ(record.id(), "borrowed");
}

TEST_F(BrushObjectBytes, RetiredObjectsStayAliveUntilReleased)
{
    BrushWraper* retiredOne = makeBrush("retired-1").release();
    retireBrushWraper(retiredOne);
    EXPECT_TRUE(isBrushWraperRetired(retiredOne));
    EXPECT_EQ(retiredOne->brush->id(), "retired-1");
    releaseBrushWraper(retiredOne);

    BrushWraper* neverRetired = makeBrush("retired-2").release();
    EXPECT_FALSE(isBrushWraperRetired(neverRetired));
    releaseBrushWraper(neverRetired); // deletes it (LeakSanitizer would see otherwise)
    releaseBrushWraper(nullptr);
    retireBrushWraper(nullptr);
}

TEST_F(BrushObjectBytes, PlainSettingsKeepOtherFields)
{
    auto w = makeBrush("plain-1");
    Brush& b = *w->brush;
    b.set_name("keep");
    b.set_color(0x11223344);
    b.set_eraser(true);
    b.set_useshape(true);
    b.set_masktexpath("ps3");
    b.set_hardness(0.7f);
    b.set_depth(3);
    b.set_usedualbrush(true);
    b.set_dualbrushid("d");
    b.mutable_dualbrush()->set_id("d");
    BrushWraper* assist = w->getAssistBrush();
    ASSERT_NE(assist, nullptr);

    w->resetToPlainBrush();
    EXPECT_EQ(b.name(), "keep");
    EXPECT_EQ(b.color(), 0x11223344);
    EXPECT_TRUE(b.id().empty());
    EXPECT_TRUE(b.masktexpath().empty());
    EXPECT_TRUE(b.dualbrushid().empty());
    EXPECT_FALSE(b.has_dualbrush());
    EXPECT_FALSE(b.eraser());
    EXPECT_FALSE(b.useshape());
    EXPECT_FALSE(b.usedualbrush());
    EXPECT_TRUE(b.rotflowfinger());
    EXPECT_TRUE(b.isvisible());
    EXPECT_FLOAT_EQ(b.width(), 3.0f);
    EXPECT_FLOAT_EQ(b.spacing(), 0.08f);
    EXPECT_FLOAT_EQ(b.hardness(), 0.0f);
    EXPECT_EQ(b.depth(), 100);
    // The assist object no longer points into the freed dual record.
    EXPECT_EQ(w->getAssistBrush(), nullptr);
    EXPECT_EQ(assist->brush, nullptr);
}

using BrushObjectPaths = BrushObjectTest;

TEST_F(BrushObjectPaths, IconTextureAndShapeNamesStayInTheirFolders)
{
    struct Case {
        const char* stored;
        const char* expected; // "@" stands for the folder of the field
    };
    const Case iconCases[] = {
        {"", ":/orveng/brushpkgs/pkg0/icons/qb.png"},
        {"icons/x", ":/orveng/brushpkgs/pkg0/icons/x.png"},
        {"psa", ":/orveng/tex/shape/a.png"},
        {":/orveng/other/y.png", ":/orveng/other/y.png"},
        {"qrc:/orveng/other/y.png", ":/orveng/other/y.png"},
        {"myicon", "@/myicon"},
        {"../secret", ""},
        {"a/../../secret", ""},
        {"..", ""},
        {"/etc/passwd", ""},
        {"file:///etc/passwd", ""},
        {"%2e%2e/secret", ""},
    };
    for (const Case& c : iconCases) {
        auto w = makeBrush("paths-1");
        w->brush->set_iconpath(c.stored);
        const QString expected = QString::fromUtf8(c.expected).replace(QLatin1Char('@'), iconsDir());
        EXPECT_EQ(w->getBrushIconPath(), expected) << c.stored;
        EXPECT_EQ(w->getString(QStringLiteral("iconPath")), expected) << c.stored;
    }

    const Case textureCases[] = {
        {"", ""},
        {"pt12", ":/orveng/tex/texture/12.jpg"},
        {"ps7", ":/orveng/tex/shape/7.png"},
        {"textures/paper", ":/orveng/brushpkgs/pkg0/textures/paper.png"},
        {"1700000000000", "@/1700000000000"},
        {"../../escape", ""},
        {"sub/../../escape", ""},
        {"/tmp/elsewhere.png", ""},
        {"file:///tmp/elsewhere.png", ""},
    };
    for (const Case& c : textureCases) {
        auto w = makeBrush("paths-2");
        w->brush->set_texpath(c.stored);
        w->brush->set_masktexpath(c.stored);
        const QString expected = QString::fromUtf8(c.expected).replace(QLatin1Char('@'), texturesDir());
        EXPECT_EQ(getBrushTexturePath(w->brush), expected) << c.stored;
        EXPECT_EQ(getBrushMaskTexturePath(w->brush), expected) << c.stored;
        EXPECT_EQ(w->getString(QStringLiteral("texPath")), expected) << c.stored;
        EXPECT_EQ(w->getString(QStringLiteral("maskTexPath")), expected) << c.stored;
    }
    EXPECT_TRUE(getBrushTexturePath(nullptr).isEmpty());
}

QStringList textureFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files);
}

TEST_F(BrushObjectPaths, PickedImageIsCopiedAsPngNamedByDigits)
{
    QImage image(2048, 1024, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString picked = root() + QStringLiteral("/picked.jpg.png");
    ASSERT_TRUE(image.save(picked, "PNG"));

    auto w = makeBrush("pick-1");
    w->setTexturePath(QStringLiteral("file://") + picked);
    const QString name = QString::fromStdString(w->brush->texpath());
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    ASSERT_TRUE(digits.match(name).hasMatch()) << name.toStdString();
    const QString copy = texturesDir() + QLatin1Char('/') + name;
    QImageReader reader(copy);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), QSize(1024, 512));

    // A second pick in the same millisecond still gets a file of its own.
    w->setMaskTexturePath(picked);
    const QString second = QString::fromStdString(w->brush->masktexpath());
    EXPECT_TRUE(digits.match(second).hasMatch());
    EXPECT_NE(second, name);
    EXPECT_EQ(textureFiles(texturesDir()).size(), 2);
    EXPECT_EQ(getBrushMaskTexturePath(w->brush), texturesDir() + QLatin1Char('/') + second);
}

TEST_F(BrushObjectPaths, PickedPathsThatAreNoImageFileChangeNothing)
{
    QFile notImage(root() + QStringLiteral("/not-image.png"));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("definitely not an image");
    notImage.close();

    struct Case {
        const char* what;
        QString path;
        const char* expected;
    };
    const Case cases[] = {
        {"missing file", root() + QStringLiteral("/missing.png"), "pt1"},
        {"relative path", QStringLiteral("relative/picked.png"), "pt1"},
        {"not an image", notImage.fileName(), "pt1"},
        {"folder", root(), "pt1"},
        {"resource path", QStringLiteral(":/orveng/tex/shape/a.png"), "psa"},
        {"resource url", QStringLiteral("qrc:/orveng/tex/texture/7.jpg"), "pt7"},
        {"asset name", QStringLiteral("icons/star"), "icons/star"},
        {"empty clears", QString(), ""},
    };
    for (const Case& c : cases) {
        auto w = makeBrush("pick-2");
        w->brush->set_texpath("pt1");
        w->setTexturePath(c.path);
        EXPECT_EQ(w->brush->texpath(), c.expected) << c.what;
    }
    EXPECT_TRUE(textureFiles(texturesDir()).isEmpty());
}

} // namespace
} // namespace orv::test
