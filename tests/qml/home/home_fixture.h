#pragma once

// The draft box on a live main window for the home tests: the router, a
// stand-in for the drawing window, and pointer and keys as a person uses them.
#include "cloudDraft/common/DraftCoverCache.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "component/DraftFolderModel.h"
#include "helper/AppInfo.h"
#include "helper/UserHelper.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"
#include "manager/store_fixture.h"

#include <manager/DraftEntity.h>
#include <manager/DraftManager.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr int kWaitMs = 20000;

using orv::app::DraftFolderModel;
using orv::app::DraftModel;

// Stands in for the drawing window: remembers which draft it was asked for.
constexpr char kDrawStub[] = R"(
import QtQuick
import OrvKit
KitWindow {
    objectName: "drawStub"
    width: 320
    height: 200
    property string draftId: argument && argument.draftId ? argument.draftId : ""
    onInitArgument: (arg) => draftId = arg && arg.draftId ? arg.draftId : ""
}
)";

// Reaches the router the screens use.
constexpr char kDriver[] = R"(
import QtQuick
import OrvKit
QtObject {
    function setRoutes(routes) { FluRouter.routes = routes }
    function go(route, argument) { return FluRouter.navigate(route, argument) }
    function surfaceColour() { return KitTheme.surfaceColor }
    function closeAll() {
        const open = FluRouter.windows
        FluRouter.windows = []
        for (const w of open) { w.visible = false; w.destroy() }
    }
}
)";

