#pragma once

#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "quiet_host.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <vector>
#include <memory>
#include <string>

class DraftEntity;
class QSemaphore;

class ActionFragment;

namespace orv::test {

// The message name of a filed fragment; the envelope's inner record for a
// wrapped one. Empty for none.
std::string recordName(const ActionFragment* fragment);

// Opaque red and blue, ARGB.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Render thread: a w x h draft on key 0 with one empty layer "l1", active,
// the view transform fitted and the view ready for the slots; the view
// borrows draft.
void openOneLayerDraft(OrvGLView* view, int w, int h, DraftEntity& draft);

// The host's callback recording what the view tells it; posted functions
// run on the GUI thread, as the main program's proxy runs them.
class RecordingCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override;
    void onDraftProgress(const QString& text, int percent) override;
    void showRenderError(bool ok, const QString& text) override;
    void showInfo(const QString& text) override;
    void showAlert(const QString& text) override;
    void showWaiting(const QString& text) override;
    void onFilterStateChanged(bool on) override;
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return false; }
    bool openGifByNewAnim(double lengthSec) override { return gifAnswer ? gifAnswer(lengthSec) : false; }
    // The host's answer to a GIF becoming a draft; unset: a legacy frame list.
    std::function<bool(double lengthSec)> gifAnswer;
    // The colour picker's notices, recorded; its settings answer the fields.
    void onPickColorChanged(uint32_t color) override;
    void showSnapshot() override { record(QStringLiteral("showSnapshot")); }
    void hideSnapshot() override { record(QStringLiteral("hideSnapshot")); }
    // Selection mode began with this brush (its address in hex) as the key's.
    void onSelectAreaBrush(IOrvBrush* brush) override
    {
        record(QStringLiteral("onSelectAreaBrush:%1").arg(quintptr(brush), 0, 16));
    }
    bool pickColorFromCurrentLayer() override { return pickFromLayer.load(); }
    bool pickColorAndResetBrushOpacity() override { return pickResetsOpacity.load(); }
    std::atomic<bool> pickFromLayer{false};
    std::atomic<bool> pickResetsOpacity{false};
    // Line snapping while a transform is dragged; off unless a test turns it on.
    bool snappingEnable() override { return snapping.load(); }
    std::atomic<bool> snapping{false};
    // Sees every cursor the view sets; unset: cursors are ignored.
    void setCursor(QCursor* cursor) override
    {
        if (cursorSet)
            cursorSet(cursor);
    }
    std::function<void(QCursor*)> cursorSet;
    // The onion skin's colours, ARGB.
    uint32_t onionSkinBeforeColor() override { return onionBefore.load(); }
    uint32_t onionSkinAfterColor() override { return onionAfter.load(); }
    std::atomic<uint32_t> onionBefore{0xFF000000u};
    std::atomic<uint32_t> onionAfter{0xFF000000u};

    // The timeline's notices: "animUpdateTracks:<onlyAttr>:<ids joined by ,>",
    // "animUpdateTrack:<onlyAttr>:<id>", "animUpdateFrame:<id>:<frame>",
    // "animActiveFrameChanged:<track>:<start>:<span>:<content>".
    void animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr) override;
    void animUpdateTrack(const QString& trackId, bool onlyAttr) override;
    void animUpdateFrame(const QString& trackId, int frame) override;
    void animActiveFrameChanged(const OrvAnimFrame& frame) override;
    // The host's onion settings and new-frame span; onion off unless a test turns it on.
    bool onionSkinEnable() override { return onionOn.load(); }
    int animLayerFrameCreateSize() override { return frameCreateSize.load(); }
    std::atomic<bool> onionOn{false};
    std::atomic<int> frameCreateSize{1};

    // "name:text" per call, oldest first.
    QStringList calls() const;
    int postedCount() const { return m_posted.load(); }

private:
    void record(const QString& line);
    mutable std::mutex m_mutex;
    QStringList m_calls;
    std::atomic<int> m_posted{0};
};

// A quiet host that keeps the toasts it shows and the tools it is told of.
class ToastHost : public QuietHost {
public:
    void showInfo(const QString& text) override
    {
        QMutexLocker lock(&mutex);
        toasts << text;
    }
    void onCurrentToolIdChanged(int toolId) override
    {
        QMutexLocker lock(&mutex);
        tools << toolId;
    }
    bool toasted(const QString& text)
    {
        QMutexLocker lock(&mutex);
        return toasts.contains(text);
    }
    // -1 before the first.
    int lastTool()
    {
        QMutexLocker lock(&mutex);
        return tools.isEmpty() ? -1 : tools.last();
    }
    QMutex mutex;
    QStringList toasts;
    QList<int> tools;
};

