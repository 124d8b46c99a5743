// Every built-in brush draws in a real view: a stroke across a striped layer
// changes pixels along its path and none far from it. Smudge brushes are also
// dragged with the smudge tool, and the leaf brushes fill an outline drawn
// with the lasso fill. The brushes come from the engine's own resources (the
// package setting files and the generated shapes and grains).
#include "tools_fixture.h"

#include "AssertsManager.h"

#include <google/protobuf/util/json_util.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tools_test::ToolsUndoTest;

const char* const kSettings[] = {"", "1", "9", "2", "3", "4", "5", "6", "7", "8", "14", "10", "11", "13", "12",
                                 "15", "16", "17"};
// The smudge package: its brushes are dragged with the smudge tool as well.
constexpr const char* kSmudgePackage = "nY5JyzoKTjy3iqOiZIOwDQ=";

// Brush parameter keys that name a field of another name.
const std::pair<const char*, const char*> kRenamedKeys[] = {
    {"visible", "isVisible"},          {"buildin", "buildIn"},
    {"roundnessHori", "roundNessHori"}, {"texPingpu", "bruTexPingpu"},
    {"hollowCol", "hollowColor"},      {"hollowAlp", "hollowAlpha"},
    {"sellerId", "marketSellerId"},    {"sellerNick", "marketSellerNick"},
    {"borderStren", "borderStrength"}, {"borderBlendType", "borderBlendMode"},
    {"waterBorder", "waterEdge"},      {"waterBorderStren", "waterEdgeStren"},
    {"waterBorderBleStren", "waterEdgeBleStren"}, {"waterBorderDepth", "waterColorDepth"},
    {"shapeDynFlipX", "shapeDynamicFlipX"}, {"shapeDynFlipY", "shapeDynamicFlipY"},
    {"texOffsetVal", "texOffsetV2"},   {"fingerPressureFade", "fingerPressuFade"},
    {"colPreMinP", "colorPresMinP"},   {"widthPressFun", "widthPressFunc"},
    {"flowPressFun", "flowPressFunc"}, {"assistBrush", "isAssistBrush"},
    {"texOffsetLineRand", "texOffsetLineRnd"}, {"strokeBru", "isStrokeBru"},
    {"tiltW", "tiltWidth"},
};

// The record a brush parameter object describes. The view tests stand in
// for the brush library, so the record is read here with the record's own
// JSON reader after the renamed keys are mapped.
bool recordFromJson(const QJsonObject& json, Brush* out)
{
    QJsonObject fields;
    for (auto it = json.begin(); it != json.end(); ++it) {
        QString key = it.key();
        for (const auto& [from, to] : kRenamedKeys)
            if (key == QLatin1String(from))
                key = QLatin1String(to);
        fields.insert(key, it.value());
    }
    google::protobuf::util::JsonParseOptions options;
    options.ignore_unknown_fields = true;
    const QByteArray text = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    return google::protobuf::util::JsonStringToMessage(text.toStdString(), out, options).ok();
}

struct BuiltinCase {
    std::string name; // test name: package index, brush index and tool
    std::string brushName;
    Brush record;
    int tool = TOOL_ID_Brush;
    bool leafPackage = false;
};

void PrintTo(const BuiltinCase& c, std::ostream* os) { *os << c.name << " (" << c.brushName << ")"; }

std::vector<BuiltinCase> builtinCases()
{
    std::vector<BuiltinCase> cases;
    int pkgIndex = 0;
    for (const char* suffix : kSettings) {
        const QJsonObject pkg = AssertsManager::getInstance()
                                    ->readJson(QStringLiteral("brushpkgs/pkg0/setting") + QLatin1String(suffix))
                                    .object();
        const bool smudge = pkg.value(QStringLiteral("id")).toString() == QLatin1String(kSmudgePackage);
        const bool leaf = pkg.value(QStringLiteral("salixleaf")).toBool();
        int brushIndex = 0;
        for (const QJsonValue& v : pkg.value(QStringLiteral("brushesDefaultJson")).toArray()) {
            BuiltinCase c;
            if (!recordFromJson(v.toObject(), &c.record))
                c.record.set_name("unreadable");
            c.brushName = c.record.name();
            c.leafPackage = leaf;
            c.name = "pkg" + std::to_string(pkgIndex) + "_brush" + std::to_string(brushIndex++);
            cases.push_back(c);
            if (smudge) {
                c.name += "_smudge_tool";
                c.tool = TOOL_ID_Tumo;
                cases.push_back(c);
            }
        }
        ++pkgIndex;
    }
    return cases;
}

// "ps<n>" and "pt<n>": the built-in shape and grain images.
std::string builtinImagePath(const std::string& name)
{
    if (name.rfind("ps", 0) == 0)
        return ":/orveng/tex/shape/" + name.substr(2) + ".png";
    if (name.rfind("pt", 0) == 0)
        return ":/orveng/tex/texture/" + name.substr(2) + ".jpg";
    return {};
}

