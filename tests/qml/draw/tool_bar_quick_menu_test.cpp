// The tool bar's arrangement and the quick menu's entries, which the painter
// edits on the drawing screen: each kept in its file of the configuration
// folder, read by the next bar or menu, and a file that cannot be read set
// aside for the defaults without touching the other files.
#include "main/qml_test_util.h"
#include "main/QmlRegistration.h"
#include "component/ShortcutStore.h"
#include "helper/SettingsHelper.h"

#include "quick_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>

namespace tool_bar_quick_menu_test {
namespace {

constexpr int kWaitMs = 20000;

// The bar's catalogue, in the order it comes.
const QStringList kTools{"brush", "eraser", "smudge", "liquefy", "select-rectangle", "transform", "fill", "gradient",
                         "shape-line", "guides", "eyedropper", "hand", "rotate", "zoom", "leaf", "text"};
const QStringList kMenuDefaults{"undo", "redo", "tool:brush", "tool:eraser", "tool:eyedropper", "tool:hand"};

// A bar and a quick menu beside it, as the drawing screen has them, with
// what they asked for and said.
const QByteArray kScreen = R"(import QtQuick
import "qrc:/draw"
Item {
    width: 600
    height: 800
    property string said: ""
    property var asked: []
    property alias bar: bar
    property alias menu: menu
    DrawToolBar {
        id: bar
        x: 8
        y: 8
        onToolChosen: (toolId) => asked = asked.concat(["tool " + toolId])
        onRefused: (message) => said = message
    }
    DrawQuickMenu {
        id: menu
        tools: bar.tools
        onActionChosen: (key) => asked = asked.concat([key])
        onToolChosen: (toolId) => asked = asked.concat(["tool " + toolId])
        onRefused: (message) => said = message
    }
}
)";

// The bars of the drawing screen whose tips name the shortcut keys, and the
// quick menu that takes the tool bar's names.
const QByteArray kTipsScreen = R"(import QtQuick
import "qrc:/draw"
Item {
    width: 600
    height: 800
    property alias bar: bar
    property alias menu: menu
    DrawTopBar {
        width: parent.width
    }
    DrawToolBar {
        id: bar
        x: 8
        y: 80
    }
    DrawQuickMenu {
        id: menu
        tools: bar.tools
    }
}
)";

QQuickItem* findItem(QQuickItem* from, const QString& name)
{
    if (from->objectName() == name && from->isVisible())
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ToolBarQuickMenuTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        orv::test::registerQmlTypesOnce();
        orv::app::setupQmlEngine(*engine(), orv::app::StartMode::Normal);
        ASSERT_TRUE(m_data.isValid());
        m_savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_data.path());
        ASSERT_TRUE(QDir().mkpath(config()));
        window()->resize(600, 800);
    }

    void TearDown() override
    {
        QuickTest::TearDown();
        SettingsHelper::instance()->setRootDir(m_savedRoot);
        // The store is the process's: the next test reads its own keys.
        if (m_storeUsed)
            orv::app::ShortcutStore::instance()->load();
    }

    // The process's store, read from this test's configuration folder.
    orv::app::ShortcutStore* store()
    {
        auto* kept = orv::app::ShortcutStore::instance();
        if (!m_storeUsed)
            kept->load();
        m_storeUsed = true;
        return kept;
    }

    QString config() const { return m_data.path() + QStringLiteral("/config"); }
    QString file(const QString& name) const { return config() + QLatin1Char('/') + name; }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QJsonArray stored(const QString& name, const char* key) const
    {
        return QJsonDocument::fromJson(fileBytes(file(name))).object().value(QLatin1String(key)).toArray();
    }

    QQuickItem* addScreen()
    {
        QQuickItem* screen = addQmlItem(kScreen);
        if (screen && !showAndWaitForFrame())
            ADD_FAILURE() << "the window never showed";
        return screen;
    }

    QQuickItem* waitForItem(const QString& name)
    {
        QQuickItem* found = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (found = findItem(window()->contentItem(), name)) != nullptr; }, kWaitMs);
        return shown ? found : nullptr;
    }

    // Clicks the middle of the named item once it shows and the window has
    // drawn it where it stands.
    bool clickItem(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* item = waitForItem(name);
        if (!item || !waitForFrame())
            return false;
        QTest::mouseClick(window(), button, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }

    // The bar's buttons of one screen from the top, by their tools.
    static QStringList barOrder(QQuickItem* screen)
    {
        auto* bar = screen->property("bar").value<QQuickItem*>();
        QList<QQuickItem*> buttons;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("tool_")))
                buttons << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(bar);
        std::sort(buttons.begin(), buttons.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList names;
        for (QQuickItem* b : buttons)
            names << b->objectName().mid(5);
        return names;
    }

    static QStringList menuEntries(QQuickItem* screen)
    {
        auto* menu = screen->property("menu").value<QObject*>();
        QStringList keys;
        for (const QVariant& e : menu->property("shownEntries").toList())
            keys << e.toMap().value(QStringLiteral("key")).toString();
        return keys;
    }

    static QStringList asked(QQuickItem* screen) { return screen->property("asked").toStringList(); }

    QTemporaryDir m_data;
    QString m_savedRoot;
    bool m_storeUsed = false;
};

