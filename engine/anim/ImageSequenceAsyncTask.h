#pragma once

#include "ExportTaskCallbacks.h"
#include "IBitmapProvider.h"

#include <QImage>
#include <QString>

class PaintContext;

// Writes the provider's frames as numbered pictures (1.png, 2.png, ... or
// .jpg) into outputDir. Runs on the caller's thread and deletes the provider.
void runImageSequenceExport(PaintContext* context, IBitmapProvider<QImage>* provider, const ExportTaskCallbacks& callbacks,
                            QString outputDir, int format);
