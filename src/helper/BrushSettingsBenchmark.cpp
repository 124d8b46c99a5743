#include "helper/BrushSettingsBenchmark.h"

#include "component/BrushModel.h"
#include "main/StartupOptions.h"
#include "manager/BrushStoreManager.h"

#include <IOrvBrush.h>
#include <IOrvBrushManager.h>
#include <IOrvBrushPackage.h>
#include <OrvEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <array>

namespace orv::app {
namespace {

constexpr int kFrameWaitMs = 15000;
// Pickers and the engine finish their background work in far less; a task
// still running after this is stuck.
constexpr int kPoolWaitMs = 120000;
const char kPoolStuck[] = "Background work did not finish within 120 s";

const std::array<const char*, 10> kPageNames = {"Basic", "DualBrush", "Size",     "Line",     "Texture",
                                                "Render", "Color",     "Pressure", "Property", "About"};
const std::array<const char*, 8> kTourPages = {"Line",  "Texture",  "Render",   "Color",
                                               "Pressure", "Property", "About", "Size"};
const std::array<const char*, 7> kErrorKeywords = {"TypeError",      "ReferenceError", "SyntaxError",
                                                   "RangeError",     "is not defined", "Cannot assign",
                                                   "Binding loop detected"};

const char kScope[] = "Real brush settings QML and disposable built-in brush data; no draft is created, so "
                      "brush-stroke preview rendering is not measured.";

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Puts Qt's default output in place for the run and the previous handler
// back on every way out.
class DefaultMessageOutput {
public:
    DefaultMessageOutput() : m_previous(qInstallMessageHandler(nullptr)) {}
    ~DefaultMessageOutput() { qInstallMessageHandler(m_previous); }
    DefaultMessageOutput(const DefaultMessageOutput&) = delete;
    DefaultMessageOutput& operator=(const DefaultMessageOutput&) = delete;

private:
    QtMessageHandler m_previous;
};

bool waitForFrame(QQuickWindow* window)
{
    if (!window)
        return false;
    QEventLoop loop;
    bool came = false;
    // The render side reports the swap; the queued call lands on this thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            came = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kFrameWaitMs);
    window->requestUpdate();
    loop.exec();
    return came;
}

bool clickItem(QQuickWindow* window, QQuickItem* item)
{
    if (!window || !item || !item->isVisible() || !item->isEnabled())
        return false;
    const QPointF centre = item->mapRectToScene(item->boundingRect()).center();
    const QPointF global = window->mapToGlobal(centre.toPoint());
    const QPointingDevice* mouse = QPointingDevice::primaryPointingDevice();
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, mouse);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier, mouse);
    QCoreApplication::sendEvent(window, &release);
    return waitForFrame(window);
}

QObject* panelOf(QQuickWindow* window)
{
    return window ? window->property("panel").value<QObject*>() : nullptr;
}

