#pragma once

#include "BrushModel.pb.h"
#include "BrushToolSlots.h"
#include "OrvEngineGlobal.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

// A brush the self-test can choose: its record and its per-tool slots.
struct OrvGLTestBrush {
    Brush brush;
    orv::schema::BrushToolState tool;
};

// The preset and the user brushes of a data folder.
struct OrvGLTestBrushLists {
    std::vector<OrvGLTestBrush> presets;
    std::vector<OrvGLTestBrush> users;
};

// Reads the brush lists of a usable data folder (the engine database's
// brushes); the harness runs over whatever list it is given.
using OrvGLTestBrushReader = std::function<OrvGLTestBrushLists(const QString& workRoot)>;

// The engine's GL self-test for a developer tool: builds the brush stamping
// program that the stroke renderer would build for one brush of a data
// folder, on the caller's current context, and reports every decision.
// Meant for a process of its own: it sets the engine's work root.
class ORV_ENGINE_EXPORT OrvGLTest {
public:
    static QList<QString> brushNames(const QString& workRoot, QString& error);
    static bool loadBrushV2Sources(QString& vertexSource, QString& fragmentSource, QString& error);
    // extensionMode: 0 no in-shader blending, 1 in-shader blending, other
    // values what the brush needs. image2dType: 1 rgba16f, 2 rgba8 image.
    static bool initialize(const QString& workRoot, const QString& brushKey, bool smearMode, int lineVer,
                           int image2dType, int extensionMode, const QString& vertexSource,
                           const QString& fragmentSource, QString& report);

    static void setBrushReader(OrvGLTestBrushReader reader);
};
