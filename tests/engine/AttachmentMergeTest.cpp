// Partially downloaded messages get their parts back from .emlxpart files.
#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "support/StreamFaults.h"

using namespace enginetest;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kHeader =
    "From: <a>\nDate: Tue, 5 Jun 2007 10:04:09 +0200\nContent-Type: multipart/mixed; boundary=B\n\n";
// Cut at "--B": the preamble, the text part, the image part without its data, "--" LF.
const std::string kBody = "pre\n--B\nContent-Type: text/plain\n\nhi\n--B\nContent-Type: image/png\n\n--B--\n";

struct Attachment {
    std::string path;     // relative to the test folder
    std::string content;  // "<folder>" makes a folder of that name: it cannot be opened
};

// The body of the record that the message file gets with these attachment files.
std::string MergedBody(const std::string& messageName, const std::vector<Attachment>& attachments,
                       const std::string& header = kHeader, const std::string& body = kBody) {
    TempDir dir;
    WriteFile(dir / messageName, Emlx(header + body));
    std::vector<std::filesystem::path> paths;
    for (const Attachment& a : attachments) {
        const auto p = dir / a.path;
        std::filesystem::create_directories(p.parent_path());
        if (a.content == "<folder>")
            std::filesystem::create_directories(p);
        else
            WriteFile(p, a.content);
        paths.push_back(p);
    }
    const std::string rec = Convert(dir, {dir / messageName}, paths).mbox;
    const size_t start = rec.find("\n\n") + 2;
    return rec.substr(start, rec.size() - start - 1);
}

const std::string kPart1 = "\nContent-Type: text/plain\n\nhi\n";
const std::string kPart2 = "\nContent-Type: image/png\n\n";

// A test name made of a case's name.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n;
    for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

struct MergeCase {
    const char* name;
    std::string message;
    std::vector<Attachment> attachments;
    std::string body;
};

class MergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, PutsThePartsBack) {
    EXPECT_EQ(MergedBody(GetParam().message, GetParam().attachments), GetParam().body);
}

const std::string kWithData = "pre\n--B" + kPart1 + "--B\nContent-Type: image/png\n\nDATA\n--B--\n";
const std::string kWithBoth =
    "pre\n--B\nContent-Type: text/plain\n\nhi\n\nONE\n--B\nContent-Type: image/png\n\nTWO\n--B--\n";

INSTANTIATE_TEST_SUITE_P(
    Attachments, MergeTable,
    ::testing::Values(
        MergeCase{"the example", "7.partial.emlx", {{"7.2.emlxpart", "DATA"}}, kWithData},
        MergeCase{"two parts in order",
                  "7.partial.emlx",
                  {{"7.1.emlxpart", "ONE"}, {"7.2.emlxpart", "TWO"}},
                  kWithBoth},
        MergeCase{"two parts reversed",
                  "7.partial.emlx",
                  {{"7.2.emlxpart", "TWO"}, {"7.1.emlxpart", "ONE"}},
                  kWithBoth},
        MergeCase{"a file listed twice",
                  "7.partial.emlx",
                  {{"7.2.emlxpart", "DATA"}, {"7.2.emlxpart", "DATA"}},
                  "pre\n--B" + kPart1 + "--B\nContent-Type: image/png\n\nDATA\n\nDATA\n--B--\n"},
        MergeCase{"part numbers 0, x and 9 name no piece",
                  "7.partial.emlx",
                  {{"7.0.emlxpart", "Z"}, {"7.x.emlxpart", "X"}, {"7.9.emlxpart", "N"}},
                  kBody},
        MergeCase{"stem 70 is not stem 7", "7.partial.emlx", {{"70.2.emlxpart", "DATA"}}, kBody},
        MergeCase{"stem 7 is not stem 70", "70.partial.emlx", {{"7.2.emlxpart", "DATA"}}, kBody},
        MergeCase{"the stem alone matches, from any folder",
                  "7.partial.emlx",
                  {{"other/7.2.emlxpart", "DATA"}},
                  kWithData},
        MergeCase{"stems ignore letter case", "Ab.partial.emlx", {{"aB.2.emlxpart", "DATA"}}, kWithData},
        MergeCase{"a whole message takes no parts", "7.emlx", {{"7.2.emlxpart", "DATA"}}, kBody},
        MergeCase{"a file that cannot be opened is passed over",
                  "7.partial.emlx",
                  {{"7.2.emlxpart", "<folder>"}, {"7.1.emlxpart", "ONE"}},
                  "pre\n--B\nContent-Type: text/plain\n\nhi\n\nONE\n--B" + kPart2 + "--B--\n"},
        MergeCase{"the bytes go in unchanged",
                  "7.partial.emlx",
                  {{"7.2.emlxpart", std::string("\r\n\0\xff--B\n\n", 8)}},
                  "pre\n--B" + kPart1 + "--B\nContent-Type: image/png\n\n" +
                      std::string("\r\n\0\xff--B\n\n", 8) + "\n--B--\n"}),
    CaseName<MergeCase>);

