// The drawing window as a person uses it: opened by route with a draft id
// in a real window, driven with mouse and key events on its controls and
// canvas, checked through the engine's answers and the pixels on screen.
#include "component/DrawImageDropArea.h"
#include "component/GlobalKeyListener.h"
#include "helper/AppInfo.h"
#include "helper/HangWatchdog.h"
#include "main/QmlRegistration.h"
#include "main/StartupOptions.h"
#include "main/qml_test_util.h"
#include "test_env.h"
#include "anim/AnimTrackManager.h"
#include "manager/BrushStoreManager.h"
#include "manager/CommonSettingManager.h"
#include "manager/DraftLayerManager.h"
#include "manager/DraftPaintManager.h"
#include "manager/DraftStoreManager.h"
#include "manager/DraftToolManager.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintView.h"
#include "abr_test_writer.h"
#include "PulseServer.h"
#include "../../engine/psd/psd_test_bytes.h"

#include <EnginePaths.h>
#include <EngineServices.h>
#include <OrvEngine.h>
#include <AnimController.h>
#include <AssistLineParams.h>
#include <OrvGLView.h>
#include <PaintContext.h>
#include <TaskQueueThread.h>
#include <manager/Database.h>
#include <manager/DraftManager.h>

#include <QCryptographicHash>
#include <QtQuickTest/quicktest.h>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QMap>
#include <QMimeData>
#include <QTranslator>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <vector>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kWaitMs = 20000;

class MemoryStore : public KeyValueStore {
public:
    QString getKeyValue(const QString& key) override
    {
        QMutexLocker lock(&m_mutex);
        return m_values.value(key);
    }
    void setKeyValue(const QString& key, const QString& value) override
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
    }

private:
    QMutex m_mutex;
    QHash<QString, QString> m_values;
};

// The home screen as far as the drawing window sees it: a window on route
// "/" that records how it was called.
const char kHomeStub[] = R"(import QtQuick
import OrvKit
KitWindow {
    objectName: "homeStub"
    property var lastArgument: ({})
    property int arrivals: 0
    width: 240
    height: 160
    onInitArgument: (arg) => { lastArgument = arg; arrivals = arrivals + 1 }
}
)";

// Opens routes the way the launcher does, and closes what is left.
const char kHarness[] = R"(import QtQuick
import OrvKit
import "qrc:/component"
QtObject {
    property string homeUrl
    // What the program does at start before its first screen.
    function startUp() { DrawThemeManager.initialize() }
    function open(route, argument) {
        FluRouter.routes = { "/": homeUrl, "/draw": "qrc:/draw/Draw.qml",
                             "/paintVideo": "qrc:/window/PaintVideoWindow.qml" }
        return FluRouter.navigate(route, argument)
    }
    function surfaceColour() { return KitTheme.surfaceColor }
    function windowOf(route) {
        for (const w of FluRouter.windows) {
            if (w.route === route)
                return w
        }
        return null
    }
    function destroyAll() {
        const open = FluRouter.windows
        FluRouter.windows = []
        for (const w of open) {
            w.visible = false
            w.destroy()
        }
    }
}
)";

void wheelAt(QQuickWindow* window, QPointF at, int angle);

class DrawScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        ASSERT_TRUE(m_root.isValid());
        m_oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        ::DraftManager::getInstance()->forgetTree();
        // The CMYK proofing tables count as prepared: building them takes a
        // minute and is not what is tested here.
        m_savedStore = engineServices().keyValueStore;
        engineServices().keyValueStore = [this]() -> KeyValueStore* { return &m_store; };
        const QString cmyk = m_root.path() + QStringLiteral("/cms/cmyk");
        ASSERT_TRUE(QDir().mkpath(cmyk));
        for (const char* suffix : {".p3", ".srgb"}) {
            const QString marker = cmyk + QStringLiteral("/JapanColor2011Coated") + QLatin1String(suffix);
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("prepared");
            f.close();
            m_store.setKeyValue(marker + QStringLiteral("_md5"),
                                QString::fromLatin1(QCryptographicHash::hash("prepared", QCryptographicHash::Md5).toHex()));
        }
        // The canvas starts once the brush library has loaded, as at start-up.
        if (m_loadBrushesFirst) {
            orv::app::BrushManager* brushes = orv::app::BrushManager::instance();
            brushes->initBrushDataAsync();
            ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->isInitBrushCompleted(); }, kWaitMs));
        }

        ASSERT_TRUE(m_files.isValid());
        const QString homePath = m_files.filePath(QStringLiteral("HomeStub.qml"));
        QFile home(homePath);
        ASSERT_TRUE(home.open(QIODevice::WriteOnly));
        home.write(kHomeStub);
        home.close();

        m_engine = std::make_unique<QQmlEngine>();
        // The program's key listener, which turns the window's keys into its
        // shortcuts.
        orv::app::setupQmlEngine(*m_engine, orv::app::StartMode::Normal, &m_keys);
        QString errors;
        m_harness = orv::test::createQml(*m_engine, QByteArray(kHarness), &errors);
        ASSERT_NE(m_harness, nullptr) << errors.toStdString();
        m_harness->setProperty("homeUrl", QUrl::fromLocalFile(homePath));
    }

    void TearDown() override
    {
        // A window left open lets its draft go as a person would, unsaved.
        if (m_draw && m_draw->property("draftOpen").toBool() && !m_draw->property("leaving").toBool())
            QMetaObject::invokeMethod(m_draw, "discardAndLeave");
        else if (m_draw && !m_draw->property("leaving").toBool() && !m_draw->property("opening").toBool())
            QMetaObject::invokeMethod(m_draw, "releaseAndGoHome");
        if (m_draw) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
        }
        if (m_harness)
            orv::test::callQml(m_harness.get(), "destroyAll");
        EXPECT_TRUE(QTest::qWaitFor([] { return orv::app::PaintCommonManager::instance()->getPaint() == nullptr; },
                                    kWaitMs));
        m_harness.reset();
        m_engine.reset();
        ::DraftManager::getInstance()->forgetTree();
        engineServices().keyValueStore = m_savedStore;
        orv::paths::setWorkRootPath(m_oldRoot);
    }

    QString newDraftId(const QString& title)
    {
        orv::app::NewDraftParamsModel params;
        params.setTitle(title);
        params.setWidth(640);
        params.setHeight(480);
        orv::app::DraftModel* draft = orv::app::DraftManager::instance()->createDraft(&params, nullptr);
        return draft ? draft->getId() : QString();
    }

    // Opens the drawing window on the draft by route, as home does.
    QQuickWindow* openDraw(const QString& draftId)
    {
        const QVariantMap argument{{QStringLiteral("draftId"), draftId}};
        const QVariant window = orv::test::callQml(m_harness.get(), "open", {QStringLiteral("/draw"), argument});
        m_draw = qobject_cast<QQuickWindow*>(window.value<QObject*>());
        if (!m_draw)
            return nullptr;
        // Shown first: a main screen takes the shared size as it shows.
        if (!QTest::qWaitForWindowExposed(m_draw, kWaitMs))
            return nullptr;
        const QSize size(1120, 760);
        m_draw->resize(size);
        if (!QTest::qWaitFor([&] { return m_draw->size() == size; }, kWaitMs))
            return nullptr;
        return m_draw;
    }

    // Opens a new draft and waits until it takes work.
    QQuickWindow* openNewDraft()
    {
        const QString id = newDraftId(QStringLiteral("sketch"));
        EXPECT_FALSE(id.isEmpty());
        QQuickWindow* window = openDraw(id);
        if (!window)
            return nullptr;
        if (!QTest::qWaitFor([&] { return window->property("draftOpen").toBool(); }, kWaitMs))
            return nullptr;
        return window;
    }

    QString filePath(const QString& name) const { return m_files.filePath(name); }

    QObject* homeWindow() const
    {
        return orv::test::callQml(m_harness.get(), "windowOf", {QStringLiteral("/")}).value<QObject*>();
    }

    // An object of the window by name: its own objects, then the visual
    // tree (a Repeater's rows hang only there).
    template <typename T = QQuickItem>
    T* find(const char* objectName) const
    {
        if (!m_draw)
            return nullptr;
        if (T* object = m_draw->findChild<T*>(QLatin1String(objectName)))
            return object;
        return qobject_cast<T*>(findItem(m_draw->contentItem(), QLatin1String(objectName)));
    }
    static QQuickItem* findItem(QQuickItem* item, const QString& objectName)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findItem(child, objectName))
                return found;
        }
        return nullptr;
    }

    // A click in the middle of the control, as the pointer gives it.
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        // Items move when the bar is laid out again (an opened draft shows
        // more buttons); a person clicks where the laid-out item is shown.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(m_draw, kWaitMs));
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier, at);
    }
    void click(const char* objectName)
    {
        QQuickItem* item = find(objectName);
        ASSERT_NE(item, nullptr) << objectName;
        ASSERT_TRUE(item->isVisible()) << objectName;
        click(item);
    }

    // Turns the wheel over the panels above the layers until the item lies
    // wholly in their view, as a person brings a panel's control in.
    bool bringIntoView(QQuickItem* item)
    {
        QQuickItem* upper = find("upperPanels");
        if (upper == nullptr || item == nullptr)
            return false;
        const QPointF over = upper->mapToScene(QPointF(upper->width() / 2, upper->height() / 2));
        return QTest::qWaitFor([&] {
            const qreal top = item->mapToItem(upper, QPointF(0, 0)).y();
            if (item->isVisible() && top >= 0 && top + item->height() <= upper->height())
                return true;
            wheelAt(m_draw, over, top < 0 ? 120 : -120);
            return false;
        }, kWaitMs);
    }

    // A horizontal mouse stroke across the middle of the canvas.
    void stroke(int dy = 0)
    {
        const QPoint from = strokeStart(dy);
        QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 30; ++i) {
            const QPoint at = from + QPoint(i * 8, 0);
            QMouseEvent move(QEvent::MouseMove, at, m_draw->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(m_draw, &move);
        }
        QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, from + QPoint(240, 0));
    }
    QPoint strokeStart(int dy = 0) const
    {
        return QPoint(m_draw->width() / 2 - 120, m_draw->height() / 2 + dy);
    }

    // Pixels along the stroke's row that differ from the same row of before.
    int changedAlongStroke(const QImage& before, const QImage& after, int dy = 0) const
    {
        const qreal dpr = after.devicePixelRatio();
        const QPoint from = strokeStart(dy);
        int changed = 0;
        for (int x = from.x() + 8; x < from.x() + 232; ++x) {
            const QPoint p(int(x * dpr), int(from.y() * dpr));
            if (qAbs(qGray(before.pixel(p)) - qGray(after.pixel(p))) > 24)
                ++changed;
        }
        return changed;
    }

    QImage grabDraw() { return m_draw->grabWindow(); }

    // Opens a list of choices by a click and clicks its entry.
    bool chooseEntry(const char* objectName, int index)
    {
        QQuickItem* box = find(objectName);
        if (!box || !box->isVisible())
            return false;
        click(box);
        auto* popup = box->property("popup").value<QObject*>();
        if (!popup || !QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs))
            return false;
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        if (!QTest::qWaitFor([&] {
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
                return entry && entry->isVisible() && entry->height() > 0;
            }, kWaitMs))
            return false;
        click(entry);
        return QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, kWaitMs);
    }

    // A key as a person presses it: in the window that has the keyboard,
    // which the window shortcuts need.
    bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The program's other windows can take the focus back:
        // ask again until this window has it.
        if (!QTest::qWaitFor([&] {
                if (QGuiApplication::focusWindow() == m_draw)
                    return true;
                m_draw->requestActivate();
                return false;
            }, kWaitMs))
            return false;
        QTest::keyClick(m_draw, key, modifiers);
        return true;
    }

    // Waits until the paper of the new canvas shows where the stroke goes,
    // so that a grab taken now is the canvas and not the empty surround.
    bool waitForPaperUnderStroke(int dy = 0)
    {
        return QTest::qWaitFor([&] {
            const QImage shot = grabDraw();
            const qreal dpr = shot.devicePixelRatio();
            const QPoint from = strokeStart(dy);
            for (int x = from.x(); x <= from.x() + 240; x += 60) {
                if (qGray(shot.pixel(int(x * dpr), int(from.y() * dpr))) < 240)
                    return false;
            }
            return true;
        }, kWaitMs);
    }

    // The engine has taken up the pen and inks in black, whatever colour or
    // tool the tests before left chosen: a stroke sent now draws.
    bool readyToInkBlack()
    {
        if (!waitForProperty("busy", false) || !waitForProperty("currentToolId", 2))
            return false;
        auto* common = orv::app::PaintCommonManager::instance();
        common->setUseForeColor(true);
        common->setColor(true, int(qRgba(0, 0, 0, 255)));
        return QTest::qWaitFor([&] { return QColor::fromRgba(uint(common->getColor(true))).lightness() == 0; },
                               kWaitMs);
    }

    bool waitForProperty(const char* name, const QVariant& value)
    {
        return QTest::qWaitFor([&] { return m_draw && m_draw->property(name) == value; }, kWaitMs);
    }

    // Outlives the engine, as in the program.
    orv::app::GlobalKeyListener m_keys;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_harness;
    QPointer<QQuickWindow> m_draw;
    bool m_loadBrushesFirst = true;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_files;
    QString m_oldRoot;
    MemoryStore m_store;
    std::function<KeyValueStore*()> m_savedStore;
};

TEST_F(DrawScreenTest, AStrokeOnTheCanvasPaintsAndTheButtonsUndoAndRedoIt)
{
    orv::test::WarningLog log;
    ASSERT_NE(openNewDraft(), nullptr);
    EXPECT_EQ(find("draftTitle")->property("text").toString(), QStringLiteral("sketch"));
    EXPECT_FALSE(m_draw->property("busy").toBool());
    EXPECT_FALSE(find("undoButton")->isEnabled());

    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    QImage painted;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        painted = grabDraw();
        return changedAlongStroke(before, painted) > 100;
    }, kWaitMs));

    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) == 0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("redoButton")->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(find("undoButton")->isEnabled());

    click("redoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("redoButton")->isEnabled(); }, kWaitMs));

    // The keys do the same; either redo key brings the stroke back.
    ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) == 0; }, kWaitMs));
    for (const QKeyCombination redo : {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
                                       Qt::ControlModifier | Qt::Key_Y}) {
        SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return find("redoButton")->isEnabled(); }, kWaitMs));
        ASSERT_TRUE(pressKey(redo.key(), redo.keyboardModifiers()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
        ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) == 0; }, kWaitMs));
    }
    EXPECT_TRUE(log.messages().filter(QStringLiteral("qrc:/draw/Draw")).isEmpty())
        << log.messages().join('\n').toStdString();
}

// The undo key pressed the moment a stroke ends, before the history shown
// has heard of the stroke, undoes that stroke.
TEST_F(DrawScreenTest, TheUndoKeyRightAfterAStrokeUndoesIt)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    // The window holds the focus before the stroke, so the key goes at once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == m_draw)
            return true;
        m_draw->requestActivate();
        return false;
    }, kWaitMs));
    ASSERT_FALSE(find("undoButton")->isEnabled());
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_NE(view, nullptr);
    stroke();
    // Queued after the stroke's input and before the key's step: it runs
    // once the engine has committed the stroke. The commit and the undo
    // each get the whole wait, as they would with a pause between them;
    // on a loaded machine the commit alone can take most of it.
    auto committed = std::make_shared<std::atomic<bool>>(false);
    view->queueEvent([committed] { *committed = true; }, QStringLiteral("test-after-stroke"), false);
    ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return committed->load(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("redoButton")->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) == 0; }, kWaitMs));
    EXPECT_FALSE(find("undoButton")->isEnabled());
}

// The same key while the draft's IO thread is still busy with earlier work
// (an auto-save, the history's own files): the undo waits for it and then
// undoes the stroke, instead of being dropped.
TEST_F(DrawScreenTest, TheUndoKeyWhileTheDraftsFilesAreBusyUndoesTheStrokeOnceTheyAreDone)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == m_draw)
            return true;
        m_draw->requestActivate();
        return false;
    }, kWaitMs));
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_TRUE(view && view->context && view->context->ioThread);

    // The hold ends when the test lets go, and on its own long after any
    // deadline here, so that a failure cannot leave the draft stuck.
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    auto holding = std::make_shared<std::atomic<bool>>(false);
    view->context->ioThread->post([released, holding] {
        *holding = true;
        released.wait_for(std::chrono::minutes(3));
    });
    struct LetGo {
        std::promise<void>& promise;
        bool done = false;
        void operator()()
        {
            if (!done)
                promise.set_value();
            done = true;
        }
        ~LetGo() { (*this)(); }
    } release{letGo};
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding->load(); }, kWaitMs));

    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
    ASSERT_TRUE(pressKey(Qt::Key_Z, Qt::ControlModifier));
    // The engine has taken the key: a job queued after it has run.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    view->queueEvent([taken] { *taken = true; }, QStringLiteral("test-after-undo"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken->load(); }, kWaitMs));

    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("redoButton")->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) == 0; }, kWaitMs));
    EXPECT_FALSE(find("undoButton")->isEnabled());
}

TEST_F(DrawScreenTest, TheToolBarSwitchesTheEngineToolAndShowsItsOptions)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();

    struct Case {
        const char* button;
        int toolId;
        const char* option; // an option control of the tool, or null
    };
    const Case cases[] = {
        {"tool_eraser", 3, "mirrorType"},
        {"tool_fill", 5, "fillTolerance"},
        {"tool_select-rectangle", 9, "selectKind_select-ellipse"},
        {"tool_gradient", 14, "gradientType"},
        {"tool_shape-line", 10, "shapeKind_shape-polygon"},
        {"tool_hand", 0, nullptr},
        {"tool_brush", 2, "mirrorType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        click(c.button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == c.toolId; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(c.button)->property("checked").toBool(); }, kWaitMs));
        if (c.option)
            ASSERT_TRUE(QTest::qWaitFor([&] { return find(c.option) && find(c.option)->isVisible(); }, kWaitMs));
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !find("toolOptions")->isVisible(); }, kWaitMs));
    }

    // A selection kind chosen in the options bar is the one the tool keeps.
    click("tool_select-rectangle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectKind_select-ellipse"); }, kWaitMs));
    click("selectKind_select-ellipse");
    EXPECT_TRUE(find("selectKind_select-ellipse")->property("checked").toBool());
    EXPECT_FALSE(find("selectKind_select-rectangle")->property("checked").toBool());

    // Letters choose tools too.
    ASSERT_TRUE(pressKey(Qt::Key_E));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 3; }, kWaitMs));
}

// A tool that has no use for the brush or the layers turns their panels
// off while it is in hand: the transform tool all of them, the fill tool all
// but the opacity of what it pours.
TEST_F(DrawScreenTest, PanelsTheCurrentToolCannotUseAreTurnedOff)
{
    ASSERT_NE(openNewDraft(), nullptr);
    // Something on the layer for the transform tool to take up.
    ASSERT_TRUE(readyToInkBlack());
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage blank = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
    struct Case {
        const char* tool;
        bool brushes, size, opacity, layers;
    };
    const Case cases[] = {
        {"tool_transform", false, false, false, false},
        {"tool_fill", false, false, true, true},
        {"tool_brush", true, true, true, true},
    };
    const auto on = [&](const char* name) {
        QQuickItem* item = find(name);
        return item && item->isEnabled();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        click(c.tool);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return on("brushList") == c.brushes && on("brushSizeSlider") == c.size
                && on("brushOpacitySlider") == c.opacity && on("layerBlendMode") == c.layers
                && on("layerOpacitySlider") == c.layers;
        }, kWaitMs)) << on("brushList") << on("brushSizeSlider") << on("brushOpacitySlider") << on("layerBlendMode");
    }
}

// The selection's Deselect and Transform are offered once a selection has
// something in it, and no longer once it is let go.
TEST_F(DrawScreenTest, DeselectAndTransformAreOfferedOnlyWhileTheSelectionHoldsSomething)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(readyToInkBlack());
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage blank = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
    click("tool_select-rectangle");
    QQuickItem* transform = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (transform = find("selectTransform")) && transform->isVisible(); },
                                kWaitMs));
    EXPECT_FALSE(transform->isEnabled());
    EXPECT_FALSE(find("selectDeselect")->isEnabled());
    // A rectangle dragged around the stroke.
    const QPoint from = strokeStart() + QPoint(-40, -60);
    const QPoint to = strokeStart() + QPoint(280, 60);
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = from + (to - from) * i / 20;
        QMouseEvent move(QEvent::MouseMove, at, m_draw->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(m_draw, &move);
    }
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return transform->isEnabled() && find("selectDeselect")->isEnabled(); },
                                kWaitMs));
    click("selectDeselect");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find("selectTransform") || !find("selectTransform")->isEnabled(); },
                                kWaitMs));
}

// The transform bar says whether the moved pixels go onto a layer of their
// own, "Onto a new layer", unticked at first; ticked, they get one.
TEST_F(DrawScreenTest, ATransformedSelectionGoesOntoANewLayerOnlyWhenTheBarSaysSo)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(readyToInkBlack());
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage blank = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
    QQuickItem* layers = find("layerPanel");
    ASSERT_NE(layers, nullptr);
    const auto rows = [&] { return layers->property("rows").toList().size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, kWaitMs));

    const auto transform = [&](bool newLayer) {
        click("tool_select-rectangle");
        QQuickItem* button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (button = find("selectTransform")) && button->isVisible(); },
                                    kWaitMs));
        const QPoint from = strokeStart() + QPoint(-40, -60);
        const QPoint to = strokeStart() + QPoint(280, 60);
        QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 20; ++i) {
            const QPoint at = from + (to - from) * i / 20;
            QMouseEvent move(QEvent::MouseMove, at, m_draw->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(m_draw, &move);
        }
        QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWaitMs));
        click(button);
        QQuickItem* apply = nullptr;
        QQuickItem* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            apply = find("deformApply");
            box = find("deformNewLayer");
            return apply && apply->isVisible() && box && box->isVisible();
        }, kWaitMs)) << "the bar does not say where the moved pixels go";
        EXPECT_FALSE(box->property("checked").toBool());
        if (newLayer) {
            click(box);
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->property("checked").toBool(); }, kWaitMs));
        }
        click(apply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find("deformApply") || !find("deformApply")->isVisible(); },
                                    kWaitMs));
    };
    transform(false);
    transform(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }, kWaitMs)) << rows();
}

// The guides' panel edits the grid's size, opacity and snapping on the
// canvas; the guide tool opened again shows the canvas's guide as it is and
// leaves it so, rather than putting the one-point guide back.
TEST_F(DrawScreenTest, TheGuidePanelEditsTheGuideAndOpeningItAgainKeepsTheCanvasGuide)
{
    ASSERT_NE(openNewDraft(), nullptr);
    OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint();
    ASSERT_NE(view, nullptr);
    const auto guide = [view] {
        AssistLineParams p;
        view->getAssistLineParams(&p);
        return p;
    };
    click("tool_guides");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("guideType") && find("guideType")->isVisible(); }, kWaitMs));
    // A canvas without a guide gets one that drawing snaps to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guide().type == 0 && guide().openAssist; }, kWaitMs));

    ASSERT_TRUE(chooseEntry("guideType", 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return guide().type == 4; }, kWaitMs));
    QQuickItem* size = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (size = find("guideSize")) && size->isVisible(); }, kWaitMs));
    EXPECT_EQ(size->property("value").toInt(), 40);
    auto* up = size->property("up").value<QObject*>();
    ASSERT_NE(up, nullptr);
    click(up->property("indicator").value<QQuickItem*>());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::lround(guide().gridSize) == 41; }, kWaitMs));
    // Three quarters along the opacity track.
    QQuickItem* opacity = find("guideOpacity");
    ASSERT_TRUE(opacity && opacity->isVisible());
    const qreal along = opacity->property("leftPadding").toReal()
        + 0.75 * opacity->property("availableWidth").toReal();
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier,
                      opacity->mapToScene(QPointF(along, opacity->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(guide().gridAlpha - 0.75f) < 0.06f; }, kWaitMs));
    click("guideSnap");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guide().openAssist; }, kWaitMs));
    ASSERT_TRUE(chooseEntry("guideSizeUnit", 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guide().gridSizeUnit == 2; }, kWaitMs));

    // Away to the brush and back: the panel reads the canvas's grid.
    click("tool_brush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("guideType") || !find("guideType")->isVisible(); }, kWaitMs));
    click("tool_guides");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("guideSize") && find("guideSize")->isVisible(); }, kWaitMs));
    EXPECT_EQ(find("guideType")->property("currentIndex").toInt(), 4);
    EXPECT_EQ(find("guideSize")->property("value").toInt(), 41);
    EXPECT_FALSE(find("guideSnap")->property("checked").toBool());
    EXPECT_EQ(find("guideSizeUnit")->property("currentIndex").toInt(), 2);
    EXPECT_NEAR(find("guideOpacity")->property("value").toReal(), 0.75, 0.06);
    const AssistLineParams kept = guide();
    EXPECT_EQ(kept.type, 4);
    EXPECT_EQ(std::lround(kept.gridSize), 41);
    EXPECT_FALSE(kept.openAssist);
}

TEST_F(DrawScreenTest, TheFiltersMenuOpensTheChosenFilter)
{
    ASSERT_NE(openNewDraft(), nullptr);
    click("filtersButton");
    auto* menu = find<QObject>("filtersMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("filter_mosaic") && find("filter_mosaic")->isVisible(); },
                                kWaitMs));
    click("filter_mosaic");
    auto* panel = find("filterPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("isOpen").toBool() && panel->isVisible(); }, kWaitMs));
    EXPECT_EQ(panel->property("openedName").toString(), QStringLiteral("mosaic"));
    EXPECT_FALSE(menu->property("visible").toBool());
    QMetaObject::invokeMethod(panel, "cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, kWaitMs));
}

TEST_F(DrawScreenTest, APlacedPictureShowsOnTheCanvasAndAnUnreadableOneIsRefused)
{
    ASSERT_NE(openNewDraft(), nullptr);
    QImage red(240, 180, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QString picture = filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture));
    const auto redPixels = [](const QImage& shot) {
        int count = 0;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    ++count;
            }
        }
        return count;
    };
    // The colour panel's ring has red in it; the canvas alone is looked at.
    click("hidePanelsButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("panelColumn")->isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return redPixels(grabDraw()) == 0; }, kWaitMs));

    QVariant placed;
    QMetaObject::invokeMethod(m_draw, "importFile", Q_RETURN_ARG(QVariant, placed), Q_ARG(QVariant, picture));
    EXPECT_TRUE(placed.toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return redPixels(grabDraw()) > 200; }, kWaitMs));

    const QString junk = filePath(QStringLiteral("junk.png"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QMetaObject::invokeMethod(m_draw, "importFile", Q_RETURN_ARG(QVariant, placed), Q_ARG(QVariant, junk));
    EXPECT_FALSE(placed.toBool());
    auto* dialog = find<QObject>("messageDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(dialog->property("text").toString().contains(junk));
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
}

TEST_F(DrawScreenTest, SavingShowsProgressUntilTheEngineIsDone)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->needSave() != 0; }, kWaitMs));

    click("saveButton");
    // The card is up at once and the window keeps answering while it is.
    EXPECT_TRUE(m_draw->property("saving").toBool());
    EXPECT_TRUE(find("busyCard")->isVisible());
    EXPECT_TRUE(find("busyIndicator")->property("running").toBool());
    EXPECT_TRUE(find("undoButton")->isEnabled());
    ASSERT_TRUE(waitForProperty("saving", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("busyCard")->isVisible(); }, kWaitMs));
    EXPECT_EQ(paint->needSave(), 0);
}

// A save held up behind other work on the draft's IO thread, as the save of
// a large draft is: the card stays up with its text for as long as it takes,
// and the window keeps answering keys and drawing frames meanwhile.
TEST_F(DrawScreenTest, ALongSaveShowsItsCardWhileTheWindowKeepsAnswering)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->needSave() != 0; }, kWaitMs));
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_TRUE(view && view->context && view->context->ioThread);

    // The hold ends when the test lets go, and on its own long after any
    // deadline here, so that a failure cannot leave the draft stuck.
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    auto holding = std::make_shared<std::atomic<bool>>(false);
    view->context->ioThread->post([released, holding] {
        *holding = true;
        released.wait_for(std::chrono::minutes(3));
    });
    struct LetGo {
        std::promise<void>& promise;
        bool done = false;
        void operator()()
        {
            if (!done)
                promise.set_value();
            done = true;
        }
        ~LetGo() { (*this)(); }
    } release{letGo};
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding->load(); }, kWaitMs));

    click("saveButton");
    QQuickItem* card = find("busyCard");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(m_draw->property("saving").toBool());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(find("busyIndicator")->property("running").toBool());
    EXPECT_FALSE(find("busyText")->property("text").toString().isEmpty());

    // While it waits: a key hides the panels and the next frame shows it.
    QQuickItem* panels = find("panelColumn");
    ASSERT_NE(panels, nullptr);
    const QImage withPanels = grabDraw();
    ASSERT_TRUE(pressKey(Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels->isVisible(); }, kWaitMs));
    EXPECT_NE(grabDraw(), withPanels);
    EXPECT_TRUE(m_draw->property("saving").toBool());
    EXPECT_TRUE(card->isVisible());

    release();
    ASSERT_TRUE(waitForProperty("saving", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, kWaitMs));
    EXPECT_EQ(paint->needSave(), 0);
}

