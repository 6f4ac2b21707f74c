/*
 * Items turns paths into folder items, and Convert runs one conversion to its end on the calling
 * thread against a recording sheet and owner, then reads back the mbox. RecordOf converts one
 * message file alone, and IsNowAscTime matches a separator time against a span of seconds.
 */
#include "EngineTestSupport.h"

#include <cstdio>

namespace enginetest {

FolderItemArray Items(const std::vector<std::filesystem::path>& paths) {
    auto items = std::make_shared<std::vector<FolderItemPtr>>();
    for (const auto& p : paths) items->push_back(FolderItem::FromPath(p));
    return items;
}

RunResult Convert(const testsupport::TempDir& dir, const std::vector<std::filesystem::path>& files,
                  const std::vector<std::filesystem::path>& attachments,
                  std::function<void(RecordingSheet&)> setUp) {
    static int counter = 0;
    // The counter gives each call its own output file, out-1.mbox, out-2.mbox and so on, so a
    // later call in the same directory never reads an earlier mbox.
    const auto out = dir / ("out-" + std::to_string(++counter) + ".mbox");
    auto sheet = std::make_shared<RecordingSheet>();
    if (setUp) setUp(*sheet);
    auto owner = std::make_shared<RecordingOwner>();
    {
        auto thread = std::make_shared<OpenConvertThread>();
        thread->Constructor(Items(files), Items(attachments), sheet,
                            FolderItem::FromPath(out)->CreateTextFile(), owner);
        thread->Event_Run();
    }
    return RunResult{testsupport::ReadFile(out), sheet->calls(), owner->done, owner->writeFailed};
}

std::string RecordOf(const std::string& message, const std::string& fileName) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / fileName, testsupport::Emlx(message));
    return Convert(dir, {dir / fileName}).mbox;
}

bool IsNowAscTime(const std::string& text, std::time_t before, std::time_t after) {
    // Tries each second from before to after inclusive, in local time and asctime form with a
    // blank-padded day; if before is later than after, nothing matches.
    for (std::time_t t = before; t <= after; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
        if (text == buf) return true;
    }
    return false;
}

}  // namespace enginetest
