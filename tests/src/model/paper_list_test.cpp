// The background paper lists: the creation pages' list of presets, and the
// drawing window's panel applying papers and strengths to a real canvas.
#include "model/BackGroundParamListModel.h"
#include "model/BackGroundParamListModel2.h"

#include "manager/PaintCommonManager.h"

#include "../main/qml_test_util.h"
#include "../manager/layer_view_fixture.h"

#include "BackgroundPaper.h"
#include "OrvEngine.h"
#include "OrvPaint.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace paper_list_test {

namespace {

using orv::app::BackGroundParamListModel;
using orv::app::BackGroundParamListModel2;
using orv::app::BackGroundParamModel;
using layer_test::kWaitMs;

BackGroundParams* presetOf(int index)
{
    for (BackGroundParams* p : OrvEngine::getBackgroundPapers()) {
        if (p->getIndex() == index)
            return p;
    }
    return nullptr;
}

BackGroundParamModel* itemOf(const BackGroundParamListModel& model, int sourceIndex)
{
    for (BackGroundParamModel* item : model.toList()) {
        if (item->sourceIndex() == sourceIndex)
            return item;
    }
    return nullptr;
}

// Keeps the shared presets' strengths as they were before a test.
class PresetValues {
public:
    PresetValues()
    {
        for (BackGroundParams* p : OrvEngine::getBackgroundPapers())
            m_saved.append({p, p->getAlphaPercent(), p->getLightPercent(), p->getShadowPercent()});
    }
    ~PresetValues()
    {
        for (const Saved& s : m_saved) {
            s.paper->setAlphaPercent(s.alpha);
            s.paper->setLightPercent(s.light);
            s.paper->setShadowPercent(s.shadow);
        }
    }

private:
    struct Saved {
        BackGroundParams* paper;
        float alpha, light, shadow;
    };
    QList<Saved> m_saved;
};

TEST(PaperList2Test, LoadsThePresetsInOrderOnceAndSelectsTheFirst)
{
    const QList<BackGroundParams*> presets = OrvEngine::getBackgroundPapers();
    ASSERT_GE(presets.size(), 2);
    BackGroundParamListModel2 model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy current(&model, &BackGroundParamListModel2::currentIndexChanged);

    model.loadData();
    QPointer<BackGroundParamModel> firstLoad = model.at(0);
    model.loadData();
    ASSERT_EQ(model.count(), presets.size());
    EXPECT_EQ(current.size(), 2); // also when the index stays the same
    EXPECT_EQ(model.currentIndex(), presets.first()->getIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstLoad.isNull(); }, kWaitMs));

    for (int i = 0; i < presets.size(); ++i) {
        BackGroundParamModel* item = model.at(i);
        BackGroundParams* paper = presets.at(i);
        EXPECT_EQ(item->params(), paper);
        EXPECT_EQ(item->sourceIndex(), paper->getIndex());
        EXPECT_EQ(item->name(), paper->getName());
        EXPECT_TRUE(item->iconPath().startsWith(QStringLiteral("data:image/png;base64,"))) << i;
        EXPECT_EQ(item->alphaPercent(), paper->getAlphaPercent());
        EXPECT_EQ(item->lightPercent(), paper->getLightPercent());
        EXPECT_EQ(item->scalePercent(), paper->getScalePercent());
    }
    // A paper with an icon carries it as a PNG the data URL decodes to.
    for (BackGroundParamModel* item : model.toList()) {
        const QImage icon = item->iconImage(60, 60);
        if (icon.isNull())
            continue;
        const QByteArray payload = item->iconPath().section(QLatin1Char(','), 1).toLatin1();
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(QByteArray::fromBase64(payload), "PNG"));
        EXPECT_EQ(decoded.size(), icon.size());
    }
    EXPECT_TRUE(BackGroundParamModel().iconImage(60, 60).isNull());
}

