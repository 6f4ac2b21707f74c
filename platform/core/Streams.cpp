#include "platform/core/Streams.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// A direct read grows its result by at most this much beyond what the file
// says it holds, so a huge count on a small file allocates little.
constexpr size_t kReadChunk = 1024 * 1024;

std::atomic<stream_test_hooks::ReadCall> readCall{nullptr};
std::atomic<stream_test_hooks::CloseCall> closeCall{nullptr};

ssize_t readRetry(int fd, char* p, size_t n) {
    const stream_test_hooks::ReadCall call = readCall.load(std::memory_order_acquire);
    for (;;) {
        ssize_t r = call ? call(fd, p, n) : ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

int closeFile(int fd) {
    const stream_test_hooks::CloseCall call = closeCall.load(std::memory_order_acquire);
    return call ? call(fd) : ::close(fd);
}

}  // namespace

// ---- BinaryStream ----

std::shared_ptr<BinaryStream> BinaryStream::OpenForReading(const std::string& path) {
    // O_NONBLOCK so that a FIFO given as input does not hang the open; anything
    // but a regular file is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    bool statOk = ::fstat(fd, &st) == 0;
    if (!statOk || !S_ISREG(st.st_mode)) {
        int e = !statOk ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = e;
        return nullptr;
    }
    // O_NONBLOCK is left on: it changes nothing for a regular file.
    return std::shared_ptr<BinaryStream>(new BinaryStream(fd));
}

BinaryStream::BinaryStream(int fd) : fd_(fd) {}

BinaryStream::~BinaryStream() { Close(); }

void BinaryStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.reset();
    bufLen_ = 0;
    bufPos_ = 0;
    atEnd_ = true;
}

bool BinaryStream::fill() {
    if (fd_ < 0 || atEnd_) return false;
    if (!buf_) buf_.reset(new char[kBufferSize]);
    bufPos_ = 0;
    ssize_t r = readRetry(fd_, buf_.get(), kBufferSize);
    if (r <= 0) {
        bufLen_ = 0;
        if (r < 0) failed(errno);
        atEnd_ = true;
        return false;
    }
    bufLen_ = static_cast<size_t>(r);
    return true;
}

String BinaryStream::Read(int64_t count) {
    String out;
    if (count <= 0 || fd_ < 0) return out;
    uint64_t want = static_cast<uint64_t>(count);

    // What the buffer holds first.
    size_t avail = bufLen_ - bufPos_;
    size_t take = static_cast<size_t>(std::min<uint64_t>(want, avail));
    if (take) out.assign(buf_.get() + bufPos_, take);
    bufPos_ += take;
    want -= take;
    if (want == 0 || atEnd_) return out;

    // A short rest goes through the buffer, so byte-wise reading stays cheap.
    if (want < kBufferSize) {
        while (want > 0 && fill()) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(want, bufLen_));
            out.append(buf_.get(), n);
            bufPos_ = n;
            want -= n;
        }
        return out;
    }

    // A long rest is read straight into the result, sized by what the file holds.
    uint64_t remainingInFile = 0;
    struct stat st;
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (::fstat(fd_, &st) == 0 && pos >= 0 && st.st_size > pos)
        remainingInFile = static_cast<uint64_t>(st.st_size - pos);
    while (want > 0) {
        uint64_t chunk = std::min<uint64_t>(want, std::max<uint64_t>(remainingInFile, kReadChunk));
        size_t old = out.size();
        out.resize(old + static_cast<size_t>(chunk));
        size_t got = 0;
        while (got < chunk) {
            ssize_t r = readRetry(fd_, out.data() + old + got, static_cast<size_t>(chunk - got));
            if (r < 0) failed(errno);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(old + got);
        want -= got;
        remainingInFile = remainingInFile > got ? remainingInFile - got : 0;
        if (got < chunk) {
            atEnd_ = true;
            break;
        }
    }
    if (out.capacity() - out.size() > kBufferSize) out.shrink_to_fit();
    return out;
}

// A read that fails ends the reading: what came before it is not the file.
void BinaryStream::failed(int error) {
    lastError_ = error ? error : EIO;
    atEnd_ = true;
}

bool BinaryStream::Eof() const {
    if (fd_ < 0) return true;
    if (bufPos_ < bufLen_) return false;
    if (atEnd_) return true;
    // The buffer is drained: at the end when the file position has reached its size.
    struct stat st;
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ::fstat(fd_, &st) != 0) return true;
    return pos >= st.st_size;
}

int64_t BinaryStream::Length() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

// ---- TextOutputStream ----

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const std::string& path) {
    // A file-size limit must make a write fail, not kill the process.
    static std::once_flag ignoreXfsz;
    std::call_once(ignoreXfsz, [] { ::signal(SIGXFSZ, SIG_IGN); });
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::shared_ptr<TextOutputStream>(new TextOutputStream(fd));
}

TextOutputStream::TextOutputStream(int fd) : fd_(fd) {}

TextOutputStream::~TextOutputStream() { Close(); }

namespace {
// Records gathered before a write; large enough to make system calls rare, small
// enough to stay out of the memory bound.
constexpr size_t kPendingLimit = 256 * 1024;
}  // namespace

bool TextOutputStream::Close() {
    if (fd_ < 0) return true;
    const bool flushed = Flush();
    // The descriptor is released even when close fails: closing it again could
    // close a file another thread has opened since.
    return closeFile(std::exchange(fd_, -1)) == 0 && flushed;
}

bool TextOutputStream::writeOut(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t r = ::write(fd_, data + done, size - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // Cut off the part that did get out, and go back there so a later write
            // does not leave a hole.
            int saved = errno;
            while (::ftruncate(fd_, static_cast<off_t>(written_)) != 0 && errno == EINTR) {}
            ::lseek(fd_, static_cast<off_t>(written_), SEEK_SET);
            errno = r < 0 ? saved : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    written_ += static_cast<int64_t>(done);
    return true;
}

bool TextOutputStream::Flush() {
    if (fd_ < 0) return pending_.empty();
    if (pending_.empty()) return true;
    bool ok = writeOut(pending_.data(), pending_.size());
    if (!ok) {
        // Keep every record that fits: write them one by one up to the first that
        // does not, as if each had gone out on its own.
        size_t start = 0;
        for (size_t end : pendingEnds_) {
            if (!writeOut(pending_.data() + start, end - start)) break;
            start = end;
        }
    }
    pending_.clear();
    pendingEnds_.clear();
    if (pending_.capacity() > 2 * kPendingLimit) pending_.shrink_to_fit();
    return ok;
}

bool TextOutputStream::Write(const String& text) {
    if (fd_ < 0) return false;
    if (pending_.size() + text.size() > kPendingLimit && !Flush()) return false;
    if (text.size() >= kPendingLimit) return writeOut(text.data(), text.size());
    pending_ += text;
    pendingEnds_.push_back(pending_.size());
    return true;
}

namespace stream_test_hooks {
void SetReadCall(ReadCall call) { readCall.store(call, std::memory_order_release); }
void SetCloseCall(CloseCall call) { closeCall.store(call, std::memory_order_release); }
}  // namespace stream_test_hooks
