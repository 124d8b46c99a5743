// The magic wand in a real view with its contiguous option off: every pixel
// of similar colour is selected, joined to the tapped one or not, through
// the bucket's similar-colour pass; with the option on only the tapped
// patch. The colour tolerance's edges, the layer left alone, the recorded
// step undone and redone byte for byte, and the tool's own input.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cstring>
#include <ostream>

using orv::test::rectText;
using orv::test::sameRect;
using orv::test::UndoViewTest;

namespace {

struct Patch {
    OrvRect rect;   // canvas pixels, y down
    uint32_t argb;  // straight colour
};

// Two patches of one colour apart from each other, one of another colour.
const OrvRect kFirstPatch(2, 3, 8, 9);
const OrvRect kSecondPatch(20, 12, 27, 19);
const OrvRect kOtherPatch(11, 4, 16, 9);
constexpr uint32_t kPatchRed = 0xFFC82828u;
constexpr uint32_t kPatchGreen = 0xFF28C828u;

class WandTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        // The similar-colour pass draws through the canvas matrix.
        onRender([&] {
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0,
                                               0);
            view->context->layerManager->setActiveItem(0, layer);
        });
    }

    RenderAssist* assist() { return view->getRenderAssist(0); }

    // The layer: transparent, with the patches laid in as premultiplied pixels.
    void paintPatches(const std::vector<Patch>& patches)
    {
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            for (const Patch& p : patches) {
                QByteArray px(canvas->getDataSize(&p.rect), Qt::Uninitialized);
                const uint32_t a = p.argb >> 24;
                const auto pre = [a](uint32_t c) { return char((c * a + 127) / 255); };
                for (int i = 0; i < px.size(); i += 4) {
                    px[i] = pre((p.argb >> 16) & 0xFFu);
                    px[i + 1] = pre((p.argb >> 8) & 0xFFu);
                    px[i + 2] = pre(p.argb & 0xFFu);
                    px[i + 3] = char(a);
                }
                ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &p.rect));
                layer->layer->unionContentRect(p.rect, false);
            }
        });
    }
    void paintThreePatches()
    {
        paintPatches({{kFirstPatch, kPatchRed}, {kSecondPatch, kPatchRed}, {kOtherPatch, kPatchGreen}});
    }

    bool wand(float x, float y, int tolerance, bool contiguous, bool record = false, int expand = 0,
              bool antiAlias = false, int sampleSource = 0)
    {
        bool ok = false;
        onRender([&] {
            view->selectWandContiguous = contiguous;
            view->selectWandExpand = expand;
            view->selectWandAntiAlias = antiAlias;
            view->selectWandSampleSource = sampleSource;
            ok = view->applySelectionShape(0, 7, 0, OrvGLView::SelectWand, OrvGLView::SelectReplace, {{x, y}},
                                           tolerance, record, false);
        });
        return ok;
    }

    QByteArray maskBytes()
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* mask = assist()->selectionCanvas;
            out.resize(mask->getDataSize(nullptr));
            EXPECT_TRUE(mask->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
    OrvRect bounds()
    {
        OrvRect r;
        onRender([&] { r = assist()->selectionBounds; });
        return r;
    }
    // Selected amount 0..255 of every pixel of the rect: the least and the most.
    std::pair<int, int> selectedRange(const OrvRect& r)
    {
        const QByteArray mask = maskBytes();
        int lo = 255, hi = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y) {
            for (int x = int(r.left); x < int(r.right); ++x) {
                const int v = 255 - uchar(mask[((kH - 1 - y) * kW + x) * 4 + 3]);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        return {lo, hi};
    }
    // Selected pixels outside every given rect.
    int selectedOutside(const std::vector<OrvRect>& rects)
    {
        const QByteArray mask = maskBytes();
        int n = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inside = std::any_of(rects.begin(), rects.end(), [&](const OrvRect& r) {
                    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                });
                n += !inside && uchar(mask[((kH - 1 - y) * kW + x) * 4 + 3]) != 255;
            }
        }
        return n;
    }
};

} // namespace