// The test library with the built-in images and the library's smear rule.
class BuiltinImageLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush* b, bool salixLeaf, bool allowMix) override
    {
        if (brushType == kBruSmear)
            return true;
        return brushType == kBruNormal && b && !b->eraser() && !salixLeaf && b->mixcolopen() && allowMix &&
               !b->usedualbrush();
    }
    std::string brushTexturePath(const Brush* b) override { return builtinImagePath(b->texpath()); }
    std::string brushMaskTexturePath(const Brush* b) override { return builtinImagePath(b->masktexpath()); }
};

constexpr int kPathY = 12;  // the stroke runs along this row
constexpr int kFarRows = 10; // rows this far from it stay untouched
constexpr float kTestWidth = 5.0f;

class BuiltinBrushDraws : public ToolsUndoTest, public ::testing::WithParamInterface<BuiltinCase> {
protected:
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        if (HasFatalFailure())
            return;
        engineServices().brushLibrary = [this] { return &library; };
        library.firstOfType = brushes.firstOfType;
        // Opaque stripes two pixels wide, so paint, erasers and smudges all
        // leave a trace.
        onRender([this] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            const OrvRect all(0, 0, kW, kH);
            QByteArray px(canvas->getDataSize(&all), Qt::Uninitialized);
            for (int i = 0; i < px.size(); i += 4) {
                const bool red = ((i / 4) % kW / 2) % 2 == 0;
                px[i] = char(red ? 220 : 30);
                px[i + 1] = char(40);
                px[i + 2] = char(red ? 30 : 220);
                px[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &all));
            layer->layer->unionContentRect(all, false);
        });
    }

    BuiltinImageLibrary library;
};

TEST_P(BuiltinBrushDraws, ChangesPixelsAlongItsPathAndNoneFarFromIt)
{
    const BuiltinCase& c = GetParam();
    ASSERT_NE(c.brushName, "unreadable");
    onRender([&] {
        brush = c.record;
        // The canvas is small: every brush draws at one size, its other
        // settings as they are.
        brush.set_width(std::min(brush.width(), kTestWidth));
        view->currentToolId = c.tool;
    });
    const QByteArray before = layerBytes();
    // At full pressure: a grainy brush with random dab rotation can leave a
    // light stroke's start below any visible change.
    onRender([&] {
        send(ORV_ACTION_PRESS, 4, kPathY, 1.0f);
        for (int x = 5; x <= 28; ++x)
            send(ORV_ACTION_MOVE, float(x), kPathY, 1.0f);
        send(ORV_ACTION_RELEASE, 28, kPathY, 1.0f);
    });
    drainIo();
    const QByteArray after = layerBytes();
    ASSERT_EQ(after.size(), before.size());

    auto changed = [&](int x, int y) {
        const int i = 4 * (y * kW + x);
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(uchar(after[i + k])) - int(uchar(before[i + k]))) > 2)
                return true;
        return false;
    };
    int firstX = kW, lastX = -1, near = 0;
    for (int y = kPathY - 4; y <= kPathY + 4; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!changed(x, y))
                continue;
            ++near;
            firstX = std::min(firstX, x);
            lastX = std::max(lastX, x);
        }
    }
    EXPECT_GT(near, 0) << "nothing drawn along the path";
    EXPECT_GE(lastX - firstX, 10) << "drawn only at " << firstX << ".." << lastX;
    int far = 0;
    for (int y = 0; y < kH; ++y) {
        if (std::abs(y - kPathY) < kFarRows)
            continue;
        for (int x = 0; x < kW; ++x)
            far += changed(x, y) ? 1 : 0;
    }
    EXPECT_EQ(far, 0) << "pixels changed far from the path";
}

INSTANTIATE_TEST_SUITE_P(Builtin, BuiltinBrushDraws, ::testing::ValuesIn(builtinCases()),
                         [](const ::testing::TestParamInfo<BuiltinCase>& info) { return info.param.name; });

std::vector<BuiltinCase> leafCases()
{
    std::vector<BuiltinCase> cases;
    for (const BuiltinCase& c : builtinCases())
        if (c.leafPackage)
            cases.push_back(c);
    return cases;
}

using BuiltinLeafBrushFills = BuiltinBrushDraws;

