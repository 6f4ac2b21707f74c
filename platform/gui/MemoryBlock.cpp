/*
 * Implements the block's storage and its checked access. Blocks of at most kInlineSize bytes use
 * the object's own array, larger ones a heap array, and Ptr returns whichever is in use; each
 * accessor checks its exact span first, then copies with memcpy.
 */
#include "platform/gui/MemoryBlock.h"

#include <cstring>
#include <stdexcept>

MemoryBlock::MemoryBlock(int64_t size)
    : size_(size < 0 ? 0 : size), heap_(size_ > kInlineSize ? new uint8_t[size_]() : nullptr) {
    if (!heap_) std::memset(inline_, 0, static_cast<size_t>(size_));
}

void MemoryBlock::check(int64_t offset, int64_t length) const {
    // Comparing length with size_ - offset cannot overflow; with size 10, offset 8 and length 4,
    // the test 4 > 2 throws.
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        throw std::out_of_range("MemoryBlock access outside the block");
}

uint8_t MemoryBlock::Byte(int64_t offset) const {
    check(offset, 1);
    return Ptr()[offset];
}

void MemoryBlock::SetByte(int64_t offset, uint8_t value) {
    check(offset, 1);
    Ptr()[offset] = value;
}

namespace {
template <class T>
T load(const uint8_t* p) {
    // memcpy lets a value start at any offset, aligned or not.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace

int16_t MemoryBlock::Int16Value(int64_t offset) const {
    check(offset, 2);
    return load<int16_t>(Ptr() + offset);
}

void MemoryBlock::SetInt16Value(int64_t offset, int16_t value) {
    check(offset, 2);
    std::memcpy(Ptr() + offset, &value, 2);
}

uint16_t MemoryBlock::UInt16Value(int64_t offset) const {
    check(offset, 2);
    return load<uint16_t>(Ptr() + offset);
}

void MemoryBlock::SetUInt16Value(int64_t offset, uint16_t value) {
    check(offset, 2);
    std::memcpy(Ptr() + offset, &value, 2);
}

int32_t MemoryBlock::Int32Value(int64_t offset) const {
    check(offset, 4);
    return load<int32_t>(Ptr() + offset);
}

void MemoryBlock::SetInt32Value(int64_t offset, int32_t value) {
    check(offset, 4);
    std::memcpy(Ptr() + offset, &value, 4);
}

String MemoryBlock::StringValue(int64_t offset, int64_t length) const {
    check(offset, length);
    return String(reinterpret_cast<const char*>(Ptr() + offset), static_cast<size_t>(length));
}

void MemoryBlock::SetStringValue(int64_t offset, const String& value) {
    check(offset, static_cast<int64_t>(value.size()));
    std::memcpy(Ptr() + offset, value.data(), value.size());
}
