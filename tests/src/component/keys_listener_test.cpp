// The application-wide key listener: which key events of which window become
// signals, the keys an open filter dialog takes, and the reset when the
// keyboard goes elsewhere.
#include "component/GlobalKeyListener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <mutex>

namespace {

using orv::app::GlobalKeyListener;

constexpr int kKeyListenerWaitMs = 10000;

class KeyListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawWindow.setObjectName(QLatin1String(GlobalKeyListener::kWindowName));
        field.setObjectName(QStringLiteral("nameField"));
        listener.registerListener();
    }
    void TearDown() override { listener.unregisterListener(); }

    // Delivers one key event through the application, as the platform does.
    static bool send(QObject* receiver, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {},
                     bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        event.ignore();
        QCoreApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }

    // Lets the reset of the last turn of the event loop expire.
    void nextTurn()
    {
        bool ran = false;
        QTimer::singleShot(0, &listener, [&] { ran = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kKeyListenerWaitMs));
    }

    GlobalKeyListener listener;
    QObject drawWindow;
    QObject field;
    QSignalSpy pressed{&listener, &GlobalKeyListener::keyPressed};
    QSignalSpy released{&listener, &GlobalKeyListener::keyReleased};
    QSignalSpy dialogReleased{&listener, &GlobalKeyListener::filterDialogKeyReleased};
    QSignalSpy resets{&listener, &GlobalKeyListener::inputStateReset};
};

TEST_F(KeyListenerTest, APressWithItsOverrideIsReportedOnceAndItsReleaseOnce)
{
    send(&drawWindow, QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    send(&drawWindow, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), int(Qt::Key_Z));
    EXPECT_EQ(pressed.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    EXPECT_FALSE(pressed.at(0).at(2).toBool());

    send(&drawWindow, QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pressed.count(), 1);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), int(Qt::Key_Z));

    // Without an override the press itself is reported; the key still
    // reaches its receiver.
    EXPECT_FALSE(send(&drawWindow, QEvent::KeyPress, Qt::Key_B));
    EXPECT_EQ(pressed.count(), 2);
}

TEST_F(KeyListenerTest, KeysOfAnyOtherObjectGiveNoSignal)
{
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease})
        send(&field, type, Qt::Key_B);
    listener.setFilterDialogActive(true);
    EXPECT_FALSE(send(&field, QEvent::KeyPress, Qt::Key_Escape));
    send(&field, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(dialogReleased.count(), 0);
}

TEST_F(KeyListenerTest, AnOpenFilterDialogTakesEscapeReturnAndEnterButNeverTab)
{
    listener.setFilterDialogActive(true);
    struct Case {
        int key;
        bool dialogKey;
    };
    for (const Case& c : {Case{Qt::Key_Escape, true}, Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, true},
                          Case{Qt::Key_Tab, false}}) {
        pressed.clear();
        released.clear();
        dialogReleased.clear();
        const bool pressConsumed = send(&drawWindow, QEvent::KeyPress, c.key);
        const bool releaseConsumed = send(&drawWindow, QEvent::KeyRelease, c.key);
        EXPECT_EQ(pressConsumed, c.dialogKey) << c.key;
        EXPECT_EQ(releaseConsumed, c.dialogKey) << c.key;
        EXPECT_EQ(pressed.count(), c.dialogKey ? 0 : 1) << c.key;
        EXPECT_EQ(released.count(), c.dialogKey ? 0 : 1) << c.key;
        ASSERT_EQ(dialogReleased.count(), c.dialogKey ? 1 : 0) << c.key;
        if (c.dialogKey)
            EXPECT_EQ(dialogReleased.at(0).at(0).toInt(), c.key);
    }
}

