#include "UpgradeHelper.h"

#include <string>
#include <vector>

// No window and no console: every step goes to the status and log files.
int main(int argc, char* argv[])
{
    std::vector<std::string> entries(argv, argv + argc);
    orv::upgrade::UpgradeHelper helper;
    return helper.run(entries);
}
