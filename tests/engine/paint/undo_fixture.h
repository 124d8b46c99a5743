#pragma once

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "OrvGeometry.h"
#include "quick_fixture.h"
#include "view_test_support.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <QMutex>
#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DraftEntity;
class LayerOrGroupItem;
class OrvCanvas;
class PaintContext;

namespace orv::test {

// The host's callback that also keeps the undo and redo states it was told.
class UndoCallback : public RecordingCallback {
public:
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override;
    bool isUndoRedoNoticeEnabled() override { return noticesOn; }
    // The pen's rest before a stroke turns into a shape; a test that stands
    // in for the pause check itself sets it out of reach.
    int line2ShapeDelayMs() override { return shapeDelayMs.load(); }
    std::atomic<int> shapeDelayMs{500};
    std::vector<std::pair<bool, bool>> states() const;
    QStringList toasts() const; // texts of showInfo, oldest first
    bool noticesOn = true;

private:
    mutable QMutex m_mutex;
    std::vector<std::pair<bool, bool>> m_states;
};

// A view in a shown window with a 32 x 24 canvas, one layer "l1" on key 0,
// an action manager and an auto-save manager on a fresh undo data folder.
// Steps are recorded as the stroke code records them: the fragment first,
// then its pre-edit pixels, then the new pixels on the layer.
class UndoViewTest : public QuickTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;
    // The rect most tests record their steps over.
    static inline const OrvRect kRect{3, 2, 19, 13};

    void SetUp() override;
    void TearDown() override;

    // Runs fn on the render thread and waits for it, serving events.
    void onRender(const std::function<void()>& fn);
    // Waits until every IO job posted so far has run.
    void drainIo();
    // Holds the IO thread until the returned promise is set.
    std::shared_ptr<std::promise<void>> blockIo();
    // A fresh auto-save manager on the same folder: an empty cache, as after
    // the data left it.
    void replaceSaver();

    // Every byte of the layer's pixel canvas.
    QByteArray layerBytes();
    // Records a step of the given record for the rect of l1 and paints a
    // pattern (seeded) into the rect.
    ActionFragment* recordPaint(const google::protobuf::Message& record, const OrvRect& rect, int seed);
    // Unless forced, the steps wait until every edit's record is saved.
    bool undo(bool quiet = false, bool force = false);
    bool redo(bool quiet = false, bool force = false);
    bool waitForActionsSaved();
    // Waits until no undo or redo step waits for its data any more.
    bool waitForStepsRun();
    QString dataPath(const QString& name) const;
    // The undo steps of key 0, the items of its tree, and every byte of a
    // layer's pixels (empty when there is no such layer).
    size_t undoCount();
    int itemCount();
    QByteArray bytesOf(const QString& id);
    // Waits, serving events, until the last state the host was told is this.
    bool waitForState(bool canUndo, bool canRedo);
    bool waitForToast(const QString& text);

    UndoCallback callback;
    std::unique_ptr<ViewHostItem> host;
    TestView* view = nullptr;
    ActionManager* manager = nullptr; // the view's own
    AutoSaveManager* saver = nullptr; // the view's own
    std::unique_ptr<ActionRecorders> recorders;
    LayerOrGroupItem* layer = nullptr;
    QString undoDir;
};

// An UndoViewTest whose view has a new kW x kH draft entity open: the view
// transform fitted, l1 active, the draft given back before the view goes.
class DraftUndoViewTest : public UndoViewTest {
protected:
    void TearDown() override;
    // UndoViewTest::SetUp first. prepare changes the new draft before the
    // view gets it; before and after run on the render thread around the
    // lending, in the same job.
    void lendNewDraft(const std::function<void(DraftEntity&)>& prepare = {},
                      const std::function<void(PaintContext*)>& before = {}, const std::function<void()>& after = {});

    std::unique_ptr<DraftEntity> draft;
    // The view's transform state is reset as the draft is given back.
    bool resetDeformOnClose = true;
};

// An opaque pattern: every pixel differs from its neighbours (ARGB).
uint32_t opaquePatternAt(int x, int y);
// One 8-bit channel of an ARGB colour, by its shift (16 is red).
int channel(uint32_t argb, int shift);
// The largest difference of one channel between two colours.
int channelDiff(uint32_t a, uint32_t b);

// A picture whose every pixel differs from its neighbours, untagged.
QImage patternImage(int w, int h);
// The same picture tagged sRGB: an untagged one is converted when a
// colour-space manager is about.
QImage srgbPatternImage(int w, int h);

// Equal in every side, and "(left, top, right, bottom)" for failure messages.
bool sameRect(const OrvRect& a, const OrvRect& b);
std::string rectText(const OrvRect& r);

// A stroke record on the layer with this id.
DrawLine strokeOn(const char* layerId);

// Render thread: the canvas cleared and rect filled with pattern(x, y), an
// ARGB colour per canvas pixel (y down).
bool fillPattern(OrvCanvas* canvas, const OrvRect& rect, const std::function<uint32_t(int x, int y)>& pattern);

// Render thread: one pen event at a canvas position straight into the view's
// touch handler.
void touchAt(OrvGLView* view, int action, float cx, float cy);

} // namespace orv::test
