// The perspective panel's guide settings: each property addresses the
// fields of the selected guide type only; the record reaches the real view
// through the tool singleton, and updateParams reads the view back when it
// shows the same guide type.
#include "component/AssistLineParamsModel.h"
#include "manager/DraftToolManager.h"
#include "manager/PaintCommonManager.h"

#include "layer_view_fixture.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace layermodel_assist_test {

using orv::app::AssistLineParamsModel;
using orv::app::DraftToolManager;
using orv::app::PaintCommonManager;

namespace {

using layer_test::kWaitMs;

// Every field of the record, in order, so a test sees exactly which changed.
std::vector<double> fields(const AssistLineParams& p)
{
    return {double(p.type),          double(p.openAssist),    double(p.twoPtChecked),   double(p.threePtChecked),
            p.onePtAlpha,            double(p.onePtColor),    p.twoPt1Alpha,            double(p.twoPt1Color),
            p.twoPt2Alpha,           double(p.twoPt2Color),   p.threePt1Alpha,          double(p.threePt1Color),
            p.threePt2Alpha,         double(p.threePt2Color), p.threePt3Alpha,          double(p.threePt3Color),
            double(p.isometricSizeUnit), p.isometricSize,     p.isometricAlpha,         double(p.isometricColor),
            p.isometricThick,        double(p.gridSizeUnit),  p.gridSize,               p.gridAlpha,
            double(p.gridColor),     p.gridThick};
}

TEST(AssistLineParamsModelTest, ANewModelHoldsTheInitialGuideSettings)
{
    AssistLineParamsModel model;
    EXPECT_EQ(model.getType(), 0);
    EXPECT_FALSE(model.getOpenAssist());
    EXPECT_FLOAT_EQ(model.getAlpha(), 0.2f);
    EXPECT_EQ(model.getColor(), QColor(0, 0, 0, 255));
    EXPECT_EQ(model.getSize(), 0.0f); // the one-point guide has no cell
    EXPECT_EQ(model.getThick(), 0.0f);
    EXPECT_EQ(model.getSizeUnit(), 0);
    const AssistLineParams& p = model.params();
    EXPECT_EQ(p.twoPtChecked, 0);
    EXPECT_EQ(p.threePtChecked, 0);
    for (float a : {p.onePtAlpha, p.twoPt1Alpha, p.twoPt2Alpha, p.threePt1Alpha, p.threePt2Alpha, p.threePt3Alpha,
                    p.isometricAlpha, p.gridAlpha})
        EXPECT_FLOAT_EQ(a, 0.2f);
    for (uint32_t c : {p.onePtColor, p.twoPt1Color, p.twoPt2Color, p.threePt1Color, p.threePt2Color,
                       p.threePt3Color, p.isometricColor, p.gridColor})
        EXPECT_EQ(c, 0xFF000000u);
    for (float s : {p.isometricSize, p.gridSize})
        EXPECT_FLOAT_EQ(s, 40.0f);
    for (float t : {p.isometricThick, p.gridThick})
        EXPECT_FLOAT_EQ(t, 0.1f);
    EXPECT_EQ(p.isometricSizeUnit, 0);
    EXPECT_EQ(p.gridSizeUnit, 0);
}

// Which fields one write of every property touches, per guide type and entry.
TEST(AssistLineParamsModelTest, WritesReachOnlyTheSelectedGuidesFields)
{
    struct Case {
        int type;
        int twoIndex;
        int threeIndex;
        float AssistLineParams::*alpha; // null: the type has no such field
        uint32_t AssistLineParams::*color;
        float AssistLineParams::*size;
        int32_t AssistLineParams::*unit;
        float AssistLineParams::*thick;
    };
    const Case cases[] = {
        {0, 0, 0, &AssistLineParams::onePtAlpha, &AssistLineParams::onePtColor, nullptr, nullptr, nullptr},
        {1, 0, 0, &AssistLineParams::twoPt1Alpha, &AssistLineParams::twoPt1Color, nullptr, nullptr, nullptr},
        {1, 1, 0, &AssistLineParams::twoPt2Alpha, &AssistLineParams::twoPt2Color, nullptr, nullptr, nullptr},
        {1, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, 0, 0, &AssistLineParams::threePt1Alpha, &AssistLineParams::threePt1Color, nullptr, nullptr, nullptr},
        {2, 0, 1, &AssistLineParams::threePt2Alpha, &AssistLineParams::threePt2Color, nullptr, nullptr, nullptr},
        {2, 1, 2, &AssistLineParams::threePt3Alpha, &AssistLineParams::threePt3Color, nullptr, nullptr, nullptr},
        {2, 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr},
        {3, 0, 0, &AssistLineParams::isometricAlpha, &AssistLineParams::isometricColor,
         &AssistLineParams::isometricSize, &AssistLineParams::isometricSizeUnit, &AssistLineParams::isometricThick},
        {4, 0, 0, &AssistLineParams::gridAlpha, &AssistLineParams::gridColor, &AssistLineParams::gridSize,
         &AssistLineParams::gridSizeUnit, &AssistLineParams::gridThick},
        {7, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " entries " << c.twoIndex << "/" << c.threeIndex);
        AssistLineParamsModel model;
        model.setType(c.type);
        // Only the engine sets the entry indices.
        model.getParams()->twoPtChecked = c.twoIndex;
        model.getParams()->threePtChecked = c.threeIndex;
        AssistLineParams expected = model.params();

        QSignalSpy alpha(&model, &AssistLineParamsModel::alphaChanged);
        QSignalSpy colour(&model, &AssistLineParamsModel::colorChanged);
        QSignalSpy size(&model, &AssistLineParamsModel::sizeChanged);
        QSignalSpy unit(&model, &AssistLineParamsModel::sizeUnitChanged);
        QSignalSpy thick(&model, &AssistLineParamsModel::thickChanged);
        model.setAlpha(0.5f);
        model.setColor(QColor(0x12, 0x34, 0x56, 0x78));
        model.setSize(60.0f);
        model.setSizeUnit(2);
        model.setThick(1.5f);
        // Every write speaks, whether or not it had a field to store into.
        for (QSignalSpy* spy : {&alpha, &colour, &size, &unit, &thick})
            EXPECT_EQ(spy->count(), 1);

        if (c.alpha) {
            expected.*c.alpha = 0.5f;
            expected.*c.color = 0x78123456u;
        }
        if (c.size) {
            expected.*c.size = 60.0f;
            expected.*c.unit = 2;
            expected.*c.thick = 1.5f;
        }
        EXPECT_EQ(fields(model.params()), fields(expected));

        EXPECT_FLOAT_EQ(model.getAlpha(), c.alpha ? 0.5f : 0.0f);
        EXPECT_EQ(model.getColor(), c.alpha ? QColor(0x12, 0x34, 0x56, 0x78) : QColor(Qt::transparent));
        EXPECT_FLOAT_EQ(model.getSize(), c.size ? 60.0f : 0.0f);
        EXPECT_EQ(model.getSizeUnit(), c.size ? 2 : 0);
        EXPECT_FLOAT_EQ(model.getThick(), c.size ? 1.5f : 0.0f);
    }
}

TEST(AssistLineParamsModelTest, EachGuideKeepsItsOwnCell)
{
    AssistLineParamsModel model;
    model.setType(4);
    EXPECT_FLOAT_EQ(model.getSize(), 40.0f);
    EXPECT_FLOAT_EQ(model.getThick(), 0.1f);
    model.setSize(60.0f);
    EXPECT_FLOAT_EQ(model.params().gridSize, 60.0f);
    EXPECT_FLOAT_EQ(model.params().isometricSize, 40.0f);
    model.setType(3);
    EXPECT_FLOAT_EQ(model.getSize(), 40.0f);
    model.setType(4);
    EXPECT_FLOAT_EQ(model.getSize(), 60.0f);
}

TEST(AssistLineParamsModelTest, TypeAndSnappingSpeakOnlyOnAChange)
{
    AssistLineParamsModel model;
    QSignalSpy type(&model, &AssistLineParamsModel::typeChanged);
    QSignalSpy snap(&model, &AssistLineParamsModel::openAssistChanged);
    model.setType(0);
    model.setOpenAssist(false);
    EXPECT_EQ(type.count(), 0);
    EXPECT_EQ(snap.count(), 0);
    model.setType(2);
    model.setOpenAssist(true);
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(snap.count(), 1);
    EXPECT_EQ(model.params().type, 2);
    EXPECT_TRUE(model.params().openAssist);
    // The record the tool singleton hands to the view is the model's own.
    EXPECT_EQ(DraftToolManager::assistLineParamsOf()(&model), model.getParams());
    QObject other;
    EXPECT_EQ(DraftToolManager::assistLineParamsOf()(&other), nullptr);
}

// The signals updateParams gives, in order.
QStringList signalOrder(AssistLineParamsModel& model)
{
    QObject context;
    auto order = std::make_shared<QStringList>();
    auto note = [&](auto signal, const char* name) {
        QObject::connect(&model, signal, &context, [order, name] { *order << QString::fromLatin1(name); });
    };
    note(&AssistLineParamsModel::colorChanged, "color");
    note(&AssistLineParamsModel::sizeChanged, "size");
    note(&AssistLineParamsModel::thickChanged, "thick");
    note(&AssistLineParamsModel::alphaChanged, "alpha");
    note(&AssistLineParamsModel::sizeUnitChanged, "sizeUnit");
    note(&AssistLineParamsModel::typeChanged, "type");
    note(&AssistLineParamsModel::openAssistChanged, "open");
    model.updateParams();
    return *order;
}

const QStringList kUpdateSignals{"color", "size", "thick", "alpha", "sizeUnit"};

TEST(AssistLineParamsModelTest, UpdateWithoutAViewKeepsTheRecordAndStillSpeaks)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    AssistLineParamsModel model;
    model.setType(4);
    model.setSize(12.0f);
    const AssistLineParams before = model.params();
    EXPECT_EQ(signalOrder(model), kUpdateSignals);
    EXPECT_EQ(fields(model.params()), fields(before));
}

