// Composition of whole trees on the GPU, checked against a CPU model of the
// same tree built from the same table.
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "blend_reference.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <vector>
#include <utility>

namespace {

using orv::test::Rgba;

constexpr int kSize = 8;
constexpr int kNormal = 0, kMultiply = 1, kScreen = 2, kOverlay = 7, kPassThrough = 28, kGroupNormal = 29;

// One node of a test tree; parents come before their children, children
// from the bottom up. Colours are premultiplied RGBA bytes.
struct Node {
    const char* id;
    const char* parent = nullptr;
    bool group = false;
    int blend = kNormal;
    float opacity = 1.0f;
    bool visible = true;
    int clipType = 0;
    int clipGroup = 0;
    std::array<int, 4> color{0, 0, 0, 0};
    std::array<int, 4> area{0, 0, kSize, kSize}; // x0, y0, x1, y1, y down
    int mask = -1; // -1 none; else the mask value of columns 0..3
};

struct TreeCase {
    const char* name;
    std::vector<Node> nodes;
    uint32_t bg = 0xffffffffu;
    bool bgVisible = true;
};

Node layer(const char* id, const char* parent, std::array<int, 4> color, std::array<int, 4> area = {0, 0, kSize, kSize})
{
    Node n;
    n.id = id;
    n.parent = parent;
    n.color = color;
    n.area = area;
    return n;
}

Node group(const char* id, const char* parent, int blend, float opacity = 1.0f)
{
    Node n;
    n.id = id;
    n.parent = parent;
    n.group = true;
    n.blend = blend;
    n.opacity = opacity;
    return n;
}

template <class Fn>
Node with(Node n, Fn fn)
{
    fn(n);
    return n;
}

Node blended(Node n, int blend) { return with(n, [&](Node& m) { m.blend = blend; }); }
Node faded(Node n, float opacity) { return with(n, [&](Node& m) { m.opacity = opacity; }); }
Node hidden(Node n) { return with(n, [](Node& m) { m.visible = false; }); }
Node clipped(Node n, int type, int id) { return with(n, [&](Node& m) { m.clipType = type; m.clipGroup = id; }); }
Node masked(Node n, int value) { return with(n, [&](Node& m) { m.mask = value; }); }

// --- The CPU model ---

using Image = std::vector<Rgba>;

float quantize(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

Rgba quantize(const Rgba& p) { return {quantize(p[0]), quantize(p[1]), quantize(p[2]), quantize(p[3])}; }

class CpuModel {
public:
    explicit CpuModel(const TreeCase& c)
        : m_case(c)
    {
    }

    Image compose() const
    {
        Rgba bg{0, 0, 0, 0};
        if (m_case.bgVisible) {
            const float a = float(m_case.bg >> 24) / 255.0f;
            bg = {float((m_case.bg >> 16) & 0xff) / 255.0f * a, float((m_case.bg >> 8) & 0xff) / 255.0f * a,
                  float(m_case.bg & 0xff) / 255.0f * a, a};
        }
        Image out(kSize * kSize, quantize(bg));
        composeChildren(-1, out);
        return out;
    }

private:
    const Node& node(int i) const { return m_case.nodes[size_t(i)]; }

    int parentOf(int i) const
    {
        const char* p = node(i).parent;
        for (int j = 0; p && j < int(m_case.nodes.size()); ++j) {
            if (QString::fromLatin1(node(j).id) == QString::fromLatin1(p))
                return j;
        }
        return -1;
    }

    std::vector<int> children(int parent) const
    {
        std::vector<int> out;
        for (int i = 0; i < int(m_case.nodes.size()); ++i) {
            if (parentOf(i) == parent)
                out.push_back(i);
        }
        return out;
    }

    bool isolated(int g) const { return node(g).blend != kNormal || node(g).clipType != 0; }

    // Opacity the enclosing plain groups pass to what they hold.
    float chainOpacity(int g) const
    {
        if (g < 0 || isolated(g))
            return 1.0f;
        float op = 1.0f;
        for (int n = g; n >= 0 && (node(n).blend == kNormal || node(n).blend == kGroupNormal); n = parentOf(n))
            op *= node(n).opacity;
        return op;
    }

    float maskAt(int i, int x) const
    {
        return node(i).mask >= 0 && x < 4 ? float(node(i).mask) / 255.0f : 1.0f;
    }

    // What a node contributes before its opacity: a layer's pixels or a
    // group's composite, each through its mask.
    Image render(int i, const Image& below, bool throughMask = true) const
    {
        Image img(kSize * kSize, Rgba{0, 0, 0, 0});
        const Node& n = node(i);
        if (n.group) {
            if (n.blend == kPassThrough && n.clipType == 0)
                img = below;
            composeChildren(i, img);
        } else {
            for (int y = n.area[1]; y < n.area[3]; ++y) {
                for (int x = n.area[0]; x < n.area[2]; ++x)
                    img[size_t(y * kSize + x)] = {n.color[0] / 255.0f, n.color[1] / 255.0f, n.color[2] / 255.0f,
                                                  n.color[3] / 255.0f};
            }
        }
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                Rgba& p = img[size_t(y * kSize + x)];
                for (float& v : p)
                    v *= throughMask ? maskAt(i, x) : 1.0f;
                p = quantize(p);
            }
        }
        return img;
    }

    static int effectiveBlend(const Node& n)
    {
        return n.blend == kPassThrough || n.blend == kGroupNormal ? kNormal : n.blend;
    }

