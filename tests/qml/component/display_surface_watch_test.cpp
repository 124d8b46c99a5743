// The windows read the display's colour profile again when the displays
// change, a little later, once per burst of changes.
#include "main/qml_test_util.h"
#include "main/QmlRegistration.h"
#include "manager/DraftEngineManager.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest/QTest>

namespace display_surface_test {

constexpr int kWaitMs = 20000;

const char kWindow[] = R"(import QtQuick
import QtQuick.Window
import "qrc:/component"
Window {
    id: root
    width: 200
    height: 120
    visible: true
    readonly property int version: watch.colorSpaceVersion
    DisplaySurfaceWatch { id: watch; host: root }
}
)";

class DisplaySurfaceWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::test::registerQmlTypesOnce();
        m_manager = orv::app::DraftEngineManager::instance();
        m_manager->setSurfaceRefresh([this](QWindow* window) {
            m_asked.push_back(window);
            OrvSurfaceProfileUpdateResult result;
            result.revision = ++m_revision;
            result.changed = true;
            return result;
        });
        m_engine = std::make_unique<QQmlEngine>();
        orv::app::setupQmlEngine(*m_engine, orv::app::StartMode::Normal, nullptr);
        QString errors;
        m_window = orv::test::createQml(*m_engine, QByteArray(kWindow), &errors);
        ASSERT_NE(m_window, nullptr) << errors.toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWindow*>(m_window.get()), kWaitMs));
    }

    void TearDown() override
    {
        m_window.reset();
        m_engine.reset();
        m_manager->setSurfaceRefresh({});
    }

    orv::app::DraftEngineManager* m_manager = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    std::vector<QWindow*> m_asked;
    qint64 m_revision = 1000;
};

TEST_F(DisplaySurfaceWatchTest, ADisplayChangeRereadsTheWindowsProfileOnceAndBumpsItsColourVersion)
{
    const int before = m_window->property("version").toInt();
    // A burst of changes, as a monitor coming and going gives.
    emit m_manager->displayConfigurationChanged();
    emit m_manager->displayConfigurationChanged();
    emit m_manager->displayConfigurationChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_asked.empty(); }, kWaitMs));
    EXPECT_EQ(m_asked.front(), qobject_cast<QWindow*>(m_window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->property("version").toInt() > before; }, kWaitMs));
    EXPECT_EQ(m_manager->surfaceProfileRevision(), qulonglong(m_revision));
    // Bursts settle into one reading.
    EXPECT_EQ(m_asked.size(), 1u);
}

} // namespace display_surface_test
