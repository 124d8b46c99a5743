// The brush manager's view hooks and the brush objects' toast, served by
// whichever canvas view is current. Every hook looks the view up under a
// shared lock; a view's teardown takes the lock exclusively after it stopped
// being current, so no hook call can still be inside it once it goes.
//
// Brush records are read through the engine's brush library service, which
// the canvas tests stand in for; the links that reach into brush objects
// themselves do so only while that service is the engine's own.
#include "OrvGLView_brushHooks.h"

#include "BrushLibraryService.h"
#include "BrushLog.h"
#include "BrushManager.h"
#include "BrushPreloadManager.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EngineServices.h"
#include "OrvBrushPreview.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ShapeModule.h"
#include "shader/OrvTextureManager.h"

#include "BrushModel.pb.h"

#include <QElapsedTimer>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace {

std::shared_mutex& viewUseMutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

// The readiness test, named so that an installation can tell its own hooks.
struct ReadyHook {
    bool operator()() const
    {
        std::shared_lock lock(viewUseMutex());
        return readyPaintView() != nullptr;
    }
};

// Runs fn with the ready view, if there is one, under the shared lock.
template <typename Fn>
void withReadyView(Fn&& fn)
{
    std::shared_lock lock(viewUseMutex());
    if (OrvGLView* view = readyPaintView())
        fn(*view);
}

// The brush type the view's tool draws with; none for the tools that keep
// the key's brush as it is.
int brushTypeOfTool(int toolId)
{
    switch (toolId) {
    case TOOL_ID_Eraser:
        return BRUSH_TYPE_ERASER;
    case TOOL_ID_Tumo:
        return BRUSH_TYPE_SMEAR;
    case TOOL_ID_Leaf:
        return BRUSH_TYPE_LEAF;
    case TOOL_ID_Filter:
    case TOOL_ID_Select:
    case TOOL_ID_Deform_Layer:
        return BRUSH_TYPE_NONE;
    default:
        return BRUSH_TYPE_PEN;
    }
}

bool toolKeepsWidth(int toolId)
{
    return toolId == TOOL_ID_Leaf || toolId == TOOL_ID_Filter || toolId == TOOL_ID_Select
           || toolId == TOOL_ID_Deform_Layer;
}

// What shows the brush: an open shape, drawn again in the new brush, and
// the pen preview. Any thread: the shape only posts its redraw.
void refreshBrushDisplays(OrvGLView& view)
{
    if (ShapeModule* shape = view.context->params->shapeModule)
        shape->refreshShape();
    OrvBrushPreview::requestUpdate();
}

// Pen, eraser and smudge tools keep their brushes apart; the leaf tool's
// types go with the pen and eraser.
int typeGroupOf(int brushType)
{
    switch (brushType) {
    case BRUSH_TYPE_ERASER:
    case BRUSH_TYPE_LEAF_ERASE:
        return BRUSH_TYPE_ERASER;
    case BRUSH_TYPE_SMEAR:
        return BRUSH_TYPE_SMEAR;
    default:
        return BRUSH_TYPE_PEN;
    }
}

// The id of a tool's current brush: the brush the user selected last (a
// runtime brush is never that) while it was prepared for a tool of the same
// kind, else the library's default brush of the type.
QString currentToolBrushId(int brushType)
{
    BrushManager* manager = orv::view::engineBrushManager();
    if (!manager)
        return {};
    BrushWraper* chosen = PaintEngine::getInstance()->currentBrush;
    if (!chosen || !chosen->brush || typeGroupOf(chosen->brushType) != typeGroupOf(brushType))
        chosen = manager->getFirstBrushOfType(brushType);
    return chosen && chosen->brush ? QString::fromStdString(chosen->brush->id()) : QString();
}

bool hasId(const BrushWraper* wrapper, const QString& id)
{
    return wrapper && wrapper->brush && QString::fromStdString(wrapper->brush->id()) == id;
}

// A library brush by id; the runtime brushes (the liquefy tool asks for its
// own) are no package's and are answered by the manager itself.
BrushWraper* toolBrushById(const QString& id, int brushType)
{
    BrushManager* manager = orv::view::engineBrushManager();
    if (!manager || id.isEmpty())
        return nullptr;
    if (BrushManager::isRuntimeBrushId(id)) {
        for (BrushWraper* runtime : {manager->liquefyBrush, manager->selectionBrush, manager->antiAliasBrush}) {
            if (hasId(runtime, id))
                return runtime;
        }
        return nullptr;
    }
    return static_cast<BrushWraper*>(manager->getBrushById(id, brushType));
}

