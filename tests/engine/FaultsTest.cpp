// Input files that change or turn bad between the drop and the conversion.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "support/StreamFaults.h"

using namespace enginetest;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kDate = "Date: Tue, 5 Jun 2007 10:04:09 +0200\n";

TEST(Faults, ItemsThatCannotBeReadArePassedOver) {
    TempDir dir;
    WriteFile(dir / "good.emlx", Emlx(kDate + "\ngood\n"));
    std::filesystem::create_symlink(dir / "loop.emlx", dir / "loop.emlx");      // a link to itself
    std::filesystem::create_symlink(dir / "gone.emlx", dir / "dangling.emlx");  // a link to nothing
    std::filesystem::create_directory(dir / "folder.emlx");                     // a folder among the rows
    WriteFile(dir / "empty.emlx", "");                                          // 0 bytes
    WriteFile(dir / "deleted.emlx", Emlx(kDate + "\nx\n"));
    const auto files = Items({dir / "loop.emlx", dir / "dangling.emlx", dir / "folder.emlx",
                              dir / "empty.emlx", dir / "deleted.emlx", dir / "good.emlx"});
    std::filesystem::remove(dir / "deleted.emlx");  // after the drop, before the run

    auto sheet = std::make_shared<RecordingSheet>();
    auto owner = std::make_shared<RecordingOwner>();
    auto thread = std::make_shared<OpenConvertThread>();
    thread->Constructor(files, Items({}), sheet, FolderItem::FromPath(dir / "out")->CreateTextFile(), owner);
    thread->Event_Run();
    EXPECT_EQ(testsupport::ReadFile(dir / "out"), "From  Tue Jun  5 08:04:09 2007\n" + kDate + "\ngood\n\n");
    EXPECT_EQ(owner->done, 1);
}

// A message file whose read fails (a failing disk, a share that went away) gives
// no record, as one that cannot be opened, wherever the read fails: in the count
// line, in a message read through the buffer or one read straight. Past the
// message nothing is read, so a failure there changes nothing.
TEST(Faults, AMessageFileWhoseReadFailsGivesNoRecord) {
    const std::string first = kDate + "\nfirst\n", last = kDate + "\nlast\n";
    const std::string small = kDate + "\nsmall\n", large = kDate + "\n" + std::string(200000, 'x') + "\n";
    const struct {
        const char* name;
        std::string message;
        int64_t goodBytes;
        bool recorded;
    } cases[] = {
        {"in the count line", small, 2, false},
        {"partway through a short message", small, static_cast<int64_t>(Emlx(small).size()) - 3, false},
        {"partway through a long message", large, 100000, false},
        {"past the message", small, static_cast<int64_t>(Emlx(small).size()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected =
            RecordOf(first) + (c.recorded ? RecordOf(c.message) : "") + RecordOf(last);
        TempDir dir;
        WriteFile(dir / "first.emlx", Emlx(first));
        WriteFile(dir / "bad.emlx", Emlx(c.message) + "trailing data\n");
        WriteFile(dir / "last.emlx", Emlx(last));
        testsupport::FailingReads failing("bad.emlx", c.goodBytes);
        const RunResult run = Convert(dir, {dir / "first.emlx", dir / "bad.emlx", dir / "last.emlx"});
        EXPECT_EQ(run.mbox, expected);
        EXPECT_EQ(run.done, 1);
    }
}

// The headless converter exits 1 when the close of its mbox fails; the records
// written before it stay.
TEST(Faults, ConvertFilesExitsOneWhenTheCloseFails) {
    TempDir dir;
    const std::string message = kDate + "\none\n";
    WriteFile(dir / "1.emlx", Emlx(message));
    const std::string command = std::string("'") + ORNITREL_CONVERT_FILES_FAILING_CLOSE + "' '" +
                                (dir / "out").string() + "' '" + (dir / "1.emlx").string() +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testsupport::ReadFile(dir / "out" / "mbox"), RecordOf(message));
}

// A file that grows while the run goes on gives the message its count line names.
TEST(Faults, AFileThatGrowsDuringTheRun) {
    TempDir dir;
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 400; ++i) {
        paths.push_back(dir / (std::to_string(i) + ".emlx"));
        WriteFile(paths.back(), Emlx(kDate + "\nbody " + std::to_string(i) + "\n"));
    }
    std::atomic<bool> stop{false};
    std::thread grower([&] {
        std::ofstream out(paths[399], std::ios::binary | std::ios::app);
        while (!stop) {
            out << "From trailing data that is never read\n";
            out.flush();
        }
    });
    auto owner = std::make_shared<RecordingOwner>();
    {
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(Items(paths), Items({}), std::make_shared<RecordingSheet>(),
                            FolderItem::FromPath(dir / "out")->CreateTextFile(), owner);
        thread->Run();
    }
    Thread::JoinAll();
    stop = true;
    grower.join();
    const std::string mbox = testsupport::ReadFile(dir / "out");
    EXPECT_EQ(owner->done, 1);
    EXPECT_EQ(CheckMboxInvariants(mbox), "");
    const std::string last = "From  Tue Jun  5 08:04:09 2007\n" + kDate + "\nbody 399\n\n";
    ASSERT_GE(mbox.size(), last.size());
    EXPECT_EQ(mbox.substr(mbox.size() - last.size()), last);
}

}  // namespace
