// The view's links with the engine's own brush library installed, in a real
// view made by the engine's factory: the runtime brushes, each tool's current
// brush at a press, the pen preview's brush, the brush thumbnails drawn
// with the type's own values and the spacing conversion of shape brushes
// when a view is built. The library holds one package built here.
#include "BrushLibraryService.h"
#include "BrushManager.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvBrushPreview.h"
#include "OrvGLView.h"
#include "RenderAssist.h"
#include "OrvGLView_brushHooks.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "paint_host_item.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_test_support.h"

#include "BrushModel.pb.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

BrushWraper* libraryBrush(const char* id, float alpha)
{
    BrushWraper* w = BrushWraper::createNew();
    *w->brush = orv::test::roundBrush(6);
    w->brush->set_id(id);
    w->brush->set_alpha(alpha);
    w->ensureDiff();
    for (int type = BRUSH_TYPE_PEN; type <= BRUSH_TYPE_LEAF; ++type)
        w->storeTypeValues(type);
    return w;
}

// Sum of the alpha bytes of an image.
int64_t alphaSum(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    int64_t sum = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            sum += row[x * 4 + 3];
    }
    return sum;
}

class BrushLibraryEngineTest : public orv::test::PaintInterfaceTest {
protected:
    static constexpr int kW = 48;
    static constexpr int kH = 32;

    void SetUp() override
    {
        QuickTest::SetUp();
        m_saved = engineServices();
        m_savedInstaller = orv::view::brushHookInstaller();
        m_savedPreview = OrvBrushPreview::links();
        PaintEngine* engine = PaintEngine::getInstance();
        m_savedCurrent = engine->currentBrush;

        manager = std::make_unique<BrushManager>();
        pen = libraryBrush("engine-pen", 1.0f);
        eraser = libraryBrush("engine-eraser", 1.0f);
        package.userBrushes << pen;
        package.userEraserBrushes << eraser;
        manager->packages << &package;
        library = std::make_unique<BrushLibraryService>(manager.get());
        engineServices().brushManager = [this]() -> IOrvBrushManager* { return manager.get(); };
        engineServices().brushLibrary = [this]() -> BrushLibrary* { return library.get(); };
        orv::view::brushHookInstaller() = [](BrushViewHooks, std::function<void(const QString&)>) {};
        // A fresh process has no preview links before its first view.
        OrvBrushPreview::links().lastSetBrush = nullptr;
        OrvBrushPreview::links().managerStrokeBrush = nullptr;

        ASSERT_TRUE(startView(&host));
        view = static_cast<OrvPaintView*>(paint);
        openDraft();
        engine->brushByKey.clear();
        engine->currentBrush = nullptr;
    }
    void TearDown() override
    {
        if (glView)
            stopView();
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->currentBrush = m_savedCurrent;
        OrvBrushPreview::links() = m_savedPreview;
        orv::view::brushHookInstaller() = m_savedInstaller;
        engineServices() = m_saved;
        manager->packages.clear();
        delete pen;
        delete eraser;
        QuickTest::TearDown();
    }

    void openDraft()
    {
        ASSERT_TRUE(onRender([&] { orv::test::openBrushDraft(view, kW, kH, draft); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isReadyAndInited(); }, kViewWaitMs));
    }

    // The active layer's pixels, read back from its canvas.
    QByteArray layerPixels()
    {
        QByteArray bytes(kW * kH * 4, 0);
        orv::test::runOnRenderThread(view, [&] {
            LayerOrGroupItem* item = view->context->layerManager->getActiveItem(0);
            ASSERT_NE(item, nullptr);
            item->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
        });
        return bytes;
    }
    // The view's thumbnail of the brush for a type, as delivered to the host.
    QImage thumbnail(BrushWraper* wrapper, int type, const QString& key)
    {
        auto image = std::make_shared<QImage>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        const bool asked = onRender([&] {
            view->asyncGenBrushThumb(wrapper, type, key, [image, done](const QImage& made) {
                *image = made;
                *done = true;
            });
        });
        if (!asked || !QTest::qWaitFor([&] { return done->load(); }, kViewWaitMs))
            return {};
        return *image;
    }

