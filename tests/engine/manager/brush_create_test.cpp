// Making and removing brushes and packages through the brush manager: new
// packages and brushes with their ids, names, owners and places; deletions
// with their refusals, rows, files and the engine's brush state.
#include "brush_manager_test_support.h"

#include "BrushThumbs.h"
#include "EnginePaths.h"
#include "PaintEngine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

using namespace orv::test::brushmgr;

namespace {

const QString kPenTemplate = QStringLiteral("wWUEESiHR4ipA3h_In6e0A");
const QString kEraserTemplate = QStringLiteral("fvRuCmFvSZ2Hd-QYfDkZQw");

class BrushCreateTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        PaintEngine* engine = PaintEngine::getInstance();
        m_uid = engine->uid;
        m_realName = engine->realName;
        engine->uid = 0;
        engine->realName.clear();
    }
    void TearDown() override
    {
        PaintEngine* engine = PaintEngine::getInstance();
        engine->uid = m_uid;
        engine->realName = m_realName;
        BrushManagerTest::TearDown();
    }

    // The standard library started, plus an empty user package.
    BrushPackageEntity* startWithUserPackage()
    {
        writeStandardLibrary();
        start();
        return static_cast<BrushPackageEntity*>(manager->createNewPkg(QStringLiteral("mine"), false));
    }
    // A ready view whose current tool the test chooses.
    void fakeView(int tool)
    {
        m_tool = tool;
        BrushManager::viewHooks().isViewReady = [] { return true; };
        BrushManager::viewHooks().currentToolId = [this] { return m_tool; };
    }
    BrushWraper* create(IOrvBrush* templ, IOrvBrushPackage* pkg, const QString& name = QStringLiteral("n"),
                        bool save = true, const QString& shape = {})
    {
        return wraper(manager->createNewBrush(templ, pkg, name, shape, save));
    }
    static QStringList ids(const QList<BrushWraper*>& list)
    {
        QStringList out;
        for (BrushWraper* w : list)
            out << idOf(w);
        return out;
    }
    BrushWraper* user(const QString& id) { return manager->findBrushById(id); }
    BrushWraper* preset(const QString& id) { return wraper(manager->getBrushById(id, 0)); }
    static void writeThumb(const QString& id)
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(orv::paths::getBrushThumbPath(brushThumbName(id, BRUSH_TYPE_PEN)), "PNG"));
    }
    static bool thumbExists(const QString& id)
    {
        return QFile::exists(orv::paths::getBrushThumbPath(brushThumbName(id, BRUSH_TYPE_PEN)));
    }

private:
    int m_tool = 2;
    int32_t m_uid = 0;
    QString m_realName;
};

} // namespace

// --- Packages ---

TEST_F(BrushCreateTest, APackageNeedsANameAndStandsTenAfterTheLargestSortIndex)
{
    writeStandardLibrary();
    start();
    const QList<StoredRow> before = snapshot();
    EXPECT_EQ(manager->createNewPkg(QString(), false), nullptr);
    EXPECT_EQ(snapshot(), before);

    auto* first = static_cast<BrushPackageEntity*>(manager->createNewPkg(QStringLiteral("一"), false));
    auto* second = static_cast<BrushPackageEntity*>(manager->createNewPkg(QStringLiteral("二"), true));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The built-in packages stand below 0, so the first user package gets 10.
    EXPECT_EQ(first->sortIndex, 10);
    EXPECT_EQ(second->sortIndex, 20);
    EXPECT_TRUE(isNewId(first->m_id));
    EXPECT_NE(first->m_id, second->m_id);
    EXPECT_EQ(first->folderName, first->m_id);
    EXPECT_EQ(first->version, 1);
    EXPECT_FALSE(first->isBuildin());
    EXPECT_FALSE(first->isSalixLeaf());
    EXPECT_TRUE(second->isSalixLeaf());
    EXPECT_EQ(manager->packages.last(), second);
    std::unique_ptr<BrushPackageEntity> stored(BrushPackageEntity::fromJson(storedPackageJson(second->m_id)));
    EXPECT_EQ(stored->m_name, QStringLiteral("二"));
    EXPECT_EQ(stored->sortIndex, 20);
    EXPECT_TRUE(stored->isSalixLeaf());
}

// --- Brushes ---

