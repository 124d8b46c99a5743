// The three singletons as the screens see them in module "orvina": the
// process-wide instances, kept by native code when a QML engine goes.
#include "main/QmlRegistration.h"
#include "manager/DraftEngineManager.h"
#include "manager/DraftPaintManager.h"
#include "manager/TabletInputManager.h"

#include "../main/qml_test_util.h"

#include <QPointer>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using orv::app::DraftEngineManager;
using orv::app::DraftPaintManager;
using orv::app::TabletInputManager;

TEST(DraftSingletonsQml, ScreensReachTheProcessWideInstances)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QPointer<DraftEngineManager> engineStatics = DraftEngineManager::instance();
    {
        QQmlEngine engine;
        QString errors;
        auto object = orv::test::createQml(engine, R"(
            import QtQuick
            import orvina 1.0
            QtObject {
                property QtObject statics: DraftEngineManager
                property QtObject draft: DraftPaintManager
                property QtObject tablet: TabletInputManager
                property int winTab: TabletInputManager.WinTab
                property var revision: DraftEngineManager.surfaceProfileRevision
                property string space: DraftPaintManager.colorSpace
                property int minWidth: DraftEngineManager.getMinCanvasWidth()
            }
        )", &errors);
        ASSERT_TRUE(object) << errors.toStdString();
        EXPECT_EQ(object->property("statics").value<QObject*>(), DraftEngineManager::instance());
        EXPECT_EQ(object->property("draft").value<QObject*>(), DraftPaintManager::instance());
        EXPECT_EQ(object->property("tablet").value<QObject*>(), TabletInputManager::instance());
        EXPECT_EQ(object->property("winTab").toInt(), 1);
        EXPECT_EQ(object->property("space").toString(), DraftPaintManager::instance()->getColorSpace());
        EXPECT_EQ(object->property("minWidth").toInt(), 16);
    }
    // The QML engine is gone; native callers still reach the instances.
    EXPECT_FALSE(engineStatics.isNull());
    EXPECT_EQ(DraftEngineManager::instance()->getMinCanvasWidth(), 16);
}

} // namespace
