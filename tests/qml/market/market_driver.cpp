#include "market_driver.h"

#include "../web_plugin.h"

#include <QBuffer>
#include <QJsonArray>
#include <QPainter>

#include <mutex>

namespace orv::test::market {
namespace {

// Reaches the router and the desk opener the screens use.
constexpr char kMarketDriver[] = R"(
import QtQuick
import OrvKit
import "qrc:/desk"
import "qrc:/account"
QtObject {
    property var opener: DeskOpener {}
    property var classroom: DeskOpener { source: "qrc:/course/ClassroomWindow.qml" }
    function routes() {
        const market = "qrc:/window/ProductDetailWindow.qml"
        FluRouter.routes = { "/product/detail": market, "/product/home": market, "/product/mine": market,
                             "/product/help": market, "/product/usageguide": market, "/web5": market,
                             "/course/detail": "qrc:/window/CourseDetailWindow.qml",
                             "/web": "qrc:/window/WebWindow.qml" }
    }
    function go(route, argument) {
        routes()
        return FluRouter.navigate(route, argument)
    }
    function openDesk() { return opener.open() }
    function openClassroom() {
        routes()
        return classroom.open()
    }
    function routeWindows() { return FluRouter.windows }
    function closeAll() {
        const open = FluRouter.windows
        FluRouter.windows = []
        for (const w of open) { w.visible = false; w.destroy() }
        for (const o of [opener, classroom]) {
            if (o.window !== null) {
                o.window.visible = false
                o.window.destroy()
                o.window = null
            }
        }
        const account = AccountWindows._open
        AccountWindows._open = ({})
        for (const url in account) { account[url].visible = false; account[url].destroy() }
    }
}
)";

void collectNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        collectNamed(child, name, found);
}

bool reallyShown(QQuickItem* item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0 || item->opacity() <= 0)
        return false;
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (!up->isVisible() || up->opacity() <= 0)
            return false;
    return true;
}

QQuickItem* firstShown(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    if (root)
        collectNamed(root, name, found);
    // Items a view has let go of may linger outside the scene.
    for (QQuickItem* item : found)
        if (item->window() == root->window() && reallyShown(item))
            return item;
    return nullptr;
}

} // namespace

QByteArray pngBytes(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void MarketScreenTest::SetUp()
{
    ProductTestBase::SetUp();
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    m_log = std::make_unique<orv::test::WarningLog>();
    m_engine = std::make_unique<QQmlEngine>();
    orv::app::setupQmlEngine(*m_engine, orv::app::StartMode::Normal);
    QString errors;
    m_driver = orv::test::createQml(*m_engine, QByteArray(kMarketDriver), &errors);
    ASSERT_TRUE(m_driver) << errors.toStdString();
    AppInfo::instance()->setH5Url(server->baseUrl());
}

void MarketScreenTest::TearDown()
{
    if (m_driver)
        orv::test::callQml(m_driver.get(), "closeAll");
    m_driver.reset();
    m_engine.reset();
    m_log.reset();
    ProductTestBase::TearDown();
}

QQuickWindow* MarketScreenTest::takeWindow(const QVariant& opened, const std::string& what)
{
    window = qobject_cast<QQuickWindow*>(opened.value<QObject*>());
    EXPECT_NE(window, nullptr) << what;
    if (window)
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kUiMs));
    return window;
}

QQuickWindow* MarketScreenTest::openRoute(const QString& route, const QVariantMap& argument)
{
    return takeWindow(orv::test::callQml(m_driver.get(), "go", {route, argument}), route.toStdString());
}

QQuickWindow* MarketScreenTest::openClassroom()
{
    return takeWindow(orv::test::callQml(m_driver.get(), "openClassroom"), "the classroom");
}

QList<QQuickWindow*> MarketScreenTest::routeWindows() const
{
    QList<QQuickWindow*> windows;
    for (const QVariant& each : orv::test::callQml(m_driver.get(), "routeWindows").toList())
        if (auto* w = qobject_cast<QQuickWindow*>(each.value<QObject*>()))
            windows << w;
    return windows;
}

QQuickWindow* MarketScreenTest::openDesk()
{
    return takeWindow(orv::test::callQml(m_driver.get(), "openDesk"), "the cloud desk");
}

void MarketScreenTest::closeAll()
{
    orv::test::callQml(m_driver.get(), "closeAll");
    window = nullptr;
}

bool MarketScreenTest::loadWebView(QString* error)
{
    return orv::test::loadWebViewPlugin(error);
}

