#pragma once

// The tests' fake brush library with the plain-brush rule: only smudge
// strokes take the smudge pass.

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "PaintEngine.h"
#include "fake_services.h"

namespace orv::bench {

class BenchBrushLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush*, bool, bool) override { return brushType == DrawLine::BRU_SMEAR; }
};

// The current brush of every view while it lives: views draw and compose
// only with one, as in the program.
class InstalledBenchBrush {
public:
    explicit InstalledBenchBrush(const Brush& brush)
        : m_brush(brush)
    {
        m_pen.brush = &m_brush;
        m_library.firstOfType[1] = &m_pen;
        PaintEngine::getInstance()->brushByKey.clear();
        engineServices().brushLibrary = [this] { return &m_library; };
    }
    ~InstalledBenchBrush() { engineServices().brushLibrary = nullptr; }
    InstalledBenchBrush(const InstalledBenchBrush&) = delete;
    InstalledBenchBrush& operator=(const InstalledBenchBrush&) = delete;

private:
    Brush m_brush;
    FakeBrushWraper m_pen;
    BenchBrushLibrary m_library;
};

} // namespace orv::bench
