#include "helper/CrashMgr.h"
#include "main/StartupProgram.h"

int main(int argc, char* argv[])
{
    orv::app::StartupSeams services;
    services.installCrashHandlers = &CrashMgr::install;
    services.setHangDumpEnabled = &CrashMgr::setHangDumpEnabled;
    services.setCrashDumpsEnabled = &CrashMgr::setCrashDumpsEnabled;
    orv::app::setStartupSeams(std::move(services));
    return orv::app::runProgram(argc, argv);
}
