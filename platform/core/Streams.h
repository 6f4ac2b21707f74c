#pragma once
// Binary input and text output streams on files. A stream closes when its last
// owner lets it go.
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/core/Text.h"

// A read-only stream over a file, buffered so that reading a line byte by byte
// makes no system call per byte.
class BinaryStream {
public:
    // Opens path for reading; nullptr when it cannot be opened (missing, unreadable,
    // a folder).
    static std::shared_ptr<BinaryStream> OpenForReading(const std::string& path);
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    // Up to count bytes from the current position, fewer when the file ends first
    // or a read fails; "" for a count of 0 or less.
    String Read(int64_t count);
    // The framework's EOF (the C library owns that name as a macro): true when the
    // position is at the end of the file, when the stream is closed, and also after
    // a failed read. LastErrorCode tells a failed read from the end.
    bool Eof() const;
    // 0 until a read fails, so 0 at a true end of the file; after a failed read, its
    // error number: the bytes read are then not the file's. Nothing more is read
    // after it.
    int LastErrorCode() const { return lastError_; }
    // The file's length in bytes.
    int64_t Length() const;
    void Close();

private:
    explicit BinaryStream(int fd);
    bool fill();  // refills the buffer; false at the end or on error
    void failed(int error);
    int fd_ = -1;
    int lastError_ = 0;
    // Left uninitialised: zero-filling it for every file costs more than the read.
    std::unique_ptr<char[]> buf_;
    size_t bufLen_ = 0;
    size_t bufPos_ = 0;
    bool atEnd_ = false;
};

// The open output file that records are appended to. Each Write is one whole
// record: records are gathered and go out in large writes (one system call per
// record costs more than the conversion), and the file never holds part of one.
// When a write fails, the file is cut back to the end of the last record that
// got out whole, and the records after it are dropped.
class TextOutputStream {
public:
    // Creates (or empties) the file at path; nullptr when that fails. Also makes
    // the process ignore SIGXFSZ, so a file-size limit is a failed write.
    static std::shared_ptr<TextOutputStream> Create(const std::string& path);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Appends text; false when it, or a record gathered before it, could not be
    // written whole.
    bool Write(const String& text);
    // Writes out what is gathered; false when a record could not be written whole.
    bool Flush();
    // Bytes of whole records in the file.
    int64_t BytesWritten() const { return written_; }
    // Flushes and closes: the file's last write. False when a record could not be
    // written whole or the close failed (a network file system or a quota may
    // only report there a write it could not complete). The descriptor is given
    // up either way, so closing again does nothing.
    bool Close();

private:
    explicit TextOutputStream(int fd);
    bool writeOut(const char* data, size_t size);  // one record or batch; cuts back on failure
    int fd_ = -1;
    int64_t written_ = 0;
    String pending_;                   // whole records not yet written
    std::vector<size_t> pendingEnds_;  // where each of them ends in pending_
};

// Tests put their own read and close in place of the system's, to make a read or
// a close fail as a failing disk or a network file system does; the program never
// does. nullptr gives the system's own back.
namespace stream_test_hooks {
using ReadCall = ssize_t (*)(int fd, void* buffer, size_t count);
using CloseCall = int (*)(int fd);
void SetReadCall(ReadCall call);
void SetCloseCall(CloseCall call);
}  // namespace stream_test_hooks
