// One message file becomes one mbox record.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "EngineTestSupport.h"

using namespace enginetest;
using namespace std::string_literals;
using testsupport::Emlx;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kDate = "Date: Tue, 5 Jun 2007 10:04:09 +0200\n";
// This is kDate moved to GMT: 10:04:09 at +0200 becomes 08:04:09, written in asctime form with the
// day padded to two places.
const std::string kSep = " Tue Jun  5 08:04:09 2007\n";  // what kDate gives after the sender

// message is the text that Emlx wraps into a message file; record is the whole expected mbox
// output, separator line and closing empty line included.
struct RecordCase {
    const char* name;
    std::string message;
    std::string record;
};

class RecordTable : public ::testing::TestWithParam<RecordCase> {};

// RecordOf converts the message as the only file, so the mbox must equal that one record exactly.
TEST_P(RecordTable, GivesTheRecord) { EXPECT_EQ(RecordOf(GetParam().message), GetParam().record); }

// The rows fix the record rules by example. The separator sender is taken from the last From
// field, and the time from the Date line moved to GMT, so 23:30 at -0500 on 4 Jun gives 04:30 on 5
// Jun. Folded header lines are joined up to a multipart Content-Type line, and a leading envelope
// line is dropped. A From line in header or body gains one more >, and each record ends with one
// added empty line.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTable,
    ::testing::Values(
        RecordCase{"plain", "From: Ann <ann>\n" + kDate + "Subject: hi\n\nhello\n",
                   "From ann" + kSep + "From: Ann <ann>\n" + kDate + "Subject: hi\n\nhello\n\n"},
        RecordCase{"unfolding", "Subject: a long\n   subject\n" + kDate + "\nb\n",
                   "From " + kSep + "Subject: a long subject\n" + kDate + "\nb\n\n"},
        RecordCase{"a continuation without blanks is joined too", "Subject: a\nb c\n" + kDate + "\nx\n",
                   "From " + kSep + "Subject: a b c\n" + kDate + "\nx\n\n"},
        RecordCase{"a folded line with a colon stays its own line", "X-A: a\n  at 10:00\n" + kDate + "\nx\n",
                   "From " + kSep + "X-A: a\n  at 10:00\n" + kDate + "\nx\n\n"},
        // Mended: the value is what follows the colon, without blanks and tabs at its ends.
        RecordCase{"no blank after the colon",
                   "From:dave@example.org\nDate:Tue, 5 Jun 2007 10:04:09 +0200\n\nx\n",
                   "From dave@example.org" + kSep +
                       "From:dave@example.org\nDate:Tue, 5 Jun 2007 10:04:09 +0200\n\nx\n\n"},
        RecordCase{"blanks and tabs around the value",
                   "From: \t ann \t\nDate:\t Tue, 5 Jun 2007 10:04:09 +0200 \n\nx\n",
                   "From ann" + kSep + "From: \t ann \t\nDate:\t Tue, 5 Jun 2007 10:04:09 +0200 \n\nx\n\n"},
        RecordCase{
            "the address between the brackets", "From: \"Ann, B\" <ann@b.example> (work)\n" + kDate + "\nx\n",
            "From ann@b.example" + kSep + "From: \"Ann, B\" <ann@b.example> (work)\n" + kDate + "\nx\n\n"},
        RecordCase{"a value without brackets and blanks is used whole", "From: Ann.B\n" + kDate + "\nx\n",
                   "From Ann.B" + kSep + "From: Ann.B\n" + kDate + "\nx\n\n"},
        // Mended: the separator line's sender is one word, the first that holds "@",
        // without the punctuation around it; none: empty.
        RecordCase{"a comment after the address", "From: bbb@ddd.com (John X. Doe)\n" + kDate + "\nx\n",
                   "From bbb@ddd.com" + kSep + "From: bbb@ddd.com (John X. Doe)\n" + kDate + "\nx\n\n"},
        RecordCase{"a name without an address", "From: Mail Delivery System\n" + kDate + "\nx\n",
                   "From " + kSep + "From: Mail Delivery System\n" + kDate + "\nx\n\n"},
        RecordCase{"two addresses", "From: a@example.org, b@example.org\n" + kDate + "\nx\n",
                   "From a@example.org" + kSep + "From: a@example.org, b@example.org\n" + kDate + "\nx\n\n"},
        RecordCase{"a tab after the address", "From: a@example.org\t(A)\n" + kDate + "\nx\n",
                   "From a@example.org" + kSep + "From: a@example.org\t(A)\n" + kDate + "\nx\n\n"},
        RecordCase{"a bracket inside the quoted name", "From: \"a <b\" <c@example.org>\n" + kDate + "\nx\n",
                   "From c@example.org" + kSep + "From: \"a <b\" <c@example.org>\n" + kDate + "\nx\n\n"},
        RecordCase{"brackets in the other order", "From: a > b < c\n" + kDate + "\nx\n",
                   "From " + kSep + "From: a > b < c\n" + kDate + "\nx\n\n"},
        RecordCase{"punctuation at both ends of the word",
                   "From: (Ann) ['ann@x.example'];\n" + kDate + "\nx\n",
                   "From ann@x.example" + kSep + "From: (Ann) ['ann@x.example'];\n" + kDate + "\nx\n\n"},
        RecordCase{"a blank between the brackets", "From: <ann @x.example>\n" + kDate + "\nx\n",
                   "From @x.example" + kSep + "From: <ann @x.example>\n" + kDate + "\nx\n\n"},
        RecordCase{"the last From line counts", "From: <a>\nFrom: <b>\n" + kDate + "\nx\n",
                   "From b" + kSep + "From: <a>\nFrom: <b>\n" + kDate + "\nx\n\n"},
        RecordCase{
            "field names ignore case", "FROM: <a>\ndate: Fri, 15 Jun 2007 09:05:03 +0000\n\nx\n",
            "From a Fri Jun 15 09:05:03 2007\nFROM: <a>\ndate: Fri, 15 Jun 2007 09:05:03 +0000\n\nx\n\n"},
        RecordCase{"a name with a blank before the colon is another field", kDate + "From : <a>\n\nx\n",
                   "From " + kSep + kDate + ">From : <a>\n\nx\n\n"},
        RecordCase{"no From line", kDate + "\nx\n", "From " + kSep + kDate + "\nx\n\n"},
        RecordCase{"the second Date line decides without a multipart line",
                   "Date: Mon, 4 Jun 2007 23:30:00 -0500\n" + kDate + "\nx\n",
                   "From " + kSep + "Date: Mon, 4 Jun 2007 23:30:00 -0500\n" + kDate + "\nx\n\n"},
        RecordCase{"a zone west of Greenwich carries into the next day",
                   "Date: Mon, 4 Jun 2007 23:30:00 -0500\n\nx\n",
                   "From  Tue Jun  5 04:30:00 2007\nDate: Mon, 4 Jun 2007 23:30:00 -0500\n\nx\n\n"},
        RecordCase{"without a time and zone the parsed time stays", "Date: 5 Jun 2007 10:04\n\nx\n",
                   "From  Tue Jun  5 10:04:00 2007\nDate: 5 Jun 2007 10:04\n\nx\n\n"},
        RecordCase{"the early stop leaves the rest of the header alone",
                   "From: <a>\n" + kDate +
                       "Content-Type: multipart/mixed; boundary=q\nSubject: s\n t\nFrom: <b>\n\nx\n",
                   "From a" + kSep + "From: <a>\n" + kDate +
                       "Content-Type: multipart/mixed; boundary=q\nSubject: s\n t\nFrom: <b>\n\nx\n\n"},
        RecordCase{"no empty line: the body is empty", "From: <a>\nDate: Tue, 5 Jun 2007 10:04:09 +0200",
                   "From a" + kSep + "From: <a>\n" + kDate + "\n\n"},
        RecordCase{"the header's own empty line is the only one", "From: <a>\n" + kDate + "\n\nx\n",
                   "From a" + kSep + "From: <a>\n" + kDate + "\n\nx\n\n"},
        // Mended: the record ends with an empty line even when the body does not end in LF.
        RecordCase{"a body without a final LF", kDate + "\nx", "From " + kSep + kDate + "\nx\n\n"},
        // Mended: mboxrd quoting, in the body and in the header.
        RecordCase{"From lines in the body are quoted", kDate + "\nFrom me\n>From you\nFromage\n From\n",
                   "From " + kSep + kDate + "\n>From me\n>>From you\nFromage\n From\n\n"},
        RecordCase{"a From line in the header is quoted", kDate + "From x: y\n\nb\n",
                   "From " + kSep + kDate + ">From x: y\n\nb\n\n"},
        // Mended: CR LF mail keeps its body; the CR stays at the end of its line.
        RecordCase{"CR LF mail",
                   "From: <a>\r\nSubject: a\r\n  b\r\nDate: Tue, 5 Jun 2007 10:04:09 +0200\r\n\r\nbody\r\n",
                   "From a" + kSep +
                       "From: <a>\r\nSubject: a b\r\nDate: Tue, 5 Jun 2007 10:04:09 +0200\r\n\nbody\r\n\n"},
        RecordCase{"the first empty line ends the header, whichever its line end", kDate + "\r\n\nbody\n",
                   "From " + kSep + kDate + "\n\nbody\n\n"},
        // Mended: an envelope line kept from an mbox gives way to the separator line.
        RecordCase{"an envelope line",
                   "From MAILER-DAEMON Fri Apr 06 16:46:09 2001\nFrom: <a>\n" + kDate + "\nx\n",
                   "From a" + kSep + "From: <a>\n" + kDate + "\nx\n\n"},
        RecordCase{"an envelope line of CR LF mail",
                   "From a Fri Apr 06 16:46:09 2001\r\n" + kDate + "\r\nx\r\n",
                   "From " + kSep + kDate + "\nx\r\n\n"},
        RecordCase{"only the first line is left out", "From a b\nFrom c d\n" + kDate + "\nFrom e\n",
                   "From " + kSep + ">From c d\n" + kDate + "\n>From e\n\n"},
        RecordCase{"other first lines stay", "from me\n" + kDate + "\nx\n",
                   "From " + kSep + "from me\n" + kDate + "\nx\n\n"},
        RecordCase{"a quoted first line stays", ">From me\n" + kDate + "\nx\n",
                   "From " + kSep + ">>From me\n" + kDate + "\nx\n\n"},
        RecordCase{"the message bytes pass unchanged", kDate + "\n\xff\xfe\x00\x01\n\x80 caf\xc3\xa9\n"s,
                   "From " + kSep + kDate + "\n\xff\xfe\x00\x01\n\x80 caf\xc3\xa9\n\n"s}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the row name becomes an underscore, as in no_From_line.
        std::string n;
        for (char c : std::string(info.param.name))
            n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

// The separator line of mail without a usable date carries the current local time.
TEST(RecordDate, NowWhereTheMessageGivesNone) {
    // Without a usable Date the separator carries the local time of the conversion, so the clock
    // is read before and after and any second in between is accepted. The sender and everything
    // after the separator must still match exactly. A message that is only an envelope line loses
    // it, which leaves an empty header and body.
    struct Case {
        std::string message, sender, rest;
    } cases[] = {
        {"From: Ann <ann>\nSubject: hi\n\nhello\n", "ann", "From: Ann <ann>\nSubject: hi\n\nhello\n\n"},
        {"From: <a>\nDate: not a date at all\n\nx\n", "a", "From: <a>\nDate: not a date at all\n\nx\n\n"},
        {"From: <a>\nDate:\n\nx\n", "a", "From: <a>\nDate:\n\nx\n\n"},
        // A message of only its envelope line becomes empty.
        {"From MAILER-DAEMON Fri Apr 06 16:46:09 2001\n", "", "\n\n\n"},
        {"From MAILER-DAEMON", "", "\n\n\n"},
    };
    for (const Case& c : cases) {
        const std::time_t before = std::time(nullptr);
        const std::string rec = RecordOf(c.message);
        const std::time_t after = std::time(nullptr);
        // nl ends the separator line; the time text lies between the blank after the sender and
        // nl.
        const size_t nl = rec.find('\n');
        const std::string head = "From " + c.sender + " ";
        ASSERT_EQ(rec.compare(0, head.size(), head), 0) << rec;
        EXPECT_TRUE(IsNowAscTime(rec.substr(head.size(), nl - head.size()), before, after)) << rec;
        EXPECT_EQ(rec.substr(nl + 1), c.rest);
    }
}

// Files that hold no usable message.
TEST(MessageFile, BadInputHasItsOutcomeAndTheRunGoesOn) {
    // Each row is a bad file converted before a good one: the good record must end the mbox with
    // Done called, and whatever comes before it is the bad file's outcome. The count line caps the
    // message: 5 over abcdefgh keeps abcde, 100 over a shorter rest keeps all of it, and bytes
    // past the count are never read.
    TempDir dir;
    const std::string good = Emlx("From: <g>\n" + kDate + "\ngood\n");
    const std::string goodRecord = "From g" + kSep + "From: <g>\n" + kDate + "\ngood\n\n";
    struct Case {
        const char* name;
        std::string bytes;   // nullptr-like: "<missing>" for no file
        std::string record;  // the record it gives; "" for none; "<now>" for a date-less empty record
    } cases[] = {
        {"empty", "", ""},
        {"no LF", "123", ""},
        {"only the count line", "12\n", ""},
        {"count line without a number", "abc\nFrom: <x>\n", "<empty>"},
        {"negative count", "-5\nFrom: <x>\n", "<empty>"},
        {"count larger than the file", "100\n" + kDate + "\nshort", "From " + kSep + kDate + "\nshort\n\n"},
        {"count smaller than the message", "5\nabcdefgh", "<abcde>"},
        {"trailing data is never read", Emlx(kDate + "\nx\n") + "<?xml trailing?>\nFrom: <z>\n",
         "From " + kSep + kDate + "\nx\n\n"},
        {"missing", "<missing>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index in cases gives each bad file its own name, from bad-0.emlx up; the
        // missing row writes nothing.
        const auto bad = dir / (std::string("bad-") + std::to_string(&c - cases) + ".emlx");
        if (c.bytes != "<missing>") WriteFile(bad, c.bytes);
        WriteFile(dir / "good.emlx", good);
        const RunResult run = Convert(dir, {bad, dir / "good.emlx"});
        EXPECT_EQ(run.done, 1);
        ASSERT_GE(run.mbox.size(), goodRecord.size());
        EXPECT_EQ(run.mbox.substr(run.mbox.size() - goodRecord.size()), goodRecord);
        const std::string first = run.mbox.substr(0, run.mbox.size() - goodRecord.size());
        // These two markers stand for date-less records. They are checked as a separator with an
        // empty sender, hence the two blanks after From, followed by exactly the tail text; the
        // time itself is not checked.
        if (c.record == "<empty>" || c.record == "<abcde>") {
            // The separator with the current date, an empty header and body.
            const std::string tail = c.record == "<empty>" ? "\n\n\n" : "abcde\n\n\n";
            ASSERT_EQ(first.compare(0, 6, "From  "), 0) << first;
            EXPECT_EQ(first.substr(first.find('\n') + 1), tail);
        } else {
            EXPECT_EQ(first, c.record);
        }
    }
}

TEST(MessageFile, AnUnreadableFileIsPassedOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files of any mode";
    TempDir dir;
    WriteFile(dir / "a.emlx", Emlx(kDate + "\na\n"));
    ::chmod((dir / "a.emlx").c_str(), 0);
    WriteFile(dir / "b.emlx", Emlx(kDate + "\nb\n"));
    const RunResult run = Convert(dir, {dir / "a.emlx", dir / "b.emlx"});
    EXPECT_EQ(run.mbox, "From " + kSep + kDate + "\nb\n\n");
}

TEST(MessageFile, AFolderIsPassedOver) {
    TempDir dir;
    // A folder with a message file's name is passed over the same way an unreadable file is.
    std::filesystem::create_directory(dir / "f.emlx");
    WriteFile(dir / "b.emlx", Emlx(kDate + "\nb\n"));
    EXPECT_EQ(Convert(dir, {dir / "f.emlx", dir / "b.emlx"}).mbox, "From " + kSep + kDate + "\nb\n\n");
}

// Joining continuation lines must stay linear: this header would take hours if
// every join moved the lines after it.
TEST(MessageFile, AHugeFoldedHeaderConverts) {
    // 200000 continuation lines, each a blank and w, must join into one Subject line with single
    // blanks. A join that moved the rest of the text each time would make this quadratic.
    std::string message = "Subject: start\n";
    for (int i = 0; i < 200000; ++i) message += " w\n";
    message += kDate + "\nbody\n";
    const std::string rec = RecordOf(message);
    std::string joined = "Subject: start";
    for (int i = 0; i < 200000; ++i) joined += " w";
    EXPECT_EQ(rec, "From " + kSep + joined + "\n" + kDate + "\nbody\n\n");
}

TEST(MessageFile, BinaryJunkGivesWellFormedRecords) {
    TempDir dir;
    std::vector<std::filesystem::path> files;
    // A fixed seed with this linear congruential step gives the same bytes on every run; unsigned
    // arithmetic wraps, which is well defined.
    unsigned state = 12345;
    for (int f = 0; f < 50; ++f) {
        // The count line f*37 runs from 0 to 1813, so the files cut their 2000 random bytes at
        // many lengths, including none at all.
        std::string bytes = std::to_string(f * 37) + "\n";
        for (int i = 0; i < 2000; ++i) {
            state = state * 1103515245 + 12345;
            const char alphabet[] = "From \n\r:<>\"=-+0123456789DateContent-Typemultipart/boundary=\x00\xff";
            // Subtracting 1 from sizeof leaves the literal's terminating NUL out of the choices,
            // while the NUL written inside the literal stays one of them.
            bytes += alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        files.push_back(dir / (std::to_string(f) + ".partial.emlx"));
        WriteFile(files.back(), bytes);
    }
    WriteFile(dir / "0.1.emlxpart", "part\n");
    // The part file goes in as an attachment. The checks are only that the run finishes and the
    // mbox keeps its invariants, whatever the junk holds.
    const RunResult run = Convert(dir, files, {dir / "0.1.emlxpart"});
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(CheckMboxInvariants(run.mbox), "");
}

}  // namespace

namespace {

// Quoting must find every line start wherever it falls in the body: lines of
// every length up to a few blocks put the candidates at every offset.
TEST(MessageFile, QuotingFindsEveryLineStart) {
    // For each filler length from 0 to 39 and each kind, the body gets a filler line and then a
    // kind line. A line gains one more > exactly when, after its leading > signs, it starts with
    // From and a blank: >>>From z becomes >>>>From z, while From, >From and xFrom a stay as they
    // are.
    const char* const kinds[] = {"From x", ">From y", ">>>From z", "F",       ">",
                                 "Fro",    "From",    ">From",     "xFrom a", ""};
    std::string body, expected;
    for (int len = 0; len < 40; ++len) {
        for (const char* kind : kinds) {
            const std::string filler(static_cast<size_t>(len), 'a');
            body += filler + "\n" + kind + "\n";
            const std::string k(kind);
            // A line of only > and an empty line have no other character, so npos marks them as
            // not quoted.
            const size_t gts = k.find_first_not_of('>');
            const bool quote = gts != std::string::npos && k.compare(gts, 5, "From ") == 0;
            expected += filler + "\n" + (quote ? ">" : "") + k + "\n";
        }
    }
    // The body's first line, From start, is quoted as well, and the record ends with the added
    // empty line.
    const std::string rec = RecordOf(kDate + "\nFrom start\n" + body);
    EXPECT_EQ(rec, "From " + kSep + kDate + "\n>From start\n" + expected + "\n");
}

}  // namespace