TEST_F(ToolBarQuickMenuTest, TheToolBarsArrangementIsKeptInItsFileAndTheNextBarShowsIt)
{
    orv::test::WarningLog log;
    QQuickItem* screen = addScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barOrder(screen) == kTools; }, kWaitMs)) << barOrder(screen).join(' ').toStdString();
    // Read, never written, before the painter changed anything.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("toolbar.json"))));

    // The bar's context menu opens the editor: smudge hidden, liquefy moved
    // up above the eraser.
    ASSERT_TRUE(clickItem(QStringLiteral("tool_fill"), Qt::RightButton));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarCustomize")));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarEditorCheck_smudge")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !barOrder(screen).contains(QStringLiteral("smudge")); }, kWaitMs));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarEditorUp_liquefy")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return stored(QStringLiteral("toolbar.json"), "tools").at(2).toObject().value("tool") == "liquefy";
    }, kWaitMs));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarEditorUp_liquefy")));
    QStringList wanted = kTools;
    wanted.removeOne(QStringLiteral("smudge"));
    wanted.move(wanted.indexOf(QStringLiteral("liquefy")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barOrder(screen) == wanted; }, kWaitMs)) << barOrder(screen).join(' ').toStdString();

    const QJsonArray kept = stored(QStringLiteral("toolbar.json"), "tools");
    ASSERT_EQ(kept.size(), kTools.size());
    EXPECT_EQ(kept.at(0).toObject(), (QJsonObject{{"tool", "brush"}, {"shown", true}}));
    EXPECT_EQ(kept.at(1).toObject(), (QJsonObject{{"tool", "liquefy"}, {"shown", true}}));
    EXPECT_EQ(kept.at(2).toObject(), (QJsonObject{{"tool", "eraser"}, {"shown", true}}));
    EXPECT_EQ(kept.at(3).toObject(), (QJsonObject{{"tool", "smudge"}, {"shown", false}}));
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(file(QStringLiteral("toolbar.json")))).object().value("version"), 1);

    // A shown tool still chooses its tool.
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarEditorDone")));
    ASSERT_TRUE(clickItem(QStringLiteral("tool_liquefy")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked(screen).contains(QStringLiteral("tool 11")); }, kWaitMs));

    // The next drawing screen reads the arrangement.
    QQuickItem* next = addScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return barOrder(next) == wanted; }, kWaitMs)) << barOrder(next).join(' ').toStdString();

    // Reset brings every tool back in its first order, and keeps that.
    ASSERT_TRUE(clickItem(QStringLiteral("tool_brush"), Qt::RightButton));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarCustomize")));
    ASSERT_TRUE(clickItem(QStringLiteral("toolBarEditorReset")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(QStringLiteral("toolbar.json"), "tools").at(1).toObject().value("tool") == "eraser"; }, kWaitMs));
    const QJsonArray reset = stored(QStringLiteral("toolbar.json"), "tools");
    for (qsizetype i = 0; i < kTools.size(); ++i)
        EXPECT_EQ(reset.at(i).toObject(), (QJsonObject{{"tool", kTools.at(i)}, {"shown", true}})) << i;
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(ToolBarQuickMenuTest, TheQuickMenusEntriesAreKeptInItsFileAndDoTheirActions)
{
    orv::test::WarningLog log;
    QQuickItem* screen = addScreen();
    ASSERT_NE(screen, nullptr);
    auto* menu = screen->property("menu").value<QObject*>();
    EXPECT_EQ(menuEntries(screen), kMenuDefaults);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("quick_menu.json"))));

    // At the pointer, an entry runs its action and closes the menu.
    orv::test::callQml(menu, "openAt", {QPointF(300, 400)});
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenu_redo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked(screen) == QStringList{"redo"}; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, kWaitMs));

    // Escape closes it without an action.
    window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(), kWaitMs));
    orv::test::callQml(menu, "openAt", {QPointF(300, 400)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, kWaitMs));
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, kWaitMs));
    EXPECT_EQ(asked(screen), QStringList{"redo"});

    // Its last row edits it: undo off, the panels' switch on and moved up
    // above the save.
    orv::test::callQml(menu, "openAt", {QPointF(300, 400)});
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEdit")));
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEditorCheck_undo")));
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEditorCheck_hidePanels")));
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEditorUp_hidePanels")));
    const QStringList wanted{"redo", "tool:brush", "tool:eraser", "tool:eyedropper", "tool:hand", "hidePanels"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(QStringLiteral("quick_menu.json"), "entries").toVariantList() == QVariant(wanted).toList(); }, kWaitMs))
        << fileBytes(file(QStringLiteral("quick_menu.json"))).toStdString();
    EXPECT_EQ(menuEntries(screen), wanted);
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEditorDone")));

    // The next drawing screen's menu offers them, and they act.
    QQuickItem* next = addScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(menuEntries(next), wanted);
    auto* nextMenu = next->property("menu").value<QObject*>();
    orv::test::callQml(nextMenu, "openAt", {QPointF(200, 300)});
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenu_hidePanels")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked(next) == QStringList{"hidePanels"}; }, kWaitMs));
    orv::test::callQml(nextMenu, "openAt", {QPointF(200, 300)});
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenu_tool:eraser")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked(next) == QStringList({"hidePanels", "tool 3"}); }, kWaitMs));

    // Reset gives the first entries back, kept.
    orv::test::callQml(nextMenu, "openAt", {QPointF(200, 300)});
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEdit")));
    ASSERT_TRUE(clickItem(QStringLiteral("quickMenuEditorReset")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(QStringLiteral("quick_menu.json"), "entries").toVariantList() == QVariant(kMenuDefaults).toList(); }, kWaitMs));
    EXPECT_EQ(menuEntries(next), kMenuDefaults);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

