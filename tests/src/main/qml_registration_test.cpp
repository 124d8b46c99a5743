#include "main/QmlRegistration.h"

#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "qml_test_util.h"

#include <gtest/gtest.h>

#include <QQmlEngine>

namespace {

using orv::app::StartMode;
using orv::test::createQml;
using orv::test::registerQmlTypesOnce;
using orv::test::WarningLog;

class QmlRegistration : public ::testing::TestWithParam<StartMode> {
protected:
    void SetUp() override { registerQmlTypesOnce(); }
};

TEST_P(QmlRegistration, ModuleKitAndSharedObjectsLoadTogether)
{
    QQmlEngine engine;
    orv::app::setupQmlEngine(engine, GetParam());
    WarningLog log;
    QString errors;
    auto object = createQml(engine, R"(
        import QtQuick
        import orvina 1.0
        import OrvKit
        QtObject {
            property int none: CrashPrompt.NoCrashPrompt
            property int driver: CrashPrompt.GraphicsDriverPrompt
            property int service: CrashPrompt.CustomerServicePrompt
            property QtObject settings: SettingsHelper
            property QtObject info: AppInfo
            property color window: KitTheme.windowColor
        }
    )", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_EQ(object->property("none").toInt(), 0);
    EXPECT_EQ(object->property("driver").toInt(), 1);
    EXPECT_EQ(object->property("service").toInt(), 2);
    EXPECT_EQ(object->property("settings").value<QObject*>(), SettingsHelper::instance());
    EXPECT_EQ(object->property("info").value<QObject*>(), AppInfo::instance());
    EXPECT_TRUE(object->property("window").value<QColor>().isValid());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothModes, QmlRegistration,
                         ::testing::Values(StartMode::Normal, StartMode::CrashPrompt));

TEST(QmlRegistrationEnums, CrashPromptCannotBeCreated)
{
    registerQmlTypesOnce();
    QQmlEngine engine;
    QString errors;
    auto object = createQml(engine, "import orvina 1.0\nCrashPrompt {}\n", &errors);
    EXPECT_FALSE(object);
    EXPECT_TRUE(errors.contains(QStringLiteral("Enum values only"))) << errors.toStdString();
}

} // namespace
