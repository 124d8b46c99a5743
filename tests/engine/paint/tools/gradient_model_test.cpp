// A committed gradient read back from the layer and compared pixel by pixel
// with a CPU model of the same stops and geometry: premultiplied stops mixed
// along the line (linear) or by distance from the start (radial), times the
// gradient's opacity. Dither is off, so every channel must be within 1/255.
#include "GradientModule.h"
#include "LayerAction.pb.h"
#include "tools_fixture.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using tools_test::ToolsUndoTest;

using Rgba = std::array<double, 4>; // premultiplied, 0..1

struct ModelStop {
    double percent;
    Rgba color;
};

// What the committed pixels must be.
struct GradientModel {
    int type = GradientModule::Linear;
    OrvPoint s, e; // canvas pixels
    double opacity = 1.0;
    std::vector<ModelStop> stops; // sorted by percent

    static Rgba premultiplied(uint32_t argb, double alpha)
    {
        const double a = double(argb >> 24) / 255.0 * alpha;
        return {double((argb >> 16) & 0xFFu) / 255.0 * a, double((argb >> 8) & 0xFFu) / 255.0 * a,
                double(argb & 0xFFu) / 255.0 * a, a};
    }
    double position(double x, double y) const
    {
        const double ax = double(e.x) - s.x, ay = double(e.y) - s.y;
        const double dx = x - s.x, dy = y - s.y;
        const double len2 = ax * ax + ay * ay;
        const double t = type == GradientModule::Radial ? std::hypot(dx, dy) / std::sqrt(len2)
                                                         : (dx * ax + dy * ay) / len2;
        return std::clamp(t, 0.0, 1.0);
    }
    // The expected colour at the centre of canvas pixel (x, y), y down.
    Rgba at(int x, int y) const
    {
        const double t = position(x + 0.5, y + 0.5);
        Rgba c = stops.front().color;
        if (t > stops.front().percent) {
            c = stops.back().color;
            for (size_t i = 1; i < stops.size(); ++i) {
                if (t <= stops[i].percent) {
                    const double span = std::max(stops[i].percent - stops[i - 1].percent, 1e-6);
                    const double f = (t - stops[i - 1].percent) / span;
                    for (int k = 0; k < 4; ++k)
                        c[k] = stops[i - 1].color[k] + (stops[i].color[k] - stops[i - 1].color[k]) * f;
                    break;
                }
            }
        }
        for (double& v : c)
            v *= opacity;
        return c;
    }
};

class GradientModelTest : public ToolsUndoTest {
protected:
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        if (HasFatalFailure())
            return;
        // A transparent layer: the bucket region is the whole canvas and the
        // committed pixels are the gradient's own. Hard edges, no dither.
        onRender([&] {
            layer->layer->getCanvas(false)->clear();
            view->currentToolId = TOOL_ID_GradientFill;
        });
        drainIo();
    }
    void setType(int type)
    {
        onRender([&] { view->gradientState().setParams(type, GradientModule::SampleLayer, 0, 100, false); });
    }
    // The model of the open gradient, as the module holds it.
    GradientModel modelOfOpenGradient()
    {
        GradientModel m;
        onRender([&] {
            GradientModule& g = view->gradientState();
            g.sortCtrlPts();
            m.type = g.fillType;
            m.opacity = g.alpha;
            m.s = g.ctrlPts.front().pos;
            m.e = g.ctrlPts.back().pos;
            for (const GradientModule::CtrlPt& p : g.ctrlPts)
                m.stops.push_back({p.percent, GradientModel::premultiplied(p.color, p.alpha)});
        });
        return m;
    }
    void tapConfirm()
    {
        onRender([&] {
            const OrvPoint ok = view->gradientState().okPos();
            const OrvPoint c = view->context->viewTransform->viewToCanvas(ok.x, ok.y);
            send(ORV_ACTION_PRESS, c.x, c.y, 0.5f);
            send(ORV_ACTION_RELEASE, c.x, c.y, 0.5f);
        });
    }
    GradientFill newestRecord()
    {
        GradientFill record;
        onRender([&] {
            ActionFragment* last = manager->listsOf(0)->undo.back();
            EXPECT_TRUE(last->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&record); }));
        });
        return record;
    }
    // Every layer pixel against the model; the worst channel difference in
    // 1/255 steps. On a miss both pictures are written beside the test log.
    double worstDifference(const GradientModel& m, const char* name)
    {
        std::vector<uint32_t> pixels;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    pixels.push_back(canvas->pixelAt(x, y, false));
        });
        QImage actual(kW, kH, QImage::Format_ARGB32_Premultiplied), expected = actual;
        double worst = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t p = pixels[size_t(y) * kW + x];
                const Rgba c = m.at(x, y);
                const double got[4] = {double((p >> 16) & 0xFFu), double((p >> 8) & 0xFFu), double(p & 0xFFu),
                                       double(p >> 24)};
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::fabs(got[k] - c[k] * 255.0));
                actual.setPixel(x, y, p);
                expected.setPixel(x, y, qRgba(int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)),
                                              int(std::lround(c[2] * 255)), int(std::lround(c[3] * 255))));
            }
        }
        if (worst > 1.0) {
            const QString base = QDir(QString::fromStdString(testing::TempDir())).filePath(QString::fromUtf8(name));
            actual.save(base + QStringLiteral("_actual.png"));
            expected.save(base + QStringLiteral("_expected.png"));
        }
        return worst;
    }
};

