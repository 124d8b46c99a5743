#pragma once

#include "OrvEngineGlobal.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

class IOrvBrush;
class IOrvBrushPackage;

// A preset shape or texture image offered by the brush editor.
struct OrvPresetImage {
    QString path; // resource path
    QString name; // display name; empty for shapes
    QImage image;
};

// The brush library as the host sees it. Its operations come first, in
// their fixed order, before the accessor.
class ORV_ENGINE_EXPORT IOrvBrushManager {
public:
    virtual IOrvBrush* getCurrentBrush() = 0;                                        // 0
    virtual void setCurrentBrush(IOrvBrush* brush) = 0;                              // 1
    virtual uint32_t getColor(bool fore) = 0;                                        // 2
    virtual void setColor(bool fore, uint32_t argb) = 0;                             // 3
    virtual bool getUseForeColor() = 0;                                              // 4
    virtual void setUseForeColor(bool use) = 0;                                      // 5
    virtual QList<IOrvBrushPackage*> getPackageList() = 0;                           // 6
    virtual QList<IOrvBrushPackage*> getPackageListByType(int brushType) = 0;        // 7
    virtual QList<IOrvBrush*> getBrushes(QStringList ids, int brushType) = 0;        // 8
    virtual IOrvBrush* getBrushById(QString id, int brushType) = 0;                  // 9
    virtual IOrvBrushPackage* getBrushPackageById(QString id) = 0;                   // 10
    virtual IOrvBrushPackage* getBrushPackageOfBrush(QString brushId) = 0;           // 11
    virtual IOrvBrushPackage* createNewPkg(QString name, bool salixLeaf) = 0;        // 12
    virtual IOrvBrush* createNewBrush(IOrvBrush* templateBrush, IOrvBrushPackage* package, QString name,
                                      QString shapeImagePath, bool save) = 0;        // 13
    virtual bool deletePkg(QList<IOrvBrushPackage*> packages) = 0;                   // 14
    virtual bool deleteBrushes(QList<IOrvBrush*> brushes) = 0;                       // 15
    virtual bool moveBrush(IOrvBrush* brush, IOrvBrush* target, bool insertAfterTarget,
                           QList<IOrvBrush*> multiSelectList) = 0;                   // 16
    virtual bool moveBrush(IOrvBrush* brush, IOrvBrushPackage* target) = 0;          // 17
    virtual bool moveBrushPkg(IOrvBrushPackage* pkg, IOrvBrushPackage* target) = 0;  // 18
    virtual bool exportBrushes(QList<IOrvBrush*> brushes, QString path) = 0;         // 19
    virtual bool isVidavOdevArivuFile(QString path) = 0;                             // 20
    virtual bool importBrushes(QString path, IOrvBrushPackage* package, QList<QPair<QString, QString>>& errors,
                               QList<QString>& ids) = 0;                             // 21
    virtual QList<OrvPresetImage*> getPresetShape(int w, int h) = 0;                 // 22
    virtual QList<OrvPresetImage*> getPresetTexture(int w, int h) = 0;               // 23
    virtual QImage readImage(QString path, int w, int h) = 0;                        // 24
    virtual bool importMarketBrushes(QString path, IOrvBrushPackage* package,
                                     QList<QPair<QString, QString>>& errors, QList<QString>& ids) = 0; // 25

    // The engine's brush manager, created and initialised on first use; the
    // same object for the life of the process. GUI thread.
    static IOrvBrushManager* getBrushManager();

    // 0 while not initialised, 1 ready, -1 failed.
    int32_t initState = 0;
    // All packages in display order.
    QList<IOrvBrushPackage*> packages;
    // Filled on first request.
    QList<OrvPresetImage*> presetShapes;
    QList<OrvPresetImage*> presetTextures;

protected:
    ~IOrvBrushManager() = default; // the engine owns the manager for the process
};
