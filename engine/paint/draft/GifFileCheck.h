#pragma once

#include <QByteArray>
#include <QString>

// A GIF file's structure walked before any of it is decoded: the blocks up
// to the trailer, every frame's LZW codes, and the logical screen against
// the largest canvas. Decoders forgive damage in their own ways (a short
// last frame, a code past the table); a draft made from such a file would
// hold pictures the file never had.
struct GifFileCheck {
    enum Outcome { Ok, NotGif, Truncated, BadBlock, BadLzw, NoFrames, TooLarge };
    Outcome outcome = NotGif;
    int width = 0;   // logical screen
    int height = 0;
    int frames = 0;  // image descriptors seen
    QString detail;  // for the log: where the walk stopped

    bool ok() const { return outcome == Ok; }
    static GifFileCheck check(const QByteArray& bytes, int maxSide);
};
