// Headless driver of the conversion, for benchmarks and load runs (not a user
// feature): convert_files OUT FILE...
// Sorts the files into message and attachment files as the Save command does,
// creates the folder OUT with its "mbox" file, runs the real ConvertThread and
// prints what it did. A lone "-" for the files reads their paths from standard
// input, one per line, for lists longer than a command line takes. Exit status: 0 every record written, 1 a
// write failed (the close of the mbox too), 2 OUT could not be created, 3 wrong arguments.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "bench/HeadlessConversion.h"
#include "engine/ConvertThread.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: convert_files OUT FILE...\n");
        return 3;
    }
    auto files = std::make_shared<std::vector<FolderItemPtr>>();
    auto attachments = std::make_shared<std::vector<FolderItemPtr>>();
    int64_t bytesIn = 0;
    auto add = [&](const std::string& path) {
        auto item = FolderItem::FromPath(path);
        (StrEqual(Right(item->Name(), 9), ".emlxpart") ? attachments : files)->push_back(item);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) bytesIn += st.st_size;
    };
    if (argc == 3 && std::string(argv[2]) == "-") {
        for (std::string line; std::getline(std::cin, line);)
            if (!line.empty()) add(line);
    } else {
        for (int i = 2; i < argc; ++i) add(argv[i]);
    }

    auto folder = FolderItem::FromPath(argv[1]);
    folder->CreateAsFolder();
    if (folder->LastErrorCode() != 0) {
        std::fprintf(stderr, "convert_files: cannot create %s (error %d)\n", argv[1],
                     folder->LastErrorCode());
        return 2;
    }
    auto out = folder->Child("mbox")->CreateTextFile();
    if (!out) {
        std::fprintf(stderr, "convert_files: cannot create the mbox file\n");
        return 2;
    }

    auto owner = std::make_shared<HeadlessOwner>();
    const auto start = std::chrono::steady_clock::now();
    {
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(files, attachments, std::make_shared<HeadlessProgress>(), out, owner);
        out.reset();
        thread->Run();
    }
    Thread::JoinAll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf(
        "messages %zu\nattachment files %zu\nbytes read %lld\nseconds %.3f\nmessages/s %.0f\nMB/s %.1f\n",
        files->size(), attachments->size(), static_cast<long long>(bytesIn), seconds,
        seconds > 0 ? files->size() / seconds : 0.0, seconds > 0 ? bytesIn / seconds / 1e6 : 0.0);
    if (owner->failed) {
        std::fprintf(stderr, "convert_files: a write failed; the mbox holds the records before it\n");
        return 1;
    }
    return owner->done ? 0 : 1;
}
