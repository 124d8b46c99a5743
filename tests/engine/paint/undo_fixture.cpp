#include "undo_fixture.h"

#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "test_env.h"

#include <QColorSpace>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace orv::test {
void UndoCallback::onUndoRedoStateChanged(bool canUndo, bool canRedo)
{
    QMutexLocker lock(&m_mutex);
    m_states.emplace_back(canUndo, canRedo);
}

std::vector<std::pair<bool, bool>> UndoCallback::states() const
{
    QMutexLocker lock(&m_mutex);
    return m_states;
}

QStringList UndoCallback::toasts() const
{
    QStringList out;
    for (const QString& call : calls()) {
        if (call.startsWith("showInfo:"))
            out << call.mid(9);
    }
    return out;
}

void UndoViewTest::SetUp()
{
    QuickTest::SetUp();
    host = std::make_unique<ViewHostItem>(&callback);
    host->setParentItem(window()->contentItem());
    host->setSize(window()->size());
    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
    view = host->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));

    orv::paths::setWorkRoot(workDir() + "/undo-view");
    FileHelper::deletePath(orv::paths::undoCacheDir());
    undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("draft");
    onRender([this] {
        PaintContext* context = view->context;
        // The view made both; the draft opener's part is naming the folder.
        manager = context->actionManager;
        saver = context->autoSaveManager;
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(saver, nullptr);
        saver->setUndoDataDir(undoDir);
        recorders = std::make_unique<ActionRecorders>(*manager);
        // The first number of a session empties the folder through a counted
        // IO job; take it here so the tests start with nothing pending.
        manager->nextActionNumber();
        ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
        view->addRenderAssist(0, QStringLiteral("canvas"), 0);
        NewLayerParams p;
        p.id = QStringLiteral("l1");
        layer = context->layerManager->createLayer(p);
        ASSERT_NE(layer, nullptr);
        // A background the steps paint over.
        layer->layer->getCanvas(false)->fillColor(0x80402010u);
    });
    drainIo();
}

void UndoViewTest::TearDown()
{
    // The view's teardown frees the managers and the fragments.
    recorders.reset();
    manager = nullptr;
    saver = nullptr;
    host.reset();
    QuickTest::TearDown();
}

void UndoViewTest::onRender(const std::function<void()>& fn)
{
    ASSERT_TRUE(runOnRenderThread(view, fn));
}

void UndoViewTest::drainIo()
{
    std::promise<void> done;
    view->context->ioThread->post([&done] { done.set_value(); });
    done.get_future().wait();
}

std::shared_ptr<std::promise<void>> UndoViewTest::blockIo()
{
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    view->context->ioThread->post([opened] { opened.wait(); });
    return gate;
}

void UndoViewTest::replaceSaver()
{
    drainIo();
    onRender([this] {
        PaintContext* context = view->context;
        context->autoSaveManager->stop();
        delete context->autoSaveManager;
        context->autoSaveManager = new AutoSaveManager(context->ioThread, manager, undoDir);
        saver = context->autoSaveManager;
    });
}

QByteArray UndoViewTest::layerBytes()
{
    QByteArray out;
    onRender([&] {
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        out.resize(canvas->getDataSize(nullptr));
        EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
    });
    return out;
}

ActionFragment* UndoViewTest::recordPaint(const google::protobuf::Message& record, const OrvRect& rect, int seed)
{
    ActionFragment* step = nullptr;
    onRender([&] {
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        step = manager->addPackedAction(0, 7, 0, record, &rect, false);
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(recorders->savePreEditData(step, *canvas, &rect));
        QByteArray pixels(canvas->getDataSize(&rect), Qt::Uninitialized);
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char((i * 29 + seed * 11) % 253);
        ASSERT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), &rect));
        layer->layer->unionContentRect(rect, false);
    });
    return step;
}

bool UndoViewTest::waitForActionsSaved()
{
    return QTest::qWaitFor([&] { return manager->unSavedActionCount->load() == 0; }, 20000);
}

bool UndoViewTest::undo(bool quiet, bool force)
{
    // The view refuses a step while an edit's record is still being saved
    // (a host tries again later); a test waits for the save first.
    if (!force && !waitForActionsSaved())
        return false;
    bool result = false;
    onRender([&] { result = view->undo(0, false, false, quiet, force); });
    return waitForStepsRun() && result;
}

bool UndoViewTest::redo(bool quiet, bool force)
{
    if (!force && !waitForActionsSaved())
        return false;
    bool result = false;
    onRender([&] { result = view->redo(0, false, false, quiet, force); });
    return waitForStepsRun() && result;
}

