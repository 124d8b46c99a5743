// The open-draft singleton: without a canvas every request is a no-op and
// the colour space is cached; with a real engine view in a window, on a
// work root of its own, a draft opened there is saved and closed through
// the singleton and the singleton reads the view's answers.
#include "manager/DraftPaintManager.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintView.h"

#include "paint_host_view_item.h"
#include "quick_fixture.h"

#include <Database.h>
#include <EnginePaths.h>
#include <EngineServices.h>
#include <OrvDraft.h>
#include <OrvDraftManager.h>
#include <OrvEngine.h>
#include <OrvPaint.h>
#include <paint/view/OrvPaintCallback.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QDir>
#include <QJSEngine>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace draft_paint_test {

using orv::app::DraftPaintManager;
using orv::app::PaintCommonManager;

namespace {

// Generous: opening a draft waits while the engine builds its colour tables.
constexpr int kWaitMs = 120000;

// Records what the view tells its host; posted functions run on the GUI
// thread, as the program's proxy runs them.
class RecordingHost : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return true; }
    void onInitDraft(const InitDraftResult& result) override { record(QStringLiteral("init:%1").arg(result.code)); }
    void onDraftSaveOver(bool ok, const QString&) override { record(QStringLiteral("save:%1").arg(ok)); }
    void onCloseOver(bool ok, const QString&) override { record(QStringLiteral("close:%1").arg(ok)); }
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override
    {
        record(QStringLiteral("undoRedo:%1%2").arg(canUndo).arg(canRedo));
    }

    int count(const QString& prefix) const
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const QString& call : m_calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << line;
    }
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// The engine's key-value table, in memory.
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

class DraftPaintManagerTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(root.path());
        orv::paths::createWorkFolders();
        // The engine makes its tables once per process; this root needs its own.
        Database::getInstance()->onInit();
        savedInitState = engineServices().brushManagerInitState;
        engineServices().brushManagerInitState = [] { return 1; };
        // The CMYK proofing tables count as prepared: building them takes a
        // minute and is not what is tested here.
        savedStore = engineServices().keyValueStore;
        engineServices().keyValueStore = [this]() -> KeyValueStore* { return &store; };
        const QString cmyk = root.path() + QStringLiteral("/cms/cmyk");
        ASSERT_TRUE(QDir().mkpath(cmyk));
        for (const char* suffix : {".p3", ".srgb"}) {
            const QString marker = cmyk + QStringLiteral("/JapanColor2011Coated") + QLatin1String(suffix);
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("prepared");
            f.close();
            store.setKeyValue(marker + QStringLiteral("_md5"),
                              QString::fromLatin1(QCryptographicHash::hash("prepared", QCryptographicHash::Md5).toHex()));
        }
        QuickTest::SetUp();
        window()->resize(160, 120);
        ASSERT_TRUE(showAndWaitForFrame());
        manager()->writeShortcutTool(0);
    }
    void TearDown() override
    {
        host.reset();
        // The scene graph lets the view go with its next frame.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                window()->update();
                return PaintCommonManager::instance()->getPaint() == nullptr;
            },
            kWaitMs));
        QuickTest::TearDown();
        engineServices().brushManagerInitState = savedInitState;
        engineServices().keyValueStore = savedStore;
        orv::paths::setWorkRootPath(oldRoot);
    }

    static DraftPaintManager* manager() { return DraftPaintManager::instance(); }

    void startView()
    {
        host = std::make_unique<orv::test::PaintHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return PaintCommonManager::instance()->getPaint() == host->view(); },
                                    kWaitMs));
    }

    QTemporaryDir root;
    QString oldRoot;
    std::function<int()> savedInitState;
    std::function<KeyValueStore*()> savedStore;
    MemoryStore store;
    RecordingHost callback;
    std::unique_ptr<orv::test::PaintHostItem> host;
};

TEST_F(DraftPaintManagerTest, WithoutAViewEveryRequestIsANoOp)
{
    ASSERT_EQ(PaintCommonManager::instance()->getPaint(), nullptr);
    DraftPaintManager* m = manager();
    QSignalSpy shortcut(m, &DraftPaintManager::shortcutToolChanged);
    QSignalSpy colorSpace(m, &DraftPaintManager::colorSpaceChanged);

    m->setShortcutTool(5);
    EXPECT_EQ(m->shortcutTool(), 0);
    EXPECT_EQ(shortcut.count(), 0);
    m->writeShortcutTool(0);
    EXPECT_EQ(shortcut.count(), 0);
    m->writeShortcutTool(3);
    EXPECT_EQ(shortcut.count(), 1);
    m->writeShortcutTool(3);
    EXPECT_EQ(shortcut.count(), 1);

    EXPECT_EQ(m->needSave(), 0);
    EXPECT_EQ(m->getCurrentToolId(), 0);
    EXPECT_FALSE(m->isPixelCanvas());
    EXPECT_TRUE(m->getFileListExceptPhotoForShare(true).isEmpty());
    EXPECT_EQ(m->pickColorCursor(), nullptr);
    m->saveDraft();
    m->closeDraft();
    m->exportAsMp4(root.filePath(QStringLiteral("a.mp4")), true);

    // The callback of an image render is never called without a canvas.
    QJSEngine js;
    js.globalObject().setProperty(QStringLiteral("calls"), 0);
    const QJSValue fn = js.evaluate(QStringLiteral("(function(path) { calls = calls + 1; })"));
    ASSERT_TRUE(fn.isCallable());
    m->saveCanvas2Image(10, 10, false, fn);
    QCoreApplication::processEvents();
    EXPECT_EQ(js.globalObject().property(QStringLiteral("calls")).toInt(), 0);

    // A colour space chosen before a canvas exists is kept for it.
    m->setColorSpace(QStringLiteral("Display P3"));
    ASSERT_EQ(colorSpace.count(), 1);
    EXPECT_EQ(colorSpace.at(0).at(0).toString(), QStringLiteral("Display P3"));
    EXPECT_EQ(m->getColorSpace(), QStringLiteral("Display P3"));
    EXPECT_EQ(m->paintView(), nullptr);
    m->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));
}

