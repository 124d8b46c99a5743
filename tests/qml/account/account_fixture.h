#pragma once

// The account windows on a live QML engine of the program, talking to the
// loopback API server: opened as the home opens them, driven with mouse and
// key events on their windows.
#include "../window/screen_driver.h"
#include "controller/account_support.h"

#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

namespace orv::test::account {

inline constexpr int kWindowDeadlineMs = kDeadlineMs;

// The lines of a capture that hold any of the texts.
inline QStringList linesHolding(const LogCapture& log, const QStringList& texts)
{
    QStringList found;
    for (const QString& line : log.lines())
        for (const QString& text : texts)
            if (!text.isEmpty() && line.contains(text))
                found << line;
    return found;
}

// QML problems: warnings that name a screen file, and binding loops.
inline QStringList qmlProblems(const LogCapture& log)
{
    QStringList found;
    for (const QString& line : log.lines())
        if (line.contains(QLatin1String("qrc:/")) || line.contains(QLatin1String("Binding loop")))
            found << line;
    return found;
}

// A field of a form body as the server got it.
inline QString formValue(const ApiRequest& request, const QString& key)
{
    for (const auto& item : request.formItems())
        if (item.first == key)
            return item.second;
    return {};
}

// Opens the windows as the screens do and closes them again.
constexpr char kAccountDriver[] = R"(
import QtQuick
import OrvKit
import "qrc:/account"
QtObject {
    function setRoutes(routes) { FluRouter.routes = routes }
    function openLogin(argument) { return AccountWindows.openLogin(argument) }
    function openProfile() { return AccountWindows.openProfile() }
    function openPhoneBind() { return AccountWindows.openPhoneBind() }
    function openCaptcha() { return AccountWindows.openCaptcha() }
    function captchaPassed() { AccountWindows.captchaPassed() }
    function isOpen(url) { return AccountWindows.isOpen(url) }
    function openWindow(url) { return AccountWindows._open[url] || null }
    function closeAll() {
        const open = AccountWindows._open
        AccountWindows._open = {}
        for (const url in open) { open[url].visible = false; open[url].destroy() }
        const routed = FluRouter.windows
        FluRouter.windows = []
        for (const w of routed) { w.visible = false; w.destroy() }
    }
}
)";

class AccountWindowTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        registerQmlTypesOnce();
        m_messages = std::make_unique<LogCapture>();
        m_engine = std::make_unique<QQmlEngine>();
        orv::app::setupQmlEngine(*m_engine, orv::app::StartMode::Normal);
        QString errors;
        m_driver = createQml(*m_engine, QByteArray(kAccountDriver), &errors);
        ASSERT_TRUE(m_driver) << errors.toStdString();
        QVariantMap routes;
        routes.insert(QStringLiteral("/phoneBind"), QStringLiteral("qrc:/window/PhoneBindWindow.qml"));
        callQml(m_driver.get(), "setRoutes", {routes});
    }

    void TearDown() override
    {
        if (m_driver)
            callQml(m_driver.get(), "closeAll");
        m_driver.reset();
        m_engine.reset();
        m_messages.reset();
        ServerFixture::TearDown();
    }

    // The test user, with more of a record when asked.
    static void signIn(const QJsonObject& extra = {})
    {
        QJsonObject user = testUser();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            user.insert(it.key(), it.value());
        UserHelper::instance()->setUser(user);
        UserHelper::instance()->setIsLogin(true);
    }

    // Opens a window through the driver and waits until it shows.
    ScreenDriver open(const char* function, const QVariantList& args = {})
    {
        ScreenDriver ui(qobject_cast<QQuickWindow*>(callQml(m_driver.get(), function, args).value<QObject*>()));
        EXPECT_TRUE(ui.window) << function;
        if (ui.window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ui.window.data(), kWindowDeadlineMs)) << function;
        return ui;
    }

    // The open window of a screen file, when there is one.
    QQuickWindow* openWindow(const QString& url) const
    {
        return qobject_cast<QQuickWindow*>(callQml(m_driver.get(), "openWindow", {url}).value<QObject*>());
    }

    static bool usable(const ScreenDriver& ui, const QString& name)
    {
        QQuickItem* i = ui.item(name);
        return i && ui.shows(name) && i->isEnabled();
    }

    // Waits until the item can be used, then clicks its middle.
    static bool press(const ScreenDriver& ui, const QString& name)
    {
        if (!ui.waitFor([&] { return usable(ui, name); }, kWindowDeadlineMs))
            return false;
        QList<QQuickItem*> chain;
        for (QQuickItem* each = ui.item(name); each; each = each->parentItem())
            chain.prepend(each);
        for (QQuickItem* each : chain)
            each->ensurePolished();
        return ui.click(name);
    }

    // Keys as typed, one character at a time, whatever the script.
    static void typeText(QQuickWindow* window, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(window, &press);
            QGuiApplication::sendEvent(window, &release);
        }
    }

    // Clicks into a field, empties it and types the text.
    static bool typeInto(const ScreenDriver& ui, const QString& name, const QString& text)
    {
        if (!press(ui, name))
            return false;
        QQuickItem* field = ui.item(name);
        if (!ui.waitFor([&] { return field->hasActiveFocus(); }, kWindowDeadlineMs))
            return false;
        QTest::keyClick(ui.window.data(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ui.window.data(), Qt::Key_Backspace);
        typeText(ui.window.data(), text);
        return field->property("text").toString() == text;
    }

    static bool waitText(const ScreenDriver& ui, const QString& name, const QString& part)
    {
        return ui.waitFor([&] { return ui.shows(name) && ui.text(name).contains(part); }, kWindowDeadlineMs);
    }

    static constexpr const char* kToken = "tok-SECRET-1024";

    std::unique_ptr<LogCapture> m_messages;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_driver;
};

} // namespace orv::test::account
