// Which brush the engine draws with, the two colours and which of them a
// stroke uses, and the default brush of each brush type.
#include "BrushManager.h"

#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <algorithm>

namespace {

constexpr int kToolSelect = 9;
constexpr int kToolLiquefy = 11;

void postToView(const std::function<void()>& fn)
{
    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (hooks.postToView)
        hooks.postToView(0, fn);
}

} // namespace

uint32_t BrushManager::makeOpaque(uint32_t argb)
{
    double r = ((argb >> 16) & 0xFF) / 255.0;
    double g = ((argb >> 8) & 0xFF) / 255.0;
    double b = (argb & 0xFF) / 255.0;
    const double a = ((argb >> 24) & 0xFF) / 255.0;
    if (a >= 0.01) {
        r /= a;
        g /= a;
        b /= a;
    }
    // Un-premultiplying can push a channel past full; it would spill into
    // the neighbouring byte.
    auto pack = [](double v) { return uint32_t(std::clamp(int(v * 255 + 0.5), 0, 255)); };
    return 0xFF000000u | (pack(r) << 16) | (pack(g) << 8) | pack(b);
}

void BrushManager::applyBrushColors(Brush* brush, bool resetAlpha)
{
    for (BrushWraper* runtime : {selectionBrush, liquefyBrush, antiAliasBrush}) {
        if (brush && runtime && brush == runtime->brush)
            return;
    }
    PaintEngine* engine = PaintEngine::getInstance();
    uint32_t& active = engine->useForeColor ? engine->foreColor : engine->backColor;
    uint32_t& second = engine->useForeColor ? engine->backColor : engine->foreColor;
    active = makeOpaque(active);
    second = makeOpaque(second);
    if (!brush)
        return;
    brush->set_color(int32_t(active));
    brush->set_hollowcolor(int32_t(second));
    if (resetAlpha) {
        auto* preset = static_cast<BrushWraper*>(getBrushById(QString::fromStdString(brush->id()), 0));
        if (preset && preset->brush)
            brush->set_alpha(preset->brush->alpha());
    }
}

void BrushManager::applyColorsToCurrentBrush(bool resetAlpha)
{
    applyBrushColors(PaintEngine::getInstance()->getBrush(0, -1), resetAlpha);
}

IOrvBrush* BrushManager::getCurrentBrush()
{
    return PaintEngine::getInstance()->getBrushWraper(0);
}

void BrushManager::setCurrentBrush(IOrvBrush* brush)
{
    auto* w = static_cast<BrushWraper*>(brush);
    if (!w || !w->brush) {
        qCInfo(lcOrvBrush) << "set null brush";
        return;
    }
    const BrushViewHooks& hooks = viewHooks();
    if (viewReady() && hooks.currentToolId) {
        const int tool = hooks.currentToolId();
        if (tool == kToolSelect) {
            qCInfo(lcOrvBrush) << "set brush. select";
            return;
        }
        if (tool == kToolLiquefy) {
            qCInfo(lcOrvBrush) << "set brush. liquefy";
            return;
        }
    }
    PaintEngine* engine = PaintEngine::getInstance();
    engine->setBrushWraper(0, w);
    if (!isRuntimeBrushId(QString::fromStdString(w->brush->id())))
        engine->currentBrush = w;
    applyColorsToCurrentBrush(false);
    if (viewReady() && hooks.onCurrentBrushChanged) {
        postToView([w] {
            if (const auto& changed = BrushManager::viewHooks().onCurrentBrushChanged)
                changed(w);
        });
    }
}

uint32_t BrushManager::getColor(bool fore)
{
    PaintEngine* engine = PaintEngine::getInstance();
    return fore ? engine->foreColor : engine->backColor;
}

void BrushManager::setColor(bool fore, uint32_t argb)
{
    PaintEngine* engine = PaintEngine::getInstance();
    (fore ? engine->foreColor : engine->backColor) = argb;
    applyColorsToCurrentBrush(false);
    if (viewReady()) {
        postToView([] {
            if (const auto& changed = BrushManager::viewHooks().onBrushColorChanged)
                changed(PaintEngine::getInstance()->getBrushWraper(0));
        });
    }
}

bool BrushManager::getUseForeColor()
{
    return PaintEngine::getInstance()->useForeColor;
}

void BrushManager::setUseForeColor(bool use)
{
    PaintEngine* engine = PaintEngine::getInstance();
    if (use == engine->useForeColor)
        return;
    engine->useForeColor = use;
    applyColorsToCurrentBrush(false);
    const BrushViewHooks& hooks = viewHooks();
    if (viewReady() && hooks.onBrushColorChanged)
        hooks.onBrushColorChanged(engine->getBrushWraper(0));
}

BrushWraper* BrushManager::getFirstBrushOfType(int brushType)
{
    for (BrushPackageEntity* pkg : packageEntities()) {
        BrushWraper* found = nullptr;
        switch (brushType) {
        case 0:
            found = !pkg->presetEraserBrushes.isEmpty() ? pkg->presetEraserBrushes.first()
                    : !pkg->presetBrushes.isEmpty()     ? pkg->presetBrushes.first()
                                                        : nullptr;
            break;
        case 2:
            found = !pkg->userEraserBrushes.isEmpty() ? pkg->userEraserBrushes.first()
                    : !pkg->userBrushes.isEmpty()     ? pkg->userBrushes.first()
                                                      : nullptr;
            break;
        case 1:
        case 3:
        case 4:
        case 5:
            found = pkg->userBrushes.isEmpty() ? nullptr : pkg->userBrushes.first();
            break;
        default:
            return nullptr;
        }
        if (found) {
            found->prepareForType(brushType);
            return found;
        }
    }
    return nullptr;
}
