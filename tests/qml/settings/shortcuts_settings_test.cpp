// The Settings window's keyboard shortcuts page with real mouse and key
// events: a key changed by pressing the new one, a clash refused and told,
// sets of keys saved, used and deleted, a damaged file told; each change in
// its file in the configuration folder and in the shared store at once.
#include "../window/screen_driver.h"

#include "component/ShortcutStore.h"
#include "helper/SettingsHelper.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>

namespace {

using orv::app::ShortcutStore;
using orv::test::createQml;
using orv::test::ScreenDriver;

class ShortcutsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        log = std::make_unique<orv::test::WarningLog>();
        ASSERT_TRUE(dir.isValid());
        savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(dir.path());
        ASSERT_TRUE(QDir().mkpath(config()));
    }

    // The page as the next start shows it, over what the folder holds now.
    void open()
    {
        ShortcutStore::instance()->load();
        qml = std::make_unique<QQmlEngine>();
        orv::app::setupQmlEngine(*qml, orv::app::StartMode::Normal);
        QString errors;
        root = createQml(*qml, QUrl(QStringLiteral("qrc:/settings/SettingsWindow.qml")), &errors);
        ASSERT_TRUE(root) << errors.toStdString();
        screen.window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(screen.window);
        screen.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), orv::test::kScreenDeadlineMs));
        ASSERT_TRUE(screen.click(QStringLiteral("settingsNav_shortcuts")));
        ASSERT_TRUE(screen.waitShows(QStringLiteral("shortcutsPage")));
    }

    void TearDown() override
    {
        root.reset();
        qml.reset();
        SettingsHelper::instance()->setRootDir(savedRoot);
        ShortcutStore::instance()->load();
        const QStringList screenWarnings = log->messages().filter(QStringLiteral("qrc:/"));
        EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join('\n').toStdString();
        log.reset();
    }

    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString path(const char* file) const { return config() + QLatin1Char('/') + QLatin1String(file); }
    QByteArray bytes(const char* file) const
    {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject json(const char* file) const { return QJsonDocument::fromJson(bytes(file)).object(); }
    QJsonArray storedKeys(const char* action) const
    {
        return json(ShortcutStore::kKeysFile).value("keys").toObject().value(QLatin1String(action)).toArray();
    }

    // A click on the action's key, then the new key.
    void press(const QString& action, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        const QString button = QStringLiteral("shortcutKey_") + action;
        ASSERT_TRUE(screen.reveal(button));
        ASSERT_TRUE(screen.clickUntil(button, [&] { return screen.text(button) == QStringLiteral("Press a key…"); }));
        QTest::keyClick(screen.window.data(), key, modifiers);
    }

    std::unique_ptr<orv::test::WarningLog> log;
    QTemporaryDir dir;
    QString savedRoot;
    std::unique_ptr<QQmlEngine> qml;
    std::unique_ptr<QObject> root;
    ScreenDriver screen;
};

TEST_F(ShortcutsPage, ANewKeyPressedOnThePageIsKeptAndAKeyHeldElsewhereIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(screen.text(QStringLiteral("shortcutKey_togglePanels")), QStringLiteral("Tab"));
    EXPECT_FALSE(QFile::exists(path(ShortcutStore::kKeysFile)));

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("togglePanels"), Qt::Key_P));
    ASSERT_TRUE(screen.waitFor([&] { return screen.text(QStringLiteral("shortcutKey_togglePanels")) == QStringLiteral("P"); }));
    EXPECT_EQ(storedKeys("togglePanels"), QJsonArray{"P"});
    EXPECT_EQ(ShortcutStore::instance()->actionOf(Qt::Key_P, 0), QStringLiteral("togglePanels"));
    EXPECT_EQ(ShortcutStore::instance()->actionOf(Qt::Key_Tab, 0), QString());

    // Tab is a key like the others here, with Ctrl held too.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("resetView"), Qt::Key_Tab, Qt::ControlModifier));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("resetView") == QJsonArray{"Ctrl+Tab"}; }));

    // B is the brush's: refused and told, nothing written.
    const QByteArray before = bytes(ShortcutStore::kKeysFile);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("undo"), Qt::Key_B));
    ASSERT_TRUE(screen.waitFor([&] { return screen.text(QStringLiteral("shortcutsMessage")).contains(QStringLiteral("“Brush”")); }))
        << screen.text(QStringLiteral("shortcutsMessage")).toStdString();
    EXPECT_TRUE(screen.shows(QStringLiteral("shortcutsMessage")));
    EXPECT_EQ(screen.text(QStringLiteral("shortcutKey_undo")), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(bytes(ShortcutStore::kKeysFile), before);
    // Escape leaves the key as it was.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("undo"), Qt::Key_Escape));
    ASSERT_TRUE(screen.waitFor([&] { return screen.text(QStringLiteral("shortcutKey_undo")) == QStringLiteral("Ctrl+Z"); }));
    EXPECT_EQ(bytes(ShortcutStore::kKeysFile), before);

    // The brush's key cleared, B is free for undo.
    ASSERT_TRUE(screen.reveal(QStringLiteral("shortcutClear_brush")));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutClear_brush")));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("brush").isEmpty() && QFile::exists(path(ShortcutStore::kKeysFile)); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("undo"), Qt::Key_B));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("undo") == QJsonArray{"B"}; }));
    screen.screenshot(QStringLiteral("shortcuts-page-changed"));

    ASSERT_TRUE(screen.reveal(QStringLiteral("shortcutsReset")));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutsReset")));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("undo") == QJsonArray{"Ctrl+Z"}; }));
    EXPECT_EQ(storedKeys("togglePanels"), QJsonArray{"Tab"});
    EXPECT_EQ(screen.text(QStringLiteral("shortcutKey_redo")), QStringLiteral("Ctrl+Y, Ctrl+Shift+Z"));
}