TEST(PaperList2Test, QmlCarriesAPaperFromOneItemToAnother)
{
    layer_test::ensureQmlTypes();
    QQmlEngine engine;
    QString errors;
    auto root = orv::test::createQml(engine, R"(
        import QtQml
        import orvina 1.0
        BackGroundParamListModel2 {
            property BackGroundParamModel chosen: BackGroundParamModel {}
            function pick(i) { chosen.params = get(i).params; currentIndex = get(i).sourceIndex }
        }
    )", &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    auto* model = qobject_cast<BackGroundParamListModel2*>(root.get());
    ASSERT_TRUE(model);
    model->loadData();
    ASSERT_GE(model->count(), 3);
    orv::test::callQml(root.get(), "pick", {2});
    auto* chosen = root->property("chosen").value<BackGroundParamModel*>();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->params(), model->at(2)->params());
    EXPECT_EQ(model->currentIndex(), model->at(2)->sourceIndex());
}

class PaperPanelTest : public layer_test::LayerViewTest {
protected:
    // The canvas's paper as the open draft keeps it: index and alpha.
    std::pair<int, float> canvasPaper()
    {
        std::pair<int, float> out{-1, 0.f};
        DraftEntity* d = draft.get();
        onRender([d, &out] {
            out = d->bgPaper ? std::make_pair(d->bgPaper->index(), d->bgPaper->alphaPercent())
                             : std::make_pair(0, -1.f);
        });
        return out;
    }
    bool loaded(BackGroundParamListModel& model)
    {
        return QTest::qWaitFor([&] { return model.count() == OrvEngine::getBackgroundPapers().size(); }, kWaitMs);
    }
    PresetValues presets;
};

TEST_F(PaperPanelTest, ChoosingAPaperAndItsStrengthsReachTheCanvasAtOnce)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    BackGroundParamListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.loadData();
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(model.currentIndex(), 0); // the draft has no paper

    model.setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvasPaper().first == 1; }, kWaitMs));

    BackGroundParamModel* rough = itemOf(model, 1);
    ASSERT_TRUE(rough);
    rough->setAlphaPercent(0.25f);
    EXPECT_EQ(presetOf(1)->getAlphaPercent(), 0.25f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvasPaper().second == 0.25f; }, kWaitMs));

    // A strength of a paper that is not the chosen one changes the item only.
    BackGroundParamModel* fine = itemOf(model, 3);
    ASSERT_TRUE(fine);
    const float fineAlpha = presetOf(3)->getAlphaPercent();
    fine->setAlphaPercent(0.9f);
    EXPECT_EQ(fine->alphaPercent(), 0.9f);
    EXPECT_EQ(presetOf(3)->getAlphaPercent(), fineAlpha);

    // The same paper again does nothing; another one is applied at once.
    QSignalSpy current(&model, &BackGroundParamListModel::currentIndexChanged);
    model.setCurrentIndex(1);
    EXPECT_TRUE(current.isEmpty());
    model.setCurrentIndex(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvasPaper().first == 4; }, kWaitMs));

    // A strength the paper lacks stays missing in the paper; the item shows
    // the written value until the next load.
    BackGroundParamModel* ink = itemOf(model, 4);
    ASSERT_TRUE(ink);
    ASSERT_EQ(ink->lightPercent(), -1.f);
    ink->setLightPercent(0.5f);
    EXPECT_EQ(ink->lightPercent(), 0.5f);
    EXPECT_EQ(presetOf(4)->getLightPercent(), -1.f);

    // Loading again after the answer gives one list, marking the canvas's
    // paper; the first load's items go.
    QPointer<BackGroundParamModel> old = ink;
    model.loadData();
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(model.currentIndex(), 4);
    EXPECT_EQ(itemOf(model, 4)->lightPercent(), -1.f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, kWaitMs));
}

TEST_F(PaperPanelTest, TwoLoadsInARowGiveOneListAndALateAnswerTouchesNoGoneModel)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    BackGroundParamListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.loadData();
    model.loadData();
    ASSERT_TRUE(loaded(model));

    auto* gone = new BackGroundParamListModel;
    gone->loadData();
    delete gone;
    // The engine answers in order: once this answer is in, the gone
    // model's answer has been posted and served too.
    OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint();
    ASSERT_TRUE(view);
    std::atomic<bool> answered{false};
    view->getBgPaper([&answered](BackGroundParams*) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.count(), OrvEngine::getBackgroundPapers().size());
}

TEST_F(PaperPanelTest, WithoutAViewTheListIsOnlyEmptied)
{
    BackGroundParamListModel model;
    model.append(new BackGroundParamModel);
    model.loadData();
    EXPECT_EQ(model.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.count(), 0);
}

} // namespace

} // namespace paper_list_test
