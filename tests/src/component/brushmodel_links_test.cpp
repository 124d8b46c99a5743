// The brush model's links over real engine brushes: assist and stroke
// brushes as fresh unowned models, the exchange of main and assist brush,
// and thumbnails, where an answer older than the one shown never lands,
// whichever engine thread answers and in whatever order.
#include "brushmodel_fixture.h"

#include "BrushThumbs.h"
#include "EnginePaths.h"
#include "IOrvBrush.h"
#include "IOrvBrushPackage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace orv::test::brushmodel {
namespace brushmodel_links_test {

namespace {

constexpr int kWaitMs = 20000;

class BrushModelLinksTest : public BrushModelTest {
protected:
    // The engine's thumbnail answers for a ready view, held until the test
    // hands them to a thread of its choosing.
    void holdThumbnailAnswers()
    {
        ::BrushManager::viewHooks().isViewReady = [] { return true; };
        ::BrushManager::viewHooks().postToView = [this](int, std::function<void()> fn) {
            answers.push_back(std::move(fn));
        };
    }
    // The grey thumbnail file of a brush, which the engine recolours per
    // request: its grey becomes the request's first colour.
    void writeGreyThumb(const QString& brushId)
    {
        QImage grey(6, 6, QImage::Format_ARGB32);
        grey.fill(QColor(0xC3, 0xC3, 0xC3));
        ASSERT_TRUE(grey.save(orv::paths::getBrushThumbPath(brushThumbName(brushId, 1)), "PNG"));
    }
    // Runs an answer on a thread of its own, as the engine's threads do.
    static void answerFromThread(const std::function<void()>& fn)
    {
        std::thread worker(fn);
        worker.join();
    }