TEST_F(BrushCreateTest, WithoutATemplateTheToolChoosesAPlainCopyOfItsPreset)
{
    writeSetting(QString(), kPkgA, 1,
                 {brushJson(kPenTemplate, QStringLiteral("Pen"), 11), brushJson(kEraserTemplate, QStringLiteral("E"), 22)});
    writeSelectionBrush();
    start();
    for (const QString& id : {kPenTemplate, kEraserTemplate}) {
        Brush* b = preset(id)->brush;
        b->set_masktexpath("ps120");
        b->set_useshape(true);
        b->set_texpath("pt104");
        b->set_usetex(true);
        b->set_usedualbrush(true);
        b->mutable_dualbrush()->set_width(3);
        b->set_dualbrushid("dual");
        b->mutable_strokebrush()->set_width(4);
        b->set_strokebrushid("stroke");
        b->set_nousestroke(false);
    }
    struct Case {
        int tool;
        float width;
    };
    for (const Case& c : {Case{3, 22.0f}, Case{2, 11.0f}, Case{13, 11.0f}}) {
        SCOPED_TRACE(c.tool);
        fakeView(c.tool);
        BrushWraper* made = create(nullptr, nullptr, QStringLiteral("新笔"));
        ASSERT_NE(made, nullptr);
        const Brush& r = *made->brush;
        EXPECT_FLOAT_EQ(r.width(), c.width);
        EXPECT_TRUE(isNewId(idOf(made)));
        EXPECT_EQ(QString::fromStdString(r.name()), QStringLiteral("新笔"));
        EXPECT_EQ(QString::fromStdString(r.pkgid()), kPkgA);
        EXPECT_FALSE(r.buildin());
        EXPECT_TRUE(r.masktexpath().empty());
        EXPECT_TRUE(r.texpath().empty());
        EXPECT_FALSE(r.useshape() || r.usetex() || r.usedualbrush());
        EXPECT_FALSE(r.has_dualbrush());
        EXPECT_FALSE(r.has_strokebrush());
        EXPECT_TRUE(r.dualbrushid().empty());
        EXPECT_TRUE(r.strokebrushid().empty());
        EXPECT_TRUE(r.nousestroke());
        // The preset and the user brush are two objects of one record value.
        BrushWraper* p = preset(idOf(made));
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, made);
        EXPECT_EQ(p->brush->SerializeAsString(), r.SerializeAsString());
    }
}

TEST_F(BrushCreateTest, WithoutTheTemplatePresetsTheFirstPresetOfAPackageServes)
{
    writeStandardLibrary();
    start();
    BrushWraper* made = create(nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->brush->width(), 10.0f); // brushA, the first preset
    EXPECT_EQ(QString::fromStdString(made->brush->pkgid()), kPkgA);
}

TEST_F(BrushCreateTest, NoTemplateAndNoPackageGiveNull)
{
    start();
    EXPECT_EQ(manager->createNewBrush(nullptr, nullptr, QStringLiteral("x"), QString(), true), nullptr);
}

TEST_F(BrushCreateTest, AnEmptyNameAndCreatorGetTheirDefaultsAndBothRowsAreStored)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* made = create(user(QStringLiteral("brushB")), pkg, QString());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(QString::fromStdString(made->brush->name()), QStringLiteral("未命名"));
    EXPECT_EQ(QString::fromStdString(made->brush->creator()), QStringLiteral("匿名画师"));
    EXPECT_EQ(QString::fromStdString(made->brush->userid()), QStringLiteral("0"));
    Brush stored;
    ASSERT_TRUE(storedBrush(idOf(made), true, &stored));
    EXPECT_EQ(QString::fromStdString(stored.name()), QStringLiteral("未命名"));
    ASSERT_TRUE(storedBrush(idOf(made), false, &stored));
    EXPECT_EQ(QString::fromStdString(stored.pkgid()), pkg->m_id);
    EXPECT_EQ(pkg->presetBrushes.size(), 1);
    EXPECT_EQ(pkg->userBrushes.first(), made);
}

TEST_F(BrushCreateTest, WithoutSavingNoRowIsWritten)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    const QList<StoredRow> before = snapshot();
    BrushWraper* made = create(user(QStringLiteral("brushA")), nullptr, QStringLiteral("x"), false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(pkg->userBrushes.size(), 0);
    EXPECT_TRUE(manager->packageById(kPkgA)->userBrushes.contains(made));
}

TEST_F(BrushCreateTest, ANewBrushStandsTenAfterTheLargerOfCountAndLargestIndex)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* templ = user(QStringLiteral("brushA"));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(create(templ, pkg), nullptr);
    for (int i = 0; i < 3; ++i)
        pkg->userBrushes.at(i)->brush->set_sortindex(i);
    BrushWraper* made = create(templ, pkg);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->brush->sortindex(), 13);
    // A template of another package leaves the brush at the end.
    EXPECT_EQ(pkg->userBrushes.last(), made);
}