// A draft opened in a real view is saved and closed through the singleton,
// and the singleton's getters read the view.
TEST_F(DraftPaintManagerTest, SavesAndClosesTheOpenDraft)
{
    startView();
    OrvPaint* view = host->view();
    NewDraftParams params;
    params.title = QStringLiteral("draft");
    params.width = 64;
    params.height = 48;
    OrvDraft* draft = OrvDraftManager::getDraftManager()->createDraft(&params, nullptr);
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(view->openDraft(draft));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count(QStringLiteral("init:")) == 1; }, kWaitMs));
    ASSERT_TRUE(callback.calls().contains(QStringLiteral("init:0"))) << callback.calls().join(' ').toStdString();

    DraftPaintManager* m = manager();
    // The view's answer wins over the cache once a draft is open.
    m->setColorSpace(QStringLiteral("Display P3"));
    EXPECT_EQ(m->getColorSpace(), QStringLiteral("sRGB_IEC61966-2-1"));
    m->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));

    QSignalSpy shortcut(m, &DraftPaintManager::shortcutToolChanged);
    m->setShortcutTool(5);
    m->setShortcutTool(5);
    EXPECT_EQ(m->shortcutTool(), 5);
    EXPECT_EQ(shortcut.count(), 2);
    m->setShortcutTool(0);

    // Both ask the view for its undo and redo state; a fresh draft has neither.
    const int answers = callback.count(QStringLiteral("undoRedo:"));
    m->canUndo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count(QStringLiteral("undoRedo:")) > answers; }, kWaitMs));
    m->canRedo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count(QStringLiteral("undoRedo:")) > answers + 1; }, kWaitMs));
    EXPECT_EQ(callback.calls().last(), QStringLiteral("undoRedo:00"));

    const QString draftFolder = OrvEngine::getDraftsDirPath();
    m->saveDraft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count(QStringLiteral("save:")) == 1; }, kWaitMs));
    EXPECT_TRUE(callback.calls().contains(QStringLiteral("save:1"))) << callback.calls().join(' ').toStdString();
    EXPECT_FALSE(QDir(draftFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(m->needSave(), 0);

    m->closeDraft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count(QStringLiteral("close:")) == 1; }, kWaitMs));
    EXPECT_TRUE(callback.calls().contains(QStringLiteral("close:1"))) << callback.calls().join(' ').toStdString();
}

// With the canvas item attached, the colour space goes to the item's own
// engine view, and closing the draft stops the item's input.
TEST_F(DraftPaintManagerTest, ColourSpaceAndCloseGoThroughTheCanvasItem)
{
    DraftPaintManager* m = manager();
    m->setColorSpace(QStringLiteral("Display P3"));
    auto item = std::make_unique<orv::app::OrvPaintView>();
    item->setParentItem(window()->contentItem());
    item->setSize(window()->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->getRender() != nullptr; }, kWaitMs));
    OrvPaint* view = item->getRender();
    m->initPaintView(item.get());
    EXPECT_EQ(m->paintView(), item.get());

    NewDraftParams params;
    params.title = QStringLiteral("draft");
    params.width = 64;
    params.height = 48;
    OrvDraft* draft = OrvDraftManager::getDraftManager()->createDraft(&params, nullptr);
    ASSERT_NE(draft, nullptr);
    QSignalSpy loaded(item.get(), &orv::app::OrvPaintView::loadDraftCompleted);
    ASSERT_TRUE(view->openDraft(draft));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWaitMs));
    ASSERT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(m->getColorSpace(), QStringLiteral("sRGB_IEC61966-2-1"));

    QSignalSpy changed(m, &DraftPaintManager::colorSpaceChanged);
    m->setColorSpace(QStringLiteral("Display P3"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->getColorSpace() == QStringLiteral("Display P3"); }, kWaitMs));
    m->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->getColorSpace() == QStringLiteral("sRGB_IEC61966-2-1"); },
                                kWaitMs));

    ASSERT_TRUE(item->isEnabled());
    QSignalSpy closed(item.get(), &orv::app::OrvPaintView::closeOver);
    m->closeDraft();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, kWaitMs));
    m->releasePaintView();
    EXPECT_EQ(m->paintView(), nullptr);
    item.reset();
}

} // namespace

} // namespace draft_paint_test
