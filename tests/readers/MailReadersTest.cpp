// Real mail readers open the converted mbox and find every message in it:
// dovecot's IMAP server on an mbox store, Python's mailbox module and GNU
// mailutils. A reader that is not installed or cannot run here is skipped with
// the reason, never passed.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>

#include "engine/EngineTestSupport.h"

namespace fs = std::filesystem;
using testsupport::Fixture;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

struct Output {
    int status = -1;
    std::string text;  // standard output and standard error
};

Output Run(const std::string& command) {
    Output out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.text.append(buf, n);
    out.status = ::pclose(pipe);
    return out;
}

bool OnPath(const std::string& program) { return Run("command -v " + program).status == 0; }

// What a reader made of an mbox: the messages it counts, or why it could not run.
struct Reading {
    std::string skip;  // non-empty: the reader cannot run here
    long messages = -1;
    std::string detail;  // the reader's own words, for the failure message
};

Reading Skip(std::string why) { return {std::move(why), -1, ""}; }

long FirstNumberAfter(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? std::stol(m[1]) : -1;
}

// dovecot's imap program, logged in as the mail user without a server, on an mbox
// store in a throwaway home. As root it drops to "nobody", who must own the store.
Reading Dovecot(const fs::path& mbox, const TempDir& dir) {
    const std::string imap = "/usr/lib/dovecot/imap";
    if (::access(imap.c_str(), X_OK) != 0)
        return Skip("dovecot's imap is not installed (Debian dovecot-imapd)");
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    std::string user = "ornitrel";
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return Skip("dovecot refuses root, and there is no user \"nobody\" to run it as");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        user = "nobody";
    }
    const fs::path home = dir / "dovecot-home";
    fs::create_directories(home / "mail");
    fs::copy_file(mbox, home / "mail" / "box");
    WriteFile(dir / "dovecot.conf",
              "mail_location = mbox:" + (home / "mail").string() +
                  ":INBOX=" + (home / "mail/inbox").string() + "\nmail_uid = " + std::to_string(uid) +
                  "\nmail_gid = " + std::to_string(gid) +
                  "\nfirst_valid_uid = 1\nfirst_valid_gid = 1\nbase_dir = " + (dir / "dovecot-run").string() +
                  "\nlog_path = /dev/stderr\nssl = no\n");
    WriteFile(dir / "imap-commands", "a EXAMINE box\r\nb LOGOUT\r\n");
    ::chmod(dir.path().c_str(), 0755);
    for (const fs::path& p : {home, home / "mail", home / "mail" / "box"})
        if (::chown(p.c_str(), uid, gid) != 0) return Skip("cannot hand the mail store to the mail user");
    // The commands come through a pipe: imap polls its input and cannot poll a file.
    const Output out = Run("cat " + (dir / "imap-commands").string() + " | HOME=" + home.string() +
                           " USER=" + user + " " + imap + " -c " + (dir / "dovecot.conf").string());
    if (out.text.find("Couldn't drop privileges") != std::string::npos)
        return Skip("dovecot cannot run as the mail user here: " + out.text);
    if (out.text.find("\na OK") == std::string::npos) return {"", -1, out.text};
    return {"", FirstNumberAfter(out.text, std::regex(R"(\* (\d+) EXISTS)")), out.text};
}

// Python's mailbox.mbox; a message whose header the email parser could not find
// (it took the header for body) is not counted.
Reading PythonMailbox(const fs::path& mbox, const TempDir& dir) {
    if (!OnPath("python3")) return Skip("python3 is not installed");
    WriteFile(dir / "count.py",
              "import mailbox, sys\n"
              "box = mailbox.mbox(sys.argv[1], create=False)\n"
              "print('messages', sum(1 for m in box if m.keys()), 'of', len(box))\n");
    const Output out = Run("python3 " + (dir / "count.py").string() + " " + mbox.string());
    return {"", FirstNumberAfter(out.text, std::regex(R"(messages (\d+) of (\d+))")), out.text};
}

// GNU mailutils' messages -q prints the number of messages alone.
Reading Mailutils(const fs::path& mbox, const TempDir&) {
    if (!OnPath("messages")) return Skip("mailutils' messages is not installed (Debian mailutils)");
    const Output out = Run("messages -q " + mbox.string());
    return {"", FirstNumberAfter(out.text, std::regex(R"(^\s*(\d+)\s*$)")), out.text};
}

