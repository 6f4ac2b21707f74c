#pragma once
// Reads and closes that fail as on a failing disk or a network file system, put
// in place of the system's through the streams' test hooks while an object lives.
// A file is known by its name (the last part of its path); every other file is
// read and closed as usual.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/core/Streams.h"

namespace testsupport {

// The name of the file open on fd.
inline std::string NameOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0) return {};
    const std::string p(path, static_cast<size_t>(n));
    return p.substr(p.rfind('/') + 1);
}

// Reads of the file named name fail with EIO once its first goodBytes bytes are
// read: the bytes before come, the read after them fails, as at a bad sector.
class FailingReads {
public:
    FailingReads(std::string name, int64_t goodBytes) {
        target() = std::move(name);
        good() = goodBytes;
        stream_test_hooks::SetReadCall(&Read);
    }
    ~FailingReads() { stream_test_hooks::SetReadCall(nullptr); }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

private:
    static std::string& target() {
        static std::string name;
        return name;
    }
    static int64_t& good() {
        static int64_t bytes = 0;
        return bytes;
    }
    static ssize_t Read(int fd, void* buffer, size_t count) {
        if (NameOf(fd) != target()) return ::read(fd, buffer, count);
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || at >= good()) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, std::min<size_t>(count, static_cast<size_t>(good() - at)));
    }
};

// Closing the file named name gives up its descriptor and then fails with EIO, as
// a network file system or a quota reports there a write it could not complete.
class FailingClose {
public:
    explicit FailingClose(std::string name) {
        target() = std::move(name);
        closes() = 0;
        stream_test_hooks::SetCloseCall(&Close);
    }
    ~FailingClose() { stream_test_hooks::SetCloseCall(nullptr); }
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;
    // How often the file was closed.
    int Closes() const { return closes(); }

private:
    static std::string& target() {
        static std::string name;
        return name;
    }
    static std::atomic<int>& closes() {
        static std::atomic<int> n{0};
        return n;
    }
    static int Close(int fd) {
        const bool fails = NameOf(fd) == target();
        const int result = ::close(fd);
        if (!fails) return result;
        ++closes();
        errno = EIO;
        return -1;
    }
};

}  // namespace testsupport
