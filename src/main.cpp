#include "helper/BrushSettingsBenchmark.h"
#include "helper/CrashMgr.h"
#include "helper/HangWatchdog.h"
#include "main/StartupProgram.h"
#include "manager/TabletInputManager.h"
#include "platform/large_pages.h"

#include <QQmlApplicationEngine>

int main(int argc, char* argv[])
{
    orv::platform::restartWithLargePages(argv);
    orv::app::StartupSeams services;
    services.installCrashHandlers = &CrashMgr::install;
    services.setHangDumpEnabled = &CrashMgr::setHangDumpEnabled;
    services.setCrashDumpsEnabled = &CrashMgr::setCrashDumpsEnabled;
    services.stopHangWatchdog = &HangWatchdog::stop;
    services.initializeTabletInput = [] { orv::app::TabletInputManager::instance()->initialize(); };
    services.benchmarkBrushSettings = [](QQmlApplicationEngine& engine) {
        return orv::app::benchmarkBrushSettings(engine);
    };
    orv::app::setStartupSeams(std::move(services));
    return orv::app::runProgram(argc, argv);
}