TEST_F(DrawScreenTest, BackAsksToSaveChangesAndThenGoesHome)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->needSave() != 0; }, kWaitMs));

    click("backButton");
    auto* dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("leaveCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
    EXPECT_EQ(homeWindow(), nullptr);

    // Closing the window asks the same question.
    m_draw->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    ASSERT_FALSE(m_draw.isNull());
    click("leaveSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    QObject* home = homeWindow();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("arrivals").toInt(), 1);
    EXPECT_TRUE(home->property("lastArgument").toMap().value(QStringLiteral("refresh")).toBool());
    EXPECT_EQ(orv::app::DraftPaintManager::instance()->paintView(), nullptr);
}

// Leaving with "Don't save" puts the draft back as it was last saved, also
// when the auto-save already wrote the newer strokes into its files.
TEST_F(DrawScreenTest, DontSaveBringsAStoredDraftBackToItsLastSave)
{
    orv::test::callQml(m_harness.get(), "startUp");
    struct SettingReset {
        ~SettingReset() { orv::app::CommonSettingManager::instance()->setCanDiscardWhenExit(false); }
    } settingReset;
    const QString id = newDraftId(QStringLiteral("kept"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(waitForPaperUnderStroke());
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    // Opened again: its files now are the last save.
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_TRUE(view && view->context && view->context->ioThread);
    auto ioIdle = [view] {
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([done] { *done = true; });
        return QTest::qWaitFor([&] { return done->load(); }, kWaitMs);
    };
    ASSERT_TRUE(ioIdle());
    const QString folder = QDir(orv::paths::draftsDir()).filePath(id);
    auto filesOf = [&folder] {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                files.insert(QDir(folder).relativeFilePath(f.fileName()), f.readAll());
        }
        return files;
    };
    const QMap<QString, QByteArray> lastSave = filesOf();
    ASSERT_TRUE(lastSave.contains(QStringLiteral("paint_as.dat")));

    // A second stroke, which the auto-save writes at once: its clock is
    // moved an hour on.
    ASSERT_TRUE(waitForPaperUnderStroke(60));
    stroke(60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    view->queueEvent([view] {
        view->saveClockMs = [] { return QDateTime::currentMSecsSinceEpoch() + 3600000; };
    }, QStringLiteral("test-autosave-clock"), false);
    // Both passes wrote: the document record and a layer file are new.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QMap<QString, QByteArray> now = filesOf();
        bool layerWritten = false;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (it.key().endsWith(QStringLiteral("_tmp")))
                return false;
            if (it.key().startsWith(QStringLiteral("layers/")) && lastSave.value(it.key()) != it.value())
                layerWritten = true;
        }
        return layerWritten
            && now.value(QStringLiteral("paint_as.dat")) != lastSave.value(QStringLiteral("paint_as.dat"));
    }, 60000));
    ASSERT_TRUE(ioIdle());

    click("backButton");
    auto* dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("leaveDiscard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    const QMap<QString, QByteArray> after = filesOf();
    EXPECT_EQ(QStringList(after.keys()), QStringList(lastSave.keys()));
    for (auto it = lastSave.cbegin(); it != lastSave.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
}

// The repair asks first; accepted, it draws the draft again from its
// recorded process, says so and keeps the stroke on the canvas and on disk.
TEST_F(DrawScreenTest, TheRepairButtonAsksThenDrawsTheDraftAgainFromItsProcess)
{
    const QString id = newDraftId(QStringLiteral("repaired"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(readyToInkBlack());
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage paper = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(paper, grabDraw()) > 100; }, kWaitMs));
    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));

    auto* dialog = find<QObject>("repairDialog");
    ASSERT_NE(dialog, nullptr);
    click("repairButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("repairCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));

    // What the card says each time the engine reports how far the repair is.
    auto* view = find<orv::app::OrvPaintView>("paintView");
    ASSERT_NE(view, nullptr);
    QStringList cardSaid;
    QObject watching;
    QObject::connect(view, &orv::app::OrvPaintView::draftProgress, &watching, [&](int percent, const QString&) {
        const QString bar = find("progressBar")->isVisible()
            ? QStringLiteral(" bar %1").arg(find("progressBar")->property("value").toInt()) : QString();
        cardSaid << QStringLiteral("%1: %2%3").arg(percent).arg(find("busyText")->property("text").toString(), bar);
    });

    click("repairButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("repairAccept");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return find("toast")->isVisible() && find("toast")->property("text").toString() == QStringLiteral("修复完成！");
    }, 60000));
    // The card counted the repair up to its end, its bar with it.
    ASSERT_FALSE(cardSaid.isEmpty());
    EXPECT_EQ(cardSaid.constLast(), QStringLiteral("100: 正在修复草稿(100%) bar 100")) << cardSaid.join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find("busyCard")->isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(paper, grabDraw()) > 100; }, kWaitMs));
    const QDir layers(QDir(orv::paths::draftsDir()).filePath(id + QStringLiteral("/layers")));
    EXPECT_FALSE(layers.entryList(QDir::Files).isEmpty());
}

// A draft whose layers cannot be read is offered the repair into a new
// draft; once it is taken, the card says it repairs from the first moment on,
// never that it opens the draft, and counts the repair to its end.
TEST_F(DrawScreenTest, ARepairOfADraftThatDidNotOpenSaysSoFromItsStart)
{
    const QString id = newDraftId(QStringLiteral("damaged"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(readyToInkBlack());
    ASSERT_TRUE(waitForPaperUnderStroke());
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("saveCloseButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    const QDir layers(QDir(orv::paths::draftsDir()).filePath(id + QStringLiteral("/layers")));
    const QFileInfoList files = layers.entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& info : files)
        ASSERT_TRUE(QFile::resize(info.filePath(), info.size() / 2));

    ASSERT_NE(openDraw(id), nullptr);
    auto* offer = find<QObject>("repairOfferDialog");
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer->property("opened").toBool(); }, kWaitMs));
    // What the card says: looked at while the repair runs, and each time the
    // engine reports how far it is.
    QStringList said;
    const auto look = [&] {
        const QString text = find("busyText")->property("text").toString();
        if (find("busyCard")->isVisible() && (said.isEmpty() || said.constLast() != text))
            said << text;
    };
    auto* view = find<orv::app::OrvPaintView>("paintView");
    ASSERT_NE(view, nullptr);
    QObject watching;
    QObject::connect(view, &orv::app::OrvPaintView::draftProgress, &watching, [&](int, const QString&) { look(); });
    click("repairOfferAccept");
    look();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        look();
        return m_draw->property("draftOpen").toBool() && !find("busyCard")->isVisible();
    }, 60000)) << said.join('\n').toStdString();
    EXPECT_EQ(said.constFirst(), QStringLiteral("Repairing the draft…")) << said.join('\n').toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Opening the draft…"))) << said.join('\n').toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("正在修复草稿(100%)"))) << said.join('\n').toStdString();
}

// The drawing window and the time-lapse of what was drawn open at the run's
// scale (100 %, and 200 % in a run of its own) without a QML warning, binding
// loop or missing file.
TEST_F(DrawScreenTest, TheDrawingAndTimeLapseWindowsOpenWithoutAQmlProblemAtTheRunsScale)
{
    orv::test::WarningLog log;
    const QString wanted = qEnvironmentVariable("ORV_TEST_SCALE_FACTOR");
    const auto scaleOf = [](QQuickWindow* window) { return qRound(window->devicePixelRatio() * 100); };
    const QString id = newDraftId(QStringLiteral("lapse"));
    QQuickWindow* draw = openDraw(id);
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return draw->property("draftOpen").toBool(); }, kWaitMs));
    if (!wanted.isEmpty())
        EXPECT_DOUBLE_EQ(draw->devicePixelRatio(), wanted.toDouble());
    ASSERT_TRUE(readyToInkBlack());
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    const QString shots = qEnvironmentVariable("ORV_TEST_SCREENSHOTS");
    if (!shots.isEmpty())
        grabDraw().save(shots + QStringLiteral("/route-draw-at-%1.png").arg(scaleOf(draw)));
    click("saveCloseButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    const QVariantMap argument{{QStringLiteral("draftId"), id}};
    QPointer<QQuickWindow> lapse = qobject_cast<QQuickWindow*>(
        orv::test::callQml(m_harness.get(), "open", {QStringLiteral("/paintVideo"), argument}).value<QObject*>());
    ASSERT_NE(lapse, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lapse, kWaitMs));
    // It plays the draft's process through to its end by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lapse->property("complete").toBool(); }, 60000));
    if (!wanted.isEmpty())
        EXPECT_DOUBLE_EQ(lapse->devicePixelRatio(), wanted.toDouble());
    if (!shots.isEmpty())
        lapse->grabWindow().save(shots + QStringLiteral("/route-paint-video-at-%1.png").arg(scaleOf(lapse)));
    QMetaObject::invokeMethod(lapse, "requestClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lapse.isNull() || !lapse->isVisible(); }, kWaitMs));
    const QStringList problems = log.messages().filter(QRegularExpression(QStringLiteral("qrc:/|Binding loop")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// A published work, unpacked into the drafts folder by the replay tool as
// a folder of its own named by the work, plays in the time-lapse window.
TEST_F(DrawScreenTest, APublishedWorkUnpackedIntoTheDraftsFolderPlaysInTheTimeLapse)
{
    const QString id = newDraftId(QStringLiteral("work"));
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool(); }, kWaitMs));
    ASSERT_TRUE(readyToInkBlack());
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("saveCloseButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    orv::app::DraftModel* painted = orv::app::DraftManager::instance()->getDraftById(id);
    ASSERT_NE(painted, nullptr);
    const QDir source(painted->getPath());
    const QString workId = QStringLiteral("work%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString folder = QFileInfo(source.absolutePath()).dir().filePath(workId);
    ASSERT_EQ(orv::app::DraftManager::instance()->getDraftById(workId), nullptr);
    QDirIterator files(source.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = folder + QLatin1Char('/') + source.relativeFilePath(from);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }

    orv::test::WarningLog log;
    const QVariantMap argument{{QStringLiteral("workId"), workId}, {QStringLiteral("workFolder"), folder}};
    QPointer<QQuickWindow> lapse = qobject_cast<QQuickWindow*>(
        orv::test::callQml(m_harness.get(), "open", {QStringLiteral("/paintVideo"), argument}).value<QObject*>());
    ASSERT_NE(lapse, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lapse, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lapse->property("complete").toBool(); }, 60000));
    EXPECT_EQ(lapse->property("workId").toString(), workId);
    orv::app::DraftModel* work = orv::app::DraftManager::instance()->getDraftById(workId);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(QFileInfo(work->getPath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    QMetaObject::invokeMethod(lapse, "requestClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lapse.isNull() || !lapse->isVisible(); }, kWaitMs));
    const QStringList problems = log.messages().filter(QRegularExpression(QStringLiteral("qrc:/|Binding loop")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(DrawScreenTest, SaveAndCloseSavesThenGoesHome)
{
    ASSERT_NE(openNewDraft(), nullptr);
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    QSignalSpy saved(find("paintView"), SIGNAL(draftSaveOver(bool, QString)));

    click("saveCloseButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    QObject* home = homeWindow();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->property("lastArgument").toMap().value(QStringLiteral("refresh")).toBool());
}

// An export the engine cannot do shows its progress and then says so
// instead of waiting for ever or claiming success.
TEST_F(DrawScreenTest, AnExportTheEngineCannotDoEndsWithAMessage)
{
    ASSERT_NE(openNewDraft(), nullptr);
    const QString target = QDir::temp().filePath(QStringLiteral("orvina-draw-export.gif"));
    QFile::remove(target);
    // Should the engine not start it, the screen gives up after the watch.
    auto* watch = find<QObject>("exportWatch");
    ASSERT_NE(watch, nullptr);
    watch->setProperty("interval", 1000);
    QMetaObject::invokeMethod(m_draw, "exportTo", Q_ARG(QVariant, target), Q_ARG(QVariant, QStringLiteral("GIF")));
    EXPECT_TRUE(m_draw->property("exporting").toBool());
    EXPECT_TRUE(find("progressBar")->isVisible());
    EXPECT_TRUE(find("busyCancelButton")->isVisible());

    auto* dialog = find<QObject>("messageDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 60000));
    EXPECT_FALSE(m_draw->property("exporting").toBool());
    EXPECT_FALSE(find("busyCard")->isVisible());
    EXPECT_FALSE(QFile::exists(target));
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));
    // The draft stays open for more work.
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
    EXPECT_EQ(homeWindow(), nullptr);
}

// A restart asked in the drawing window's settings leaves the draft as going
// back does: a canvas nobody worked on goes at once, unsaved work is asked
// about first, and a cancelled question keeps the draft open and the
// program running.
TEST_F(DrawScreenTest, ARestartFromTheSettingsLeavesTheDraftAsGoingBackDoes)
{
    std::vector<int> codes;
    QObject::connect(m_engine.get(), &QQmlEngine::exit, m_engine.get(), [&codes](int code) { codes.push_back(code); });
    ASSERT_NE(openNewDraft(), nullptr);
    QObject* settings = find<QObject>("settingsWindow");
    ASSERT_NE(settings, nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->needSave() != 0 && find("undoButton")->isEnabled(); }, kWaitMs));

    orv::test::callQml(settings, "restartProgram");
    auto* dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("leaveCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
    EXPECT_FALSE(m_draw->property("restartAfterLeave").toBool());
    EXPECT_TRUE(codes.empty());

    orv::test::callQml(settings, "restartProgram");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    click("leaveSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !codes.empty(); }, kWaitMs));
    EXPECT_EQ(codes, std::vector<int>{777});
    EXPECT_EQ(homeWindow(), nullptr) << "the program starts again instead of going home";
    EXPECT_EQ(paint->paintView(), nullptr);
}

TEST_F(DrawScreenTest, ARestartFromTheSettingsOverAnUntouchedCanvasGoesWithoutAsking)
{
    std::vector<int> codes;
    QObject::connect(m_engine.get(), &QQmlEngine::exit, m_engine.get(), [&codes](int code) { codes.push_back(code); });
    ASSERT_NE(openNewDraft(), nullptr);
    orv::test::callQml(find<QObject>("settingsWindow"), "restartProgram");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !codes.empty(); }, kWaitMs));
    EXPECT_EQ(codes, std::vector<int>{777});
    const QObject* dialog = find<QObject>("leaveDialog");
    EXPECT_TRUE(dialog == nullptr || !dialog->property("opened").toBool());
}

TEST_F(DrawScreenTest, BackWithoutChangesGoesHomeWithoutAsking)
{
    ASSERT_NE(openNewDraft(), nullptr);
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    QObject* home = homeWindow();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->property("lastArgument").toMap().value(QStringLiteral("refresh")).toBool());
}

// A saved draft opened again with its undo history, as the settings keep it
// by default, has no changes until something is done: back goes home
// without asking, while undo still reaches the stroke of the last opening.
TEST_F(DrawScreenTest, ADraftOpenedAgainWithItsUndoHistoryGoesBackWithoutAsking)
{
    orv::app::CommonSettingManager* settings = orv::app::CommonSettingManager::instance();
    struct SettingReset {
        bool kept;
        ~SettingReset() { orv::app::CommonSettingManager::instance()->setCanUndoRedoWhenReopen(kept); }
    } settingReset{settings->canUndoRedoWhenReopen()};
    settings->setCanUndoRedoWhenReopen(true);
    const QString id = newDraftId(QStringLiteral("history"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(waitForPaperUnderStroke());
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    EXPECT_EQ(paint->needSave(), 0);
    auto* dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    const auto answered = [&] { return m_draw.isNull() || dialog->property("opened").toBool(); };
    // A click that came while the auto-save ran is given again, as a person
    // gives it.
    click("backButton");
    if (!QTest::qWaitFor(answered, kWaitMs / 2))
        click("backButton");
    ASSERT_TRUE(QTest::qWaitFor(answered, kWaitMs));
    EXPECT_TRUE(m_draw.isNull()) << "asked to save a draft with no changes";
}

// A draft saved with a reference layer opens with the layer menu's mark on
// that layer, also in a program that has not marked any layer yet.
TEST_F(DrawScreenTest, ADraftOpensWithItsReferenceLayerMarked)
{
    const QString id = newDraftId(QStringLiteral("reference"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    ASSERT_TRUE(waitForPaperUnderStroke());
    stroke();
    auto* layers = orv::app::DraftLayerManager::instance();
    // The active layer is known once the engine has named it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->activeItem() && !layers->activeItem()->getId().isEmpty(); },
                                kWaitMs));
    const QString layerId = layers->activeItem()->getId();
    layers->activeItem()->setRefer();
    ASSERT_EQ(layers->currentReferId(), layerId);
    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    // As in a program started afresh.
    layers->setCurrentReferId(QString());
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layers->currentReferId() == layerId; }, kWaitMs));
}

TEST_F(DrawScreenTest, ADraftThatCannotBeOpenedShowsAMessageAndGoesHome)
{
    const struct {
        const char* name;
        QString draftId;
    } cases[] = {
        {"unknown id", QStringLiteral("no-such-draft")},
        {"no id", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openDraw(c.draftId), nullptr);
        auto* dialog = find<QObject>("messageDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
        EXPECT_FALSE(dialog->property("text").toString().isEmpty());
        EXPECT_FALSE(find("saveButton")->isEnabled());
        click("messageOk");
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
        QObject* home = homeWindow();
        ASSERT_NE(home, nullptr);
        EXPECT_TRUE(home->property("visible").toBool());
    }
}

// A PSD file opened from the home says on the drawing screen what it could
// not take: a channel of a layer that is read as empty, while the draft
// opens; groups nested past the limit, or a colour mode we do not read,
// while the window goes home again.
TEST_F(DrawScreenTest, APsdFileSaysWhatItCouldNotTake)
{
    const int w = 20, h = 16;
    PsdTestLayer lost;
    lost.name = QStringLiteral("半透明");
    lost.right = 8;
    lost.bottom = 8;
    lost.channels = {{0, QByteArray(64, char(200))}, {1, QByteArray(64, char(10))}, {2, QByteArray(64, char(10))},
                     {-1, QByteArray(64, char(128))}};
    lost.compressions = {0, 0, 0, 9}; // a compression no reader knows
    QList<PsdTestLayer> nested;
    PsdTestLayer divider;
    divider.name = QStringLiteral("</Layer group>");
    divider.dividerType = 3;
    PsdTestLayer folder;
    folder.name = QStringLiteral("g");
    folder.dividerType = 1;
    for (int i = 0; i < 65; ++i)
        nested << divider;
    nested << lost;
    for (int i = 0; i < 65; ++i)
        nested << folder;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
        bool opens;
    } cases[] = {
        {"lost.psd", psdTestFile(w, h, {lost}), "PSD图层“半透明”的透明度通道无法读取，已按空白导入", true},
        {"deep.psd", psdTestFile(w, h, nested), "PSD的图层组嵌套超过64层，无法导入", false},
        {"grey.psd", psdHeaderBytes(w, h, 1, 1) + QByteArray(64, '\0'), "不支持的颜色模式", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = filePath(QLatin1String(c.name));
        ASSERT_TRUE(writePsdTestFile(path, c.bytes));
        orv::app::NewDraftParamsModel params;
        params.setTitle(QStringLiteral("imported"));
        params.setCreateFromPsd(path);
        orv::app::DraftModel* draft = orv::app::DraftManager::instance()->createDraft(&params, nullptr);
        ASSERT_NE(draft, nullptr);
        ASSERT_NE(openDraw(draft->getId()), nullptr);
        auto* dialog = find<QObject>("messageDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
        EXPECT_TRUE(dialog->property("text").toString().contains(QString::fromUtf8(c.message)))
            << dialog->property("text").toString().toStdString();
        if (c.opens)
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool(); }, kWaitMs));
        // The screen as a person sees it, kept when the run asks for artifacts.
        const QString artifacts = qEnvironmentVariable("ORV_TEST_ARTIFACTS");
        if (!artifacts.isEmpty())
            m_draw->grabWindow().save(artifacts + QStringLiteral("/psd-message-%1.png").arg(QLatin1String(c.name)));
        click("messageOk");
        if (c.opens)
            click("backButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    }
}

TEST_F(DrawScreenTest, PanelsHideWithTheButtonAndTheKey)
{
    ASSERT_NE(openNewDraft(), nullptr);
    QQuickItem* tools = find("toolBar");
    QQuickItem* panels = find("panelColumn");
    ASSERT_TRUE(tools && panels);
    ASSERT_TRUE(tools->isVisible());
    ASSERT_TRUE(panels->isVisible());
    // The screen as a person sees it, kept when the run asks for artifacts.
    const QString artifacts = qEnvironmentVariable("ORV_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        EXPECT_TRUE(grabDraw().save(artifacts + QStringLiteral("/draw-screen.png")));
    }

    click("hidePanelsButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tools->isVisible() && !panels->isVisible(); }, kWaitMs));
    // The canvas is still reachable: the top bar stays.
    EXPECT_TRUE(find("undoButton")->isVisible());

    ASSERT_TRUE(pressKey(Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible() && panels->isVisible(); }, kWaitMs));

    // A section folds to its header.
    QQuickItem* brushes = find("brushSection");
    ASSERT_NE(brushes, nullptr);
    const qreal open = brushes->height();
    QQuickItem* header = brushes->findChild<QQuickItem*>(QStringLiteral("sectionHeader"));
    ASSERT_NE(header, nullptr);
    click(header);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->height() < open; }, kWaitMs));
    EXPECT_EQ(brushes->height(), header->height());

    // Settings open in their own window.
    auto* settings = find<QWindow>("settingsWindow");
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isVisible());
    click("settingsButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }, kWaitMs));
    settings->close();
}

// A mouse drag from one point to another in steps of a few pixels.
void dragMouse(QQuickWindow* window, QPoint from, QPoint to, int steps)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// A liquefy stroke with the bar's own settings moves the ink under the
// brush and leaves the rest of the canvas where it was.
TEST_F(DrawScreenTest, ALiquefyStrokeMovesOnlyThePixelsUnderTheBrush)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    constexpr int kNear = -60;
    constexpr int kFar = 90;
    ASSERT_TRUE(waitForPaperUnderStroke(kNear));
    ASSERT_TRUE(waitForPaperUnderStroke(kFar));
    ASSERT_TRUE(readyToInkBlack());
    const QImage blank = grabDraw();
    stroke(kNear);
    stroke(kFar);
    QImage inked;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        inked = grabDraw();
        return changedAlongStroke(blank, inked, kNear) > 100 && changedAlongStroke(blank, inked, kFar) > 100;
    }, kWaitMs)) << "changed near " << changedAlongStroke(blank, inked, kNear) << " far " << changedAlongStroke(blank, inked, kFar);

    click("tool_liquefy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 11; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("liquefySize") && find("liquefySize")->isVisible(); }, kWaitMs));
    inked = grabDraw();
    // Across the middle of the near line.
    const QPoint centre = strokeStart(kNear) + QPoint(120, 0);
    dragMouse(m_draw, centre - QPoint(0, 24), centre + QPoint(0, 24), 24);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(inked, grabDraw(), kNear) > 0; }, kWaitMs));
    // The far line and the ends of the near one stay.
    const QImage moved = grabDraw();
    EXPECT_EQ(changedAlongStroke(inked, moved, kFar), 0);
    const qreal dpr = moved.devicePixelRatio();
    for (int dx : {10, 230}) {
        const QPoint p = strokeStart(kNear) + QPoint(dx, 0);
        const QPoint px(int(p.x() * dpr), int(p.y() * dpr));
        EXPECT_EQ(moved.pixel(px), inked.pixel(px)) << "at " << dx;
    }
}

// A closed outline along the rectangle's edges in short mouse moves, as a
// hand draws round a shape, ending a little after where it began.
void outlineMouse(QQuickWindow* window, const QRect& r)
{
    const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft() + QPoint(6, 0)};
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, corners[0]);
    for (int c = 1; c < 5; ++c) {
        const QPoint a = corners[c - 1], b = corners[c];
        const int steps = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 6));
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = a + (b - a) * i / steps;
            QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
        }
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, corners[4]);
}

QColor colourIn(const QImage& shot, QPoint p)
{
    const qreal dpr = shot.devicePixelRatio();
    return shot.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
}

// The lasso fill from its tool button: an outline drawn with it becomes a
// filled shape of the brush's colour, one step of the history; with its
// erase choice an outline inside takes the paint out again.
TEST_F(DrawScreenTest, TheLassoFillFillsAnOutlineAndItsEraseChoiceCutsOneOut)
{
    orv::test::WarningLog log;
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    ASSERT_TRUE(waitForPaperUnderStroke());
    ASSERT_TRUE(readyToInkBlack());
    orv::app::BrushModel* pen = orv::app::BrushManager::instance()->getCurrentBrush();
    ASSERT_NE(pen, nullptr);
    const QString penId = pen->brushId();
    click("tool_leaf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 13; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("leafKind_fill") && find("leafKind_fill")->isVisible(); }, kWaitMs));
    EXPECT_TRUE(find("leafKind_fill")->property("checked").toBool());
    // The brush panel offers the leaf brushes, and the current brush is one.
    QQuickItem* brushes = find("brushPanel");
    ASSERT_NE(brushes, nullptr);
    EXPECT_EQ(brushes->property("brushType").toInt(), 4);
    orv::app::BrushManager* library = orv::app::BrushManager::instance();
    const auto inLeafPackage = [&] {
        orv::app::BrushModel* current = library->getCurrentBrush();
        orv::app::BrushPackage* home = current ? library->getBrushPackageOfBrush(current->brushId()) : nullptr;
        return home && library->getPackageListByType(4).contains(home);
    };
    EXPECT_TRUE(inLeafPackage());

    const QPoint centre = strokeStart() + QPoint(120, 0);
    const QRect outer(centre - QPoint(90, 70), QSize(180, 140));
    const auto dark = [](const QColor& c) { return c.lightness() < 60; };
    const auto paper = [](const QColor& c) { return c.lightness() > 235; };
    const QPoint inside[] = {centre, centre + QPoint(-60, -45), centre + QPoint(60, 45)};
    const QPoint outside[] = {outer.topLeft() - QPoint(30, 30), outer.bottomRight() + QPoint(30, 30),
                              QPoint(centre.x(), outer.top() - 30)};
    const auto filled = [&](const QImage& shot) {
        for (QPoint p : inside)
            if (!dark(colourIn(shot, p)))
                return false;
        return true;
    };
    const auto untouchedOutside = [&](const QImage& shot) {
        for (QPoint p : outside)
            if (!paper(colourIn(shot, p)))
                return false;
        return true;
    };
    outlineMouse(m_draw, outer);
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled(shot = grabDraw()); }, kWaitMs))
        << qPrintable(colourIn(shot, centre).name());
    EXPECT_TRUE(untouchedOutside(shot));

    // Undo takes the whole shape away, redo brings it back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = grabDraw();
        return paper(colourIn(shot, centre)) && paper(colourIn(shot, inside[1]));
    }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("redoButton")->isEnabled(); }, kWaitMs));
    click("redoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled(grabDraw()); }, kWaitMs));

    // Erasing inside the outline: a smaller outline in the middle cuts a
    // hole, and the rest of the shape stays.
    click("leafKind_eraser");
    EXPECT_TRUE(find("leafKind_eraser")->property("checked").toBool());
    const QRect hole(centre - QPoint(30, 20), QSize(60, 40));
    outlineMouse(m_draw, hole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paper(colourIn(grabDraw(), centre)); }, kWaitMs));
    shot = grabDraw();
    EXPECT_TRUE(dark(colourIn(shot, inside[1])));
    EXPECT_TRUE(dark(colourIn(shot, inside[2])));

    // Back to the brush: the pens are listed again, and the pen used
    // before draws.
    click("tool_brush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->property("brushType").toInt() == 1; }, kWaitMs));
    EXPECT_FALSE(inLeafPackage());
    ASSERT_NE(library->getCurrentBrush(), nullptr);
    EXPECT_EQ(library->getCurrentBrush()->brushId(), penId);
    constexpr int kBelow = 150;
    ASSERT_TRUE(waitForPaperUnderStroke(kBelow));
    const QImage unpainted = grabDraw();
    stroke(kBelow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(unpainted, grabDraw(), kBelow) > 100; }, kWaitMs));
    EXPECT_TRUE(log.messages().filter(QStringLiteral("qrc:/draw/")).isEmpty())
        << log.messages().join('\n').toStdString();
}

// The selection tool's lasso from its bar: the area an outline closes is
// selected (it is filled as a lasso fill is), so a stroke across it paints
// only inside.
TEST_F(DrawScreenTest, ALassoSelectionKeepsAStrokeInsideItsOutline)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    ASSERT_TRUE(waitForPaperUnderStroke());
    ASSERT_TRUE(readyToInkBlack());
    click("tool_select-rectangle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 9; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectKind_select-lasso"); }, kWaitMs));
    click("selectKind_select-lasso");
    const QPoint centre = strokeStart() + QPoint(120, 0);
    outlineMouse(m_draw, QRect(centre - QPoint(50, 40), QSize(100, 80)));
    // The selection's end of the stroke is filed before the tool changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("tool_brush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 2; }, kWaitMs));
    const QImage before = grabDraw();
    stroke();
    const auto dark = [](const QColor& c) { return c.lightness() < 80; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dark(colourIn(grabDraw(), centre)); }, kWaitMs));
    // The pointer leaves the canvas: the brush's outline, which follows it
    // while it hovers, is no part of the picture.
    QTest::mouseMove(m_draw, QPoint(m_draw->width() / 2, 4));
    const QPoint outside = centre + QPoint(110, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourIn(grabDraw(), outside) == colourIn(before, outside); }, kWaitMs))
        << "the paper outside the outline changed";
    const QImage after = grabDraw();
    // Outside the outline the stroke left the paper as it was.
    for (int dx : {-110, -80, 80, 110})
        EXPECT_EQ(colourIn(after, centre + QPoint(dx, 0)), colourIn(before, centre + QPoint(dx, 0))) << dx;
}

void saveDrawShot(QQuickWindow* window, const QString& name);