// ---- With a canvas ----

class AssistLineViewTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        ASSERT_TRUE(showItem());
        ASSERT_TRUE(openOneLayerDraft());
    }
    AssistLineParams viewParams()
    {
        AssistLineParams p;
        glView->getAssistLineParams(&p);
        return p;
    }
    DraftToolManager* t = DraftToolManager::instance();
};

TEST_F(AssistLineViewTest, EachGuidesFieldsReachTheView)
{
    struct Case {
        int type;
        float AssistLineParams::*alpha;
        uint32_t AssistLineParams::*color;
        float AssistLineParams::*size; // null for the perspective guides
        int32_t AssistLineParams::*unit;
        float AssistLineParams::*thick;
    };
    const Case cases[] = {
        {0, &AssistLineParams::onePtAlpha, &AssistLineParams::onePtColor, nullptr, nullptr, nullptr},
        {1, &AssistLineParams::twoPt1Alpha, &AssistLineParams::twoPt1Color, nullptr, nullptr, nullptr},
        {2, &AssistLineParams::threePt1Alpha, &AssistLineParams::threePt1Color, nullptr, nullptr, nullptr},
        {3, &AssistLineParams::isometricAlpha, &AssistLineParams::isometricColor, &AssistLineParams::isometricSize,
         &AssistLineParams::isometricSizeUnit, &AssistLineParams::isometricThick},
        {4, &AssistLineParams::gridAlpha, &AssistLineParams::gridColor, &AssistLineParams::gridSize,
         &AssistLineParams::gridSizeUnit, &AssistLineParams::gridThick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        AssistLineParamsModel model;
        model.setType(c.type);
        model.setOpenAssist(true);
        model.setAlpha(0.6f);
        model.setColor(QColor(0x20, 0x40, 0x80));
        model.setSize(24.0f);
        model.setSizeUnit(1);
        model.setThick(2.0f);
        // A guide's first settings place it; the view may give it its own
        // look then, so the panel's values are sent once more.
        t->setAssistLineParams(&model);
        t->setAssistLineParams(&model);
        AssistLineParams seen;
        const bool reached = QTest::qWaitFor([&] {
            seen = viewParams();
            return seen.type == c.type && (seen.*c.color & 0x00FFFFFFu) == 0x204080u &&
                   std::abs(seen.*c.alpha - 0.6f) < 0.01f && (!c.size || seen.*c.size == 24.0f);
        }, kWaitMs);
        ASSERT_TRUE(reached) << seen.type << " " << std::hex << seen.*c.color;
        EXPECT_TRUE(seen.openAssist);
        if (c.size) {
            EXPECT_EQ(seen.*c.unit, 1);
            EXPECT_FLOAT_EQ(seen.*c.thick, 2.0f);
        }

        // A fresh panel of the same guide takes the view's values ...
        AssistLineParamsModel same;
        same.setType(c.type);
        EXPECT_EQ(signalOrder(same), kUpdateSignals);
        EXPECT_EQ(same.getColor().rgb() & 0x00FFFFFFu, 0x204080u);
        EXPECT_NEAR(same.getAlpha(), 0.6f, 0.01f);
        EXPECT_TRUE(same.getOpenAssist());
        if (c.size) {
            EXPECT_FLOAT_EQ(same.getSize(), 24.0f);
        }

        // ... one of another guide keeps its own and still speaks.
        AssistLineParamsModel other;
        other.setType((c.type + 1) % 5);
        const AssistLineParams before = other.params();
        EXPECT_EQ(signalOrder(other), kUpdateSignals);
        EXPECT_EQ(fields(other.params()), fields(before));
    }
}

TEST_F(AssistLineViewTest, ThePanelInQmlSendsItsRecord)
{
    layer_test::ensureQmlTypes();
    QQuickItem* scene = addQmlItem(R"(
        import QtQuick
        import orvina 1.0
        Item {
            AssistLineParamsModel { id: guides; type: 4 }
            property real size: guides.size
            function send() {
                guides.size = 32
                guides.sizeUnit = 2
                DraftToolManager.setAssistLineParams(guides)
            }
        }
    )");
    ASSERT_NE(scene, nullptr);
    EXPECT_DOUBLE_EQ(scene->property("size").toDouble(), 40.0);
    QMetaObject::invokeMethod(scene, "send");
    EXPECT_DOUBLE_EQ(scene->property("size").toDouble(), 32.0);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const AssistLineParams p = viewParams();
        return p.type == 4 && p.gridSize == 32.0f && p.gridSizeUnit == 2;
    }, kWaitMs));
}

} // namespace

} // namespace layermodel_assist_test