    static void apply(int mode, const Image& src, float opacity, Image& dst, bool clippedMember)
    {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                Rgba s = src[size_t(y * kSize + x)];
                for (float& v : s)
                    v *= opacity;
                Rgba& d = dst[size_t(y * kSize + x)];
                Rgba r;
                if (mode == kNormal) {
                    const float f = clippedMember ? d[3] : 1.0f;
                    for (int k = 0; k < 4; ++k)
                        r[size_t(k)] = s[size_t(k)] * f + d[size_t(k)] * (1.0f - s[3]);
                } else {
                    r = orv::test::compositeReference(mode, s, d, clippedMember, x, y);
                }
                d = quantize(r);
            }
        }
    }

    void composeChildren(int parent, Image& dst) const
    {
        const std::vector<int> kids = children(parent);
        const float c = chainOpacity(parent);
        for (size_t k = 0; k < kids.size();) {
            const int i = kids[k];
            const Node& n = node(i);
            if (n.clipType == 3) {
                size_t end = k + 1;
                while (end < kids.size() && node(kids[end]).clipGroup == n.clipGroup
                       && (node(kids[end]).clipType == 1 || node(kids[end]).clipType == 2))
                    ++end;
                if (n.visible) {
                    Image clip = render(i, Image(kSize * kSize, Rgba{0, 0, 0, 0}));
                    for (size_t m = k + 1; m < end; ++m) {
                        const Node& member = node(kids[m]);
                        if (member.visible)
                            apply(effectiveBlend(member), render(kids[m], {}), member.opacity, clip, true);
                    }
                    apply(effectiveBlend(n), clip, n.opacity * c, dst, false);
                }
                k = end;
                continue;
            }
            ++k;
            if (!n.visible)
                continue;
            if (n.group && !isolated(i)) {
                composeChildren(i, dst);
                continue;
            }
            if (n.group && n.blend == kPassThrough && n.clipType == 0) {
                // Composed over a copy of what lies below: its opacity and
                // its mask fade between the two.
                const Image composite = render(i, dst, false);
                for (size_t p = 0; p < dst.size(); ++p) {
                    const float o = n.opacity * c * maskAt(i, int(p % kSize));
                    for (size_t k = 0; k < 4; ++k)
                        dst[p][k] = quantize(dst[p][k] * (1.0f - o) + composite[p][k] * o);
                }
                continue;
            }
            apply(effectiveBlend(n), render(i, dst), n.opacity * c, dst, false);
        }
    }

    const TreeCase& m_case;
};

// --- The GPU side ---

class ComposeFixture : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        h.state = {kSize, kSize, 0};
        view = std::make_unique<ViewTransform>(h.context.get());
        view->init(kSize, kSize, kSize, kSize, 0, 0);
        h.context->viewTransform = view.get();
        params = std::make_unique<PaintParams>(h.context.get());
        h.context->params = params.get();
        params->canvasWidth = kSize;
        params->canvasHeight = kSize;
        work1 = makeCanvas();
        work2 = makeCanvas();
        params->workFramebuffer1 = work1.get();
        params->workFramebuffer2 = work2.get();
        target.reset(Layer::create(h.context.get(), false));
        ASSERT_TRUE(target->resize(kSize, kSize, 0));
        params->targetLayer = target.get();
        params->assists.insert(0, new RenderAssist);
    }

    void TearDown() override
    {
        qDeleteAll(params->assists);
        params->assists.clear();
        params->trimTempLayers(0);
        params->trimTempFramebuffers(0);
        h.context->params = nullptr;
        h.context->viewTransform = nullptr;
        gl()->glDisable(GL_BLEND);
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::unique_ptr<OrvCanvas> makeCanvas()
    {
        auto canvas = std::make_unique<OrvCanvas>(h.context.get());
        EXPECT_TRUE(canvas->resize(kSize, kSize, 0));
        return canvas;
    }

    void build(const TreeCase& c)
    {
        for (const Node& n : c.nodes) {
            LayerOrGroupItem* parent = n.parent ? h.find(QString::fromLatin1(n.parent)) : nullptr;
            LayerOrGroupItem* item = n.group ? h.group(QString::fromLatin1(n.id), parent)
                                             : h.layer(QString::fromLatin1(n.id), parent);
            ASSERT_NE(item, nullptr) << n.id;
            item->setBlendMode(n.blend);
            item->setOpacity(n.opacity);
            item->setVisible(n.visible);
            item->setClipMaskType(n.clipType);
            item->setClipMaskGroupId(n.clipGroup);
            if (!n.group)
                fillLayer(*item->layer, n);
            if (n.mask >= 0)
                addMask(*item, n.mask);
        }
        params->bgColor = c.bg;
        params->bgVisible = c.bgVisible;
    }

    static void fillLayer(Layer& layer, const Node& n)
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        for (int y = n.area[1]; y < n.area[3]; ++y) {
            for (int x = n.area[0]; x < n.area[2]; ++x) {
                const int glRow = kSize - 1 - y;
                for (int k = 0; k < 4; ++k)
                    pixels[size_t((glRow * kSize + x) * 4 + k)] = uint8_t(n.color[size_t(k)]);
            }
        }
        ASSERT_TRUE(layer.canvas->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kSize, kSize));
        layer.canvas->setContentRect(OrvRect(float(n.area[0]), float(n.area[1]), float(n.area[2]), float(n.area[3])),
                                     true);
    }

    void addMask(LayerOrGroupItem& item, int value)
    {
        OrvCanvas* mask = nullptr;
        if (item.isGroup()) {
            ASSERT_TRUE(item.group->createMask(h.context.get(), kSize, kSize));
            item.group->setMaskStopped(false);
            mask = item.group->maskCanvas;
        } else {
            ASSERT_TRUE(item.layer->createMask());
            item.layer->setMaskStopped(false);
            mask = item.layer->maskCanvas;
        }
        std::vector<uint8_t> bytes(kSize * kSize, 255);
        for (int row = 0; row < kSize; ++row) {
            for (int x = 0; x < 4; ++x)
                bytes[size_t(row * kSize + x)] = uint8_t(value);
        }
        ASSERT_TRUE(mask->setTextureData(bytes.data(), int64_t(bytes.size()), 0, 0, kSize, kSize));
    }

    void compose() { h.manager->composeTrees(); }

    static void expectImage(OrvCanvas& canvas, const Image& expected, const char* name)
    {
        int worst = 0;
        QString first;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint32_t got = canvas.pixelAt(x, y, false);
                const int gotBytes[4] = {int(got >> 16 & 0xff), int(got >> 8 & 0xff), int(got & 0xff),
                                         int(got >> 24)};
                const Rgba& e = expected[size_t(y * kSize + x)];
                for (int k = 0; k < 4; ++k) {
                    const int want = int(std::lround(e[size_t(k)] * 255.0f));
                    const int diff = std::abs(gotBytes[k] - want);
                    if (diff > worst) {
                        worst = diff;
                        first = QStringLiteral("(%1,%2) channel %3: got %4 want %5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(k)
                                    .arg(gotBytes[k])
                                    .arg(want);
                    }
                }
            }
        }
        EXPECT_LE(worst, 1) << name << " worst at " << first.toStdString();
    }

    orv::test::LayerTreeHarness h;
    std::unique_ptr<ViewTransform> view;
    std::unique_ptr<PaintParams> params;
    std::unique_ptr<OrvCanvas> work1, work2;
    std::unique_ptr<Layer> target;
};