// The bounds of the window's pixels of a strong red, in window points;
// empty when there are none. Only the canvas is looked at.
QRect redBounds(const QImage& shot, const QRect& area)
{
    const qreal dpr = shot.devicePixelRatio();
    QRect found;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = shot.pixelColor(int(x * dpr), int(y * dpr));
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The text tool from its button: typed text shows over the canvas at once,
// is placed as a picture the transform moves and scales, becomes one step
// of the history when applied, and undo takes it away.
TEST_F(DrawScreenTest, TypedTextIsPreviewedPlacedMovedScaledAppliedAndUndone)
{
    orv::test::WarningLog log;
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    ASSERT_TRUE(waitForPaperUnderStroke());
    ASSERT_TRUE(readyToInkBlack());
    orv::app::PaintCommonManager::instance()->setColor(true, int(0xFFE01010u));
    // The canvas alone is looked at: the colour panel has red in it.
    click("hidePanelsButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("panelColumn")->isVisible(); }, kWaitMs));
    click("hidePanelsButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("panelColumn")->isVisible(); }, kWaitMs));
    const QRect canvas(strokeStart() - QPoint(150, 200), QSize(540, 400));
    ASSERT_TRUE(redBounds(grabDraw(), canvas).isEmpty());
    // The text panel is made when the tool first opens, not with the window.
    EXPECT_EQ(find("textPanel"), nullptr);

    click("tool_text");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 20; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("textPanel") && find("textPanel")->isVisible(); }, kWaitMs));
    EXPECT_TRUE(find("textPreview")->isVisible());
    // The letters are text, not the tools' shortcuts (r rotates, i picks).
    click("textInput");
    for (char c : std::string("Orvina"))
        QTest::keyClick(m_draw, c);
    EXPECT_EQ(find("textInput")->property("text").toString(), QStringLiteral("Orvina"));
    EXPECT_EQ(paint->getCurrentToolId(), 20);
    QRect typed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (typed = redBounds(grabDraw(), canvas)).width() > 100; }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("draw-text-preview.png"));

    // Placed, the transform tool holds it where the preview showed it.
    click("textPlace");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 15; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("deformApply") && find("deformApply")->isVisible(); }, kWaitMs));
    EXPECT_FALSE(find("textPanel")->isVisible());
    // On a layer of its own, as its bar says.
    ASSERT_NE(find("deformNewLayer"), nullptr);
    EXPECT_TRUE(find("deformNewLayer")->property("checked").toBool());
    QRect placed;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        placed = redBounds(grabDraw(), canvas);
        return !placed.isEmpty() && std::abs(placed.center().x() - typed.center().x()) < 12
            && std::abs(placed.center().y() - typed.center().y()) < 12;
    }, kWaitMs)) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " "
                 << typed.x() << "," << typed.y() << " " << typed.width() << "x" << typed.height();

    // Dragged from its middle, it moves with the pointer.
    const QPoint shift(60, 50);
    dragMouse(m_draw, placed.center(), placed.center() + shift, 20);
    QRect moved;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        moved = redBounds(grabDraw(), canvas);
        return std::abs(moved.center().x() - placed.center().x() - shift.x()) < 8
            && std::abs(moved.center().y() - placed.center().y() - shift.y()) < 8;
    }, kWaitMs)) << moved.x() << "," << moved.y() << " from " << placed.x() << "," << placed.y();

    // Its corner handle drawn outwards scales it, keeping its proportions.
    const QPoint corner = moved.bottomRight() + QPoint(1, 1);
    dragMouse(m_draw, corner, corner + QPoint(80, 20), 20);
    QRect scaled;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        scaled = redBounds(grabDraw(), canvas);
        return scaled.width() > moved.width() + 40
            && std::abs(double(scaled.width()) / scaled.height() - double(moved.width()) / moved.height()) < 0.3;
    }, kWaitMs)) << scaled.x() << "," << scaled.y() << " " << scaled.width() << "x" << scaled.height();
    saveDrawShot(m_draw, QStringLiteral("draw-text-placed.png"));

    click("deformApply");
    ASSERT_TRUE(waitForProperty("currentToolId", 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("layerPanel")->property("rows").toList().size() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect now = redBounds(grabDraw(), canvas);
        return std::abs(now.center().x() - scaled.center().x()) < 4 && std::abs(now.width() - scaled.width()) < 6;
    }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("draw-text-applied.png"));

    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return redBounds(grabDraw(), canvas).isEmpty(); }, kWaitMs));

    // Text typed and left for another tool is there when the tool reopens.
    click("tool_text");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("textPanel") && find("textPanel")->isVisible(); }, kWaitMs));
    click("textInput");
    for (char c : std::string("ab"))
        QTest::keyClick(m_draw, c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !redBounds(grabDraw(), canvas).isEmpty(); }, kWaitMs));
    click("tool_liquefy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("textPanel")->isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return redBounds(grabDraw(), canvas).isEmpty(); }, kWaitMs));
    click("tool_text");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("textPanel") && find("textPanel")->isVisible(); }, kWaitMs));
    EXPECT_EQ(find("textInput")->property("text").toString(), QStringLiteral("ab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !redBounds(grabDraw(), canvas).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(log.messages().filter(QStringLiteral("qrc:/draw/")).isEmpty())
        << log.messages().join('\n').toStdString();
}

// The gradient's stops from the screen: a tap on an end opens its colour
// editor and a colour chosen there recolours the gradient; a tap on the line
// adds a stop; a secondary press on that stop offers to remove it.
TEST_F(DrawScreenTest, GradientStopsAreRecolouredAddedAndRemovedOnTheScreen)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    ASSERT_TRUE(waitForPaperUnderStroke());
    orv::app::PaintCommonManager::instance()->setUseForeColor(true);
    orv::app::PaintCommonManager::instance()->setColor(true, int(0xFFFF0000u));
    click("tool_gradient");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 14; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("gradientType") && find("gradientType")->isVisible(); }, kWaitMs));

    const QPoint from = strokeStart();
    const QPoint to = from + QPoint(240, 0);
    const QPoint middle = from + QPoint(120, 0);
    // The line's band is drawn white over the gradient: its colour is read
    // beside it, where a straight gradient has the same colour.
    const QPoint besideMiddle = middle + QPoint(0, 40);
    const auto colourAt = [&](QPoint p) {
        const QImage shot = grabDraw();
        const qreal dpr = shot.devicePixelRatio();
        return shot.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    };
    const auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    // The editor's swatches can be clicked once its row has laid them out.
    const auto swatchesLaidOut = [&] {
        QQuickItem* first = find("gradientStopColour_0");
        QQuickItem* last = find("gradientStopColour_3");
        return first && last && first->mapToScene(QPointF()) != last->mapToScene(QPointF());
    };
    dragMouse(m_draw, from, to, 24);
    // Black to white, as every new gradient starts.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return qGray(colourAt(from - QPoint(20, 0)).rgb()) < 40 && qGray(colourAt(to + QPoint(20, 0)).rgb()) > 215;
    }, kWaitMs));

    auto* editor = find<QObject>("gradientStopEditor");
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->property("opened").toBool(); }, kWaitMs));
    const int endId = editor->property("stopId").toInt();
    ASSERT_TRUE(QTest::qWaitFor(swatchesLaidOut, kWaitMs));
    click("gradientStopColour_0"); // the brush's colour, red
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRed(colourAt(to + QPoint(20, 0))); }, kWaitMs));
    EXPECT_LT(qGray(colourAt(from - QPoint(20, 0)).rgb()), 40);

    // A tap on the line adds a stop there and opens it; white is chosen.
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return editor->property("opened").toBool() && editor->property("stopId").toInt() != endId;
    }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(swatchesLaidOut, kWaitMs));
    click("gradientStopColour_3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qGray(colourAt(besideMiddle).rgb()) > 215; }, kWaitMs));

    // Its removal is offered on a secondary press and takes it away.
    auto* removal = find<QObject>("gradientStopRemoval");
    ASSERT_NE(removal, nullptr);
    QTest::mouseClick(m_draw, Qt::RightButton, Qt::NoModifier, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removal->property("opened").toBool(); }, kWaitMs));
    EXPECT_FALSE(editor->property("opened").toBool());
    click("gradientStopRemove");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QColor c = colourAt(besideMiddle);
        return c.red() > 90 && c.red() < 170 && c.green() < 40 && c.blue() < 40;
    }, kWaitMs)) << qPrintable(colourAt(besideMiddle).name());
    EXPECT_FALSE(removal->property("opened").toBool());
}

TEST_F(DrawScreenTest, TheCanvasSizeEditorStartsAtTheDraftSizeAndCancels)
{
    ASSERT_NE(openNewDraft(), nullptr);
    click("resizeCanvasButton");
    QQuickItem* bar = find("canvasSizeBar");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWaitMs));
    EXPECT_EQ(find("canvasSizeWidth")->property("value").toInt(), 640);
    EXPECT_EQ(find("canvasSizeHeight")->property("value").toInt(), 480);
    EXPECT_FALSE(find("toolBar")->isEnabled());

    QQuickItem* cancel = nullptr;
    for (QQuickItem* button : bar->findChildren<QQuickItem*>()) {
        if (button->property("text").toString() == QStringLiteral("Cancel"))
            cancel = button;
    }
    click(cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, kWaitMs));
    EXPECT_TRUE(find("toolBar")->isEnabled());
}

constexpr char kEarlyDrawChildFlag[] = "ORV_DRAW_BEFORE_BRUSHES_CHILD";

// Keeps the brush library's first build waiting, as a slow disk keeps it:
// the engine's provider is called through, but the first call off the GUI
// thread (the load) waits for release(). Every other caller waits for that
// first call, as callers wait for the engine's own first build. Lives as
// long as the process, since the provider stays installed.
class BrushLibraryHold {
public:
    static BrushLibraryHold& install()
    {
        static BrushLibraryHold* const hold = new BrushLibraryHold();
        return *hold;
    }

    bool waitUntilReached(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_state);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_reached; });
    }
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_state);
        return m_reached;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_state);
        m_released = true;
        m_changed.notify_all();
    }
    // Lets the load go by itself after the deadline, so that a window
    // stuck waiting for the load fails the test instead of hanging it.
    void releaseAfter(int timeoutMs)
    {
        std::thread([this, timeoutMs] {
            std::unique_lock<std::mutex> lock(m_state);
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_released; })) {
                m_releasedByDeadline = true;
                m_released = true;
                m_changed.notify_all();
            }
        }).detach();
    }
    bool releasedByDeadline()
    {
        std::lock_guard<std::mutex> lock(m_state);
        return m_releasedByDeadline;
    }

private:
    BrushLibraryHold() : m_real(engineServices().brushManager)
    {
        engineServices().brushManager = [this]() -> IOrvBrushManager* { return provide(); };
    }

    IOrvBrushManager* provide()
    {
        std::lock_guard<std::recursive_mutex> first(m_firstCall);
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::unique_lock<std::mutex> lock(m_state);
            if (!m_released) {
                m_reached = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            }
        }
        return m_real ? m_real() : nullptr;
    }

    const std::function<IOrvBrushManager*()> m_real;
    std::recursive_mutex m_firstCall;
    std::mutex m_state;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
    bool m_releasedByDeadline = false;
};

// A drawing window opened while the brush library is still loading: in a
// process of its own, since a library once loaded stays loaded.
class DrawBeforeBrushesTest : public DrawScreenTest {
protected:
    DrawBeforeBrushesTest() { m_loadBrushesFirst = false; }
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kEarlyDrawChildFlag))
            GTEST_SKIP() << "runs only as the child of DrawBeforeBrushes";
        DrawScreenTest::SetUp();
    }
};

TEST_F(DrawBeforeBrushesTest, OpensTheDraftOnceTheBrushesHaveLoadedAndNeverGoesHome)
{
    orv::app::BrushManager* brushes = orv::app::BrushManager::instance();
    ASSERT_FALSE(brushes->isInitBrushCompleted());
    const QString id = newDraftId(QStringLiteral("early"));
    ASSERT_FALSE(id.isEmpty());

    // The load starts as at start-up and stays in progress.
    BrushLibraryHold& hold = BrushLibraryHold::install();
    brushes->initBrushDataAsync();
    ASSERT_TRUE(hold.waitUntilReached(kWaitMs));
    hold.releaseAfter(kWaitMs * 3);

    QQuickWindow* window = openDraw(id);
    ASSERT_NE(window, nullptr);
    // The window answers while the library loads: it shows that it waits,
    // and its keys work.
    QQuickItem* busyCard = find("busyCard");
    ASSERT_NE(busyCard, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return busyCard->isVisible(); }, kWaitMs));
    QQuickItem* busyText = find("busyText");
    ASSERT_NE(busyText, nullptr);
    EXPECT_EQ(busyText->property("text").toString(), QStringLiteral("Loading the brushes…"));
    QQuickItem* tools = find("toolBar");
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, kWaitMs));
    ASSERT_TRUE(pressKey(Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tools->isVisible(); }, kWaitMs));
    ASSERT_TRUE(pressKey(Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, kWaitMs));
    EXPECT_FALSE(hold.releasedByDeadline()) << "the window waited for the brush load";
    EXPECT_FALSE(brushes->isInitBrushCompleted());
    EXPECT_EQ(find("paintView"), nullptr);
    EXPECT_FALSE(window->property("draftOpen").toBool());
    EXPECT_EQ(homeWindow(), nullptr);

    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->isInitBrushCompleted(); }, kWaitMs * 3));
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(busyCard->isVisible());
    EXPECT_EQ(homeWindow(), nullptr);
    EXPECT_NE(find("paintView"), nullptr);
}

// Back while the card says the brushes load: the window goes home at once,
// and the load ending later neither brings it back nor trips over it.
TEST_F(DrawBeforeBrushesTest, BackWhileTheBrushesLoadGoesHomeAndTheLoadThenEndsQuietly)
{
    orv::test::WarningLog log;
    orv::app::BrushManager* brushes = orv::app::BrushManager::instance();
    ASSERT_FALSE(brushes->isInitBrushCompleted());
    const QString id = newDraftId(QStringLiteral("early"));
    ASSERT_FALSE(id.isEmpty());
    BrushLibraryHold& hold = BrushLibraryHold::install();
    brushes->initBrushDataAsync();
    ASSERT_TRUE(hold.waitUntilReached(kWaitMs));
    hold.releaseAfter(kWaitMs * 3);

    ASSERT_NE(openDraw(id), nullptr);
    QQuickItem* busyText = find("busyText");
    ASSERT_NE(busyText, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return find("busyCard")->isVisible() && busyText->property("text").toString() == QStringLiteral("Loading the brushes…");
    }, kWaitMs));
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    EXPECT_FALSE(hold.releasedByDeadline()) << "Back waited for the brush load";
    QObject* home = homeWindow();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("arrivals").toInt(), 1);
    EXPECT_FALSE(brushes->isInitBrushCompleted());

    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->isInitBrushCompleted(); }, kWaitMs * 3));
    auto through = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [through] { *through = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *through; }, kWaitMs));
    EXPECT_EQ(orv::test::callQml(m_harness.get(), "windowOf", {QStringLiteral("/draw")}).value<QObject*>(), nullptr);
    EXPECT_EQ(homeWindow(), home);
    EXPECT_EQ(home->property("arrivals").toInt(), 1);
    EXPECT_EQ(orv::app::PaintCommonManager::instance()->getPaint(), nullptr);

    // The draft opens as usual now.
    ASSERT_NE(openDraw(id), nullptr);
    ASSERT_TRUE(waitForProperty("draftOpen", true));
    EXPECT_TRUE(log.messages().filter(QStringLiteral("qrc:/draw/")).isEmpty())
        << log.messages().join('\n').toStdString();
}

// Runs one case of DrawBeforeBrushesTest in a process of its own.
void runEarlyDrawChild(const char* caseName)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kEarlyDrawChildFlag), QStringLiteral("1"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DrawBeforeBrushesTest.") + QLatin1String(caseName)});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(DrawBeforeBrushes, TheWindowWaitsForTheLibraryAndThenOpensTheDraft)
{
    if (!qEnvironmentVariableIsEmpty(kEarlyDrawChildFlag))
        GTEST_SKIP();
    runEarlyDrawChild("OpensTheDraftOnceTheBrushesHaveLoadedAndNeverGoesHome");
}

TEST(DrawBeforeBrushes, BackWhileTheBrushesLoadGoesHome)
{
    if (!qEnvironmentVariableIsEmpty(kEarlyDrawChildFlag))
        GTEST_SKIP();
    runEarlyDrawChild("BackWhileTheBrushesLoadGoesHomeAndTheLoadThenEndsQuietly");
}

// The notice of a hang: shown when the watchdog raises it, closed with its
// button; the window that is in use lets a hang leave a report.
TEST_F(DrawScreenTest, AHangNoticeShowsAndClosesAndTheActiveWindowEnablesHangReports)
{
    std::vector<bool> dumpSwitches;
    AppInfoSeams seams;
    seams.setHangDumpEnabled = [&](bool on) { dumpSwitches.push_back(on); };
    AppInfo::setSeams(seams);
    struct ResetSeams {
        ~ResetSeams() { AppInfo::setSeams({}); }
    } resetSeams;

    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == m_draw)
            return true;
        m_draw->requestActivate();
        return false;
    }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dumpSwitches.empty() && dumpSwitches.back(); }, kWaitMs));

    QQuickItem* notice = find("drawTips");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    // Raised by a queued call, as the watchdog's thread does.
    QMetaObject::invokeMethod(AppInfo::instance(), [] { AppInfo::instance()->setShowDrawTips(true); },
                              Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, kWaitMs));
    click("drawTipsClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, kWaitMs));
    EXPECT_FALSE(AppInfo::instance()->showDrawTips());
}

// "Don't show again" holds for the rest of the run: at the watchdog's next
// hang report the notice stays hidden. The watchdog runs on a clock of the
// test's, and each hang is the GUI thread held while that clock has moved
// past the hang age.
TEST_F(DrawScreenTest, DontShowAgainKeepsTheHangNoticeAwayAtTheNextHang)
{
    AppInfo* info = AppInfo::instance();
    ASSERT_FALSE(info->drawTipsBlocked());
    struct RestoreWatchdog {
        ~RestoreWatchdog()
        {
            HangWatchdog::stop();
            HangWatchdog::setConfig({});
            AppInfo::instance()->setDrawTipsBlocked(false);
            AppInfo::instance()->setShowDrawTips(false);
        }
    } restore;
    struct Reports {
        std::mutex mutex;
        std::condition_variable changed;
        int hangs = 0;
    };
    auto reports = std::make_shared<Reports>();
    auto clock = std::make_shared<std::atomic<qint64>>(1000000);
    HangWatchdog::Config config;
    config.cycleMs = 20;
    config.clock = [clock] { return clock->load(); };
    config.debuggerAttached = [] { return false; };
    config.probeEngine = [](std::function<void()>, std::function<void()>, QStringList*) { return false; };
    config.recordRenderTime = [](bool) {};
    config.rawLine = [reports](const QByteArray& line) {
        if (!line.startsWith("[HANG DETECTED] Main thread frozen"))
            return;
        std::lock_guard<std::mutex> lock(reports->mutex);
        ++reports->hangs;
        reports->changed.notify_all();
    };
    config.info = [](const QString&) {};
    config.appInfo = info;
    // One hang report. The watchdog reports one hang per run, so each
    // report runs a fresh one.
    const auto hangReported = [&] {
        HangWatchdog::stop();
        HangWatchdog::setConfig(config);
        HangWatchdog::start();
        HangWatchdog::openWatchdog();
        bool reported = false;
        {
            // Nothing on this thread stamps the heartbeat from here until
            // the report: the GUI thread is frozen.
            std::unique_lock<std::mutex> lock(reports->mutex);
            const int before = reports->hangs;
            clock->fetch_add(config.hangAgeMs + 1000);
            reported = reports->changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                                 [&] { return reports->hangs > before; });
        }
        // The thread has ended its loop: whatever it raised is queued now,
        // and done once the queue is through.
        HangWatchdog::stop();
        auto through = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(qApp, [through] { *through = true; }, Qt::QueuedConnection);
        return reported && QTest::qWaitFor([&] { return *through; }, kWaitMs);
    };

    ASSERT_NE(openNewDraft(), nullptr);
    QQuickItem* notice = find("drawTips");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(hangReported());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, kWaitMs));
    click("drawTipsNever");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, kWaitMs));
    EXPECT_TRUE(info->drawTipsBlocked());

    ASSERT_TRUE(hangReported());
    EXPECT_FALSE(info->showDrawTips());
    EXPECT_FALSE(notice->isVisible());
}

// Dark pixels of a grab along a row or a column of window points.
int inkAlongRow(const QImage& shot, int y, int fromX, int toX)
{
    const qreal dpr = shot.devicePixelRatio();
    int ink = 0;
    for (int x = fromX; x <= toX; ++x)
        ink += qGray(shot.pixel(int(x * dpr), int(y * dpr))) < 100 ? 1 : 0;
    return ink;
}
int inkAlongColumn(const QImage& shot, int x, int fromY, int toY)
{
    const qreal dpr = shot.devicePixelRatio();
    int ink = 0;
    for (int y = fromY; y <= toY; ++y)
        ink += qGray(shot.pixel(int(x * dpr), int(y * dpr))) < 100 ? 1 : 0;
    return ink;
}

// The space bar held lends the hand: a drag moves the canvas instead of
// painting. Letting the key go, or the window losing the keyboard while it
// is down, gives the brush back.
TEST_F(DrawScreenTest, HeldSpaceMovesTheCanvasUntilLetGoOrTheWindowLosesTheKeyboard)
{
    ASSERT_NE(openNewDraft(), nullptr);
    constexpr int kMoved = 80;
    ASSERT_TRUE(waitForPaperUnderStroke());
    ASSERT_TRUE(waitForPaperUnderStroke(kMoved));
    orv::app::PaintCommonManager::instance()->setUseForeColor(true);
    orv::app::PaintCommonManager::instance()->setColor(true, int(0xFF000000u));
    const QPoint from = strokeStart();
    // The line's ink along a row near y (the hand moves the canvas by about
    // the drag).
    const auto lineNear = [&](const QImage& shot, int y) {
        int best = 0;
        for (int dy = -8; dy <= 8; ++dy)
            best = std::max(best, inkAlongRow(shot, y + dy, from.x() + 40, from.x() + 200));
        return best;
    };
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineNear(grabDraw(), from.y()) > 120; }, kWaitMs));

    const auto holdSpace = [&] {
        if (!QTest::qWaitFor([&] {
                if (QGuiApplication::focusWindow() == m_draw)
                    return true;
                m_draw->requestActivate();
                return false;
            }, kWaitMs))
            return false;
        QTest::keyPress(m_draw, Qt::Key_Space);
        return true;
    };
    // A drag down from below the line, at x along the line.
    const auto dragDown = [&](int x) {
        dragMouse(m_draw, QPoint(x, from.y() + kMoved + 20), QPoint(x, from.y() + kMoved + 100), 20);
    };
    const auto paintedDown = [&](int x) {
        return inkAlongColumn(grabDraw(), x, from.y() + kMoved + 30, from.y() + kMoved + 90) > 40;
    };

    ASSERT_TRUE(holdSpace());
    dragMouse(m_draw, from + QPoint(120, 40), from + QPoint(120, 40 + kMoved), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        return lineNear(shot, from.y() + kMoved) > 120 && inkAlongRow(shot, from.y(), from.x() + 40, from.x() + 200) < 20;
    }, kWaitMs)) << "the drag did not move the canvas";

    // Let go: the drag paints, and the canvas stays where it is.
    QTest::keyRelease(m_draw, Qt::Key_Space);
    dragDown(from.x() + 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedDown(from.x() + 60); }, kWaitMs)) << "the drag did not paint";
    EXPECT_GT(lineNear(grabDraw(), from.y() + kMoved), 120);

    // Held again, then another window takes the keyboard: the release
    // happens there, and the drag back here paints.
    ASSERT_TRUE(holdSpace());
    click("settingsButton");
    auto* settings = find<QWindow>("settingsWindow");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == settings)
            return true;
        if (settings->isVisible())
            settings->requestActivate();
        return false;
    }, kWaitMs));
    settings->close();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == m_draw)
            return true;
        m_draw->requestActivate();
        return false;
    }, kWaitMs));
    dragDown(from.x() + 180);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedDown(from.x() + 180); }, kWaitMs))
        << "the drag after the window lost the keyboard did not paint";
    EXPECT_GT(lineNear(grabDraw(), from.y() + kMoved), 120);
}

// An open filter panel owns Escape and Return: Escape cancels the filter,
// Return applies it as one step of the history.
TEST_F(DrawScreenTest, AnOpenFilterTakesEscapeToCancelAndReturnToApply)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    orv::app::PaintCommonManager::instance()->setUseForeColor(true);
    orv::app::PaintCommonManager::instance()->setColor(true, int(0xFF000000u));
    auto* layers = orv::app::DraftLayerManager::instance();
    const QImage blank = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
    QQuickItem* panel = find("filterPanel");
    ASSERT_NE(panel, nullptr);
    // Inverted, the black line turns white on the white paper.
    const auto openInvert = [&] {
        click("filtersButton");
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = find("filter_opposition")) && entry->isVisible(); },
                                    kWaitMs));
        click(entry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) < 10; }, kWaitMs));
    };

    ASSERT_NO_FATAL_FAILURE(openInvert());
    ASSERT_TRUE(pressKey(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() && !layers->isBeginFilter(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());

    ASSERT_NO_FATAL_FAILURE(openInvert());
    ASSERT_TRUE(pressKey(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() && !layers->isBeginFilter(); }, kWaitMs));
    EXPECT_LT(changedAlongStroke(blank, grabDraw()), 10);
    // The filter is the last step: undoing it brings the black line back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(blank, grabDraw()) > 100; }, kWaitMs));
}

// Keeps a picture of the window when the run asks for artifacts.
void saveDrawShot(QQuickWindow* window, const QString& name)
{
    const QString artifacts = qEnvironmentVariable("ORV_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && window)
        window->grabWindow().save(artifacts + QLatin1Char('/') + name);
}

// A wheel turn over a point of the window, as a mouse gives it.
void wheelAt(QQuickWindow* window, QPointF at, int angle)
{
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Each turn its own moment, as the pointer gives them.
    static ulong moment = 1;
    moment += 50;
    wheel.setTimestamp(moment);
    QCoreApplication::sendEvent(window, &wheel);
}

// With the brush and colour panels open, the layer list is in view at every
// window size without scrolling or folding anything.
TEST_F(DrawScreenTest, TheLayerListIsInViewAtEveryWindowSizeWithTheDefaultPanels)
{
    ASSERT_NE(openNewDraft(), nullptr);
    const QSize sizes[] = {{1280, 720}, {1440, 900}, {1920, 1080}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        m_draw->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw->size() == size; }, kWaitMs));
        QQuickItem* column = find("panelColumn");
        QQuickItem* list = find("layerList");
        ASSERT_TRUE(column && list);
        ASSERT_TRUE(find("brushSection")->property("expanded").toBool());
        ASSERT_TRUE(find("colourSection")->property("expanded").toBool());
        // Without scrolling anything, the list shows at least two rows and
        // ends inside the window.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QPointF top = list->mapToScene(QPointF(0, 0));
            const QPointF bottom = list->mapToScene(QPointF(0, list->height()));
            return list->isVisible() && list->height() >= 80 && top.y() >= column->mapToScene(QPointF(0, 0)).y()
                && bottom.y() <= m_draw->height() - 8;
        }, kWaitMs)) << "list at " << list->mapToScene(QPointF(0, 0)).y() << " height " << list->height();
        // The picture is of the new size once the window has drawn it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = m_draw->grabWindow();
            return shot.size() == size * shot.devicePixelRatio();
        }, kWaitMs));
        saveDrawShot(m_draw, QStringLiteral("draw-layers-%1x%2.png").arg(size.width()).arg(size.height()));
        // The new canvas's layer row lies inside the list and the window.
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = find("layerRow_0")) && row->isVisible(); }, kWaitMs));
        const QPointF middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        EXPECT_LE(middle.y(), m_draw->height());
        EXPECT_GE(middle.y(), list->mapToScene(QPointF(0, 0)).y());
    }
}

// The wheel over the panels above the layers moves them and leaves the
// layers in place; a layer list longer than its place takes the wheel both
// ways and stays in view meanwhile.
TEST_F(DrawScreenTest, AWheelOverALongLayerListScrollsItBothWaysWhileItStaysInView)
{
    ASSERT_NE(openNewDraft(), nullptr);
    const QSize size(1280, 720);
    m_draw->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw->size() == size; }, kWaitMs));
    QQuickItem* column = find("panelColumn");
    QQuickItem* upper = find("upperPanels");
    QQuickItem* list = find("layerList");
    ASSERT_TRUE(column && upper && list);
    const auto upperY = [&] { return upper->property("contentY").toReal(); };
    const auto listY = [&] { return list->property("contentY").toReal(); };
    // The column has taken its place for the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QPointF corner = column->mapToScene(QPointF(column->width(), column->height()));
        return corner.x() <= size.width() && corner.x() >= size.width() - 40 && corner.y() <= size.height()
            && corner.y() >= size.height() - 40;
    }, kWaitMs));
    const auto listShown = [&] {
        const QPointF top = list->mapToScene(QPointF(0, 0));
        const QPointF bottom = list->mapToScene(QPointF(0, list->height()));
        return list->isVisible() && top.y() >= column->mapToScene(QPointF(0, 0)).y() - 0.5
            && bottom.y() <= column->mapToScene(QPointF(0, column->height())).y() + 0.5;
    };
    ASSERT_TRUE(listShown());

    // The panels above are taller than their place here: the wheel over
    // them moves them, and the layers stay where they are.
    const QPointF overUpper = upper->mapToScene(QPointF(upper->width() / 2, upper->height() / 2));
    const QPointF listTop = list->mapToScene(QPointF(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (upperY() > 0)
            return true;
        wheelAt(m_draw, overUpper, -120);
        return false;
    }, kWaitMs));
    EXPECT_EQ(list->mapToScene(QPointF(0, 0)), listTop);

    // Layers until the list has clearly more rows than room.
    for (int added = 0; list->property("contentHeight").toReal() <= list->height() + 150; ++added) {
        ASSERT_LT(added, 30) << "the list never outgrew its place";
        const int rows = list->property("count").toInt();
        click("layerAddButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() > rows; }, kWaitMs));
    }
    const qreal upperAt = upperY();
    const QPointF overList = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    // Up, down to the list's end, and up to its start again: the list moves
    // each time and the panels above stay.
    const struct {
        const char* name;
        int angle;
        const char* end;
    } turns[] = {{"up", 120, "atYBeginning"}, {"down", -120, "atYEnd"}, {"up again", 120, "atYBeginning"}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.name);
        const qreal from = listY();
        const bool alreadyThere = list->property(turn.end).toBool();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (list->property(turn.end).toBool())
                return true;
            wheelAt(m_draw, overList, turn.angle);
            EXPECT_TRUE(listShown()) << "list content at " << listY();
            return !listShown();
        }, kWaitMs));
        ASSERT_TRUE(listShown());
        EXPECT_EQ(upperY(), upperAt);
        if (!alreadyThere) {
            EXPECT_NE(listY(), from);
        }
    }
}