    orv::test::RecordingCallback host;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
    std::unique_ptr<BrushManager> manager;
    std::unique_ptr<BrushLibraryService> library;
    BrushPackageEntity package;
    BrushWraper* pen = nullptr;
    BrushWraper* eraser = nullptr;

private:
    EngineServices m_saved;
    orv::view::BrushHookInstaller m_savedInstaller;
    BrushPreviewLinks m_savedPreview;
    BrushWraper* m_savedCurrent = nullptr;
};

TEST_F(BrushLibraryEngineTest, TheRuntimeBrushesComeFromTheBrushManager)
{
    manager->antiAliasBrush->brush->set_isvisible(true);
    Brush* outline = manager->selectionBrush->brush->mutable_strokebrush();
    outline->set_width(3);
    bool checked = false;
    ASSERT_TRUE(onRender([&] {
        EXPECT_EQ(orv::view::engineBrushManager(), manager.get());
        EXPECT_EQ(view->selectionBrushSource(), manager->selectionBrush);
        view->aaBrushHider();
        EXPECT_FALSE(manager->antiAliasBrush->brush->isvisible());
        EXPECT_EQ(OrvBrushPreview::links().managerStrokeBrush(), outline);
        checked = true;
    }));
    EXPECT_TRUE(checked);
    // Without a stroke brush of the selection brush there is no outline brush.
    manager->selectionBrush->brush->clear_strokebrush();
    ASSERT_TRUE(onRender([&] { EXPECT_EQ(OrvBrushPreview::links().managerStrokeBrush(), nullptr); }));
}

// The selection settings reach the library's selection brush: the host
// reads there whether a selection stroke adds to the selection.
TEST_F(BrushLibraryEngineTest, TheSelectionSettingsTellTheLibraryWhetherItsBrushAdds)
{
    view->setCurrentToolId(TOOL_ID_Select);
    view->beginSelectArea();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool on = false;
        onRender([&] { on = view->getRenderAssist(0)->mode == RenderAssist::ModeLayerSelection; });
        return on;
    }, kViewWaitMs));
    for (bool additive : {true, false, true}) {
        SCOPED_TRACE(additive);
        view->setSelectAreaParams(SelectType(1), additive);
        ASSERT_TRUE(settle());
        EXPECT_EQ(manager->selectionBrushAdditive.load(), additive);
    }
}

TEST_F(BrushLibraryEngineTest, EachToolTakesTheSelectedBrushOfItsKindElseTheDefault)
{
    struct Case {
        BrushWraper** selected; // null: nothing selected yet
        int selectedType;
        int askedType;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, 0, BRUSH_TYPE_PEN, "engine-pen"},
        {nullptr, 0, BRUSH_TYPE_ERASER, "engine-eraser"},
        {&pen, BRUSH_TYPE_PEN, BRUSH_TYPE_PEN, "engine-pen"},
        {&pen, BRUSH_TYPE_LEAF, BRUSH_TYPE_PEN, "engine-pen"},
        // The pen's eraser end takes the eraser, not the selected pen.
        {&pen, BRUSH_TYPE_PEN, BRUSH_TYPE_ERASER, "engine-eraser"},
        {&eraser, BRUSH_TYPE_ERASER, BRUSH_TYPE_ERASER, "engine-eraser"},
        {&eraser, BRUSH_TYPE_ERASER, BRUSH_TYPE_PEN, "engine-pen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " asked " + std::to_string(c.askedType));
        ASSERT_TRUE(onRender([&] {
            PaintEngine::getInstance()->currentBrush = c.selected ? *c.selected : nullptr;
            if (c.selected)
                (*c.selected)->brushType = c.selectedType;
            const QString id = view->toolBrushLookup.currentId(c.askedType);
            EXPECT_EQ(id, QString::fromLatin1(c.expected));
            BrushWraper* found = view->toolBrushLookup.byId(id, c.askedType);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(QString::fromStdString(found->brush->id()), QString::fromLatin1(c.expected));
            EXPECT_EQ(found->brushType, c.askedType);
        }));
    }
    manager->liquefyBrush->brush->set_id("_runtime_inner_liquefy_brush");
    ASSERT_TRUE(onRender([&] {
        EXPECT_EQ(view->toolBrushLookup.byId(QStringLiteral("no-such-brush"), 1), nullptr);
        // The liquefy tool's brush is the manager's runtime brush.
        EXPECT_EQ(view->toolBrushLookup.byId(QStringLiteral("_runtime_inner_liquefy_brush"), 0),
                  manager->liquefyBrush);
        EXPECT_EQ(view->toolBrushLookup.byId(QStringLiteral("_runtime_inner_other"), 0), nullptr);
    }));
}