TEST_F(KeyListenerTest, ADialogKeyStaysTheDialogsUntilReleasedButSignalsOnlyWhileItIsOpen)
{
    listener.setFilterDialogActive(true);
    EXPECT_TRUE(send(&drawWindow, QEvent::KeyPress, Qt::Key_Escape));
    listener.setFilterDialogActive(false);
    EXPECT_TRUE(send(&drawWindow, QEvent::KeyRelease, Qt::Key_Escape));
    EXPECT_EQ(dialogReleased.count(), 0);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(released.count(), 0);

    // Released once, the key is an ordinary key again.
    send(&drawWindow, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 1);

    // An auto-repeated release while the dialog is open is swallowed quietly.
    listener.setFilterDialogActive(true);
    send(&drawWindow, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_TRUE(send(&drawWindow, QEvent::KeyRelease, Qt::Key_Return, {}, true));
    EXPECT_EQ(dialogReleased.count(), 0);
    EXPECT_TRUE(send(&drawWindow, QEvent::KeyRelease, Qt::Key_Return));
    EXPECT_EQ(dialogReleased.count(), 1);
}

TEST_F(KeyListenerTest, LosingTheKeyboardResetsOncePerTurnAndForgetsHeldKeys)
{
    nextTurn();
    resets.clear();
    send(&drawWindow, QEvent::ShortcutOverride, Qt::Key_B);
    ASSERT_EQ(pressed.count(), 1);

    QEvent windowGone(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&drawWindow, &windowGone);
    QEvent appGone(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &appGone);
    ASSERT_EQ(resets.count(), 1);
    EXPECT_EQ(resets.at(0).at(0).toString(), QStringLiteral("windowDeactivate"));

    // The override was forgotten: the press that follows is reported.
    send(&drawWindow, QEvent::KeyPress, Qt::Key_B);
    EXPECT_EQ(pressed.count(), 2);

    nextTurn();
    QEvent ungrab(QEvent::UngrabKeyboard);
    QCoreApplication::sendEvent(&drawWindow, &ungrab);
    ASSERT_EQ(resets.count(), 2);
    EXPECT_EQ(resets.at(1).at(0).toString(), QStringLiteral("ungrabKeyboard"));
}

TEST_F(KeyListenerTest, UnregisteredItHearsNothingAndRegisteringTwiceReportsOnce)
{
    listener.registerListener();
    send(&drawWindow, QEvent::KeyPress, Qt::Key_E);
    EXPECT_EQ(pressed.count(), 1);

    nextTurn();
    resets.clear();
    listener.unregisterListener();
    ASSERT_EQ(resets.count(), 1);
    EXPECT_EQ(resets.at(0).at(0).toString(), QStringLiteral("unregister"));
    send(&drawWindow, QEvent::KeyPress, Qt::Key_E);
    EXPECT_EQ(pressed.count(), 1);
    listener.registerListener();
}

// A drawing window that left may go only after the next one registered:
// the next one keeps hearing its keys, and those it holds, until it leaves
// too.
TEST_F(KeyListenerTest, AWindowThatGoesAfterTheNextOneOpenedLeavesTheNextOneItsKeys)
{
    QObject leaving;
    QObject opening;
    listener.unregisterListener();
    listener.registerListener(&leaving);
    listener.registerListener(&opening);
    nextTurn();
    resets.clear();
    send(&drawWindow, QEvent::ShortcutOverride, Qt::Key_Space);
    ASSERT_EQ(pressed.count(), 1);

    listener.unregisterListener(&leaving);
    EXPECT_EQ(resets.count(), 0);
    send(&drawWindow, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 1) << "the held key's override was forgotten";
    send(&drawWindow, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(pressed.count(), 2);

    listener.unregisterListener(&opening);
    ASSERT_EQ(resets.count(), 1);
    send(&drawWindow, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(pressed.count(), 2);
    listener.registerListener();
}

// The trace of the keys, as the program's log gets it.
QStringList g_traced;
std::mutex g_tracedMutex;
QtMessageHandler g_previousHandler = nullptr;

void traceCollector(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("[ShortcutInput]"))) {
        std::lock_guard<std::mutex> lock(g_tracedMutex);
        g_traced << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

struct FocusCase {
    const char* name;
    const char* qml;
    bool keysNamed;
};

void PrintTo(const FocusCase& focus, std::ostream* out) { *out << focus.name; }

class KeyTraceTest : public ::testing::TestWithParam<FocusCase> {};

// What a person types into a field of the drawing window (a layer's name, a
// password) never reaches the log; the keys given to the canvas still do,
// since they are shortcuts.
TEST_P(KeyTraceTest, KeysTypedIntoTextAreTracedWithoutNamingThem)
{
    QQuickWindow window;
    window.setObjectName(QLatin1String(GlobalKeyListener::kWindowName));
    window.resize(200, 100);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\n") + GetParam().qml, QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* item = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    GlobalKeyListener listener;
    listener.registerListener(&window);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kKeyListenerWaitMs));
    item->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->hasActiveFocus(); }, kKeyListenerWaitMs));

    {
        std::lock_guard<std::mutex> lock(g_tracedMutex);
        g_traced.clear();
    }
    g_previousHandler = qInstallMessageHandler(traceCollector);
    QTest::keyClick(&window, Qt::Key_Q);
    QTest::keyPress(&window, Qt::Key_X);
    qInstallMessageHandler(g_previousHandler);
    listener.unregisterListener(&window);

    std::lock_guard<std::mutex> lock(g_tracedMutex);
    ASSERT_FALSE(g_traced.isEmpty()) << "every key still leaves its line";
    const QString all = g_traced.join(QLatin1Char('\n'));
    const QString q = QStringLiteral("key=%1 ").arg(int(Qt::Key_Q));
    const QString x = QStringLiteral("key=%1 ").arg(int(Qt::Key_X));
    const QRegularExpression heldNamed(
        QStringLiteral("overrideKeys=\\[[^\\]]*\\b(%1|%2)\\b").arg(int(Qt::Key_Q)).arg(int(Qt::Key_X)));
    if (GetParam().keysNamed) {
        EXPECT_TRUE(all.contains(q) && all.contains(x)) << all.toStdString();
    } else {
        EXPECT_FALSE(all.contains(q) || all.contains(x)) << all.toStdString();
        EXPECT_FALSE(all.contains(heldNamed)) << all.toStdString();
        EXPECT_TRUE(all.contains(QLatin1String("key=typed"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("nativeScanCode=[0-9]")))) << all.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Focus, KeyTraceTest,
    ::testing::Values(FocusCase{"canvas", "Item { focus: true; width: 100; height: 100 }", true},
                      FocusCase{"name_field", "TextInput { width: 100; height: 20 }", false},
                      FocusCase{"password_field", "TextInput { width: 100; height: 20; echoMode: TextInput.Password }", false}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

} // namespace
