// The run over the message files: reports, cancel, the end, a failed write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "EngineTestSupport.h"
#include "support/StreamFaults.h"

using namespace enginetest;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Writes count message files, m1.emlx up to mN.emlx, each with its own sender and body but the
// same Date line, and returns their paths in order; a count of 0 gives an empty list. These
// m<n>.emlx names are the ones ExpectedCalls puts in the status text.
std::vector<std::filesystem::path> MakeMessages(const TempDir& dir, int count) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i <= count; ++i) {
        files.push_back(dir / ("m" + std::to_string(i) + ".emlx"));
        WriteFile(files.back(),
                  Emlx("From: <" + std::to_string(i) + ">\nDate: Tue, 5 Jun 2007 10:04:09 +0200\n\nbody " +
                       std::to_string(i) + "\n"));
    }
    return files;
}

// Counts one record for a From line at offset 0, plus one for each From line that follows an empty
// line, since every record ends with an empty line before the next separator; two records give 2,
// and an empty mbox gives 0.
int Records(const std::string& mbox) {
    int n = mbox.compare(0, 5, "From ") == 0 ? 1 : 0;
    for (size_t p = mbox.find("\n\nFrom "); p != std::string::npos; p = mbox.find("\n\nFrom ", p + 1)) ++n;
    return n;
}

// The calls a run makes for a list of total files: which files are reported and
// in which order.
std::vector<std::string> ExpectedCalls(int total, std::vector<int> reported) {
    // Each reported file n adds a status text and then a progress n/total, and the list always
    // ends with a single close; for total 45 and reported {2}, the list is the text for file 2 of
    // 45, then progress 2/45, then close.
    std::vector<std::string> calls;
    for (int n : reported) {
        calls.push_back("text Processing file " + std::to_string(n) + " of " + std::to_string(total) + ": m" +
                        std::to_string(n) + ".emlx");
        calls.push_back("progress " + std::to_string(n) + "/" + std::to_string(total));
    }
    calls.push_back("close");
    return calls;
}

// Lists the multiples of step up to total: Every(30, 700) gives 30, 60 and so on up to 690, and a
// step larger than total gives nothing.
std::vector<int> Every(int step, int total) {
    std::vector<int> v;
    for (int n = step; n <= total; n += step) v.push_back(n);
    return v;
}