// The message files of one set, put into dir; gives the paths, attachments last.
using InputSet = std::function<std::vector<fs::path>(const TempDir& dir)>;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> OurFixtures(const TempDir&) {
    std::vector<fs::path> files = FilesIn(Fixture("save"));
    std::erase_if(files, [](const fs::path& p) { return p.extension() == ".mbox"; });
    for (const fs::path& p : FilesIn(Fixture("readers"))) files.push_back(p);
    return files;
}

InputSet Corpus(const std::string& arguments) {
    return [arguments](const TempDir& dir) {
        const fs::path folder = dir / "corpus";
        const Output out = Run(std::string(ORNITREL_MAKE_CORPUS) + " " + folder.string() + " " + arguments);
        EXPECT_EQ(out.status, 0) << out.text;
        return FilesIn(folder);
    };
}

struct ReaderCase {
    std::string name;
    InputSet input;
    std::function<Reading(const fs::path&, const TempDir&)> reader;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class MailReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(MailReaders, CountOneMessagePerRecord) {
    TempDir dir;
    std::vector<fs::path> messages, attachments;
    for (const fs::path& p : GetParam().input(dir))
        (p.extension() == ".emlxpart" ? attachments : messages).push_back(p);
    ASSERT_FALSE(messages.empty());
    const enginetest::RunResult run = enginetest::Convert(dir, messages, attachments);
    ASSERT_EQ(run.done, 1);
    ASSERT_EQ(testsupport::CheckMboxInvariants(run.mbox), "");
    const fs::path mbox = dir / "converted.mbox";
    WriteFile(mbox, run.mbox);

    const Reading reading = GetParam().reader(mbox, dir);
    if (!reading.skip.empty()) GTEST_SKIP() << reading.skip;
    EXPECT_EQ(reading.messages, static_cast<long>(messages.size())) << reading.detail;
}

// Every reader on every set: our fixtures (senders with comments or without an
// address, envelope lines, CR LF mail, a quoted boundary holding "boundary="), a
// corpus of those shapes with partial messages, and a plain corpus.
std::vector<ReaderCase> Cases() {
    const std::pair<const char*, InputSet> sets[] = {
        {"fixtures", OurFixtures},
        {"shapes", Corpus("72 --mix shapes --partial 25 --seed 7")},
        {"plain", Corpus("40 --mix small --partial 10 --seed 3")},
    };
    const std::pair<const char*, std::function<Reading(const fs::path&, const TempDir&)>> readers[] = {
        {"dovecot", Dovecot}, {"python_mailbox", PythonMailbox}, {"mailutils", Mailutils}};
    std::vector<ReaderCase> cases;
    for (const auto& [setName, set] : sets)
        for (const auto& [readerName, reader] : readers)
            cases.push_back({std::string(readerName) + "_" + setName, set, reader});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Readers, MailReaders, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Python's email parser finds each attachment put back whole in its own part,
// and the text part without it.
struct PartsCase {
    const char* name;
    const char* message;  // fixture, with the attachment file "<stem>.2.emlxpart"
    const char* parts;    // each leaf part: its type and decoded payload
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class MailReadersParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(MailReadersParts, PythonEmailFindsTheAttachmentInItsOwnPart) {
    if (!OnPath("python3")) GTEST_SKIP() << "python3 is not installed";
    const PartsCase& c = GetParam();
    TempDir dir;
    const fs::path message = Fixture("readers") / (std::string(c.message) + ".partial.emlx");
    const enginetest::RunResult run =
        enginetest::Convert(dir, {message}, {Fixture("readers") / (std::string(c.message) + ".2.emlxpart")});
    WriteFile(dir / "converted.mbox", run.mbox);
    WriteFile(dir / "parts.py",
              "import mailbox, sys\n"
              "for message in mailbox.mbox(sys.argv[1], create=False):\n"
              "    for part in message.walk():\n"
              "        if not part.is_multipart():\n"
              "            print(part.get_content_type(), part.get_payload(decode=True))\n");
    const Output out =
        ::Run("python3 " + (dir / "parts.py").string() + " " + (dir / "converted.mbox").string());
    EXPECT_EQ(out.text, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Readers, MailReadersParts,
                         ::testing::Values(
                             // A nested boundary that begins with the outer one ("B_alt" under "B"), and
                             // text lines that hold the outer one.
                             PartsCase{"NestedBoundary", "10",
                                       "text/plain b'hello\\n--Bob wrote:\\nsee x--B y'\n"
                                       "application/octet-stream b'ABC'\n"},
                             // The boundary parameter folded onto a line of its own that holds a colon.
                             PartsCase{"FoldedBoundaryWithAColon", "11",
                                       "text/plain b'see the file'\n"
                                       "application/octet-stream b'ABC'\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