// The pen preview draws the brush the user selected last, else the current
// key's brush; without the engine's library, the current key's record.
PreviewBrush lastSetPreviewBrush()
{
    PaintEngine* engine = PaintEngine::getInstance();
    OrvGLView* view = global_paint_view.load();
    const PaintContext* context = view ? view->context : nullptr;
    const int key = context && context->params ? context->params->getCanvasKey() : 0;
    if (!orv::view::engineBrushManager())
        return PreviewBrush{engine->getBrush(key, -1), 0, 0};
    BrushWraper* wrapper = engine->currentBrush;
    if (!wrapper || !wrapper->brush)
        wrapper = engine->getBrushWraper(key);
    if (!wrapper || !wrapper->brush)
        return {};
    return PreviewBrush{wrapper->brush, wrapper->changeTime.load(), wrapper->brushType};
}

// The outline of leaves whose brush has no stroke brush of its own: the
// runtime selection brush's stroke brush.
Brush* managerStrokeBrush()
{
    BrushManager* manager = orv::view::engineBrushManager();
    BrushWraper* selection = manager ? manager->selectionBrush : nullptr;
    if (!selection || !selection->brush || !selection->brush->has_strokebrush())
        return nullptr;
    return selection->brush->mutable_strokebrush();
}

void hideAntiAliasBrush()
{
    BrushManager* manager = orv::view::engineBrushManager();
    if (manager && manager->antiAliasBrush && manager->antiAliasBrush->brush)
        manager->antiAliasBrush->brush->set_isvisible(false);
}

BrushWraper* selectionBrush()
{
    BrushManager* manager = orv::view::engineBrushManager();
    return manager ? manager->selectionBrush : nullptr;
}

// A shape image's width and drawn columns, read by the engine's texture
// manager (render thread). Unreadable images give nothing, so their brushes
// keep their spacing.
std::optional<BrushShapeTextureInfo> shapeTextureInfo(const QString& path)
{
    PaintEngine* engine = PaintEngine::existingInstance();
    OrvTextureManager* textures = engine ? engine->textureManager : nullptr;
    if (!textures)
        return std::nullopt;
    std::unique_ptr<TextureData> owned;
    const TextureData* info = textures->getImageInfo(path, owned);
    if (!info)
        return std::nullopt;
    BrushShapeTextureInfo result;
    result.width = info->width;
    result.contentLeft = info->alphaBounds[0];
    result.contentRight = info->alphaBounds[2];
    return result;
}

} // namespace

