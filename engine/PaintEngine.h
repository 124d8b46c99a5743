#pragma once

#include "common/Single.h"
#include "api/OrvSurfaceProfile.h"

#include <QString>

#include <atomic>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class Brush;
class BrushWraper;
class BrushPreloadManager;
class OrvTextureManager;
class QOpenGLExtraFunctions;
class QWindow;
class TaskThread;

class CorePaintEngine {};

// Hooks through which the brush-rendering core resolves brush texture files
// and asks whether a stroke is drawn in smear mode; PaintEngine::onInit
// installs them.
extern std::function<std::string(const Brush*)> maskTexPathResolver;
extern std::function<std::string(const Brush*)> texPathResolver;
extern std::function<bool(int brushType, const Brush*, bool, bool)> smearRenderTest;

// The process-wide engine object: state that outlives a canvas view.
class PaintEngine : public CorePaintEngine, public Single<PaintEngine> {
public:
    void onInit() override;

    Brush* getBrush(int32_t key, int32_t toolType);
    BrushWraper* getBrushWraper(int32_t key);
    Brush* getCurrentBrush(int32_t key);
    void setBrushWraper(int32_t key, BrushWraper* wrapper);
    // Draws with a given record for key (replay, selection transform).
    void setTempBrush(int32_t key, Brush* brush);
    // The keys drawing with one of these records go back to the library's
    // brush: the records are about to be freed.
    void forgetTempBrushes(const QList<Brush*>& brushes);

    void loadPotFillAlpha();
    void savePotFillAlpha();

    // Runs fn on the global IO thread after delayMs; dropped after exit.
    void postGlobalIo(int64_t delayMs, const std::function<void()>& fn, const std::string& name = {});
    // Stops the global IO thread: runs the jobs already due and the delayed
    // brush saves, then drops what is left. False when that did not finish
    // within timeoutMs.
    bool stopGlobalIoThread(int timeoutMs);

    // The signed-in user's id the recorded actions carry; 0 before the engine exists.
    static int32_t currentUserId()
    {
        PaintEngine* engine = existingInstance();
        return engine ? engine->uid : 0;
    }

    static QString getCurrentMonitorIccProfile(QWindow* window);
    static bool isWideGamutIcc(const QString& path);
    static OrvSurfaceProfileUpdateResult refreshSurfaceProfile(QWindow* window);

    // Fills the report fields of the capability record and logs the report;
    // runs with the context of f current.
    static void recordOpenglDeviceInfo(QOpenGLExtraFunctions* f);

    std::atomic<int32_t> theme{0};
    int32_t uid = 0;
    int32_t level = 0;
    QString nickName;
    QString realName;
    bool useForeColor = true;
    uint32_t foreColor = 0xFF000000u;
    uint32_t backColor = 0xFFFFFFFFu;
    std::map<int32_t, BrushWraper*> brushByKey;
    BrushWraper* currentBrush = nullptr;
    OrvTextureManager* textureManager = nullptr;
    BrushPreloadManager* brushPreloadManager = nullptr;
    std::atomic<float> potFillAlpha{1.0f};
    std::atomic<TaskThread*> globalIoThread{nullptr};

private:
    friend class Single<PaintEngine>;
    PaintEngine() = default;

    void installHooks();
};
