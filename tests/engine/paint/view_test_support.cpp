#include "view_test_support.h"

#include "OrvPaint.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvPaint.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"
#include "render_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>

namespace orv::test {

void openOneLayerDraft(OrvGLView* view, int w, int h, DraftEntity& draft)
{
    PaintContext* c = view->context;
    ASSERT_TRUE(view->setCanvasTargetsSize(w, h));
    view->addRenderAssist(0, QStringLiteral("canvas"), 0);
    NewLayerParams p;
    p.id = QStringLiteral("l1");
    LayerOrGroupItem* layer = c->layerManager->createLayer(p);
    ASSERT_NE(layer, nullptr);
    c->layerManager->setActiveItem(0, layer);
    c->viewTransform->init(float(w), float(h), float(view->glWidth), float(view->glHeight), 0, 0);
    c->draft = &draft;
    view->openDraftData = &draft.autoDrawData;
    view->draftLoaded = true;
    view->draftReady = true;
}

void RecordingCallback::postEvent(const std::function<void()>& fn)
{
    ++m_posted;
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
}

void RecordingCallback::onDraftProgress(const QString& text, int percent)
{
    record(QStringLiteral("onDraftProgress:%1 %2").arg(text).arg(percent));
}

void RecordingCallback::showRenderError(bool ok, const QString& text)
{
    record(QStringLiteral("showRenderError:%1 %2").arg(ok ? "true" : "false", text));
}

void RecordingCallback::showInfo(const QString& text) { record("showInfo:" + text); }
void RecordingCallback::showAlert(const QString& text) { record("showAlert:" + text); }
void RecordingCallback::showWaiting(const QString& text) { record("showWaiting:" + text); }
void RecordingCallback::onFilterStateChanged(bool on)
{
    record(QStringLiteral("onFilterStateChanged:%1").arg(on ? "true" : "false"));
}

void RecordingCallback::onPickColorChanged(uint32_t color)
{
    record(QStringLiteral("onPickColorChanged:%1").arg(color, 8, 16, QLatin1Char('0')));
}

void RecordingCallback::animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr)
{
    record(QStringLiteral("animUpdateTracks:%1:%2").arg(int(onlyAttr)).arg(QStringList(trackIds).join(',')));
}

void RecordingCallback::animUpdateTrack(const QString& trackId, bool onlyAttr)
{
    record(QStringLiteral("animUpdateTrack:%1:%2").arg(int(onlyAttr)).arg(trackId));
}

void RecordingCallback::animUpdateFrame(const QString& trackId, int frame)
{
    record(QStringLiteral("animUpdateFrame:%1:%2").arg(trackId).arg(frame));
}

void RecordingCallback::animActiveFrameChanged(const OrvAnimFrame& frame)
{
    record(QStringLiteral("animActiveFrameChanged:%1:%2:%3:%4")
               .arg(frame.trackId)
               .arg(frame.startFrame)
               .arg(frame.frameSpan)
               .arg(frame.frameContentId));
}

QStringList RecordingCallback::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void RecordingCallback::record(const QString& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls << line;
}

TestView::TestView(OrvPaintCallback* callback) : OrvGLView(callback) { becomeCurrentView(); }

TestView::~TestView() { releaseCurrentView(); }

ViewHostItem::ViewHostItem(RecordingCallback* callback) : callback(*callback) { setFlag(ItemHasContents, true); }

QSGNode* ViewHostItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* view = static_cast<TestView*>(old);
    if (!view) {
        view = new TestView(&callback);
        m_view = view;
    }
    view->setQuickItem(this);
    const qreal r = window()->effectiveDevicePixelRatio();
    view->resizeGL(int(width() * r), int(height() * r));
    view->markDirty(QSGNode::DirtyMaterial);
    return view;
}

void ViewHostItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

bool runOnRenderThread(OrvGLView* view, const std::function<void()>& fn, int timeoutMs)
{
    return orv::test::runOnViewAndWait(view, fn, timeoutMs);
}

AsyncThreadHold::AsyncThreadHold(OrvGLView* view, int timeoutMs) : m_open(std::make_shared<QSemaphore>(0))
{
    auto entered = std::make_shared<QSemaphore>(0);
    view->context->asyncThread->post(0, [open = m_open, entered] {
        entered->release();
        open->acquire();
    }, "test-hold");
    m_held = entered->tryAcquire(1, timeoutMs);
}

AsyncThreadHold::~AsyncThreadHold() { open(); }

void AsyncThreadHold::open()
{
    if (m_open)
        m_open->release();
    m_open.reset();
}

bool drainAsyncThread(OrvGLView* view, int timeoutMs)
{
    auto ran = std::make_shared<QSemaphore>(0);
    view->context->asyncThread->post(0, [ran] { ran->release(); }, "test-drain");
    return ran->tryAcquire(1, timeoutMs);
}

void freeDraftsButTheViews(OrvGLView* view, std::vector<std::unique_ptr<DraftEntity>>& drafts)
{
    const DraftEntity* held = nullptr;
    runOnRenderThread(view, [&] { held = view->context ? view->context->draft : nullptr; });
    drafts.erase(std::remove_if(drafts.begin(), drafts.end(),
                                [held](const std::unique_ptr<DraftEntity>& d) { return d.get() != held; }),
                 drafts.end());
}

