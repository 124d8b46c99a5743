#pragma once

#include "OrvGLView.h"

#include <QString>

#include <functional>

// The canvas view that OrvPaint::create hands to the host. It is the current
// view from its construction on, until a newer view takes over or it is
// destroyed; its end does not hand the place back to an older view.
//
// Every slot tests the view's readiness on the caller's thread and turns the
// call into a named job for the render thread; answers reach the host on the
// paint context's async-call thread. A slot of a view that is not ready, is
// closing or is no longer current does nothing (a getter answers empty).
class OrvPaintView final : public OrvGLView {
public:
    // Render thread, with the OpenGL context current.
    explicit OrvPaintView(OrvPaintCallback* callback);
    ~OrvPaintView() override;

    void releaseResources() override; // 6

    // --- Layer tree (OrvPaintView_layers.cpp) ---
    bool isLayerOrGroupValid(IOrvLayerOrGroup* item) override;
    void getRootLayerGroup(std::function<void(IOrvLayerOrGroup*, IOrvLayerOrGroup*)> callback) override;
    void getActiveLayer(std::function<void(IOrvLayerOrGroup*)> callback) override;
    void setActiveLayer(IOrvLayerOrGroup* item, bool maskActive, bool expanded, std::function<void()> done,
                        bool silent) override;
    void refreshLayerOrGroup(IOrvLayerOrGroup* first, IOrvLayerOrGroup* second) override;
    void createLayer() override;
    void createGroup() override;
    void copyLayer(IOrvLayerOrGroup* item) override;
    void removeLayers(const QList<IOrvLayerOrGroup*>& items) override;
    void moveLayer(const QList<IOrvLayerOrGroup*>& items, IOrvLayerOrGroup* parent, int index) override;
    void mergeLayerDown(IOrvLayerOrGroup* item) override;
    void mergeLayers(const QList<IOrvLayerOrGroup*>& items) override;
    void releaseLayerGroup(IOrvLayerOrGroup* item) override;
    void flipLayer(IOrvLayerOrGroup* item, bool hori) override;
    void clearLayerContent(IOrvLayerOrGroup* item) override;
    void mergeAllToNewLayer() override;
    void moveItemsToNewGroup(const QList<IOrvLayerOrGroup*>& items) override;
    void setLayerClipMask(IOrvLayerOrGroup* item) override;
    void setLayerVisible(IOrvLayerOrGroup* item, bool visible) override;
    void setLayerName(IOrvLayerOrGroup* item, QString name) override;
    void setLayerLock(IOrvLayerOrGroup* item, bool lock) override;
    void lockLayerAlpha(IOrvLayerOrGroup* item, bool lock, bool toggle) override;
    void setLayerAlpha(IOrvLayerOrGroup* item, float alpha, bool save) override;
    void setLayerBlendMode(IOrvLayerOrGroup* item, Layer_BlendMode mode, bool begin, bool submit) override;
    void getReferLayer(std::function<void(IOrvLayerOrGroup*)> callback) override;
    void changeReferLayer(IOrvLayerOrGroup* item) override;
    void changeLayerTagColor(IOrvLayerOrGroup* item, int color) override;
    void setLayerVisibleInAllFrames(IOrvLayerOrGroup* item) override;

    // --- Background, masks, thumbnails (OrvPaintView_background.cpp) ---
    bool getBgVisible() override;
    void setBgVisible(bool visible) override;
    unsigned int getBgColor() override;
    void setBgColor(unsigned int color, bool submit) override;
    void addLayerMask(IOrvLayerOrGroup* item) override;
    void deleteLayerMask(IOrvLayerOrGroup* item) override;
    void setLayerMaskOpened(IOrvLayerOrGroup* item, bool opened) override;
    void clearLayerMask(IOrvLayerOrGroup* item) override;
    void reverseLayerMask(IOrvLayerOrGroup* item) override;
    void applyLayerMaskToLayer(IOrvLayerOrGroup* item) override;
    void getLayerThumbImage(IOrvLayerOrGroup* item, bool mask,
                            std::function<void(IOrvLayerOrGroup*, const QImage&, bool)> callback) override;

    // --- Undo, redo, tools (OrvPaintView_tools.cpp) ---
    void canUndoRedo() override;
    void undo() override;
    void redo() override;
    void setLineSmooth(float strength) override;
    void setTheme(int theme) override;
    void setCurrentToolId(TOOL_ID toolId) override;
    TOOL_ID getCurrentToolId() override;
    void backwardTool() override;
    void setShortcutTool(ShortcutToolId toolId) override;
    void switchToolWithEraser() override;
    void switchBrushWithEraser() override;
    QPointF getLastTouchEndPos() override;
    // Not built yet; refused as a view without a draft refuses it: the
    // callback still runs on the async-call thread.
    void fillAtPosition(int x, int y, std::function<void()> done) override;

    // Posts the switch without a readiness test of its own.
    void setCurrentToolId(TOOL_ID toolId, bool force);
    // Render thread.
    void setCurrentToolIdInGLThread(TOOL_ID toolId, bool force);
    void resetToolId(int toolId) override;                     // 241
    void backwardToolId(int toolId, int previousToolId) override; // 242

    // The layer gate: layer edits are refused with a toast while the
    // current tool state does not allow them.
    bool layerOperationEnabled();

private:
    struct Envelope {
        int key = 0;
        int userId = 0;
        int frameId = 0;
    };
    // Render thread: the canvas key, the user and the selected legacy frame.
    Envelope envelope();
    // The live item behind a host handle, or null; never dereferences the
    // handle before it is found among the registered items.
    LayerOrGroupItem* liveItem(IOrvLayerOrGroup* handle);
    QList<LayerOrGroupItem*> liveItems(const QList<IOrvLayerOrGroup*>& handles);
    // isReady; a refusal is logged with the slot's name.
    bool readyFor(const char* slot);
    // readyFor, then the layer gate.
    bool readyForLayerEdit(const char* slot);
    // Posts a layer job that runs fn with the live item; nothing when the
    // item is gone by then.
    void postItemJob(const QString& name, IOrvLayerOrGroup* handle,
                     std::function<void(LayerOrGroupItem*, const Envelope&)> fn);
    void postMaskJob(const QString& name, IOrvLayerOrGroup* handle,
                     std::function<void(const QString& id, const Envelope&)> fn);
    void postToolChanged();
    void undoRedoStep(bool undo);

    // Interactive edits, render thread only.
    float layerAlphaStart = -1.0f;
    QString layerAlphaItemId;
    int blendModeStart = -1;
    bool bgColorEditing = false;
    int bgColorStart = -1;
    int toolBeforeEraser = TOOL_ID_Brush;
    int previousToolId = TOOL_ID_Brush;
};
