// The drawing settings the engine reads from its own threads, and the one
// object the screens and the engine share.
#include "manager/CommonSettingManager.h"

#include "main/QmlRegistration.h"
#include "manager/ColorSpaceManager.h"
#include "manager/PaintCommonManager.h"

#include <QQmlComponent>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using orv::app::CommonSettingManager;

namespace {

QString tableText(const std::function<QString(int)>& entry, int count = CommonSettingManager::kPressTableSize)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << entry(i);
    return parts.join(QLatin1Char(','));
}

// Puts every value the tests change back to the start value.
void restoreStartValues(CommonSettingManager* s)
{
    s->setBrushCusorType(0);
    s->setEraserCusorType(0);
    s->setMouseCusorType(0);
    s->setOnionSkinBeforeColor(0x0000FF);
    s->setOnionSkinAfterColor(0xFF0000);
    s->setLine2ShapeDelayMs(800);
    s->setGifPreviewCount(-1);
    s->setUndoRedoCacheSize(2);
    s->setTouguangtaiOpacity(0.1f);
    s->setCanvasCanRotate(false);
    CommonSettingManager::PressTable identity;
    for (int i = 0; i < CommonSettingManager::kPressTableSize; ++i)
        identity[i] = float(i) / 255.0f;
    s->setPressTable(identity);
}

class CommonSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { restoreStartValues(s); }
    CommonSettingManager* s = CommonSettingManager::instance();
};

TEST_F(CommonSettingsTest, StartValuesAreWhatTheEngineReadsBeforeTheScreensPush)
{
    // The start state of the process (no test before this one pushed).
    const float* table = s->pressValues();
    ASSERT_NE(table, nullptr);
    for (int i : {0, 1, 128, 255})
        EXPECT_FLOAT_EQ(table[i], float(i) / 255.0f) << i;
    EXPECT_EQ(s->gifPreviewCount(), -1);
    EXPECT_EQ(s->engineMouseCusorType(), 1);
    EXPECT_EQ(s->engineOnionSkinBeforeColor(), 0xFF0000FFu);
    EXPECT_EQ(s->engineOnionSkinAfterColor(), 0xFFFF0000u);
    EXPECT_EQ(s->line2ShapeDelayMs(), 800);
    EXPECT_TRUE(s->pickColorAndIntoMemery());
    EXPECT_TRUE(s->longpressPickColor());
    EXPECT_TRUE(s->onionSkinEnable());
    EXPECT_FLOAT_EQ(s->onionSkinAlphaStart(), 0.5f);
    EXPECT_FLOAT_EQ(s->onionSkinAlphaAdd(), 0.2f);
    EXPECT_FLOAT_EQ(s->touguangtaiOpacity(), 0.1f);
    EXPECT_EQ(s->undoRedoCacheSize(), 2);
    EXPECT_TRUE(s->openGifByNewAnim());
    EXPECT_TRUE(s->pressureSensitive());
    EXPECT_TRUE(s->line2Shape());
    EXPECT_TRUE(s->line2ShapeSupportPress());
    EXPECT_FALSE(s->singleFingerPaint());
}

TEST_F(CommonSettingsTest, EngineAnswersForPushedValues)
{
    struct Case {
        const char* what;
        std::function<void()> push;
        std::function<long long()> answer;
        long long expected;
    };
    const Case cases[] = {
        {"mouse 0", [&] { s->setMouseCusorType(0); }, [&] { return s->engineMouseCusorType(); }, 1},
        {"mouse 1", [&] { s->setMouseCusorType(1); }, [&] { return s->engineMouseCusorType(); }, 2},
        {"mouse 2", [&] { s->setMouseCusorType(2); }, [&] { return s->engineMouseCusorType(); }, 3},
        {"mouse 3", [&] { s->setMouseCusorType(3); }, [&] { return s->engineMouseCusorType(); }, 0},
        {"mouse 7", [&] { s->setMouseCusorType(7); }, [&] { return s->engineMouseCusorType(); }, 1},
        {"brush 3", [&] { s->setBrushCusorType(3); }, [&] { return s->engineBrushCusorType(); }, 3},
        {"brush 5", [&] { s->setBrushCusorType(5); }, [&] { return s->engineBrushCusorType(); }, 0},
        {"brush -1", [&] { s->setBrushCusorType(-1); }, [&] { return s->engineBrushCusorType(); }, 0},
        {"eraser 1", [&] { s->setEraserCusorType(1); }, [&] { return s->engineEraserCusorType(); }, 1},
        {"eraser 4", [&] { s->setEraserCusorType(4); }, [&] { return s->engineEraserCusorType(); }, 0},
        {"onion before", [&] { s->setOnionSkinBeforeColor(0x00FF00); },
         [&] { return (long long)s->engineOnionSkinBeforeColor(); }, 0xFF00FF00LL},
        {"onion after", [&] { s->setOnionSkinAfterColor(0x123456); },
         [&] { return (long long)s->engineOnionSkinAfterColor(); }, 0xFF123456LL},
        {"delay -5", [&] { s->setLine2ShapeDelayMs(-5); }, [&] { return s->line2ShapeDelayMs(); }, 0},
        {"delay 300", [&] { s->setLine2ShapeDelayMs(300); }, [&] { return s->line2ShapeDelayMs(); }, 300},
        {"gif count", [&] { s->setGifPreviewCount(12); }, [&] { return s->gifPreviewCount(); }, 12},
        {"undo cache", [&] { s->setUndoRedoCacheSize(4); }, [&] { return s->undoRedoCacheSize(); }, 4},
        {"rotate", [&] { s->setCanvasCanRotate(true); }, [&] { return (long long)s->canvasCanRotate(); }, 1},
        {"light table", [&] { s->setTouguangtaiOpacity(0.25f); },
         [&] { return std::llround(s->touguangtaiOpacity() * 100); }, 25},
    };
    for (const Case& c : cases) {
        c.push();
        EXPECT_EQ(c.answer(), c.expected) << c.what;
    }
}