TEST_F(BrushLibraryEngineTest, APressDrawsWithTheSelectedBrushAndThePreviewShowsIt)
{
    pen->changeTime = 4321;
    ASSERT_TRUE(onRender([&] {
        PaintEngine::getInstance()->currentBrush = pen;
        pen->brushType = BRUSH_TYPE_PEN;
        orv::test::penStrokeOn(view, 8, 40, 16, 6);
    }));
    EXPECT_EQ(PaintEngine::getInstance()->brushByKey[0], pen);
    bool checked = false;
    ASSERT_TRUE(onRender([&] {
        const PreviewBrush shown = OrvBrushPreview::links().lastSetBrush();
        EXPECT_EQ(shown.brush, pen->brush);
        EXPECT_EQ(shown.changedMs, 4321);
        EXPECT_EQ(shown.brushType, BRUSH_TYPE_PEN);
        checked = true;
    }));
    EXPECT_TRUE(checked);
}

TEST_F(BrushLibraryEngineTest, AThumbnailIsDrawnWithTheTypesOwnValues)
{
    // The eraser keeps a faint opacity of its own; the record holds the pen's.
    pen->brush->set_alpha(0.15f);
    pen->storeTypeValues(BRUSH_TYPE_ERASER);
    pen->brush->set_alpha(1.0f);
    const QImage asPen = thumbnail(pen, BRUSH_TYPE_PEN, QStringLiteral("pen-as-pen"));
    const QImage asEraser = thumbnail(pen, BRUSH_TYPE_ERASER, QStringLiteral("pen-as-eraser"));
    ASSERT_FALSE(asPen.isNull());
    ASSERT_FALSE(asEraser.isNull());
    const int64_t penAlpha = alphaSum(asPen);
    ASSERT_GT(penAlpha, 0);
    EXPECT_LT(alphaSum(asEraser), penAlpha / 2);
    // Only the copy took the type's values.
    EXPECT_FLOAT_EQ(pen->brush->alpha(), 1.0f);
}

// The stored record of a brush, from a table of the engine database; empty
// until the row is there.
Brush storedBrush(const QString& id, bool preset)
{
    QList<Database::BrushRow> userRows;
    QList<Database::BrushRow> presetRows;
    Database::getInstance()->getBrushRows(userRows, presetRows);
    for (const Database::BrushRow& row : preset ? presetRows : userRows) {
        Brush record;
        if (row.id == id && record.ParseFromArray(row.params.constData(), int(row.params.size())))
            return record;
    }
    return {};
}