TEST_F(ShortcutsPage, ASetOfKeysIsSavedUsedAndDeletedOnThePage)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("eraser"), Qt::Key_X));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("eraser") == QJsonArray{"X"}; }));

    ASSERT_TRUE(screen.reveal(QStringLiteral("shortcutPresetName")));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutPresetName")));
    for (const char c : QByteArrayLiteral("Left hand"))
        QTest::keyClick(screen.window.data(), c);
    ASSERT_TRUE(screen.waitFor([&] { return screen.item(QStringLiteral("shortcutPresetSave"))->isEnabled(); }));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutPresetSave")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.text(QStringLiteral("shortcutPreset_0")) == QStringLiteral("Left hand"); }));
    const QJsonArray presets = json(ShortcutStore::kPresetsFile).value("presets").toArray();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.at(0).toObject().value("keys").toObject().value("eraser").toArray(), QJsonArray{"X"});

    ASSERT_TRUE(screen.click(QStringLiteral("shortcutsReset")));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("eraser") == QJsonArray{"E"}; }));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutPresetUse_0")));
    ASSERT_TRUE(screen.waitFor([&] { return storedKeys("eraser") == QJsonArray{"X"}; }));
    EXPECT_EQ(ShortcutStore::instance()->actionOf(Qt::Key_X, 0), QStringLiteral("eraser"));

    ASSERT_TRUE(screen.click(QStringLiteral("shortcutPresetDelete_0")));
    ASSERT_TRUE(screen.waitFor([&] { return json(ShortcutStore::kPresetsFile).value("presets").toArray().isEmpty(); }));
    EXPECT_EQ(screen.item(QStringLiteral("shortcutPreset_0")), nullptr);
}

// A brush key given in the drawing window is listed on the page, and its
// Remove takes it out of the file.
TEST_F(ShortcutsPage, ABrushKeyIsListedAndRemovedOnThePage)
{
    ShortcutStore::instance()->load();
    ASSERT_TRUE(ShortcutStore::instance()
                    ->setBrushKey(QStringLiteral("b-ink"), 1, QStringLiteral("Ink"), QStringLiteral("Alt+1"))
                    .value("ok").toBool());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(screen.reveal(QStringLiteral("shortcutBrushRemove_0")));
    EXPECT_EQ(screen.text(QStringLiteral("shortcutBrush_0")), QStringLiteral("Ink"));
    ASSERT_TRUE(screen.click(QStringLiteral("shortcutBrushRemove_0")));
    ASSERT_TRUE(screen.waitFor([&] { return json(ShortcutStore::kBrushFile).value("brushes").toArray().isEmpty(); }));
    EXPECT_EQ(screen.item(QStringLiteral("shortcutBrush_0")), nullptr);
    EXPECT_TRUE(ShortcutStore::instance()->brushOf(Qt::Key_1, int(Qt::AltModifier)).isEmpty());
}

// A damaged set file is told on the page, set aside, and the keys file
// beside it is left as it was.
TEST_F(ShortcutsPage, ADamagedFileIsToldAndTheOthersAreKept)
{
    const QByteArray keys = R"({"version": 1, "keys": {"undo": ["Ctrl+U"]}})";
    for (const auto& [file, data] : {std::pair{ShortcutStore::kKeysFile, keys},
                                     std::pair{ShortcutStore::kPresetsFile, QByteArray("{\"version\": 1, \"presets\": [")}}) {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(screen.waitShows(QStringLiteral("shortcutsDamaged")));
    EXPECT_TRUE(screen.text(QStringLiteral("shortcutsDamaged")).contains(QStringLiteral("shortcut_presets.json")));
    EXPECT_EQ(QDir(config()).entryList({QStringLiteral("shortcut_presets.json.damaged.*.bak")}, QDir::Files).size(), 1);
    EXPECT_EQ(bytes(ShortcutStore::kKeysFile), keys);
    EXPECT_EQ(screen.text(QStringLiteral("shortcutKey_undo")), QStringLiteral("Ctrl+U"));
    EXPECT_TRUE(json(ShortcutStore::kPresetsFile).value("presets").toArray().isEmpty());
    screen.screenshot(QStringLiteral("shortcuts-page-damaged"));
}

} // namespace