class LayerComposeTest : public ComposeFixture, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(LayerComposeTest, MatchesTheCpuModel)
{
    const TreeCase& c = GetParam();
    build(c);
    ASSERT_FALSE(HasFatalFailure());
    compose();
    expectImage(*target->canvas, CpuModel(c).compose(), c.name);
}

const std::array<int, 4> kRed{200, 0, 0, 200};
const std::array<int, 4> kGreen{0, 255, 0, 255};
const std::array<int, 4> kBlue{0, 0, 128, 128};
const std::array<int, 4> kYellow{180, 180, 0, 180};
const std::array<int, 4> kGrey{100, 100, 100, 255};
const std::array<int, 4> kTeal{0, 90, 120, 160};
const std::array<int, 4> kLeft{0, 0, 4, kSize};
const std::array<int, 4> kCentre{2, 2, 6, 6};
const std::array<int, 4> kTop{0, 0, kSize, 4};

const TreeCase kCases[] = {
    {"flat_normal", {layer("a", nullptr, kRed), layer("b", nullptr, kGreen, kCentre), faded(layer("c", nullptr, kBlue, kTop), 0.5f)}},
    {"hidden_layer_transparent_bg",
     {layer("a", nullptr, kRed, kLeft), hidden(layer("b", nullptr, kGreen)), layer("c", nullptr, kTeal, kCentre)},
     0u, false},
    {"normal_group_passes_its_opacity",
     {layer("a", nullptr, kGrey), group("g", nullptr, kNormal, 0.5f), layer("b", "g", kRed, kLeft),
      faded(layer("c", "g", kBlue, kCentre), 0.6f)}},
    {"group_normal_is_composited_first",
     {layer("a", nullptr, kGrey), group("g", nullptr, kGroupNormal, 0.5f), layer("b", "g", kRed, kLeft),
      layer("c", "g", kYellow, kCentre)}},
    {"normal_inside_group_normal",
     {layer("a", nullptr, kGrey), group("g", nullptr, kGroupNormal, 0.8f), group("p", "g", kNormal, 0.5f),
      layer("b", "p", kRed, kLeft), layer("c", "g", kTeal, kCentre)}},
    {"hidden_group_skips_subtree",
     {layer("a", nullptr, kGrey), hidden(group("g", nullptr, kGroupNormal)), layer("b", "g", kRed),
      layer("c", nullptr, kBlue, kCentre)}},
    {"blend_modes",
     {layer("a", nullptr, kGrey), blended(layer("b", nullptr, kRed, kLeft), kMultiply),
      blended(faded(layer("c", nullptr, kTeal, kCentre), 0.7f), kScreen),
      blended(layer("d", nullptr, kYellow, kTop), kOverlay)}},
    {"multiply_group",
     {layer("a", nullptr, kGrey), faded(group("g", nullptr, kMultiply), 0.9f), layer("b", "g", kRed, kLeft),
      layer("c", "g", kYellow, kCentre)}},
    {"pass_through_group",
     {layer("a", nullptr, kGrey), faded(group("g", nullptr, kPassThrough), 0.7f),
      blended(layer("b", "g", kRed, kLeft), kMultiply), layer("c", "g", kTeal, kCentre)}},
    {"pass_through_children_keep_their_opacity",
     {layer("a", nullptr, kGrey), group("g", nullptr, kPassThrough), faded(layer("b", "g", kRed, kLeft), 0.5f),
      faded(layer("c", "g", kTeal, kCentre), 0.5f), layer("d", "g", kYellow, kTop)}},
    {"masked_pass_through",
     {layer("a", nullptr, kTeal), masked(faded(group("g", nullptr, kPassThrough), 0.8f), 64),
      faded(layer("b", "g", kRed, kLeft), 0.5f), layer("c", "g", kYellow, kCentre)}},
    {"pass_through_over_a_translucent_backdrop",
     {layer("a", nullptr, kTeal, kLeft), faded(group("g", nullptr, kPassThrough), 0.6f),
      faded(layer("b", "g", kRed, kLeft), 0.5f), faded(layer("c", "g", kYellow, kCentre), 0.5f)},
     0u, false},
    {"clipping_chain",
     {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
      clipped(faded(layer("m", nullptr, kRed, kLeft), 0.8f), 2, 1),
      clipped(blended(layer("t", nullptr, kYellow, kTop), kScreen), 1, 1), layer("above", nullptr, kBlue, {5, 0, 8, 8})}},
    {"chain_base_opacity_and_mode",
     {layer("a", nullptr, kGrey), clipped(blended(faded(layer("base", nullptr, kYellow, kLeft), 0.6f), kMultiply), 3, 1),
      clipped(layer("t", nullptr, kRed, kTop), 1, 1)}},
    {"hidden_base_hides_its_chain",
     {layer("a", nullptr, kGrey), clipped(hidden(layer("base", nullptr, kTeal)), 3, 1),
      clipped(layer("m", nullptr, kRed), 2, 1), clipped(layer("t", nullptr, kYellow), 1, 1),
      layer("after", nullptr, kBlue, kCentre)}},
    {"hidden_top_still_ends_the_chain",
     {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
      clipped(hidden(layer("t", nullptr, kRed)), 1, 1), layer("after", nullptr, kYellow, kLeft)}},
    {"hidden_group_base_hides_its_chain",
     {layer("a", nullptr, kGrey), clipped(hidden(group("g", nullptr, kGroupNormal)), 3, 1), layer("b", "g", kTeal),
      clipped(layer("t", nullptr, kRed), 1, 1), layer("after", nullptr, kBlue, kCentre)}},
    {"group_as_clip_base",
     {layer("a", nullptr, kGrey), clipped(group("g", nullptr, kGroupNormal, 0.9f), 3, 1), layer("b", "g", kTeal, kLeft),
      layer("c", "g", kYellow, kCentre), clipped(layer("t", nullptr, kRed, kTop), 1, 1)}},
    {"chain_inside_group_and_pass_through_member",
     {layer("a", nullptr, kGrey), group("g", nullptr, kGroupNormal, 0.8f), clipped(layer("base", "g", kTeal, kCentre), 3, 1),
      clipped(faded(group("pt", "g", kPassThrough), 0.5f), 1, 1), layer("b", "pt", kRed)}},
    {"masks",
     {layer("a", nullptr, kGrey), masked(layer("b", nullptr, kRed), 64), group("g", nullptr, kGroupNormal),
      masked(layer("c", "g", kTeal, kTop), 200), layer("d", "g", kYellow, kCentre)}},
    {"group_mask",
     {layer("a", nullptr, kGrey), masked(faded(group("g", nullptr, kGroupNormal), 0.9f), 0), layer("b", "g", kRed),
      layer("c", "g", kTeal, kCentre)}},
    {"nested_isolated_groups",
     {layer("a", nullptr, kGrey), group("g1", nullptr, kGroupNormal, 0.9f), group("g2", "g1", kScreen, 0.8f),
      group("g3", "g2", kGroupNormal, 0.7f), layer("b", "g3", kRed, kLeft), layer("c", "g2", kTeal, kCentre),
      layer("d", "g1", kYellow, kTop), layer("e", nullptr, kBlue, {6, 0, 8, 8})}},
    {"two_chains_and_a_group_between",
     {layer("a", nullptr, kGrey), clipped(blended(layer("base", nullptr, kTeal, kCentre), kMultiply), 3, 1),
      clipped(layer("t", nullptr, kRed, kLeft), 1, 1), faded(group("g", nullptr, kScreen), 0.8f),
      blended(layer("b", "g", kYellow, kTop), kOverlay), layer("c", "g", kBlue, kCentre),
      clipped(blended(layer("base2", nullptr, kRed, kTop), kScreen), 3, 2),
      clipped(blended(layer("t2", nullptr, kTeal), kMultiply), 1, 2), layer("above", nullptr, kBlue, {5, 0, 8, 8})}},
    {"chains_inside_and_after_a_normal_group",
     {layer("a", nullptr, kGrey), group("g", nullptr, kNormal), clipped(blended(layer("base", "g", kTeal, kCentre), kMultiply), 3, 1),
      clipped(layer("t", "g", kRed, kLeft), 1, 1), layer("b", "g", kYellow, kTop),
      clipped(layer("base2", nullptr, kBlue, kTop), 3, 2), clipped(faded(layer("t2", nullptr, kRed), 0.6f), 1, 2)}},
    {"group_in_a_chain_then_a_group",
     {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
      clipped(faded(group("gm", nullptr, kMultiply), 0.7f), 1, 1), layer("m", "gm", kRed, kLeft),
      group("g", nullptr, kGroupNormal, 0.6f), layer("b", "g", kYellow)}},
    {"chain_beside_masked_nested_and_clipped_groups",
     {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
      clipped(blended(layer("t", nullptr, kRed, kLeft), kMultiply), 1, 1),
      masked(faded(group("g", nullptr, kGroupNormal), 0.9f), 96), group("g2", "g", kScreen, 0.8f),
      clipped(layer("base2", "g2", kYellow, kTop), 3, 2), clipped(layer("t2", "g2", kBlue), 1, 2),
      layer("b", "g", kRed, kCentre), faded(group("h", nullptr, kMultiply), 0.7f), layer("c", "h", kTeal, kLeft)}},
};

