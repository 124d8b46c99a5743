// The new-canvas model: its defaults, its write rules (what announces and
// what is stored), the integer fields held inside the int range, and the
// record reaching the engine's draft store as it is.
#include "../manager/store_fixture.h"

#include "component/NewDraftParamsModel.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace draftmodel_params_test {

namespace {

using orv::app::NewDraftParamsModel;
using orv::test::DraftStoreTest;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST(NewDraftParamsModel, AFreshModelHoldsTheCreationDefaults)
{
    NewDraftParamsModel model;
    EXPECT_EQ(model.getPPi(), 300);
    EXPECT_EQ(model.getAnimFrameRate(), 8);
    EXPECT_EQ(model.getAnimTimeSec(), 30.0f);
    EXPECT_EQ(model.getColorSpace(), QStringLiteral("sRGB_IEC61966-2-1"));
    EXPECT_EQ(model.getWidth(), 0.0f);
    EXPECT_EQ(model.getHeight(), 0.0f);
    EXPECT_EQ(model.getUnit(), 0);
    EXPECT_EQ(model.getType(), 0);
    EXPECT_EQ(model.getBackgroundIndex(), 0);
    EXPECT_TRUE(model.getTitle().isEmpty());
    EXPECT_TRUE(model.getCreateFromImages().isEmpty());
    EXPECT_TRUE(model.getCreateFromPsd().isEmpty());
    EXPECT_TRUE(model.getCreateFromGif().isEmpty());
    EXPECT_FALSE(model.getWigglyDraw());
    EXPECT_FALSE(model.getIsAnimDraft());
    EXPECT_EQ(model.property("ppi").toFloat(), 300.0f);
}

TEST(NewDraftParamsModel, IntegerFieldsTruncateTowardZeroAndStayInsideTheIntRange)
{
    struct Case {
        double in;
        std::optional<int> out;
    };
    const Case cases[] = {
        {1920.7, 1920},
        {1920.0, 1920},
        {-3.5, -3},
        {0.99, 0},
        {-0.99, 0},
        {2.9, 2},
        {2147483647.0, kIntMax},
        {1e20, kIntMax},
        {-1e20, kIntMin},
        {-2147483648.0, kIntMin},
        {std::numeric_limits<double>::infinity(), kIntMax},
        {-std::numeric_limits<double>::infinity(), kIntMin},
        {std::nan(""), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewDraftParamsModel::truncatedToInt(c.in), c.out) << c.in;
}

TEST(NewDraftParamsModel, SizeWritesCompareTheWrittenFloatAndStoreTheTruncatedValue)
{
    struct Step {
        float written;
        int stored;
        bool announced;
    };
    const Step steps[] = {
        {1920.7f, 1920, true}, {1920.0f, 1920, false}, {1920.5f, 1920, true}, {1920.0f, 1920, false},
        {1e20f, kIntMax, true}, {-1e20f, kIntMin, true}, {std::nanf(""), kIntMin, false},
        {std::numeric_limits<float>::infinity(), kIntMax, true}, {64.0f, 64, true},
    };
    for (int side = 0; side < 2; ++side) {
        NewDraftParamsModel model;
        QSignalSpy spy(&model, side == 0 ? &NewDraftParamsModel::WidthChanged : &NewDraftParamsModel::HeightChanged);
        int& field = side == 0 ? model.getInternalParams()->width : model.getInternalParams()->height;
        for (const Step& s : steps) {
            spy.clear();
            if (side == 0)
                model.setWidth(s.written);
            else
                model.setHeight(s.written);
            EXPECT_EQ(field, s.stored) << side << " " << s.written;
            EXPECT_EQ(spy.count(), s.announced ? 1 : 0) << side << " " << s.written;
        }
    }
}

TEST(NewDraftParamsModel, FloatPropertiesOverIntegerFieldsTruncate)
{
    NewDraftParamsModel model;
    QSignalSpy unit(&model, &NewDraftParamsModel::UnitChanged);
    QSignalSpy ppi(&model, &NewDraftParamsModel::PPiChanged);
    EXPECT_TRUE(model.setProperty("unit", 2.9));
    EXPECT_EQ(model.getUnit(), 2);
    EXPECT_EQ(model.property("unit").toFloat(), 2.0f);
    EXPECT_TRUE(model.setProperty("unit", 2.1));
    EXPECT_EQ(unit.count(), 1);
    EXPECT_TRUE(model.setProperty("ppi", 72.6));
    EXPECT_EQ(model.getInternalParams()->ppi, 72);
    EXPECT_TRUE(model.setProperty("ppi", std::nan("")));
    EXPECT_EQ(model.getPPi(), 72);
    EXPECT_EQ(ppi.count(), 1);
    EXPECT_TRUE(model.setProperty("width", 100.9));
    EXPECT_EQ(model.getInternalParams()->width, 100);
}

// Each writable field: a new value announces once; writing it again
// announces again only where the field always announces.
TEST(NewDraftParamsModel, EachFieldAnnouncesByItsRule)
{
    struct Case {
        const char* property;
        QVariant value;
        bool alwaysAnnounces;
    };
    const Case cases[] = {
        {"type", 1, false},
        {"backgroundIndex", 3, false},
        {"wigglyDraw", true, false},
        {"isAnimDraft", true, false},
        {"animFrameRate", 24, false},
        {"animTimeSec", 12.5f, false},
        {"colorSpace", QStringLiteral("Display P3"), false},
        {"title", QStringLiteral("标题"), true},
        {"createFromPsd", QStringLiteral("file:///a.psd"), true},
    };
    for (const Case& c : cases) {
        NewDraftParamsModel model;
        const QMetaProperty property = model.metaObject()->property(model.metaObject()->indexOfProperty(c.property));
        ASSERT_TRUE(property.isValid()) << c.property;
        QSignalSpy spy(&model, property.notifySignal());
        ASSERT_TRUE(property.write(&model, c.value)) << c.property;
        EXPECT_EQ(spy.count(), 1) << c.property;
        EXPECT_EQ(property.read(&model), c.value) << c.property;
        property.write(&model, c.value);
        EXPECT_EQ(spy.count(), c.alwaysAnnounces ? 2 : 1) << c.property;
    }

    NewDraftParamsModel model;
    QSignalSpy images(&model, &NewDraftParamsModel::createFromImagesChanged);
    QSignalSpy gif(&model, &NewDraftParamsModel::createFromGifChanged);
    model.setCreateFromImages({QStringLiteral("file:///x.png")});
    model.setCreateFromImages({QStringLiteral("file:///x.png")});
    model.setCreateFromGif(QString());
    EXPECT_EQ(images.count(), 2);
    EXPECT_EQ(gif.count(), 1);
    EXPECT_EQ(model.getCreateFromImages(), QStringList{QStringLiteral("file:///x.png")});
}

TEST(NewDraftParamsModel, SignalsAreDeclaredInTheScreensOrder)
{
    const QStringList expected{"WidthChanged",         "HeightChanged",      "UnitChanged",
                               "PPiChanged",           "TypeChanged",        "backgroundIndexChanged",
                               "createFromImagesChanged", "createFromGifChanged", "createFromPsdChanged",
                               "titleChanged",         "wigglyDrawChanged",  "isAnimDraftChanged",
                               "animFrameRateChanged", "animTimeSecChanged", "colorSpaceChanged"};
    const QMetaObject& meta = NewDraftParamsModel::staticMetaObject;
    QStringList signalNames;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta.method(i).name());
    EXPECT_EQ(signalNames, expected);
}

TEST_F(DraftStoreTest, TheModelsRecordReachesTheEngineAndOneModelServesSeveralCreations)
{
    NewDraftParamsModel params;
    NewDraftParams* record = params.getInternalParams();
    params.setTitle(QStringLiteral("草图"));
    params.setWidth(1024.9f);
    params.setHeight(768.2f);
    params.setPPi(150);
    params.setType(1);
    params.setWigglyDraw(true);
    orv::app::DraftModel* first = store->createDraft(&params, nullptr);
    ASSERT_TRUE(first && first->getInternalDraft());
    EXPECT_EQ(params.getInternalParams(), record);
    EXPECT_EQ(first->getName(), QStringLiteral("草图"));
    EXPECT_EQ(first->getCanvasWidth(), 1024);
    EXPECT_EQ(first->getCanvasHeight(), 768);
    EXPECT_EQ(first->getPpi(), 150);
    EXPECT_TRUE(first->isWigglydraw());

    // The next creation keeps every field it does not write again.
    params.setTitle(QString());
    params.setWidth(300.0f);
    orv::app::DraftModel* second = store->createDraft(&params, store->getRootFolder());
    ASSERT_TRUE(second && second->getInternalDraft());
    EXPECT_EQ(params.getInternalParams(), record);
    EXPECT_EQ(second->getName(), QStringLiteral("未命名画布"));
    EXPECT_EQ(second->getCanvasWidth(), 300);
    EXPECT_EQ(second->getCanvasHeight(), 768);
    EXPECT_EQ(second->getPpi(), 150);
    EXPECT_NE(second->getId(), first->getId());
}

} // namespace

} // namespace draftmodel_params_test