bool UndoViewTest::waitForStepsRun()
{
    return orv::test::waitForUndoStepsRun(view);
}

QString UndoViewTest::dataPath(const QString& name) const
{
    return QDir(undoDir).filePath(name);
}

bool UndoViewTest::waitForState(bool canUndo, bool canRedo)
{
    return QTest::qWaitFor([&] {
        const auto states = callback.states();
        return !states.empty() && states.back() == std::make_pair(canUndo, canRedo);
    }, 10000);
}

bool UndoViewTest::waitForToast(const QString& text)
{
    return QTest::qWaitFor([&] { return callback.toasts().contains(text); }, 10000);
}

size_t UndoViewTest::undoCount()
{
    size_t n = 0;
    onRender([&] { n = manager->listsOf(0) ? manager->listsOf(0)->undo.size() : 0; });
    return n;
}

int UndoViewTest::itemCount()
{
    int n = 0;
    onRender([&] { n = int(view->context->layerManager->getItems(0, true).size()); });
    return n;
}

QByteArray UndoViewTest::bytesOf(const QString& id)
{
    QByteArray out;
    onRender([&] {
        LayerOrGroupItem* found = view->context->layerManager->getItemById(0, id, false);
        if (!found || !found->layer)
            return;
        OrvCanvas* canvas = found->layer->getCanvas(false);
        out.resize(canvas->getDataSize(nullptr));
        if (!canvas->getRectData(out.data(), out.size(), nullptr))
            out.clear();
    });
    return out;
}

void DraftUndoViewTest::lendNewDraft(const std::function<void(DraftEntity&)>& prepare,
                                     const std::function<void(PaintContext*)>& before,
                                     const std::function<void()>& after)
{
    orv::paths::createWorkFolders();
    NewDraftParams params;
    params.width = kW;
    params.height = kH;
    draft.reset(DraftEntity::createNew(params));
    ASSERT_NE(draft, nullptr);
    if (prepare)
        prepare(*draft);
    onRender([&] {
        PaintContext* c = view->context;
        if (before)
            before(c);
        c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
        c->layerManager->setActiveItem(0, layer);
        c->draft = draft.get();
        view->openDraftData = &draft->autoDrawData;
        view->openDraftInfo = &draft->exportInfo;
        if (after)
            after();
    });
}

void DraftUndoViewTest::TearDown()
{
    if (view) {
        onRender([this] {
            if (resetDeformOnClose)
                view->resetDeformState();
            view->context->draft = nullptr;
            view->openDraftData = nullptr;
            view->openDraftInfo = nullptr;
        });
    }
    UndoViewTest::TearDown();
    draft.reset();
}

uint32_t opaquePatternAt(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 29 % 256) << 16 | uint32_t(y * 37 % 256) << 8 | 0x40u;
}

int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFFu); }

int channelDiff(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 29 % 256, y * 37 % 256, (x + y) * 11 % 256, 255));
    }
    return image;
}

QImage srgbPatternImage(int w, int h)
{
    QImage image = patternImage(w, h);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

bool sameRect(const OrvRect& a, const OrvRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const OrvRect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom).toStdString();
}

DrawLine strokeOn(const char* layerId)
{
    DrawLine line;
    line.set_layerid(layerId);
    return line;
}

bool fillPattern(OrvCanvas* canvas, const OrvRect& rect, const std::function<uint32_t(int x, int y)>& pattern)
{
    canvas->clear();
    QByteArray px(canvas->getDataSize(&rect), Qt::Uninitialized);
    auto* words = reinterpret_cast<uint32_t*>(px.data());
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // GL rows: the first row is the rect's bottom line; bytes R, G, B, A.
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint32_t argb = pattern(rect.left + col, rect.bottom - 1 - row);
            words[row * w + col] = (argb >> 16 & 0xFF) | (argb >> 8 & 0xFF) << 8 | (argb & 0xFF) << 16
                | (argb >> 24) << 24;
        }
    }
    return canvas->setRectData(px.constData(), px.size(), &rect);
}

void touchAt(OrvGLView* view, int action, float cx, float cy)
{
    const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
    OrvTouchEvent e;
    e.action = action;
    e.source = EVENT_SOURCE_LEFT;
    e.pointCount = 1;
    e.points[0].x = v.x;
    e.points[0].y = v.y;
    e.points[0].pressure = 0.5f;
    e.points[0].toolType = 2;
    QList<OrvEvent*> list{&e};
    view->handleOneTouchEventInGLThread(list, 0);
}

} // namespace orv::test