INSTANTIATE_TEST_SUITE_P(Trees, LayerComposeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// The view composes only where the canvas changed, and the work canvases
// of a region (clip canvases, group composites) are cleared of no more than
// the region drew. Regions at different places, each after every layer changed
// inside it, must leave the canvas as one whole composition of the same
// layers leaves it, byte for byte.
class LayerComposeRegionTest : public ComposeFixture, public ::testing::WithParamInterface<TreeCase> {
protected:
    void composeRegion(const OrvRect& region)
    {
        params->assists.value(0)->updateRect = region;
        compose();
    }

    // Every layer's pixels inside the rect (x0, y0, x1, y1, y down) become a
    // colour of the layer and the round.
    void repaintLayers(const std::array<int, 4>& r, int round)
    {
        const int w = r[2] - r[0], hgt = r[3] - r[1];
        int index = 0;
        for (Layer* layer : h.manager->getLayers(0)) {
            ++index;
            const uint8_t c[4] = {uint8_t(40 * index + 30 * round), uint8_t(90 + 20 * round), uint8_t(25 * index),
                                  uint8_t(index % 2 ? 255 : 160)};
            std::vector<uint8_t> pixels(size_t(w * hgt * 4));
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = std::min(c[i % 4], c[3]);
            ASSERT_TRUE(layer->canvas->setTextureData(pixels.data(), int64_t(pixels.size()), r[0], kSize - r[3], w, hgt));
            layer->canvas->unionContentRect(OrvRect(float(r[0]), float(r[1]), float(r[2]), float(r[3])));
        }
    }

    // Composes the whole canvas, then regions one after the other, each
    // after every layer changed inside it, and compares the canvas with one
    // whole composition of the same layers on fresh work canvases.
    void expectRegionsLeaveTheWholeComposition()
    {
        const TreeCase& c = GetParam();
        build(c);
        ASSERT_FALSE(HasFatalFailure());
        params->targetLayer = nullptr;
        params->mainLayer = target.get();
        const OrvRect whole(0, 0, kSize, kSize);
        composeRegion(whole);
        // The whole pass drew the pool's canvases whole and clears them itself:
        // a region composed next must not pay for that.
        for (Layer* pooled : params->tempLayers)
            EXPECT_TRUE(!OrvCanvas::usable(pooled->canvas) || pooled->canvas->texture->drawnIsEmpty())
                << "group composite after the whole pass";
        for (OrvCanvas* pooled : params->tempFramebuffers)
            EXPECT_TRUE(!OrvCanvas::usable(pooled) || pooled->texture->drawnIsEmpty())
                << "clip canvas of the pool after the whole pass";
        const std::array<int, 4> regions[] = {{0, 0, 2, 2}, {5, 5, 8, 8}, {3, 0, 5, 3}, {1, 4, 4, 7}, {6, 1, 8, 3}};
        int round = 0;
        for (const auto& r : regions) {
            repaintLayers(r, ++round);
            ASSERT_FALSE(HasFatalFailure());
            composeRegion(OrvRect(float(r[0]), float(r[1]), float(r[2]), float(r[3])));
            // What a region drew into the pass's work canvases is gone again:
            // the clip canvas's at the end of the pass, a group composite's
            // when the pool lends it next.
            EXPECT_TRUE(work1->texture->drawnIsEmpty()) << "clip canvas after region " << round;
            const int pooled = int(params->tempLayers.size());
            for (int i = 0; i < pooled; ++i)
                EXPECT_TRUE(params->acquireTempLayer()->canvas->texture->drawnIsEmpty())
                    << "group composite lent after region " << round;
            for (int i = 0; i < pooled; ++i)
                params->releaseTempLayer();
        }
        const std::vector<uint32_t> byRegions = pixels(*target->canvas);
        // The reference starts from work canvases that never held anything.
        params->trimTempLayers(0);
        params->trimTempFramebuffers(0);
        work1 = makeCanvas();
        work2 = makeCanvas();
        params->workFramebuffer1 = work1.get();
        params->workFramebuffer2 = work2.get();
        composeRegion(whole);
        const std::vector<uint32_t> byWhole = pixels(*target->canvas);
        for (int i = 0; i < kSize * kSize; ++i)
            EXPECT_EQ(byRegions[size_t(i)], byWhole[size_t(i)]) << c.name << " at " << i % kSize << "," << i / kSize;
        params->mainLayer = nullptr;
    }

    static std::vector<uint32_t> pixels(OrvCanvas& canvas)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                out.push_back(canvas.pixelAt(x, y, false));
        return out;
    }
};

