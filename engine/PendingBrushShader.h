#pragma once

#include <QByteArray>

// The brush shader program being built or drawn, kept current by the brush
// shader class on the render thread so that a crash report can name it.
// Read without a lock by the crash handler of a failing process.
extern QByteArray pendingVertexSource;
extern QByteArray pendingFragmentSource;
extern bool pendingBeforeDraw;