TEST_F(BrushCreateTest, ACopyInTheTemplatesPackageStandsNextToIt)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* x = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("x"));
    BrushWraper* y = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("y"));
    ASSERT_TRUE(x && y);
    BrushWraper* copy = create(x, nullptr, QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ids(pkg->userBrushes), (QStringList{idOf(copy), idOf(x), idOf(y)}));
    // Stored order agrees with the list: indices increase strictly.
    int32_t last = INT32_MIN;
    for (BrushWraper* w : pkg->userBrushes) {
        Brush stored;
        ASSERT_TRUE(storedBrush(idOf(w), false, &stored));
        EXPECT_GT(stored.sortindex(), last);
        last = stored.sortindex();
    }

    // The template preset chosen without a template has its user brush in
    // the list; the new brush stands next to that one.
    BrushWraper* plain = create(nullptr, nullptr, QStringLiteral("plain"));
    ASSERT_NE(plain, nullptr);
    const QStringList order = ids(manager->packageById(kPkgA)->userBrushes);
    EXPECT_EQ(order.indexOf(idOf(plain)) + 1, order.indexOf(QStringLiteral("brushA")));
}

TEST_F(BrushCreateTest, TheOwnerFollowsTheTemplate)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    PaintEngine* engine = PaintEngine::getInstance();
    engine->uid = 7;
    engine->realName = QStringLiteral("ABCDEFGHIJKLM");
    BrushWraper* mine = create(user(QStringLiteral("brushA")), pkg);
    ASSERT_NE(mine, nullptr);

    struct Case {
        const char* what;
        std::string templateUser;
        std::string templateCreator;
        std::string texPath;
        QString userId;
        QString creator;
    };
    const Case cases[] = {
        {"another user's", "99", "Other", "", "99", "Other"},
        {"own", "7", "Old", "", "7", "ABCDEFGHIJ"},
        {"nobody's with an own texture", "", "Other", "12345_0", "", "Other"},
        {"nobody's with a built-in texture", "", "Other", "pt104", "7", "ABCDEFGHIJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mine->brush->set_userid(c.templateUser);
        mine->brush->set_creator(c.templateCreator);
        mine->brush->set_texpath(c.texPath);
        BrushWraper* made = create(mine, pkg);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QString::fromStdString(made->brush->userid()), c.userId);
        EXPECT_EQ(QString::fromStdString(made->brush->creator()), c.creator);
    }
    // A copy of a built-in brush is the current user's.
    BrushWraper* fromBuiltin = create(user(QStringLiteral("brushB")), pkg);
    EXPECT_EQ(QString::fromStdString(fromBuiltin->brush->userid()), QStringLiteral("7"));
    EXPECT_EQ(QString::fromStdString(fromBuiltin->brush->creator()), QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(BrushCreateTest, AShapeImageFileIsCopiedIntoTheTextures)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    const QString picked = root() + QStringLiteral("/picked.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picked, "PNG"));
    BrushWraper* made = create(nullptr, pkg, QStringLiteral("shape"), true, QUrl::fromLocalFile(picked).toString());
    ASSERT_NE(made, nullptr);
    const QString name = QString::fromStdString(made->brush->masktexpath());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(orv::paths::underWorkRoot(QStringLiteral("textures"))).filePath(name)));
    EXPECT_TRUE(made->brush->useshape());
    EXPECT_FALSE(made->brush->reverseshape());
    EXPECT_FALSE(made->brush->shapecolor());
    ASSERT_TRUE(made->brush->has_rgbtoalpha());
    EXPECT_FALSE(made->brush->rgbtoalpha().value());
}

// --- Deleting brushes ---

TEST_F(BrushCreateTest, AListWithABuiltInBrushDeletesNothing)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* made = create(user(QStringLiteral("brushA")), pkg);
    const QList<StoredRow> before = snapshot();
    EXPECT_FALSE(manager->deleteBrushes({made, user(QStringLiteral("brushB"))}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(pkg->userBrushes.size(), 1);
    EXPECT_TRUE(manager->deleteBrushes({}));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BrushCreateTest, DeletedBrushesLeaveListsAndRowsAndStayAllocated)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* keep = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("keep"));
    BrushWraper* gone = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("gone"));
    BrushWraper* gonePreset = preset(idOf(gone));
    const QString id = idOf(gone);
    EXPECT_TRUE(manager->deleteBrushes({gone}));
    EXPECT_EQ(ids(pkg->userBrushes), QStringList{idOf(keep)});
    EXPECT_EQ(ids(pkg->presetBrushes), QStringList{idOf(keep)});
    Brush stored;
    EXPECT_FALSE(storedBrush(id, true, &stored));
    EXPECT_FALSE(storedBrush(id, false, &stored));
    EXPECT_TRUE(storedBrush(idOf(keep), false, &stored));
    EXPECT_TRUE(isBrushWraperRetired(gone));
    EXPECT_TRUE(isBrushWraperRetired(gonePreset));
    EXPECT_EQ(QString::fromStdString(gone->brush->name()), QStringLiteral("gone"));
}