TEST_P(LayerComposeRegionTest, RegionsLeaveTheCanvasAsTheWholeCompositionDoes)
{
    expectRegionsLeaveTheWholeComposition();
}

// The same regions composed on the canvas-size targets, as regions too
// large for a tile are.
TEST_P(LayerComposeRegionTest, RegionsOnTheCanvasTargetsLeaveTheCanvasAsTheWholeCompositionDoes)
{
    params->regionTileMaxSide = 0;
    expectRegionsLeaveTheWholeComposition();
}

// The same regions in tiles on a driver without texture-to-texture copies:
// the tile is drawn into the target instead.
TEST_P(LayerComposeRegionTest, RegionsInTilesDrawnIntoTheTargetLeaveTheCanvasAsTheWholeCompositionDoes)
{
    struct NoCopyImage {
        bool saved = std::exchange(glCapabilities().copyImage, false);
        ~NoCopyImage() { glCapabilities().copyImage = saved; }
    } noCopyImage;
    expectRegionsLeaveTheWholeComposition();
}

INSTANTIATE_TEST_SUITE_P(Trees, LayerComposeRegionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// One case per layer blend mode, named by the prefix and the mode; the
// names live as long as the test program.
std::vector<TreeCase> casePerMode(const std::string& prefix, const std::function<std::vector<Node>(int)>& tree)
{
    static std::list<std::string> names;
    std::vector<TreeCase> cases;
    for (int mode = 0; mode < kPassThrough; ++mode) {
        names.push_back(prefix + std::to_string(mode));
        cases.push_back({names.back().c_str(), tree(mode)});
    }
    return cases;
}

// Every layer blend mode in a layer, a clipping chain's top and a group of
// its own mode.
std::vector<TreeCase> blendModeCases()
{
    return casePerMode("mode_", [](int mode) -> std::vector<Node> {
        return {layer("a", nullptr, kGrey), blended(faded(layer("b", nullptr, kRed, kLeft), 0.7f), mode),
                clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
                clipped(blended(layer("t", nullptr, kYellow, kTop), mode), 1, 1),
                group("g", nullptr, mode, 0.8f), layer("c", "g", kBlue, kCentre),
                blended(layer("d", "g", kRed, kTop), mode)};
    });
}

INSTANTIATE_TEST_SUITE_P(BlendModes, LayerComposeRegionTest, ::testing::ValuesIn(blendModeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Every layer blend mode in a tree of two chains, whose clip canvases a tile
// draws side by side in one canvas: a base and a member of the mode, and a
// masked base.
std::vector<TreeCase> twoChainCases()
{
    return casePerMode("two_chains_mode_", [](int mode) -> std::vector<Node> {
        return {layer("a", nullptr, kGrey), clipped(blended(layer("base", nullptr, kTeal, kCentre), mode), 3, 1),
                clipped(blended(faded(layer("m", nullptr, kRed, kLeft), 0.7f), mode), 2, 1),
                clipped(layer("t", nullptr, kYellow, kTop), 1, 1),
                clipped(masked(layer("base2", nullptr, kBlue, kLeft), 128), 3, 2),
                clipped(blended(layer("t2", nullptr, kRed, kTop), mode), 1, 2),
                layer("above", nullptr, kBlue, {5, 0, 8, 8})};
    });
}

INSTANTIATE_TEST_SUITE_P(TwoChains, LayerComposeRegionTest, ::testing::ValuesIn(twoChainCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

using LayerComposeTileTest = LayerComposeRegionTest;

// A chain's base is drawn into the clip canvas even where it has no
// content: in a tile it must be the region's pixels of the base, not the
// pixels the tile's coordinates name on the canvas-size layer.
TEST_F(LayerComposeTileTest, ChainBaseWithoutContentInTheRegionClipsItsMembersAway)
{
    build({"base_elsewhere",
           {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, {0, 6, 2, kSize}), 3, 1),
            clipped(layer("t", nullptr, kRed), 1, 1)}});
    ASSERT_FALSE(HasFatalFailure());
    params->targetLayer = nullptr;
    params->mainLayer = target.get();
    composeRegion(OrvRect(0, 0, kSize, kSize));
    const std::vector<uint32_t> byWhole = pixels(*target->canvas);
    composeRegion(OrvRect(5, 0, 8, 2));
    const std::vector<uint32_t> byRegion = pixels(*target->canvas);
    for (int i = 0; i < kSize * kSize; ++i)
        EXPECT_EQ(byRegion[size_t(i)], byWhole[size_t(i)]) << "at " << i % kSize << "," << i / kSize;
    params->mainLayer = nullptr;
}

// Beside a chain's clip canvas, a tile composes each group drawn as it is
// in a slot of the same canvas rather than in a composite of its own, which
// a software renderer would draw in a pass of its own. Where a group has
// nothing in the region, its slot draws nothing.
TEST_F(LayerComposeTileTest, GroupsBesideAChainTakeItsSlotsAndLeaveTheCanvasAsTheWholeCompositionDoes)
{
    build({"groups_beside_a_chain",
           {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
            clipped(layer("t", nullptr, kRed), 1, 1), faded(group("g", nullptr, kMultiply), 0.8f),
            layer("b", "g", kYellow, kLeft), masked(group("h", nullptr, kGroupNormal), 160),
            blended(layer("c", "h", kBlue, {6, 0, 8, 8}), kScreen)}});
    ASSERT_FALSE(HasFatalFailure());
    params->targetLayer = nullptr;
    params->mainLayer = target.get();
    composeRegion(OrvRect(0, 0, kSize, kSize));
    const std::vector<uint32_t> byWhole = pixels(*target->canvas);
    for (const OrvRect& region : {OrvRect(0, 0, 2, 2), OrvRect(5, 5, 8, 8), OrvRect(6, 0, 8, 3)}) {
        composeRegion(region);
        ASSERT_TRUE(params->regionTiles) << "the region was not composed in a tile";
        EXPECT_TRUE(params->regionTiles->tempLayers.isEmpty())
            << "a group took a composite of its own at " << region.left << "," << region.top;
        const std::vector<uint32_t> byRegion = pixels(*target->canvas);
        for (int i = 0; i < kSize * kSize; ++i)
            EXPECT_EQ(byRegion[size_t(i)], byWhole[size_t(i)])
                << "region at " << region.left << "," << region.top << ": at " << i % kSize << "," << i / kSize;
    }
    params->mainLayer = nullptr;
}

class LayerComposePassTest : public ComposeFixture {};

// A pass-through group is as if its layers lay in its parent: over a
// half-transparent layer and a hidden background, layers at half opacity
// keep it, as a straight-alpha "over" of one layer after the other shows.
TEST_F(LayerComposePassTest, PassThroughLayersKeepTheirOpacityAsIfTheyLayInTheParent)
{
    // Straight colours: a blue backdrop at alpha 128, then in the group
    // red at 50 %, green at 50 % and yellow at 100 %, overlapping.
    struct Straight {
        float r, g, b, a;
    };
    const auto over = [](Straight d, Straight s) {
        const float a = s.a + d.a * (1 - s.a);
        if (a <= 0)
            return Straight{0, 0, 0, 0};
        const auto c = [&](float sc, float dc) { return (sc * s.a + dc * d.a * (1 - s.a)) / a; };
        return Straight{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), a};
    };
    const std::array<int, 4> blue{0, 0, 128, 128}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
    const std::array<int, 4> left{0, 0, 5, kSize}, middle{2, 0, 7, kSize}, right{5, 0, kSize, kSize};
    for (float groupOpacity : {1.0f, 0.6f}) {
        SCOPED_TRACE(groupOpacity);
        build({"straight",
               {layer("a", nullptr, blue), faded(group("g", nullptr, kPassThrough), groupOpacity),
                faded(layer("b", "g", red, left), 0.5f), faded(layer("c", "g", green, middle), 0.5f),
                layer("d", "g", yellow, right)},
               0u,
               false});
        ASSERT_FALSE(HasFatalFailure());
        compose();
        Image expected(kSize * kSize);
        for (int x = 0; x < kSize; ++x) {
            const Straight backdrop{0, 0, 1, 128 / 255.0f};
            Straight inside = backdrop;
            if (x < 5)
                inside = over(inside, {1, 0, 0, 0.5f});
            if (x >= 2 && x < 7)
                inside = over(inside, {0, 1, 0, 0.5f});
            if (x >= 5)
                inside = over(inside, {1, 1, 0, 1});
            // The group's opacity fades from the backdrop to its layers, premultiplied.
            const auto premultiplied = [](Straight s) { return Rgba{s.r * s.a, s.g * s.a, s.b * s.a, s.a}; };
            const Rgba below = premultiplied(backdrop), above = premultiplied(inside);
            Rgba p;
            for (size_t k = 0; k < 4; ++k)
                p[k] = below[k] + (above[k] - below[k]) * groupOpacity;
            for (int y = 0; y < kSize; ++y)
                expected[size_t(y * kSize + x)] = p;
        }
        expectImage(*target->canvas, expected, "pass-through");
        h.manager->deleteItem(h.find("g"));
        h.manager->deleteItem(h.find("a"));
    }
}

TEST_F(LayerComposePassTest, PoolsAreTrimmedToTheTreeDepth)
{
    const TreeCase deep{"deep",
                        {group("g1", nullptr, kGroupNormal), group("g2", "g1", kGroupNormal),
                         group("g3", "g2", kGroupNormal), layer("b", "g3", kRed), layer("flat", nullptr, kGreen, kLeft)}};
    build(deep);
    compose();
    EXPECT_EQ(params->tempLayers.size(), 3);
    EXPECT_EQ(params->tempLayerIndex, 0);

    h.manager->deleteItem(h.find("g1"));
    compose();
    EXPECT_LE(params->tempLayers.size(), 2);
    EXPECT_LE(params->tempFramebuffers.size(), 2);
    expectImage(*target->canvas, CpuModel({"flat", {layer("flat", nullptr, kGreen, kLeft)}}).compose(), "flat");
}

TEST_F(LayerComposePassTest, EmptyLegacyFrameMapLeavesOnlyTheBackground)
{
    build({"frame", {layer("a", nullptr, kRed), layer("b", nullptr, kTeal, kCentre)}, 0xff336699u, true});
    GifFrameData frame;
    frame.set_id(1);
    params->setFrameData(&frame);
    compose();
    expectImage(*target->canvas, CpuModel({"bg", {}, 0xff336699u, true}).compose(), "empty frame");

    // A layer missing from a non-empty map is hidden; listed ones take the
    // frame's opacity.
    VisLayerInfo entry;
    entry.set_visible(true);
    entry.set_opacity(0.5f);
    (*frame.mutable_allvislayersinfo())["b"] = entry;
    params->setFrameData(&frame);
    compose();
    expectImage(*target->canvas,
                CpuModel({"b only", {faded(layer("b", nullptr, kTeal, kCentre), 0.5f)}, 0xff336699u, true}).compose(),
                "frame map");
}

TEST_F(LayerComposePassTest, IncompleteMergeClipGroupComposesMembersUnclipped)
{
    const TreeCase chain{"chain",
                         {layer("a", nullptr, kGrey), clipped(layer("base", nullptr, kTeal, kCentre), 3, 1),
                          clipped(layer("t", nullptr, kRed, kLeft), 1, 1)}};
    build(chain);
    PaintParams::ClipGroupTable table;
    table.insert(1, QVector4D(1.0f, 0.0f, 0.0f, 0.0f));
    params->mergeClipGroups = &table;
    params->mergeItems = true;
    compose();
    // Merging composes on transparent; the chain's layers as plain layers.
    expectImage(*target->canvas,
                CpuModel({"unclipped",
                          {layer("a", nullptr, kGrey), layer("base", nullptr, kTeal, kCentre),
                           layer("t", nullptr, kRed, kLeft)},
                          0u, false})
                    .compose(),
                "incomplete");

    table.insert(1, QVector4D(1.0f, 1.0f, 0.0f, 0.0f));
    compose();
    expectImage(*target->canvas, CpuModel({chain.name, chain.nodes, 0u, false}).compose(), "complete");
    params->mergeClipGroups = nullptr;
}

TEST_F(LayerComposePassTest, DirtyRegionOfTheViewIsComposedAndConsumed)
{
    build({"view", {layer("a", nullptr, kRed), layer("b", nullptr, kTeal, kCentre)}});
    auto main = std::unique_ptr<Layer>(Layer::create(h.context.get(), false));
    ASSERT_TRUE(main->resize(kSize, kSize, 0));
    main->canvas->fillColor(0xff0000ffu);
    params->targetLayer = nullptr;
    params->mainLayer = main.get();
    int presented = 0;
    h.manager->compositor->presentComposite = [&](OrvCanvas& composite) {
        EXPECT_EQ(&composite, main->canvas);
        ++presented;
    };
    RenderAssist* assist = params->assists.value(0);
    assist->updateRect.set(3, 3, 5, 5);

    compose();

    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(assist->updateRect.isEmpty());
    EXPECT_EQ(h.manager->contentBounds, (std::array<float, 4>{3, 3, 5, 5}));
    const Image model = CpuModel({"view", {layer("a", nullptr, kRed), layer("b", nullptr, kTeal, kCentre)}}).compose();
    // The region grown by a pixel is composed; the rest keeps its blue.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            const uint32_t got = main->canvas->pixelAt(x, y, false);
            if (!inside) {
                EXPECT_EQ(got, 0xff0000ffu) << x << "," << y;
                continue;
            }
            const Rgba& e = model[size_t(y * kSize + x)];
            EXPECT_NEAR(int(got >> 24), std::lround(e[3] * 255), 1) << x << "," << y;
            EXPECT_NEAR(int(got >> 16 & 0xff), std::lround(e[0] * 255), 1) << x << "," << y;
        }
    }

    // Nothing dirty: nothing composed.
    main->canvas->fillColor(0xff0000ffu);
    compose();
    EXPECT_EQ(main->canvas->pixelAt(3, 3, false), 0xff0000ffu);
    EXPECT_EQ(h.manager->contentBounds, (std::array<float, 4>{0, 0, 0, 0}));
    params->mainLayer = nullptr;
}