// A file that is not what the program writes is set aside as a backup, the
// defaults are written in its place and the painter is told; the other
// configuration files stay as they were.
TEST_F(ToolBarQuickMenuTest, ADamagedFileIsSetAsideForTheDefaultsAndTheOtherFilesAreLeft)
{
    struct Case {
        const char* what;
        QString file;
        QByteArray text;
    };
    const Case cases[] = {
        {"cut short", "toolbar.json", R"({"version": 1, "tools": [{"tool": "bru)"},
        {"another version", "toolbar.json", R"({"version": 2, "tools": [{"tool": "brush", "shown": true}]})"},
        {"an unknown tool", "toolbar.json", R"({"version": 1, "tools": [{"tool": "laser", "shown": true}]})"},
        {"a tool twice", "toolbar.json",
         R"({"version": 1, "tools": [{"tool": "brush", "shown": true}, {"tool": "brush", "shown": false}]})"},
        {"shown not a truth", "toolbar.json", R"({"version": 1, "tools": [{"tool": "brush", "shown": "yes"}]})"},
        {"every tool hidden", "toolbar.json", R"({"version": 1, "tools": [{"tool": "brush", "shown": false}]})"},
        {"not JSON", "quick_menu.json", "undo redo"},
        {"no list", "quick_menu.json", R"({"version": 1, "entries": "undo"})"},
        {"an unknown action", "quick_menu.json", R"({"version": 1, "entries": ["undo", "explode"]})"},
        {"an entry twice", "quick_menu.json", R"({"version": 1, "entries": ["undo", "undo"]})"},
        {"an entry of another form", "quick_menu.json", R"({"version": 1, "entries": [{"key": "undo"}]})"},
    };
    const QByteArray otherBar = R"({"version": 1, "tools": [{"tool": "eraser", "shown": true}]})";
    const QByteArray otherMenu = R"({"version": 1, "entries": ["save"]})";
    const QByteArray card = R"({"version": 1, "colours": ["#1E6FD9"]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(config()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(config()));
        const bool bar = c.file == QLatin1String("toolbar.json");
        writeFile(QStringLiteral("toolbar.json"), bar ? c.text : otherBar);
        writeFile(QStringLiteral("quick_menu.json"), bar ? otherMenu : c.text);
        writeFile(QStringLiteral("colorCard"), card);

        orv::test::WarningLog log;
        QQuickItem* screen = addScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->property("said").toString().isEmpty());
        const QStringList kept = QDir(config()).entryList({c.file + QStringLiteral(".damaged.*.bak")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << QDir(config()).entryList().join(' ').toStdString();
        EXPECT_EQ(fileBytes(file(kept.first())), c.text);
        if (bar) {
            EXPECT_EQ(barOrder(screen), kTools);
            const QJsonArray written = stored(c.file, "tools");
            ASSERT_EQ(written.size(), kTools.size());
            EXPECT_EQ(written.at(2).toObject(), (QJsonObject{{"tool", "smudge"}, {"shown", true}}));
            EXPECT_EQ(fileBytes(file(QStringLiteral("quick_menu.json"))), otherMenu);
            EXPECT_EQ(menuEntries(screen), QStringList{"save"});
        } else {
            EXPECT_EQ(menuEntries(screen), kMenuDefaults);
            EXPECT_EQ(stored(c.file, "entries").toVariantList(), QVariant(kMenuDefaults).toList());
            EXPECT_EQ(fileBytes(file(QStringLiteral("toolbar.json"))), otherBar);
            EXPECT_EQ(barOrder(screen).value(0), QStringLiteral("eraser"));
        }
        EXPECT_EQ(fileBytes(file(QStringLiteral("colorCard"))), card);
        EXPECT_EQ(QDir(config()).entryList({QStringLiteral("*.bak")}, QDir::Files).size(), 1);
        for (const QString& m : log.messages())
            EXPECT_TRUE(m.contains(QLatin1String("[ConfigFile]"))) << m.toStdString();
    }
}

