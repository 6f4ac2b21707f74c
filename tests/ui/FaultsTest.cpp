// Faults met through the real program: files dropped on the list with real drop
// events, "Save mbox..." clicked, the save sheet, the progress sheet and the
// alerts answered as a person would. Each ends in a defined outcome and an mbox
// of whole records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "UiTestSupport.h"
#include "app/FileTypes.h"
#include "gui/GuiTestSupport.h"
#include "platform/core/Thread.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Listbox.h"
#include "support/StreamFaults.h"
#include "support/TestSupport.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace fs = std::filesystem;
using testsupport::CheckMboxInvariants;
using testsupport::Emlx;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using uitest::Answers;
using uitest::Message;
using uitest::OpenSheets;
using uitest::RecordOf;
using uitest::WholeRecords;

namespace {

// The real main window, counting the conversion's calls to it.
class CountingMain : public Window1 {
public:
    void Done() override {
        ++done;
        Window1::Done();
    }
    void WriteFailed() override {
        ++writeFailed;
        Window1::WriteFailed();
    }
    std::atomic<int> done{0}, writeFailed{0};
};

class FaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's file dialog keeps its state in the user's settings; not the tester's.
        QStandardPaths::setTestModeEnabled(true);
        if (!LookupFileType("emlx")) FileTypes::_Initialize();
        guitest::CleanUp();
        main = std::make_shared<CountingMain>();
        main->Constructor();
        _RegisterImplicitWindow("Window1.Window1", main);
        ASSERT_EQ(Window1(), main);
    }
    void TearDown() override {
        Thread::JoinAll();
        guitest::CleanUp();
        main.reset();
    }

    Listbox& list() { return main->ControlAs<Listbox>("lstFiles"); }

    // Message files named 0.emlx, 1.emlx, ... in folder, and their records.
    std::vector<std::string> MakeMessages(const fs::path& folder, int count, size_t bodyBytes,
                                          std::vector<fs::path>& paths) {
        fs::create_directories(folder);
        std::vector<std::string> records;
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(i) + ".emlx";
            const std::string message = Message(name, bodyBytes);
            WriteFile(folder / name, Emlx(message));
            paths.push_back(folder / name);
            records.push_back(RecordOf(message));
        }
        return records;
    }

    // Clicks "Save mbox..."; answers has the steps for the sheets to come.
    void PressSave() {
        QWidget* button = main->ControlAs<PushButton>("btnSave").Widget();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Waits for the run to end and for what it handed to the main thread (the
    // sheet's closing, an alert) to have been dealt with.
    void Finish() {
        Thread::JoinAll();
        bool flushed = false;
        QMetaObject::invokeMethod(
            qApp, [&flushed] { flushed = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&flushed] { return flushed; }, 20000));
        EXPECT_TRUE(OpenSheets().empty());
    }

    // The run ended at a failed write: the one alert that says so, on the main
    // window, and no Done.
    void ExpectWriteFailedAlert(const Answers& answers) {
        EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
        ASSERT_EQ(answers.alerts.size(), 1u);
        EXPECT_EQ(answers.alerts[0].message, "Failed Writing File");
        EXPECT_EQ(
            answers.alerts[0].explanation,
            "The mbox file could not be written completely. Please try again with a different location.");
        EXPECT_EQ(answers.alerts[0].parent, main->FrameWidget());
        EXPECT_EQ(main->done, 0);
        EXPECT_EQ(main->writeFailed, 1);
    }

    std::shared_ptr<CountingMain> main;
};

// ---- input that went bad between the drop and the Save ----