// Every brush row shows the preview stroke the library draws for it.
TEST_F(DrawScreenTest, BrushRowsShowTheirPreviewStroke)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftPaintManager* paint = orv::app::DraftPaintManager::instance();
    // The pens as the panel opens, then the leaf brushes the lasso fill
    // lists, each row with its sample stroke or leaf.
    for (const char* tool : {"tool_brush", "tool_leaf"}) {
        SCOPED_TRACE(tool);
        const int kind = QByteArray(tool) == "tool_leaf" ? 4 : 1;
        if (kind == 4) {
            click(tool);
            ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == 13; }, kWaitMs));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return find("brushPanel")->property("brushType").toInt() == kind; },
                                    kWaitMs));
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = find("brushRow_0")) && row->isVisible(); }, kWaitMs));
        QQuickItem* thumb = row->findChild<QQuickItem*>(QStringLiteral("brushRowThumb"));
        ASSERT_NE(thumb, nullptr);
        // The stroke is drawn in the text's colour on the row's own: some of
        // the thumbnail's pixels differ clearly from the row's background.
        auto strokeShown = [&] {
            const QImage shot = grabDraw();
            const qreal ratio = shot.devicePixelRatio();
            // Inside the chosen row's frame, before its padding.
            const QPointF corner = row->mapToScene(QPointF(3, 3));
            const QColor ground = shot.pixelColor((corner * ratio).toPoint());
            int marked = 0;
            for (int y = 0; y < int(thumb->height()); y += 2) {
                for (int x = 0; x < int(thumb->width()); x += 2) {
                    const QPointF p = thumb->mapToScene(QPointF(x, y));
                    const QColor seen = shot.pixelColor((p * ratio).toPoint());
                    if (qAbs(qGray(seen.rgb()) - qGray(ground.rgb())) > 40)
                        ++marked;
                }
            }
            return marked >= 10;
        };
        ASSERT_TRUE(QTest::qWaitFor(strokeShown, kWaitMs));
        saveDrawShot(m_draw, kind == 4 ? QStringLiteral("draw-leaf-brush-rows.png")
                                       : QStringLiteral("draw-brush-rows.png"));
    }
}

// The colour panel's eyedropper takes the colour of any point of the
// window: here the canvas paper, which the brush colour then becomes.
TEST_F(DrawScreenTest, TheColourPanelsEyedropperTakesAColourFromTheWindow)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    auto* common = orv::app::PaintCommonManager::instance();
    const bool fore = common->getUseForeColor();
    common->setColor(fore, int(qRgba(20, 30, 200, 255)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QColor::fromRgba(uint(common->getColor(fore))).blue() == 200; },
                                kWaitMs));

    ASSERT_TRUE(bringIntoView(find("colourEyedropperButton")));
    click("colourEyedropperButton");
    auto* dropper = find<QObject>("colourEyedropper");
    ASSERT_NE(dropper, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropper->property("opened").toBool(); }, kWaitMs));
    const QPoint at = strokeStart();
    const QImage before = grabDraw();
    const QColor paper = before.pixelColor((QPointF(at) * before.devicePixelRatio()).toPoint());
    QTest::mouseMove(m_draw, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropper->property("hasSample").toBool(); }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("draw-eyedropper.png"));
    // The loupe shows its ring: the dark outline around it crosses the
    // paper on every side of the pointer.
    auto* loupe = find<QQuickItem>("colourEyedropperLoupe");
    ASSERT_NE(loupe, nullptr);
    const double lens = dropper->property("sample").toMap().value(QStringLiteral("previewSize")).toDouble();
    ASSERT_GT(lens, 10.0);
    EXPECT_GT(loupe->width(), lens);
    const QPointF centre = loupe->mapToScene(QPointF(loupe->width() / 2, loupe->height() / 2));
    const double outline = loupe->width() / 2 - 0.5;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        int dark = 0;
        for (int angle = 0; angle < 360; angle += 30) {
            const double a = angle * M_PI / 180.0;
            bool found = false;
            for (double r = outline - 2; r <= outline + 1 && !found; r += 0.5) {
                const QPoint p = ((centre + QPointF(std::cos(a), std::sin(a)) * r) * shot.devicePixelRatio()).toPoint();
                found = shot.rect().contains(p) && qGray(shot.pixel(p)) < qGray(paper.rgb()) - 40;
            }
            dark += found ? 1 : 0;
        }
        return dark >= 10;
    }, kWaitMs));
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropper->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QColor now = QColor::fromRgba(uint(common->getColor(fore)));
        return qAbs(now.red() - paper.red()) <= 3 && qAbs(now.green() - paper.green()) <= 3
            && qAbs(now.blue() - paper.blue()) <= 3;
    }, kWaitMs)) << paper.name().toStdString();
    // The stroke under the click was not painted: the pick went to the picker.
    EXPECT_FALSE(find("undoButton")->isEnabled());
}

// When the engine can still read the layers of a draft it cannot open, the
// screen offers a rescued copy, makes it, and goes home.
TEST_F(DrawScreenTest, ADraftTheEngineCanRescueOffersACopyThenGoesHome)
{
    ASSERT_NE(openNewDraft(), nullptr);
    orv::app::DraftModel* draft = orv::app::DraftManager::instance()->getDraftById(
        m_draw->property("draftModel").value<orv::app::DraftModel*>()->getId());
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(QDir().mkpath(draft->getPath() + QStringLiteral("/layers")));
    QFile layer(draft->getPath() + QStringLiteral("/layers/rescued"));
    ASSERT_TRUE(layer.open(QIODevice::WriteOnly));
    layer.write(QByteArray(64, 'l'));
    layer.close();
    const int before = int(orv::app::DraftManager::instance()->getRootFolder()->getSubDrafts().size());

    // The engine's answer for a draft whose layers are readable.
    QQuickItem* view = find("paintView");
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "loadDraftCompleted", Q_ARG(bool, false),
                                          Q_ARG(QString, QStringLiteral("The record is damaged.")),
                                          Q_ARG(bool, true), Q_ARG(bool, false), Q_ARG(bool, false)));
    auto* rescue = find<QObject>("rescueDialog");
    ASSERT_NE(rescue, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rescue->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(rescue->property("text").toString().contains(QStringLiteral("The record is damaged.")));
    click("rescueAccept");

    auto* message = find<QObject>("messageDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(int(orv::app::DraftManager::instance()->getRootFolder()->getSubDrafts().size()), before + 1);
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    ASSERT_NE(homeWindow(), nullptr);
}

// Export asks where in a save dialog in the program's colours, named after
// the draft and with a button that says what it does.
TEST_F(DrawScreenTest, ExportAsksWhereInTheProgramsSaveDialog)
{
    ASSERT_NE(openNewDraft(), nullptr);
    click("exportButton");
    QQuickItem* png = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (png = find("export_PNG")) && png->isVisible(); }, kWaitMs));
    click(png);
    auto* dialog = find<QObject>("exportDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(dialog->property("saving").toBool());
    // The import dialog has the same controls: look inside this one.
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QQuickItem* name = findItem(content, QStringLiteral("fileDialogName"));
    QQuickItem* accept = findItem(content, QStringLiteral("fileDialogAccept"));
    ASSERT_TRUE(name && accept);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("sketch.png"));
    EXPECT_EQ(accept->property("text").toString(), QStringLiteral("Export"));
    // The dialog's face is the panels' surface, not the toolkit's white.
    auto* face = dialog->property("background").value<QQuickItem*>();
    ASSERT_NE(face, nullptr);
    const QPointF inside = face->mapToScene(QPointF(face->width() - 6, face->height() / 2));
    const QColor surface = orv::test::callQml(m_harness.get(), "surfaceColour").value<QColor>();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        const QColor seen = shot.pixelColor((inside * shot.devicePixelRatio()).toPoint());
        return qAbs(seen.red() - surface.red()) < 8 && qAbs(seen.green() - surface.green()) < 8
            && qAbs(seen.blue() - surface.blue()) < 8;
    }, kWaitMs)) << surface.name().toStdString();
    saveDrawShot(m_draw, QStringLiteral("draw-export-dialog.png"));

    // Half the size chosen in the dialog's own list, by the pointer.
    auto* scale = qobject_cast<QQuickItem*>(findItem(content, QStringLiteral("exportScale")));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isVisible());
    EXPECT_EQ(scale->property("displayText").toString(), QStringLiteral("100% (640 × 480 px)"));
    click(scale);
    auto* popup = scale->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(list, nullptr);
    QQuickItem* half = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, half), Q_ARG(int, 1));
        return half && half->isVisible() && half->height() > 0;
    }, kWaitMs));
    click(half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(scale->property("displayText").toString(), QStringLiteral("50% (320 × 240 px)"));

    // A name typed and Export pressed: the export runs to that file.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    name->setProperty("text", QStringLiteral("picture"));
    click(accept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("exporting").toBool());
    EXPECT_TRUE(find("progressBar")->isVisible());
    // The picture is written at half the canvas size and the screen says so.
    ASSERT_TRUE(waitForProperty("exporting", false));
    const QString written = filePath(QStringLiteral("picture.png"));
    EXPECT_EQ(QImage(written).size(), QSize(320, 240));
    QProcess identify;
    identify.start(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), written});
    ASSERT_TRUE(identify.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), QStringLiteral("320 240"));
    EXPECT_FALSE(find<QObject>("messageDialog")->property("opened").toBool());
    EXPECT_FALSE(find("busyCard")->isVisible());
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());

    // It says where the picture went, by name and folder, and shows the
    // folder on request, through the system's opener.
    QQuickItem* notice = find("exportNotice");
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, kWaitMs));
    const QString said = find("exportNoticeText")->property("text").toString();
    EXPECT_TRUE(said.contains(QStringLiteral("picture.png"))) << said.toStdString();
    const QString folder = QFileInfo(written).absolutePath();
    EXPECT_TRUE(said.contains(QStringLiteral(" in ") + QDir::toNativeSeparators(folder))) << said.toStdString();
    const QString opened = filePath(QStringLiteral("opened.txt"));
    const QString opener = filePath(QStringLiteral("bin/xdg-open"));
    QDir().mkpath(filePath(QStringLiteral("bin")));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n").toUtf8());
    }
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(filePath(QStringLiteral("bin"))) + ":" + path);
    click("exportNoticeShowFolder");
    const bool shown = QTest::qWaitFor([&] { return QFile::exists(opened); }, kWaitMs);
    qputenv("PATH", path);
    ASSERT_TRUE(shown);
    QFile folderAsked(opened);
    ASSERT_TRUE(folderAsked.open(QIODevice::ReadOnly));
    EXPECT_EQ(QUrl(QString::fromUtf8(folderAsked.readAll())).toLocalFile().toStdString(), folder.toStdString());

    // Closed, then the same export again to the same name: said again.
    click("exportNoticeClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, kWaitMs));
    QMetaObject::invokeMethod(m_draw, "exportTo", Q_ARG(QVariant, written), Q_ARG(QVariant, QStringLiteral("PNG")));
    ASSERT_TRUE(waitForProperty("exporting", false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("draw-export-notice.png"));
}

// The draft package export saves the open draft and writes a package of it
// that a ZIP reader opens: one entry, named by the draft, with the package
// header first.
TEST_F(DrawScreenTest, TheDraftPackageExportWritesAPackageOfTheOpenDraft)
{
    ASSERT_NE(openNewDraft(), nullptr);
    const QString target = filePath(QStringLiteral("sketch.orv"));
    QMetaObject::invokeMethod(m_draw, "exportTo", Q_ARG(QVariant, target), Q_ARG(QVariant, QStringLiteral("ORV")));
    EXPECT_TRUE(m_draw->property("exporting").toBool());
    ASSERT_TRUE(waitForProperty("exporting", false));
    EXPECT_FALSE(find<QObject>("messageDialog")->property("opened").toBool());
    QProcess reader;
    reader.start(orv::test::python3Program(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "names = z.namelist()\n"
                                 "print(len(names), names[0], z.read(names[0])[:8].decode())"),
                  target});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString id = m_draw->property("draftModel").value<QObject*>()->property("id").toString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
              QStringLiteral("1 %1 8E9E23DF").arg(id))
        << reader.readAllStandardError().toStdString();
}

// The export menu offers every format the engine writes, the draft package
// included; the picture formats come with a size choice, the others without.
TEST_F(DrawScreenTest, TheExportMenuOffersThePicturesPdfPsdAndTheDraftPackage)
{
    ASSERT_NE(openNewDraft(), nullptr);
    struct Case {
        const char* item;
        const char* name;
        bool sized;
    };
    const Case cases[] = {
        {"export_PNG", "sketch.png", true}, {"export_JPG", "sketch.jpg", true},
        {"export_TIFF", "sketch.tiff", true}, {"export_PDF", "sketch.pdf", false},
        {"export_PSD", "sketch.psd", false}, {"export_ORV", "sketch.orv", false},
    };
    auto* dialog = find<QObject>("exportDialog");
    ASSERT_NE(dialog, nullptr);
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        click("exportButton");
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = find(c.item)) && entry->isVisible(); }, kWaitMs));
        click(entry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
        EXPECT_EQ(findItem(content, QStringLiteral("fileDialogName"))->property("text").toString(),
                  QLatin1String(c.name));
        QQuickItem* scale = findItem(content, QStringLiteral("exportScale"));
        EXPECT_EQ(scale != nullptr && scale->isVisible(), c.sized);
        click(qobject_cast<QQuickItem*>(findItem(content, QStringLiteral("fileDialogCancel"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    }
}

// The export menu of a still draft: the rows that need frames look greyed
// beside the ones that act, and say what they are for.
TEST_F(DrawScreenTest, TheExportMenuGreysTheAnimationRowsOfAStillDraftAndSaysWhy)
{
    ASSERT_NE(openNewDraft(), nullptr);
    click("exportButton");
    QQuickItem* png = nullptr;
    QQuickItem* gif = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        png = find("export_PNG");
        gif = find("export_GIF");
        return png && gif && png->isVisible() && gif->isVisible() && png->property("opacity").toReal() == 1.0;
    }, kWaitMs));
    EXPECT_FALSE(gif->isEnabled());
    EXPECT_TRUE(gif->property("text").toString().contains(QStringLiteral("for animations")));
    // The brightest pixel of a row's text: an enabled row's is the theme's
    // text colour, a greyed one's far darker in the dark theme.
    const auto brightest = [&](QQuickItem* row) {
        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(shot = m_draw->grabWindow()).isNull(); }, kWaitMs));
        const QRect area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).toRect();
        int best = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.rect().contains(x, y))
                    best = std::max(best, qGray(shot.pixel(x, y)));
        return best;
    };
    const int shown = brightest(png);
    const int greyed = brightest(gif);
    EXPECT_GT(shown, 200);
    EXPECT_LT(greyed, shown - 80) << "the row that cannot act looks like one that can";
}

// The flip button mirrors the canvas: a stroke above the middle shows below it.
TEST_F(DrawScreenTest, TheFlipButtonMirrorsTheCanvas)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(readyToInkBlack());
    constexpr int kAbove = -100;
    ASSERT_TRUE(waitForPaperUnderStroke(kAbove));
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage paper = grabDraw();
    stroke(kAbove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(paper, grabDraw(), kAbove) > 100; }, kWaitMs));

    // Where the stroke's row lands once mirrored about the middle of the paper.
    const qreal dpr = paper.devicePixelRatio();
    const int column = int((strokeStart().x() + 120) * dpr);
    int top = int(m_draw->height() / 2 * dpr), bottom = top;
    while (top > 0 && qGray(paper.pixel(column, top - 1)) > 240)
        --top;
    while (bottom + 1 < paper.height() && qGray(paper.pixel(column, bottom + 1)) > 240)
        ++bottom;
    const int strokeRow = strokeStart(kAbove).y();
    const int mirroredDy = int(std::lround((top + bottom) / dpr)) - strokeRow - m_draw->height() / 2;
    ASSERT_TRUE(waitForPaperUnderStroke(mirroredDy));
    EXPECT_EQ(changedAlongStroke(paper, grabDraw(), mirroredDy), 0);

    click("flipVerticalButton");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        return changedAlongStroke(paper, shot, mirroredDy) > 100 && changedAlongStroke(paper, shot, kAbove) == 0;
    }, kWaitMs));
    // The flip is one step of the history: undo brings the stroke back up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        return changedAlongStroke(paper, shot, kAbove) > 100 && changedAlongStroke(paper, shot, mirroredDy) == 0;
    }, kWaitMs));
}


// Holding the brush size slider shows the brush's size on the canvas until
// it is let go.
TEST_F(DrawScreenTest, HoldingTheSizeSliderPreviewsTheBrushOnTheCanvas)
{
    ASSERT_NE(openNewDraft(), nullptr);
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_NE(view, nullptr);
    QQuickItem* slider = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        slider = find("brushSizeSlider");
        return slider && slider->isVisible() && slider->isEnabled();
    }, kWaitMs));
    auto* track = slider->property("slider").value<QQuickItem*>();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(bringIntoView(track));
    const QPoint at = track->mapToScene(QPointF(track->width() / 2, track->height() / 2)).toPoint();
    EXPECT_FALSE(view->previewBrushCursor.load());
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->previewBrushCursor.load(); }, kWaitMs));
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->previewBrushCursor.load(); }, kWaitMs));
}

// The reference panel's "Add images" opens the program's own file dialog,
// in the panels' colours, and the pictures chosen there join the board.
TEST_F(DrawScreenTest, ReferenceImagesAreChosenInTheProgramsFileDialog)
{
    ASSERT_NE(openNewDraft(), nullptr);
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(filePath(QStringLiteral("red.png"))));
    QQuickItem* section = find("referenceSection");
    ASSERT_NE(section, nullptr);
    QQuickItem* header = section->findChild<QQuickItem*>(QStringLiteral("sectionHeader"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(bringIntoView(header));
    click(header);
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->property("expanded").toBool(); }, kWaitMs));
    QQuickItem* add = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (add = find("referenceAddButton")) != nullptr; }, kWaitMs));
    ASSERT_TRUE(bringIntoView(add));
    click(add);

    auto* dialog = find<QObject>("referenceImagesDialog");
    ASSERT_NE(dialog, nullptr) << "the panel's dialog is not the program's own";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    auto* face = dialog->property("background").value<QQuickItem*>();
    ASSERT_NE(face, nullptr);
    const QPointF inside = face->mapToScene(QPointF(face->width() - 6, face->height() / 2));
    const QColor surface = orv::test::callQml(m_harness.get(), "surfaceColour").value<QColor>();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = grabDraw();
        const QColor seen = shot.pixelColor((inside * shot.devicePixelRatio()).toPoint());
        return qAbs(seen.red() - surface.red()) < 8 && qAbs(seen.green() - surface.green()) < 8
            && qAbs(seen.blue() - surface.blue()) < 8;
    }, kWaitMs)) << surface.name().toStdString();
    saveDrawShot(m_draw, QStringLiteral("draw-reference-dialog.png"));

    // The picture chosen and added: the board counts it.
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entry = findItem(content, QStringLiteral("fileDialogEntry_red.png"));
        return entry && entry->isVisible() && entry->width() > 0;
    }, kWaitMs));
    click(entry);
    QQuickItem* accept = findItem(content, QStringLiteral("fileDialogAccept"));
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->property("text").toString(), QStringLiteral("Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accept->isEnabled(); }, kWaitMs));
    click(accept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    QQuickItem* panel = find("referencePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("imageCount").toInt() == 1; }, kWaitMs));
}

// The brush panel's import takes a Photoshop brush file through the
// program's file dialog: its set becomes a package of its own, shown at
// once, and the toast says how many brushes came in.
TEST_F(DrawScreenTest, APhotoshopBrushFileImportsFromTheBrushPanelIntoAPackageOfItsOwn)
{
    namespace abr = orv::test::abr;
    ASSERT_NE(openNewDraft(), nullptr);
    abr::V6File f;
    f.tips.push_back({"tip-disc", abr::discAlpha(24, 24), 8, false});
    f.descriptor = abr::presetList({abr::preset(QStringLiteral("Round Ink"), abr::sampledTip("tip-disc", 24, 20)),
                                    abr::preset(QStringLiteral("Soft"), abr::computedTip(30, 40, 15))});
    f.hasHierarchy = true;
    f.groups = {{QStringLiteral("Inks"), {QStringLiteral("Round Ink"), QStringLiteral("Soft")}}};
    ASSERT_TRUE(abr::writeFile(filePath(QStringLiteral("inks.abr")), abr::v6File(f).bytes));

    QQuickItem* panel = find("brushPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("ready").toBool(); }, kWaitMs));
    QQuickItem* button = find("brushImportButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible() && button->isEnabled(); }, kWaitMs));
    click(button);

    auto* dialog = find<QObject>("brushImportDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entry = findItem(content, QStringLiteral("fileDialogEntry_inks.abr"));
        return entry && entry->isVisible() && entry->width() > 0;
    }, kWaitMs));
    click(entry);
    QQuickItem* accept = findItem(content, QStringLiteral("fileDialogAccept"));
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accept->isEnabled(); }, kWaitMs));
    click(accept);

    QQuickItem* toast = find("toast");
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->isVisible(); }, kWaitMs));
    EXPECT_EQ(toast->property("text").toString(), QStringLiteral("2 brushes imported."));
    saveDrawShot(m_draw, QStringLiteral("draw-brush-import.png"));
    // The new package is the one shown, with both brushes as rows.
    const QVariantList packages = panel->property("packages").toList();
    const QString shown = panel->property("packageId").toString();
    QString shownName;
    for (const QVariant& p : packages) {
        auto* pkg = p.value<QObject*>();
        if (pkg && pkg->property("id").toString() == shown)
            shownName = pkg->property("name").toString();
    }
    EXPECT_EQ(shownName, QStringLiteral("Inks"));
    EXPECT_EQ(panel->property("brushes").toList().size(), 2);
    EXPECT_NE(find("brushRow_1"), nullptr);
}

} // namespace

namespace {

// Problems the screens' own files logged: QML warnings, binding loops and
// missing resources, whatever the engine said meanwhile.
QStringList screenProblems(const orv::test::WarningLog& log)
{
    QStringList found;
    for (const QString& line : log.messages()) {
        if (line.contains(QStringLiteral("qrc:/")) || line.contains(QStringLiteral(".qml"), Qt::CaseInsensitive)
            || line.contains(QStringLiteral("Binding loop"), Qt::CaseInsensitive))
            found << line;
    }
    return found;
}

// The clips of a track as the engine holds them: start -> span.
QMap<int, int> engineClips(const QString& trackId)
{
    QMap<int, int> clips;
    if (OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint()) {
        for (const OrvAnimFrame& f : view->animGetTrackFrames(trackId))
            clips.insert(f.startFrame, f.frameSpan);
    }
    return clips;
}

// The frames `gifsicle --info` counts in a GIF; -1 when it cannot read it.
int gifFrameCount(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("/usr/bin/gifsicle"), {QStringLiteral("--info"), path});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    return int(text.count(QStringLiteral("+ image #")));
}

class AnimationScreenTest : public DrawScreenTest {
protected:
    QString newAnimDraftId(const QString& title)
    {
        orv::app::NewDraftParamsModel params;
        params.setTitle(title);
        params.setWidth(320);
        params.setHeight(240);
        params.setIsAnimDraft(true);
        params.setAnimFrameRate(12);
        params.setAnimTimeSec(10);
        orv::app::DraftModel* draft = orv::app::DraftManager::instance()->createDraft(&params, nullptr);
        return draft ? draft->getId() : QString();
    }

    // Opens a new animation draft and waits for its timeline's first track.
    QQuickItem* openAnimDraft()
    {
        const QString id = newAnimDraftId(QStringLiteral("walk"));
        EXPECT_FALSE(id.isEmpty());
        if (!openDraw(id) || !QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool(); }, kWaitMs))
            return nullptr;
        QQuickItem* panel = nullptr;
        if (!QTest::qWaitFor([&] { return (panel = find("timelinePanel")) && panel->isVisible() && trackCount() > 0; },
                             kWaitMs))
            return nullptr;
        return panel;
    }

    QObject* tracks() const { return find<QObject>("timelineTracks"); }
    int trackCount() const
    {
        QObject* list = tracks();
        return list ? list->property("count").toInt() : 0;
    }
    QObject* track(int row) const
    {
        QObject* result = nullptr;
        QMetaObject::invokeMethod(tracks(), "get", Q_RETURN_ARG(QObject*, result), Q_ARG(QJSValue, QJSValue(row)));
        return result;
    }
    QString trackId(int row) const
    {
        QObject* t = track(row);
        return t ? t->property("trackId").toString() : QString();
    }
    // The clips the panel shows on a row: start -> span in cells.
    QMap<int, int> shownClips(int row) const
    {
        QMap<int, int> clips;
        const QString prefix = QStringLiteral("timelineClip_%1_").arg(row);
        const int cell = find("timelinePanel")->property("cellWidth").toInt();
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(prefix))
                clips.insert(item->objectName().mid(prefix.size()).toInt(), int(std::lround((item->width() + 1) / cell)));
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(find("timelinePanel"));
        return clips;
    }
    bool clickWhenEnabled(const char* name)
    {
        QQuickItem* item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = find(name)) && item->isVisible() && item->isEnabled(); }, kWaitMs))
            return false;
        click(item);
        return true;
    }
    // The anim draft has a second one-frame clip after the first.
    bool addSecondFrame()
    {
        const QString id = trackId(0);
        const int before = engineClips(id).size();
        if (!clickWhenEnabled("timelineAddFrame"))
            return false;
        return QTest::qWaitFor([&] { return engineClips(id).size() == before + 1 && shownClips(0) == engineClips(id); },
                               kWaitMs);
    }
    // A second of a tone made by ffmpeg, imported through the timeline's
    // sound dialog as a person picks it.
    void importTone()
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"),
                                                filePath(QStringLiteral("tone.wav"))});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

        ASSERT_TRUE(clickWhenEnabled("timelineImportSound"));
        auto* dialog = find<QObject>("timelineSoundDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            entry = findItem(content, QStringLiteral("fileDialogEntry_tone.wav"));
            return entry && entry->isVisible() && entry->width() > 0;
        }, kWaitMs));
        click(entry);
        click(findItem(content, QStringLiteral("fileDialogAccept")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    }
    // The item of a clip, a cell or a control; null while there is none.
    QQuickItem* item(const QString& name) const { return find(name.toLatin1().constData()); }
    QQuickItem* clipItem(int row, int start) const { return item(QStringLiteral("timelineClip_%1_%2").arg(row).arg(start)); }
    int cellWidth() const { return find("timelinePanel")->property("cellWidth").toInt(); }
    int rowHeight() const { return find("timelinePanel")->property("rowHeight").toInt(); }
    // The row that shows a track.
    int rowOf(const QString& id) const
    {
        for (int row = 0; row < trackCount(); ++row)
            if (trackId(row) == id)
                return row;
        return -1;
    }
    // A press at a point, moves in small steps by an offset as a hand
    // gives them, and the release there.
    void dragBy(const QPoint& from, const QPoint& by)
    {
        QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 4);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_draw, from + by * i / steps);
        QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, from + by);
    }
    // A number typed into a spin box over what it shows, as a person does.
    void typeInto(QQuickItem* spin, int value)
    {
        ASSERT_NE(spin, nullptr);
        click(spin);
        QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QString::number(value))
            QTest::keyClick(m_draw, Qt::Key(Qt::Key_0 + c.digitValue()));
        QTest::keyClick(m_draw, Qt::Key_Return);
    }
    // A click that makes the frame under it the active one.
    bool activateCell(int row, int frame)
    {
        QQuickItem* cell = item(QStringLiteral("timelineCell_%1_%2").arg(row).arg(frame));
        if (!cell)
            return false;
        click(cell);
        auto* m = orv::app::AnimTrackManager::instance();
        return QTest::qWaitFor([&] { return m->activeFrameIndex() == frame && m->activeTrackId() == trackId(row); },
                               kWaitMs);
    }
    // Picks an entry of the play count list: 0 loops, 1 once, 2 back and forth.
    bool choosePlayCount(int index)
    {
        QQuickItem* loop = find("timelineLoop");
        if (!loop)
            return false;
        click(loop);
        auto* popup = loop->property("popup").value<QObject*>();
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs))
            return false;
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        if (!QTest::qWaitFor([&] {
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
                return entry && entry->isVisible() && entry->height() > 0;
            }, kWaitMs))
            return false;
        click(entry);
        return QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, kWaitMs);
    }
    // A sound of some seconds made by ffmpeg, chosen in the timeline's file
    // dialog; true once its clip is on the first track.
    bool importSound(const QString& name, int seconds)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), filePath(name)});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return false;
        const QString id = trackId(0);
        const int before = engineClips(id).size();
        if (!clickWhenEnabled("timelineImportSound"))
            return false;
        auto* dialog = find<QObject>("timelineSoundDialog");
        if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs))
            return false;
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
        QQuickItem* entry = nullptr;
        if (!QTest::qWaitFor([&] {
                entry = findItem(content, QStringLiteral("fileDialogEntry_") + name);
                return entry && entry->isVisible() && entry->width() > 0;
            }, kWaitMs))
            return false;
        click(entry);
        click(findItem(content, QStringLiteral("fileDialogAccept")));
        return QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs)
            && QTest::qWaitFor([&] { return engineClips(id).size() == before + 1 && shownClips(0) == engineClips(id); },
                               kWaitMs);
    }
    // The frames the engine reported while a play ran, one entry a report.
    static QList<int> playedFrames(const QSignalSpy& played)
    {
        QList<int> frames;
        for (const QList<QVariant>& call : played)
            frames << call.at(1).toInt();
        return frames;
    }
    OrvPaint* paint() const { return orv::app::PaintCommonManager::instance()->getPaint(); }
    OrvGLView* glView() const { return dynamic_cast<OrvGLView*>(paint()); }
};