TEST_F(GradientModelTest, ALinearGradientOfThreeStopsMatchesTheModel)
{
    setType(GradientModule::Linear);
    // A diagonal line, then a tap halfway along it adds the inner stop.
    drag(3, 20, 28, 5, 14);
    onRender([&] {
        const OrvPoint mid = view->context->viewTransform->canvasToView(15.5f, 12.5f);
        const OrvPoint c = view->context->viewTransform->viewToCanvas(mid.x, mid.y);
        send(ORV_ACTION_PRESS, c.x, c.y, 0.5f);
        send(ORV_ACTION_RELEASE, c.x, c.y, 0.5f);
        GradientModule& g = view->gradientState();
        ASSERT_EQ(g.ctrlPts.size(), 3u);
        // The host's answers to the colour editor: an opaque start, a half
        // transparent green middle, a faint blue end.
        g.setCtrlColor(g.ctrlPts[0].id, 0xFFE03010u);
        g.setCtrlColor(g.ctrlPts[1].id, 0xFF10C040u);
        g.setCtrlAlpha(g.ctrlPts[1].id, 0.5f);
        g.setCtrlColor(g.ctrlPts[2].id, 0xFF2040F0u);
        g.setCtrlAlpha(g.ctrlPts[2].id, 0.2f);
        g.fill(nullptr); // as the settings job does
    });
    ASSERT_FALSE(HasFatalFailure());
    const GradientModel model = modelOfOpenGradient();
    EXPECT_GT(model.stops[1].percent, 0.3);
    EXPECT_LT(model.stops[1].percent, 0.7);
    const size_t steps = undoCount();
    tapConfirm();
    drainIo();
    ASSERT_EQ(undoCount(), steps + 1);

    EXPECT_LE(worstDifference(model, "linear_three_stops"), 1.0);
    const GradientFill record = newestRecord();
    EXPECT_EQ(record.filltype(), GradientFill::Linear);
    ASSERT_EQ(record.ctrlpts_size(), 3);
    EXPECT_EQ(uint32_t(record.ctrlpts(1).color()), 0x7F10C040u);
}

TEST_F(GradientModelTest, AReplayedRadialGradientWithItsOpacityMatchesTheModel)
{
    // A recorded radial gradient without a bucket region: the whole canvas.
    GradientFill record;
    record.set_layerid(layer->getId().toStdString());
    record.set_filltype(GradientFill::Radial);
    record.set_masktype(0);
    record.set_alpha(0.6f);
    const struct {
        bool end;
        float x, y, percent;
        uint32_t color;
    } points[] = {{true, 14.25f, 11.5f, 0, 0xFFFFF0C0u}, {false, 19.5f, 14.0f, 0.4f, 0x99C02080u},
                  {true, 27.0f, 17.5f, 1, 0xFF102060u}};
    for (const auto& p : points) {
        GradientFill::CtrlPtInfo* info = record.add_ctrlpts();
        info->set_isendpt(p.end);
        info->set_posx(p.x);
        info->set_posy(p.y);
        info->set_percent(p.percent);
        info->set_color(int32_t(p.color));
    }
    GradientModel model;
    model.type = GradientModule::Radial;
    model.opacity = 0.6;
    model.s = OrvPoint(14.25f, 11.5f);
    model.e = OrvPoint(27.0f, 17.5f);
    for (const auto& p : points)
        model.stops.push_back({p.percent, GradientModel::premultiplied(p.color | 0xFF000000u, (p.color >> 24) / 255.0)});

    setType(GradientModule::Radial);
    const size_t steps = undoCount();
    bool replayed = false;
    onRender([&] { replayed = view->replayGradientFill(record, 0, true); });
    drainIo();
    ASSERT_TRUE(replayed);
    ASSERT_EQ(undoCount(), steps + 1);
    EXPECT_LE(worstDifference(model, "radial_replayed"), 1.0);
}

} // namespace