namespace orv::view {

BrushViewHooks makeBrushViewHooks()
{
    BrushViewHooks hooks;
    hooks.isViewReady = ReadyHook{};
    hooks.currentToolId = [] {
        int tool = TOOL_ID_Brush;
        withReadyView([&](OrvGLView& view) { tool = view.currentToolId; });
        return tool;
    };
    hooks.postToView = [](int delayMs, std::function<void()> fn) {
        std::shared_lock lock(viewUseMutex());
        // delay itself queues nothing unless the view is current with its
        // asynchronous-call thread.
        if (OrvGLView* view = global_paint_view.load())
            view->delay(delayMs, fn);
    };
    hooks.onCurrentBrushChanged = [](BrushWraper* brush) {
        withReadyView([brush](OrvGLView& view) { onCurrentBrushChanged(view, brush); });
    };
    hooks.onBrushColorChanged = [](BrushWraper* brush) {
        withReadyView([brush](OrvGLView& view) { onBrushColorChanged(view, brush); });
    };
    hooks.onBrushParamsChanged = [](BrushWraper* brush) {
        withReadyView([brush](OrvGLView& view) { onBrushParamsChanged(view, brush); });
    };
    hooks.onBrushThumbUpdated = [](BrushWraper* brush) {
        OrvPaintCallback* host = nullptr;
        withReadyView([&host](OrvGLView& view) {
            host = dynamic_cast<OrvPaintCallback*>(view.context ? view.context->callback : nullptr);
        });
        // The host's callback outlives its view; the host's code runs without
        // holding up the view's teardown.
        if (host)
            host->onBrushThumbUpdated(static_cast<IOrvBrush*>(brush));
    };
    return hooks;
}

void showBrushToastOnView(const QString& text)
{
    withReadyView([&text](OrvGLView& view) { view.showToast(text); });
}

BrushHookInstaller& brushHookInstaller()
{
    static BrushHookInstaller installer;
    return installer;
}

void installBrushViewHooks(OrvGLView* view)
{
    if (!view)
        return;
    if (const BrushHookInstaller& installer = brushHookInstaller()) {
        installer(makeBrushViewHooks(), showBrushToastOnView);
        return;
    }
    // Installed once: the hooks serve every later view too, and are not
    // replaced while the brush library may be calling them.
    BrushViewHooks& installed = BrushManager::viewHooks();
    if (installed.isViewReady.target<ReadyHook>())
        return;
    installed = makeBrushViewHooks();
    setBrushToastHook(showBrushToastOnView);
}

void releaseBrushViewHooks(OrvGLView* view)
{
    if (!view)
        return;
    // Waits for the hook calls that found this view while it was current.
    std::unique_lock lock(viewUseMutex());
}

BrushManager* engineBrushManager()
{
    if (!dynamic_cast<BrushLibraryService*>(brushLibrary()))
        return nullptr;
    return BrushManager::current();
}

void installBrushLibraryLinks(OrvPaintView& view)
{
    view.brushUsedListener = [](int kind, const Brush& brush) { recordStrokeBrushUse(kind, brush); };
    view.draftLinks.storeBrushUsage = [] { storeBrushUsage(); };
    view.aaBrushHider = &hideAntiAliasBrush;
    view.selectionBrushSource = &selectionBrush;
    view.selectionAdditiveSink = [](bool additive) {
        if (BrushManager* manager = engineBrushManager())
            manager->selectionBrushAdditive = additive;
    };
    view.toolBrushLookup.currentId = &currentToolBrushId;
    view.toolBrushLookup.byId = &toolBrushById;
    // Process-wide: the pen preview serves whichever view is current.
    BrushPreviewLinks& preview = OrvBrushPreview::links();
    if (!preview.lastSetBrush)
        preview.lastSetBrush = &lastSetPreviewBrush;
    if (!preview.managerStrokeBrush)
        preview.managerStrokeBrush = &managerStrokeBrush;
}

void onCurrentBrushChanged(OrvGLView& view, BrushWraper* brush)
{
    if (!view.isReadyAndInited() || !view.context || !view.context->params)
        return;
    const int tool = view.currentToolId;
    const int type = brushTypeOfTool(tool);
    if (type != BRUSH_TYPE_NONE)
        PaintEngine::getInstance()->getBrush(view.context->params->canvasKey, type);
    if (!toolKeepsWidth(tool)) {
        BrushLibrary* library = brushLibrary();
        const Brush* record = brush && library ? library->brushOf(brush) : nullptr;
        view.brushWidthCopy = record ? record->width() : 0.0f;
    }
    refreshBrushDisplays(view);
}

void onBrushColorChanged(OrvGLView& view, BrushWraper*)
{
    if (view.isReadyAndInited())
        refreshBrushDisplays(view);
}

void onBrushParamsChanged(OrvGLView& view, BrushWraper*)
{
    if (view.isReadyAndInited())
        refreshBrushDisplays(view);
}

void updateBrushSpaceOnViewBuild()
{
    BrushManager* manager = engineBrushManager();
    PaintEngine* engine = PaintEngine::existingInstance();
    if (!manager || !engine)
        return;
    BrushShapeTextureLookup& lookup = BrushManager::shapeTextureLookup();
    if (!lookup)
        lookup = &shapeTextureInfo;
    QList<BrushWraper*> presets;
    QList<BrushWraper*> users;
    manager->updateBrushSpace(presets, users);
    if (presets.isEmpty() && users.isEmpty())
        return;
    engine->postGlobalIo(0, [presets, users] {
        QElapsedTimer timer;
        timer.start();
        qCInfo(lcOrvBrush).noquote() << "【updateBrushSpace】" << "presets:" << presets.size()
                                     << "users:" << users.size();
        Database* db = Database::getInstance();
        if (!presets.isEmpty() && !db->addOrUpdateBrushes(presets, true))
            qCWarning(lcOrvBrush).noquote() << "【updateBrushSpace】 presets not stored";
        if (!users.isEmpty() && !db->addOrUpdateBrushes(users, false))
            qCWarning(lcOrvBrush).noquote() << "【updateBrushSpace】 users not stored";
        qCInfo(lcOrvBrush).noquote() << "【updateBrushSpace】 over elapsed:" << timer.elapsed();
    }, "updateBrushSpace");
}

} // namespace orv::view