bool waitForUndoStepsRun(OrvGLView* view, int timeoutMs)
{
    return QTest::qWaitFor([view] {
        return view->mNormalUndoRedoCount.load() == 0 && view->mLiquefyUndoRedoCount.load() == 0
            && view->mFilterUndoRedoCount.load() == 0;
    }, timeoutMs);
}

FullSaveAnswer fullSaveOnIOThread(OrvGLView* view, bool keepCompression, bool withCoverAndLayers, bool commit,
                                  int timeoutMs)
{
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = result->get_future();
    view->context->ioThread->post([view, result, keepCompression, withCoverAndLayers, commit] {
        result->set_value(view->saveDraft_called_by_iothread(keepCompression, withCoverAndLayers, commit));
    });
    FullSaveAnswer out;
    out.answered = QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
    out.saved = out.answered && answer.get();
    return out;
}

bool drainHostPosts(OrvGLView* view, int timeoutMs)
{
    // The same two hops as OrvGLView::postEvent, without its checks: the
    // marker also drains a view that is no longer current.
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    PaintHostLink* host = view->context->callback;
    view->context->asyncThread->post(0, [host, arrived] {
        host->postEvent([arrived] { *arrived = true; });
    }, "test-drain-host");
    return QTest::qWaitFor([&] { return arrived->load(); }, timeoutMs);
}

LayerOrGroupItem* byId(OrvGLView& view, const char* id)
{
    return view.context->layerManager->getItemById(0, QString::fromLatin1(id), false);
}

void readyDraftForBrush(OrvGLView* view, LayerOrGroupItem* item, int w, int h)
{
    PaintContext* c = view->context;
    c->layerManager->setActiveItem(0, item);
    view->addRenderAssist(0, QStringLiteral("main"), 0);
    c->viewTransform->init(float(w), float(h), float(view->glWidth), float(view->glHeight), 0, 0);
    view->currentToolId = TOOL_ID_Brush;
    view->draftLoaded = true;
    view->draftReady = true;
}

void openBrushDraft(OrvGLView* view, int w, int h, DraftEntity& draft)
{
    PaintContext* c = view->context;
    ASSERT_TRUE(view->setCanvasTargetsSize(w, h));
    NewLayerParams p;
    p.id = QStringLiteral("base");
    LayerOrGroupItem* item = c->layerManager->createLayer(p);
    ASSERT_NE(item, nullptr);
    readyDraftForBrush(view, item, w, h);
    c->draft = &draft;
    view->openDraftData = &draft.autoDrawData;
    // Strokes keep their undo data in a folder, as in a draft the program opened.
    if (c->autoSaveManager && c->autoSaveManager->undoDataDir().isEmpty())
        c->autoSaveManager->setUndoDataDir(orv::undo::getOrCreateDraftUndoRedoDirPath(QStringLiteral("brush-draft")));
}

OrvTouchEvent* penEventAt(OrvGLView* view, int action, float cx, float cy, float pressure)
{
    auto* e = new OrvTouchEvent();
    e->action = action;
    e->source = EVENT_SOURCE_LEFT;
    e->pointCount = 1;
    const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
    e->points[0].x = v.x;
    e->points[0].y = v.y;
    e->points[0].pressure = pressure;
    e->points[0].toolType = 2;
    return e;
}

void dispatchOne(OrvGLView* view, OrvTouchEvent* e)
{
    QList<OrvEvent*> list{e};
    view->dispatchTouchToTool(list, 0);
    delete e;
}

void penStrokeOn(OrvGLView* view, float x0, float x1, float y, int moves, bool release)
{
    dispatchOne(view, penEventAt(view, ORV_ACTION_PRESS, x0, y, 0.3f));
    for (int i = 1; i <= moves; ++i) {
        const float t = float(i) / float(moves);
        dispatchOne(view, penEventAt(view, ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y, 0.3f + 0.7f * std::sin(t * 3.14159f)));
    }
    if (release)
        dispatchOne(view, penEventAt(view, ORV_ACTION_RELEASE, x1, y, 0.5f));
}

QByteArray composeFrame(OrvGLView* view, int width, int height)
{
    QByteArray out;
    runOnRenderThread(view, [&] {
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        if (!target->resize(width, height, 0))
            return;
        target->clear();
        view->renderFrame(target.get(), nullptr);
        QByteArray bytes(target->canvas->getDataSize(nullptr), Qt::Uninitialized);
        if (target->canvas->getRectData(bytes.data(), bytes.size(), nullptr))
            out = bytes;
    });
    return out;
}

std::string recordName(const ActionFragment* fragment)
{
    if (!fragment || !fragment->action)
        return {};
    orv::action::UnwrappedEdit edit;
    if (!orv::action::unwrapEdit(*fragment->action, {0, 0, 0}, &edit))
        return {};
    const std::string& url = edit.edit.type_url();
    return url.substr(url.rfind('/') + 1);
}

} // namespace orv::test
