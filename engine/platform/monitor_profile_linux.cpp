// The X11 and Wayland servers we run on publish no monitor profile that the
// engine can read, so every found monitor answers "no profile" and colour
// management installs its default surface profile.
#include "platform/monitor_profile.h"

#include <QScreen>
#include <QWindow>

namespace orv::platform {

MonitorProfileLookup lookupMonitorIccProfile(QWindow* window)
{
    MonitorProfileLookup r;
    if (!window) {
        r.failedStage = QStringLiteral("null-window");
        return r;
    }
    if (!window->handle()) {
        r.failedStage = QStringLiteral("null-hwnd");
        return r;
    }
    const QScreen* screen = window->screen();
    if (!screen) {
        r.failedStage = QStringLiteral("monitor-from-window");
        r.hasError = true;
        return r;
    }
    r.failedStage = QStringLiteral("query-profile-length");
    r.device = screen->name();
    r.hasDevice = true;
    r.hasError = true;
    return r;
}

} // namespace orv::platform
