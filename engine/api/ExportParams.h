#pragma once

#include <QString>

// What one export asks of the engine view (OrvPaint::exportAs). The main
// program fills it and passes it by reference; the member order is part of
// the interface.
struct ExportParams {
    QString format;             // compared upper-cased: "ORV", "PSD", "PNG", "JPG", "TIFF", "PDF", "GIF",
                                // "FRAMES", "MP4", "MOV"
    QString path;               // target file (a folder for "FRAMES"); a file URL or "orvrefer://" path is taken
    float scale = 1.0f;         // size factor of PNG, JPG and TIFF pictures
    int type = 0;               // image sequence: 1 PNG files, else JPG
    bool highQuality = false;   // GIF: finest quantiser sampling
    bool imitation = false;     // GIF option
    bool useGlobal = false;     // GIF option
    bool playOnce = false;      // GIF plays once instead of looping
    int reservedInt = 0;        // carried, not read
    float reservedFloat = 1.0f; // carried, not read
    bool videoAlign16 = false;  // video: frame size aligned to 16 pixels
    bool water = false;         // GIF and video: the watermark on every frame
    int trackRange = 0;         // animation exports: non-zero restricts the frames by track
    int timeRange = 0;          // animation exports: non-zero limits the frames to the play interval
};