TEST_F(AnimationScreenTest, TheTimelineShowsTheEnginesTracksAndFrames)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(addSecondFrame());
    // Every track of the engine is a row whose cells are its clips.
    for (int row = 0; row < trackCount(); ++row) {
        SCOPED_TRACE(row);
        const QString id = trackId(row);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(shownClips(row), engineClips(id));
        EXPECT_FALSE(find(QStringLiteral("trackName_%1").arg(row).toLatin1().constData())->property("text").toString().isEmpty());
    }
    // Empty positions after the clips are drawn as cells too.
    const int firstEmpty = engineClips(trackId(0)).lastKey() + 1;
    EXPECT_NE(find(QStringLiteral("timelineCell_0_%1").arg(firstEmpty + 2).toLatin1().constData()), nullptr);
    // An image clip shows its thumbnail once the engine has drawn it.
    // The cells are remade on each report of the engine: look again each time.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* thumb = find("timelineThumb_0_0");
        auto* image = thumb ? thumb->property("item").value<QQuickItem*>() : nullptr;
        return image && !image->property("source").value<QImage>().isNull();
    }, kWaitMs));

    // A click on the second cell makes it the active frame, marked.
    click("timelineClip_0_1");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return orv::app::AnimTrackManager::instance()->activeFrameIndex() == 1
            && find("timelineClip_0_1")->property("active").toBool();
    }, kWaitMs));
    EXPECT_FALSE(find("timelineClip_0_0")->property("active").toBool());
    saveDrawShot(m_draw, QStringLiteral("timeline-tracks.png"));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

TEST_F(AnimationScreenTest, AddFrameAndAddTrackButtonsAddCellsAndRows)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    const QString id = trackId(0);
    const QMap<int, int> before = engineClips(id);
    ASSERT_TRUE(clickWhenEnabled("timelineAddFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == before.size() + 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
    // The new cell's frame is the active one.
    const int added = engineClips(id).lastKey();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* cell = find(QStringLiteral("timelineClip_0_%1").arg(added).toLatin1().constData());
        return cell && cell->property("active").toBool();
    }, kWaitMs));

    const int rows = trackCount();
    ASSERT_TRUE(clickWhenEnabled("timelineAddTrack"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackCount() == rows + 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("timelineTrack_%1").arg(rows).toLatin1().constData()); },
                                kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

TEST_F(AnimationScreenTest, DraggingAFramesRightEdgeHoldsItLonger)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    const QString id = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).contains(0); }, kWaitMs));
    const int span = engineClips(id).value(0);
    const int cell = panel->property("cellWidth").toInt();
    QQuickItem* clip = find("timelineClip_0_0");
    ASSERT_NE(clip, nullptr);
    // From the edge, two cells to the right, in small steps as a hand moves.
    const QPoint from = clip->mapToScene(QPointF(clip->width(), clip->height() / 2)).toPoint();
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
    for (int dx = 4; dx <= cell * 2; dx += 4)
        QTest::mouseMove(m_draw, from + QPoint(dx, 0));
    // The clips are rebuilt while the edge moves; the drag goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0).value(0) == span + 2; }, kWaitMs));
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, from + QPoint(cell * 2, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).value(0) == span + 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
    // The stretch is one step of the history.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).value(0) == span; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

TEST_F(AnimationScreenTest, PlayTogglesAndTheHeadFollowsThePlayedFrames)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(addSecondFrame());
    auto* manager = orv::app::AnimTrackManager::instance();
    QSignalSpy played(manager, SIGNAL(animPlay(float,int)));
    QQuickItem* head = find("playHead");
    ASSERT_NE(head, nullptr);
    QSet<int> seen;
    // Ends with the test, before the window goes.
    QObject watching;
    QObject::connect(head, &QQuickItem::xChanged, &watching, [&] { seen.insert(int(head->x())); });
    ASSERT_TRUE(clickWhenEnabled("timelinePlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->property("playing").toBool(); }, kWaitMs));
    EXPECT_TRUE(find("timelinePlay")->property("checked").toBool());
    // Both frames are played, and the head stands on each in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QSet<int> frames;
        for (const QList<QVariant>& call : played)
            frames.insert(call.at(1).toInt());
        return frames.contains(0) && frames.contains(1) && seen.size() >= 2;
    }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("timeline-playing.png"));
    click("timelinePlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->property("playing").toBool(); }, kWaitMs));
    EXPECT_FALSE(find("timelinePlay")->property("checked").toBool());

    // The head dragged along the ruler makes each frame under it active.
    QQuickItem* ruler = find("timelineRuler");
    ASSERT_NE(ruler, nullptr);
    const int cell = panel->property("cellWidth").toInt();
    const QPoint start = ruler->mapToScene(QPointF(cell / 2, ruler->height() / 2)).toPoint();
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->property("activeFrameIndex").toInt() == 0; }, kWaitMs));
    for (int dx = 4; dx <= cell; dx += 4)
        QTest::mouseMove(m_draw, start + QPoint(dx, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->property("activeFrameIndex").toInt() == 1; }, kWaitMs));
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, start + QPoint(cell, 0));
    const QPointF centre = head->mapToItem(ruler, QPointF(head->width() / 2, 0));
    EXPECT_NEAR(centre.x(), cell * 1.5, 2.0);
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A long timeline scrolls end to end while the watchdog sees the window
// answer throughout, and only the cells in view hold a thumbnail item.
TEST_F(AnimationScreenTest, ATwoHundredFrameTimelineScrollsWithoutAHang)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    const QString id = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 1; }, kWaitMs));
    OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint();
    ASSERT_NE(view, nullptr);
    // Copies of the clips pasted after the last one, doubling the track
    // until it holds 200: eight edits where one new frame at a time made
    // the track report, and its clips be made again, two hundred times.
    for (int have = 1; have < 200; have *= 2) {
        const QMap<int, int> clips = engineClips(id);
        ASSERT_EQ(clips.size(), have);
        QList<OrvAnimFrame> batch;
        for (auto it = clips.cbegin(); it != clips.cend() && batch.size() < 200 - have; ++it)
            batch.append({id, it.key(), it.value(), false, QString()});
        view->animCopyAndPasteFrame(batch, id, clips.lastKey() + clips.last() - 1);
        const int want = have + int(batch.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == want; }, 120000)) << have;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 200; }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0).size() == 200; }, 120000));
    // The draft as it would open: its edits reported and every picture drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject* clips = track(0) ? track(0)->property("frames").value<QObject*>() : nullptr;
        if (!clips || clips->property("count").toInt() != 200)
            return false;
        for (int i = 0; i < 200; ++i) {
            QObject* clip = nullptr;
            QMetaObject::invokeMethod(clips, "get", Q_RETURN_ARG(QObject*, clip), Q_ARG(QJSValue, QJSValue(i)));
            if (!clip || clip->property("thumb").value<QImage>().isNull())
                return false;
        }
        return true;
    }, 120000));

    struct RestoreWatchdog {
        ~RestoreWatchdog()
        {
            HangWatchdog::stop();
            HangWatchdog::setConfig({});
            AppInfo::instance()->setShowDrawTips(false);
        }
    } restore;
    auto hangs = std::make_shared<std::atomic<int>>(0);
    HangWatchdog::Config config;
    // The program's own hang age; only the watch runs more often.
    config.cycleMs = 50;
    config.feedIntervalMs = 100;
    config.debuggerAttached = [] { return false; };
    config.probeEngine = [](std::function<void()>, std::function<void()>, QStringList*) { return false; };
    config.recordRenderTime = [](bool) {};
    config.rawLine = [hangs](const QByteArray& line) {
        if (line.startsWith("[HANG DETECTED]"))
            ++*hangs;
    };
    config.info = [](const QString&) {};
    HangWatchdog::stop();
    HangWatchdog::setConfig(config);
    HangWatchdog::start();
    HangWatchdog::openWatchdog();

    QQuickItem* rows = find("timelineTrackList");
    ASSERT_NE(rows, nullptr);
    const QPointF at = rows->mapToScene(QPointF(rows->width() * 0.7, panel->property("rowHeight").toReal() / 2));
    // Far enough that the last frame is in the middle of the view; the axis
    // goes on past it with empty positions.
    const qreal end = 199 * panel->property("cellWidth").toReal() - panel->property("cellsWidth").toReal() / 2;
    ASSERT_GT(panel->property("maxScrollX").toReal(), end);
    int loadedMost = 0;
    const auto loadedThumbs = [&] {
        int loaded = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QStringLiteral("timelineThumb_")) && item->property("item").value<QObject*>())
                ++loaded;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(panel);
        return loaded;
    };
    // Frames the window has drawn, counted on this thread.
    int drawn = 0;
    QObject watching;
    QObject::connect(m_draw, &QQuickWindow::frameSwapped, &watching, [&] { ++drawn; }, Qt::QueuedConnection);
    // Turn after turn of the wheel with Shift, as a mouse gives them, each
    // taken and drawn before the next: the event loop runs between turns as
    // it does between a hand's, so the watchdog times each turn, not the
    // whole scroll.
    while (panel->property("scrollX").toReal() < end) {
        const qreal before = panel->property("scrollX").toReal();
        const int drawnBefore = drawn;
        QWheelEvent wheel(at, m_draw->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_draw, &wheel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("scrollX").toReal() > before; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn > drawnBefore; }, kWaitMs));
        loadedMost = std::max(loadedMost, loadedThumbs());
    }
    // The last frame's picture shows once it is in view.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* thumb = find("timelineThumb_0_199");
        auto* image = thumb ? thumb->property("item").value<QQuickItem*>() : nullptr;
        return image && !image->property("source").value<QImage>().isNull();
    }, 120000));
    HangWatchdog::stop();
    EXPECT_EQ(hangs->load(), 0);
    EXPECT_FALSE(AppInfo::instance()->showDrawTips());
    EXPECT_LE(loadedMost, panel->property("visibleFrames").toInt() + 1);
    saveDrawShot(m_draw, QStringLiteral("timeline-200-frames-end.png"));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A sound chosen in the program's file dialog lands after the active frame
// as a clip drawn as its waveform; its volume is set from the bar, and undo
// takes the clip away again.
TEST_F(AnimationScreenTest, AnImportedSoundShowsItsWaveformAndUndoRemovesIt)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    const QString id = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 1; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(importTone());

    // The sound clip follows the first frame, a second long at 12 frames a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
    EXPECT_NEAR(engineClips(id).value(1), 12, 1);
    QQuickItem* wave = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wave = find("timelineWave_0_1");
        return wave && wave->property("bars").toInt() > 0;
    }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("timeline-sound.png"));

    click("timelineClip_0_1");
    QQuickItem* volume = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (volume = find("timelineVolume")) && volume->isEnabled(); }, kWaitMs));
    EXPECT_FLOAT_EQ(volume->property("value").toFloat(), 1.0f);

    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("timelineClip_0_1") == nullptr; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// While a sound clip is the active one there is no frame to draw into: the
// layer panel says so and shows no rows to edit, before and after the draft
// is saved and opened again; choosing a frame brings its layers back.
TEST_F(AnimationScreenTest, TheLayerPanelSaysASoundIsChosenAndShowsNoRowsUntilAFrameIs)
{
    orv::test::WarningLog log;
    const QString id = newAnimDraftId(QStringLiteral("sound layers"));
    ASSERT_FALSE(id.isEmpty());
    const auto openAgain = [&] {
        if (!openDraw(id) || !QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool(); }, kWaitMs))
            return false;
        QQuickItem* panel = nullptr;
        return QTest::qWaitFor([&] { return (panel = find("timelinePanel")) && panel->isVisible() && trackCount() > 0; },
                               kWaitMs);
    };
    const auto rows = [&] {
        QQuickItem* layers = find("layerPanel");
        return layers ? int(layers->property("rows").toList().size()) : -1;
    };
    const auto noteShows = [&](const QString& text) {
        QQuickItem* note = find("layerPanelNote");
        return note && note->isVisible() && note->property("text").toString() == text;
    };
    const QString soundText = QStringLiteral("A sound is chosen on the timeline. Choose a frame to see its layers.");
    const auto soundShown = [&] {
        QQuickItem* add = find("layerAddButton");
        QQuickItem* group = find("layerGroupButton");
        return rows() == 0 && noteShows(soundText) && !orv::app::DraftLayerManager::instance()->activeItem() && add
               && !add->isEnabled() && group && !group->isEnabled();
    };
    const auto frameShown = [&] {
        QQuickItem* note = find("layerPanelNote");
        QQuickItem* add = find("layerAddButton");
        return rows() == 1 && note && !note->isVisible() && add && add->isEnabled();
    };

    ASSERT_TRUE(openAgain());
    const QString track = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(track).size() == 1; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(importTone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(track).size() == 2 && shownClips(0) == engineClips(track); },
                                kWaitMs));

    click("timelineClip_0_0");
    ASSERT_TRUE(QTest::qWaitFor(frameShown, kWaitMs));
    click("timelineClip_0_1");
    EXPECT_TRUE(QTest::qWaitFor(soundShown, kWaitMs)) << "rows: " << rows();
    click("timelineClip_0_0");
    EXPECT_TRUE(QTest::qWaitFor(frameShown, kWaitMs)) << "rows: " << rows();
    click("timelineClip_0_1");
    ASSERT_TRUE(QTest::qWaitFor(soundShown, kWaitMs)) << "rows: " << rows();

    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    ASSERT_TRUE(openAgain());
    EXPECT_TRUE(QTest::qWaitFor(soundShown, kWaitMs)) << "after opening again, rows: " << rows();
    saveDrawShot(m_draw, QStringLiteral("layers-sound-chosen.png"));
    EXPECT_FALSE(noteShows(QStringLiteral("No layers to show. Open a canvas to see its layers here.")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("timelineClip_0_0") != nullptr; }, kWaitMs));
    click("timelineClip_0_0");
    EXPECT_TRUE(QTest::qWaitFor(frameShown, kWaitMs)) << "after opening again, rows: " << rows();
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The onion skin button, its before count and the loop choice reach the
// drawing settings the engine reads, and the frame rate reaches the engine.
TEST_F(AnimationScreenTest, OnionSkinLoopAndFrameRateReachTheSettingsAndTheEngine)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    auto* settings = orv::app::CommonSettingManager::instance();
    QQuickItem* onion = find("timelineOnion");
    ASSERT_NE(onion, nullptr);
    const bool was = settings->onionSkinEnable();
    EXPECT_EQ(onion->property("checked").toBool(), was);
    click(onion);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->onionSkinEnable() == !was; }, kWaitMs));
    if (!settings->onionSkinEnable()) {
        click(onion);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settings->onionSkinEnable(); }, kWaitMs));
    }
    // One more frame before, by the spin box's up arrow key in the onion
    // skin's options.
    const int before = settings->onionSkinBeforeCount();
    ASSERT_TRUE(clickWhenEnabled("timelineOnionOptions"));
    auto* options = find<QObject>("timelineOnionPopup");
    ASSERT_TRUE(options && QTest::qWaitFor([&] { return options->property("opened").toBool(); }, kWaitMs));
    QQuickItem* beforeBox = findItem(options->property("contentItem").value<QQuickItem*>(), "timelineOnionBefore");
    ASSERT_NE(beforeBox, nullptr);
    click(beforeBox);
    QTest::keyClick(m_draw, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->onionSkinBeforeCount() == before + 1; }, kWaitMs));
    QTest::keyClick(m_draw, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !options->property("opened").toBool(); }, kWaitMs));

    // "Once" from the loop list.
    QQuickItem* loop = find("timelineLoop");
    ASSERT_NE(loop, nullptr);
    click(loop);
    auto* popup = loop->property("popup").value<QObject*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* once = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, once), Q_ARG(int, 1));
        return once && once->isVisible() && once->height() > 0;
    }, kWaitMs));
    click(once);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->animPlayCount() == 1; }, kWaitMs));

    // Frames per second typed in.
    QQuickItem* fps = find("timelineFps");
    ASSERT_NE(fps, nullptr);
    click(fps);
    QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_draw, Qt::Key_2);
    QTest::keyClick(m_draw, Qt::Key_4);
    QTest::keyClick(m_draw, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint();
        return view && view->animGetFrameRate() == 24;
    }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A clip's body carried with the mouse lands where it is let go: further
// along its track, on another track, and back; one undo takes the last
// carry back.
TEST_F(AnimationScreenTest, DraggingAClipsBodyCarriesItAlongItsTrackAndOntoAnother)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    ASSERT_TRUE(addSecondFrame());
    const QString first = trackId(0);
    ASSERT_TRUE(clickWhenEnabled("timelineAddTrack"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackCount() == 2 && rowOf(first) >= 0 && shownClips(rowOf(first)).size() == 2; },
                                kWaitMs));
    const QString second = trackId(rowOf(first) == 0 ? 1 : 0);
    const int cell = cellWidth();
    const int row = rowHeight();

    struct Carry {
        const char* what;
        QString fromTrack;
        int fromStart;
        QString toTrack;
        int toStart;
        QMap<int, int> firstAfter;
        QMap<int, int> secondAfter;
    };
    const std::vector<Carry> carries = {
        {"along its track", first, 1, first, 4, {{0, 1}, {4, 1}}, {}},
        {"onto the other track", first, 4, second, 2, {{0, 1}}, {{2, 1}}},
        {"back onto the first", second, 2, first, 3, {{0, 1}, {3, 1}}, {}},
    };
    for (const Carry& carry : carries) {
        SCOPED_TRACE(carry.what);
        QQuickItem* clip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (clip = clipItem(rowOf(carry.fromTrack), carry.fromStart)); }, kWaitMs));
        const QPoint from = clip->mapToScene(QPointF(clip->width() / 2, clip->height() / 2)).toPoint();
        const QPoint by((carry.toStart - carry.fromStart) * cell, (rowOf(carry.toTrack) - rowOf(carry.fromTrack)) * row);
        QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(m_draw, from + by * i / 20);
        // Where it will land shows while it is carried.
        QQuickItem* ghost = find("timelineMoveGhost");
        ASSERT_TRUE(ghost && ghost->isVisible());
        EXPECT_EQ(ghost->mapToScene(QPointF(0, 0)).toPoint(), clip->mapToScene(QPointF(0, 0)).toPoint() + by);
        QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, from + by);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return engineClips(first) == carry.firstAfter && engineClips(second) == carry.secondAfter;
        }, kWaitMs)) << testing::PrintToString(engineClips(first).keys());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return shownClips(rowOf(first)) == carry.firstAfter && shownClips(rowOf(second)) == carry.secondAfter;
        }, kWaitMs));
        EXPECT_FALSE(find("timelineMoveGhost")->isVisible());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return engineClips(first) == QMap<int, int>{{0, 1}} && engineClips(second) == QMap<int, int>{{2, 1}};
    }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A clip's left edge moves where it starts and keeps where it ends: to the
// left it grows, to the right it shrinks, and it stops at the clip before.
TEST_F(AnimationScreenTest, DraggingAClipsLeftEdgeMovesWhereItStarts)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    ASSERT_TRUE(addSecondFrame());
    const QString id = trackId(0);
    paint()->animMoveFrame(id, 1, id, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == QMap<int, int>{{0, 1}, {4, 1}}; }, kWaitMs));
    const int cell = cellWidth();

    struct Pull {
        const char* what;
        int start;
        int cells;
        QMap<int, int> after;
    };
    const std::vector<Pull> pulls = {
        {"two cells to the left", 4, -2, {{0, 1}, {2, 3}}},
        {"one back to the right", 2, 1, {{0, 1}, {3, 2}}},
        {"far to the left stops at the clip before", 3, -5, {{0, 1}, {1, 4}}},
    };
    for (const Pull& pull : pulls) {
        SCOPED_TRACE(pull.what);
        QQuickItem* clip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (clip = clipItem(0, pull.start)); }, kWaitMs));
        dragBy(clip->mapToScene(QPointF(1, clip->height() / 2)).toPoint(), QPoint(pull.cells * cell, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == pull.after; }, kWaitMs))
            << testing::PrintToString(engineClips(id).keys());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == pull.after; }, kWaitMs));
    }
    // Each pull is one step of the history.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == QMap<int, int>{{0, 1}, {3, 2}}; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The play range is switched on and set from its boxes and from the
