// The brush chosen for each canvas key, as the paint engine caches it.
#include "PaintEngine.h"

#include "EngineServices.h"

#include "BrushModel.pb.h"

namespace {

constexpr int kDefaultToolType = 1;

struct ScratchWrappers {
    BrushWraper* main = nullptr;
    BrushWraper* dual = nullptr;
    BrushWraper* stroke = nullptr;
};

} // namespace

Brush* PaintEngine::getBrush(int32_t key, int32_t toolType)
{
    BrushLibrary* library = brushLibrary();
    BrushWraper*& cached = brushByKey[key];
    if (cached && library) {
        if (toolType > 0)
            library->setToolType(cached, toolType);
        if (Brush* brush = library->brushOf(cached))
            return brush;
    }
    if (!library)
        return nullptr;
    BrushWraper* first = library->getFirstBrushOfType(toolType < 0 ? kDefaultToolType : toolType);
    Brush* brush = first ? library->brushOf(first) : nullptr;
    if (!brush)
        return nullptr;
    brushByKey[key] = first;
    return brush;
}

BrushWraper* PaintEngine::getBrushWraper(int32_t key)
{
    auto it = brushByKey.find(key);
    if (it != brushByKey.end() && it->second)
        return it->second;
    BrushLibrary* library = brushLibrary();
    if (!library)
        return nullptr;
    BrushWraper* first = library->getFirstBrushOfType(kDefaultToolType);
    if (first && library->brushOf(first))
        brushByKey[key] = first;
    return first;
}

Brush* PaintEngine::getCurrentBrush(int32_t key)
{
    BrushLibrary* library = brushLibrary();
    if (!library)
        return nullptr;
    auto it = brushByKey.find(key);
    if (it != brushByKey.end() && it->second) {
        if (Brush* brush = library->brushOf(it->second))
            return brush;
    }
    BrushWraper* first = library->getFirstBrushOfType(kDefaultToolType);
    Brush* brush = first ? library->brushOf(first) : nullptr;
    if (brush)
        brushByKey[key] = first;
    return brush;
}

void PaintEngine::setBrushWraper(int32_t key, BrushWraper* wrapper)
{
    BrushLibrary* library = brushLibrary();
    if (wrapper && library && library->brushOf(wrapper))
        brushByKey[key] = wrapper;
}

void PaintEngine::setTempBrush(int32_t key, Brush* brush)
{
    BrushLibrary* library = brushLibrary();
    if (!brush || !library)
        return;
    static ScratchWrappers scratch;
    if (!scratch.main) {
        scratch.main = library->newScratchWrapper();
        scratch.dual = library->newScratchWrapper();
        scratch.stroke = library->newScratchWrapper();
    }
    const bool isDefault = brush == &Brush::default_instance();
    library->resetScratchWrapper(scratch.main, kDefaultToolType, brush, nullptr);
    if (!isDefault && brush->has_dualbrush()) {
        library->resetScratchWrapper(scratch.dual, kDefaultToolType, brush->mutable_dualbrush(), scratch.main);
        library->setDualWrapper(scratch.main, scratch.dual);
    }
    if (!isDefault && brush->has_strokebrush()) {
        library->resetScratchWrapper(scratch.stroke, kDefaultToolType, brush->mutable_strokebrush(), scratch.main);
        library->setStrokeWrapper(scratch.main, scratch.stroke);
    }
    brushByKey[key] = scratch.main;
}