QQuickItem* MarketScreenTest::shown(const QString& name) const
{
    return window ? firstShown(window->contentItem(), name) : nullptr;
}

QQuickItem* MarketScreenTest::shownIn(const QString& within, const QString& name) const
{
    return firstShown(shown(within), name);
}

bool MarketScreenTest::waitShown(const QString& name, int ms) const
{
    return QTest::qWaitFor([&] { return shown(name) != nullptr; }, ms);
}

bool MarketScreenTest::waitText(const QString& name, const std::function<bool(const QString&)>& ok, int ms) const
{
    return QTest::qWaitFor([&] { return shown(name) && ok(text(name)); }, ms);
}

QString MarketScreenTest::text(const QString& name) const
{
    QQuickItem* item = shown(name);
    return item ? item->property("text").toString() : QString();
}

void MarketScreenTest::click(const QString& name)
{
    ASSERT_TRUE(waitShown(name)) << name.toStdString();
    clickItem(shown(name));
}

void MarketScreenTest::clickItem(QQuickItem* target)
{
    ASSERT_NE(target, nullptr);
    // A layout that just showed the item places it when it is polished;
    // clicking before would hit whatever was there.
    QList<QQuickItem*> chain;
    for (QQuickItem* each = target; each; each = each->parentItem())
        chain.prepend(each);
    for (QQuickItem* each : chain)
        each->ensurePolished();
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
}

void MarketScreenTest::typeInto(const QString& name, const QString& value, bool enter)
{
    // A popup still settling can take the click or the keys elsewhere:
    // click and type again until the field shows the keys arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        click(name);
        QQuickItem* field = shown(name);
        if (!field || !field->hasActiveFocus())
            return false;
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        // Key events carrying the text, so any character can be typed.
        for (const QChar c : value) {
            QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        return field->property("text").toString() == value;
    }, kUiMs)) << name.toStdString();
    if (enter)
        QTest::keyClick(window, Qt::Key_Return);
}

void MarketScreenTest::pickMenuItem(const QString& name)
{
    ASSERT_TRUE(waitShown(name)) << name.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* item = shown(name);
        if (!item)
            return false;
        QTest::mouseMove(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return item->property("highlighted").toBool();
    }, kUiMs)) << name.toStdString();
    click(name);
}

void MarketScreenTest::waitOpened(const QString& popupName)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject* popup = window->findChild<QObject*>(popupName);
        return popup && popup->property("opened").toBool();
    }, kUiMs)) << popupName.toStdString();
}

void MarketScreenTest::pickFile(const QString& dialogName, const QString& folder, const QString& fileName)
{
    QObject* dialog = window->findChild<QObject*>(dialogName);
    if (!dialog)
        dialog = window->contentItem()->findChild<QObject*>(dialogName);
    ASSERT_NE(dialog, nullptr) << dialogName.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kUiMs));
    // The person goes to the folder and picks the file.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    click(QStringLiteral("fileDialogEntry_") + fileName);
    click(QStringLiteral("fileDialogAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kUiMs));
}

QStringList MarketScreenTest::qmlProblems() const
{
    QStringList problems;
    for (const QString& message : m_log->messages())
        if (message.contains(QLatin1String("qrc:/")) || message.contains(QLatin1String("file:/"))
            || message.contains(QLatin1String("Binding loop"), Qt::CaseInsensitive)
            || message.contains(QLatin1String("TypeError")) || message.contains(QLatin1String("ReferenceError")))
            problems << message;
    return problems;
}

void MarketScreenTest::screenshot(const QString& name) const
{
    const QString binaryDir = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    if (binaryDir.isEmpty() || !window)
        return;
    const QString folder = binaryDir + QStringLiteral("/artifacts/market");
    QDir().mkpath(folder);
    const QString scale = QString::number(window->devicePixelRatio() * 100) + QLatin1Char('%');
    window->grabWindow().save(folder + QLatin1Char('/') + name + QLatin1Char('@') + scale + QStringLiteral(".png"));
}

QJsonObject MarketScreenTest::deskState()
{
    return server->control(QStringLiteral("GET"), QStringLiteral("/__control/desk")).toObject();
}

QJsonObject MarketScreenTest::seedDesk(const QJsonObject& desk)
{
    return server->control(QStringLiteral("POST"), QStringLiteral("/__control/desk"), desk).toObject();
}

bool MarketScreenTest::answer(const QString& path, const QJsonObject& reply)
{
    QJsonObject script = reply;
    script.insert(QStringLiteral("path"), path);
    return server->script(script);
}

} // namespace orv::test::market