    std::vector<std::function<void()>> answers;
};

QRgb pixelOf(const BrushModel& model)
{
    return model.thumb().isNull() ? 0u : model.thumb().pixel(2, 2);
}

TEST_F(BrushModelLinksTest, OnlyTheLatestThumbnailRequestLands)
{
    holdThumbnailAnswers();
    writeGreyThumb(QStringLiteral("brushA"));
    BrushModel model;
    model.setBrush(engineBrush(QStringLiteral("brushA")));
    QSignalSpy changed(&model, &BrushModel::thumbChanged);
    QList<QThread*> storedOn;
    QObject::connect(
        &model, &BrushModel::thumbChanged, &model, [&] { storedOn << QThread::currentThread(); },
        Qt::DirectConnection);

    model.updateThumb(1, QColor(Qt::red), QColor(Qt::black));
    model.updateThumb(1, QColor(Qt::blue), QColor(Qt::black));
    EXPECT_EQ(model.thumbRequest(), 2);
    io.advance(0); // both file loads
    ASSERT_EQ(answers.size(), 2u);

    // The second answer first, then the first one late.
    answerFromThread(answers[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, kWaitMs));
    EXPECT_EQ(pixelOf(model), QColor(Qt::blue).rgba());
    answerFromThread(answers[0]);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(pixelOf(model), QColor(Qt::blue).rgba());

    // Now cached: answered at once, on this thread.
    model.updateThumb(1, QColor(Qt::green), QColor(Qt::black));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(pixelOf(model), QColor(Qt::green).rgba());
    EXPECT_EQ(model.thumbRequest(), 3);
    EXPECT_EQ(storedOn, (QList<QThread*>{model.thread(), model.thread()}));
}

TEST_F(BrushModelLinksTest, AnAnswerStaysWhenANewerRequestIsNeverAnswered)
{
    holdThumbnailAnswers();
    writeGreyThumb(QStringLiteral("brushA"));
    BrushModel model;
    model.setBrush(engineBrush(QStringLiteral("brushA")));
    QSignalSpy changed(&model, &BrushModel::thumbChanged);
    model.updateThumb(1, QColor(Qt::red), QColor(Qt::black));
    io.advance(0);
    ASSERT_EQ(answers.size(), 1u);

    // The next request finds nothing kept and no ready view: no answer
    // comes. The first one's answer then arrives.
    const QString name = brushThumbName(QStringLiteral("brushA"), 1);
    ASSERT_TRUE(QFile::remove(orv::paths::getBrushThumbPath(name)));
    ::BrushManager* library = ::BrushManager::current();
    ASSERT_NE(library, nullptr);
    {
        QMutexLocker lock(&library->thumbMutex);
        library->thumbCache.remove(name);
    }
    ::BrushManager::viewHooks().isViewReady = [] { return false; };
    model.updateThumb(1, QColor(Qt::blue), QColor(Qt::black));
    io.advance(0);
    EXPECT_EQ(answers.size(), 1u);
    ::BrushManager::viewHooks().isViewReady = [] { return true; };
    answerFromThread(answers[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, kWaitMs));
    EXPECT_EQ(pixelOf(model), QColor(Qt::red).rgba());
}

TEST_F(BrushModelLinksTest, ALateThumbnailForAModelGoneTouchesNothing)
{
    holdThumbnailAnswers();
    writeGreyThumb(QStringLiteral("brushB"));
    auto* doomed = new BrushModel;
    doomed->setBrush(engineBrush(QStringLiteral("brushB")));
    BrushModel survivor;
    survivor.setBrush(engineBrush(QStringLiteral("brushB")));
    doomed->updateThumb(1, QColor(Qt::red), QColor(Qt::black));
    survivor.updateThumb(1, QColor(Qt::blue), QColor(Qt::black));
    io.advance(0);
    ASSERT_EQ(answers.size(), 2u);
    delete doomed;

    answerFromThread(answers[0]);
    answerFromThread(answers[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !survivor.thumb().isNull(); }, kWaitMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pixelOf(survivor), QColor(Qt::blue).rgba());
}

TEST_F(BrushModelLinksTest, AnUnboundModelCountsThumbnailRequestsOnly)
{
    BrushModel model;
    QSignalSpy changed(&model, &BrushModel::thumbChanged);
    model.updateThumb(1, QColor(Qt::red), QColor(Qt::black));
    model.updateThumb(2, QColor(Qt::red), QColor(Qt::black));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(model.thumbRequest(), 2);
    EXPECT_TRUE(model.thumb().isNull());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(BrushModelLinksTest, AssistBrushIsSetReplacedAndCleared)
{
    BrushModel main;
    main.setBrush(engineBrush(QStringLiteral("brushA")));
    QSignalSpy changed(app, &AppBrushes::assistBrushChanged);

    std::unique_ptr<BrushModel> none(main.getAssistBrush());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getInternalBrush(), nullptr);
    EXPECT_EQ(none->name(), QString());
    EXPECT_FALSE(main.hasDualBrush());
    EXPECT_TRUE(main.clearAssistBrush());
    EXPECT_EQ(changed.count(), 0);

    BrushModel other;
    other.setBrush(engineBrush(QStringLiteral("brushB")));
    EXPECT_TRUE(main.setAssistBrush(&other));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(main.hasDualBrush());
    std::unique_ptr<BrushModel> assist(main.getAssistBrush());
    ASSERT_TRUE(assist);
    EXPECT_EQ(assist->parent(), nullptr);
    EXPECT_EQ(assist->name(), QStringLiteral("B"));
    std::unique_ptr<BrushModel> again(main.getAssistBrush());
    EXPECT_NE(again.get(), assist.get()); // nothing cached

    EXPECT_TRUE(main.setAssistBrush(assist.get())); // the current one
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(main.setAssistBrush(nullptr));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(main.hasDualBrush());
    EXPECT_EQ(assist->name(), QString()); // read live: the engine dropped it

    EXPECT_TRUE(main.setAssistBrush(&other));
    EXPECT_TRUE(main.clearAssistBrush());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(main.hasDualBrush());

    BrushModel unbound;
    EXPECT_EQ(unbound.getAssistBrush(), nullptr);
    EXPECT_EQ(unbound.getStrokeBrush(), nullptr);
    EXPECT_TRUE(unbound.setAssistBrush(&other));
    EXPECT_TRUE(unbound.clearAssistBrush());
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(BrushModelLinksTest, MainAndAssistAreExchangedOnlyWhereTheEngineAllows)
{
    IOrvBrushPackage* pkg = manager->createNewPkg(QStringLiteral("mine"), false);
    ASSERT_NE(pkg, nullptr);
    IOrvBrush* mine = manager->createNewBrush(engineBrush(QStringLiteral("brushA")), pkg, QStringLiteral("mine"),
                                              QString(), true);
    ASSERT_NE(mine, nullptr);
    BrushModel model;
    model.setBrush(mine);
    QSignalSpy swapped(app, &AppBrushes::mainAndassistBrushChanged);
    EXPECT_FALSE(model.swapMainAssistBrush()); // no assist brush
    EXPECT_EQ(swapped.count(), 0);

    BrushModel other;
    other.setBrush(engineBrush(QStringLiteral("brushD")));
    model.setAssistBrush(&other);
    EXPECT_TRUE(model.swapMainAssistBrush());
    EXPECT_EQ(swapped.count(), 1);
    EXPECT_EQ(model.name(), QStringLiteral("D"));
    std::unique_ptr<BrushModel> assist(model.getAssistBrush());
    EXPECT_EQ(assist->name(), QStringLiteral("mine"));

    BrushModel unbound;
    EXPECT_FALSE(unbound.swapMainAssistBrush());
    EXPECT_EQ(swapped.count(), 1);
}

TEST_F(BrushModelLinksTest, StrokeBrushIsAttachedAndHandedOutFresh)
{
    BrushModel main;
    main.setBrush(engineBrush(QStringLiteral("brushA")));
    EXPECT_EQ(main.getPackageId(), orv::test::brushmgr::kPkgA);
    std::unique_ptr<BrushModel> none(main.getStrokeBrush());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getInternalBrush(), nullptr);

    BrushModel source;
    source.setBrush(engineBrush(QStringLiteral("brushC")));
    EXPECT_FALSE(main.setStrokeBrush(nullptr));
    EXPECT_TRUE(main.setStrokeBrush(&source));
    std::unique_ptr<BrushModel> stroke(main.getStrokeBrush());
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->parent(), nullptr);
    EXPECT_EQ(stroke->name(), QStringLiteral("C"));
    EXPECT_EQ(main.strokeBrushId(), QStringLiteral("brushC"));

    BrushModel unbound;
    EXPECT_FALSE(unbound.setStrokeBrush(&source));
}

} // namespace
} // namespace orv::test::brushmodel

} // namespace brushmodel_links_test