TEST_F(WandTest, SelectsEverySimilarPatchOnlyWhenNotContiguous)
{
    // The connected fill also takes the one-pixel rim of transparent pixels
    // around the patch; the similar-colour pass takes exactly the patches.
    const OrvRect firstWithRim(1, 2, 9, 10);
    struct Case {
        const char* name;
        bool contiguous;
        bool secondSelected;
        std::vector<OrvRect> areas; // nothing selected outside these
        OrvRect bounds;
    };
    const Case cases[] = {
        {"contiguous", true, false, {firstWithRim}, firstWithRim},
        {"every_similar_pixel", false, true, {kFirstPatch, kSecondPatch}, OrvRect(2, 3, 27, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintThreePatches();
        onRender([&] { view->clearSelectionArea(0, 7, false, false, false); });
        ASSERT_TRUE(wand(4.5f, 5.5f, 10, c.contiguous));
        EXPECT_EQ(selectedRange(kFirstPatch), std::make_pair(255, 255));
        EXPECT_EQ(selectedRange(kSecondPatch), c.secondSelected ? std::make_pair(255, 255) : std::make_pair(0, 0));
        EXPECT_EQ(selectedRange(kOtherPatch), std::make_pair(0, 0));
        EXPECT_EQ(selectedOutside(c.areas), 0);
        EXPECT_TRUE(sameRect(bounds(), c.bounds)) << rectText(bounds());
    }
}

// One candidate patch against the tapped one: straight colours, the
// tolerance in 8-bit channel units, the largest channel difference (alpha
// included) decides.
TEST_F(WandTest, ToleranceEdges)
{
    struct Case {
        const char* name;
        uint32_t seed, candidate;
        int tolerance;
        bool selected;
    };
    const Case cases[] = {
        {"same_colour_no_tolerance", 0xFF646464u, 0xFF646464u, 0, true},
        {"one_step_no_tolerance", 0xFF646464u, 0xFF656464u, 0, false},
        {"red_inside", 0xFF646464u, 0xFF6D6464u, 10, true},
        {"red_past", 0xFF646464u, 0xFF6F6464u, 10, false},
        {"green_darker_inside", 0xFF646464u, 0xFF645B64u, 10, true},
        {"green_darker_past", 0xFF646464u, 0xFF645964u, 10, false},
        {"alpha_inside", 0xFF646464u, 0xF6646464u, 10, true},
        {"alpha_past", 0xFF646464u, 0xF4646464u, 10, false},
        // The stored seed is premultiplied: compared as such it would miss
        // its own colour.
        {"half_transparent_seed", 0x80C82828u, 0x80C82828u, 2, true},
        {"half_transparent_other_alpha", 0x80C82828u, 0xFFC82828u, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintPatches({{kFirstPatch, c.seed}, {kSecondPatch, c.candidate}});
        onRender([&] { view->clearSelectionArea(0, 7, false, false, false); });
        ASSERT_TRUE(wand(4.5f, 5.5f, c.tolerance, false));
        EXPECT_EQ(selectedRange(kFirstPatch), std::make_pair(255, 255));
        EXPECT_EQ(selectedRange(kSecondPatch), c.selected ? std::make_pair(255, 255) : std::make_pair(0, 0));
        EXPECT_EQ(selectedOutside({kFirstPatch, kSecondPatch}), 0);
    }
}

// The bucket's pass itself: the mask's bounds come back, the layer keeps
// its pixels and nothing is recorded.
TEST_F(WandTest, SimilarColourFillOnlyMarksThePotMask)
{
    paintThreePatches();
    const QByteArray before = layerBytes();
    const size_t steps = undoCount();
    OrvRect rect;
    QByteArray potMask;
    onRender([&] {
        OrvGLView::PaintPotFill f;
        f.item = layer;
        f.x = 22;
        f.y = 14;
        f.maxX = kW;
        f.maxY = kH;
        f.newColor = int32_t(0xFF0000FFu);
        f.tolerance = 4;
        f.forSelection = true;
        f.record = true;
        rect = view->paintPotFillColor(f, false);
        OrvCanvas* mask = view->potMaskCanvas(0);
        ASSERT_NE(mask, nullptr);
        potMask.resize(mask->getDataSize(nullptr));
        ASSERT_TRUE(mask->getRectData(potMask.data(), potMask.size(), nullptr));
    });
    drainIo();
    EXPECT_TRUE(sameRect(rect, OrvRect(2, 3, 27, 19))) << rectText(rect);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoCount(), steps);
    // Opaque exactly on the red patches.
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool red = (x >= 2 && x < 8 && y >= 3 && y < 9) || (x >= 20 && x < 27 && y >= 12 && y < 19);
            wrong += (uchar(potMask[((kH - 1 - y) * kW + x) * 4 + 3]) == 255) != red;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WandTest, RecordedSelectionUndoesAndRedoesByteForByte)
{
    paintThreePatches();
    const QByteArray before = maskBytes();
    const size_t steps = undoCount();
    ASSERT_TRUE(wand(24.5f, 15.5f, 10, false, true));
    const QByteArray after = maskBytes();
    const OrvRect afterBounds = bounds();
    ASSERT_NE(before, after);
    ASSERT_EQ(undoCount(), steps + 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(maskBytes(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(maskBytes(), after);
        EXPECT_TRUE(sameRect(bounds(), afterBounds)) << rectText(bounds());
    }
}

TEST_F(WandTest, SelectionToolTapSelectsEverySimilarPatch)
{
    paintThreePatches();
    onRender([&] {
        view->currentToolId = TOOL_ID_Select;
        view->selectShape = OrvGLView::SelectWand;
        view->selectCombine = OrvGLView::SelectReplace;
        view->selectWandTolerance = 10;
        view->selectWandContiguous = false;
        for (int action : {ORV_ACTION_PRESS, ORV_ACTION_RELEASE}) {
            auto* e = orv::test::penEventAt(view, action, 5.5f, 6.5f, 0.5f);
            QList<OrvEvent*> list{e};
            view->handleOneTouchEventInGLThread(list, 0);
            delete e;
        }
    });
    EXPECT_EQ(selectedRange(kFirstPatch), std::make_pair(255, 255));
    EXPECT_EQ(selectedRange(kSecondPatch), std::make_pair(255, 255));
    EXPECT_EQ(selectedOutside({kFirstPatch, kSecondPatch}), 0);
    EXPECT_EQ(undoCount(), 1u);
}

// The region grows by the expansion; the soft edge adds a partly selected
// one-pixel fringe.
TEST_F(WandTest, ExpansionAndSoftEdgeWidenTheRegion)
{
    // The patch away from the canvas edges, with its rim.
    const OrvRect withRim(19, 11, 28, 20);
    struct Case {
        const char* name;
        int expand;
        bool antiAlias;
        int grow;       // the bounds' growth past the plain region
        bool partEdge;  // the outermost ring is only partly selected
    };
    const Case cases[] = {
        {"plain", 0, false, 0, false},
        {"expand_2", 2, false, 2, false},
        {"expand_3", 3, false, 3, false},
        {"soft_edge", 0, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintThreePatches();
        onRender([&] { view->clearSelectionArea(0, 7, false, false, false); });
        ASSERT_TRUE(wand(24.5f, 15.5f, 10, true, false, c.expand, c.antiAlias));
        const OrvRect want(withRim.left - c.grow, withRim.top - c.grow, withRim.right + c.grow,
                           withRim.bottom + c.grow);
        EXPECT_TRUE(sameRect(bounds(), want)) << rectText(bounds());
        EXPECT_EQ(selectedRange(kSecondPatch), std::make_pair(255, 255));
        // The middle of each side at the bounds' edge.
        const int midX = int(withRim.left + withRim.right) / 2;
        const int midY = int(withRim.top + withRim.bottom) / 2;
        for (const OrvRect& px : {OrvRect(midX, want.top, midX + 1, want.top + 1),
                                  OrvRect(midX, want.bottom - 1, midX + 1, want.bottom),
                                  OrvRect(want.left, midY, want.left + 1, midY + 1),
                                  OrvRect(want.right - 1, midY, want.right, midY + 1)}) {
            const auto range = selectedRange(px);
            if (c.partEdge) {
                EXPECT_GT(range.first, 0) << rectText(px);
                EXPECT_LT(range.first, 255) << rectText(px);
            } else {
                EXPECT_EQ(range.first, 255) << rectText(px);
            }
        }
        EXPECT_EQ(selectedOutside({want}), 0);
    }
}

// Sampling all layers: a patch of the same colour on another layer joins
// the tapped one in the composite, not in the layer alone.
TEST_F(WandTest, AllLayersSampleTheComposite)
{
    const OrvRect beside(8, 3, 15, 9); // touches the first patch on the right
    LayerOrGroupItem* other = nullptr;
    onRender([&] {
        NewLayerParams p;
        p.id = QStringLiteral("l2");
        other = view->context->layerManager->createLayer(p);
        ASSERT_NE(other, nullptr);
        view->context->layerManager->setActiveItem(0, layer);
    });
    ASSERT_NE(other, nullptr);
    paintPatches({{kFirstPatch, kPatchRed}});
    onRender([&] {
        OrvCanvas* canvas = other->layer->getCanvas(false);
        canvas->clear();
        QByteArray px(canvas->getDataSize(&beside), Qt::Uninitialized);
        for (int i = 0; i < px.size(); i += 4) {
            px[i] = char(0xC8);
            px[i + 1] = char(0x28);
            px[i + 2] = char(0x28);
            px[i + 3] = char(0xFF);
        }
        ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &beside));
        other->layer->unionContentRect(beside, false);
    });
    const OrvRect inner(10, 4, 14, 8); // of the other patch, off the first one's rim
    struct Case {
        const char* name;
        int source;
        bool otherSelected;
    };
    const Case cases[] = {{"this_layer", 0, false}, {"all_layers", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRender([&] { view->clearSelectionArea(0, 7, false, false, false); });
        ASSERT_TRUE(wand(4.5f, 5.5f, 10, true, false, 0, false, c.source));
        EXPECT_EQ(selectedRange(kFirstPatch), std::make_pair(255, 255));
        EXPECT_EQ(selectedRange(inner), c.otherSelected ? std::make_pair(255, 255) : std::make_pair(0, 0));
    }
}

// The recorded step carries the wand's settings for a replay.
TEST_F(WandTest, RecordedLineCarriesTheWandSettings)
{
    paintThreePatches();
    onRender([&] {
        view->paintPotSettings.draftReferenceLayer = [] { return QStringLiteral("l1"); };
    });
    struct Case {
        const char* name;
        bool contiguous;
        int expand;
        bool antiAlias;
        int source;
        int combine;
    };
    const Case cases[] = {
        {"contiguous_layer", true, 2, true, 0, OrvGLView::SelectReplace},
        {"similar_reference", false, 0, false, 1, OrvGLView::SelectReplace},
        {"all_layers_subtract", true, 1, false, 2, OrvGLView::SelectSubtract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Something to subtract from.
        onRender([&] { view->selectReverse(nullptr, 0, 7, false, false); });
        const size_t steps = undoCount();
        bool ok = false;
        onRender([&] {
            view->selectWandContiguous = c.contiguous;
            view->selectWandExpand = c.expand;
            view->selectWandAntiAlias = c.antiAlias;
            view->selectWandSampleSource = c.source;
            ok = view->applySelectionShape(0, 7, 0, OrvGLView::SelectWand, c.combine, {{4.5, 5.5}}, 12, true, false);
        });
        ASSERT_TRUE(ok);
        ASSERT_EQ(undoCount(), steps + 1);
        MagicStickInfo info;
        onRender([&] {
            orv::action::UnwrappedEdit edit;
            ASSERT_TRUE(orv::action::unwrapEdit(*manager->listsOf(0)->undo.back()->action, {0, 0, 0}, &edit));
            DrawLine line;
            ASSERT_TRUE(edit.edit.UnpackTo(&line));
            ASSERT_TRUE(line.has_magicstick());
            ASSERT_TRUE(line.magicstick().UnpackTo(&info));
        });
        EXPECT_EQ(info.layerid(), "l1");
        EXPECT_EQ(info.referlayerid(), c.source == 1 ? "l1" : "");
        EXPECT_EQ(info.minx(), 0);
        EXPECT_EQ(info.miny(), 0);
        EXPECT_EQ(info.maxx(), kW);
        EXPECT_EQ(info.maxy(), kH);
        EXPECT_EQ(info.expand(), c.expand);
        EXPECT_EQ(info.tolerance(), 12);
        EXPECT_EQ(info.ver(), 11);
        EXPECT_EQ(info.sampleforall(), c.source == 2);
        EXPECT_EQ(info.iseraser(), c.combine == OrvGLView::SelectSubtract);
        EXPECT_EQ(info.picknotcontinuous(), !c.contiguous);
        EXPECT_FALSE(info.inlayermask());
        EXPECT_FLOAT_EQ(info.potx(), 4.5f);
        EXPECT_FLOAT_EQ(info.poty(), float(kH) - 5.5f);
        EXPECT_EQ(info.antialias(), c.antiAlias);
    }
}
