// Fuzzes one message file through the whole conversion: the count line, the
// header scan and the attachment merge with a fuzzer-chosen set of .emlxpart
// files. Aborts when the record breaks the mbox invariants.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "bench/HeadlessConversion.h"
#include "engine/ConvertThread.h"

namespace {

// The folder of this process's files, removed again when the process exits
// (libFuzzer ends a run with exit) or gives up on a broken mbox.
class WorkFolder {
public:
    WorkFolder() {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = base / ("ornitrel-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~WorkFolder() { Remove(); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void Remove() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
};

WorkFolder& Work() {
    static WorkFolder folder;
    return folder;
}

void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Fail(const char* what, const std::string& mbox) {
    std::fprintf(stderr, "conversion fuzzer: %s\n---\n%s\n---\n", what, mbox.c_str());
    Work().Remove();  // the input that shows it is libFuzzer's artifact
    std::abort();
}

// One record: it begins with "From ", no later line begins with "From ", and it
// ends with an empty line.
void Check(const std::string& mbox) {
    if (mbox.empty()) return;
    if (mbox.compare(0, 5, "From ") != 0) Fail("the record does not begin with \"From \"", mbox);
    if (mbox.size() < 2 || mbox.compare(mbox.size() - 2, 2, "\n\n") != 0)
        Fail("the record does not end with an empty line", mbox);
    if (mbox.find("\nFrom ") != std::string::npos)
        Fail("a line after the separator begins with \"From \"", mbox);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& dir = Work().path();
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());

    const bool partial = in.ConsumeBool();
    const int parts = in.ConsumeIntegralInRange<int>(0, 4);
    std::vector<std::filesystem::path> attachmentPaths;
    for (int i = 0; i < parts; ++i) {
        const std::string number = in.ConsumeBool() ? std::to_string(in.ConsumeIntegralInRange<int>(-1, 6))
                                                    : in.ConsumeRandomLengthString(4);
        std::string name = "7." + number + ".emlxpart";
        if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
            name = "7.1.emlxpart";
        attachmentPaths.push_back(dir / name);
        Write(attachmentPaths.back(), in.ConsumeRandomLengthString(512));
    }
    const auto message = dir / (partial ? "7.partial.emlx" : "7.emlx");
    Write(message, in.ConsumeRemainingBytesAsString());

    auto files = std::make_shared<std::vector<FolderItemPtr>>();
    files->push_back(FolderItem::FromPath(message));
    auto attachments = std::make_shared<std::vector<FolderItemPtr>>();
    for (const auto& p : attachmentPaths) attachments->push_back(FolderItem::FromPath(p));
    const auto out = dir / "mbox";
    auto owner = std::make_shared<HeadlessOwner>();
    {
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(files, attachments, std::make_shared<HeadlessProgress>(),
                            FolderItem::FromPath(out)->CreateTextFile(), owner);
        thread->Event_Run();
    }
    // Nothing here makes a write fail.
    if (owner->failed) Fail("a write failed", "");
    std::ifstream mbox(out, std::ios::binary);
    std::stringstream s;
    s << mbox.rdbuf();
    Check(s.str());
    return 0;
}
