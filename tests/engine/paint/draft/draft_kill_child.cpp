// Saves a fixture draft round after round until it is killed; prints
// "done N" once round N is completely on disk. Arguments: folder, first round.
#include "draft_kill_fixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int round = std::atoi(argv[2]);
    const std::shared_ptr<SaveBufferCache> cache = SaveBufferCache::create();
    std::printf("started\n");
    std::fflush(stdout);
    for (;; ++round) {
        if (!orv::test::kill::saveRound(folder, round, cache)) {
            std::printf("failed %d\n", round);
            std::fflush(stdout);
            return 1;
        }
        std::printf("done %d\n", round);
        std::fflush(stdout);
    }
}
