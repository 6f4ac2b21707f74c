#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Streams.h"
#include "support/StreamFaults.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

// Byte by byte across several buffer fills, as the count line is read: every byte
// arrives, and the end shows right after the last one, not one read later.
TEST(BinaryStream, ByteWiseReadingAndEof) {
    TempDir dir;
    for (size_t size : {size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200000)}) {
        const std::string content = Pattern(size);
        WriteFile(dir / "f", content);
        auto s = BinaryStream::OpenForReading((dir / "f").string());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Length(), static_cast<int64_t>(size));
        std::string got;
        while (!s->Eof()) {
            std::string b = s->Read(1);
            ASSERT_EQ(b.size(), 1u) << "at " << got.size() << " of " << size;
            got += b;
        }
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(got == content) << size;
        EXPECT_EQ(s->Read(1), "");
        EXPECT_TRUE(s->Eof());
    }
}

TEST(BinaryStream, LongReadAfterBufferedBytes) {
    TempDir dir;
    const std::string content = Pattern(300000);
    WriteFile(dir / "f", content);
    auto s = BinaryStream::OpenForReading((dir / "f").string());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Read(0), "");
    EXPECT_EQ(s->Read(-5), "");
    EXPECT_EQ(s->Read(3), content.substr(0, 3));
    // Drains the buffer, then reads the rest directly.
    std::string mid = s->Read(200000);
    EXPECT_TRUE(mid == content.substr(3, 200000));
    EXPECT_FALSE(s->Eof());
    std::string rest = s->Read(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(rest == content.substr(200003));
    EXPECT_TRUE(s->Eof());
}

// A count far beyond the file (a lying count line) gives what is there, without
// making room for the count.
TEST(BinaryStream, HugeCountOnSmallFile) {
    TempDir dir;
    WriteFile(dir / "f", "12\nabcdefg");
    for (int64_t count :
         {int64_t(std::numeric_limits<int32_t>::max()), std::numeric_limits<int64_t>::max()}) {
        auto s = BinaryStream::OpenForReading((dir / "f").string());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Read(3), "12\n");
        std::string rest = s->Read(count);
        EXPECT_EQ(rest, "abcdefg");
        EXPECT_LT(rest.capacity(), size_t(1) << 20);
        EXPECT_TRUE(s->Eof());
    }
}

// A read that fails is not the end of the file: the stream says so, gives the
// bytes before it and reads nothing more, byte by byte, through the buffer or
// straight. The end of a file is no error.
TEST(BinaryStream, AFailedReadIsAnErrorNotTheEnd) {
    TempDir dir;
    const std::string content = Pattern(300000);
    WriteFile(dir / "f", content);
    const struct {
        const char* name;
        int64_t goodBytes;
        int64_t count;  // one read of this many bytes; 1 reads byte by byte
    } cases[] = {{"byte by byte", 70000, 1}, {"buffered", 1000, 5000}, {"straight", 150000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FailingReads failing("f", c.goodBytes);
        auto s = BinaryStream::OpenForReading((dir / "f").string());
        ASSERT_TRUE(s);
        std::string got;
        while (!s->Eof() && got.size() < content.size()) got += s->Read(c.count);
        EXPECT_EQ(s->LastErrorCode(), EIO);
        EXPECT_TRUE(got == content.substr(0, static_cast<size_t>(c.goodBytes)));
        EXPECT_EQ(s->Read(1), "");
    }
    auto s = BinaryStream::OpenForReading((dir / "f").string());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Read(400000).size(), content.size());
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->LastErrorCode(), 0);
}

TEST(BinaryStream, EmptyFileAndClose) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    auto s = BinaryStream::OpenForReading((dir / "empty").string());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->Read(1), "");
    EXPECT_EQ(s->Length(), 0);

    WriteFile(dir / "f", "abc");
    auto t = BinaryStream::OpenForReading((dir / "f").string());
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->Eof());
    t->Close();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->Read(1), "");
}