// ---- where the body is cut: only at delimiter lines ----

struct CutCase {
    const char* name;
    std::string body;
    int part;  // the part 9.<part>.emlxpart fills, holding "QUJD"
    std::string merged;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTable, EachAttachmentGoesIntoItsOwnPart) {
    const CutCase& c = GetParam();
    EXPECT_EQ(MergedBody("9.partial.emlx", {{"9." + std::to_string(c.part) + ".emlxpart", "QUJD"}}, kHeader,
                         c.body),
              c.merged);
}

// A multipart/alternative part whose boundary begins with the outer one.
const std::string kNested =
    "--B\nContent-Type: multipart/alternative; boundary=\"B_alt\"\n\n--B_alt\nContent-Type: "
    "text/plain\n\nhello\n--B_alt--\n\n--B\nContent-Type: application/octet-stream\n"
    "Content-Transfer-Encoding: base64\n\n\n--B--\n";
// Every way the boundary may stand in the text without being a delimiter line.
const std::string kLookalikes =
    "--B\nContent-Type: text/plain\n\n--Bob wrote:\nsee x--B y\n--B_alt\n\r--B\n--B\nContent-Type: "
    "image/png\n\n--B--\n";

// RFC 2046 allows an inner boundary that is the outer one and more after "--" or
// a blank; its lines are not the outer delimiter lines. The attachment part is
// empty, or holds data.
std::string NestedUnder(const std::string& inner, const std::string& data = "") {
    return "--B\nContent-Type: multipart/alternative; boundary=\"" + inner + "\"\n\n--" + inner +
           "\nContent-Type: text/plain\n\nhello\n--" + inner +
           "--\n\n--B\nContent-Type: application/octet-stream\n\n" + (data.empty() ? "\n" : data + "\n") +
           "--B--\n";
}

INSTANTIATE_TEST_SUITE_P(
    AttachmentMerge, CutTable,
    ::testing::Values(
        CutCase{"a nested boundary that begins with the outer one", kNested, 2,
                "--B\nContent-Type: multipart/alternative; boundary=\"B_alt\"\n\n--B_alt\nContent-Type: "
                "text/plain\n\nhello\n--B_alt--\n\n--B\nContent-Type: application/octet-stream\n"
                "Content-Transfer-Encoding: base64\n\nQUJD\n--B--\n"},
        CutCase{
            "a line that begins with the boundary and goes on",
            "--B\nContent-Type: text/plain\n\n--Bob wrote:\n--B\nContent-Type: image/png\n\n--B--\n", 2,
            "--B\nContent-Type: text/plain\n\n--Bob wrote:\n--B\nContent-Type: image/png\n\nQUJD\n--B--\n"},
        CutCase{"the boundary mid-line",
                "--B\nContent-Type: text/plain\n\nsee x--B y\n--B\nContent-Type: image/png\n\n--B--\n", 2,
                "--B\nContent-Type: text/plain\n\nsee x--B y\n--B\nContent-Type: image/png\n\nQUJD\n--B--\n"},
        CutCase{
            "CR LF lines",
            "--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n--B\r\nContent-Type: image/png\r\n\r\n--B--\r\n", 2,
            "--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n--B\r\nContent-Type: "
            "image/png\r\n\r\nQUJD\r\n--B--\r\n"},
        CutCase{"a blank or a tab after the boundary",
                "--B \nContent-Type: text/plain\n\nhi\n--B\t\nContent-Type: image/png\n\n--B--\n", 2,
                "--B \nContent-Type: text/plain\n\nhi\n--B\t\nContent-Type: image/png\n\nQUJD\n--B--\n"},
        // The record ends the body's last line.
        CutCase{"the closing delimiter at the end of the body", "pre\n--B\nContent-Type: image/png\n\n--B--",
                1, "pre\n--B\nContent-Type: image/png\n\nQUJD\n--B--\n"},
        CutCase{"the boundary at the end of the body", "pre\n--B\nContent-Type: image/png\n\n--B", 1,
                "pre\n--B\nContent-Type: image/png\n\nQUJD\n--B\n"},
        CutCase{"an inner boundary that is the outer one, \"--\" and more", NestedUnder("B--x"), 2,
                NestedUnder("B--x", "QUJD")},
        CutCase{"an inner boundary that is the outer one, a blank and more", NestedUnder("B x"), 2,
                NestedUnder("B x", "QUJD")},
        CutCase{"blanks and tabs after the closing delimiter",
                "pre\n--B\nContent-Type: image/png\n\n--B-- \t\n", 1,
                "pre\n--B\nContent-Type: image/png\n\nQUJD\n--B-- \t\n"},
        CutCase{
            "lookalikes cut nothing", kLookalikes, 2,
            "--B\nContent-Type: text/plain\n\n--Bob wrote:\nsee x--B y\n--B_alt\n\r--B\n--B\nContent-Type: "
            "image/png\n\nQUJD\n--B--\n"},
        CutCase{"lookalikes come back byte for byte when nothing is put in", kLookalikes, 4, kLookalikes}),
    CaseName<CutCase>);

