// The engine view and the brush colour through the real engine: the view the
// canvas made is the one every manager reaches, and a press before the
// colour panel chose a colour keeps the colour the engine paints with.
#include "manager/PaintCommonManager.h"

#include "BrushManager.h"
#include "OrvPaintCallback.h"
#include "PaintEngine.h"
#include "common_fakes.h"
#include "paint_host_item.h"

#include <QColor>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace paint_common_view_test {

using common_test::ScopedBrushManager;
using orv::app::PaintCommonManager;
using orv::app::PaintCommonManagerTestAccess;

namespace {

class QuietHost : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return false; }
    bool canDiscardWhenExit() override { return false; }
};

// The engine's brush library, without its stored packages: the colours live
// in the paint engine, where strokes take them from.
BrushManager* engineBrushes()
{
    static BrushManager* const manager = new BrushManager({}, {});
    return manager;
}

class PaintCommonViewTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        PaintEngine* engine = PaintEngine::getInstance();
        savedFore = engine->foreColor;
        savedBack = engine->backColor;
        savedUseFore = engine->useForeColor;
        PaintCommonManagerTestAccess::reset(*m);
        PaintInterfaceTest::SetUp();
    }
    void TearDown() override
    {
        stopView();
        PaintInterfaceTest::TearDown();
        PaintCommonManagerTestAccess::reset(*m);
        PaintEngine* engine = PaintEngine::getInstance();
        engine->foreColor = savedFore;
        engine->backColor = savedBack;
        engine->useForeColor = savedUseFore;
    }

    uint32_t savedFore = 0;
    uint32_t savedBack = 0;
    bool savedUseFore = true;

    PaintCommonManager* m = PaintCommonManager::instance();
    QuietHost host;
    ScopedBrushManager installed{engineBrushes()};
};

TEST_F(PaintCommonViewTest, EveryManagerReachesTheViewTheCanvasMade)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->getPaint() == nullptr; }, kViewWaitMs));
    ASSERT_TRUE(startView(&host));
    EXPECT_EQ(m->getPaint(), paint);
    stopView();
    // Gone with its window: callers see no view rather than a freed one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->getPaint() == nullptr; }, kViewWaitMs));
}

TEST_F(PaintCommonViewTest, FirstStrokeAfterStartPaintsInTheChosenColour)
{
    PaintEngine* engine = PaintEngine::getInstance();
    // The colour the screen chose before the colour panel was initialised.
    engine->useForeColor = true;
    engine->foreColor = 0xFFCC3311u;
    ASSERT_TRUE(startView(&host));

    // The canvas checks the colour on the first press.
    m->checkBrushColor();
    EXPECT_EQ(engine->foreColor, 0xFFCC3311u);
    EXPECT_EQ(m->getColor(true), int(0xFFCC3311u));

    // The panel initialises after the draft loaded, as the screens do.
    m->setUseForeColor(true);
    m->setColor(false, int(0xFFFFFFFFu));
    m->setColor(true, int(0xFF2040FFu));
    m->checkBrushColor();
    EXPECT_EQ(engine->foreColor, 0xFF2040FFu);
    EXPECT_EQ(engine->backColor, 0xFFFFFFFFu);

    // The engine's colour drifted (a tool wrote it); the next press puts the
    // chosen colour back.
    engine->foreColor = 0xFF000000u;
    m->checkBrushColor();
    EXPECT_EQ(engine->foreColor, 0xFF2040FFu);
}

} // namespace

} // namespace paint_common_view_test
