#pragma once
// A block of raw bytes of fixed size, zeroed when made. Multi-byte values are read
// and written in the processor's native byte order, as system calls expect them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Text.h"

class MemoryBlock {
public:
    // A negative size counts as 0.
    explicit MemoryBlock(int64_t size);

    int64_t Size() const { return size_; }
    // The block's address, for handing it to a system call.
    uint8_t* Ptr() { return heap_ ? heap_.get() : inline_; }
    const uint8_t* Ptr() const { return heap_ ? heap_.get() : inline_; }

    // Access outside the block raises std::out_of_range.
    uint8_t Byte(int64_t offset) const;
    void SetByte(int64_t offset, uint8_t value);
    int16_t Int16Value(int64_t offset) const;
    void SetInt16Value(int64_t offset, int16_t value);
    uint16_t UInt16Value(int64_t offset) const;
    void SetUInt16Value(int64_t offset, uint16_t value);
    int32_t Int32Value(int64_t offset) const;
    void SetInt32Value(int64_t offset, int32_t value);
    // length bytes from offset, and the bytes of value written at offset.
    String StringValue(int64_t offset, int64_t length) const;
    void SetStringValue(int64_t offset, const String& value);

    // Blocks up to this size (an FSRef's) keep their bytes in the object itself:
    // a system call's records are made by the handful for every file of a list.
    static constexpr int64_t kInlineSize = 80;

private:
    void check(int64_t offset, int64_t length) const;
    int64_t size_;
    std::unique_ptr<uint8_t[]> heap_;         // larger blocks only
    alignas(8) uint8_t inline_[kInlineSize];  // its first Size() bytes are zeroed
};

using MemoryBlockPtr = std::shared_ptr<MemoryBlock>;
