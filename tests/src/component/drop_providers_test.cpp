// Pictures the screens get from native code: single pictures and numbered
// lists handed to holders and read back through their image providers, from
// QML and from other threads while a worker replaces the list.
#include "component/ImageListModel.h"
#include "component/ImageListProvider.h"
#include "component/ImageProvider.h"
#include "component/ScreenImages.h"
#include "component/ShowImage.h"
#include "component/ShowImageList.h"
#include "main/QmlRegistration.h"

#include <QAbstractItemModelTester>
#include <QAtomicInt>
#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace orv::app;

namespace {

constexpr int kProviderWaitMs = 20000;

QImage solid(QColor color, QSize size = {4, 4})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QList<QImage> palette(int count, int shade)
{
    QList<QImage> list;
    for (int i = 0; i < count; ++i)
        list << solid(QColor(i, shade, 0), {2 + i % 3, 2});
    return list;
}

} // namespace

TEST(ScreenImages, SinglePictureHolderServesTheLastPictureWhateverIsAsked)
{
    ShowImage holder;
    std::unique_ptr<ImageProvider> provider(holder.createProvider());
    EXPECT_EQ(provider->imageType(), QQmlImageProviderBase::Image);
    EXPECT_TRUE(provider->requestImage("", nullptr, {}).isNull());

    QSignalSpy refresh(&holder, &ShowImage::callQmlRefeshImg);
    holder.sendImage(solid(Qt::red, {5, 3}));
    EXPECT_EQ(refresh.size(), 1);
    QSize size(-1, -1);
    const QImage got = provider->requestImage("anything", &size, {100, 100});
    EXPECT_EQ(got.size(), QSize(5, 3));
    EXPECT_EQ(got.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(size, QSize(-1, -1));
    EXPECT_EQ(provider->requestPixmap("x", nullptr, {}).size(), QSize(5, 3));

    // A second engine's provider reads the same picture.
    std::unique_ptr<ImageProvider> second(holder.createProvider());
    holder.sendImage(solid(Qt::green));
    EXPECT_EQ(second->requestImage("", nullptr, {}).pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(provider->requestImage("", nullptr, {}).pixelColor(1, 1), QColor(Qt::green));
}

TEST(ScreenImages, ListProviderReadsTheIdAsAnIndex)
{
    ShowImageList holder;
    holder.setPresetSource([](int w, int h, bool isShape) {
        return QList<QImage>{solid(isShape ? Qt::red : Qt::blue, {w, h}), solid(Qt::yellow, {w, h})};
    });
    std::unique_ptr<ImageListProvider> provider(holder.createProvider());
    EXPECT_TRUE(provider->requestImage("0", nullptr, {}).isNull());

    QSignalSpy refresh(&holder, &ShowImageList::callQmlRefeshImg);
    QThread* announcedOn = nullptr;
    QObject::connect(
        &holder, &ShowImageList::callQmlRefeshImg, &holder, [&] { announcedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    holder.sendImage(6, 7, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.size() == 1; }, kProviderWaitMs));
    // Announced on the list's own thread, where QML listens.
    EXPECT_EQ(announcedOn, holder.thread());
    const struct {
        const char* id;
        bool found;
        QColor color;
    } cases[] = {
        {"0", true, Qt::red}, {"1", true, Qt::yellow}, {"2", false, {}}, {"-1", false, {}}, {"abc", true, Qt::red},
    };
    for (const auto& c : cases) {
        const QImage image = provider->requestImage(c.id, nullptr, {1, 1});
        EXPECT_EQ(!image.isNull(), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(image.size(), QSize(6, 7)) << c.id;
            EXPECT_EQ(image.pixelColor(0, 0), c.color) << c.id;
        }
        EXPECT_EQ(!provider->requestPixmap(c.id, nullptr, {}).isNull(), c.found) << c.id;
    }
}

TEST(ScreenImages, TwoRefillsRunInOrderAndEachAnnouncesItself)
{
    ShowImageList holder;
    QAtomicInt running = 0;
    std::atomic<bool> overlapped{false};
    holder.setPresetSource([&](int w, int, bool isShape) {
        if (running.fetchAndAddOrdered(1) != 0)
            overlapped = true;
        QThread::msleep(20); // widens the window in which an overlap would show
        running.fetchAndAddOrdered(-1);
        return palette(w, isShape ? 1 : 2);
    });
    QSignalSpy refresh(&holder, &ShowImageList::callQmlRefeshImg);
    holder.sendImage(3, 3, true);
    holder.sendImage(5, 3, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.size() == 2; }, kProviderWaitMs));
    EXPECT_FALSE(overlapped);
    // The later refill's list stands.
    ASSERT_EQ(holder.images().size(), 5);
    EXPECT_EQ(holder.images().at(0).pixelColor(0, 0).green(), 2);
}

