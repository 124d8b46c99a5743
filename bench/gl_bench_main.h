#pragma once

#include <functional>

namespace orv::bench {

// Runs the registered benchmarks with an OpenGL 4.1 core context current on
// this thread and a vertex array bound. `setUp` runs once the context is
// current, `tearDown` before it goes. Needs a display (xvfb-run -a ...).
int runWithGLContext(int argc, char** argv, const std::function<void()>& setUp = {},
                     const std::function<void()>& tearDown = {});

} // namespace orv::bench
