// Started by platform_test: starts as the program does, against the sysfs
// tree named by its argument, and prints the GLIBC_TUNABLES it then runs
// with.
#include "platform/large_pages.h"
#include "program_env.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    orv::platform::restartWithLargePages(argv, argv[1]);
    std::printf("tunables=%s\n", orv::test::runningTunables(::getpid()).constData());
    return 0;
}
