#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace orv::app {

// The drawing preferences the engine asks for through its callback
// interface. The screens push the values (GUI thread); the engine reads them
// from its own threads, so every field is an atomic scalar and the pressure
// table is double-buffered behind one atomic pointer.
class CommonSettingManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kPressTableSize = 256;
    using PressTable = std::array<float, kPressTableSize>;

    // The one object the engine reads; created on first use on the GUI
    // thread and kept for the process.
    static CommonSettingManager* instance();

    // --- Readers (any thread) ---
    bool canvasCanRotate() const { return m_canvasCanRotate.load(std::memory_order_relaxed); }
    bool upInterpolation() const { return m_upInterpolation.load(std::memory_order_relaxed); }
    bool upShowGrid() const { return m_upShowGrid.load(std::memory_order_relaxed); }
    int brushCusorType() const { return m_brushCusorType.load(std::memory_order_relaxed); }
    int eraserCusorType() const { return m_eraserCusorType.load(std::memory_order_relaxed); }
    int mouseCusorType() const { return m_mouseCusorType.load(std::memory_order_relaxed); }
    bool systemCursorVisible() const { return m_systemCursorVisible.load(std::memory_order_relaxed); }
    bool pickColorAndResetBrushOpacity() const { return m_pickColorAndResetBrushOpacity.load(std::memory_order_relaxed); }
    bool pickColorAndIntoMemery() const { return m_pickColorAndIntoMemery.load(std::memory_order_relaxed); }
    bool longpressPickColor() const { return m_longpressPickColor.load(std::memory_order_relaxed); }
    int penUpType() const { return m_penUpType.load(std::memory_order_relaxed); }
    int penDownType() const { return m_penDownType.load(std::memory_order_relaxed); }
    bool stylusEraserEnabled() const { return m_stylusEraserEnabled.load(std::memory_order_relaxed); }
    // The current 256-entry table (entry i: curve output for input i/255).
    // Never null; a change is published whole with one atomic store, and
    // a table once published never changes.
    const float* pressValues() const { return m_pressCurrent.load(std::memory_order_acquire); }
    int gifPreviewCount() const { return m_gifPreviewCount.load(std::memory_order_relaxed); }
    float touguangtaiOpacity() const { return m_touguangtaiOpacity.load(std::memory_order_relaxed); }
    bool magneticsEnable() const { return m_magneticsEnable.load(std::memory_order_relaxed); }
    bool snappingEnable() const { return m_snappingEnable.load(std::memory_order_relaxed); }
    bool onionSkinEnable() const { return m_onionSkinEnable.load(std::memory_order_relaxed); }
    int onionSkinBeforeCount() const { return m_onionSkinBeforeCount.load(std::memory_order_relaxed); }
    int onionSkinAfterCount() const { return m_onionSkinAfterCount.load(std::memory_order_relaxed); }
    int onionSkinBeforeColor() const { return m_onionSkinBeforeColor.load(std::memory_order_relaxed); }
    int onionSkinAfterColor() const { return m_onionSkinAfterColor.load(std::memory_order_relaxed); }
    float onionSkinAlphaStart() const { return m_onionSkinAlphaStart.load(std::memory_order_relaxed); }
    float onionSkinAlphaAdd() const { return m_onionSkinAlphaAdd.load(std::memory_order_relaxed); }
    bool onionSkinLoop() const { return m_onionSkinLoop.load(std::memory_order_relaxed); }
    bool pickColorFromCurrentLayer() const { return m_pickColorFromCurrentLayer.load(std::memory_order_relaxed); }
    int animAddFramePosCount() const { return m_animAddFramePosCount.load(std::memory_order_relaxed); }
    int animLayerFrameCreateSize() const { return m_animLayerFrameCreateSize.load(std::memory_order_relaxed); }
    int animPlayCount() const { return m_animPlayCount.load(std::memory_order_relaxed); }
    bool canUndoRedoWhenReopen() const { return m_canUndoRedoWhenReopen.load(std::memory_order_relaxed); }
    bool canDiscardWhenExit() const { return m_canDiscardWhenExit.load(std::memory_order_relaxed); }
    bool openGifByNewAnim() const { return m_openGifByNewAnim.load(std::memory_order_relaxed); }
    int undoRedoCacheSize() const { return m_undoRedoCacheSize.load(std::memory_order_relaxed); }
    bool pressureSensitive() const { return m_pressureSensitive.load(std::memory_order_relaxed); }
    bool line2Shape() const { return m_line2Shape.load(std::memory_order_relaxed); }
    int line2ShapeDelayMs() const { return m_line2ShapeDelayMs.load(std::memory_order_relaxed); }
    bool line2ShapeSupportPress() const { return m_line2ShapeSupportPress.load(std::memory_order_relaxed); }
    bool singleFingerPaint() const { return m_singleFingerPaint.load(std::memory_order_relaxed); }

    // --- What the engine's callback slots answer, where it is not the bare
    // value (the canvas items' callbacks call these) ---
    // Brush and eraser cursor: 1, 2 and 3 as they are, anything else 0.
    int engineBrushCusorType() const;
    int engineEraserCusorType() const;
    // Mouse cursor: 1 gives 2, 2 gives 3, 3 gives 0, anything else 1.
    int engineMouseCusorType() const;
    // The onion-skin tints as opaque ARGB.
    uint engineOnionSkinBeforeColor() const;
    uint engineOnionSkinAfterColor() const;

    // Replaces the whole pressure table at once (the pressure-curve model of
    // the settings screen). GUI thread.
    void setPressTable(const PressTable& table);

    // --- Setters (GUI thread) ---
    Q_INVOKABLE void setCanvasCanRotate(bool canvasCanRotate);
    Q_INVOKABLE void setUpInterpolation(bool upInterpolation);
    Q_INVOKABLE void setUpShowGrid(bool upShowGrid);
    Q_INVOKABLE void setBrushCusorType(int brushCusorType);
    Q_INVOKABLE void setEraserCusorType(int eraserCusorType);
    Q_INVOKABLE void setMouseCusorType(int mouseCusorType);
    Q_INVOKABLE void setSystemCursorVisible(bool val);
    Q_INVOKABLE void setPickColorAndResetBrushOpacity(bool pickColorAndResetBrushOpacity);
    Q_INVOKABLE void setPickColorAndIntoMemery(bool pickColorAndIntoMemery);
    Q_INVOKABLE void setLongpressPickColor(bool enabled);
    Q_INVOKABLE void setPenUpType(int penUpType);
    Q_INVOKABLE void setPenDownType(int penDownType);
    Q_INVOKABLE void setStylusEraserEnabled(bool enabled);
    // 256 comma-separated numbers; any other count leaves the table as it
    // is, and a part that is not a number gives 0.
    Q_INVOKABLE void setPressValues(QString v);
    Q_INVOKABLE void setGifPreviewCount(int val);
    Q_INVOKABLE void setTouguangtaiOpacity(float val);
    Q_INVOKABLE void setMagneticsEnable(bool val);
    Q_INVOKABLE void setSnappingEnable(bool val);
    Q_INVOKABLE void setOnionSkinEnable(bool val);
    Q_INVOKABLE void setOnionSkinBeforeCount(int val);
    Q_INVOKABLE void setOnionSkinAfterCount(int val);
    Q_INVOKABLE void setOnionSkinBeforeColor(int val);
    Q_INVOKABLE void setOnionSkinAfterColor(int val);
    Q_INVOKABLE void setOnionSkinAlphaStart(float val);
    Q_INVOKABLE void setOnionSkinAlphaAdd(float val);
    Q_INVOKABLE void setOnionSkinLoop(bool val);
    Q_INVOKABLE void setPickColorFromCurrentLayer(bool val);
    Q_INVOKABLE void setAnimAddFramePosCount(int val);
    Q_INVOKABLE void setAnimLayerFrameCreateSize(int val);
    Q_INVOKABLE void setAnimPlayCount(int val);
    Q_INVOKABLE void setCanUndoRedoWhenReopen(bool bal);
    Q_INVOKABLE void setCanDiscardWhenExit(bool val);
    Q_INVOKABLE void setOpenGifByNewAnim(bool val);
    Q_INVOKABLE void setUndoRedoCacheSize(int val);
    Q_INVOKABLE void setPressureSensitive(bool val);
    Q_INVOKABLE void setLine2Shape(bool val);
    // Negative delays are stored as 0.
    Q_INVOKABLE void setLine2ShapeDelayMs(int val);
    Q_INVOKABLE void setLine2ShapeSupportPress(bool val);
    Q_INVOKABLE void setSingleFingerPaint(bool val);