// The canvas view as the engine view interface will derive it: current from
// construction to destruction.
class TestView : public OrvGLView {
public:
    explicit TestView(OrvPaintCallback* callback);
    ~TestView() override;
    void resetToolId(int) override {}
    void backwardToolId(int, int) override {}
    void makeCurrent() { becomeCurrentView(); }
    void resign() { releaseCurrentView(); }
};

// The host's canvas item: creates the view as its scene-graph node on the
// render thread and hands it the item and its size in device pixels.
class ViewHostItem : public QQuickItem {
public:
    // The callback must outlive the view, which the scene graph deletes
    // after the item.
    explicit ViewHostItem(RecordingCallback* callback);
    TestView* view() const { return m_view.load(); }
    RecordingCallback& callback;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    std::atomic<TestView*> m_view{nullptr};
};

// Render thread: the item of key 0 with this id, or null.
LayerOrGroupItem* byId(OrvGLView& view, const char* id);

// Render thread: what a draft opener does once a w x h canvas and its layer
// are made: the layer active on key 0, the key's render assist, the view
// transform, the brush tool, the draft loaded and ready.
void readyDraftForBrush(OrvGLView* view, LayerOrGroupItem* item, int w, int h);
// Render thread: a w x h canvas with one layer "base", readied for the brush
// as above, with draft lent to the view as its open draft.
void openBrushDraft(OrvGLView* view, int w, int h, DraftEntity& draft);
// A pen event at a canvas position, mapped to the view's pixels.
OrvTouchEvent* penEventAt(OrvGLView* view, int action, float cx, float cy, float pressure);
// Render thread: one event through the tool dispatch as a list of its own;
// the event is deleted.
void dispatchOne(OrvGLView* view, OrvTouchEvent* e);
// Render thread: a pen press at (x0, y), moves to (x1, y) with varying
// pressure, and the release unless the stroke is left open.
void penStrokeOn(OrvGLView* view, float x0, float x1, float y, int moves, bool release = true);

// Queues fn on the view and waits, serving the GUI thread, until it ran.
bool runOnRenderThread(OrvGLView* view, const std::function<void()>& fn, int timeoutMs = 60000);

// Holds the view's async-call thread (delayed calls, posts to the host, the
// heartbeat) from construction until open() or destruction; what is posted
// there meanwhile waits, in order. The wait for the hold serves no events,
// so the render thread may take it as well.
class AsyncThreadHold {
public:
    explicit AsyncThreadHold(OrvGLView* view, int timeoutMs = 10000);
    ~AsyncThreadHold();
    AsyncThreadHold(const AsyncThreadHold&) = delete;
    AsyncThreadHold& operator=(const AsyncThreadHold&) = delete;
    bool held() const { return m_held; }
    void open();

private:
    std::shared_ptr<QSemaphore> m_open;
    bool m_held = false;
};
// Waits, serving no events, until the view's async-call thread has run every
// job due by now: jobs due together run in the order they were posted.
bool drainAsyncThread(OrvGLView* view, int timeoutMs = 10000);
// Waits, serving the GUI thread, until what the view has posted to the host
// without a delay so far has been delivered: a marker sent the same way
// arrives after it.
bool drainHostPosts(OrvGLView* view, int timeoutMs = 10000);
// The view's full save run on its IO thread, as the save slot runs it,
// waited for up to timeoutMs while serving the GUI thread: whether it
// answered in time, and its answer.
struct FullSaveAnswer {
    bool answered = false;
    bool saved = false;
};
FullSaveAnswer fullSaveOnIOThread(OrvGLView* view, bool keepCompression, bool withCoverAndLayers, bool commit,
                                  int timeoutMs = 60000);
// Waits until every undo or redo step the view took has run: a step whose
// data left the cache (after a reopen, say) runs only once the data loaded,
// after the view counted the step as taken.
bool waitForUndoStepsRun(OrvGLView* view, int timeoutMs = 20000);
// Frees the drafts but the one the view holds open, which must outlive the
// view: a view that goes lets go of its draft.
void freeDraftsButTheViews(OrvGLView* view, std::vector<std::unique_ptr<DraftEntity>>& drafts);
// The view's layer tree composed as a frame into a fresh width x height
// layer, every byte (premultiplied RGBA, GL rows); empty when it failed.
// Called from the test thread.
QByteArray composeFrame(OrvGLView* view, int width, int height);

} // namespace orv::test