// Each tip that names a key names the one the store holds now, none when
// the action has none, and follows a change made while the bars show.
TEST_F(ToolBarQuickMenuTest, TheTipsNameTheKeysTheStoreHoldsNowAndFollowAChange)
{
    orv::test::WarningLog log;
    orv::app::ShortcutStore* keys = store();
    QQuickItem* screen = addQmlItem(kTipsScreen);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(showAndWaitForFrame());
    auto* bar = screen->property("bar").value<QObject*>();
    auto* menu = screen->property("menu").value<QObject*>();

    const auto tipOf = [&](const QString& button) {
        QQuickItem* item = findItem(window()->contentItem(), button);
        return item ? item->property("toolTip").toString() : QStringLiteral("<no %1>").arg(button);
    };
    const auto menuLabelOf = [&](const QString& key) {
        return orv::test::callQml(menu, "entryOf", {key}).toMap().value(QStringLiteral("label")).toString();
    };
    const auto editorLabelOf = [&](const QString& tool) {
        for (const QVariant& row : orv::test::callQml(bar, "editorRows").toList())
            if (row.toMap().value(QStringLiteral("key")) == tool)
                return row.toMap().value(QStringLiteral("label")).toString();
        return QStringLiteral("<no row %1>").arg(tool);
    };
    const auto allSay = [&](const QList<std::pair<QString, QString>>& wanted) {
        for (const auto& [button, text] : wanted)
            if (tipOf(button) != text)
                return false;
        return true;
    };
    const auto said = [&](const QList<std::pair<QString, QString>>& wanted) {
        QStringList out;
        for (const auto& [button, text] : wanted)
            out << button + QStringLiteral(": \"") + tipOf(button) + QStringLiteral("\" wanted \"") + text + '"';
        return out.join('\n').toStdString();
    };

    const QList<std::pair<QString, QString>> defaults{
        {"tool_brush", "Brush (B)"},
        {"tool_eraser", "Eraser (E)"},
        {"tool_smudge", "Smudge"},
        {"tool_eyedropper", "Colour picker (I)"},
        {"undoButton", "Undo (Ctrl+Z)"},
        {"redoButton", "Redo (Ctrl+Y, Ctrl+Shift+Z)"},
        {"saveButton", "Save (Ctrl+S)"},
        {"resetViewButton", "Reset view (0)"},
        {"hidePanelsButton", "Hide panels (Tab)"},
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSay(defaults); }, kWaitMs)) << said(defaults);
    EXPECT_EQ(menuLabelOf(QStringLiteral("tool:brush")), QStringLiteral("Brush (B)"));
    EXPECT_EQ(editorLabelOf(QStringLiteral("brush")), QStringLiteral("Brush (B)"));

    // Changed in the store as the settings page changes them.
    ASSERT_TRUE(keys->setActionKey(QStringLiteral("brush"), QStringLiteral("N")).value("ok").toBool());
    ASSERT_TRUE(keys->clearAction(QStringLiteral("eraser")).value("ok").toBool());
    ASSERT_TRUE(keys->setActionKey(QStringLiteral("smudge"), QStringLiteral("Ctrl+Shift+K")).value("ok").toBool());
    ASSERT_TRUE(keys->setActionKey(QStringLiteral("redo"), QStringLiteral("Ctrl+Alt+R")).value("ok").toBool());
    ASSERT_TRUE(keys->clearAction(QStringLiteral("undo")).value("ok").toBool());
    ASSERT_TRUE(keys->setActionKey(QStringLiteral("save"), QStringLiteral("F5")).value("ok").toBool());
    ASSERT_TRUE(keys->setActionKey(QStringLiteral("resetView"), QStringLiteral("Ctrl+0")).value("ok").toBool());
    ASSERT_TRUE(keys->clearAction(QStringLiteral("togglePanels")).value("ok").toBool());
    const QList<std::pair<QString, QString>> changed{
        {"tool_brush", "Brush (N)"},
        {"tool_eraser", "Eraser"},
        {"tool_smudge", "Smudge (Ctrl+Shift+K)"},
        {"tool_eyedropper", "Colour picker (I)"},
        {"undoButton", "Undo"},
        {"redoButton", "Redo (Ctrl+Alt+R)"},
        {"saveButton", "Save (F5)"},
        {"resetViewButton", "Reset view (Ctrl+0)"},
        {"hidePanelsButton", "Hide panels"},
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSay(changed); }, kWaitMs)) << said(changed);
    EXPECT_EQ(menuLabelOf(QStringLiteral("tool:brush")), QStringLiteral("Brush (N)"));
    EXPECT_EQ(menuLabelOf(QStringLiteral("tool:eraser")), QStringLiteral("Eraser"));
    EXPECT_EQ(editorLabelOf(QStringLiteral("brush")), QStringLiteral("Brush (N)"));
    EXPECT_EQ(editorLabelOf(QStringLiteral("smudge")), QStringLiteral("Smudge (Ctrl+Shift+K)"));

    // Back to the defaults, back to their names.
    ASSERT_TRUE(keys->resetActions().value("ok").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return allSay(defaults); }, kWaitMs)) << said(defaults);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

} // namespace
} // namespace tool_bar_quick_menu_test