TEST_F(LayerComposePassTest, LightTableDimsAllButTheActiveLayerInTheView)
{
    build({"light", {layer("a", nullptr, kGreen, kLeft), layer("b", nullptr, kRed, {4, 0, 8, 8})}, 0u, false});
    auto main = std::unique_ptr<Layer>(Layer::create(h.context.get(), false));
    ASSERT_TRUE(main->resize(kSize, kSize, 0));
    params->targetLayer = nullptr;
    params->mainLayer = main.get();
    params->lightTableOn = true;
    params->lightTableOpacity = 0.5f;
    h.manager->setActiveItem(0, h.find("b"));
    params->assists.value(0)->updateRect.set(0, 0, kSize, kSize);

    compose();

    EXPECT_EQ(main->canvas->pixelAt(1, 1, false) >> 24, 128u); // a dimmed
    EXPECT_EQ(main->canvas->pixelAt(6, 1, false) >> 24, 200u); // the active b is not

    // An explicit target outside replay is never dimmed.
    params->targetLayer = target.get();
    compose();
    EXPECT_EQ(target->canvas->pixelAt(1, 1, false) >> 24, 255u);
    params->mainLayer = nullptr;
}

TEST_F(LayerComposePassTest, FrameModeComposesTheParamsNodeListUnlessCallerListsAreKept)
{
    build({"frames", {layer("a", nullptr, kRed, kLeft), layer("b", nullptr, kTeal, kCentre)}, 0u, false});
    h.manager->frameMode = true;
    params->frameNodes = {h.find("b")};
    h.manager->composeTrees({{0, {h.find("a")}}});
    expectImage(*target->canvas, CpuModel({"b", {layer("b", nullptr, kTeal, kCentre)}, 0u, false}).compose(),
                "node list");

    params->keepCallerLists = true;
    h.manager->composeTrees({{0, {h.find("a")}}});
    expectImage(*target->canvas, CpuModel({"a", {layer("a", nullptr, kRed, kLeft)}, 0u, false}).compose(),
                "caller's list");
    h.manager->frameMode = false;
}

