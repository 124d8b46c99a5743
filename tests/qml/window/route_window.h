#pragma once

// A window of normal mode opened by its route, as the launcher's router
// opens it: every native type registered, the program's shared objects and
// the web view plug-in in place.
#include "../web_plugin.h"
#include "screen_driver.h"

#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace orv::test {

class RouteWindow {
public:
    // `otherRoutes` (route → screen) are the windows this one may open.
    RouteWindow(const QString& route, const QString& screen, const QVariantMap& argument,
                const QVariantMap& otherRoutes = {})
    {
        registerQmlTypesOnce();
        loadWebViewPlugin();
        orv::app::setupQmlEngine(m_engine, orv::app::StartMode::Normal);
        QObject::connect(&m_engine, &QQmlEngine::exit, &m_engine, [this](int code) { codes.push_back(code); });
        const QByteArray qml = "import QtQuick\nimport OrvKit\nQtObject {\n"
                               "  function open(route, argument, table) {\n"
                               "    FluRouter.routes = table\n"
                               "    return FluRouter.navigate(route, argument)\n"
                               "  }\n"
                               "}\n";
        QString errors;
        m_router = createQml(m_engine, qml, &errors);
        createErrors = errors;
        QVariantMap table = otherRoutes;
        table.insert(route, screen);
        if (m_router)
            driver.window =
                qobject_cast<QQuickWindow*>(callQml(m_router.get(), "open", {route, argument, table}).value<QObject*>());
    }
    ~RouteWindow()
    {
        if (driver.window)
            delete driver.window.data();
    }
    RouteWindow(const RouteWindow&) = delete;
    RouteWindow& operator=(const RouteWindow&) = delete;

    bool exposed() const
    {
        return driver.window && QTest::qWaitForWindowExposed(driver.window.data(), kScreenDeadlineMs);
    }
    QQmlEngine& engine() { return m_engine; }

    ScreenDriver driver;
    std::vector<int> codes;
    QString createErrors;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_router;
};

} // namespace orv::test
