#include "undo_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <QFile>
#include <QTest>

namespace {

const OrvRect kWarpRect{4, 4, 20, 16};

class UndoLiquefyTest : public orv::test::UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        onRender([&] { view->getRenderAssist(0)->mode = RenderAssist::ModeLiquefy; });
    }
    QByteArray bytesOf(Layer* (RenderAssist::*member))
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* canvas = (view->getRenderAssist(0)->*member)->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
    // A liquefy run step as the tool files it: pre-edit pixels, then the warp.
    ActionFragment* recordWarp(int seed)
    {
        ActionFragment* step = nullptr;
        onRender([&] {
            OrvCanvas* canvas = view->getRenderAssist(0)->liquefyLayer->getCanvas(false);
            step = manager->addLiquefyAction(DrawLine(), &kWarpRect);
            ASSERT_TRUE(recorders->savePreEditData(step, *canvas, &kWarpRect));
            QByteArray pixels(canvas->getDataSize(&kWarpRect), Qt::Uninitialized);
            for (int i = 0; i < pixels.size(); ++i)
                pixels[i] = char((i * 17 + seed) % 251);
            ASSERT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), &kWarpRect));
        });
        return step;
    }
};

} // namespace

TEST_F(UndoLiquefyTest, UndoAndRedoRestoreTheRectAndRefreshTheWorkingLayers)
{
    const QByteArray before = bytesOf(&RenderAssist::liquefyLayer);
    recordWarp(3);
    const QByteArray after = bytesOf(&RenderAssist::liquefyLayer);
    ASSERT_NE(before, after);

    onRender([&] { view->undoLiquefy(); });
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyLayer), before);
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyBackup1), before);
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyBackup2), before);
    ASSERT_TRUE(waitForState(false, true));

    onRender([&] { view->redoLiquefy(); });
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyLayer), after);
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyBackup1), after);
    ASSERT_TRUE(waitForState(true, false));

    onRender([&] { view->redoLiquefy(); });
    EXPECT_TRUE(waitForToast("无法继续恢复了"));
}

TEST_F(UndoLiquefyTest, MissingDataKeepsTheStepAndSaysSo)
{
    ActionFragment* step = recordWarp(5);
    const QByteArray after = bytesOf(&RenderAssist::liquefyLayer);
    replaceSaver();
    ASSERT_TRUE(QFile::remove(dataPath(step->getDataFileName())));

    onRender([&] { view->undoLiquefy(); });
    ASSERT_TRUE(waitForToast("撤销失败"));
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyLayer), after);
    onRender([&] {
        ASSERT_FALSE(manager->liquefyUndo.empty());
        EXPECT_EQ(manager->liquefyUndo.back(), step);
        EXPECT_TRUE(manager->liquefyRedo.empty());
    });
}

TEST_F(UndoLiquefyTest, OutsideLiquefyModeNothingHappens)
{
    recordWarp(7);
    const QByteArray after = bytesOf(&RenderAssist::liquefyLayer);
    onRender([&] {
        view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
        view->undoLiquefy();
        EXPECT_EQ(manager->liquefyRedo.size(), 0u);
    });
    EXPECT_EQ(bytesOf(&RenderAssist::liquefyLayer), after);
}
