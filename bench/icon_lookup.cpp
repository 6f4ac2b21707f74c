// Benchmark driver of the icon lookup of a dropped file (not a user feature):
// icon_lookup LIST [ROUNDS]. Makes the icon object of every file named in LIST (one
// path a line) as the main window's list does for a drop, ROUNDS times (default 5),
// and prints the best round's wall and CPU time per file.
#include <QApplication>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/FolderItem.h"
#include "ui/MacIcon.h"

namespace {

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: icon_lookup LIST [ROUNDS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::vector<FolderItemPtr> items;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) items.push_back(FolderItem::FromNativePath(line));
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    double bestWall = 1e9, bestCpu = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double wall = Now(CLOCK_MONOTONIC), cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
        for (const FolderItemPtr& item : items) MacIcon icon(item);
        bestWall = std::min(bestWall, Now(CLOCK_MONOTONIC) - wall);
        bestCpu = std::min(bestCpu, Now(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    const double n = items.empty() ? 1.0 : static_cast<double>(items.size());
    std::printf("files %zu\nrounds %d\nbest wall us per file %.3f\nbest CPU us per file %.3f\n", items.size(),
                rounds, bestWall / n * 1e6, bestCpu / n * 1e6);
    return 0;
}
