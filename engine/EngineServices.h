#pragma once

// What the process-wide engine needs of the subsystems built on top of it.
// Each subsystem installs its implementation when it starts; until then the
// engine answers as if the service had nothing to offer.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class Brush;
class BrushWraper;
class BrushPreloadManager;
class IOrvBrushManager;
class OrvColorSpaceManager;
struct OrvSurfaceProfileUpdateResult;

// The brush library's lookups and wrapper operations.
class BrushLibrary {
public:
    // Its scratch wrappers go with it.
    virtual ~BrushLibrary();

    virtual BrushWraper* getFirstBrushOfType(int toolType) = 0;
    virtual Brush* brushOf(BrushWraper* wrapper) = 0;
    // The wrapper's tool-type setter.
    virtual void setToolType(BrushWraper* wrapper, int toolType) = 0;

    // A scratch wrapper for drawing with a given record, owned by the library.
    virtual BrushWraper* newScratchWrapper() = 0;
    // Sets tool type, brush and parent, clears dual and stroke children and
    // sets the wrapper's flag to 1.
    virtual void resetScratchWrapper(BrushWraper* wrapper, int toolType, Brush* brush,
                                     BrushWraper* parent) = 0;
    virtual void setDualWrapper(BrushWraper* main, BrushWraper* dual) = 0;
    virtual void setStrokeWrapper(BrushWraper* main, BrushWraper* stroke) = 0;

    virtual bool needSmearRender(int brushType, const Brush* brush, bool salixLeaf, bool flag) = 0;
    virtual std::string brushTexturePath(const Brush* brush) = 0;
    virtual std::string brushMaskTexturePath(const Brush* brush) = 0;
};

// The paint engine stops using the scratch wrappers library made.
void forgetScratchWrappersOf(const BrushLibrary* library);

// Values the paint engine builds its brush preload manager with.
struct BrushPreloadSettings {
    double halfLifeDays[4] = {14.0, 14.0, 14.0, 14.0};
    int64_t scoreLimits[4] = {10000, 10000, 10000, 10000};
    int32_t maxPreload[4] = {20, 5, 3, 3};
    int32_t maxTotal = 100;
};

// The engine database's key-value table.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual QString getKeyValue(const QString& key) = 0;
    virtual void setKeyValue(const QString& key, const QString& value) = 0;
};

struct EngineServices {
    // Creates the brush library on first use; returns the same object after.
    std::function<BrushLibrary*()> brushLibrary;
    // The brush manager, created and initialised on first use, and its
    // initialisation state: 0 while not finished, 1 ready, -1 failed. Unset,
    // there is no manager and no canvas view can be made (state 0).
    std::function<IOrvBrushManager*()> brushManager;
    std::function<int()> brushManagerInitState;
    // The colour-space manager, built on first use; unset, none.
    std::function<OrvColorSpaceManager*()> colorSpaceManager;
    std::function<BrushPreloadManager*(const BrushPreloadSettings&)> makeBrushPreloadManager;
    std::function<KeyValueStore*()> keyValueStore;
    // The open draft's texture folder while the current view is ready, else
    // empty.
    std::function<QString()> readyDraftTexturesDir;
    std::function<OrvSurfaceProfileUpdateResult(const QString& path, bool wideGamut)> updateSurfaceProfile;
    std::function<void(int)> rebuildColorTransforms;
    std::function<QList<unsigned int>(const QString& path, int count)> extractImageColors;
    // Runs on the global IO thread when the engine exits: stores now what
    // delayed jobs of that thread would have stored later (the brush
    // library's delayed user-brush saves).
    std::function<void()> flushDelayedWrites;
};

// The installed services; subsystems fill their members at start-up, before
// engine threads read them.
EngineServices& engineServices();

// The installed brush library, created on first use; nullptr when none is.
BrushLibrary* brushLibrary();