TEST_F(BrushCreateTest, DeletingTheBrushAToolDrawsWithLeavesItAUsableBrush)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* only = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("only"));
    manager->setCurrentBrush(only);
    PaintEngine* engine = PaintEngine::getInstance();
    engine->setBrushWraper(3, only);
    only->prepareForType(BRUSH_TYPE_ERASER);
    ASSERT_EQ(engine->getBrushWraper(0), only);

    EXPECT_TRUE(manager->deleteBrushes({only}));
    for (int key : {0, 3}) {
        SCOPED_TRACE(key);
        BrushWraper* now = engine->getBrushWraper(key);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, only);
        EXPECT_FALSE(isBrushWraperRetired(now));
    }
    Brush* eraser = engine->getBrush(3, BRUSH_TYPE_ERASER);
    ASSERT_NE(eraser, nullptr);
    EXPECT_NE(eraser, only->brush);
    ASSERT_NE(engine->currentBrush, nullptr);
    EXPECT_NE(engine->currentBrush, only);
}

TEST_F(BrushCreateTest, AViewShowingADeletedBrushIsGivenTheNewOne)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushWraper* shown = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("shown"));
    BrushWraper* other = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("other"));
    manager->setCurrentBrush(shown);
    fakeView(2);
    QList<BrushWraper*> told;
    BrushViewHooks& hooks = BrushManager::viewHooks();
    hooks.postToView = [](int, std::function<void()> fn) { fn(); };
    hooks.onCurrentBrushChanged = [&told](BrushWraper* w) { told << w; };

    EXPECT_TRUE(manager->deleteBrushes({other}));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(manager->deleteBrushes({shown}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), PaintEngine::getInstance()->getBrushWraper(0));
    EXPECT_FALSE(isBrushWraperRetired(told.first()));
}

// --- Deleting packages ---

TEST_F(BrushCreateTest, BuiltInPackagesAndPackagesHoldingBuiltInBrushesAreRefused)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    create(user(QStringLiteral("brushA")), pkg);
    ASSERT_TRUE(manager->moveBrush(user(QStringLiteral("brushC")), pkg));
    const QList<StoredRow> before = snapshot();
    const auto packagesBefore = manager->packages;
    EXPECT_FALSE(manager->deletePkg({manager->packageById(kPkgB)}));
    EXPECT_FALSE(manager->deletePkg({pkg}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(manager->packages, packagesBefore);
}

TEST_F(BrushCreateTest, DeletingAPackageRemovesItsRowsAndThumbnailsAndNothingElse)
{
    BrushPackageEntity* pkg = startWithUserPackage();
    BrushPackageEntity* other = static_cast<BrushPackageEntity*>(manager->createNewPkg(QStringLiteral("other"), false));
    BrushWraper* a = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("a"));
    BrushWraper* b = create(user(QStringLiteral("brushA")), pkg, QStringLiteral("b"));
    BrushWraper* kept = create(user(QStringLiteral("brushA")), other, QStringLiteral("kept"));
    // A texture file the package's brush shares with a kept one.
    const QString texture = QDir(orv::paths::underWorkRoot(QStringLiteral("textures"))).filePath(QStringLiteral("shared"));
    QFile tex(texture);
    ASSERT_TRUE(tex.open(QIODevice::WriteOnly));
    tex.write("x");
    tex.close();
    a->brush->set_texpath("shared");
    kept->brush->set_texpath("shared");
    for (BrushWraper* w : {a, b, kept})
        writeThumb(idOf(w));
    writeThumb(QStringLiteral("brushA"));

    QList<StoredRow> expected;
    const QStringList goneIds = {pkg->m_id, idOf(a), idOf(b)};
    for (const StoredRow& row : snapshot()) {
        if (!goneIds.contains(row.id))
            expected << row;
    }
    const QString pkgId = pkg->m_id;
    EXPECT_TRUE(manager->deletePkg({pkg}));
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(manager->packageById(pkgId), nullptr);
    EXPECT_FALSE(manager->getPackageList().contains(pkg));
    EXPECT_FALSE(thumbExists(idOf(a)));
    EXPECT_FALSE(thumbExists(idOf(b)));
    EXPECT_TRUE(thumbExists(idOf(kept)));
    EXPECT_TRUE(thumbExists(QStringLiteral("brushA")));
    EXPECT_TRUE(QFile::exists(texture));
    EXPECT_EQ(manager->findBrushById(idOf(kept)), kept);
    // The host may still hold the package it asked to delete.
    EXPECT_EQ(pkg->name(), QStringLiteral("mine"));
}
