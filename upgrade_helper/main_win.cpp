#include "UpgradeHelper.h"
#include "WinText.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// A GUI-subsystem program with no window: every step goes to the status and
// log files. The command line is split by the Windows rules.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return orv::upgrade::kExitInvalidArguments;
    std::vector<std::string> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(orv::upgrade::narrow(wide[i]));
    LocalFree(wide);
    orv::upgrade::UpgradeHelper helper;
    return helper.run(entries);
}
