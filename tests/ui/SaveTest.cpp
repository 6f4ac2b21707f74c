// "Save mbox..." driven as a person would: the button pressed, the real save
// sheet and alerts answered, the mbox read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "UiTestSupport.h"
#include "platform/core/FolderItem.h"
#include "platform/core/Thread.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Runtime.h"
#include "support/TestSupport.h"
#include "ui/Window1.h"
#include "ui/winProgress.h"

namespace fs = std::filesystem;
using testsupport::Emlx;
using testsupport::Fixture;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using uitest::AlertSeen;
using uitest::Answers;
using uitest::Click;
using uitest::Message;
using uitest::OpenSheets;
using uitest::RecordOf;

namespace {

const char* const kNoMessages = "No messages selected";
const char* const kNoMessagesWhy = "The utility was unable to detect any valid files for conversion.";
const char* const kNoFolder = "Failed Creating Folder";
const char* const kNoFolderWhy =
    "The file you selected could not be created. Please try again with a different location.";
const char* const kNoFile = "Failed Creating File";
const char* const kNoFileWhy =
    "The text output for the file you selected could not be created. Please try again with a different "
    "location.";
const char* const kWriteFailed = "Failed Writing File";
const char* const kWriteFailedWhy =
    "The mbox file could not be written completely. Please try again with a different location.";

// The records of an mbox: each begins at a "From " line that opens the file or
// follows an empty line.
std::vector<std::string> Records(const std::string& mbox) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t pos = 0; pos < mbox.size();) {
        size_t nl = mbox.find('\n', pos);
        const size_t next = nl == std::string::npos ? mbox.size() : nl + 1;
        const bool opens =
            mbox.compare(pos, 5, "From ") == 0 && (pos == 0 || (pos >= 2 && mbox[pos - 2] == '\n'));
        if (opens && pos != 0) {
            out.push_back(mbox.substr(start, pos - start));
            start = pos;
        }
        pos = next;
    }
    if (start < mbox.size()) out.push_back(mbox.substr(start));
    return out;
}

std::vector<std::string> Subjects(const std::string& mbox) {
    std::vector<std::string> out;
    for (const std::string& r : Records(mbox)) {
        const size_t at = r.find("\nSubject: ");
        out.push_back(at == std::string::npos ? "?" : r.substr(at + 10, r.find('\n', at + 1) - at - 10));
    }
    return out;
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's file dialog keeps its state in the user's settings; not the tester's.
        QStandardPaths::setTestModeEnabled(true);
        _RuntimeResetForTesting();
        win = Window1();
        list().DeleteAllRows();
    }
    void TearDown() override {
        FinishConversions();
        list().DeleteAllRows();
    }

    Listbox& list() { return win->ControlAs<Listbox>("lstFiles"); }

    // A row as a drop makes it: the row text is what a person sees, the tag the file.
    void AddFile(const fs::path& p, const std::string& rowText = "") {
        list().AddRow(rowText.empty() ? p.filename().string() : rowText);
        list().SetCellTag(list().LastIndex(), 0, FolderItem::FromPath(p));
    }

    void PressSave() { Click(win->ControlAs<PushButton>("btnSave")); }

    // Waits for the conversion threads and for their sheets to go.
    void FinishConversions() {
        Thread::JoinAll();
        EXPECT_TRUE(QTest::qWaitFor([] { return OpenSheets().empty(); }, 10000));
    }

    void ExpectAlert(const AlertSeen& a, const char* message, const char* explanation) {
        EXPECT_EQ(a.message, message);
        EXPECT_EQ(a.explanation, explanation);
        EXPECT_EQ(a.buttons, std::vector<std::string>{"OK"});
        EXPECT_TRUE(a.messageBold);
        EXPECT_TRUE(a.modalForParentOnly);
        EXPECT_EQ(a.parent, win->FrameWidget());
    }

    std::shared_ptr<class Window1> win;
};

TEST_F(SaveTest, CancelInTheSaveSheetCreatesNothing) {
    TempDir dir;
    AddFile(Fixture("save/1.emlx"));
    Answers answers;
    answers.CancelSaveAs((dir / "Messages.mbox").string());  // typed, then thought better of
    PressSave();

    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(Listing(dir.path()).empty());
    EXPECT_TRUE(OpenSheets().empty());
    ASSERT_EQ(answers.saveSheets.size(), 1u);
    const auto& sheet = answers.saveSheets[0];
    EXPECT_EQ(sheet.title, "Save mbox File");
    EXPECT_EQ(sheet.prompt, "Select a location to save the mbox file.");
    EXPECT_EQ(sheet.acceptCaption, "Save mbox");
    EXPECT_EQ(sheet.suggestedName, "Messages.mbox");
    EXPECT_TRUE(sheet.modalForParentOnly);
    EXPECT_EQ(sheet.parent, win->FrameWidget());
    EXPECT_EQ(list().ListCount(), 1);
}

