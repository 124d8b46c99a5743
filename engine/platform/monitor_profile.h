#pragma once

#include <QString>

class QWindow;

namespace orv::platform {

// Where the ICC profile lookup of a window's monitor ended. On success
// failedStage is empty and path holds the profile file.
struct MonitorProfileLookup {
    QString path;
    // "null-window", "null-hwnd", "monitor-from-window", "monitor-info",
    // "create-monitor-dc", "query-profile-length" or "read-profile-path".
    QString failedStage;
    QString device;
    quint32 error = 0;
    bool hasDevice = false;
    bool hasError = false;
};

// ICC profile of the monitor nearest to the window (MonitorFromWindow,
// GetMonitorInfoW, CreateDCW, GetICMProfileW on Windows).
MonitorProfileLookup lookupMonitorIccProfile(QWindow* window);

} // namespace orv::platform