// ruler's menu, shows on the ruler, and play keeps inside it.
TEST_F(AnimationScreenTest, ThePlayRangeIsSetFromItsBoxesAndTheRulerAndPlayKeepsToIt)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addSecondFrame());
    OrvPaint* view = paint();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->animEnablePlayInterval());
    const int cell = cellWidth();

    // On: the frames there are, 1 to 4 on the screen.
    ASSERT_TRUE(clickWhenEnabled("timelinePlayRange"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->animEnablePlayInterval(); }, kWaitMs));
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), 0);
    EXPECT_EQ(view->animPlayIntervalEndFrameIndex(), 3);
    // From frame 2, typed in.
    typeInto(find("timelineRangeStart"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->animPlayIntervalStartFrameIndex() == 1; }, kWaitMs));
    // Up to frame 3, from the ruler's menu on it.
    QQuickItem* ruler = find("timelineRuler");
    ASSERT_NE(ruler, nullptr);
    QTest::mouseClick(m_draw, Qt::RightButton, Qt::NoModifier,
                      ruler->mapToScene(QPointF(cell * 2.5, ruler->height() / 2)).toPoint());
    auto* menu = find<QObject>("timelineRulerMenu");
    ASSERT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, kWaitMs));
    QQuickItem* endHere = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (endHere = find("rulerRangeEnd")) && endHere->isVisible() && endHere->height() > 0;
    }, kWaitMs));
    click(endHere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->animPlayIntervalEndFrameIndex() == 2; }, kWaitMs));
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), 1);
    EXPECT_EQ(find("timelineRangeEnd")->property("value").toInt(), 3);
    // The ruler marks frames 2 and 3.
    QQuickItem* band = find("timelinePlayRangeBand");
    ASSERT_TRUE(band && band->isVisible());
    EXPECT_NEAR(band->mapToItem(ruler, QPointF(0, 0)).x(), cell * 1.0, 1.0);
    EXPECT_NEAR(band->width(), cell * 2.0, 1.0);

    // Looping, play goes round frames 2 and 3 only.
    struct RestorePlayCount {
        int count = orv::app::CommonSettingManager::instance()->animPlayCount();
        ~RestorePlayCount() { orv::app::AnimTrackManager::instance()->setPlayCount(count); }
    } restore;
    ASSERT_TRUE(choosePlayCount(0));
    auto* manager = orv::app::AnimTrackManager::instance();
    QSignalSpy played(manager, SIGNAL(animPlay(float,int)));
    ASSERT_TRUE(clickWhenEnabled("timelinePlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<int> frames = playedFrames(played);
        return frames.count(1) >= 2 && frames.count(2) >= 2 && frames.indexOf(1, frames.indexOf(2)) > 0;
    }, kWaitMs)) << testing::PrintToString(playedFrames(played));
    click("timelinePlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->playing(); }, kWaitMs));
    for (int frame : playedFrames(played))
        EXPECT_TRUE(frame == 1 || frame == 2) << frame;
    saveDrawShot(m_draw, QStringLiteral("timeline-play-range.png"));

    // Off again from the ruler: the whole timeline plays.
    QTest::mouseClick(m_draw, Qt::RightButton, Qt::NoModifier,
                      ruler->mapToScene(QPointF(cell * 0.5, ruler->height() / 2)).toPoint());
    QQuickItem* off = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (off = find("rulerRangeOff")) && off->isVisible() && off->isEnabled(); },
                                kWaitMs));
    click(off);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->animEnablePlayInterval(); }, kWaitMs));
    EXPECT_FALSE(find("timelinePlayRangeBand")->isVisible());
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A play range set on a draft opened again, whose undo history starts
// empty, and left at once: leaving asks about it as about any change a save
// keeps, and the save keeps it; left without a change, nothing is asked.
TEST_F(AnimationScreenTest, LeavingRightAfterAPlayRangeChangeAsksAndTheSaveKeepsIt)
{
    // Without its history kept, a draft opened again starts with nothing
    // to undo: the range is then the only thing a save would keep.
    orv::app::CommonSettingManager* settings = orv::app::CommonSettingManager::instance();
    struct SettingReset {
        bool kept;
        ~SettingReset() { orv::app::CommonSettingManager::instance()->setCanUndoRedoWhenReopen(kept); }
    } settingReset{settings->canUndoRedoWhenReopen()};
    settings->setCanUndoRedoWhenReopen(false);
    orv::test::WarningLog log;
    const QString id = newAnimDraftId(QStringLiteral("range"));
    ASSERT_FALSE(id.isEmpty());
    const auto openAgain = [&] {
        if (!openDraw(id) || !QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool(); }, kWaitMs))
            return false;
        QQuickItem* panel = nullptr;
        return QTest::qWaitFor([&] { return (panel = find("timelinePanel")) && panel->isVisible() && trackCount() > 0; },
                               kWaitMs);
    };
    ASSERT_TRUE(openAgain());
    ASSERT_TRUE(addSecondFrame());
    click("saveButton");
    ASSERT_TRUE(waitForProperty("saving", false));
    auto* dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs)) << "a saved draft asked on leaving";

    // Opened and left without a change: no question.
    ASSERT_TRUE(openAgain());
    EXPECT_FALSE(m_draw->property("canUndo").toBool());
    EXPECT_EQ(orv::app::DraftPaintManager::instance()->needSave(), 0);
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs)) << "a draft left unchanged asked on leaving";

    ASSERT_TRUE(openAgain());
    OrvPaint* view = paint();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->animEnablePlayInterval());
    ASSERT_TRUE(clickWhenEnabled("timelinePlayRange"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->animEnablePlayInterval(); }, kWaitMs));
    ASSERT_GT(orv::app::DraftPaintManager::instance()->needSave(), 0);
    EXPECT_FALSE(m_draw->property("canUndo").toBool()) << "the range is not a step of the history";
    dialog = find<QObject>("leaveDialog");
    ASSERT_NE(dialog, nullptr);
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull() || dialog->property("opened").toBool(); }, kWaitMs));
    ASSERT_FALSE(m_draw.isNull()) << "the window closed without asking about the play range";
    click("leaveSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));

    ASSERT_TRUE(openAgain());
    view = paint();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->animEnablePlayInterval()) << "the saved play range is lost";
    click("backButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// Positions inserted at the head open as many frames as the count box says,
// pushing what follows along (inside a clip, the clip grows); a removed
// position pulls them back (inside a clip, the clip shrinks).
TEST_F(AnimationScreenTest, PositionsAreInsertedAndRemovedAtTheHeadByTheCountInItsBox)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    auto* settings = orv::app::CommonSettingManager::instance();
    struct RestoreCount {
        int count = orv::app::CommonSettingManager::instance()->animAddFramePosCount();
        ~RestoreCount() { orv::app::AnimTrackManager::instance()->setAnimAddFramePosCount(count); }
    } restore;
    ASSERT_TRUE(addSecondFrame());
    const QString id = trackId(0);
    paint()->animMoveFrame(id, 1, id, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == QMap<int, int>{{0, 1}, {3, 1}}; }, kWaitMs));

    typeInto(find("timelineInsertCount"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->animAddFramePosCount() == 2; }, kWaitMs));
    EXPECT_EQ(orv::app::AnimTrackManager::instance()->animAddFramePosCount(), 2);

    struct Edit {
        const char* what;
        int head;
        const char* button;
        QMap<int, int> after;
    };
    const std::vector<Edit> edits = {
        {"two inserted at an empty position", 1, "timelineInsertPos", {{0, 1}, {5, 1}}},
        {"one removed at an empty position", 2, "timelineDeletePos", {{0, 1}, {4, 1}}},
        {"two inserted inside a clip", 0, "timelineInsertPos", {{0, 3}, {6, 1}}},
        {"one removed inside a clip", 0, "timelineDeletePos", {{0, 2}, {5, 1}}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
        ASSERT_TRUE(activateCell(0, edit.head));
        ASSERT_TRUE(clickWhenEnabled(edit.button));
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == edit.after; }, kWaitMs))
            << testing::PrintToString(engineClips(id).keys()) << testing::PrintToString(engineClips(id).values());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == edit.after; }, kWaitMs));
    }
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The span typed in its box is how many frames a new frame lasts.
TEST_F(AnimationScreenTest, ANewFrameLastsTheSpanTypedInItsBox)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    auto* settings = orv::app::CommonSettingManager::instance();
    struct RestoreSpan {
        int span = orv::app::CommonSettingManager::instance()->animLayerFrameCreateSize();
        ~RestoreSpan() { orv::app::AnimTrackManager::instance()->setNewFrameSpan(span); }
    } restore;
    const QString id = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == QMap<int, int>{{0, 1}}; }, kWaitMs));
    typeInto(find("timelineNewFrameSpan"), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->animLayerFrameCreateSize() == 3; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return glView()->animController->layersFrameCreateSize == 3; }, kWaitMs));
    ASSERT_TRUE(clickWhenEnabled("timelineAddFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == QMap<int, int>{{0, 1}, {1, 3}}; }, kWaitMs))
        << testing::PrintToString(engineClips(id).values());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// Every onion skin option in the popup of the onion button reaches the
// drawing settings and the engine's timeline.
TEST_F(AnimationScreenTest, TheOnionOptionsReachTheSettings)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    auto* settings = orv::app::CommonSettingManager::instance();
    struct RestoreOnion {
        orv::app::CommonSettingManager* s = orv::app::CommonSettingManager::instance();
        int before = s->onionSkinBeforeCount(), after = s->onionSkinAfterCount();
        int beforeColor = s->onionSkinBeforeColor(), afterColor = s->onionSkinAfterColor();
        float start = s->onionSkinAlphaStart(), delta = s->onionSkinAlphaAdd();
        bool loop = s->onionSkinLoop();
        ~RestoreOnion()
        {
            auto* m = orv::app::AnimTrackManager::instance();
            m->setUnionFrontFrameCount(before);
            m->setUnionBackFrameCount(uint(after));
            m->setUnionFrontFrameColor(uint(beforeColor));
            m->setUnionBackFrameColor(uint(afterColor));
            m->setUnionStartAlpha(start);
            m->setUnionAlphaDelta(delta);
            m->setOnionSkinLoop(loop);
        }
    } restore;
    AnimController* engine = glView()->animController.get();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(clickWhenEnabled("timelineOnionOptions"));
    auto* popup = find<QObject>("timelineOnionPopup");
    ASSERT_TRUE(popup && QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    const auto control = [&](const QString& name) { return findItem(content, name); };

    const int before = settings->onionSkinBeforeCount();
    const int after = settings->onionSkinAfterCount();
    const bool loop = settings->onionSkinLoop();
    struct Option {
        const char* what;
        std::function<void()> use;
        std::function<bool()> inSettings;
        std::function<bool()> inEngine;
    };
    const std::vector<Option> options = {
        {"one more frame before",
         [&] { click(control("timelineOnionBefore")); QTest::keyClick(m_draw, Qt::Key_Up); },
         [&] { return settings->onionSkinBeforeCount() == before + 1; },
         [&] { return engine->onionSkinBeforeCount == before + 1; }},
        {"one more frame after",
         [&] { click(control("timelineOnionAfter")); QTest::keyClick(m_draw, Qt::Key_Up); },
         [&] { return settings->onionSkinAfterCount() == after + 1; },
         [&] { return engine->onionSkinAfterCount == after + 1; }},
        {"green before", [&] { click(control("timelineOnionBeforeTint_2")); },
         [&] { return settings->onionSkinBeforeColor() == 0x00A050; },
         [&] { return engine->onionSkinBeforeColor == 0xFF00A050u; }},
        {"orange after", [&] { click(control("timelineOnionAfterTint_3")); },
         [&] { return settings->onionSkinAfterColor() == 0xFF8000; },
         [&] { return engine->onionSkinAfterColor == 0xFFFF8000u; }},
        {"nearest at 40 %", [&] { typeInto(control("timelineOnionStartAlpha"), 40); },
         [&] { return settings->onionSkinAlphaStart() == 0.4f; },
         [&] { return engine->onionSkinAlphaStart == 0.4f; }},
        {"fading 15 % a frame", [&] { typeInto(control("timelineOnionAlphaDelta"), 15); },
         [&] { return settings->onionSkinAlphaAdd() == 0.15f; },
         [&] { return engine->onionSkinAlphaAdd == 0.15f; }},
        {"wrapping round", [&] { click(control("timelineOnionLoop")); },
         [&] { return settings->onionSkinLoop() == !loop; },
         [&] { return engine->onionSkinLoop == !loop; }},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.what);
        option.use();
        ASSERT_TRUE(QTest::qWaitFor(option.inSettings, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor(option.inEngine, kWaitMs));
        EXPECT_TRUE(popup->property("opened").toBool()) << "the options stay open while they are set";
    }
    saveDrawShot(m_draw, QStringLiteral("timeline-onion-options.png"));
    // Its button closes it and opens it again; Escape closes it too.
    click("timelineOnionOptions");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, kWaitMs));
    click("timelineOnionOptions");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    QTest::keyClick(m_draw, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The smaller faults of the timeline: paste is offered only once there is
// something to paste, the track menu counts its positions in words, and the
// onion popup's wrap-around box and label are in the theme's colours.
// The sound dialog's path field: Enter on the folder shown reads it again,
// so a sound made since it opened shows up, and a sound's path typed there
// imports it.
TEST_F(AnimationScreenTest, TheSoundDialogsPathFieldRereadsTheFolderAndTakesATypedFile)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    const auto makeSound = [&](const QString& name) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"), filePath(name)});
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    };
    ASSERT_TRUE(makeSound(QStringLiteral("first.wav")));
    const QString id = trackId(0);
    const int before = engineClips(id).size();
    ASSERT_TRUE(clickWhenEnabled("timelineImportSound"));
    auto* dialog = find<QObject>("timelineSoundDialog");
    ASSERT_TRUE(dialog && QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    const auto shown = [&](const QString& name) {
        QQuickItem* entry = findItem(content, QStringLiteral("fileDialogEntry_") + name);
        return entry && entry->isVisible() && entry->width() > 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("first.wav")); }, kWaitMs));
    QQuickItem* path = findItem(content, QStringLiteral("fileDialogPath"));
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->inherits("QQuickTextField")) << "no field to type a path into";
    const QString folder = QDir::toNativeSeparators(QFileInfo(filePath(QStringLiteral("first.wav"))).absolutePath());
    EXPECT_EQ(path->property("text").toString(), folder);

    const auto typeAndEnter = [&](const QString& text) {
        click(path);
        QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(m_draw, c.toLatin1());
        QTest::keyClick(m_draw, Qt::Key_Return);
    };
    ASSERT_TRUE(makeSound(QStringLiteral("second.wav")));
    typeAndEnter(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("second.wav")); }, kWaitMs));
    EXPECT_TRUE(dialog->property("opened").toBool());

    typeAndEnter(QDir(folder).filePath(QStringLiteral("second.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == before + 1; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A track's menu says which track it is for, fits its longest row, and
// "Paste here" is off, and drawn so, until something has been copied.
TEST_F(AnimationScreenTest, TheTrackMenuNamesItsTrackAndPasteWaitsForTheClipboard)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    QQuickItem* header = find("trackHeader_0");
    ASSERT_NE(header, nullptr);
    auto* trackMenu = header->findChild<QObject*>(QStringLiteral("trackMenu_0"));
    auto* title = header->findChild<QQuickItem*>(QStringLiteral("trackMenuTitle"));
    auto* paste = header->findChild<QQuickItem*>(QStringLiteral("trackPaste"));
    auto* rename = header->findChild<QQuickItem*>(QStringLiteral("trackRename"));
    ASSERT_TRUE(trackMenu && paste && rename);
    ASSERT_NE(title, nullptr) << "the menu does not say which track it is for";
    ASSERT_TRUE(clickWhenEnabled("trackMenuButton_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackMenu->property("opened").toBool(); }, kWaitMs));
    QObject* track0 = track(0);
    ASSERT_NE(track0, nullptr);
    const QString name = track0->property("name").toString();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(title->property("text").toString().contains(name)) << title->property("text").toString().toStdString();
    EXPECT_FALSE(paste->isEnabled()) << "nothing to paste yet";
    const auto textColour = [](QQuickItem* row) { return row->property("contentItem").value<QQuickItem*>()->property("color").value<QColor>(); };
    EXPECT_NE(textColour(paste), textColour(rename)) << "a row that cannot act looks like one that can";
    for (int i = 0; i < trackMenu->property("count").toInt(); ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(trackMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        if (!row || !row->isVisible() || !row->inherits("QQuickMenuItem"))
            continue;
        auto* text = row->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(text, nullptr);
        EXPECT_LE(text->implicitWidth(), text->width() + 0.5) << row->property("text").toString().toStdString();
    }
    QTest::keyClick(m_draw, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trackMenu->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(clickWhenEnabled("timelineCopyFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, kWaitMs)) << "a copied frame can be pasted";
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

TEST_F(AnimationScreenTest, PasteWaitsForTheClipboardTheMenuCountsInWordsAndTheLoopBoxIsThemed)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    QQuickItem* paste = find("timelinePaste");
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled()) << "nothing to paste yet";
    ASSERT_TRUE(clickWhenEnabled("timelineCopyFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, kWaitMs)) << "a copied frame can be pasted";

    // The track's menu hangs in its header.
    QQuickItem* header = find("trackHeader_0");
    ASSERT_NE(header, nullptr);
    auto* trackMenu = header->findChild<QObject*>(QStringLiteral("trackMenu_0"));
    auto* insert = header->findChild<QObject*>(QStringLiteral("trackInsertPosition"));
    ASSERT_TRUE(trackMenu && insert);
    ASSERT_TRUE(clickWhenEnabled("trackMenuButton_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackMenu->property("opened").toBool(); }, kWaitMs));
    auto* manager = orv::app::AnimTrackManager::instance();
    const int count = manager->animAddFramePosCount();
    manager->setAnimAddFramePosCount(1);
    EXPECT_EQ(insert->property("text").toString(), QStringLiteral("Insert 1 empty position"));
    manager->setAnimAddFramePosCount(3);
    EXPECT_EQ(insert->property("text").toString(), QStringLiteral("Insert 3 empty positions"));
    manager->setAnimAddFramePosCount(count);
    QTest::keyClick(m_draw, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trackMenu->property("opened").toBool(); }, kWaitMs));

    ASSERT_TRUE(clickWhenEnabled("timelineOnionOptions"));
    auto* popup = find<QObject>("timelineOnionPopup");
    ASSERT_TRUE(popup && QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* loop = findItem(content, QStringLiteral("timelineOnionLoop"));
    QQuickItem* box = findItem(content, QStringLiteral("timelineOnionLoopBox"));
    ASSERT_TRUE(loop && box);
    auto* label = loop->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    const QColor text = label->property("color").value<QColor>();
    const QColor surface = popup->property("background").value<QQuickItem*>()->property("color").value<QColor>();
    // The label stands out from the popup it lies on, and the unticked box
    // is no white square on a dark popup.
    EXPECT_GT(std::abs(text.lightness() - surface.lightness()), 120);
    const QColor fill = box->property("color").value<QColor>();
    EXPECT_LT(std::abs(fill.lightness() - surface.lightness()), 60) << fill.name().toStdString();
    saveDrawShot(m_draw, QStringLiteral("timeline-onion-loop-box.png"));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The volume slider of a sound clip goes to the engine when it is let go,
// as one step that undo takes back.
TEST_F(AnimationScreenTest, ASoundClipsVolumeSliderReachesTheEngineAndUndoTakesItBack)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    ASSERT_TRUE(importSound(QStringLiteral("tone.wav"), 1));
    const QString id = trackId(0);
    OrvPaint* view = paint();
    ASSERT_FLOAT_EQ(view->animGetSoundFrameVolume(id, 1), 1.0f);
    ASSERT_TRUE(activateCell(0, 2));
    QQuickItem* volume = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (volume = find("timelineVolume")) && volume->isEnabled(); }, kWaitMs));
    ASSERT_FLOAT_EQ(volume->property("value").toFloat(), 1.0f);
    auto* handle = volume->property("handle").value<QQuickItem*>();
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    const QPoint middle = volume->mapToScene(QPointF(volume->width() / 2, volume->height() / 2)).toPoint();
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, grip);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(m_draw, grip + (middle - grip) * i / 10);
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, QPoint(middle.x(), grip.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(view->animGetSoundFrameVolume(id, 1) - 0.5f) < 0.1f; }, kWaitMs))
        << view->animGetSoundFrameVolume(id, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return find("undoButton")->isEnabled(); }, kWaitMs));
    click("undoButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->animGetSoundFrameVolume(id, 1) == 1.0f; }, kWaitMs))
        << view->animGetSoundFrameVolume(id, 1);
    // Its sound is still there: the undo took only the volume back, and the
    // slider shows it.
    EXPECT_EQ(engineClips(id).size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (volume = find("timelineVolume")) && volume->isEnabled() && volume->property("value").toFloat() == 1.0f;
    }, kWaitMs)) << volume->property("value").toFloat();
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A sound splits only where it lies under the head, past its start; the
// split leaves two sounds meeting at the head.
TEST_F(AnimationScreenTest, ASoundSplitsOnlyWhereItLiesUnderTheHead)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    ASSERT_TRUE(importSound(QStringLiteral("tone.wav"), 1));
    const QString id = trackId(0);
    const int span = engineClips(id).value(1);
    ASSERT_GT(span, 8);
    struct Head {
        int frame;
        bool splits;
    };
    for (const Head& head : {Head{0, false}, Head{1, false}, Head{8, true}, Head{5, true}}) {
        SCOPED_TRACE(head.frame);
        ASSERT_TRUE(activateCell(0, head.frame));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find("timelineSplitSound")->isEnabled() == head.splits; }, kWaitMs));
    }
    click("timelineSplitSound");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id) == QMap<int, int>{{0, 1}, {1, 4}, {5, span - 4}}; },
                                kWaitMs))
        << testing::PrintToString(engineClips(id).keys()) << testing::PrintToString(engineClips(id).values());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownClips(0) == engineClips(id); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// Played once, every frame shows once, the last one too; when play ends
// the head goes back to the frame being drawn on.
TEST_F(AnimationScreenTest, PlayingOnceShowsEveryFrameAndTheHeadComesBackAfter)
{
    orv::test::WarningLog log;
    QQuickItem* panel = openAnimDraft();
    ASSERT_NE(panel, nullptr);
    struct RestorePlayCount {
        int count = orv::app::CommonSettingManager::instance()->animPlayCount();
        ~RestorePlayCount() { orv::app::AnimTrackManager::instance()->setPlayCount(count); }
    } restore;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addSecondFrame());
    ASSERT_EQ(engineClips(trackId(0)).size(), 4);
    ASSERT_TRUE(activateCell(0, 1));
    ASSERT_TRUE(choosePlayCount(1));
    ASSERT_TRUE(QTest::qWaitFor([] { return orv::app::CommonSettingManager::instance()->animPlayCount() == 1; }, kWaitMs));

    auto* manager = orv::app::AnimTrackManager::instance();
    QSignalSpy played(manager, SIGNAL(animPlay(float,int)));
    QSignalSpy stopped(manager, SIGNAL(animStopPlay()));
    QSignalSpy headBack(manager, SIGNAL(activeFrameChanged()));
    QQuickItem* head = find("playHead");
    QSet<int> headAt;
    QObject watching;
    QObject::connect(head, &QQuickItem::xChanged, &watching, [&] { headAt.insert(int(std::lround(head->x()))); });
    ASSERT_TRUE(clickWhenEnabled("timelinePlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1 && !manager->playing(); }, kWaitMs));
    const QList<int> frames = playedFrames(played);
    EXPECT_EQ(QSet<int>(frames.begin(), frames.end()), (QSet<int>{0, 1, 2, 3})) << testing::PrintToString(frames);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last(), 3);
    // The head stood on each frame in turn, and came back to frame 2.
    const int cell = cellWidth();
    const int origin = int(std::lround(head->x())) - cell;
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_TRUE(headAt.contains(origin + frame * cell)) << frame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return headBack.count() >= 1; }, kWaitMs));
    EXPECT_EQ(manager->activeFrameIndex(), 1);
    const QPointF centre = head->mapToItem(find("timelineRuler"), QPointF(head->width() / 2, 0));
    EXPECT_NEAR(centre.x(), cell * 1.5, 2.0);
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// With no frame there is nothing to play: the button stays off and the
// engine is not asked. A timeline without a length plays its frames, and
// only them.
TEST_F(AnimationScreenTest, AnEmptyOrLengthlessTimelinePlaysNoBogusRange)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    struct RestorePlayCount {
        int count = orv::app::CommonSettingManager::instance()->animPlayCount();
        ~RestorePlayCount() { orv::app::AnimTrackManager::instance()->setPlayCount(count); }
    } restore;
    const QString id = trackId(0);
    auto* manager = orv::app::AnimTrackManager::instance();
    QSignalSpy started(manager, SIGNAL(animStartPlay()));
    ASSERT_TRUE(activateCell(0, 0));
    ASSERT_TRUE(clickWhenEnabled("timelineDeleteFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).isEmpty() && shownClips(0).isEmpty(); }, kWaitMs));
    QQuickItem* play = find("timelinePlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !play->isEnabled(); }, kWaitMs));
    click(play);
    // The engine answers in order: once the next edit is back, a play it
    // had been asked for would have started.
    ASSERT_TRUE(clickWhenEnabled("timelineAddFrame"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 1 && shownClips(0).size() == 1; }, kWaitMs));
    EXPECT_EQ(started.count(), 0);
    ASSERT_TRUE(addSecondFrame());

    // No length known: the frames there are play, once.
    manager->setAnimTotalSec(0.0f);
    ASSERT_EQ(find("timelinePanel")->property("timelineFrames").toInt(), 0);
    const QMap<int, int> clips = engineClips(id);
    QSet<int> expected;
    for (int frame = 0; frame < clips.lastKey() + clips.last(); ++frame)
        expected.insert(frame);
    ASSERT_TRUE(choosePlayCount(1));
    QSignalSpy played(manager, SIGNAL(animPlay(float,int)));
    QSignalSpy stopped(manager, SIGNAL(animStopPlay()));
    ASSERT_TRUE(clickWhenEnabled("timelinePlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1 && !manager->playing(); }, kWaitMs));
    const QList<int> frames = playedFrames(played);
    EXPECT_EQ(QSet<int>(frames.begin(), frames.end()), expected) << testing::PrintToString(frames);
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A sound imported from the frame strip lands on the first sound row with
// its waveform drawn.
TEST_F(AnimationScreenTest, TheFrameStripsSoundRowsShowAnImportedSound)
{
    orv::test::WarningLog log;
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(clickWhenEnabled("framesButton"));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (strip = find("frameStrip")) && strip->isVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStripCell_0"); }, kWaitMs));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"),
                                            filePath(QStringLiteral("beep.wav"))});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    ASSERT_TRUE(clickWhenEnabled("frameStripImportSound"));
    auto* dialog = find<QObject>("frameStripSoundDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entry = findItem(content, QStringLiteral("fileDialogEntry_beep.wav"));
        return entry && entry->isVisible() && entry->width() > 0;
    }, kWaitMs));
    click(entry);
    click(findItem(content, QStringLiteral("fileDialogAccept")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));

    QQuickItem* wave = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wave = find("audioWave_0_0");
        return wave && wave->property("bars").toInt() > 0;
    }, kWaitMs));
    // A second at the strip's 54 pixels a frame.
    QQuickItem* clip = find("audioClip_0_0");
    ASSERT_NE(clip, nullptr);
    const int rate = orv::app::PaintCommonManager::instance()->getPaint()->getFrameRate();
    EXPECT_NEAR(clip->width(), 54.0 * rate, 54.0);
    saveDrawShot(m_draw, QStringLiteral("frame-strip-sound.png"));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The animation goes out through the export menu as a GIF and as an MP4,
// one after the other from the same draft, each read back by its own
// reader.
TEST_F(AnimationScreenTest, ExportingFromTheMenuWritesEveryFrameAsAGifAndAnMp4)
{
    orv::test::WarningLog log;
    ASSERT_NE(openAnimDraft(), nullptr);
    ASSERT_TRUE(addSecondFrame());
    // Frames ffprobe counts in the video, with its codec.
    const auto videoFrames = [](const QString& path) {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                       QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                       QStringLiteral("stream=codec_name,nb_read_frames"), QStringLiteral("-of"),
                       QStringLiteral("csv=p=0"), path});
        if (!ffprobe.waitForFinished(kWaitMs) || ffprobe.exitCode() != 0)
            return QString();
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
    };
    for (const QString format : {QStringLiteral("GIF"), QStringLiteral("MP4")}) {
        SCOPED_TRACE(format.toStdString());
        const QString fileName = QStringLiteral("walk.") + format.toLower();
        click("exportButton");
        QQuickItem* entry = nullptr;
        // Clicked once the menu stands still.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (entry = find(("export_" + format).toUtf8().constData())) && entry->isVisible()
                && find<QObject>("exportMenu")->property("opened").toBool();
        }, kWaitMs));
        EXPECT_NE(find("export_FRAMES"), nullptr);
        ASSERT_TRUE(entry->isEnabled());
        click(entry);
        auto* dialog = find<QObject>("exportDialog");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        QQuickItem* name = findItem(content, QStringLiteral("fileDialogName"));
        QQuickItem* accept = findItem(content, QStringLiteral("fileDialogAccept"));
        ASSERT_TRUE(name && accept);
        EXPECT_EQ(name->property("text").toString(), fileName);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
        click(accept);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
        EXPECT_TRUE(m_draw->property("exporting").toBool());
        EXPECT_TRUE(find("busyCancelButton")->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_draw->property("exporting").toBool(); }, 120000));
        const QString written = filePath(fileName);
        if (format == QLatin1String("GIF"))
            EXPECT_EQ(gifFrameCount(written), 2);
        else
            EXPECT_EQ(videoFrames(written), QStringLiteral("h264,2"));
        // The screen says where it went.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QString said = find("exportNoticeText")->property("text").toString();
            return find("exportNotice")->isVisible() && said.contains(fileName)
                && said.contains(QDir::toNativeSeparators(QFileInfo(written).absolutePath()));
        }, kWaitMs));
    }
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

TEST_F(AnimationScreenTest, AStillDraftsFramesButtonOpensTheFrameStrip)
{
    orv::test::WarningLog log;
    ASSERT_NE(openNewDraft(), nullptr);
    EXPECT_EQ(find("timelinePanel"), nullptr);
    // Its animation exports wait for frames.
    ASSERT_NE(find("export_GIF"), nullptr);
    EXPECT_FALSE(find("export_GIF")->isEnabled());
    EXPECT_FALSE(find("export_FRAMES")->isEnabled());
    EXPECT_FALSE(find("export_MP4")->isEnabled());
    EXPECT_FALSE(find("export_MOV")->isEnabled());
    ASSERT_TRUE(clickWhenEnabled("framesButton"));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (strip = find("frameStrip")) && strip->isVisible(); }, kWaitMs));
    EXPECT_TRUE(find("export_GIF")->isEnabled());
    EXPECT_TRUE(find("export_MP4")->isEnabled());
    EXPECT_TRUE(find("export_MOV")->isEnabled());
    auto* model = strip->property("model").value<QObject*>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->property("count").toInt() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStripCell_0"); }, kWaitMs));

    ASSERT_TRUE(clickWhenEnabled("frameStripAdd"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->property("count").toInt() == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStripCell_1"); }, kWaitMs));
    // The light table goes on in the engine.
    ASSERT_TRUE(clickWhenEnabled("frameStripLightTable"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OrvPaint* view = orv::app::PaintCommonManager::instance()->getPaint();
        return view && view->getTouguangtaiState();
    }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("frame-strip.png"));

    // Its GIF has both frames.
    click("exportButton");
    QQuickItem* gif = nullptr;
    // Clicked once the menu stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (gif = find("export_GIF")) && gif->isVisible() && find<QObject>("exportMenu")->property("opened").toBool();
    }, kWaitMs));
    click(gif);
    auto* dialog = find<QObject>("exportDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));
    click(findItem(content, QStringLiteral("fileDialogAccept")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_draw->property("exporting").toBool(); }, 120000));
    EXPECT_EQ(gifFrameCount(filePath(QStringLiteral("sketch.gif"))), 2);

    // Off again: the strip goes.
    ASSERT_TRUE(clickWhenEnabled("framesButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStrip") == nullptr; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

} // namespace

#include "manager/AnimationManager.h"
#include "model/AudioModel.h"
#include "model/FrameListModel.h"
#include "paint/OrvPaintView.h"

#include <ActionManager.h>
#include <IOrvAudioTrackSlice.h>
#include <IOrvFrame.h>

#include <algorithm>

namespace {

// --- The frame strip of a frame-list draft ---

OrvPaint* stripView() { return orv::app::PaintCommonManager::instance()->getPaint(); }

// The engine's frame ids in order, asked behind everything asked before.
QList<int> engineFrameIds()
{
    OrvPaint* view = stripView();
    if (!view)
        return {};
    auto ids = std::make_shared<QList<int>>();
    auto done = std::make_shared<bool>(false);
    view->getFrames([ids, done](const QList<IOrvFrame*>& frames) {
        QList<int> found;
        for (IOrvFrame* f : frames)
            found.append(f->getFrameId());
        // The answer may come on an engine thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [ids, done, found] {
            *ids = found;
            *done = true;
        });
    });
    if (!QTest::qWaitFor([&] { return *done; }, kWaitMs))
        return {-1};
    return *ids;
}

// The rows the strip shows, by frame id.
QList<int> stripFrameIds()
{
    orv::app::FrameListModel* model = orv::app::AnimationManager::instance()->model();
    QList<int> ids;
    for (int row = 0; row < model->count(); ++row)
        ids.append(model->get(row)->frameId());
    return ids;
}

QList<IOrvAudioTrackSlice*> engineSlices()
{
    OrvPaint* view = stripView();
    return view ? view->getAudioTrackSlices() : QList<IOrvAudioTrackSlice*>{};
}

// The sound models a row of the strip shows.
QList<orv::app::AudioModel*> shownSounds(int row)
{
    QList<orv::app::AudioModel*> found;
    orv::app::AudioListModel* list = orv::app::AnimationManager::instance()->audioModels().at(row);
    for (int i = 0; i < list->count(); ++i)
        found.append(list->get(i));
    return found;
}

bool makeStripTone(const QString& path, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Presses, moves in small steps as a hand does, and lets go.
void dragAlong(QQuickWindow* window, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(window, button, Qt::NoModifier, from);
    const QPoint step = to - from;
    const int steps = std::max(4, std::max(std::abs(step.x()), std::abs(step.y())) / 4);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + step * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, button, Qt::NoModifier, to);
}

// The history holds the last edit's step and has written it, so that an
// undo asked for now is taken, not refused while the record is saved.
bool historySettled()
{
    OrvPaint* paint = stripView();
    auto* view = dynamic_cast<OrvGLView*>(paint);
    orv::app::OrvPaintView* item = orv::app::DraftPaintManager::instance()->paintView();
    if (!view || !view->context || !view->context->actionManager || !item)
        return false;
    // Answered behind every job the edits queued before it.
    QSignalSpy told(item, &orv::app::OrvPaintView::undoRedoStateChanged);
    paint->canUndoRedo();
    if (!QTest::qWaitFor([&] { return told.count() > 0; }, kWaitMs))
        return false;
    return QTest::qWaitFor([&] {
        return view->context->actionManager->unSavedActionCount->load() == 0 && view->mNormalUndoRedoCount.load() == 0;
    }, kWaitMs);
}

QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// The draft's frame strip open, its first frame shown, and a sound file of
// the given length chosen in its import dialog landed on the first row.
#define OPEN_STRIP()                                                                                                  \
    ASSERT_NE(openNewDraft(), nullptr);                                                                                \
    ASSERT_TRUE(clickWhenEnabled("framesButton"));                                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStrip") && find("frameStrip")->isVisible(); }, kWaitMs));     \
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStripCell_0") && !orv::app::AnimationManager::instance()->working(); }, kWaitMs))

#define IMPORT_STRIP_SOUND(fileName, seconds)                                                                          \
    do {                                                                                                               \
        ASSERT_TRUE(makeStripTone(filePath(QStringLiteral(fileName)), seconds));                                      \
        ASSERT_TRUE(clickWhenEnabled("frameStripImportSound"));                                                       \
        auto* soundDialog = find<QObject>("frameStripSoundDialog");                                                    \
        ASSERT_NE(soundDialog, nullptr);                                                                               \
        ASSERT_TRUE(QTest::qWaitFor([&] { return soundDialog->property("opened").toBool(); }, kWaitMs));              \
        auto* dialogContent = soundDialog->property("contentItem").value<QQuickItem*>();                              \
        soundDialog->setProperty("currentFolder", QUrl::fromLocalFile(filePath(QString())));                          \
        QQuickItem* fileEntry = nullptr;                                                                               \
        ASSERT_TRUE(QTest::qWaitFor([&] {                                                                              \
            fileEntry = findItem(dialogContent, QStringLiteral("fileDialogEntry_") + QStringLiteral(fileName));       \
            return fileEntry && fileEntry->isVisible() && fileEntry->width() > 0;                                      \
        }, kWaitMs));                                                                                                  \
        click(fileEntry);                                                                                              \
        click(findItem(dialogContent, QStringLiteral("fileDialogAccept")));                                            \
        ASSERT_TRUE(QTest::qWaitFor([&] { return !soundDialog->property("opened").toBool(); }, kWaitMs));             \
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 1 && find("audioClip_0_0"); }, kWaitMs));  \
    } while (false)

// Opens a clip's actions with a right click and picks one.
#define PICK_SOUND_ACTION(clipName, actionName)                                                                        \
    do {                                                                                                               \
        QQuickItem* clipItem = nullptr;                                                                                \
        ASSERT_TRUE(QTest::qWaitFor([&] { return (clipItem = find(clipName)) && clipItem->width() > 0; }, kWaitMs));  \
        QTest::mouseClick(m_draw, Qt::RightButton, Qt::NoModifier, centreOf(clipItem));                               \
        auto* menu = find<QObject>("frameStripSoundMenu");                                                             \
        ASSERT_NE(menu, nullptr);                                                                                      \
        QQuickItem* action = nullptr;                                                                                  \
        ASSERT_TRUE(QTest::qWaitFor([&] {                                                                              \
            return menu->property("opened").toBool() && (action = find(actionName)) && action->isVisible()            \
                && action->height() > 0 && action->isEnabled();                                                        \
        }, kWaitMs));                                                                                                  \
        click(action);                                                                                                 \
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("opened").toBool(); }, kWaitMs));                    \
    } while (false)