// The lasso fill with a built-in leaf brush: a closed outline covers what it
// encloses with the brush's colour at the brush's opacity, and leaves the
// layer outside as it was.
TEST_P(BuiltinLeafBrushFills, AClosedOutlineCoversWhatItEnclosesWithTheBrushsColour)
{
    const BuiltinCase& c = GetParam();
    ASSERT_NE(c.brushName, "unreadable");
    onRender([&] {
        brush = c.record;
        // The library gives the current brush the current colour.
        brush.set_color(int32_t(0xFF20C040u));
        brushes.firstOfType[4] = &pen;
        view->currentToolId = TOOL_ID_Leaf;
        view->leafDrawingMode = true;
        view->getRenderAssist(0)->lineType = DrawLine::SALIXLEAF_SOLID;
    });
    const QByteArray before = layerBytes();
    const QPointF corners[] = {{5, 4}, {26, 4}, {26, 19}, {5, 19}, {5, 5}};
    onRender([&] {
        send(ORV_ACTION_PRESS, float(corners[0].x()), float(corners[0].y()), 1.0f);
        for (int k = 1; k < 5; ++k) {
            const QPointF a = corners[k - 1], b = corners[k];
            for (int i = 1; i <= 12; ++i) {
                const QPointF p = a + (b - a) * (i / 12.0);
                send(ORV_ACTION_MOVE, float(p.x()), float(p.y()), 1.0f);
            }
        }
        send(ORV_ACTION_RELEASE, float(corners[4].x()), float(corners[4].y()), 1.0f);
    });
    drainIo();
    const QByteArray after = layerBytes();
    ASSERT_EQ(after.size(), before.size());
    const auto at = [&](const QByteArray& bytes, int x, int y) {
        const int i = 4 * (y * kW + x);
        return qRgba(uchar(bytes[i]), uchar(bytes[i + 1]), uchar(bytes[i + 2]), uchar(bytes[i + 3]));
    };
    // The fill lies over the layer at the brush's opacity.
    const QRgb paint = 0xFF20C040u;
    const double a = c.record.alpha();
    const auto over = [a](int layer, int ink) { return int(std::lround(layer * (1 - a) + ink * a)); };
    for (int y = 8; y <= 15; ++y) {
        for (int x = 9; x <= 22; ++x) {
            const QRgb p = at(after, x, y);
            const QRgb was = at(before, x, y);
            ASSERT_TRUE(std::abs(qRed(p) - over(qRed(was), qRed(paint))) <= 6
                        && std::abs(qGreen(p) - over(qGreen(was), qGreen(paint))) <= 6
                        && std::abs(qBlue(p) - over(qBlue(was), qBlue(paint))) <= 6 && qAlpha(p) == 255)
                << "inside at " << x << "," << y << ": " << std::hex << p << " over " << was;
        }
    }
    for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(at(after, x, 0), at(before, x, 0)) << x;
        EXPECT_EQ(at(after, x, kH - 1), at(before, x, kH - 1)) << x;
    }
}

// The outline's press, moves and release reaching the view all at once, as
// from a window that was held while the painter drew: the view takes them in
// one batch and still fills the outline.
TEST_P(BuiltinLeafBrushFills, AnOutlineArrivingInOneBurstFillsWhatItEncloses)
{
    const BuiltinCase& c = GetParam();
    ASSERT_NE(c.brushName, "unreadable");
    std::vector<OrvTouchEvent*> burst;
    onRender([&] {
        brush = c.record;
        brush.set_color(int32_t(0xFF20C040u));
        brushes.firstOfType[4] = &pen;
        view->currentToolId = TOOL_ID_Leaf;
        view->leafDrawingMode = true;
        view->getRenderAssist(0)->lineType = DrawLine::SALIXLEAF_SOLID;
        const QPointF corners[] = {{5, 4}, {26, 4}, {26, 19}, {5, 19}, {5, 5}};
        burst.push_back(orv::test::penEventAt(view, ORV_ACTION_PRESS, 5, 4, 1.0f));
        for (int k = 1; k < 5; ++k) {
            const QPointF a = corners[k - 1], b = corners[k];
            for (int i = 1; i <= 12; ++i) {
                const QPointF p = a + (b - a) * (i / 12.0);
                burst.push_back(orv::test::penEventAt(view, ORV_ACTION_MOVE, float(p.x()), float(p.y()), 1.0f));
            }
        }
        burst.push_back(orv::test::penEventAt(view, ORV_ACTION_RELEASE, 5, 5, 1.0f));
    });
    const QByteArray before = layerBytes();
    const size_t steps = undoCount();
    for (OrvTouchEvent* e : burst)
        view->handleAllocatedEvent(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > steps; }, 30000));
    drainIo();
    const QByteArray after = layerBytes();
    ASSERT_EQ(after.size(), before.size());
    const auto at = [](const QByteArray& bytes, int x, int y) {
        const int i = 4 * (y * kW + x);
        return qRgb(uchar(bytes[i]), uchar(bytes[i + 1]), uchar(bytes[i + 2]));
    };
    const double a = c.record.alpha();
    int filled = 0, inside = 0;
    for (int y = 8; y <= 15; ++y) {
        for (int x = 9; x <= 22; ++x, ++inside) {
            const QRgb p = at(after, x, y);
            const QRgb was = at(before, x, y);
            filled += std::abs(qGreen(p) - int(std::lround(qGreen(was) * (1 - a) + 0xC0 * a))) <= 6 ? 1 : 0;
        }
    }
    EXPECT_EQ(filled, inside) << "the outline's inside is not filled";
}

INSTANTIATE_TEST_SUITE_P(Builtin, BuiltinLeafBrushFills, ::testing::ValuesIn(leafCases()),
                         [](const ::testing::TestParamInfo<BuiltinCase>& info) { return info.param.name; });

} // namespace