// The table fixes which files a run reports: none below 10 files, each file at 10 and 20, then
// every 2nd, 3rd, 5th and 30th file at 45, 59, 100 and 700. Every row must still close once, call
// Done once and write one record per file.
TEST(ConversionRun, ReportsEveryStepthFile) {
    struct Case {
        int total;
        std::vector<int> reported;
    } cases[] = {
        {0, {}},
        {5, {}},
        {9, {}},
        {10, Every(1, 10)},
        {20, Every(1, 20)},
        {45, Every(2, 45)},
        {59, Every(3, 59)},
        {100, Every(5, 100)},
        {700, Every(30, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        TempDir dir;
        // Convert runs on this thread, so the call log, the Done count and the mbox are final when
        // it returns.
        const RunResult run = Convert(dir, MakeMessages(dir, c.total));
        EXPECT_EQ(run.calls, ExpectedCalls(c.total, c.reported));
        EXPECT_EQ(run.done, 1);
        EXPECT_EQ(Records(run.mbox), c.total);
    }
}

TEST(ConversionRun, TheStatusTextNamesTheFileByItsDisplayName) {
    TempDir dir;
    const RunResult run = Convert(dir, MakeMessages(dir, 100));
    ASSERT_GE(run.calls.size(), 1u);
    // With 100 files only every fifth file is reported, so the first call is for file 5. It names
    // that file by its file name, not by its full path.
    EXPECT_EQ(run.calls[0], "text Processing file 5 of 100: m5.emlx");
}

// In every row the record count equals cancelAtPoll, so the run stops after as many files as
// polls. With 45 files only even files are reported, which is why file 4 leaves its progress call
// just before close and file 3 does not.
TEST(ConversionRun, CancelStopsAfterTheFileInHand) {
    struct Case {
        const char* name;
        int total, cancelAtPoll, records;
        bool lastProgress;  // whether the cancelled file's bar value was still set
    } cases[] = {
        {"first of twenty", 20, 1, 1, true},
        {"fourth of forty-five (reported)", 45, 4, 4, true},
        {"third of forty-five (not reported)", 45, 3, 3, false},
        {"the last file", 20, 20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = Convert(dir, MakeMessages(dir, c.total), {},
                                      [&](RecordingSheet& s) { s.cancelAtPoll = c.cancelAtPoll; });
        EXPECT_EQ(Records(run.mbox), c.records);
        // A cancelled run never calls Done, yet the sheet is still closed exactly once, as its
        // last call.
        EXPECT_EQ(run.done, 0);
        ASSERT_FALSE(run.calls.empty());
        EXPECT_EQ(run.calls.back(), "close");
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "close"), 1);
        const std::string progress =
            "progress " + std::to_string(c.cancelAtPoll) + "/" + std::to_string(c.total);
        EXPECT_EQ(run.calls.size() >= 2 && run.calls[run.calls.size() - 2] == progress, c.lastProgress);
        EXPECT_EQ(CheckMboxInvariants(run.mbox), "");
    }
}

TEST(ConversionRun, AnEmptyListClosesAndIsDone) {
    TempDir dir;
    const RunResult run = Convert(dir, {});
    EXPECT_EQ(run.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(run.mbox, "");
}

TEST(ConversionRun, NilFieldsRaiseAtFirstUse) {
    auto thread = std::make_shared<OpenConvertThread>();
    // With every field null, the run throws NilObjectException at its first use of one.
    thread->Constructor(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(thread->Event_Run(), NilObjectException);

    TempDir dir;
    auto files = Items(MakeMessages(dir, 1));
    auto sheet = std::make_shared<RecordingSheet>();
    thread = std::make_shared<OpenConvertThread>();
    // Here only the owner is null: the one file is converted and the sheet closed before the run
    // throws on reaching the owner. One file is below the reporting threshold, so close is the
    // only call.
    thread->Constructor(files, nullptr, sheet, FolderItem::FromPath(dir / "o")->CreateTextFile(), nullptr);
    EXPECT_THROW(thread->Event_Run(), NilObjectException);  // the main window, at the normal end
    EXPECT_EQ(sheet->calls(), std::vector<std::string>{"close"});
}

// The thread keeps itself alive until its run returns, and the stream it holds
// closes with it, leaving every record in the file.
TEST(ConversionRun, AStartedThreadOutlivesItsStarter) {
    TempDir dir;
    auto sheet = std::make_shared<RecordingSheet>();
    auto owner = std::make_shared<RecordingOwner>();
    std::weak_ptr<ConvertThread> watch;
    {
        // The only strong reference is dropped when this block ends, right after Run starts the
        // thread. The weak pointer shows whether the thread let go of itself once JoinAll has
        // waited for it, and 300 records in the file show its stream was closed.
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(Items(MakeMessages(dir, 300)), Items({}), sheet,
                            FolderItem::FromPath(dir / "out")->CreateTextFile(), owner);
        watch = thread;
        thread->Run();
    }
    Thread::JoinAll();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(owner->done, 1);
    EXPECT_EQ(Records(testsupport::ReadFile(dir / "out")), 300);
}

// A write that fails stops the run; the file keeps only the whole records before it.
TEST(ConversionRun, AFailedWriteStopsTheRunWithWholeRecords) {
    TempDir dir;
    const auto files = MakeMessages(dir, 20);
    const std::string one = testsupport::ReadFile(dir / "m1.emlx");
    const auto out = dir / "limited.mbox";
    // The limit applies to the whole process, so the run happens in a child.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit drops to 1000 bytes, so writes that would grow a file past it fail
        // in this child alone.
        lim.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        auto sheet = std::make_shared<RecordingSheet>();
        auto owner = std::make_shared<RecordingOwner>();
        auto thread = std::make_shared<OpenConvertThread>();
        thread->Constructor(Items(files), Items({}), sheet, FolderItem::FromPath(out)->CreateTextFile(),
                            owner);
        thread->Event_Run();
        const auto calls = sheet->calls();
        const bool closed = !calls.empty() && calls.back() == "close";
        ::_exit(owner->writeFailed == 1 && owner->done == 0 && closed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal, rather than exiting, is reported with the signal number.
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string mbox = testsupport::ReadFile(out);
    // The file stays within the limit and holds some but not all of the 20 records; ending in an
    // empty line shows that the last record kept is whole.
    EXPECT_LE(mbox.size(), 1000u);
    EXPECT_GT(Records(mbox), 0);
    EXPECT_LT(Records(mbox), 20);
    EXPECT_EQ(CheckMboxInvariants(mbox), "");
    EXPECT_EQ(mbox.substr(mbox.size() - 2), "\n\n");
}

// Closing the mbox is its last write: a close that fails ends the run as a failed
// write does, at the normal end and after a cancel, and the file is closed once.
TEST(ConversionRun, AFailedCloseIsAFailedWrite) {
    // Runs once without a cancel and once with Canceled turning true at its second poll. Three
    // files are too few to be reported, so close is the only sheet call either way.
    for (const int cancelAtPoll : {0, 2}) {
        SCOPED_TRACE(cancelAtPoll);
        TempDir dir;
        const auto files = MakeMessages(dir, 3);
        testsupport::FailingClose failing("out.mbox");
        auto sheet = std::make_shared<RecordingSheet>();
        sheet->cancelAtPoll = cancelAtPoll;
        auto owner = std::make_shared<RecordingOwner>();
        {
            auto thread = std::make_shared<OpenConvertThread>();
            thread->Constructor(Items(files), Items({}), sheet,
                                FolderItem::FromPath(dir / "out.mbox")->CreateTextFile(), owner);
            thread->Event_Run();
        }
        EXPECT_EQ(owner->writeFailed, 1);
        EXPECT_EQ(owner->done, 0);
        EXPECT_EQ(sheet->calls(), std::vector<std::string>{"close"});
        EXPECT_EQ(failing.Closes(), 1);
        // Records written before the failed close stay: two after the cancel at poll 2, and all
        // three otherwise.
        EXPECT_EQ(Records(testsupport::ReadFile(dir / "out.mbox")), cancelAtPoll ? 2 : 3);
    }
}

// Quitting stops a running conversion at its next yield, between two records.
TEST(ConversionRun, AStopRequestLeavesWholeRecords) {
    TempDir dir;
    auto files = Items(MakeMessages(dir, 2000));
    auto owner = std::make_shared<RecordingOwner>();
    {
        auto thread = std::make_shared<ConvertThread>();
        thread->Constructor(files, Items({}), std::make_shared<RecordingSheet>(),
                            FolderItem::FromPath(dir / "out")->CreateTextFile(), owner);
        thread->Run();
    }
    // The pause lets the run begin before StopAllAndJoin asks it to stop and waits for it. Whether
    // Done was reached depends on timing, so the record count is checked only when it was not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Thread::StopAllAndJoin();
    const std::string mbox = testsupport::ReadFile(dir / "out");
    EXPECT_EQ(CheckMboxInvariants(mbox), "");
    if (owner->done == 0) {
        EXPECT_LT(Records(mbox), 2000);
    }
}

}  // namespace