TEST_F(LayerComposePassTest, PaperWhoseImageCannotBeReadIsLeftOut)
{
    const TreeCase c{"paper", {layer("a", nullptr, kRed, kCentre)}};
    build(c);
    params->setPaperTextures("paper/missing.png", QString());
    params->setPaperValues(50, 50, 50, 0);
    compose();
    expectImage(*target->canvas, CpuModel(c).compose(), "missing paper");
}

TEST_F(LayerComposePassTest, BuiltInPaperShadesAPlainWhiteCanvasWithItsGrain)
{
    build({"white paper", {layer("a", nullptr, {255, 255, 255, 255})}});
    compose();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(target->canvas->pixelAt(x, y, false), 0xffffffffu) << x << "," << y;

    // The fine watercolour paper at its own strengths, one texel a pixel:
    // the canvas is small, and the fine grain changes within it.
    params->setPaperTextures(QStringLiteral(":/orveng/paper/paper_watercolor_fine.jpg"),
                             QStringLiteral(":/orveng/paper/paper_watercolor_rough_color.jpg"));
    params->setPaperValues(0.75f, 0.75f, 0.5f, 0.35f);
    params->setPaperSettings(0.0f, true, 0, 0);
    compose();
    int darkest = 255, lightest = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const uint32_t got = target->canvas->pixelAt(x, y, false);
            EXPECT_EQ(got >> 24, 255u) << x << "," << y;
            const int red = int(got >> 16 & 0xff);
            EXPECT_EQ(red, int(got & 0xff)) << "the grain is grey at " << x << "," << y;
            darkest = std::min(darkest, red);
            lightest = std::max(lightest, red);
        }
    }
    // The valleys of the grain shade the white; the tops leave it white.
    EXPECT_LT(darkest, 240);
    EXPECT_GT(lightest - darkest, 10);
}

