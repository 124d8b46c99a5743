#pragma once

#include <functional>

class OrvPaint;

namespace orv::app {

// The engine view the track timeline talks to: the current one, looked up
// at each call and never kept. Tests may point it at a recording view.
std::function<OrvPaint*()>& animViewSource();

inline OrvPaint* animView()
{
    const std::function<OrvPaint*()>& source = animViewSource();
    return source ? source() : nullptr;
}

} // namespace orv::app