bool closePanelAndVerify(QQuickWindow* window)
{
    QPointer<QObject> panel = panelOf(window);
    if (panel)
        QMetaObject::invokeMethod(panel, "release");
    window->setProperty("opened", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool frame = waitForFrame(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame && panel.isNull() && panelOf(window) == nullptr;
}

QObject* findBelow(QObject* panel, const QString& name)
{
    return panel ? panel->findChild<QObject*>(name) : nullptr;
}

QObject* findPageLoader(QObject* panel, const QString& page)
{
    return findBelow(panel, QStringLiteral("brushSettingsPage_") + page);
}

QObject* loaderItem(QObject* object) { return object ? object->property("item").value<QObject*>() : nullptr; }

bool isPageReady(QObject* panel, const QString& page)
{
    QObject* loader = findPageLoader(panel, page);
    return loader && loader->property("status").toInt() == 1 && loaderItem(loader);
}

bool onlyPageLoaded(QObject* panel, const QString& page)
{
    for (const char* name : kPageNames) {
        const QString other = QString::fromLatin1(name);
        QObject* loader = findPageLoader(panel, other);
        if (!loader)
            return false;
        if (other == page) {
            if (!isPageReady(panel, other))
                return false;
        } else if (loaderItem(loader) || loader->property("active").toBool()) {
            return false;
        }
    }
    return true;
}

bool pickersIdle(QObject* panel)
{
    if (!panel)
        return true;
    const QList<QObject*> all = panel->findChildren<QObject*>();
    for (QObject* object : all) {
        const QString name = object->objectName();
        if (name != QLatin1String("brushSettingsShapePicker") && name != QLatin1String("brushSettingsTexturePicker"))
            continue;
        if (object->property("active").toBool() || loaderItem(object))
            return false;
    }
    return true;
}

int objectCount(QObject* panel) { return panel ? int(panel->findChildren<QObject*>().size()) : 0; }

bool setProperty(QObject* object, const char* name, const QVariant& value)
{
    return object && object->setProperty(name, value);
}

class Run {
public:
    Run(QQmlEngine& engine, QFile& report) : m_engine(engine), m_report(report) {}

    int exec(const QString& fixturePath);

private:
    bool recordCheck(const QString& name, bool passed);
    void classifyQmlWarnings(const QList<QQmlError>& list);
    int writeBenchmarkReport(bool ok, const QString& message);
    int finish(const QString& message) { return writeBenchmarkReport(false, message); }

    bool chooseBrushes(IOrvBrushManager* manager);
    bool timingIterations();
    bool pageTour();
    bool pickers();
    bool dualBrush();
    bool legacyAndLeaf();
    bool openPanel();

    QQmlEngine& m_engine;
    QFile& m_report;
    QJsonArray m_checks;
    QJsonArray m_samples;
    QJsonArray m_warnings;
    QJsonArray m_errors;
    double m_compileMs = 0;
    bool m_engineUsed = false;
    QString m_dataDirectory;
    IOrvBrush* m_mainBrush = nullptr;
    IOrvBrush* m_secondBrush = nullptr;
    BrushModel* m_model = nullptr;
    QQuickWindow* m_window = nullptr;
    QObject* m_panel = nullptr;
    QElapsedTimer m_timer;
};

bool Run::recordCheck(const QString& name, bool passed)
{
    m_checks.append(QJsonObject{{QStringLiteral("page"), name}, {QStringLiteral("passed"), passed}});
    if (!passed)
        m_errors.append(QStringLiteral("Check failed: ") + name);
    return passed;
}

void Run::classifyQmlWarnings(const QList<QQmlError>& list)
{
    for (const QQmlError& error : list) {
        const QString text = error.toString();
        m_warnings.append(text);
        for (const char* keyword : kErrorKeywords) {
            if (text.contains(QLatin1String(keyword))) {
                m_errors.append(text);
                break;
            }
        }
    }
}

int Run::writeBenchmarkReport(bool ok, const QString& message)
{
    if (!message.isEmpty())
        m_errors.append(message);
    if (m_engineUsed) {
        if (!waitForPoolIdle(kPoolWaitMs))
            m_errors.append(QString::fromLatin1(kPoolStuck));
        OrvEngine::exitEngine();
    }
    const bool passed = ok && m_errors.isEmpty();
    const QJsonObject report{
        {QStringLiteral("qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("passed"), passed},
        {QStringLiteral("compile_ms"), m_compileMs},
        {QStringLiteral("samples"), m_samples},
        {QStringLiteral("checks"), m_checks},
        {QStringLiteral("warnings"), m_warnings},
        {QStringLiteral("errors"), m_errors},
        {QStringLiteral("data_directory"), m_dataDirectory},
        {QStringLiteral("scope"), QString::fromLatin1(kScope)},
    };
    m_report.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
    m_report.flush();
    return passed ? 0 : 1;
}

bool Run::chooseBrushes(IOrvBrushManager* manager)
{
    const QList<IOrvBrushPackage*> packages = manager->getPackageListByType(1);
    for (IOrvBrushPackage* package : packages) {
        if (!package)
            continue;
        const QList<IOrvBrush*> brushes = package->getBrushes(1);
        for (IOrvBrush* brush : brushes) {
            if (!brush)
                break;
            if (!m_mainBrush) {
                m_mainBrush = brush;
            } else if (brush != m_mainBrush) {
                m_secondBrush = brush;
                return true;
            }
        }
    }
    return m_mainBrush != nullptr;
}

bool Run::openPanel()
{
    m_window->setProperty("opened", true);
    m_panel = panelOf(m_window);
    return m_panel != nullptr;
}

bool Run::timingIterations()
{
    for (int i = 0; i < 8; ++i) {
        m_timer.restart();
        m_window->setProperty("opened", true);
        const double createMs = elapsedMs(m_timer);
        m_panel = panelOf(m_window);
        const bool frame = waitForFrame(m_window);
        const double firstFrameMs = elapsedMs(m_timer);
        const bool opened = recordCheck(QStringLiteral("open_%1_only_size").arg(i),
                                        frame && m_panel && onlyPageLoaded(m_panel, QStringLiteral("Size"))
                                            && pickersIdle(m_panel));
        m_samples.append(QJsonObject{{QStringLiteral("iteration"), i},
                                     {QStringLiteral("create_ms"), createMs},
                                     {QStringLiteral("first_frame_ms"), firstFrameMs},
                                     {QStringLiteral("objects"), objectCount(m_panel)}});
        const bool closed = opened && recordCheck(QStringLiteral("close_%1_destroyed").arg(i),
                                                  closePanelAndVerify(m_window));
        m_panel = nullptr;
        if (!closed)
            return false;
    }
    return true;
}

bool Run::pageTour()
{
    bool ok = true;
    QHash<QString, QPointer<QObject>> visited;
    for (const char* name : kTourPages) {
        const QString page = QString::fromLatin1(name);
        setProperty(m_panel, "menuIndex", page);
        const bool frame = waitForFrame(m_window);
        const bool passed = frame && isPageReady(m_panel, page) && !m_window->grabWindow().isNull()
                            && pickersIdle(m_panel);
        ok &= recordCheck(page, passed);
        visited.insert(page, loaderItem(findPageLoader(m_panel, page)));
    }
    for (auto it = visited.cbegin(); it != visited.cend(); ++it) {
        const QString& page = it.key();
        setProperty(m_panel, "menuIndex", page);
        const bool frame = waitForFrame(m_window);
        const QPointer<QObject>& kept = it.value();
        const bool passed = frame && isPageReady(m_panel, page) && !kept.isNull()
                            && loaderItem(findPageLoader(m_panel, page)) == kept.data();
        ok &= recordCheck(page + QStringLiteral("_reused"), passed);
    }
    return ok;
}

bool Run::pickers()
{
    bool ok = true;
    m_model->setUseShape(true);
    m_model->setUseTex(true);
    if (m_panel)
        QMetaObject::invokeMethod(m_panel, "refreshBrushInfo");
    const std::array<std::pair<const char*, const char*>, 2> kinds = {{{"Shape", "Size"}, {"Texture", "Texture"}}};
    for (const auto& [kind, page] : kinds) {
        const QString name = QString::fromLatin1(kind);
        setProperty(m_panel, "menuIndex", QString::fromLatin1(page));
        waitForFrame(m_window);
        auto* button = qobject_cast<QQuickItem*>(findBelow(m_panel, QStringLiteral("brushSettings%1Button").arg(name)));
        QObject* picker = findBelow(m_panel, QStringLiteral("brushSettings%1Picker").arg(name));
        QObject* popup = findBelow(m_panel, QStringLiteral("brushSettings%1Popup").arg(name));
        const bool opened = clickItem(m_window, button) && picker && loaderItem(picker) && popup
                            && popup->property("visible").toBool();
        ok &= recordCheck(name + QStringLiteral("_picker_open"), opened);
        const QPointer<QObject> kept = loaderItem(picker);
        if (!opened)
            continue;
        if (!waitForPoolIdle(kPoolWaitMs))
            m_errors.append(QString::fromLatin1(kPoolStuck));
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(popup, "close");
        waitForFrame(m_window);
        const bool reused = clickItem(m_window, button) && !kept.isNull() && loaderItem(picker) == kept.data()
                            && popup->property("visible").toBool();
        ok &= recordCheck(name + QStringLiteral("_picker_reused"), reused);
        QMetaObject::invokeMethod(popup, "close");
        waitForFrame(m_window);
    }
    return ok;
}

bool Run::dualBrush()
{
    bool ok = true;
    const bool attached = m_secondBrush && m_mainBrush->setAssistBrush(m_secondBrush) != nullptr;
    emit BrushManager::instance()->assistBrushChanged();
    auto panelFlag = [this](const char* name) { return m_panel && m_panel->property(name).toBool(); };
    ok &= recordCheck(QStringLiteral("dual_brush_attached"),
                      attached && m_panel && panelFlag("hasDualBrush")
                          && m_panel->property("assistBrush").value<QObject*>() != nullptr);
    if (!attached || !m_panel)
        return ok;

    const QString dual = QStringLiteral("DualBrush");
    const QString size = QStringLiteral("Size");
    auto show = [this](bool onDual, const QString& page) {
        m_panel->setProperty("curIsDualBrush", onDual);
        m_panel->setProperty("menuIndex", page);
        QMetaObject::invokeMethod(m_panel, "refreshBrushInfo");
        return waitForFrame(m_window);
    };

    bool frame = show(true, dual);
    ok &= recordCheck(QStringLiteral("dual_brush_page"),
                      frame && isPageReady(m_panel, dual) && panelFlag("curIsDualBrush"));
    const QPointer<QObject> kept = loaderItem(findPageLoader(m_panel, dual));

    frame = show(false, size);
    ok &= recordCheck(QStringLiteral("dual_brush_return_to_main"),
                      frame && isPageReady(m_panel, size) && !panelFlag("curIsDualBrush"));

    frame = show(true, dual);
    ok &= recordCheck(QStringLiteral("dual_brush_page_reused"),
                      frame && !kept.isNull() && loaderItem(findPageLoader(m_panel, dual)) == kept.data());

    m_model->clearAssistBrush();
    frame = waitForFrame(m_window);
    ok &= recordCheck(QStringLiteral("dual_brush_cleared"),
                      frame && m_mainBrush->getAssistBrush() == nullptr && m_panel && !panelFlag("hasDualBrush")
                          && !panelFlag("curIsDualBrush") && m_panel->property("menuIndex").toString() == size
                          && isPageReady(m_panel, size));
    return ok;
}

bool Run::legacyAndLeaf()
{
    bool ok = true;
    const QString size = QStringLiteral("Size");
    const QString basic = QStringLiteral("Basic");

    m_model->setEngineVer(0);
    openPanel();
    bool frame = waitForFrame(m_window);
    ok &= recordCheck(QStringLiteral("legacy_engine_zero"),
                      frame && m_panel && !m_panel->property("newBrushVer").toBool()
                          && onlyPageLoaded(m_panel, size) && pickersIdle(m_panel));
    ok &= recordCheck(QStringLiteral("legacy_destroyed"), closePanelAndVerify(m_window));
    m_panel = nullptr;

    m_model->setEngineVer(1);
    m_window->setProperty("leaf", true);
    openPanel();
    frame = waitForFrame(m_window);
    ok &= recordCheck(QStringLiteral("leaf_only_basic"),
                      frame && m_panel && m_panel->property("menuIndex").toString() == basic
                          && onlyPageLoaded(m_panel, basic) && pickersIdle(m_panel));
    ok &= recordCheck(QStringLiteral("leaf_destroyed"), closePanelAndVerify(m_window));
    m_panel = nullptr;
    return ok;
}

int Run::exec(const QString& fixturePath)
{
    QObject context;
    QObject::connect(&m_engine, &QQmlEngine::warnings, &context,
                     [this](const QList<QQmlError>& list) { classifyQmlWarnings(list); });

    QTemporaryDir data(QFileInfo(m_report.fileName()).absolutePath() + QStringLiteral("/brush-data-XXXXXX"));
    data.setAutoRemove(false);
    if (!data.isValid())
        return finish(QStringLiteral("Cannot create disposable brush data directory"));
    m_dataDirectory = data.path();

    OrvEngine::setWorkRootPath(data.path());
    if (!QDir(data.path()).mkdir(QStringLiteral("db")))
        return finish(QStringLiteral("Cannot create disposable brush database directory"));

    BrushManager* brushes = BrushManager::instance();
    IOrvBrushManager* manager = IOrvBrushManager::getBrushManager();
    m_engineUsed = true;
    if (!manager)
        return finish(QStringLiteral("Cannot initialize brush manager"));
    if (!chooseBrushes(manager))
        return finish(QStringLiteral("No built-in brush for benchmark"));
    manager->setCurrentBrush(m_mainBrush);
    m_model = brushes->getCurrentBrush();
    if (!m_model)
        return finish(QStringLiteral("Cannot select built-in brush"));
    m_model->setEngineVer(1);

    m_timer.start();
    QQmlComponent component(&m_engine, QUrl::fromLocalFile(fixturePath));
    m_compileMs = elapsedMs(m_timer);
    QObject* root = component.create();
    m_window = qobject_cast<QQuickWindow*>(root);
    if (!m_window) {
        delete root;
        return finish(QStringLiteral("Cannot create fixture: ") + component.errorString());
    }

    m_window->show();
    bool ok = recordCheck(QStringLiteral("fixture_first_frame"), waitForFrame(m_window));
    ok = ok && timingIterations();
    if (ok) {
        openPanel();
        ok &= pageTour();
        ok &= pickers();
        ok &= dualBrush();
        ok &= recordCheck(QStringLiteral("all_pages_destroyed"), closePanelAndVerify(m_window));
        m_panel = nullptr;
        ok &= legacyAndLeaf();
    }

    delete m_window;
    m_window = nullptr;
    return writeBenchmarkReport(ok, QString());
}

} // namespace

int benchmarkBrushSettings(QQmlEngine& engine)
{
    const DefaultMessageOutput output;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QString::fromLatin1(kBenchmarkSwitch));
    if (at < 0 || at + 2 >= arguments.size()) {
        qCritical("Usage: --benchmark-brush-settings <fixture.qml> <report.json>");
        return 2;
    }
    QFile report(arguments.at(at + 2));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical("Cannot open brush benchmark report");
        return 2;
    }
    Run run(engine, report);
    return run.exec(arguments.at(at + 1));
}

bool waitForPoolIdle(int limitMs)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const QDeadlineTimer deadline(limitMs);
    while (!pool->waitForDone(50)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace orv::app