// A sound's actions on the strip: a new name, a copy placed after it on its
// row (one step of the history), and its volume, each reaching the engine.
TEST_F(AnimationScreenTest, TheStripsSoundMenuRenamesDuplicatesAndSetsTheVolume)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    IMPORT_STRIP_SOUND("tone.wav", 1.0);
    IOrvAudioTrackSlice* original = engineSlices().first();
    const double start = original->getStartTime();
    const double length = original->getDuration();

    // Rename: the field starts with the name; a new one is typed and entered.
    PICK_SOUND_ACTION("audioClip_0_0", "soundMenuRename");
    auto* rename = find<QObject>("frameStripRenameSound");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rename->property("opened").toBool(); }, kWaitMs));
    QQuickItem* field = find("frameStripSoundName");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("tone"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, kWaitMs));
    QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
    for (const char key : {'d', 'r', 'u', 'm'})
        QTest::keyClick(m_draw, key);
    QTest::keyClick(m_draw, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rename->property("opened").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return original->getAudioName() == QStringLiteral("drum"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto shown = shownSounds(0);
        return shown.size() == 1 && shown.first()->name() == QStringLiteral("drum");
    }, kWaitMs));

    // Duplicate: the copy starts where the original ends, on its row, placed.
    PICK_SOUND_ACTION("audioClip_0_0", "soundMenuDuplicate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 2; }, kWaitMs));
    IOrvAudioTrackSlice* copy = engineSlices().at(0) == original ? engineSlices().at(1) : engineSlices().at(0);
    EXPECT_NEAR(copy->getStartTime(), start + length, 0.01);
    EXPECT_NEAR(copy->getDuration(), length, 0.001);
    EXPECT_EQ(copy->getTrackIndex(), original->getTrackIndex());
    EXPECT_TRUE(copy->isAdded());
    EXPECT_FALSE(stripView()->getNewAudioTrackSlices().contains(copy));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSounds(0).size() == 2 && find("audioClip_0_1"); }, kWaitMs));
    for (orv::app::AudioModel* shown : shownSounds(0)) {
        if (shown->slice() == copy) {
            EXPECT_FALSE(shown->isNew());
        }
    }
    saveDrawShot(m_draw, QStringLiteral("frame-strip-sound-copy.png"));
    // The copy is one step: undo takes it away again.
    ASSERT_TRUE(historySettled());
    ASSERT_TRUE(clickWhenEnabled("undoButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSounds(0).size() == 1 && !find("audioClip_0_1"); }, kWaitMs));

    // Volume: a click a quarter along the bar sets it on the slice.
    PICK_SOUND_ACTION("audioClip_0_0", "soundMenuVolume");
    auto* volumePopup = find<QObject>("frameStripVolumePopup");
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumePopup->property("opened").toBool(); }, kWaitMs));
    QQuickItem* volume = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (volume = find("frameStripSoundVolume")) && volume->width() > 0; }, kWaitMs));
    EXPECT_DOUBLE_EQ(volume->property("value").toDouble(), original->getVolume());
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier,
                      volume->mapToScene(QPointF(volume->width() / 4, volume->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume->property("value").toDouble() < 0.5; }, kWaitMs));
    const double chosen = volume->property("value").toDouble();
    EXPECT_GT(chosen, 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(original->getVolume() - chosen) < 1e-6; }, kWaitMs));
    QTest::keyClick(m_draw, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !volumePopup->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// The frame rate typed on the strip is the engine's and redraws the sounds;
// a sound splits where the play position stands and is deleted, each one
// step that undo takes back, the strip following.
TEST_F(AnimationScreenTest, TheStripsSoundMenuSplitsAtThePlayPositionAndDeletes)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    auto* manager = orv::app::AnimationManager::instance();
    QQuickItem* fps = find("frameStripFps");
    ASSERT_NE(fps, nullptr);
    click(fps);
    QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_draw, Qt::Key_2);
    QTest::keyClick(m_draw, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripView()->getFrameRate() == 2 && manager->frameRate() == 2; }, kWaitMs));

    IMPORT_STRIP_SOUND("beat.wav", 1.0);
    IOrvAudioTrackSlice* slice = engineSlices().first();
    EXPECT_NEAR(slice->getStartTime(), 0.0, 1e-6);
    // At two frames a second a second is two cells.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(find("audioClip_0_0")->width() - 2 * 54.0) <= 2.0; }, kWaitMs));

    // The play position on the second frame: half a second in.
    ASSERT_TRUE(clickWhenEnabled("frameStripAdd"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("frameStripCell_1") && !manager->working(); }, kWaitMs));
    click("frameStripCell_1");
    QQuickItem* panel = find("frameStripPanel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(panel->property("headSeconds").toDouble() - 0.5) < 1e-6; }, kWaitMs));
    QQuickItem* head = find("frameStripPlayHead");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->isVisible());
    const QQuickItem* cell = find("frameStripCell_1");
    EXPECT_NEAR(head->mapToScene(QPointF(head->width() / 2, 0)).x(), cell->mapToScene(QPointF(0, 0)).x(), 2.0);

    const double length = slice->getDuration();
    PICK_SOUND_ACTION("audioClip_0_0", "soundMenuSplit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 2; }, kWaitMs));
    QList<IOrvAudioTrackSlice*> parts = engineSlices();
    std::sort(parts.begin(), parts.end(), [](IOrvAudioTrackSlice* a, IOrvAudioTrackSlice* b) {
        return a->getStartTime() < b->getStartTime();
    });
    EXPECT_NEAR(parts.at(0)->getStartTime(), 0.0, 1e-6);
    EXPECT_NEAR(parts.at(0)->getDuration(), 0.5, 1e-6);
    EXPECT_NEAR(parts.at(1)->getStartTime(), 0.5, 1e-6);
    EXPECT_NEAR(parts.at(1)->getDuration(), length - 0.5, 1e-6);
    EXPECT_EQ(parts.at(1)->getTrackIndex(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSounds(0).size() == 2 && find("audioClip_0_1"); }, kWaitMs));
    ASSERT_TRUE(historySettled());
    ASSERT_TRUE(clickWhenEnabled("undoButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSounds(0).size() == 1 && !find("audioClip_0_1"); }, kWaitMs));

    // Delete, and undo brings the sound back on its row.
    PICK_SOUND_ACTION("audioClip_0_0", "soundMenuDelete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().isEmpty(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find("audioClip_0_0") && !manager->hasAudio(); }, kWaitMs));
    ASSERT_TRUE(historySettled());
    ASSERT_TRUE(clickWhenEnabled("undoButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSlices().size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("audioClip_0_0") && shownSounds(0).size() == 1; }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// A sound dragged down two rows and a frame later lands there in the engine
// and on the strip at once; undo puts it back on its first row.
TEST_F(AnimationScreenTest, ASoundDraggedOnTheStripMovesToAnotherRow)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    IMPORT_STRIP_SOUND("chime.wav", 1.0);
    IOrvAudioTrackSlice* slice = engineSlices().first();
    const double start = slice->getStartTime();
    const int rate = stripView()->getFrameRate();
    ASSERT_GT(rate, 0);
    QQuickItem* panel = find("frameStripPanel");
    const int rowHeight = panel->property("audioRowHeight").toInt();
    QQuickItem* clip = find("audioClip_0_0");
    const QPoint from = clip->mapToScene(QPointF(20, clip->height() / 2)).toPoint();

    dragAlong(m_draw, from, from + QPoint(54, rowHeight * 2));
    // Shown on the third row at once, before any report of the engine.
    EXPECT_EQ(shownSounds(2).size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("audioClip_2_0") && !find("audioClip_0_0"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getTrackIndex() == 2; }, kWaitMs));
    EXPECT_NEAR(slice->getStartTime(), start + 1.0 / rate, 1.0 / (54.0 * rate) + 1e-9);
    EXPECT_TRUE(slice->isAdded());
    EXPECT_FALSE(find("frameStripSoundGhost")->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto shown = shownSounds(2);
        return shown.size() == 1 && !shown.first()->isNew() && shownSounds(0).isEmpty();
    }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("frame-strip-sound-moved.png"));

    ASSERT_TRUE(historySettled());
    ASSERT_TRUE(clickWhenEnabled("undoButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<IOrvAudioTrackSlice*> slices = engineSlices();
        return slices.size() == 1 && slices.first()->getTrackIndex() == 0;
    }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("audioClip_0_0") && !find("audioClip_2_0"); }, kWaitMs));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// Playback marks the frame it shows and moves the play position with the
// engine's reports; the play count chosen on the strip reaches the engine,
// which ends a single pass by itself; a looping play stops at the button
// and leaves no mark behind.
TEST_F(AnimationScreenTest, PlaybackOnTheStripMarksThePlayingFrameAndStopsCleanly)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    auto* manager = orv::app::AnimationManager::instance();
    auto* settings = orv::app::CommonSettingManager::instance();
    for (int frames = 2; frames <= 3; ++frames) {
        ASSERT_TRUE(clickWhenEnabled("frameStripAdd"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->model()->count() == frames && !manager->working(); }, kWaitMs));
    }
    QQuickItem* panel = find("frameStripPanel");
    QQuickItem* head = find("frameStripPlayHead");
    ASSERT_NE(head, nullptr);

    struct Case {
        const char* name;
        int choice; // in the list: loop, once, twice, three times
        int count;
        bool endsByItself;
    };
    const Case cases[] = {{"once", 1, 1, true}, {"loop", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* plays = find("frameStripPlays");
        ASSERT_NE(plays, nullptr);
        click(plays);
        auto* popup = plays->property("popup").value<QObject*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* choice = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, choice), Q_ARG(int, c.choice));
            return choice && choice->isVisible() && choice->height() > 0;
        }, kWaitMs));
        click(choice);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return settings->gifPreviewCount() == c.count && manager->gifPreviewCount() == c.count;
        }, kWaitMs));

        QSet<int> marked;
        QSet<int> markShown; // looked at as each frame plays: a single pass may be over by the next look
        QSet<int> headAt;
        QObject watching; // the connections end with the case
        QObject::connect(manager, &orv::app::AnimationManager::playChanged, &watching, [&] {
            const int playing = panel->property("playingIndex").toInt();
            marked.insert(playing);
            headAt.insert(int(head->x()));
            QQuickItem* mark = find(QStringLiteral("frameStripPlayMark_%1").arg(playing).toLatin1().constData());
            if (mark && mark->isVisible())
                markShown.insert(playing);
        });
        ASSERT_TRUE(clickWhenEnabled("frameStripPlay"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->running() && stripView()->isPlayingGif(); }, kWaitMs));
        EXPECT_TRUE(find("frameStripPlay")->property("checked").toBool());
        ASSERT_TRUE(QTest::qWaitFor([&] { return marked.contains(1) && marked.contains(2) && headAt.size() >= 3; },
                                    kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return markShown.contains(1); }, kWaitMs))
            << "the playing frame carries its mark";
        if (c.endsByItself) {
            saveDrawShot(m_draw, QStringLiteral("frame-strip-playing.png"));
        } else {
            click("frameStripPlay");
            EXPECT_FALSE(manager->running());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->running() && !stripView()->isPlayingGif(); }, kWaitMs));
        // Nothing is left marked, and the play position is the chosen frame again.
        EXPECT_EQ(panel->property("playingIndex").toInt(), -1);
        EXPECT_FALSE(find("frameStripPlay")->property("checked").toBool());
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(find(QStringLiteral("frameStripPlayMark_%1").arg(i).toLatin1().constData())->isVisible()) << i;
        const double selected = panel->property("selectedIndex").toInt() / double(manager->frameRate());
        EXPECT_NEAR(panel->property("headSeconds").toDouble(), selected, 1e-9);
    }
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// Frames dragged along the strip move there at once and in the engine, the
// dragged frame's picture riding with the pointer; a deleted frame leaves
// the strip at once; choosing a frame announces its layers.
TEST_F(AnimationScreenTest, FramesDraggedAndDeletedOnTheStripChangeTheEngine)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    auto* manager = orv::app::AnimationManager::instance();
    for (int frames = 2; frames <= 3; ++frames) {
        ASSERT_TRUE(clickWhenEnabled("frameStripAdd"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->model()->count() == frames && !manager->working(); }, kWaitMs));
    }
    const QList<int> ids = engineFrameIds();
    ASSERT_EQ(ids.size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripFrameIds() == ids && find("frameStripCell_2"); }, kWaitMs));

    QSignalSpy layers(manager, &orv::app::AnimationManager::refreshLayerChanged);
    click("frameStripCell_0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripView()->getSelectedFrameId() == ids.at(0); }, kWaitMs));
    EXPECT_GE(layers.count(), 1);

    // The first frame to the end, its picture under the pointer on the way.
    QQuickItem* first = find("frameStripCell_0");
    QQuickItem* last = find("frameStripCell_2");
    const QPoint from = centreOf(first);
    const QPoint to = centreOf(last);
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
    for (int x = from.x() + 4; x <= to.x(); x += 4) {
        const QPoint at(x, from.y());
        QMouseEvent move(QEvent::MouseMove, at, m_draw->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_draw, &move);
    }
    QQuickItem* picture = find("frameStripDragPicture");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return picture->isVisible() && !picture->property("source").value<QImage>().isNull();
    }, kWaitMs));
    EXPECT_TRUE(find("frameStripDropMark")->isVisible());
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, to);
    const QList<int> moved{ids.at(1), ids.at(2), ids.at(0)};
    EXPECT_EQ(stripFrameIds(), moved); // at once
    EXPECT_FALSE(picture->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineFrameIds() == moved; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripFrameIds() == moved && !manager->working(); }, kWaitMs));

    // Delete the middle frame.
    click("frameStripCell_1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripView()->getSelectedFrameId() == moved.at(1); }, kWaitMs));
    ASSERT_TRUE(clickWhenEnabled("frameStripDelete"));
    const QList<int> left{moved.at(0), moved.at(2)};
    EXPECT_EQ(stripFrameIds(), left); // at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineFrameIds() == left; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripFrameIds() == left && !manager->working(); }, kWaitMs));
    EXPECT_EQ(find("frameStripCount")->property("text").toString(), QStringLiteral("2 frame(s)"));
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

// While the light table's opacity handle is held the engine shows each step;
// the setting keeps the value once the handle is let go.
TEST_F(AnimationScreenTest, TheLightTableOpacityShowsWhileDraggedAndIsKeptOnRelease)
{
    orv::test::WarningLog log;
    OPEN_STRIP();
    auto* manager = orv::app::AnimationManager::instance();
    auto* settings = orv::app::CommonSettingManager::instance();
    ASSERT_TRUE(clickWhenEnabled("frameStripLightTable"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripView()->getTouguangtaiState(); }, kWaitMs));
    QQuickItem* slider = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (slider = find("frameStripLightOpacity")) && slider->isEnabled(); }, kWaitMs));
    const float kept = settings->touguangtaiOpacity();
    auto* handle = slider->property("handle").value<QQuickItem*>();
    ASSERT_NE(handle, nullptr);
    const QPoint from = centreOf(handle);
    // Towards the far end from wherever the handle stands.
    const int dx = slider->property("position").toDouble() < 0.5 ? int(slider->width() / 2) : -int(slider->width() / 2);
    QTest::mousePress(m_draw, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = from + QPoint(dx * i / 20, 0);
        QMouseEvent move(QEvent::MouseMove, at, m_draw->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_draw, &move);
    }
    float shown = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = float(slider->property("value").toDouble());
        return std::abs(shown - kept) > 0.1f && std::abs(stripView()->getTouguangtaiOpacity() - shown) < 1e-4f;
    }, kWaitMs));
    EXPECT_FLOAT_EQ(settings->touguangtaiOpacity(), kept);
    QTest::mouseRelease(m_draw, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    const float chosen = float(slider->property("value").toDouble());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(settings->touguangtaiOpacity() - chosen) < 1e-6f; }, kWaitMs));
    EXPECT_FLOAT_EQ(manager->touguangtaiOpacity(), chosen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(stripView()->getTouguangtaiOpacity() - chosen) < 1e-4f; }, kWaitMs));
    settings->setTouguangtaiOpacity(kept);
    EXPECT_TRUE(screenProblems(log).isEmpty()) << screenProblems(log).join('\n').toStdString();
}

#undef PICK_SOUND_ACTION
#undef IMPORT_STRIP_SOUND
#undef OPEN_STRIP

} // namespace

#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "ApiServer.h"
#include "OssStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace draw_screen_test {

namespace {

// The loopback server and store a publish talks to, with a signed-in user,
// for the length of a test.
class PublishPeers {
public:
    bool start()
    {
        QString error;
        if (!server.start(&error) || !store.start(server, &error) || !store.setInitResult(true)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // The publish files go under the data root: one of the test's own.
        if (!m_root.isValid())
            return false;
        SettingsHelper::instance()->setRootDir(m_root.path());
        AppInfo::instance()->setBaseUrl(server.baseUrl());
        UserHelper::instance()->setUser(QJsonObject{{"id", 4242}, {"tokeninfo", QJsonObject{{"token", "publish-token"}}}});
        UserHelper::instance()->setIsLogin(true);
        return true;
    }
    ~PublishPeers()
    {
        SettingsHelper::instance()->setRootDir(m_oldRoot);
        AppInfo::instance()->setBaseUrl(m_oldBase);
        UserHelper::instance()->setUser(m_oldUser);
        UserHelper::instance()->setIsLogin(m_oldLogin);
    }
    QJsonObject lastBody()
    {
        const auto posts = server.requests(QStringLiteral("/api/publish/publishWork"));
        return posts.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(posts.last().body).object();
    }

    orv::test::ApiServer server;
    orv::test::OssStoreRecorder store;

private:
    QTemporaryDir m_root;
    const QString m_oldRoot = SettingsHelper::instance()->rootDir();
    const QString m_oldBase = AppInfo::instance()->baseUrl();
    const QJsonObject m_oldUser = UserHelper::instance()->user();
    const bool m_oldLogin = UserHelper::instance()->isLogin();
};

// Opens the publish panel from the top bar; its content once it shows.
#define OPEN_PUBLISH_PANEL(panel, content)                                                              \
    click("publishWorkButton");                                                                        \
    QObject* panel = find<QObject>("publishPanel");                                                    \
    ASSERT_NE(panel, nullptr);                                                                         \
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, kWaitMs));         \
    auto* content = panel->property("contentItem").value<QQuickItem*>();                               \
    ASSERT_NE(content, nullptr)

// The publish panel sends the open draft as a work: its cover, the process
// package and a video of the painting go to the store, then the work's
// description to the server; a refusal is told in the panel.
TEST_F(AnimationScreenTest, PublishPanelSendsTheWorkWithCoverProcessAndVideo)
{
    PublishPeers peers;
    ASSERT_TRUE(peers.start());
    orv::test::ApiServer& server = peers.server;
    orv::test::OssStoreRecorder& store = peers.store;
    ASSERT_NE(openAnimDraft(), nullptr);
    stroke();
    OPEN_PUBLISH_PANEL(panel, content);
    const auto inPanel = [&](const char* name) { return findItem(content, QLatin1String(name)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPanel("publishTitleField") != nullptr; }, kWaitMs));
    EXPECT_EQ(inPanel("publishTitleField")->property("text").toString(), QStringLiteral("walk"));
    click(inPanel("publishTitleField"));
    QTest::keyClick(m_draw, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("Harbour at dawn")) {
        QTest::sendKeyEvent(QTest::Press, m_draw, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, m_draw, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ASSERT_EQ(inPanel("publishTitleField")->property("text").toString(), QStringLiteral("Harbour at dawn"));
    click(inPanel("publishVideoBox"));
    ASSERT_TRUE(inPanel("publishVideoBox")->property("checked").toBool());

    // A refusal first: the panel says why and lets the person try again.
    ASSERT_TRUE(server.script(QJsonObject{{"path", "/api/publish/publishWork"},
                                          {"status", 200},
                                          {"times", 1},
                                          {"json", QJsonObject{{"status", 0}, {"msg", "作品标题重复"}}}}));
    click(inPanel("publishButton"));
    QQuickItem* status = inPanel("publishStatus");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("problem").toString() == QStringLiteral("作品标题重复"); },
                                180000)) << status->property("text").toString().toStdString();
    EXPECT_EQ(panel->property("phase").toString(), QStringLiteral("form"));
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("作品标题重复"));

    // Again: the video made for the first try is sent, and the work is out.
    click(inPanel("publishButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("phase").toString() == QStringLiteral("done"); },
                                180000)) << status->property("text").toString().toStdString();
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Your work is published."));
    ASSERT_EQ(server.requests(QStringLiteral("/api/publish/publishWork")).size(), 2);

    const orv::test::ApiRequest post = server.requests(QStringLiteral("/api/publish/publishWork")).last();
    const QJsonObject body = QJsonDocument::fromJson(post.body).object();
    const QJsonObject image = body.value(QStringLiteral("images")).toArray().at(0).toObject();
    const QJsonObject video = body.value(QStringLiteral("videos")).toArray().at(0).toObject();
    const QJsonObject work = body.value(QStringLiteral("work")).toObject();
    EXPECT_EQ(work.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour at dawn"));
    EXPECT_FALSE(image.value(QStringLiteral("filePath")).toString().isEmpty());
    EXPECT_GT(image.value(QStringLiteral("paintPkgSize")).toDouble(), 0);
    // The cover, the process package and the video are the stored objects.
    QStringList keys;
    QByteArray videoBytes;
    for (const orv::test::OssRecordedUpload& upload : store.uploads()) {
        if (!upload.stored)
            continue;
        keys << upload.key;
        if (upload.key == video.value(QStringLiteral("videoPath")).toString())
            videoBytes = upload.bytes;
    }
    EXPECT_TRUE(keys.contains(image.value(QStringLiteral("imgPath")).toString())) << keys.join(' ').toStdString();
    EXPECT_TRUE(keys.contains(image.value(QStringLiteral("filePath")).toString()));
    ASSERT_FALSE(videoBytes.isEmpty()) << keys.join(' ').toStdString();
    EXPECT_EQ(videoBytes.mid(4, 4), QByteArray("ftyp"));
    EXPECT_TRUE(video.contains(QStringLiteral("animFrameCount")));
    EXPECT_FALSE(video.value(QStringLiteral("hasSound")).toBool());
    EXPECT_GT(image.value(QStringLiteral("width")).toInt(), 0);
    QImage cover;
    for (const orv::test::OssRecordedUpload& upload : store.uploads())
        if (upload.key == image.value(QStringLiteral("imgPath")).toString())
            cover = QImage::fromData(upload.bytes);
    EXPECT_EQ(cover.width(), image.value(QStringLiteral("coverWidth")).toInt());

    // Server down: the panel says so and keeps the form.
    QMetaObject::invokeMethod(panel, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->property("visible").toBool(); }, kWaitMs));
    ASSERT_TRUE(server.script(QJsonObject{{"path", "/api/publish/publishWork"}, {"close", true}}));
    click("publishWorkButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, kWaitMs));
    content = panel->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPanel("publishButton") && inPanel("publishButton")->isVisible(); },
                                kWaitMs));
    click(inPanel("publishButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("problem").toString().length() > 0; }, 180000));
    EXPECT_EQ(panel->property("phase").toString(), QStringLiteral("form"));
    EXPECT_TRUE(inPanel("publishButton")->isEnabled());
}

// A still draft offers no video; without the process only the cover goes.
TEST_F(DrawScreenTest, PublishPanelSendsAStillDraftWithItsCoverAlone)
{
    PublishPeers peers;
    ASSERT_TRUE(peers.start());
    ASSERT_NE(openNewDraft(), nullptr);
    stroke();
    OPEN_PUBLISH_PANEL(panel, content);
    const auto inPanel = [&](const char* name) { return findItem(content, QLatin1String(name)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPanel("publishProcessBox") != nullptr; }, kWaitMs));
    EXPECT_FALSE(inPanel("publishVideoBox")->isVisible());
    click(inPanel("publishProcessBox"));
    ASSERT_FALSE(inPanel("publishProcessBox")->property("checked").toBool());
    click(inPanel("publishButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("phase").toString() == QStringLiteral("done"); },
                                180000)) << panel->property("problem").toString().toStdString();
    const QJsonObject body = peers.lastBody();
    const QJsonObject image = body.value(QStringLiteral("images")).toArray().at(0).toObject();
    EXPECT_EQ(body.value(QStringLiteral("videos")).toArray().size(), 0);
    EXPECT_EQ(image.value(QStringLiteral("filePath")).toString(), QString());
    EXPECT_EQ(image.value(QStringLiteral("paintPkgSize")).toInt(), 0);
    EXPECT_EQ(body.value(QStringLiteral("work")).toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("sketch"));
    int stored = 0;
    for (const orv::test::OssRecordedUpload& upload : peers.store.uploads())
        stored += upload.stored ? 1 : 0;
    EXPECT_EQ(stored, 1);
    // Done: the panel closes on the person's word.
    click(inPanel("publishCloseButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->property("visible").toBool(); }, kWaitMs));
}

} // namespace

#undef OPEN_PUBLISH_PANEL

} // namespace draw_screen_test

// Every list and menu of the drawing window shows the row under the pointer
// in colours that can be read.
TEST_F(DrawScreenTest, EveryPopupListShowsTheRowUnderThePointerReadably)
{
    ASSERT_NE(openNewDraft(), nullptr);
    // Tall enough that every panel's controls are inside the window.
    m_draw->resize(1440, 1600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw->height() == 1600; }, kWaitMs));
    orv::test::expectReadablePopupLists(*m_engine, m_draw, QStringLiteral("draw-popups"), 5);
}

// While a draft's layers are on their way the layer panel says so, rather
// than asking for a canvas to be opened.
TEST_F(DrawScreenTest, TheLayerPanelSaysTheLayersAreOnTheirWayWhileTheDraftOpens)
{
    const QString id = newDraftId(QStringLiteral("sketch"));
    ASSERT_FALSE(id.isEmpty());
    const QVariantMap argument{{QStringLiteral("draftId"), id}};
    m_draw = qobject_cast<QQuickWindow*>(
        orv::test::callQml(m_harness.get(), "open", {QStringLiteral("/draw"), argument}).value<QObject*>());
    ASSERT_NE(m_draw, nullptr);
    // Made this moment: the engine has not answered with any layer yet.
    QQuickItem* note = find("layerPanelNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(), QStringLiteral("Loading the layers…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw->property("draftOpen").toBool() && !note->isVisible(); }, kWaitMs));
}

// The top bar's buttons show their tooltips under them, inside the window:
// above, the window's top edge cuts them off.
TEST_F(DrawScreenTest, TheTopBarsTooltipsShowUnderItsButtons)
{
    ASSERT_NE(openNewDraft(), nullptr);
    for (const char* name : {"exportButton", "undoButton", "settingsButton"}) {
        SCOPED_TRACE(name);
        QQuickItem* button = find(name);
        ASSERT_NE(button, nullptr);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QObject* tip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QTest::mouseMove(m_draw, centre.toPoint());
            // A button's own tip, or the one the window's buttons share.
            QList<QObject*> all = m_draw->findChildren<QObject*>();
            all += m_engine->findChildren<QObject*>();
            for (QObject* each : all)
                if (each->inherits("QQuickToolTip") && each->property("opened").toBool())
                    tip = each;
            return tip != nullptr;
        }, kWaitMs));
        auto* parent = tip->property("parent").value<QQuickItem*>();
        ASSERT_EQ(parent, button);
        const qreal top = button->mapToScene(QPointF(0, tip->property("y").toReal())).y();
        EXPECT_GE(top, button->mapToScene(QPointF(0, button->height())).y()) << "over the button or above it";
        EXPECT_LE(top + tip->property("height").toReal(), m_draw->height());
        QTest::mouseMove(m_draw, QPoint(m_draw->width() / 2, m_draw->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); }, kWaitMs));
    }
}

#include "helper/AppInfoPlatform.h"
#include "platform/machine_facts.h"

namespace draw_room_test {

// The machine's facts, but for a disk with less free room than a draft needs.
class FullDisk : public orv::platform::MachineFacts {
public:
    FullDisk() : m_real(orv::platform::machineFacts()) { orv::platform::setMachineFacts(this); }
    ~FullDisk() override { orv::platform::setMachineFacts(nullptr); }

    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override { return m_real.globalMemoryStatus(out); }
    bool systemTimes(orv::platform::SystemTimes* out) const override { return m_real.systemTimes(out); }
    bool diskFreeSpace(const QString&, orv::platform::DiskSpace* out) const override
    {
        const quint64 free = room.load();
        *out = {free, free, 100ULL << 30};
        return true;
    }

    // Free bytes: one short of what a draft needs unless a test frees some.
    std::atomic<quint64> room{(1ULL << 30) - 1};
    int windowsBuildNumber() const override { return m_real.windowsBuildNumber(); }
    QString processorName() const override { return m_real.processorName(); }
    orv::platform::AdapterMemory adapterMemory() const override { return m_real.adapterMemory(); }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override { return m_real.monitorFacts(out); }

private:
    orv::platform::MachineFacts& m_real;
};

} // namespace draw_room_test

TEST_F(DrawScreenTest, ADraftIsNotOpenedWithoutRoomOnTheDisk)
{
    const QString id = newDraftId(QStringLiteral("no room"));
    ASSERT_FALSE(id.isEmpty());
    draw_room_test::FullDisk full;
    ASSERT_NE(openDraw(id), nullptr);
    auto* dialog = find<QObject>("messageDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    // The canvas finds the same lack of room as it starts, in its own words:
    // the dialog still tells it once.
    const QString canvasWords = QStringLiteral("您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！")
                                    .arg(QStorageInfo(orv::paths::getWorkRootPath()).rootPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("text").toString().contains(canvasWords); }, kWaitMs))
        << dialog->property("text").toString().toStdString();
    const QString text = dialog->property("text").toString();
    EXPECT_EQ(text.count(QStringLiteral("空间不足")), 1) << text.toStdString();
    EXPECT_FALSE(m_draw->property("opening").toBool());
    EXPECT_FALSE(m_draw->property("draftOpen").toBool());
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_draw.isNull(); }, kWaitMs));
}

