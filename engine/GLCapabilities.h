#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QOpenGLExtraFunctions;

// What the OpenGL driver offers, probed once per process on the first
// context the engine uses. Written by the probe before the renderers read it.
struct GLCapabilities {
    bool probed = false;
    int32_t major = 0;
    int32_t minor = 0;
    bool gles = false;
    bool glthrd = false;
    QString renderer;
    bool isAMD = true;
    uint32_t checkGLError = 0;
    bool loadStore = false;
    bool arbLock = false;
    bool nvLock = false;
    bool extFetch = false;
    bool armFetch = false;
    bool colorspace = false;
    bool can_use_interlock_ext = false;
    bool supportMemoryBarrier = false;
    bool supportMemoryBarrierByRegion = false;
    bool drawCallUseGlFinish = false;
    int32_t NORMAL_CANVAS_MAX_SIZE = 6000;
    int32_t maxVertexTextureUnits = 0;
    bool vertexTextureSupported = false;
    // The driver hands out new texture storage zeroed (Mesa's software
    // renderer does), so a cleared texture needs no clear of its own.
    bool newTexturesZeroed = false;
    // glCopyImageSubData is there: a copy between textures that draws
    // nothing, which a software renderer does without waking its threads.
    bool copyImage = false;
    int32_t DEDICATED_VIDMEM_NVX = 0;
    int32_t TOTAL_AVAILABLE_MEMORY_NVX = 0;
    int32_t CURRENT_AVAILABLE_VIDMEM_NVX = 0;
    int32_t pc_draw_type = 0;
    QString deviceReport;
};

// The process-wide record.
GLCapabilities& glCapabilities();

// What the probe reads from a context, kept apart so that the decisions can
// be checked over any driver's answers.
struct GLFacts {
    int major = 0;
    int minor = 0;
    bool gles = false;
    bool threadedGL = false;
    QString renderer;
    QString vendor;
    uint32_t extensionCountError = 0;
    int extensionCount = 0;
    QStringList extensions;
    bool hasMemoryBarrier = false;
    bool hasMemoryBarrierByRegion = false;
    int maxTextureSize = 0; // 0 when the driver rejected the query
    int maxVertexTextureUnits = 0;
};

// Whether a renderer and vendor name an AMD device, by whole words.
bool isAmdDevice(const QString& renderer, const QString& vendor);

// Whether the renderer is Mesa's llvmpipe, which zeroes every new texture.
bool zeroesNewTextures(const QString& renderer);

// What the dab stamping must do after each draw on this device.
struct DrawSyncFacts {
    bool extFetch = false;
    bool armFetch = false;
    bool loadStore = false;
    bool interlock = false;
    bool preferRegionBarrier = true;
    bool memoryBarrier = false;
    bool memoryBarrierByRegion = false;
};

// True when no framebuffer fetch, interlock or preferred barrier can order
// overlapping dabs, so each draw has to be finished before the next.
bool decideDrawCallUseGlFinish(const DrawSyncFacts& facts);

// The facts above as the probed record holds them; region barriers are
// preferred on AMD devices.
DrawSyncFacts drawSyncFactsOf(const GLCapabilities& caps);

// Fills the probe's fields of caps from facts, with the probe's log lines.
void applyGLFacts(GLCapabilities& caps, const GLFacts& facts);

// Reads the facts of the current context. Extensions beyond an absurd count
// (over 10000) are not read.
GLFacts readGLFacts(QOpenGLExtraFunctions* f);

// Fills the process-wide record once, on a thread whose context is current;
// runs again when the extension count could not be read.
void probeGLCapabilities(QOpenGLExtraFunctions* f);

// Forced draw path from marker files in the folder: "pc_draw_type_1"
// (or ".txt") gives 1, then 2, then 3; none gives 0.
int32_t readDrawTypeMarker(const QString& folder);

// Memory figures of the device report, in bytes.
struct DeviceMemoryFigures {
    uint64_t maxDedicatedVideoMemory = 0;
    uint64_t maxSharedSystemMemory = 0;
};

// The report text of caps, lines ending in "\n".
QString buildGLDeviceReport(const GLCapabilities& caps, const DeviceMemoryFigures& memory);
