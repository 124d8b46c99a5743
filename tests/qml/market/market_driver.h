#pragma once

// The market and cloud desk windows driven as a person drives them: the
// real screens on the kit's router, the loopback API server and object
// store behind them, pointer and keys on the live window.
#include "controller/product_fixture.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orv::test::market {

constexpr int kUiMs = 60000;

// A folder of pictures made for each test.
QByteArray pngBytes(int width, int height, QColor colour);

class MarketScreenTest : public orv::test::product::ProductTestBase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window of a route as the program's launchers do.
    QQuickWindow* openRoute(const QString& route, const QVariantMap& argument = {});
    // Opens the cloud desk as the home's button does.
    QQuickWindow* openDesk();
    // Opens the classroom as the home's button does.
    QQuickWindow* openClassroom();
    // The windows the kit's router has open.
    QList<QQuickWindow*> routeWindows() const;
    // Holds the window a driver call opened as the test's window, once shown.
    QQuickWindow* takeWindow(const QVariant& opened, const std::string& what);
    // Closes every window the test opened.
    void closeAll();
    // Loads the program's web view plug-in once, as the program does at
    // start; false with the reason when it cannot be loaded here.
    static bool loadWebView(QString* error);

    // The shown item of that name in the window, or null.
    QQuickItem* shown(const QString& name) const;
    // The shown item of that name inside the shown item `within`.
    QQuickItem* shownIn(const QString& within, const QString& name) const;
    bool waitShown(const QString& name, int ms = kUiMs) const;
    bool waitText(const QString& name, const std::function<bool(const QString&)>& ok, int ms = kUiMs) const;
    bool waitTextIs(const QString& name, const QString& text, int ms = kUiMs) const
    {
        return waitText(name, [&](const QString& seen) { return seen == text; }, ms);
    }
    bool waitTextHas(const QString& name, const QString& part, int ms = kUiMs) const
    {
        return waitText(name, [&](const QString& seen) { return seen.contains(part); }, ms);
    }
    QString text(const QString& name) const;

    // A press and release in the middle of the item, once it is shown.
    void click(const QString& name);
    void clickItem(QQuickItem* item);
    // Types into a field after selecting what it held; Enter when asked.
    void typeInto(const QString& name, const QString& text, bool enter = false);
    // Points at a menu's item until it lights up, then clicks it.
    void pickMenuItem(const QString& name);
    // Waits until the pop-up of that name has opened fully.
    void waitOpened(const QString& popupName);
    // Picks one file in the kit's file dialog and accepts it.
    void pickFile(const QString& dialogName, const QString& folder, const QString& fileName);

    // QML problems in the log: warnings naming a screen file, binding loops.
    QStringList qmlProblems() const;
    void screenshot(const QString& name) const;

    // The server's desk, as its control port tells it.
    QJsonObject deskState();
    QJsonObject seedDesk(const QJsonObject& desk);
    // An answer the server gives to every request of the path.
    bool answer(const QString& path, const QJsonObject& reply);

    QQuickWindow* window = nullptr;

private:
    std::unique_ptr<orv::test::WarningLog> m_log;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_driver;
};

} // namespace orv::test::market