signals:
    // A server reply carried the account-risk status; the screens show
    // their captcha window.
    void showAccountRiskTipsAlert();

private:
    // Only instance() makes one: a second object would be one the engine
    // never reads.
    CommonSettingManager();

    std::atomic<bool> m_canvasCanRotate{false};
    std::atomic<bool> m_upInterpolation{false};
    std::atomic<bool> m_upShowGrid{false};
    std::atomic<int> m_brushCusorType{0};
    std::atomic<int> m_eraserCusorType{0};
    std::atomic<int> m_mouseCusorType{0};
    std::atomic<bool> m_systemCursorVisible{false};
    std::atomic<bool> m_pickColorAndResetBrushOpacity{false};
    std::atomic<bool> m_pickColorAndIntoMemery{true};
    std::atomic<bool> m_longpressPickColor{true};
    std::atomic<int> m_penUpType{0};
    std::atomic<int> m_penDownType{0};
    std::atomic<bool> m_stylusEraserEnabled{false};
    // Every pressure table ever published, written only by the GUI thread.
    // A reader indexes a table some time after fetching it and never says
    // when it is done, so a published table is never written again; a curve
    // seen before is published again from its own table.
    std::vector<std::unique_ptr<const PressTable>> m_pressTables;
    std::atomic<const float*> m_pressCurrent{nullptr};
    std::atomic<int> m_gifPreviewCount{-1};
    std::atomic<float> m_touguangtaiOpacity{0.1f};
    std::atomic<bool> m_magneticsEnable{false};
    std::atomic<bool> m_snappingEnable{false};
    std::atomic<bool> m_onionSkinEnable{true};
    std::atomic<int> m_onionSkinBeforeCount{1};
    std::atomic<int> m_onionSkinAfterCount{1};
    std::atomic<int> m_onionSkinBeforeColor{0x0000FF};
    std::atomic<int> m_onionSkinAfterColor{0xFF0000};
    std::atomic<float> m_onionSkinAlphaStart{0.5f};
    std::atomic<float> m_onionSkinAlphaAdd{0.2f};
    std::atomic<bool> m_onionSkinLoop{false};
    std::atomic<bool> m_pickColorFromCurrentLayer{false};
    std::atomic<int> m_animAddFramePosCount{1};
    std::atomic<int> m_animLayerFrameCreateSize{1};
    std::atomic<int> m_animPlayCount{0};
    std::atomic<bool> m_canUndoRedoWhenReopen{false};
    std::atomic<bool> m_canDiscardWhenExit{false};
    std::atomic<bool> m_openGifByNewAnim{true};
    std::atomic<int> m_undoRedoCacheSize{2};
    std::atomic<bool> m_pressureSensitive{true};
    std::atomic<bool> m_line2Shape{true};
    std::atomic<int> m_line2ShapeDelayMs{800};
    std::atomic<bool> m_line2ShapeSupportPress{true};
    std::atomic<bool> m_singleFingerPaint{false};
};

} // namespace orv::app
