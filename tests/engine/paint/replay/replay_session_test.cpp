// A painted session replayed at the fastest pace leaves the same layers and
// the same picture; a stroke whose buffer is lost midway is dropped and the
// replay goes on.
#include "replay_fixture.h"

namespace {

using namespace replay_test;
TEST_F(ReplayFidelityTest, AReplayAtTheFastestPaceDrawsTheSessionAgain)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("fidelity"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    PaintEngine* engine = PaintEngine::getInstance();

    QList<IOrvLayerOrGroup*> tree = items();
    ASSERT_EQ(tree.size(), 1);
    IOrvLayerOrGroup* base = tree[0];
    // Strokes of several widths, colours and opacities on the base layer.
    stroke(6, 90, 14);
    brush.set_width(20);
    engine->foreColor = 0xFFE03020u;
    stroke(10, 80, 40, 16);
    brush.set_width(3);
    brush.set_alpha(0.5f);
    engine->foreColor = 0xFF30C040u;
    stroke(4, 92, 52);

    // A second layer in multiply, a third hidden, a fourth moved to the
    // bottom; the second merged down.
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* multiply = activeItem();
    ASSERT_NE(multiply, base);
    brush.set_width(14);
    brush.set_alpha(1.0f);
    engine->foreColor = 0xFFF0D010u;
    stroke(20, 70, 30);
    paint->setLayerBlendMode(multiply, Layer_BlendMode(2), false, true);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* hidden = activeItem();
    stroke(30, 60, 20);
    paint->setLayerVisible(hidden, false);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* moved = activeItem();
    brush.set_width(30);
    engine->foreColor = 0xFF8020F0u;
    stroke(50, 94, 44, 8);
    paint->moveLayer({moved}, nullptr, 0);
    ASSERT_TRUE(settleJobs());
    paint->mergeLayerDown(multiply);
    ASSERT_TRUE(settleJobs());

    // An undone stroke, and one undone and redone.
    activate(base);
    brush.set_width(10);
    engine->foreColor = 0xFF101010u;
    stroke(5, 60, 8);
    ASSERT_TRUE(step(true));
    stroke(40, 90, 58);
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(step(false));

    // An erase across it all.
    paint->setCurrentToolId(TOOL_ID_Eraser);
    ASSERT_TRUE(settleJobs());
    stroke(2, 94, 34, 10);
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(settleJobs());

    const ReplayPicture live = picture();
    ASSERT_GE(live.layers.size(), 3u);
    ASSERT_FALSE(live.composite.isEmpty());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const ReplayPicture replayed = picture();

    int most = compareLayers(live.layers, replayed.layers);
    const int composed = largestChannelDifference(live.composite, replayed.composite);
    EXPECT_LE(composed, 1) << "composite";
    most = std::max(most, composed);
    std::printf("[ replay fidelity ] largest channel difference: %d of 255\n", most);
    ASSERT_TRUE(closeAndDrop());
    // The replay's brush copies went with its view (gone once the next view
    // is made): the engine draws with the library's brush again.
    startView();
    Brush* current = nullptr;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { current = PaintEngine::getInstance()->getCurrentBrush(0); }));
    EXPECT_EQ(current, &brush);
}

TEST_F(ReplayFidelityTest, AStrokeWhoseBufferIsLostMidwayIsDroppedAndTheNextOneStillDraws)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("lost buffer"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    // A long first stroke: the probe below must catch the replay inside it
    // even when the machine is busy.
    stroke(6, 90, 16, 120);
    const ReplayPicture first = picture();
    stroke(6, 90, 48);
    const ReplayPicture both = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    LogCapture log;
    // At the slowest pace, paused inside the first stroke, whose stroke
    // buffer then goes; the resumed replay drops that stroke and draws the
    // next one into a fresh buffer.
    ASSERT_TRUE(replay(draft, [this] {
        paint->setReplaySpeed(1);
        paint->startReplay();
        bool paused = false;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            orv::test::runOnRenderThread(view, [&] {
                ReplayManager* m = view->replayManager.load();
                // Only inside the first stroke (drawn around y 16, the second
                // around y 48).
                if (!m || m->mLine.points_size() == 0 || m->mNextPointIndex == 0 || m->mLine.points(0).y() > 32.0f)
                    return;
                m->pauseReplay();
                RenderAssist* assist = view->getRenderAssist(0);
                delete assist->strokeTexture0;
                assist->strokeTexture0 = nullptr;
                paused = true;
            });
            return paused;
        }, kReplayWaitMs));
    })) << replayMessage.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("no stroke canvas, line dropped")));
    const ReplayPicture replayed = picture();
    ASSERT_EQ(replayed.layers.size(), 1u);
    const QByteArray& pixels = replayed.layers.begin()->second;
    // The second stroke is there; the first, dropped, is not all there.
    const QByteArray& lower = first.layers.begin()->second;
    const QByteArray& upper = both.layers.begin()->second;
    ASSERT_EQ(pixels.size(), upper.size());
    int secondOnly = 0, secondDrawn = 0, firstOnly = 0, firstDrawn = 0;
    for (qsizetype i = 3; i < pixels.size(); i += 4) {
        const bool inFirst = uint8_t(lower[i]) > 0;
        const bool inBoth = uint8_t(upper[i]) > 0;
        const bool drawn = uint8_t(pixels[i]) > 0;
        if (inBoth && !inFirst) {
            ++secondOnly;
            secondDrawn += drawn;
        } else if (inFirst) {
            ++firstOnly;
            firstDrawn += drawn;
        }
    }
    ASSERT_GT(secondOnly, 0);
    EXPECT_EQ(secondDrawn, secondOnly);
    EXPECT_LT(firstDrawn, firstOnly);
    ASSERT_TRUE(closeAndDrop());
}

} // namespace