TEST(AttachmentMerge, BoundaryForms) {
    // With From and Date before it, the scan stops right after the Content-Type line.
    const std::string date = "From: <a>\nDate: Tue, 5 Jun 2007 10:04:09 +0200\n";
    struct Case {
        const char* contentType;
        bool merged;
        std::string boundary = "B";  // as it stands in the body
    } cases[] = {
        {"Content-Type: multipart/mixed; boundary=B\n", true},
        {"Content-Type: multipart/mixed; boundary=\"B\"\n", true},
        {"content-type: Multipart/Mixed;\n\tBoundary=\"B\"\n", true},
        {"Content-Type: multipart/mixed; boundary=\"B\"\r\n", true},
        // A further parameter on the line is not part of the boundary.
        {"Content-Type: multipart/mixed; boundary=\"B\"; charset=\"x\"\n", true},
        {"Content-Type: multipart/mixed; boundary=B; charset=x\n", true},
        {"Content-Type: multipart/related; boundary=B type=\"text/html\"\n", true},
        // "boundary=" inside the quotes is part of the boundary.
        {"Content-Type: multipart/mixed; boundary=\"=_Boundary=_1\"\n", true, "=_Boundary=_1"},
        {"Content-Type: multipart/mixed; boundary=\"a boundary=b\"; x=y\n", true, "a boundary=b"},
        {"Content-Type: multipart/mixed; boundary=B;boundary=C\n", true},
        // The field as mail readers unfold it: folded lines that hold a colon too.
        {"Content-Type: multipart/alternative;\n\tboundary=\"Interpart.Boundary.EegBWL:0M2YtE1Y78F\"\n", true,
         "Interpart.Boundary.EegBWL:0M2YtE1Y78F"},
        {"Content-Type: multipart/signed; boundary=\n \"---=_=_ 659214770 _=_=---\"; micalg=rsa-sha1\n", true,
         "---=_=_ 659214770 _=_=---"},
        {"Content-Type: multipart/signed; boundary=\r\n \"a:b\"; micalg=x\r\n", true, "a:b"},
        {"Content-Type:\n multipart/mixed;\n boundary=\"a:b\"\n", true, "a:b"},
        {"Content-Type: multipart/mixed;\nX-Note: boundary=B\n", false},  // the next field
        // Blanks around "=", and the name whole.
        {"Content-Type: multipart/mixed; boundary = \"B\"\n", true},
        {"Content-Type: multipart/mixed; BOUNDARY\t=\tB\n", true},
        {"Content-Type: multipart/mixed; x-boundary=X; boundary=B\n", true},
        {"Content-Type: multipart/mixed; x-boundary=B\n", false},
        {"Content-Type: multipart/mixed; boundary; x=B\n", false},
        {"Content-Type: multipart/mixed; boundary=\"\"\n", false},
        {"Content-Type: multipart/mixed; boundary=\"B\n", false},  // no closing quote
        {"Content-Type: text/plain; boundary=B\n", false},
        {"Content-Type: multipart/mixed\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        auto withBoundary = [&](std::string text) {
            for (size_t at = 0; (at = text.find("--B", at)) != std::string::npos; at += 2 + c.boundary.size())
                text.replace(at + 2, 1, c.boundary);
            return text;
        };
        const std::string body = MergedBody("7.partial.emlx", {{"7.2.emlxpart", "DATA"}},
                                            date + c.contentType + "\n", withBoundary(kBody));
        EXPECT_EQ(body, withBoundary(c.merged ? kWithData : kBody));
    }
}

