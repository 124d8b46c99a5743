#pragma once

#include <QString>

// What one export asks of the engine view (OrvPaint::exportAs). Global, as
// the engine's interface declares it; member order is shared with the engine.
struct ExportParams {
    QString format;            // "PNG", "JPG", "PSD", "PDF", "GIF", "MP4", "MOV", "FRAMES"
    QString path;              // the target
    float scale = 1.0f;        // image scale
    int type = 0;              // image-sequence type of a frames export
    bool highQuality = false;  // GIF
    bool imitation = false;    // GIF dithering
    bool useGlobal = false;    // GIF global palette
    bool playOnce = false;     // GIF plays once instead of looping
    int reservedInt = 0;       // always 0
    float reservedFloat = 1.0f; // always 1.0
    bool videoAlign16 = false; // MP4/MOV: size aligned to 16
    bool showMask = false;     // watermark
    int trackRange = 0;        // 0: default tracks
    int timeRange = 0;         // 0: default time span
};