class HomeScreenTest : public orv::test::DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        ASSERT_TRUE(m_files.isValid());
        const QString stub = m_files.filePath(QStringLiteral("DrawStub.qml"));
        QFile file(stub);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDrawStub);
        file.close();

        // The main window asks for an update as it opens: the ask goes to
        // a closed port here, never to the world outside, where a lookup
        // that does not end would hold the process at exit.
        m_keptBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
        m_log = std::make_unique<orv::test::WarningLog>();
        m_engine = std::make_unique<QQmlEngine>();
        orv::app::setupQmlEngine(*m_engine, orv::app::StartMode::Normal);
        QString errors;
        m_driver = orv::test::createQml(*m_engine, QByteArray(kDriver), &errors);
        ASSERT_TRUE(m_driver) << errors.toStdString();
        QVariantMap routes;
        routes.insert(QStringLiteral("/"), QStringLiteral("qrc:/main.qml"));
        routes.insert(QStringLiteral("/draw"), QUrl::fromLocalFile(stub).toString());
        orv::test::callQml(m_driver.get(), "setRoutes", {routes});

        const QVariant opened = orv::test::callQml(m_driver.get(), "go", {QStringLiteral("/"), QVariantMap()});
        m_window = qobject_cast<QQuickWindow*>(opened.value<QObject*>());
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window, kWaitMs));
        m_home = m_window->findChild<QObject*>(QStringLiteral("homeScreen"));
        ASSERT_NE(m_home, nullptr);
    }

    void TearDown() override
    {
        if (m_driver)
            orv::test::callQml(m_driver.get(), "closeAll");
        m_driver.reset();
        m_engine.reset();
        m_log.reset();
        AppInfo::instance()->setBaseUrl(m_keptBase);
        DraftStoreTest::TearDown();
    }

    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
    {
        if (root->objectName() == name)
            found << root;
        for (QQuickItem* child : root->childItems())
            collect(child, name, found);
    }

    // An item of the window's scene by objectName, the shown one first: view
    // delegates and open pop-ups are only reachable through the item tree.
    QQuickItem* item(const QString& name) const
    {
        QList<QQuickItem*> found;
        collect(m_window->contentItem(), name, found);
        for (QQuickItem* each : found)
            if (each->isVisible())
                return each;
        return found.isEmpty() ? nullptr : found.first();
    }

    QQuickItem* shownItem(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->isEnabled() && found->width() > 0 ? found : nullptr;
    }

    // Waits until the item can be used, then clicks its middle.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(name) != nullptr; }, kWaitMs)) << name.toStdString();
        QQuickItem* target = shownItem(name);
        // A layout that just showed the item places it when it is polished;
        // clicking before would hit whatever was there.
        QList<QQuickItem*> chain;
        for (QQuickItem* each = target; each; each = each->parentItem())
            chain.prepend(each);
        for (QQuickItem* each : chain)
            each->ensurePolished();
        const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, button, Qt::NoModifier, middle.toPoint());
    }

    // Replaces the text of a field with what the person types.
    void typeInto(const QString& name, const QString& text)
    {
        // A popup still settling can take the click or the keys elsewhere:
        // click and type again until the field shows the keys arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            click(name);
            QQuickItem* field = shownItem(name);
            if (!field || !field->hasActiveFocus())
                return false;
            const QString before = field->property("text").toString();
            QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
            if (text.isEmpty())
                QTest::keyClick(m_window, Qt::Key_Backspace);
            typeText(text);
            // Some fields correct what is typed; any change shows the keys came.
            const QString after = field->property("text").toString();
            return after == text || after != before;
        }, kWaitMs)) << name.toStdString();
    }

    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    bool popupOpen(const QString& name) const
    {
        QObject* popup = m_window->findChild<QObject*>(name);
        return popup && popup->property("opened").toBool();
    }

    void waitPopup(const QString& name, bool open = true)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupOpen(name) == open; }, kWaitMs))
            << name.toStdString() << "\n" << screenWarnings().join(QLatin1Char('\n')).toStdString();
    }

    int coverCount() const
    {
        QQuickItem* grid = item(QStringLiteral("draftGrid"));
        return grid ? grid->property("count").toInt() : -1;
    }

    QString coverName(int index) const
    {
        QQuickItem* tile = item(QStringLiteral("draftCover_%1").arg(index));
        if (!tile)
            return {};
        auto* name = tile->findChild<QQuickItem*>(QStringLiteral("coverName"));
        return name ? name->property("text").toString() : QString();
    }

    QStringList namesIn(DraftFolderModel* folder) const
    {
        QStringList names;
        for (DraftModel* draft : folder->getSubDrafts())
            names << draft->getName();
        names.sort();
        return names;
    }

    DraftFolderModel* root() const { return store->getRootFolder(); }
    DraftFolderModel* bin() const { return store->getRecyclebinRoot(); }

    QString messageText() const
    {
        QQuickItem* text = item(QStringLiteral("messageText"));
        return text ? text->property("text").toString() : QString();
    }

    // The drawing window that home opened, if any, without opening one.
    QObject* openedDrawWindow() const
    {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QStringLiteral("drawStub") && window->isVisible())
                return window;
        return nullptr;
    }

    // What the drawing window does when it is done: back to the home.
    void returnHome()
    {
        QVariantMap argument;
        argument.insert(QStringLiteral("refresh"), true);
        orv::test::callQml(m_driver.get(), "go", {QStringLiteral("/"), argument});
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->isVisible(); }, kWaitMs));
        if (QObject* draw = openedDrawWindow())
            QMetaObject::invokeMethod(draw, "close");
    }

    // What the import dialog hands over when the person picks a file.
    void importFiles(const QUrl& url)
    {
        const QVariantList urls{url};
        orv::test::callQml(m_home, "importFiles", {QVariant(urls)});
    }

    void saveShot(const QString& name)
    {
        const QByteArray dir = qgetenv("ORV_TEST_BINARY_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir) + QStringLiteral("/artifacts/home"));
        m_window->grabWindow().save(QString::fromLocal8Bit(dir) + QStringLiteral("/artifacts/home/") + name);
    }

    // What the home's files reported: QML warnings name their file.
    QStringList screenWarnings() const
    {
        QStringList ours = m_log->messages().filter(QStringLiteral("qrc:/home/"));
        ours << m_log->messages().filter(QStringLiteral("qrc:/main.qml"));
        return ours;
    }

    QTemporaryDir m_files;
    QString m_keptBase;
    std::unique_ptr<orv::test::WarningLog> m_log;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_driver;
    QQuickWindow* m_window = nullptr;
    QObject* m_home = nullptr;
};

} // namespace
