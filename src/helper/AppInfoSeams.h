#pragma once

#include <QJsonObject>
#include <QVariantList>

#include <functional>

// What AppInfo calls of classes that are not part of the program yet: the
// crash manager, the server's log controller and the user session. Each
// empty member stands for a call that does nothing.
struct AppInfoSeams {
    // CrashMgr::setHangDumpEnabled, CrashMgr::setCrashDumpsEnabled,
    // CrashMgr::openWatchdog.
    std::function<void(bool)> setHangDumpEnabled;
    std::function<void(bool)> setCrashDumpsEnabled;
    std::function<void()> openWatchdog;
    // CrashController::uploadBusinessLogs(logs) without a result receiver.
    std::function<void(const QVariantList&)> uploadBusinessLogs;
    // The signed-in user's record as UserHelper keeps it; empty when logged
    // out.
    std::function<QJsonObject()> currentUserRecord;
};
