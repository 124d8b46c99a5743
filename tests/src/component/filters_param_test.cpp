// The filter panels' parameter model over the process's one filter record:
// compare rules, the gradient table, the curve reset and the engine seam.
#include "component/DraftFilterParamModel.h"

#include "main/QmlRegistration.h"
#include "manager/DraftLayerManager.h"

#include "../main/qml_test_util.h"

#include "paint/view/OrvPaintView.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace filters_param_test {

namespace {

using orv::app::DraftFilterParamModel;
using orv::app::processFilterParams;

QMetaProperty propertyOf(const char* name)
{
    const QMetaObject& meta = DraftFilterParamModel::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

struct CompareCase {
    const char* property;
    QVariant first;
    QVariant second;
    bool secondEmits;
    QVariant readBack; // after the second write
};

class FilterParamCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(FilterParamCompare, SecondWriteEmitsOnlyWhenTheFieldsRuleSaysItDiffers)
{
    const CompareCase& c = GetParam();
    DraftFilterParamModel model;
    const QMetaProperty property = propertyOf(c.property);
    ASSERT_TRUE(property.isValid()) << c.property;
    ASSERT_TRUE(property.write(&model, c.first));
    QSignalSpy spy(&model, property.notifySignal());
    ASSERT_TRUE(property.write(&model, c.second));
    EXPECT_EQ(spy.size(), c.secondEmits ? 1 : 0);
    EXPECT_EQ(property.read(&model), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FilterParamCompare,
    ::testing::Values(
        // Floats: equal within a 100000th of the smaller value.
        CompareCase{"bloomLighten", 0.3f, 0.3000001f, false, 0.3f},
        CompareCase{"bloomLighten", 0.3f, 0.31f, true, 0.31f},
        CompareCase{"hsvcSaturation", 0.f, 1e-9f, true, 1e-9f},
        // The glitch values compare exactly.
        CompareCase{"glitchHeight", 15.f, 15.000001f, true, 15.000001f},
        CompareCase{"glitchOffset", 0.25f, 0.25f, false, 0.25f},
        // Integers shown as floats: fuzzy against the stored integer, stored
        // truncated toward zero.
        CompareCase{"mosaicSize", 5.7f, 5.000001f, false, 5.f},
        CompareCase{"mosaicSize", 5.7f, 5.2f, true, 5.f},
        CompareCase{"bloomSpreadten", 3.f, -2.9f, true, -2.f},
        CompareCase{"grainVer", 1.f, 1.0000001f, false, 1.f},
        // Blur step and size: truncated first, then exact.
        CompareCase{"gaussianBlurSize", 2.9f, 2.1f, false, 2.f},
        CompareCase{"gaussianBlurStep", 1.f, 3.99f, true, 3.f},
        // Integers and booleans: exact.
        CompareCase{"type", 13, 13, false, 13},
        CompareCase{"halftoneType", 1, 2, true, 2},
        CompareCase{"showRaw", false, true, true, true},
        CompareCase{"noiseBlurBlendColor", true, true, false, true}),
    [](const ::testing::TestParamInfo<CompareCase>& info) {
        return std::string(info.param.property) + "_" + std::to_string(info.index);
    });

TEST(FilterParamModelTest, TwoModelsShareOneRecordAndEachPropertyItsOwnField)
{
    DraftFilterParamModel a;
    DraftFilterParamModel b;
    const QMetaObject& meta = DraftFilterParamModel::staticMetaObject;
    // A distinct value per property, written through one model.
    QMap<QByteArray, QVariant> written;
    int n = 0;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (QByteArray(p.name()) == "gradientLookup")
            continue;
        ++n;
        QVariant value;
        switch (p.userType()) {
        case QMetaType::Bool: value = !p.read(&a).toBool(); break;
        case QMetaType::Int: value = 100 + n; break;
        default: value = float(200 + n); break;
        }
        ASSERT_TRUE(p.write(&a, value)) << p.name();
        written.insert(p.name(), value);
    }
    EXPECT_EQ(n, 55);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_EQ(b.property(it.key().constData()), it.value()) << it.key().constData();

    // The record the engine reads carries them.
    const FilterParams& r = *processFilterParams();
    EXPECT_EQ(r.type, written.value("type").toInt());
    EXPECT_EQ(r.gaussianBlurSize, int(written.value("gaussianBlurSize").toFloat()));
    EXPECT_EQ(r.curvesRGBA, written.value("curvesRGBA").toInt());
    EXPECT_EQ(r.glitchOffset, written.value("glitchOffset").toFloat());
    EXPECT_EQ(r.colorBalanceHighlightdB, written.value("colorBalanceHighlightdB").toFloat());
    EXPECT_EQ(r.noiseBlurTurbulence, written.value("noiseBlurTurbulence").toFloat());
}

TEST(FilterParamModelTest, ANewModelResetsOnlyTheCurveTables)
{
    DraftFilterParamModel first;
    first.setSharpenSharpness(2.5f);
    FilterParams& r = *processFilterParams();
    for (int i = 0; i < 4 * 256; ++i)
        r.curves[i] = uint8_t(255 - i % 256);
    DraftFilterParamModel second;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(r.curves[c * 256 + i], i) << c << " " << i;
    }
    EXPECT_FLOAT_EQ(second.sharpenSharpness(), 2.5f);
}

TEST(FilterParamModelTest, AShortGradientIsPaddedALongOneCutAndEveryWriteEmits)
{
    DraftFilterParamModel model;
    QSignalSpy spy(&model, &DraftFilterParamModel::gradientLookupChanged);
    QList<float> full(DraftFilterParamModel::kGradientLookupSize, 0.5f);
    model.setGradientLookup(full);
    model.setGradientLookup(full);
    EXPECT_EQ(spy.size(), 2);

    // Heap-allocated, so a read past the short list is caught by the
    // address sanitizer as well as by the values.
    const QList<float> shortList{0.1f, 0.2f, 0.3f, 0.4f, 0.9f};
    model.setGradientLookup(shortList);
    const QList<float> got = model.gradientLookup();
    ASSERT_EQ(got.size(), DraftFilterParamModel::kGradientLookupSize);
    EXPECT_EQ(got.mid(0, 5), shortList);
    for (int i = 5; i < got.size(); ++i)
        ASSERT_EQ(got.at(i), 0.f) << i;

    QList<float> longList(2000);
    for (int i = 0; i < longList.size(); ++i)
        longList[i] = float(i);
    model.setGradientLookup(longList);
    EXPECT_EQ(processFilterParams()->gradientLookup[1023], 1023.f);
    model.setGradientLookup({});
    EXPECT_EQ(processFilterParams()->gradientLookup[0], 0.f);
    EXPECT_EQ(spy.size(), 5);
}

TEST(FilterParamModelTest, ANumberNoIntegerHoldsIsRefusedAndTheFieldKept)
{
    DraftFilterParamModel model;
    model.setMosaicSize(7.f);
    model.setGaussianBlurStep(4.f);
    QSignalSpy mosaic(&model, &DraftFilterParamModel::mosaicSizeChanged);
    QSignalSpy step(&model, &DraftFilterParamModel::gaussianBlurStepChanged);
    orv::test::WarningLog log;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e12f}) {
        model.setMosaicSize(bad);
        model.setGaussianBlurStep(bad);
    }
    EXPECT_EQ(processFilterParams()->mosaicSize, 7);
    EXPECT_EQ(processFilterParams()->gaussianBlurStep, 4);
    EXPECT_TRUE(mosaic.isEmpty());
    EXPECT_TRUE(step.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("mosaicSize")));
}

TEST(FilterParamModelTest, TheLayerSingletonHandsTheEngineTheProcesssRecord)
{
    const auto& source = orv::app::DraftLayerManager::filterParamsSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source(), processFilterParams());
}

TEST(FilterParamModelTest, PanelsWriteTheGradientAndValuesFromQml)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine engine;
    QString errors;
    auto root = orv::test::createQml(engine, R"(
        import QtQml
        import orvina 1.0
        DraftFilterParamModel {
            function openGradient() {
                var lookup = []
                for (var i = 0; i < 1024; ++i) lookup.push(i / 1024)
                gradientLookup = lookup
                gradientStrength = 1
                mosaicSize = 12.8
            }
            function lookupAt(i) { return gradientLookup[i] }
        }
    )", &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    orv::test::callQml(root.get(), "openGradient");
    EXPECT_FLOAT_EQ(processFilterParams()->gradientLookup[512], 0.5f);
    EXPECT_FLOAT_EQ(processFilterParams()->gradientStrength, 1.f);
    EXPECT_EQ(processFilterParams()->mosaicSize, 12);
    EXPECT_FLOAT_EQ(orv::test::callQml(root.get(), "lookupAt", {256}).toFloat(), 0.25f);
}

} // namespace

} // namespace filters_param_test