// No message file among the rows: the folder and an empty "mbox" are made first,
// then the alert, and no conversion starts.
TEST_F(SaveTest, WithoutMessageFilesTheFolderAndAnEmptyMboxStay) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"2.2.emlxpart", "7.1.EMLXPART"},
    };
    for (const auto& names : lists) {
        SCOPED_TRACE(names.size());
        TempDir dir;
        list().DeleteAllRows();
        for (const std::string& n : names) {
            WriteFile(dir / n, Emlx(Message(n)));
            AddFile(dir / n);
        }
        Answers answers;
        answers.SaveAs((dir / "Out.mbox").string()).Alert();
        PressSave();

        ASSERT_TRUE(answers.AllAnswered());
        EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
        ASSERT_EQ(answers.alerts.size(), 1u);
        ExpectAlert(answers.alerts[0], kNoMessages, kNoMessagesWhy);
        EXPECT_TRUE(OpenSheets().empty());
        ASSERT_TRUE(fs::is_directory(dir / "Out.mbox"));
        EXPECT_EQ(Listing(dir / "Out.mbox"), std::vector<std::string>{"mbox"});
        EXPECT_TRUE(fs::is_regular_file(dir / "Out.mbox" / "mbox"));
        EXPECT_EQ(fs::file_size(dir / "Out.mbox" / "mbox"), 0u);
        EXPECT_EQ(list().ListCount(), static_cast<int32_t>(names.size()));
    }
}

