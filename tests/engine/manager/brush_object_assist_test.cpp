// Assist and stroke brushes: attaching, detaching, handing out and
// exchanging; the borrowed objects never point at a freed record.
#include "brush_object_test_support.h"

#include "BrushRules.h"

namespace orv::test {
namespace {

using BrushObjectAssist = BrushObjectTest;

// X: largest width 500 at scale 0.1. B: largest width 500 * min(2, 3) = 1000.
struct Pair {
    WraperPtr main = makeBrush("main-x");
    WraperPtr other = makeBrush("other-b");
    Pair()
    {
        main->brush->set_pkgid("pkg-x");
        other->brush->set_pkgid("pkg-b");
        other->brush->set_spacing(0.04f);
        other->brush->set_bruwmaxscale(3.0f);
        other->brush->set_hardness(0.75f);
        other->brush->set_buildin(true);
        other->brush->set_mixcolopen(true);
        other->brush->set_brutexpingpu(true);
        other->brush->set_usedualbrush(true);
        other->brush->mutable_dualbrush()->set_id("nested-of-b");
    }
};

TEST_F(BrushObjectAssist, AttachingCopiesTheOtherBrushAsAssist)
{
    Pair p;
    BrushWraper* assist = p.main->setAssistBrush(p.other.get(), false);
    ASSERT_NE(assist, nullptr);
    const Brush& x = *p.main->brush;
    EXPECT_TRUE(x.usedualbrush());
    EXPECT_EQ(x.dualbrushid(), "other-b");
    ASSERT_TRUE(x.has_dualbrush());
    EXPECT_EQ(assist->brush, &x.dualbrush());
    EXPECT_EQ(assist->ownerWraper, p.main.get());
    EXPECT_TRUE(assist->borrowed);

    const Brush& c = *assist->brush;
    EXPECT_EQ(c.id(), "other-b");
    EXPECT_TRUE(c.isassistbrush());
    EXPECT_EQ(c.pkgid(), "pkg-x");
    EXPECT_FALSE(c.buildin());
    EXPECT_FALSE(c.mixcolopen());
    EXPECT_FALSE(c.brutexpingpu());
    EXPECT_FALSE(c.usedualbrush());
    EXPECT_FALSE(c.has_dualbrush());
    EXPECT_FLOAT_EQ(c.hardness(), 0.75f);
    // The main brush's scale times the assist's largest width.
    EXPECT_FLOAT_EQ(c.width(), 0.1f * 1000.0f);
    // The other brush is untouched.
    EXPECT_TRUE(p.other->brush->buildin());
    EXPECT_EQ(p.main->getAssistBrush(), assist);
}

TEST_F(BrushObjectAssist, RefusalsChangeNothing)
{
    Pair p;
    BrushWraper* assist = p.main->setAssistBrush(p.other.get(), false);
    const std::string before = p.main->brush->SerializeAsString();
    EXPECT_EQ(p.main->setAssistBrush(p.main.get(), false), assist);
    EXPECT_EQ(p.main->setAssistBrush(assist, false), assist);
    auto third = makeBrush("third");
    EXPECT_EQ(assist->setAssistBrush(third.get(), false), nullptr);
    EXPECT_EQ(p.main->brush->SerializeAsString(), before);
    EXPECT_FALSE(assist->brush->has_dualbrush());
}

TEST_F(BrushObjectAssist, ReplacingTheAssistKeepsTheObjectAndRepointsIt)
{
    Pair p;
    BrushWraper* first = p.main->setAssistBrush(p.other.get(), false);
    auto third = makeBrush("third");
    third->brush->set_hardness(0.125f);
    BrushWraper* second = p.main->setAssistBrush(third.get(), false);
    EXPECT_EQ(second, first);
    ASSERT_NE(second->brush, nullptr);
    EXPECT_EQ(second->brush, &p.main->brush->dualbrush());
    EXPECT_EQ(second->brush->id(), "third");
    EXPECT_FLOAT_EQ(second->getFloat(QStringLiteral("hardness")), 0.125f);
}

TEST_F(BrushObjectAssist, DetachingLeavesTheObjectPointingAtNothing)
{
    Pair p;
    BrushWraper* assist = p.main->setAssistBrush(p.other.get(), false);
    EXPECT_EQ(p.main->setAssistBrush(static_cast<BrushWraper*>(nullptr), false), nullptr);
    EXPECT_FALSE(p.main->brush->usedualbrush());
    EXPECT_TRUE(p.main->brush->dualbrushid().empty());
    EXPECT_FALSE(p.main->brush->has_dualbrush());
    EXPECT_EQ(assist->brush, nullptr);
    EXPECT_EQ(p.main->getAssistBrush(), nullptr);

    auto plain = makeBrush("plain");
    const std::string before = plain->brush->SerializeAsString();
    EXPECT_EQ(plain->setAssistBrush(static_cast<IOrvBrush*>(nullptr)), nullptr);
    EXPECT_EQ(plain->brush->SerializeAsString(), before);
}

TEST_F(BrushObjectAssist, AssistWidthKeyMovesTheOwnersScale)
{
    Pair p;
    BrushWraper* assist = p.main->setAssistBrush(p.other.get(), false);
    // The assist's largest width is 1000; 400 is scale 0.4 of the owner.
    ASSERT_TRUE(assist->setFloat(QStringLiteral("width"), 400.0f));
    EXPECT_FLOAT_EQ(p.main->brush->bruwscale(), 0.4f);
    EXPECT_FLOAT_EQ(p.main->brush->width(), 200.0f);
    EXPECT_FLOAT_EQ(assist->brush->width(), 400.0f);
    EXPECT_FLOAT_EQ(assist->getFloat(QStringLiteral("width")), 400.0f);
    EXPECT_FLOAT_EQ(p.main->getFloat(QStringLiteral("width")), 200.0f);
}

TEST_F(BrushObjectAssist, StrokeBrushIsReplacedInTheSameObject)
{
    auto main = makeBrush("main-s");
    auto s1 = makeBrush("stroke-1");
    auto s2 = makeBrush("stroke-2");
    EXPECT_EQ(main->getStrokeBrush(), nullptr);
    EXPECT_EQ(main->setStrokeBrush(static_cast<BrushWraper*>(nullptr), false), nullptr);
    BrushWraper* first = main->setStrokeBrush(s1.get(), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(main->brush->strokebrushid(), "stroke-1");
    BrushWraper* second = main->setStrokeBrush(s2.get(), false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->brush, &main->brush->strokebrush());
    EXPECT_EQ(second->brush->id(), "stroke-2");
    EXPECT_EQ(main->brush->strokebrushid(), "stroke-2");
    EXPECT_TRUE(second->borrowed);
    EXPECT_EQ(main->getStrokeBrush(), second);
}

TEST_F(BrushObjectAssist, SwapExchangesParametersButKeepsIdsColoursAndStroke)
{
    Pair p;
    Brush& x = *p.main->brush;
    x.set_color(0x11223344);
    x.set_hollowcolor(0x55667788);
    x.set_hardness(0.25f);
    auto stroke = makeBrush("stroke-s");
    stroke->brush->set_hardness(0.5f);
    BrushWraper* strokeObject = p.main->setStrokeBrush(stroke.get(), false);
    BrushWraper* assist = p.main->setAssistBrush(p.other.get(), false);
    const float assistWidth = assist->brush->width();
    Brush* const recordBefore = p.main->brush;

    ASSERT_TRUE(p.main->swapMainAndAssistBrush());
    const Brush& now = *p.main->brush;
    EXPECT_EQ(p.main->brush, recordBefore);
    EXPECT_EQ(now.id(), "main-x");
    EXPECT_FLOAT_EQ(now.hardness(), 0.75f);
    EXPECT_FLOAT_EQ(now.width(), assistWidth);
    EXPECT_EQ(now.color(), 0x11223344);
    EXPECT_EQ(now.hollowcolor(), 0x55667788);
    EXPECT_TRUE(now.usedualbrush());
    EXPECT_FALSE(now.isassistbrush());
    EXPECT_EQ(now.dualbrushid(), "other-b");

    // The assist object is the same and holds the former main parameters.
    EXPECT_EQ(p.main->getAssistBrush(), assist);
    ASSERT_EQ(assist->brush, &now.dualbrush());
    EXPECT_EQ(assist->brush->id(), "other-b");
    EXPECT_FLOAT_EQ(assist->brush->hardness(), 0.25f);
    EXPECT_TRUE(assist->brush->isassistbrush());
    EXPECT_FALSE(assist->brush->has_dualbrush());
    EXPECT_FALSE(assist->brush->has_strokebrush());

    // The stroke object still points into the live record and its content
    // is the stroke brush it had (ASan reports any read of a freed record).
    EXPECT_EQ(p.main->getStrokeBrush(), strokeObject);
    ASSERT_EQ(strokeObject->brush, &now.strokebrush());
    EXPECT_EQ(strokeObject->brush->id(), "stroke-s");
    EXPECT_FLOAT_EQ(strokeObject->getFloat(QStringLiteral("hardness")), 0.5f);
    EXPECT_EQ(now.strokebrushid(), "stroke-s");

    // All three per-type slots hold the new values.
    ASSERT_NE(p.main->diff, nullptr);
    EXPECT_FLOAT_EQ(p.main->diff->brushwidth(), assistWidth);
    EXPECT_FLOAT_EQ(p.main->diff->eraserwidth(), assistWidth);
    EXPECT_FLOAT_EQ(p.main->diff->smearwidth(), assistWidth);
}

TEST_F(BrushObjectAssist, SwapWithoutStrokeDoesNotTakeTheAssistsStroke)
{
    Pair p;
    p.other->brush->mutable_strokebrush()->set_id("stroke-of-b");
    p.main->setAssistBrush(p.other.get(), false);
    ASSERT_TRUE(p.main->swapMainAndAssistBrush());
    EXPECT_FALSE(p.main->brush->has_strokebrush());
    EXPECT_EQ(p.main->getStrokeBrush(), nullptr);
}

TEST_F(BrushObjectAssist, SwapRefusals)
{
    Pair p;
    EXPECT_FALSE(p.main->swapMainAndAssistBrush()); // no assist

    p.main->setAssistBrush(p.other.get(), false);
    p.main->brush->set_buildin(true);
    QString shown;
    setBrushToastHook([&shown](const QString& text) { shown = text; });
    const std::string before = p.main->brush->SerializeAsString();
    EXPECT_FALSE(p.main->swapMainAndAssistBrush());
    setBrushToastHook({});
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(p.main->brush->SerializeAsString(), before);
}

TEST_F(BrushObjectAssist, ScratchWrappersLinkWithoutOwning)
{
    Brush record;
    record.set_id("scratch");
    record.mutable_dualbrush()->set_id("scratch-dual");
    record.mutable_strokebrush()->set_id("scratch-stroke");
    WraperPtr main(BrushWraper::wrap(nullptr, true));
    WraperPtr dual(BrushWraper::wrap(nullptr, true));
    WraperPtr stroke(BrushWraper::wrap(nullptr, true));
    for (int round = 0; round < 2; ++round) {
        main->resetScratch(BRUSH_TYPE_PEN, &record, nullptr);
        dual->resetScratch(BRUSH_TYPE_PEN, record.mutable_dualbrush(), main.get());
        stroke->resetScratch(BRUSH_TYPE_PEN, record.mutable_strokebrush(), main.get());
        main->linkDualWraper(dual.get());
        main->linkStrokeWraper(stroke.get());
        EXPECT_TRUE(main->borrowed);
        EXPECT_EQ(main->brushRecord(), &record);
        EXPECT_EQ(main->getAssistBrush(), dual.get());
        EXPECT_EQ(main->getStrokeBrush(), stroke.get());
        EXPECT_EQ(dual->ownerWraper, main.get());
    }
    // Deleting the main scratch object must not free the linked ones.
    main.reset();
    EXPECT_EQ(dual->brush->id(), "scratch-dual");
    EXPECT_EQ(stroke->brush->id(), "scratch-stroke");
}

} // namespace
} // namespace orv::test