// An attachment file whose read fails partway is passed over like one that cannot
// be opened, through the buffer or read straight; the others still go in.
TEST(AttachmentMerge, AFileWhoseReadFailsIsPassedOver) {
    const struct {
        size_t size;
        int64_t goodBytes;
    } cases[] = {{10, 0}, {10, 3}, {200000, 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        testsupport::FailingReads failing("7.1.emlxpart", c.goodBytes);
        EXPECT_EQ(MergedBody("7.partial.emlx",
                             {{"7.1.emlxpart", std::string(c.size, 'x')}, {"7.2.emlxpart", "DATA"}}),
                  kWithData);
    }
}

// A CR LF message's attachment part keeps CR LF line ends: as RFC 2046 reads the
// part, its body is the file's bytes, with no line more or less.
TEST(AttachmentMerge, ACRLFTextAttachmentReadsBackByteForByte) {
    const std::string header =
        "From: <a>\r\nDate: Tue, 5 Jun 2007 10:04:09 +0200\r\nContent-Type: multipart/mixed; "
        "boundary=B\r\n\r\n";
    const std::string body =
        "--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n--B\r\nContent-Type: text/plain; "
        "name=a.txt\r\n\r\n\r\n\r\n--B--\r\n";
    for (const std::string text : {"line one\r\nline two\r\n", "line one\r\nline two", ""}) {
        SCOPED_TRACE(text);
        const std::string merged = MergedBody("7.partial.emlx", {{"7.2.emlxpart", text}}, header, body);
        const size_t part = merged.find("name=a.txt\r\n\r\n");
        ASSERT_NE(part, std::string::npos) << merged;
        const size_t start = part + std::strlen("name=a.txt\r\n\r\n");
        const size_t end = merged.rfind("\r\n--B--\r\n");
        ASSERT_NE(end, std::string::npos) << merged;
        EXPECT_EQ(merged.substr(start, end - start), text);
    }
}

// Two mailboxes, or two copies of one, hold messages of one number: each takes
// its own folder's files; another folder's only when its own has none.
TEST(AttachmentMerge, AMessageTakesItsOwnFoldersFilesFirst) {
    TempDir dir;
    for (const char* folder : {"A", "B", "C", "D"}) std::filesystem::create_directories(dir / folder);
    for (const char* message : {"A/7.partial.emlx", "B/7.partial.emlx", "D/7.partial.emlx"})
        WriteFile(dir / message, Emlx(kHeader + kBody));
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"B/7.2.emlxpart", "BBBB"}, {"A/7.2.emlxpart", "AAAA"}, {"C/7.1.emlxpart", "CCCC"}})
        WriteFile(dir / name, content);
    const std::vector<std::filesystem::path> attachments = {dir / "B/7.2.emlxpart", dir / "A/7.2.emlxpart",
                                                            dir / "C/7.1.emlxpart"};

    const std::string mbox =
        Convert(dir, {dir / "A/7.partial.emlx", dir / "B/7.partial.emlx"}, attachments).mbox;
    auto filled = [](const std::string& data) {
        return "pre\n--B" + kPart1 + "--B\nContent-Type: image/png\n\n" + data + "\n--B--\n";
    };
    const size_t a = mbox.find(filled("AAAA")), b = mbox.find(filled("BBBB"));
    EXPECT_NE(a, std::string::npos) << mbox;
    EXPECT_NE(b, std::string::npos) << mbox;
    EXPECT_LT(a, b);
    EXPECT_EQ(mbox.find("CCCC"), std::string::npos);

    // A folder of none of them: every file of the stem, in list order.
    OpenConvertThread t;
    t.Constructor(Items({}), Items(attachments), nullptr, nullptr, nullptr);
    const auto found = t.GetAttachmentsFor(FolderItem::FromPath(dir / "D/7.partial.emlx"));
    ASSERT_EQ(found->size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*found)[i]->NativePath(), attachments[i].string());
}

TEST(AttachmentMerge, GetAttachmentsForKeepsListOrder) {
    TempDir dir;
    const std::vector<std::filesystem::path> names = {dir / "7.2.emlxpart", dir / "8.1.emlxpart",
                                                      dir / "7.1.emlxpart", dir / "70.1.emlxpart",
                                                      dir / "7.3.emlxpart"};
    auto list = Items(names);
    OpenConvertThread t;
    t.Constructor(Items({}), list, nullptr, nullptr, nullptr);
    const auto found = t.GetAttachmentsFor(FolderItem::FromPath(dir / "7.partial.emlx"));
    ASSERT_EQ(found->size(), 3u);
    EXPECT_EQ((*found)[0], (*list)[0]);
    EXPECT_EQ((*found)[1], (*list)[2]);
    EXPECT_EQ((*found)[2], (*list)[4]);
    EXPECT_TRUE(t.GetAttachmentsFor(FolderItem::FromPath(dir / "9.partial.emlx"))->empty());
    EXPECT_NE(t.GetAttachmentsFor(FolderItem::FromPath(dir / "7.partial.emlx")),
              found);  // a new array each time
}

TEST(AttachmentMerge, REOLTrimDropsOnlyTrailingLF) {
    OpenConvertThread t;
    EXPECT_EQ(t.REOLTrim("\nx\n\n"), "\nx");
    EXPECT_EQ(t.REOLTrim("x\r\n"), "x\r");
    EXPECT_EQ(t.REOLTrim("\n\n\n"), "");
    EXPECT_EQ(t.REOLTrim(""), "");
}

}  // namespace
