#pragma once

#include "OrvEngineGlobal.h"

#include <QList>
#include <QString>

class IOrvBrush;

// A brush package as the host sees it. Slot order is fixed on both sides of
// the library boundary; the engine owns every package.
class ORV_ENGINE_EXPORT IOrvBrushPackage {
public:
    virtual QString id() = 0;                              // 0
    virtual QString name() = 0;                            // 1
    // Stores the package in the background; always true.
    virtual bool rename(const QString& name) = 0;          // 2
    // A new list of the package's brushes for a brush type.
    virtual QList<IOrvBrush*> getBrushes(int brushType) = 0; // 3
    virtual bool isBuildin() = 0;                          // 4
    virtual bool isSalixLeaf() = 0;                        // 5

protected:
    ~IOrvBrushPackage() = default; // the engine owns its packages
};