TEST_F(LayerComposePassTest, OnionTintRecoloursItsGroupOnly)
{
    build({"onion",
           {group("g", nullptr, kGroupNormal), layer("w", "g", {255, 255, 255, 255}, kLeft),
            layer("other", nullptr, {0, 0, 200, 200}, {4, 0, 8, 8})},
           0u, false});
    params->onionTintOn = true;
    params->onionTints.insert("g", 0xff00ff00u);
    compose();
    EXPECT_EQ(target->canvas->pixelAt(1, 1, false), 0xff00ff00u);
    EXPECT_EQ(target->canvas->pixelAt(6, 1, false), 0xc80000c8u);
}

TEST_F(LayerComposePassTest, ActiveLayerShowsTheStrokeInProgress)
{
    // The active layer is empty: the stroke shows all the same.
    build({"live", {layer("a", nullptr, kGrey, kLeft), layer("b", nullptr, {0, 0, 0, 0}, {0, 0, 0, 0})}, 0u, false});
    h.manager->setActiveItem(0, h.find("b"));
    Brush brush;
    brush.set_color(int32_t(0xff0000ffu));
    brush.set_alpha(1.0f);
    h.manager->compositor->brushOfKey = [&](int) { return &brush; };
    RenderAssist* assist = params->assists.value(0);
    auto stroke = makeCanvas();
    auto snapshot = makeCanvas();
    stroke->clear();
    snapshot->clear();
    // Coverage over the right half of the canvas.
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
    for (int row = 0; row < kSize; ++row) {
        for (int x = 4; x < kSize; ++x)
            std::fill_n(pixels.begin() + (row * kSize + x) * 4, 4, uint8_t(255));
    }
    ASSERT_TRUE(stroke->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kSize, kSize));
    assist->strokeTexture0 = stroke.get();
    assist->layerSnapshot0 = snapshot.get();

    compose();
    EXPECT_EQ(target->canvas->pixelAt(6, 3, false), 0u) << "no stroke shown without active buffers";

    assist->bufferActive = true;
    compose();
    const uint32_t shown = target->canvas->pixelAt(6, 3, false);
    EXPECT_GT(shown >> 24, 0u);
    EXPECT_GT(shown & 0xff, 0u) << "the brush colour";
    EXPECT_EQ(target->canvas->pixelAt(1, 3, false), 0xff646464u) << "other layers as they are";

    // Layer selection mode draws the layer without its stroke.
    assist->mode = RenderAssist::ModeLayerSelection;
    params->canvasKey = 1;
    compose();
    EXPECT_EQ(target->canvas->pixelAt(6, 3, false), 0u);

    assist->strokeTexture0 = nullptr;
    assist->layerSnapshot0 = nullptr;
    h.manager->compositor->brushOfKey = nullptr;
}

} // namespace
