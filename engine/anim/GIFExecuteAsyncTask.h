#pragma once

#include "ExportTaskCallbacks.h"
#include "IBitmapProvider.h"

#include <QImage>
#include <QString>

class PaintContext;

// The quantizer's sampling factor of the export's two qualities.
inline int gifSampleFactor(bool highQuality) { return highQuality ? 1 : 10; }

// Writes the provider's frames as one animated GIF at filePath, reporting
// progress and honouring the paint context's export stop flag. Runs on the
// caller's thread (the paint context's IO thread) and deletes the provider.
void runGifExport(PaintContext* context, IBitmapProvider<QImage>* provider, const ExportTaskCallbacks& callbacks,
                  int frameRate, QString filePath, int quality, bool transparentBackground, bool useGlobalPalette,
                  bool dither, bool playOnce);