TEST(BinaryStream, RefusesWhatCannotBeRead) {
    TempDir dir;
    EXPECT_FALSE(BinaryStream::OpenForReading((dir / "missing").string()));
    EXPECT_FALSE(BinaryStream::OpenForReading(dir.path().string()));
    // A FIFO would block the open (and then the reads) for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(BinaryStream::OpenForReading((dir / "fifo").string()));
    EXPECT_FALSE(BinaryStream::OpenForReading("/dev/zero"));
}

TEST(BinaryStream, RefusesUnreadableFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000";
    TempDir dir;
    WriteFile(dir / "secret", "x");
    ASSERT_EQ(::chmod((dir / "secret").c_str(), 0), 0);
    EXPECT_FALSE(BinaryStream::OpenForReading((dir / "secret").string()));
}

TEST(TextOutputStream, WritesBytesUnchangedAndTruncatesOnCreate) {
    TempDir dir;
    WriteFile(dir / "mbox", "old contents that must go");
    auto out = TextOutputStream::Create((dir / "mbox").string());
    ASSERT_TRUE(out);
    const std::string binary("a\0b\r\n\xff", 6);
    EXPECT_TRUE(out->Write("From x\n"));
    EXPECT_TRUE(out->Write(""));
    EXPECT_TRUE(out->Write(binary));
    EXPECT_TRUE(out->Flush());
    EXPECT_EQ(out->BytesWritten(), 13);
    out->Close();
    EXPECT_FALSE(out->Write("late"));
    EXPECT_EQ(ReadFile(dir / "mbox"), "From x\n" + binary);

    struct stat st;
    ASSERT_EQ(::stat((dir / "mbox").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0644u & ~0022u);

    EXPECT_FALSE(TextOutputStream::Create((dir / "no" / "such").string()));
    EXPECT_FALSE(TextOutputStream::Create(dir.path().string()));
}

// Closing is the last write: a close that fails, or a flush before it, is
// reported. The descriptor goes with the first close, whatever its result, and is
// never closed again.
TEST(TextOutputStream, CloseReportsFailure) {
    TempDir dir;
    {
        testsupport::FailingClose failing("mbox");
        auto out = TextOutputStream::Create((dir / "mbox").string());
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->Write("From x\n\n"));
        EXPECT_FALSE(out->Close());
        EXPECT_TRUE(out->Close());
        EXPECT_FALSE(out->Write("late"));
        out.reset();
        EXPECT_EQ(failing.Closes(), 1);
    }
    EXPECT_EQ(ReadFile(dir / "mbox"), "From x\n\n");

    auto full = TextOutputStream::Create("/dev/full");
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_TRUE(full->Write("From x\n"));  // gathered
    EXPECT_FALSE(full->Close());
}

TEST(TextOutputStream, FailedWriteOnFullDevice) {
    auto out = TextOutputStream::Create("/dev/full");
    if (!out) GTEST_SKIP() << "no /dev/full";
    EXPECT_TRUE(out->Write("From x\n"));  // gathered
    EXPECT_FALSE(out->Flush());
    EXPECT_EQ(out->BytesWritten(), 0);
    // A record too large to gather goes out at once and fails at once.
    EXPECT_FALSE(out->Write(std::string(1 << 20, 'x')));
}

// The real case: a file-size limit stops a record half-way. The process must not
// die of SIGXFSZ, the write must report failure, the file must lose the part of
// the record that got out, and a later write must follow the last whole one.
TEST(TextOutputStream, FileSizeLimitCutsBackToLastWholeWrite) {
    TempDir dir;
    const std::string path = (dir / "mbox").string();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit lim = {100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(10);
        auto out = TextOutputStream::Create(path);
        if (!out) ::_exit(11);
        // Records are gathered: the limit shows when they go out, and only the
        // records that fit whole stay.
        if (!out->Write(std::string(60, 'A'))) ::_exit(12);
        if (!out->Write(std::string(60, 'B'))) ::_exit(13);
        if (out->Flush()) ::_exit(17);
        if (out->BytesWritten() != 60) ::_exit(14);
        if (!out->Write(std::string(30, 'C')) || !out->Flush()) ::_exit(15);
        if (out->BytesWritten() != 90) ::_exit(16);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(dir / "mbox"), std::string(60, 'A') + std::string(30, 'C'));
}

}  // namespace
