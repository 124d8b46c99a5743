#pragma once

// The canvas view's side of the brush library: the hooks through which the
// brush manager reaches the current view, the brush objects' toast, and the
// view's own links to the library (use records, runtime brushes, the tools'
// brushes, the pen preview's brush).

#include <QString>

#include <functional>

struct BrushViewHooks;
class BrushManager;
class BrushWraper;
class OrvGLView;
class OrvPaintView;

namespace orv::view {

// The hooks name no view of their own: every call looks the current view up,
// so they never reach a view that stopped being current.
BrushViewHooks makeBrushViewHooks();
// Shows text on the current view when it is ready.
void showBrushToastOnView(const QString& text);

// Where a view that becomes current hands the hooks and the toast. Unset, it
// installs them into the brush manager itself, once for the process (the
// hooks may be in use on other threads); a host of its own (the canvas
// tests) sets this to take them instead.
using BrushHookInstaller =
    std::function<void(BrushViewHooks hooks, std::function<void(const QString&)> toast)>;
BrushHookInstaller& brushHookInstaller();

// Called when view becomes the current view.
void installBrushViewHooks(OrvGLView* view);
// Teardown, after the view stopped being current: returns once no hook call
// is still using it.
void releaseBrushViewHooks(OrvGLView* view);

// The engine's brush manager when the installed brush library is the
// engine's own; null otherwise (no library, or a host's stand-in whose brush
// objects must stay opaque).
BrushManager* engineBrushManager();

// The view's links to the brush library and the pen preview's brush, from
// the view's constructor. Every link asks for the engine's library when it
// is called and answers as if there were none while it is missing.
void installBrushLibraryLinks(OrvPaintView& view);

// The one-time spacing conversion of shape brushes, from the view's
// construction on the render thread: the brush manager reads the shape
// images through the engine's texture manager, and the brushes it changed
// are stored on the engine's global IO thread. Nothing without the engine's
// own library.
void updateBrushSpaceOnViewBuild();

// What the view does on each notice; nothing unless it is ready.
void onCurrentBrushChanged(OrvGLView& view, BrushWraper* brush);
void onBrushColorChanged(OrvGLView& view, BrushWraper* brush);
void onBrushParamsChanged(OrvGLView& view, BrushWraper* brush);

} // namespace orv::view