TEST(ScreenImages, ReadersOnOtherThreadsSeeWholeListsWhileAWorkerReplacesThem)
{
    ShowImageList holder;
    std::unique_ptr<ImageListProvider> provider(holder.createProvider());
    // Every list is uniform: its length is its shade, and all its pictures
    // carry that shade. A picture read at any moment must belong to one
    // whole list: index 3 exists in both, index 7 only in the longer one.
    holder.setPresetSource([](int shade, int, bool) { return palette(shade, shade); });
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const QImage mid = provider->requestImage("3", nullptr, {});
                const QImage tail = provider->requestImage("7", nullptr, {});
                const int midShade = mid.isNull() ? -1 : mid.pixelColor(0, 0).green();
                if (!mid.isNull() && midShade != 4 && midShade != 12)
                    ++wrong;
                if (!tail.isNull() && tail.pixelColor(0, 0).green() != 12)
                    ++wrong;
                ++reads;
            }
        });
    }
    // The readers are reading before the lists change: on a busy machine
    // they could otherwise first run once every list was in.
    const bool readersStarted = QTest::qWaitFor([&] { return reads.load() >= 3; }, kProviderWaitMs);
    QSignalSpy refresh(&holder, &ShowImageList::callQmlRefeshImg);
    for (int i = 0; i < 60; ++i)
        holder.sendImage(i % 2 ? 4 : 12, 1, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh.size() == 60; }, kProviderWaitMs));
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_TRUE(readersStarted);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(holder.images().size(), 4);
}

TEST(ScreenImages, AHolderGoneWaitsForItsRefill)
{
    std::atomic<bool> finished{false};
    {
        ShowImageList holder;
        holder.setPresetSource([&](int, int, bool) {
            QThread::msleep(50);
            finished = true;
            return palette(1, 1);
        });
        holder.sendImage(1, 1, true);
    }
    EXPECT_TRUE(finished);
}

TEST(ScreenImages, ModelListsIdsUnderItsOneRole)
{
    ImageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "imageId"}}));
    model.setImageIds({"0", "1", "2"});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1), 257).toString(), "1");
    EXPECT_FALSE(model.data(model.index(1), 256).isValid());
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(3), 257).isValid());
    model.setImageIds({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ScreenImages, EveryEngineGetsTheNineHoldersAndItsOwnProviders)
{
    const char* names[] = {"squareImageProvider", "circleImageProvider", "triangleImageProvider",
                           "hueImageProvider",    "brushShapeProvider",  "brushTexProvider",
                           "createBrushShapeProvider", "imageListProvider", "imageTexListProvider"};
    brushShapeProvider()->sendImage(solid(Qt::magenta, {3, 2}));
    // Engines come and go; the holders stay and every engine can read them.
    for (int round = 0; round < 2; ++round) {
        QQmlEngine engine;
        setupQmlEngine(engine, StartMode::Normal);
        for (const char* name : names) {
            EXPECT_NE(engine.imageProvider(name), nullptr) << name;
            EXPECT_NE(engine.rootContext()->contextProperty(name).value<QObject*>(), nullptr) << name;
        }
        EXPECT_EQ(engine.rootContext()->contextProperty("hueImageProvider").value<QObject*>(), hueImageProvider());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Image { source: \"image://brushShapeProvider\" }",
                          QUrl("qrc:/drop_test.qml"));
        std::unique_ptr<QObject> image(component.create());
        ASSERT_NE(image, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return image->property("status").toInt() != 2; }, kProviderWaitMs));
        EXPECT_EQ(image->property("status").toInt(), 1); // Image.Ready
        EXPECT_EQ(image->property("sourceSize").toSize(), QSize(3, 2));
    }
    QQmlEngine crashPrompt;
    setupQmlEngine(crashPrompt, StartMode::CrashPrompt);
    EXPECT_EQ(crashPrompt.imageProvider("hueImageProvider"), nullptr);
}