TEST_F(BrushLibraryEngineTest, ANewViewConvertsTheSpacingOfShapeBrushesAndStoresThem)
{
    QTemporaryDir root(orv::test::workDir() + QStringLiteral("/brushspace-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString savedRoot = orv::paths::getWorkRootPath();
    orv::paths::setWorkRootPath(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    // How the library turns brush objects into rows; the process-wide
    // installation would also reach the other tests' stand-in managers.
    Database::BrushCodec codec;
    codec.toRow = [](const BrushWraper* w) {
        Database::BrushRow row;
        row.id = QString::fromStdString(w->brush->id());
        row.pkgId = QString::fromStdString(w->brush->pkgid());
        row.params = w->toBrushBytes();
        row.diff = w->toDiffBytes();
        return row;
    };
    Database::setBrushCodec(codec);
    struct CodecReset {
        ~CodecReset() { Database::setBrushCodec({}); }
    } codecReset;

    // A shape 256 pixels wide whose drawn columns are 64..191: factor 2.
    QImage shape(256, 32, QImage::Format_RGBA8888);
    shape.fill(Qt::transparent);
    for (int y = 8; y < 24; ++y)
        for (int x = 64; x < 192; ++x)
            shape.setPixelColor(x, y, Qt::black);
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/textures")));
    ASSERT_TRUE(shape.save(root.path() + QStringLiteral("/textures/space-shape.png"), "PNG"));

    auto shapeBrush = [](float spacing, float dynamicSpacing) {
        BrushWraper* w = libraryBrush("space-shape-brush", 1.0f);
        w->brush->set_pkgid("space-pkg");
        w->brush->set_useshape(true);
        w->brush->set_masktexpath("space-shape.png");
        w->brush->set_spacing(spacing);
        w->brush->set_dynamicspa(dynamicSpacing);
        w->brush->set_newspacecaltype(false);
        return w;
    };
    BrushWraper* preset = shapeBrush(0.3f, 0.2f);
    BrushWraper* user = shapeBrush(0.3f, 6.0f);
    // A preset converted already stays as it is.
    BrushWraper* done = libraryBrush("space-done-brush", 1.0f);
    done->brush->set_newspacecaltype(true);
    done->brush->set_spacing(0.3f);

    // The view of the fixture was built before these brushes were there.
    stopView();
    package.presetBrushes << preset << done;
    package.userBrushes << user;
    ASSERT_TRUE(startView(&host));

    const QString id = QStringLiteral("space-shape-brush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedBrush(id, false).id().empty(); }, kViewWaitMs));
    const Brush storedUser = storedBrush(id, false);
    const Brush storedPreset = storedBrush(id, true);
    EXPECT_TRUE(storedUser.newspacecaltype());
    EXPECT_FLOAT_EQ(storedUser.spacing(), 0.6f);
    // Doubled, then held at the upper limit.
    EXPECT_FLOAT_EQ(storedUser.dynamicspa(), 10.0f);
    ASSERT_FALSE(storedPreset.id().empty());
    EXPECT_TRUE(storedPreset.newspacecaltype());
    EXPECT_FLOAT_EQ(storedPreset.spacing(), 0.6f);
    EXPECT_FLOAT_EQ(storedPreset.dynamicspa(), 10.0f);
    EXPECT_TRUE(storedBrush(QStringLiteral("space-done-brush"), true).id().empty());
    // The objects in memory carry the change too.
    EXPECT_TRUE(preset->brush->newspacecaltype());
    EXPECT_FLOAT_EQ(user->brush->spacing(), 0.6f);
    EXPECT_FLOAT_EQ(done->brush->spacing(), 0.3f);

    // Converted once: a later view has nothing to store.
    stopView();
    ASSERT_TRUE(startView(&host));
    bool checked = false;
    ASSERT_TRUE(onRender([&] {
        QList<BrushWraper*> presets;
        QList<BrushWraper*> users;
        manager->updateBrushSpace(presets, users);
        EXPECT_TRUE(presets.isEmpty());
        EXPECT_TRUE(users.isEmpty());
        checked = true;
    }));
    EXPECT_TRUE(checked);
    EXPECT_FLOAT_EQ(user->brush->spacing(), 0.6f);

    stopView();
    package.presetBrushes.clear();
    package.userBrushes.removeAll(user);
    delete preset;
    delete user;
    delete done;
    orv::paths::setWorkRootPath(savedRoot);
}

TEST_F(BrushLibraryEngineTest, AnExportedBrushImportedOnAnotherMachineDrawsTheSamePixels)
{
    const QString savedRoot = orv::paths::getWorkRootPath();
    struct RootReset {
        QString root;
        ~RootReset() { orv::paths::setWorkRootPath(root); }
    } rootReset{savedRoot};
    auto useRoot = [](const QString& path) {
        orv::paths::setWorkRootPath(path);
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
    };
    QTemporaryDir first(orv::test::workDir() + QStringLiteral("/brushfile-a-XXXXXX"));
    QTemporaryDir second(orv::test::workDir() + QStringLiteral("/brushfile-b-XXXXXX"));
    ASSERT_TRUE(first.isValid() && second.isValid());
    useRoot(first.path());

    // A shape with a hole and a grain of stripes, so both images show in
    // every dab.
    QImage shape(32, 32, QImage::Format_RGBA8888);
    shape.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            if (x < 12 || x >= 20 || y < 12 || y >= 20)
                shape.setPixelColor(x, y, Qt::black);
    QImage grain(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            grain.setPixelColor(x, y, (x / 4) % 2 ? QColor(40, 40, 40) : QColor(230, 230, 230));
    const QString textures = first.path() + QStringLiteral("/textures");
    ASSERT_TRUE(QDir().mkpath(textures));
    ASSERT_TRUE(shape.save(textures + QStringLiteral("/readback-shape.png"), "PNG"));
    ASSERT_TRUE(grain.save(textures + QStringLiteral("/readback-grain.png"), "PNG"));

    BrushWraper* original = libraryBrush("readback-brush", 0.9f);
    original->brush->set_width(14);
    original->brush->set_useshape(true);
    original->brush->set_masktexpath("readback-shape.png");
    original->brush->set_usetex(true);
    original->brush->set_texpath("readback-grain.png");
    original->brush->set_pkgid(package.m_id.toStdString());
    package.userBrushes << original;
    struct BrushOwner {
        BrushWraper* w;
        ~BrushOwner() { delete w; }
    } owner{original};

    auto drawWith = [&](BrushWraper* w) {
        EXPECT_TRUE(onRender([&] {
            LayerOrGroupItem* item = view->context->layerManager->getActiveItem(0);
            ASSERT_NE(item, nullptr);
            item->layer->getCanvas(false)->fillColor(0);
            // The host's brush choice for the canvas key.
            PaintEngine::getInstance()->currentBrush = w;
            PaintEngine::getInstance()->setBrushWraper(0, w);
            w->brushType = BRUSH_TYPE_PEN;
            orv::test::penStrokeOn(view, 6, 42, 16, 10);
            EXPECT_EQ(PaintEngine::getInstance()->brushByKey[0], w);
            // The test deletes its brushes while the view lives on: the
            // engine must not keep pointing at them.
            PaintEngine::getInstance()->currentBrush = nullptr;
            PaintEngine::getInstance()->brushByKey.erase(0);
        }));
        return layerPixels();
    };
    const QByteArray drawn = drawWith(original);
    ASSERT_NE(drawn, QByteArray(kW * kH * 4, 0)) << "the brush drew nothing";
    // The images shape what it draws: without them the pixels differ.
    {
        BrushOwner plain{libraryBrush("readback-plain", 0.9f)};
        *plain.w->brush = *original->brush;
        plain.w->brush->set_id("readback-plain");
        plain.w->brush->set_useshape(false);
        plain.w->brush->set_usetex(false);
        ASSERT_NE(drawWith(plain.w), drawn);
    }

    const QString file = first.path() + QStringLiteral("/shared.bru");
    ASSERT_TRUE(manager->exportBrushes({original}, file));

    // Another machine: a fresh work root without the images.
    useRoot(second.path());
    QList<QPair<QString, QString>> errors;
    QList<QString> ids;
    const int before = int(package.userBrushes.size());
    ASSERT_TRUE(manager->importBrushes(file, &package, errors, ids)) << errors.size();
    ASSERT_EQ(package.userBrushes.size(), before + 1);
    BrushWraper* imported = package.userBrushes.last();
    ASSERT_NE(imported, original);
    // Its images now live in the new root only.
    const QString shapeName = QString::fromStdString(imported->brush->masktexpath());
    const QString grainName = QString::fromStdString(imported->brush->texpath());
    EXPECT_TRUE(QFileInfo(second.path() + QStringLiteral("/textures/") + shapeName).isFile()) << shapeName.toStdString();
    EXPECT_TRUE(QFileInfo(second.path() + QStringLiteral("/textures/") + grainName).isFile()) << grainName.toStdString();
    ASSERT_TRUE(QDir(textures).removeRecursively());

    const QByteArray again = drawWith(imported);
    EXPECT_EQ(again, drawn);

    package.userBrushes.removeAll(original);
    package.userBrushes.removeAll(imported);
    for (BrushWraper* w : std::as_const(package.presetBrushes))
        delete w;
    package.presetBrushes.clear();
    delete imported;
}

} // namespace