TEST_F(CommonSettingsTest, PressValuesTakeExactly256Numbers)
{
    const float* before = s->pressValues();
    const QString wrong255 = tableText([](int) { return QStringLiteral("0.5"); }, 255);
    const QString wrong257 = tableText([](int) { return QStringLiteral("0.5"); }, 257);
    s->setPressValues(wrong255);
    s->setPressValues(wrong257);
    s->setPressValues(QString());
    EXPECT_EQ(s->pressValues(), before);
    EXPECT_FLOAT_EQ(s->pressValues()[128], 128.0f / 255.0f);

    s->setPressValues(tableText([](int i) {
        return i == 3 ? QStringLiteral("x") : i == 4 ? QString() : QString::number(1.0 - i / 255.0);
    }));
    const float* table = s->pressValues();
    EXPECT_FLOAT_EQ(table[0], 1.0f);
    EXPECT_FLOAT_EQ(table[3], 0.0f);
    EXPECT_FLOAT_EQ(table[4], 0.0f);
    EXPECT_FLOAT_EQ(table[255], 0.0f);
    EXPECT_NEAR(table[100], 1.0f - 100.0f / 255.0f, 1e-6);
}

TEST_F(CommonSettingsTest, ReaderOnAnotherThreadNeverSeesAMixedCurve)
{
    // Each pushed curve is flat; a reader that saw entries of two curves in
    // one table would find two different values.
    CommonSettingManager::PressTable start;
    start.fill(1.0f);
    s->setPressTable(start);
    std::atomic<bool> stop{false};
    std::atomic<long> mixed{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const float* t = s->pressValues();
            const float first = t[0];
            for (int i = 1; i < CommonSettingManager::kPressTableSize; ++i) {
                if (t[i] != first) {
                    ++mixed;
                    break;
                }
            }
            ++reads;
        }
    });
    // The reader must be running while the curves change.
    while (reads.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 400; ++round) {
        CommonSettingManager::PressTable flat;
        flat.fill(float(round % 7) / 7.0f);
        s->setPressTable(flat);
        if (round % 2)
            s->setPressValues(tableText([round](int) { return QString::number(double(round % 5) / 5.0); }));
        // Let the reader run between changes, as the GUI thread does between
        // two pushes.
        const long seen = reads.load();
        while (reads.load() < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

TEST_F(CommonSettingsTest, FetchedTableKeepsItsValuesThroughAnyNumberOfLaterCurves)
{
    // A reader that was held up after fetching must still find the curve it
    // fetched, however many curves were pushed meanwhile and however fast.
    CommonSettingManager::PressTable held;
    held.fill(0.75f);
    s->setPressTable(held);
    const float* fetched = s->pressValues();
    for (int round = 0; round < 300; ++round) {
        CommonSettingManager::PressTable other;
        other.fill(float(round) / 300.0f);
        s->setPressTable(other);
    }
    for (int i = 0; i < CommonSettingManager::kPressTableSize; ++i)
        ASSERT_FLOAT_EQ(fetched[i], 0.75f) << i;

    // A curve seen before comes back as the table published for it.
    s->setPressTable(held);
    EXPECT_EQ(s->pressValues(), fetched);
}

TEST_F(CommonSettingsTest, ScreensReachTheOneObjectTheEngineReads)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QPointer<CommonSettingManager> alive(CommonSettingManager::instance());
    QPointer<orv::app::PaintCommonManager> common(orv::app::PaintCommonManager::instance());
    QPointer<orv::app::ColorSpaceManager> colours(orv::app::ColorSpaceManager::instance());
    {
        QQmlEngine engine;
        QQmlComponent writer(&engine);
        writer.setData("import QtQuick 2.15\nimport orvina 1.0\nItem {\n"
                       "  property string icc: ColorSpaceManager.getDefaultIccName()\n"
                       "  property point centre: PaintCommonManager.getPoint(0.5, 0.5, 10)\n"
                       "  Component.onCompleted: { CommonSettingManager.setLine2ShapeDelayMs(-5);"
                       " CommonSettingManager.setGifPreviewCount(9) } }",
                       QUrl());
        std::unique_ptr<QObject> item(writer.create());
        ASSERT_NE(item, nullptr) << writer.errorString().toStdString();
        EXPECT_EQ(s->line2ShapeDelayMs(), 0);
        EXPECT_EQ(s->gifPreviewCount(), 9);
        EXPECT_FALSE(item->property("icc").toString().isEmpty());
        EXPECT_EQ(item->property("centre").toPointF(), QPointF(5, 5));

        // A second object from QML would be one the engine never reads.
        QQmlComponent copy(&engine);
        copy.setData("import QtQuick 2.15\nimport orvina 1.0\nCommonSettingManager {}", QUrl());
        std::unique_ptr<QObject> made(copy.create());
        EXPECT_EQ(made, nullptr);
    }
    // Engine threads keep reading after the screens' engine is gone.
    EXPECT_TRUE(alive && common && colours);
}

} // namespace