// Whatever stands at the chosen place is left as it was; the folder alert says so.
struct FolderCase {
    const char* name;
    std::function<fs::path(const TempDir&)> prepare;  // makes what stands there; gives the path to type
    bool needsNonRoot;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class FolderCannotBeMade : public SaveTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderCannotBeMade, NothingIsTouched) {
    if (GetParam().needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into any folder";
    TempDir dir;
    AddFile(Fixture("save/1.emlx"));
    const fs::path typed = GetParam().prepare(dir);
    const auto before = Listing(dir.path());

    Answers answers;
    answers.SaveAs(typed.string()).Alert();
    PressSave();

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    ASSERT_EQ(answers.alerts.size(), 1u);
    ExpectAlert(answers.alerts[0], kNoFolder, kNoFolderWhy);
    EXPECT_TRUE(OpenSheets().empty());
    EXPECT_EQ(Listing(dir.path()), before);
    if (fs::is_symlink(dir / "Messages.mbox")) {
        EXPECT_EQ(fs::read_symlink(dir / "Messages.mbox"), dir / "nowhere");
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
    } else if (fs::exists(dir / "Messages.mbox")) {
        EXPECT_EQ(ReadFile(dir / "Messages.mbox"), "keep me");
    }
    if (fs::exists(dir / "plain.txt")) {
        EXPECT_EQ(ReadFile(dir / "plain.txt"), "keep me");
    }
    if (fs::exists(dir / "locked")) {
        EXPECT_TRUE(fs::is_empty(dir / "locked"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SaveTest, FolderCannotBeMade,
    ::testing::Values(FolderCase{"ExistingFile",
                                 [](const TempDir& d) {
                                     WriteFile(d / "Messages.mbox", "keep me");
                                     return d / "Messages.mbox";
                                 },
                                 false},
                      FolderCase{"LinkPointingNowhere",
                                 [](const TempDir& d) {
                                     fs::create_symlink(d / "nowhere", d / "Messages.mbox");
                                     return d / "Messages.mbox";
                                 },
                                 false},
                      FolderCase{"UnderARegularFile",
                                 [](const TempDir& d) {
                                     WriteFile(d / "plain.txt", "keep me");
                                     return d / "plain.txt" / "Messages.mbox";
                                 },
                                 false},
                      FolderCase{"InAReadOnlyFolder",
                                 [](const TempDir& d) {
                                     fs::create_directory(d / "locked");
                                     fs::permissions(d / "locked",
                                                     fs::perms::owner_read | fs::perms::owner_exec);
                                     return d / "locked" / "Messages.mbox";
                                 },
                                 true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Saving again where a mailbox stands, by any way of naming or picking it, is
// refused (it is no place to open) and the mailbox stays as it was.
struct MailboxCase {
    const char* name;
    const char* folder;                    // the mailbox made by the first save
    std::vector<uitest::SheetStep> steps;  // the second save; "<dir>" stands for the folder it is in
};

void PrintTo(const MailboxCase& c, std::ostream* os) { *os << c.name; }

class SavingOntoAMailbox : public SaveTest, public ::testing::WithParamInterface<MailboxCase> {};

std::vector<uitest::SheetStep> InDir(std::vector<uitest::SheetStep> steps, const fs::path& dir) {
    for (auto& step : steps)
        if (step.text.rfind("<dir>", 0) == 0) step.text = dir.string() + step.text.substr(5);
    return steps;
}

TEST_P(SavingOntoAMailbox, ShowsTheFolderAlertAndLeavesItByteForByte) {
    TempDir dir;
    AddFile(Fixture("save/1.emlx"));
    const fs::path mailbox = dir / GetParam().folder;
    {
        Answers first;
        first.SaveAs(mailbox.string());
        PressSave();
        ASSERT_TRUE(first.AllAnswered());
        FinishConversions();
    }
    ASSERT_EQ(Listing(mailbox), std::vector<std::string>{"mbox"});
    const std::string firstMbox = ReadFile(mailbox / "mbox");
    ASSERT_FALSE(firstMbox.empty());

    Answers answers;
    answers.Sheet(InDir(GetParam().steps, dir.path())).Alert();
    PressSave();

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    ASSERT_EQ(answers.saveSheets.size(), 1u);
    for (const std::string& caption : answers.saveSheets[0].captionsPressed) EXPECT_EQ(caption, "Save mbox");
    ASSERT_EQ(answers.alerts.size(), 1u);
    ExpectAlert(answers.alerts[0], kNoFolder, kNoFolderWhy);
    EXPECT_TRUE(OpenSheets().empty());
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{GetParam().folder});
    EXPECT_EQ(Listing(mailbox), std::vector<std::string>{"mbox"});
    EXPECT_EQ(ReadFile(mailbox / "mbox"), firstMbox);
}

using Step = uitest::SheetStep;
INSTANTIATE_TEST_SUITE_P(
    SaveTest, SavingOntoAMailbox,
    ::testing::Values(
        MailboxCase{"TypedAsAPath", "Messages.mbox", {{Step::TypeAndSave, "<dir>/Messages.mbox"}}},
        MailboxCase{"TypedInItsFolderWithReturn",
                    "Messages.mbox",
                    {{Step::TypeAndReturn, "<dir>"}, {Step::TypeAndReturn, "Messages.mbox"}}},
        MailboxCase{"TypedInAnotherCase", "Old.MBox", {{Step::TypeAndReturn, "<dir>/Old.MBox"}}},
        MailboxCase{"DoubleClicked",
                    "Messages.mbox",
                    {{Step::TypeAndReturn, "<dir>"}, {Step::DoubleClick, "Messages.mbox"}}},
        MailboxCase{"DoubleClickedInTheDetailView",
                    "Messages.mbox",
                    {{Step::TypeAndReturn, "<dir>"}, {Step::DoubleClickInDetails, "Messages.mbox"}}},
        MailboxCase{"ClickedThenSave",
                    "MESSAGES.MBOX",
                    {{Step::TypeAndReturn, "<dir>"}, {Step::ClickAndSave, "MESSAGES.MBOX"}}},
        MailboxCase{"ReturnInTheList",
                    "Messages.mbox",
                    {{Step::TypeAndReturn, "<dir>"}, {Step::ReturnInList, "Messages.mbox"}}}),
    [](const ::testing::TestParamInfo<MailboxCase>& info) { return std::string(info.param.name); });

// Any other folder opens when chosen, however it is chosen, and a name typed in
// it is saved there. Nothing is made where the sheet stood before.
struct OpenFolderCase {
    const char* name;
    const char* folder;
    uitest::SheetStep open;  // "<dir>" stands for the folder it is in
};

void PrintTo(const OpenFolderCase& c, std::ostream* os) { *os << c.name; }

class OrdinaryFolder : public SaveTest, public ::testing::WithParamInterface<OpenFolderCase> {};

TEST_P(OrdinaryFolder, OpensAndANameTypedInItIsSavedThere) {
    TempDir dir;
    fs::create_directory(dir / GetParam().folder);
    WriteFile(dir / GetParam().folder / "notes.txt", "keep me");
    AddFile(Fixture("save/1.emlx"));

    Answers answers;
    std::vector<Step> steps;
    if (GetParam().open.kind != Step::TypeAndSave && GetParam().open.kind != Step::TypeAndReturn)
        steps.push_back({Step::TypeAndReturn, "<dir>"});
    steps.push_back(GetParam().open);
    steps.push_back({Step::TypeAndSave, "Second.mbox"});
    answers.Sheet(InDir(steps, dir.path()));
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    FinishConversions();

    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.alerts.empty());
    ASSERT_EQ(answers.saveSheets.size(), 1u);
    ASSERT_FALSE(answers.saveSheets[0].directories.empty());
    EXPECT_EQ(fs::path(answers.saveSheets[0].directories.back()), dir / GetParam().folder);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{GetParam().folder});
    EXPECT_EQ(Listing(dir / GetParam().folder), (std::vector<std::string>{"Second.mbox", "notes.txt"}));
    EXPECT_EQ(ReadFile(dir / GetParam().folder / "notes.txt"), "keep me");
    EXPECT_EQ(Subjects(ReadFile(dir / GetParam().folder / "Second.mbox" / "mbox")).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SaveTest, OrdinaryFolder,
    ::testing::Values(OpenFolderCase{"TypedAsAPath", "Older", {Step::TypeAndSave, "<dir>/Older"}},
                      OpenFolderCase{"TypedWithReturn", "Older", {Step::TypeAndReturn, "<dir>/Older"}},
                      OpenFolderCase{"DoubleClicked", "Older", {Step::DoubleClick, "Older"}},
                      OpenFolderCase{"ReturnInTheList", "Older", {Step::ReturnInList, "Older"}},
                      OpenFolderCase{"ClickedThenOpen", "Older", {Step::ClickAndSave, "Older"}},
                      // Only the ending counts: a name holding ".mbox" elsewhere is a place.
                      OpenFolderCase{
                          "NamedLikeAMailboxInside", "old.mbox.d", {Step::DoubleClick, "old.mbox.d"}}),
    [](const ::testing::TestParamInfo<OpenFolderCase>& info) { return std::string(info.param.name); });

// The folder can be made but not the file in it: its path is within the system's
// limit, the file's one name longer is not. Works for the superuser too.
TEST_F(SaveTest, WhenTheMboxFileCannotBeMadeTheNewFolderStaysEmpty) {
    TempDir dir;
    AddFile(Fixture("save/1.emlx"));
    const std::string name = "Messages.mbox";
    fs::path parent = dir.path();
    const size_t target = PATH_MAX - 3 - name.size() - 1;  // folder path: PATH_MAX - 3 bytes
    while (parent.string().size() + 1 < target) {
        const size_t room = target - parent.string().size() - 1;  // after the separator
        // Never leave a single byte over: no name fits in it.
        const size_t length = room <= 200 ? room : (room - 200 < 2 ? 150 : 200);
        parent /= std::string(length, 'd');
    }
    ASSERT_EQ(parent.string().size(), target);
    fs::create_directories(parent);
    const fs::path folder = parent / name;
    ASSERT_LT(folder.string().size(), static_cast<size_t>(PATH_MAX));
    ASSERT_GE((folder / "mbox").string().size(), static_cast<size_t>(PATH_MAX));

    Answers answers;
    answers.SaveAs(folder.string()).Alert();
    PressSave();

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    ASSERT_EQ(answers.alerts.size(), 1u);
    ExpectAlert(answers.alerts[0], kNoFile, kNoFileWhy);
    EXPECT_TRUE(OpenSheets().empty());
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

// Message files and their attachment files become the expected mbox; the rows
// stay and a second save converts them again into the same mbox.
TEST_F(SaveTest, ConvertsTheListedFilesAndKeepsTheRows) {
    TempDir dir;
    // Two rows as a drop makes them, one whose text lacks the extension.
    list().DeliverDrop(
        {FolderItem::FromPath(Fixture("save/2.2.emlxpart")), FolderItem::FromPath(Fixture("save/1.emlx"))});
    AddFile(Fixture("save/2.partial.emlx"), "Partial message");
    const std::string expected = ReadFile(Fixture("save/expected.mbox"));
    ASSERT_FALSE(expected.empty());

    for (const char* folder : {"First.mbox", "Second.mbox"}) {
        SCOPED_TRACE(folder);
        Answers answers;
        answers.SaveAs((dir / folder).string());
        PressSave();
        ASSERT_TRUE(answers.AllAnswered());

        // The sheet is up on the main window while the run goes on.
        auto sheets = OpenSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->FrameWidget()->parentWidget(), win->FrameWidget());
        FinishConversions();
        EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
        EXPECT_TRUE(answers.alerts.empty());

        const std::string mbox = ReadFile(dir / folder / "mbox");
        EXPECT_EQ(Records(mbox), Records(expected));
        EXPECT_EQ(mbox, expected);
        EXPECT_EQ(Listing(dir / folder), std::vector<std::string>{"mbox"});

        ASSERT_EQ(list().ListCount(), 3);
        EXPECT_EQ(list().Cell(0, 0), "2.2.emlxpart");
        EXPECT_EQ(list().Cell(1, 0), "1.emlx");
        EXPECT_EQ(list().Cell(2, 0), "Partial message");
        EXPECT_EQ(std::any_cast<FolderItemPtr>(list().CellTag(1, 0))->Path(), Fixture("save/1.emlx"));
    }
}

// The file's own name decides, ASCII case ignored, never the row's text; list
// order is kept and a file listed twice is converted twice.
TEST_F(SaveTest, RowsAreDividedByTheFileName) {
    TempDir dir;
    struct Row {
        const char* file;
        const char* text;  // the row's text; "" for the file name
    };
    const std::vector<Row> rows = {
        {"a.emlx", ""},           {"b.EMLXPART", ""},  // attachment
        {"c.EmlxPart", "c"},                           // attachment
        {"emlxpart", ""},                              // shorter than the extension: a message
        {".emlxpart", ""},                             // the extension alone: an attachment
        {"d.emlxpart.emlx", ""},                       // the extension not at the end: a message
        {"e.emlxpart~", ""},                           // a message
        {"f.emlx", "f.emlxpart"},                      // the row text says attachment, the file does not
        {"a.emlx", "a again"},                         // listed twice
    };
    for (const Row& r : rows) {
        if (!fs::exists(dir / r.file)) WriteFile(dir / r.file, Emlx(Message(r.file)));
        AddFile(dir / r.file, r.text);
    }
    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string());
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    FinishConversions();
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();

    EXPECT_EQ(Subjects(ReadFile(dir / "Out.mbox" / "mbox")),
              (std::vector<std::string>{"a.emlx", "emlxpart", "d.emlxpart.emlx", "e.emlxpart~", "f.emlx",
                                        "a.emlx"}));
}

// Cancel in the progress sheet stops the run after the message in hand: the file
// holds the first records, each whole, and nothing after them.
TEST_F(SaveTest, CancelDuringALongRunLeavesOnlyWholeRecords) {
    TempDir dir;
    fs::create_directory(dir / "in");
    const int total = 4000;
    std::vector<std::string> records;
    for (int i = 0; i < total; ++i) {
        const std::string name = std::to_string(i) + ".emlx";
        const std::string message = Message(name, 2000);
        WriteFile(dir / "in" / name, Emlx(message));
        records.push_back(RecordOf(message));
        AddFile(dir / "in" / name);
    }
    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string());
    PressSave();
    ASSERT_TRUE(answers.AllAnswered());
    auto sheets = OpenSheets();
    ASSERT_EQ(sheets.size(), 1u);
    Click(sheets[0]->ControlAs<PushButton>("PushButton1"));
    EXPECT_TRUE(sheets[0]->Canceled());
    FinishConversions();
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.alerts.empty());

    const auto written = Records(ReadFile(dir / "Out.mbox" / "mbox"));
    EXPECT_LT(written.size(), records.size());
    for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], records[i]) << "record " << i;
    EXPECT_EQ(list().ListCount(), total);
}

// Lowers the file-size limit for the scope of one test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        if (ok_) ::setrlimit(RLIMIT_FSIZE, &old_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

// A write that fails ends the run with an alert instead of a silent success; the
// records before it stay whole and nothing of the failed one remains.
TEST_F(SaveTest, AFailedWriteIsReportedAndTheWholeRecordsStay) {
    TempDir dir;
    std::vector<std::string> records;
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::to_string(i) + ".emlx";
        const std::string message = Message(name, 4000);
        WriteFile(dir / name, Emlx(message));
        records.push_back(RecordOf(message));
        AddFile(dir / name);
    }
    Answers answers;
    answers.SaveAs((dir / "Out.mbox").string()).Alert();
    {
        FileSizeLimit limit(records[0].size() + records[1].size() / 2);
        ASSERT_TRUE(limit.ok());
        PressSave();
        Thread::JoinAll();
    }
    EXPECT_TRUE(answers.WaitAllAnswered());
    FinishConversions();
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    ASSERT_EQ(answers.alerts.size(), 1u);
    ExpectAlert(answers.alerts[0], kWriteFailed, kWriteFailedWhy);
    EXPECT_EQ(ReadFile(dir / "Out.mbox" / "mbox"), records[0]);
}

}  // namespace