TEST_F(DrawScreenTest, AnOpenDraftAdvisesClosingOtherProgramsWhenMemoryRunsShort)
{
    using orv::app::AppInfoMemoryStatus;
    using orv::app::AppInfoProbes;
    orv::app::AppInfoProbes probes;
    probes.memoryStatus = [](AppInfoMemoryStatus* out) {
        *out = {8ULL << 30, 100ULL << 20, 100ULL << 20};
        return true;
    };
    probes.workingSet = [] { return quint64(300) << 20; };
    probes.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    AppInfo::setProbes(probes);
    QWindow* window = openNewDraft();
    AppInfo::setProbes(AppInfoProbes::system());
    ASSERT_NE(window, nullptr);
    auto* dialog = find<QObject>("messageDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(dialog->property("text").toString(), QStringLiteral("您当前的可用内存不足，请尝试关闭其他程序再试！"));
    // Only advice: the draft stays open.
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
}

#include <SaveDraftLayersDataUtil.h>

// On a full disk the failing writes of a PSD export and of the saves around it
// are told in one dialog that names the disk once, and that dialog goes by
// itself once the disk has room again.
TEST_F(DrawScreenTest, AFullDiskIsToldInOneDialogThatGoesOnceThereIsRoomAgain)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_TRUE(view && view->context && view->context->layersDataUtil);
    auto* dialog = find<QObject>("messageDialog");
    ASSERT_NE(dialog, nullptr);

    draw_room_test::FullDisk full;
    full.room = 700ULL << 20;
    auto* seams = &view->context->layersDataUtil->faultSeams;
    view->queueEvent([seams] { seams->section = [](const QString&, int) { return 5; }; }, QStringLiteral("test-full"), false);
    const QString target = filePath(QStringLiteral("gone/sketch.psd"));
    QMetaObject::invokeMethod(m_draw, "exportTo", Q_ARG(QVariant, target), Q_ARG(QVariant, QStringLiteral("PSD")));
    ASSERT_TRUE(waitForProperty("exporting", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    const QString text = dialog->property("text").toString();
    EXPECT_EQ(text.count(QStringLiteral("空间不足")), 1) << text.toStdString();

    full.room = 4ULL << 30;
    view->queueEvent([seams] { seams->section = {}; }, QStringLiteral("test-room"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("opened").toBool(); }, kWaitMs))
        << dialog->property("text").toString().toStdString();
}

// A symmetry or guide kept after its tool is offered to be turned off from
// above the canvas while the engine reports it kept; the offer goes with it.
TEST_F(DrawScreenTest, AKeptSymmetryOrGuideIsOfferedToBeTurnedOffAboveTheCanvas)
{
    ASSERT_NE(openNewDraft(), nullptr);
    auto shown = [&](const char* name) {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    };
    EXPECT_FALSE(shown("mirrorOffButton"));
    EXPECT_FALSE(shown("guideOffButton"));

    ASSERT_TRUE(chooseEntry("mirrorType", 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("mirrorOffButton"); }, kWaitMs));
    saveDrawShot(m_draw, QStringLiteral("draw-symmetry-kept.png"));
    click("mirrorOffButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("mirrorOffButton"); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QVariantList info = orv::app::DraftToolManager::instance()->getMirrorInfo();
        return !info.isEmpty() && info.first().toInt() == 0;
    }, kWaitMs));

    click("tool_guides");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("guideType"); }, kWaitMs));
    EXPECT_FALSE(shown("guideOffButton"));
    click("tool_brush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("guideOffButton"); }, kWaitMs));
    click("guideOffButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("guideOffButton"); }, kWaitMs));
}

#include <AssistLineModule.h>

// A tap on a turned grid's rotation handle offers, where the handle is, to
// put the grid straight again; taking the offer turns it back.
TEST_F(DrawScreenTest, ATapOnTheGridsRotationHandleOffersToResetItsRotationThere)
{
    ASSERT_NE(openNewDraft(), nullptr);
    auto* view = dynamic_cast<OrvGLView*>(orv::app::PaintCommonManager::instance()->getPaint());
    ASSERT_TRUE(view && view->assistLineModule);
    AssistLineModule* module = view->assistLineModule.get();
    click("tool_guides");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("guideType") && find("guideType")->isVisible(); }, kWaitMs));
    ASSERT_TRUE(chooseEntry("guideType", 4));
    auto radian = [&] {
        std::lock_guard<std::recursive_mutex> lock(module->dataMutex);
        return module->type == AssistLineModule::Grid ? module->grid.radian : -1.0f;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return radian() == 0.0f; }, kWaitMs));

    // The grid as a person left it after turning it, and where its handle is.
    auto handle = std::make_shared<std::atomic<bool>>(false);
    auto at = std::make_shared<OrvPoint>();
    view->queueEvent([module, handle, at] {
        {
            std::lock_guard<std::recursive_mutex> lock(module->dataMutex);
            module->grid.radian = 0.6f;
            module->updateViewPositions();
            *at = module->rotationHandlePos();
        }
        *handle = true;
    }, QStringLiteral("test-turned-grid"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handle->load(); }, kWaitMs));
    auto* canvas = find<orv::app::OrvPaintView>("paintView");
    ASSERT_NE(canvas, nullptr);
    const qreal ratio = m_draw->devicePixelRatio();
    const QPoint tap = canvas->mapToScene(QPointF(at->x / ratio, at->y / ratio)).toPoint();
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::NoModifier, tap);

    QQuickItem* reset = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (reset = find("guideRotationResetButton")) && reset->isVisible(); }, kWaitMs));
    // Offered beside the handle.
    const QPointF centre = reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2));
    EXPECT_LT(std::abs(centre.x() - tap.x()), reset->width());
    EXPECT_LT(std::abs(centre.y() - tap.y()), reset->height() * 3);
    saveDrawShot(m_draw, QStringLiteral("draw-guide-rotation-reset.png"));
    click("guideRotationResetButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return radian() == 0.0f; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reset->isVisible(); }, kWaitMs));
}

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>

namespace draw_taps_test {

// Made once for the process, as Qt keeps its devices.
QPointingDevice* screen()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

const QPointingDevice* penEnd(bool eraser)
{
    static auto* tip = new QPointingDevice(QStringLiteral("taps pen"), 9702, QInputDevice::DeviceType::Stylus,
                                           QPointingDevice::PointerType::Pen,
                                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    static auto* rubber = new QPointingDevice(QStringLiteral("taps pen eraser"), 9703, QInputDevice::DeviceType::Stylus,
                                              QPointingDevice::PointerType::Eraser,
                                              QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return eraser ? rubber : tip;
}

// Fingers put down together at the points and lifted at once, unmoved.
void tap(QQuickWindow* window, const QList<QPointF>& at)
{
    auto down = QTest::touchEvent(window, screen());
    for (int i = 0; i < at.size(); ++i)
        down.press(i + 1, at.at(i).toPoint(), window);
    down.commit();
    auto up = QTest::touchEvent(window, screen());
    for (int i = 0; i < at.size(); ++i)
        up.release(i + 1, at.at(i).toPoint(), window);
    up.commit();
}

// Taps until done holds: a tap whose fingers the platform's clock saw held
// longer than a tap, as on a busy machine, is no tap and is given again. A
// second undo or redo of the one stroke changes nothing.
bool tapUntil(QQuickWindow* window, const QList<QPointF>& at, const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        tap(window, at);
        if (QTest::qWaitFor(done, 3000))
            return true;
    }
    return false;
}

// A press and release of one end of the pen, as the platform gives them:
// the tablet event, then the mouse event Qt makes of it.
void penTouch(QQuickWindow* window, bool eraser, QPointF at)
{
    const QPointF global = window->mapToGlobal(at);
    for (const bool press : {true, false}) {
        const Qt::MouseButtons buttons = press ? Qt::LeftButton : Qt::NoButton;
        QTabletEvent tablet(press ? QEvent::TabletPress : QEvent::TabletRelease, penEnd(eraser), at, global, 0.5, 0, 0,
                            0, 0, 0, Qt::NoModifier, Qt::LeftButton, buttons);
        tablet.ignore();
        QCoreApplication::sendEvent(window, &tablet);
        if (tablet.isAccepted())
            continue;
        QMouseEvent mouse(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton,
                          buttons, Qt::NoModifier, penEnd(eraser));
        QCoreApplication::sendEvent(window, &mouse);
    }
}

} // namespace draw_taps_test

// Two fingers tapped on the canvas undo the last step and three redo it.
TEST_F(DrawScreenTest, TwoFingersTappedUndoAndThreeRedo)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
    ASSERT_TRUE(waitForProperty("canUndo", true));
    auto* canvas = find<orv::app::OrvPaintView>("paintView");
    ASSERT_NE(canvas, nullptr);
    // Below the stroke's row: after the fingers lift, the brush cursor can
    // show where the first one was, as large as an earlier test left the
    // brush.
    const QPointF middle = canvas->mapToScene(QPointF(canvas->width() / 2 - 60, canvas->height() / 2 + 120));
    EXPECT_TRUE(draw_taps_test::tapUntil(m_draw, {middle, middle + QPointF(60, 0)},
                                         [&] { return changedAlongStroke(before, grabDraw()) == 0; }));
    ASSERT_TRUE(waitForProperty("canRedo", true));
    EXPECT_TRUE(draw_taps_test::tapUntil(m_draw, {middle, middle + QPointF(60, 0), middle + QPointF(120, 0)},
                                         [&] { return changedAlongStroke(before, grabDraw()) > 100; }));
}

// The pen's eraser end erases whatever tool is chosen: the tool bar shows
// the eraser from its press until the tip is used again.
TEST_F(DrawScreenTest, TheToolBarShowsTheEraserWhileThePensEraserEndIsInUse)
{
    ASSERT_NE(openNewDraft(), nullptr);
    auto* bar = find<QObject>("toolBar");
    auto* canvas = find<orv::app::OrvPaintView>("paintView");
    ASSERT_TRUE(bar && canvas);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->property("currentToolId").toInt() == 2; }, kWaitMs));
    // The painter has told the program that the pen's other end erases.
    auto* settings = orv::app::CommonSettingManager::instance();
    const bool wasEnabled = settings->stylusEraserEnabled();
    settings->setStylusEraserEnabled(true);
    struct Restore {
        orv::app::CommonSettingManager* settings;
        bool enabled;
        ~Restore() { settings->setStylusEraserEnabled(enabled); }
    } restore{settings, wasEnabled};
    const QPointF middle = canvas->mapToScene(QPointF(canvas->width() / 2, canvas->height() / 2));
    draw_taps_test::penTouch(m_draw, true, middle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->property("currentToolId").toInt() == 3; }, kWaitMs));
    EXPECT_EQ(m_draw->property("currentToolId").toInt(), 2);
    draw_taps_test::penTouch(m_draw, false, middle + QPointF(30, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->property("currentToolId").toInt() == 2; }, kWaitMs));
}

// Damaged files of the tool bar and the quick menu are told over the opened
// draft, in one message; the screen goes on with their defaults, and the
// middle button on the canvas opens the quick menu where it was pressed.
TEST_F(DrawScreenTest, DamagedToolBarAndQuickMenuFilesAreToldAndTheirDefaultsUsed)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const orv::test::ScopedDataRoot root(data.path());
    const QString config = data.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config));
    for (const char* name : {"toolbar.json", "quick_menu.json"}) {
        QFile damaged(config + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"version\": 1, ");
    }

    ASSERT_NE(openNewDraft(), nullptr);
    auto* dialog = find<QObject>("messageDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(dialog->property("text").toString().split(QLatin1Char('\n')).size(), 2)
        << dialog->property("text").toString().toStdString();
    EXPECT_EQ(QDir(config).entryList({QStringLiteral("*.damaged.*.bak")}, QDir::Files).size(), 2);
    click("messageOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(m_draw->property("draftOpen").toBool());
    EXPECT_NE(find("tool_smudge"), nullptr);

    auto* menu = find<QObject>("quickMenu");
    auto* canvas = find<orv::app::OrvPaintView>("paintView");
    ASSERT_TRUE(menu && canvas);
    const QPoint at = canvas->mapToScene(QPointF(canvas->width() / 2, canvas->height() / 2)).toPoint();
    QTest::mouseClick(m_draw, Qt::MiddleButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, kWaitMs));
    EXPECT_EQ(QPoint(menu->property("x").toInt(), menu->property("y").toInt()), at);
    QQuickItem* eraser = find("quickMenu_tool:eraser");
    ASSERT_NE(eraser, nullptr);
    click(eraser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_draw->property("currentToolId").toInt() == 3; }, kWaitMs));
    EXPECT_FALSE(menu->property("visible").toBool());
}

// Ctrl and Alt held lend the layer picker: a press on a stroke lists the
// layers under it, and the one chosen becomes the layer worked on.
TEST_F(DrawScreenTest, CtrlAndAltHeldListTheLayersUnderAPressToChooseFrom)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    const QImage before = grabDraw();
    stroke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAlongStroke(before, grabDraw()) > 100; }, kWaitMs));
    auto* layers = orv::app::DraftLayerManager::instance();
    auto activeId = [&] { return layers->activeItem() ? layers->activeItem()->property("id").toString() : QString(); };
    auto activeName = [&] { return layers->activeItem() ? layers->activeItem()->property("name").toString() : QString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activeId().isEmpty(); }, kWaitMs));
    const QString painted = activeId();
    const QString paintedName = activeName();
    layers->createLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activeId().isEmpty() && activeId() != painted; }, kWaitMs));

    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (QGuiApplication::focusWindow() == m_draw)
            return true;
        m_draw->requestActivate();
        return false;
    }, kWaitMs));
    QTest::keyPress(m_draw, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(m_draw, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return orv::app::DraftPaintManager::instance()->shortcutTool() == 5; }, kWaitMs));
    QTest::mouseClick(m_draw, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, strokeStart() + QPoint(120, 0));
    QQuickItem* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = find("activeLayersList")) && list->isVisible(); }, kWaitMs));
    QTest::keyRelease(m_draw, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(m_draw, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return orv::app::DraftPaintManager::instance()->shortcutTool() == 0; }, kWaitMs));

    QString choice;
    for (int i = 0; i < 8 && choice.isEmpty(); ++i) {
        QQuickItem* row = find(QStringLiteral("activeLayerChoice_%1").arg(i).toUtf8().constData());
        if (row && row->property("text").toString() == paintedName)
            choice = row->objectName();
    }
    ASSERT_FALSE(choice.isEmpty()) << "the painted layer is not listed";
    saveDrawShot(m_draw, QStringLiteral("draw-layers-under-pointer.png"));
    click(choice.toUtf8().constData());
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeId() == painted; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, kWaitMs));
}

#include "manager/TabletInputManager.h"

namespace draw_barrel_test {

// A pen sample with its barrel button: the tablet event to the window, and
// the mouse event Qt makes of it when mouse is set and nobody took the tablet event.
void sendBarrel(QQuickWindow* window, QEvent::Type tabletType, QPointF pos, bool mouse)
{
    const Qt::MouseButton button = tabletType == QEvent::TabletMove ? Qt::NoButton : Qt::RightButton;
    const Qt::MouseButtons buttons = tabletType == QEvent::TabletRelease ? Qt::NoButton : Qt::RightButton;
    const QPointF global = window->mapToGlobal(pos);
    QTabletEvent tablet(tabletType, draw_taps_test::penEnd(false), pos, global, 0.6, 0, 0, 0, 0, 0, Qt::NoModifier,
                        button, buttons);
    tablet.ignore();
    QCoreApplication::sendEvent(window, &tablet);
    if (!mouse || tablet.isAccepted())
        return;
    const QEvent::Type mouseType = tabletType == QEvent::TabletPress ? QEvent::MouseButtonPress
        : tabletType == QEvent::TabletRelease                     ? QEvent::MouseButtonRelease
                                                                  : QEvent::MouseMove;
    QMouseEvent event(mouseType, pos, pos, global, button, buttons, Qt::NoModifier, draw_taps_test::penEnd(false));
    QCoreApplication::sendEvent(window, &event);
}

} // namespace draw_barrel_test

// A colour pick begun with the pen's barrel button ends when the tablet
// reports the button let go, though no mouse release follows; the next
// press is a new pick.
TEST_F(DrawScreenTest, ABarrelButtonPickEndsWhenThePenLetsGoWithoutAMouseRelease)
{
    orv::app::TabletInputManager::instance()->initialize();
    // The picks take the paper's white: the next drafts paint in the colours of before.
    auto* colours = orv::app::PaintCommonManager::instance();
    struct Restore {
        orv::app::PaintCommonManager* colours;
        int fore, back;
        ~Restore()
        {
            colours->setColor(true, fore);
            colours->setColor(false, back);
        }
    } restore{colours, colours->getColor(true), colours->getColor(false)};
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    auto* canvas = find<orv::app::OrvPaintView>("paintView");
    ASSERT_NE(canvas, nullptr);
    const QPointF at = canvas->mapToScene(QPointF(canvas->width() / 2, canvas->height() / 2));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        draw_barrel_test::sendBarrel(m_draw, QEvent::TabletPress, at, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->property("colorPacking").toBool(); }, kWaitMs));
        draw_barrel_test::sendBarrel(m_draw, QEvent::TabletMove, at + QPointF(4, 3), true);
        draw_barrel_test::sendBarrel(m_draw, QEvent::TabletRelease, at + QPointF(4, 3), false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas->property("colorPacking").toBool(); }, kWaitMs));
    }
    // With the mouse release that usually follows, the pick ends just the same.
    draw_barrel_test::sendBarrel(m_draw, QEvent::TabletPress, at, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->property("colorPacking").toBool(); }, kWaitMs));
    draw_barrel_test::sendBarrel(m_draw, QEvent::TabletRelease, at, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas->property("colorPacking").toBool(); }, kWaitMs));
}

namespace draw_record_test {
// Qt's sound backend connects once per process: the private sound server
// must be named before any test touches it.
class SoundServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { orv::test::PulseServer::instance(); }
};
::testing::Environment* const g_soundServer = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);
} // namespace draw_record_test

// The engine encodes a stopped recording inside its stop and the window holds
// meanwhile: the stop waits for a frame that says the recording is being
// saved, and the sound lands on the track after.
TEST_F(AnimationScreenTest, AStoppedRecordingSaysItIsBeingSavedBeforeTheWindowWaitsForIt)
{
    ASSERT_TRUE(orv::test::PulseServer::instance().started()) << orv::test::PulseServer::instance().error().toStdString();
    ASSERT_NE(openAnimDraft(), nullptr);
    const QString id = trackId(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 1; }, kWaitMs));
    auto* tracksManager = orv::app::AnimTrackManager::instance();
    QSignalSpy failed(tracksManager, &orv::app::AnimTrackManager::recordFailed);

    ASSERT_TRUE(clickWhenEnabled("timelineRecord"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracksManager->recording(); }, kWaitMs));
    QQuickItem* time = find("timelineRecordingTime");
    ASSERT_NE(time, nullptr);
    // Sound heard for longer than the shortest recording the engine keeps
    // (the device may take a while to deliver its first samples).
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracksManager->recordingWaveSeconds() >= 1.0; }, kWaitMs));

    const QString savingText = QStringLiteral("Saving the recording…");
    QQuickWindow* window = m_draw;
    int framesSwapped = 0;
    int framesWhenSaidSaving = -1;
    int framesWhenStopped = -1;
    QObject watcher;
    QObject::connect(window, &QQuickWindow::frameSwapped, &watcher, [&] { ++framesSwapped; }, Qt::QueuedConnection);
    QTimer probe; // reads the text as the GUI thread sees it, between frames
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, &watcher, [&] {
        if (framesWhenSaidSaving < 0 && time->property("text").toString() == savingText)
            framesWhenSaidSaving = framesSwapped;
    });
    QObject::connect(tracksManager, &orv::app::AnimTrackManager::recordingChanged, &watcher, [&] {
        if (!tracksManager->recording() && framesWhenStopped < 0) {
            if (framesWhenSaidSaving < 0 && time->property("text").toString() == savingText)
                framesWhenSaidSaving = framesSwapped;
            framesWhenStopped = framesSwapped;
        }
    });
    probe.start();
    ASSERT_TRUE(clickWhenEnabled("timelineRecord"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tracksManager->recording(); }, kWaitMs));
    probe.stop();

    ASSERT_GE(framesWhenSaidSaving, 0) << "the recording was stopped without saying it is saved";
    EXPECT_GT(framesWhenStopped, framesWhenSaidSaving) << "no frame showed the saving before the window waited for it";
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineClips(id).size() == 2; }, kWaitMs)) << "the recording is not on its track";
    EXPECT_FALSE(find("timelineRecordingMark")->isVisible());
}

#include "component/ShortcutStore.h"

#include <QJsonObject>

namespace draw_shortcuts_test {

// The shortcut files of one test's own configuration folder; the store reads
// the program's folder again after.
struct ShortcutFolder {
    QTemporaryDir dir;
    QString saved = SettingsHelper::instance()->rootDir();
    // damaged: the text of a brush key file left by an earlier start.
    explicit ShortcutFolder(const QByteArray& damaged = {})
    {
        SettingsHelper::instance()->setRootDir(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("/config"));
        if (!damaged.isEmpty()) {
            QFile f(dir.path() + QStringLiteral("/config/brush_shortcut.json"));
            if (f.open(QIODevice::WriteOnly))
                f.write(damaged);
        }
        orv::app::ShortcutStore::instance()->load();
    }
    ~ShortcutFolder()
    {
        SettingsHelper::instance()->setRootDir(saved);
        orv::app::ShortcutStore::instance()->load();
    }
    QJsonObject brushFile() const
    {
        QFile f(dir.path() + QStringLiteral("/config/brush_shortcut.json"));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
};

} // namespace draw_shortcuts_test

// A brush given a key from its row's menu keeps it in brush_shortcut.json,
// and the key pressed on the canvas makes that brush current; an action
// given another key runs on that key at once, and no longer on its old one.
TEST_F(DrawScreenTest, ABrushKeyFromTheRowMenuSelectsItsBrushAndAChangedActionKeyRunsAtOnce)
{
    draw_shortcuts_test::ShortcutFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    ASSERT_NE(openNewDraft(), nullptr);
    auto* brushes = orv::app::BrushManager::instance();
    auto* store = orv::app::ShortcutStore::instance();
    QQuickItem* first = nullptr;
    QQuickItem* second = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = find("brushRow_0");
        second = find("brushRow_1");
        return first && second && first->isVisible() && second->isVisible();
    }, kWaitMs));
    auto idOf = [](QQuickItem* row) {
        QObject* brush = row->property("modelData").value<QObject*>();
        return brush ? brush->property("id").toString() : QString();
    };
    const QString wanted = idOf(second);
    ASSERT_FALSE(wanted.isEmpty());

    ASSERT_TRUE(QQuickTest::qWaitForPolish(m_draw, kWaitMs));
    QTest::mouseClick(m_draw, Qt::RightButton, Qt::NoModifier,
                      second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = find("brushMenuShortcut")) && entry->isVisible(); }, kWaitMs));
    click(entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->capturing(); }, kWaitMs));
    // The key the dialog takes runs nothing on the canvas.
    ASSERT_TRUE(pressKey(Qt::Key_B, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->capturing(); }, kWaitMs));
    const QJsonArray kept = folder.brushFile().value("brushes").toArray();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).toObject().value("key").toString(), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(kept.at(0).toObject().value("brush").toString(), wanted);
    EXPECT_EQ(kept.at(0).toObject().value("kind").toInt(), 1);

    click(first);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return brushes->getCurrentBrush() && brushes->getCurrentBrush()->property("id").toString() == idOf(first);
    }, kWaitMs));
    ASSERT_TRUE(pressKey(Qt::Key_B, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return brushes->getCurrentBrush() && brushes->getCurrentBrush()->property("id").toString() == wanted;
    }, kWaitMs));

    // Panels on P instead of Tab.
    ASSERT_TRUE(store->setActionKey(QStringLiteral("togglePanels"), QStringLiteral("P")).value("ok").toBool());
    QQuickItem* panels = find("panelColumn");
    ASSERT_TRUE(panels && panels->isVisible());
    ASSERT_TRUE(pressKey(Qt::Key_Tab));
    ASSERT_TRUE(pressKey(Qt::Key_P));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels->isVisible(); }, kWaitMs));
    ASSERT_TRUE(pressKey(Qt::Key_P));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panels->isVisible(); }, kWaitMs));

    // The key of a brush the library no longer holds says so and leaves the
    // brush in use.
    ASSERT_TRUE(store->setBrushKey(QStringLiteral("gone-brush"), 1, QStringLiteral("Gone"), QStringLiteral("Ctrl+G"))
                    .value("ok").toBool());
    ASSERT_TRUE(pressKey(Qt::Key_G, Qt::ControlModifier));
    QQuickItem* toast = find("toast");
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return toast->isVisible() && toast->property("text").toString().contains(QStringLiteral("“Gone”"));
    }, kWaitMs)) << toast->property("text").toString().toStdString();
    EXPECT_EQ(brushes->getCurrentBrush()->property("id").toString(), wanted);
}

// A brush key file that cannot be read is told in the drawing window as it
// opens, once, and set aside.
TEST_F(DrawScreenTest, ADamagedBrushKeyFileIsToldWhenTheDrawingWindowOpens)
{
    draw_shortcuts_test::ShortcutFolder folder("{\"version\": 1, \"brushes\": [{\"key\"");
    ASSERT_TRUE(folder.dir.isValid());
    ASSERT_NE(openNewDraft(), nullptr);
    QQuickItem* toast = find("toast");
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return toast->isVisible() && toast->property("text").toString().contains(QStringLiteral("brush_shortcut.json"));
    }, kWaitMs)) << toast->property("text").toString().toStdString();
    EXPECT_EQ(QDir(folder.dir.path() + QStringLiteral("/config"))
                  .entryList({QStringLiteral("brush_shortcut.json.damaged.*.bak")}, QDir::Files).size(), 1);
    EXPECT_TRUE(folder.brushFile().value("brushes").toArray().isEmpty());
    EXPECT_TRUE(orv::app::ShortcutStore::instance()->takeUntoldDamagedFiles().isEmpty());
}

// A failed drop on the canvas tells why in the window's note, one text for
// each reason, in the screens' language.
TEST_F(DrawScreenTest, AFailedDropOnTheCanvasTellsWhyInTheNoteInTheScreensLanguage)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("orvina_en"),
                             orv::app::translationFolder(qEnvironmentVariable("ORV_TEST_BINARY_DIR") + QStringLiteral("/bin"))))
        << "build the target orvina first";
    QCoreApplication::installTranslator(&english);
    struct Removal {
        QTranslator* translator;
        ~Removal() { QCoreApplication::removeTranslator(translator); }
    } removal{&english};
    ASSERT_NE(openNewDraft(), nullptr);
    auto* area = find<orv::app::DrawImageDropArea>("dropArea");
    QQuickItem* toast = find("toast");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(toast, nullptr);
    using Area = orv::app::DrawImageDropArea;
    const struct {
        Area::Error error;
        const char* shown;
    } cases[] = {
        {Area::InvalidUrl, "The dropped picture's address cannot be recognised"},
        {Area::DownloadFailed, "The web picture could not be downloaded"},
        {Area::DownloadTimedOut, "The web picture took too long to download"},
        {Area::ImageTooLarge, "The picture is too large to import"},
        {Area::DecodeFailed, "The picture's format is invalid or it cannot be decoded"},
        {Area::ImportFailed, "The picture could not be imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        toast->setProperty("visible", false);
        ASSERT_TRUE(QMetaObject::invokeMethod(area, "importFailed", Q_ARG(orv::app::DrawImageDropArea::Error, c.error)));
        EXPECT_TRUE(toast->isVisible());
        EXPECT_EQ(toast->property("text").toString(), QString::fromUtf8(c.shown));
    }
}

// A colour dropped on the canvas fills it there with that colour, as back
// colour when it says so; the colours and the side in use are then what
// they were.
TEST_F(DrawScreenTest, AColourDroppedOnTheCanvasFillsItThereAndTheColoursStayAsTheyWere)
{
    ASSERT_NE(openNewDraft(), nullptr);
    ASSERT_TRUE(waitForPaperUnderStroke());
    auto* colours = orv::app::PaintCommonManager::instance();
    const int fore = colours->getColor(true);
    const int back = colours->getColor(false);
    const bool useFore = colours->getUseForeColor();
    auto* area = find<orv::app::DrawImageDropArea>("dropArea");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isEnabled());

    const QPoint at = strokeStart() + QPoint(120, 0);
    QMimeData data;
    data.setText(QStringLiteral("back:#1E90FF"));
    QDropEvent drop(area->mapFromScene(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    EXPECT_TRUE(drop.isAccepted());
    const auto isDropped = [](QRgb c) { return qRed(c) < 70 && qGreen(c) > 110 && qGreen(c) < 180 && qBlue(c) > 220; };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shown = grabDraw();
        return isDropped(shown.pixel(at * shown.devicePixelRatio()));
    }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return colours->getColor(false) == back; }, kWaitMs));
    EXPECT_EQ(colours->getColor(true), fore);
    EXPECT_EQ(colours->getUseForeColor(), useFore);
}

// The swatches that can be dragged onto the canvas still choose the side in
// use when clicked.
TEST_F(DrawScreenTest, TheDraggableColourSwatchesStillChooseTheSideInUseWhenClicked)
{
    ASSERT_NE(openNewDraft(), nullptr);
    auto* colours = orv::app::PaintCommonManager::instance();
    QQuickItem* back = find("backColourSwatch");
    QQuickItem* fore = find("foreColourSwatch");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(fore, nullptr);
    ASSERT_TRUE(bringIntoView(fore));
    EXPECT_TRUE(back->property("dragText").toString().startsWith(QLatin1String("back:#")));
    EXPECT_TRUE(fore->property("dragText").toString().startsWith(QLatin1String("fore:#")));
    click(back);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !colours->getUseForeColor(); }, kWaitMs));
    click(fore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colours->getUseForeColor(); }, kWaitMs));
}
