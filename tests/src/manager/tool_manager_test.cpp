// The tool singleton: tool choice and tool settings reach the real engine
// view; without a view every call is a no-op or an empty answer; images and
// the clipboard as the paste shortcut and the new-canvas page read them.
#include "manager/DraftPaintManager.h"
#include "manager/DraftToolManager.h"
#include "manager/PaintCommonManager.h"

#include "layer_view_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tool_manager_test {

using orv::app::DraftPaintManager;
using orv::app::DraftToolManager;
using orv::app::PaintCommonManager;

namespace {

using layer_test::kWaitMs;

QString writePng(const QTemporaryDir& dir, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

TEST(DraftToolManagerTest, SamplerTypesOutsideTheTwoNamedMeanAllLayers)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 2}};
    for (const auto& [given, passed] : cases)
        EXPECT_EQ(DraftToolManager::mapSamplerType(given), passed) << given;
}

class ToolManagerTest : public layer_test::LayerViewTest {
protected:
    DraftToolManager* t = DraftToolManager::instance();
};

TEST_F(ToolManagerTest, WithoutAViewCallsDoNothingAndAnswerEmpty)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    QTemporaryDir dir;
    const QString png = writePng(dir, "a.png", {8, 6});
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(t->getMirrorInfo().isEmpty());
    EXPECT_FALSE(t->importImage(png, false));
    t->setMirrorParams(3);
    t->setScaleType(true, true);
    t->recognizeShapeNow();
    t->beginAssistLine();
    t->setAssistLineParams(nullptr);
    QObject* info = t->getReferInfo(nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->parent(), t);
    EXPECT_FALSE(info->property("openRefer").toBool());
    EXPECT_TRUE(info->property("referImages").toStringList().isEmpty());
}

TEST_F(ToolManagerTest, ToolChoiceReachesTheViewAndTheCanvasReportsIt)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QSignalSpy tool(item, &orv::app::OrvPaintView::toolIdChanged);
    DraftPaintManager::instance()->setCurrentToolId(TOOL_ID_Pot, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.isEmpty(); }, kWaitMs));
    EXPECT_EQ(tool.last().at(0).toInt(), int(TOOL_ID_Pot));
    EXPECT_EQ(glView->getCurrentToolId(), TOOL_ID_Pot);
    // The bucket's settings go to the same view.
    t->setPaintPotParams(5, true, true, 2, 30);
}

TEST_F(ToolManagerTest, MirrorSettingsRoundTripThroughTheEngine)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    const QList<QVariant> before = t->getMirrorInfo();
    ASSERT_EQ(before.size(), 3);
    t->beginMirror();
    t->setMirrorParams(4, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->getMirrorInfo().value(0).toInt() == 4; }, kWaitMs));
    EXPECT_EQ(t->getMirrorInfo().value(1).toInt(), 5);
    t->endMirror(false);
}

TEST_F(ToolManagerTest, ScreensDriveTheToolsFromQml)
{
    layer_test::ensureQmlTypes();
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QQuickItem* scene = addQmlItem(R"(
        import QtQuick
        import orvina 1.0
        Item {
            property bool canPaste: DraftToolManager.clipboardImageSize.width > 0
            property var mirror: []
            function openSymmetry() {
                mirror = DraftToolManager.getMirrorInfo()
                DraftToolManager.beginMirror()
                DraftToolManager.setMirrorParams(5, 6)
            }
            function readMirror() { mirror = DraftToolManager.getMirrorInfo() }
        }
    )");
    ASSERT_NE(scene, nullptr);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene->property("canPaste").toBool(); }, kWaitMs));
    QMetaObject::invokeMethod(scene, "openSymmetry");
    EXPECT_EQ(scene->property("mirror").toList().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(scene, "readMirror");
        return scene->property("mirror").toList().value(0).toInt() == 5;
    }, kWaitMs));
    EXPECT_EQ(scene->property("mirror").toList().value(2).toInt(), 6);
    t->endMirror(false);

    // A bitmap on the clipboard turns the paste shortcut on.
    QImage bitmap(4, 4, QImage::Format_ARGB32);
    bitmap.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(bitmap);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->property("canPaste").toBool(); }, kWaitMs));
}

TEST_F(ToolManagerTest, ImportImageIsTrueOnlyForADecodedImageWithAView)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QTemporaryDir dir;
    const QString png = writePng(dir, "a.png", {8, 6});
    ASSERT_FALSE(png.isEmpty());
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    EXPECT_TRUE(t->importImage(png, false));
    EXPECT_FALSE(t->importImage(junk.fileName(), false));
    EXPECT_FALSE(t->importImage(dir.filePath("missing.png"), false));
}

TEST_F(ToolManagerTest, ClipboardSizePrefersALocalImageFileOverTheBitmap)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    QTemporaryDir dir;
    const QString png = writePng(dir, "clip.png", {12, 9});
    ASSERT_FALSE(png.isEmpty());
    QSignalSpy changed(t, &DraftToolManager::clipboardImageSizeChanged);

    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(dir.filePath("missing.png")), QUrl::fromLocalFile(png)});
    QImage bitmap(30, 20, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    mime->setImageData(bitmap);
    clipboard->setMimeData(mime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, kWaitMs));
    EXPECT_EQ(t->clipboardImageSize(), QSize(12, 9));

    clipboard->setImage(bitmap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->clipboardImageSize() == QSize(30, 20); }, kWaitMs));
    clipboard->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t->clipboardImageSize().isValid(); }, kWaitMs));
    // Nothing to paste, so nothing goes to the engine.
    EXPECT_FALSE(t->importClipboardImage());
}

} // namespace

} // namespace tool_manager_test
