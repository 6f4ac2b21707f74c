#include "platform/gui/MemoryBlock.h"

#include <cstring>
#include <stdexcept>

// At least one byte, so that Ptr is never null.
MemoryBlock::MemoryBlock(int64_t size)
    : size_(size < 0 ? 0 : size), data_(new uint8_t[size_ > 0 ? size_ : 1]()) {}

void MemoryBlock::check(int64_t offset, int64_t length) const {
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        throw std::out_of_range("MemoryBlock access outside the block");
}

uint8_t MemoryBlock::Byte(int64_t offset) const {
    check(offset, 1);
    return data_[offset];
}

void MemoryBlock::SetByte(int64_t offset, uint8_t value) {
    check(offset, 1);
    data_[offset] = value;
}

namespace {
template <class T>
T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace

int16_t MemoryBlock::Int16Value(int64_t offset) const {
    check(offset, 2);
    return load<int16_t>(data_.get() + offset);
}

void MemoryBlock::SetInt16Value(int64_t offset, int16_t value) {
    check(offset, 2);
    std::memcpy(data_.get() + offset, &value, 2);
}

uint16_t MemoryBlock::UInt16Value(int64_t offset) const {
    check(offset, 2);
    return load<uint16_t>(data_.get() + offset);
}

void MemoryBlock::SetUInt16Value(int64_t offset, uint16_t value) {
    check(offset, 2);
    std::memcpy(data_.get() + offset, &value, 2);
}

int32_t MemoryBlock::Int32Value(int64_t offset) const {
    check(offset, 4);
    return load<int32_t>(data_.get() + offset);
}

void MemoryBlock::SetInt32Value(int64_t offset, int32_t value) {
    check(offset, 4);
    std::memcpy(data_.get() + offset, &value, 4);
}

String MemoryBlock::StringValue(int64_t offset, int64_t length) const {
    check(offset, length);
    return String(reinterpret_cast<const char*>(data_.get() + offset), static_cast<size_t>(length));
}

void MemoryBlock::SetStringValue(int64_t offset, const String& value) {
    check(offset, static_cast<int64_t>(value.size()));
    std::memcpy(data_.get() + offset, value.data(), value.size());
}
