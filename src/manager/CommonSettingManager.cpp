#include "manager/CommonSettingManager.h"
#include "manager/GuiThreadObject.h"

#include <QStringList>

namespace orv::app {

namespace {

template <typename T, typename V>
void store(std::atomic<T>& field, V value)
{
    field.store(T(value), std::memory_order_relaxed);
}

int passCursorType(int type) { return type >= 1 && type <= 3 ? type : 0; }

} // namespace

CommonSettingManager::CommonSettingManager()
{
    // Identity curve until the screens push theirs.
    PressTable identity;
    for (int i = 0; i < kPressTableSize; ++i)
        identity[i] = float(i) / float(kPressTableSize - 1);
    setPressTable(identity);
}

CommonSettingManager* CommonSettingManager::instance()
{
    // The engine may ask first, from one of its own threads; the object
    // still belongs to the GUI thread.
    static CommonSettingManager* const manager = onGuiThread(new CommonSettingManager());
    return manager;
}

int CommonSettingManager::engineBrushCusorType() const { return passCursorType(brushCusorType()); }

int CommonSettingManager::engineEraserCusorType() const { return passCursorType(eraserCusorType()); }

int CommonSettingManager::engineMouseCusorType() const
{
    switch (mouseCusorType()) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 0;
    default:
        return 1;
    }
}

uint CommonSettingManager::engineOnionSkinBeforeColor() const { return uint(onionSkinBeforeColor()) | 0xFF000000u; }

uint CommonSettingManager::engineOnionSkinAfterColor() const { return uint(onionSkinAfterColor()) | 0xFF000000u; }

void CommonSettingManager::setPressTable(const PressTable& table)
{
    // Curves come from a handful of presets and the user's edits: keeping
    // each distinct one costs a kilobyte and makes reuse safe without
    // knowing when readers let go.
    for (const auto& kept : m_pressTables) {
        if (*kept == table) {
            m_pressCurrent.store(kept->data(), std::memory_order_release);
            return;
        }
    }
    m_pressTables.push_back(std::make_unique<const PressTable>(table));
    m_pressCurrent.store(m_pressTables.back()->data(), std::memory_order_release);
}

void CommonSettingManager::setPressValues(QString v)
{
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() != kPressTableSize)
        return;
    PressTable table;
    for (int i = 0; i < kPressTableSize; ++i)
        table[i] = parts[i].toFloat(); // 0 for a part that is not a number
    setPressTable(table);
}

void CommonSettingManager::setCanvasCanRotate(bool canvasCanRotate) { store(m_canvasCanRotate, canvasCanRotate); }
void CommonSettingManager::setUpInterpolation(bool upInterpolation) { store(m_upInterpolation, upInterpolation); }
void CommonSettingManager::setUpShowGrid(bool upShowGrid) { store(m_upShowGrid, upShowGrid); }
void CommonSettingManager::setBrushCusorType(int brushCusorType) { store(m_brushCusorType, brushCusorType); }
void CommonSettingManager::setEraserCusorType(int eraserCusorType) { store(m_eraserCusorType, eraserCusorType); }
void CommonSettingManager::setMouseCusorType(int mouseCusorType) { store(m_mouseCusorType, mouseCusorType); }
void CommonSettingManager::setSystemCursorVisible(bool val) { store(m_systemCursorVisible, val); }
void CommonSettingManager::setPickColorAndResetBrushOpacity(bool pickColorAndResetBrushOpacity)
{
    store(m_pickColorAndResetBrushOpacity, pickColorAndResetBrushOpacity);
}
void CommonSettingManager::setPickColorAndIntoMemery(bool pickColorAndIntoMemery)
{
    store(m_pickColorAndIntoMemery, pickColorAndIntoMemery);
}
void CommonSettingManager::setLongpressPickColor(bool enabled) { store(m_longpressPickColor, enabled); }
void CommonSettingManager::setPenUpType(int penUpType) { store(m_penUpType, penUpType); }
void CommonSettingManager::setPenDownType(int penDownType) { store(m_penDownType, penDownType); }
void CommonSettingManager::setStylusEraserEnabled(bool enabled) { store(m_stylusEraserEnabled, enabled); }
void CommonSettingManager::setGifPreviewCount(int val) { store(m_gifPreviewCount, val); }
void CommonSettingManager::setTouguangtaiOpacity(float val) { store(m_touguangtaiOpacity, val); }
void CommonSettingManager::setMagneticsEnable(bool val) { store(m_magneticsEnable, val); }
void CommonSettingManager::setSnappingEnable(bool val) { store(m_snappingEnable, val); }
void CommonSettingManager::setOnionSkinEnable(bool val) { store(m_onionSkinEnable, val); }
void CommonSettingManager::setOnionSkinBeforeCount(int val) { store(m_onionSkinBeforeCount, val); }
void CommonSettingManager::setOnionSkinAfterCount(int val) { store(m_onionSkinAfterCount, val); }
void CommonSettingManager::setOnionSkinBeforeColor(int val) { store(m_onionSkinBeforeColor, val); }
void CommonSettingManager::setOnionSkinAfterColor(int val) { store(m_onionSkinAfterColor, val); }
void CommonSettingManager::setOnionSkinAlphaStart(float val) { store(m_onionSkinAlphaStart, val); }
void CommonSettingManager::setOnionSkinAlphaAdd(float val) { store(m_onionSkinAlphaAdd, val); }
void CommonSettingManager::setOnionSkinLoop(bool val) { store(m_onionSkinLoop, val); }
void CommonSettingManager::setPickColorFromCurrentLayer(bool val) { store(m_pickColorFromCurrentLayer, val); }
void CommonSettingManager::setAnimAddFramePosCount(int val) { store(m_animAddFramePosCount, val); }
void CommonSettingManager::setAnimLayerFrameCreateSize(int val) { store(m_animLayerFrameCreateSize, val); }
void CommonSettingManager::setAnimPlayCount(int val) { store(m_animPlayCount, val); }
void CommonSettingManager::setCanUndoRedoWhenReopen(bool bal) { store(m_canUndoRedoWhenReopen, bal); }
void CommonSettingManager::setCanDiscardWhenExit(bool val) { store(m_canDiscardWhenExit, val); }
void CommonSettingManager::setOpenGifByNewAnim(bool val) { store(m_openGifByNewAnim, val); }
void CommonSettingManager::setUndoRedoCacheSize(int val) { store(m_undoRedoCacheSize, val); }
void CommonSettingManager::setPressureSensitive(bool val) { store(m_pressureSensitive, val); }
void CommonSettingManager::setLine2Shape(bool val) { store(m_line2Shape, val); }
void CommonSettingManager::setLine2ShapeDelayMs(int val) { store(m_line2ShapeDelayMs, val < 0 ? 0 : val); }
void CommonSettingManager::setLine2ShapeSupportPress(bool val) { store(m_line2ShapeSupportPress, val); }
void CommonSettingManager::setSingleFingerPaint(bool val) { store(m_singleFingerPaint, val); }

} // namespace orv::app