struct BadInput {
    const char* name;
    // Makes the item to drop in dir; gives its path.
    std::function<fs::path(const TempDir&)> make;
    // What happens to it after the drop, before the Save.
    std::function<void(const fs::path&)> afterDrop;
    bool needsNonRoot;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputIsPassedOver : public FaultsTest, public ::testing::WithParamInterface<BadInput> {};

// The run goes on past the bad item: the messages around it are converted, the
// run ends normally and nothing is reported.
TEST_P(BadInputIsPassedOver, TheOtherMessagesAreConverted) {
    const BadInput& c = GetParam();
    if (c.needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "the superuser reads files of mode 000";
    TempDir dir;
    const std::string first = Message("first"), last = Message("last");
    WriteFile(dir / "first.emlx", Emlx(first));
    WriteFile(dir / "last.emlx", Emlx(last));
    const fs::path bad = c.make(dir);
    ASSERT_TRUE(uitest::DropFiles(list(), {dir / "first.emlx", bad, dir / "last.emlx"}));
    ASSERT_EQ(list().ListCount(), 3);
    if (c.afterDrop) c.afterDrop(bad);

    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string());
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    Finish();

    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.alerts.empty());
    EXPECT_EQ(main->done, 1);
    EXPECT_EQ(main->writeFailed, 0);
    EXPECT_EQ(ReadFile(dir / "Out.mbox" / "mbox"), RecordOf(first) + RecordOf(last));
    EXPECT_EQ(list().ListCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    FaultsTest, BadInputIsPassedOver,
    ::testing::Values(BadInput{"DeletedAfterTheDrop",
                               [](const TempDir& d) {
                                   WriteFile(d / "gone.emlx", Emlx(Message("gone")));
                                   return d / "gone.emlx";
                               },
                               [](const fs::path& p) { fs::remove(p); }, false},
                      BadInput{"MadeUnreadable",
                               [](const TempDir& d) {
                                   WriteFile(d / "locked.emlx", Emlx(Message("locked")));
                                   return d / "locked.emlx";
                               },
                               [](const fs::path& p) { fs::permissions(p, fs::perms::none); }, true},
                      BadInput{"AFolder",
                               [](const TempDir& d) {
                                   fs::create_directory(d / "x.emlx");
                                   WriteFile(d / "x.emlx" / "inside", Emlx(Message("inside")));
                                   return d / "x.emlx";
                               },
                               nullptr, false},
                      BadInput{"ASymlinkLoop",
                               [](const TempDir& d) {
                                   fs::create_symlink(d / "a.emlx", d / "a.emlx");
                                   return d / "a.emlx";
                               },
                               nullptr, false},
                      BadInput{"ZeroBytes",
                               [](const TempDir& d) {
                                   WriteFile(d / "empty.emlx", "");
                                   return d / "empty.emlx";
                               },
                               nullptr, false}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// ---- a file that grows while the run goes on ----

// Another program appends to two message files for the whole run, one small and
// one too large for a single buffered read; each record holds exactly the message
// its count line names, and nothing of what was appended.
TEST_F(FaultsTest, AFileThatGrowsDuringTheRunGivesTheMessageItsCountLineNames) {
    TempDir dir;
    std::vector<fs::path> paths;
    std::vector<std::string> records = MakeMessages(dir / "in", 300, 400, paths);
    const std::string small = Message("grows-small"), large = Message("grows-large", 200 * 1024);
    WriteFile(dir / "in" / "grows-small.emlx", Emlx(small));
    WriteFile(dir / "in" / "grows-large.emlx", Emlx(large));
    paths.insert(paths.begin() + 150, dir / "in" / "grows-small.emlx");
    records.insert(records.begin() + 150, RecordOf(small));
    paths.push_back(dir / "in" / "grows-large.emlx");
    records.push_back(RecordOf(large));
    ASSERT_TRUE(uitest::DropFiles(list(), paths));

    // Another program that appends to both files until the test ends.
    struct Appender {
        ~Appender() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::thread thread;
    } appender;
    appender.thread = std::thread([&dir, &appender] {
        std::ofstream a(dir / "in" / "grows-small.emlx", std::ios::binary | std::ios::app);
        std::ofstream b(dir / "in" / "grows-large.emlx", std::ios::binary | std::ios::app);
        while (!appender.stop) {
            for (std::ofstream* out : {&a, &b}) {
                *out << "From appended@example.org Mon Jan  1 00:00:00 2007\n12\nnot a message\n";
                out->flush();
            }
            ++appender.rounds;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The files are growing before the run starts.
    while (appender.rounds < 3) std::this_thread::yield();

    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string());
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    Finish();

    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.alerts.empty());
    EXPECT_EQ(main->done, 1);
    const std::string mbox = ReadFile(dir / "Out.mbox" / "mbox");
    EXPECT_EQ(CheckMboxInvariants(mbox), "");
    EXPECT_EQ(WholeRecords(mbox, records), static_cast<int>(records.size()));
    EXPECT_EQ(mbox.find("appended@example.org"), std::string::npos);
}

// ---- the output's file system runs full ----

// A small file system of its own, mounted for one test (needs the right to mount).
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& at, size_t bytes) : at_(at) {
        fs::create_directory(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("ornitrel-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

// The write that meets the full disk ends the run with the alert; the records that
// fitted stay whole and nothing of the one that did not remains.
TEST_F(FaultsTest, AFullFileSystemEndsTheRunWithTheAlertAndWholeRecords) {
    TempDir dir;
    constexpr size_t kDiskBytes = 64 * 1024;
    SmallFileSystem disk(dir / "disk", kDiskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();

    // Eight large messages, of which seven fit, then small ones that would fit in
    // what is left: a run that went on after the failure would write them.
    std::vector<fs::path> paths;
    std::vector<std::string> records = MakeMessages(dir / "large", 8, 9000, paths);
    for (std::string& r : MakeMessages(dir / "small", 4, 100, paths)) records.push_back(std::move(r));
    ASSERT_TRUE(uitest::DropFiles(list(), paths));

    Answers answers;
    answers.SaveAs((dir / "disk" / "Out.mbox").string()).Alert();
    PressSave();
    ASSERT_TRUE(answers.WaitAllAnswered(20000));
    Finish();

    ExpectWriteFailedAlert(answers);

    const std::string mbox = ReadFile(dir / "disk" / "Out.mbox" / "mbox");
    const int whole = WholeRecords(mbox, records);
    ASSERT_GE(whole, 1) << "the mbox is not a run of whole records, or the run went on after the failure";
    ASSERT_LT(whole, 8);
    // It stopped because the next record did not fit, not before.
    EXPECT_GT(mbox.size() + records[static_cast<size_t>(whole)].size(), kDiskBytes);
    EXPECT_EQ(list().ListCount(), static_cast<int32_t>(records.size()));
}

// ---- the close of the mbox fails ----

// A network file system or a quota may report a failed write only when the file
// is closed: the run ends with the alert, as for any failed write.
TEST_F(FaultsTest, AFailedCloseEndsTheRunWithTheAlert) {
    TempDir dir;
    std::vector<fs::path> paths;
    const std::vector<std::string> records = MakeMessages(dir / "in", 3, 100, paths);
    ASSERT_TRUE(uitest::DropFiles(list(), paths));
    testsupport::FailingClose failing("mbox");

    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string()).Alert();
    PressSave();
    ASSERT_TRUE(answers.WaitAllAnswered(20000));
    Finish();

    ExpectWriteFailedAlert(answers);
    EXPECT_EQ(failing.Closes(), 1);
    EXPECT_EQ(WholeRecords(ReadFile(dir / "Out.mbox" / "mbox"), records), 3);
    EXPECT_EQ(list().ListCount(), 3);
}

// ---- Cancel the moment the sheet appears ----

struct CancelWay {
    const char* name;
    std::function<void(winProgress&)> press;
};

void PrintTo(const CancelWay& c, std::ostream* os) { *os << c.name; }

class CancelAtOnce : public FaultsTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(CancelAtOnce, LeavesWholeRecordsClosesTheSheetAndKeepsTheRows) {
    TempDir dir;
    std::vector<fs::path> paths;
    const std::vector<std::string> records = MakeMessages(dir / "in", 3000, 2000, paths);
    ASSERT_TRUE(uitest::DropFiles(list(), paths));

    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string());
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    // The handler has returned; the sheet is up and the run under way.
    auto sheets = OpenSheets();
    ASSERT_EQ(sheets.size(), 1u);
    std::shared_ptr<winProgress> sheet = sheets[0];
    GetParam().press(*sheet);
    EXPECT_TRUE(sheet->Canceled());
    Finish();

    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.alerts.empty());
    EXPECT_TRUE(sheet->IsClosed());
    EXPECT_EQ(main->done, 0);
    EXPECT_EQ(main->writeFailed, 0);
    const int whole = WholeRecords(ReadFile(dir / "Out.mbox" / "mbox"), records);
    EXPECT_GE(whole, 1) << "the file in hand is written whole, and nothing else is left";
    EXPECT_LT(whole, static_cast<int>(records.size()));
    EXPECT_EQ(list().ListCount(), static_cast<int32_t>(records.size()));
}

INSTANTIATE_TEST_SUITE_P(FaultsTest, CancelAtOnce,
                         ::testing::Values(CancelWay{"ByTheButton",
                                                     [](winProgress& s) {
                                                         QTest::mouseClick(
                                                             s.ControlAs<PushButton>("PushButton1").Widget(),
                                                             Qt::LeftButton);
                                                     }},
                                           CancelWay{"ByEscape",
                                                     [](winProgress& s) {
                                                         QWidget* frame = s.FrameWidget();
                                                         (void)QTest::qWaitForWindowActive(frame);
                                                         QTest::keyClick(frame, Qt::Key_Escape);
                                                     }}),
                         [](const ::testing::TestParamInfo<CancelWay>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
