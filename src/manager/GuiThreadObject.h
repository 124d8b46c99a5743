#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace orv::app {

// Hands a newly made process-wide object to the GUI thread, whichever thread
// made it, so its queued calls and timers run there.
template <typename T>
T* onGuiThread(T* object)
{
    if (QCoreApplication* app = QCoreApplication::instance(); app && object->thread() != app->thread())
        object->moveToThread(app->thread());
    return object;
}

} // namespace orv::app
