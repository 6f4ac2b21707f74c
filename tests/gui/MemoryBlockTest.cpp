// Memory blocks and the conversions made for Mac system calls.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/gui/MacStrings.h"
#include "platform/gui/MemoryBlock.h"

TEST(MemoryBlock, ValuesInNativeOrderAtTheirOffsets) {
    // A new block is zeroed.
    MemoryBlock mb(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mb.Byte(i), 0) << "zeroed";
    mb.SetInt16Value(0, -2);
    mb.SetUInt16Value(2, 0xBEEF);
    mb.SetInt32Value(4, -123456789);
    int16_t a;
    uint16_t b;
    int32_t c;
    // Copying the raw bytes out shows that each value is stored in native order at exactly its
    // offset, without padding.
    std::memcpy(&a, mb.Ptr(), 2);
    std::memcpy(&b, mb.Ptr() + 2, 2);
    std::memcpy(&c, mb.Ptr() + 4, 4);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0xBEEF);
    EXPECT_EQ(c, -123456789);
    EXPECT_EQ(mb.Int16Value(0), -2);
    EXPECT_EQ(mb.UInt16Value(2), 0xBEEF);
    EXPECT_EQ(mb.Int32Value(4), -123456789);
    // Read as signed, the same two bytes give 48879 - 65536 = -16657.
    EXPECT_EQ(mb.Int16Value(2), static_cast<int16_t>(0xBEEF));
    // The string takes bytes 1 and 2 only, with no length or terminator, since reading 2 bytes
    // from 1 gives it back.
    mb.SetStringValue(1, "xy");
    EXPECT_EQ(mb.StringValue(1, 2), "xy");
}

TEST(MemoryBlock, AccessOutsideTheBlockIsRefused) {
    MemoryBlock mb(4);
    // In 4 bytes, an Int32 at 1 and an Int16 at 3 each need one byte past the end, as does "abc"
    // at 2; a negative offset or length is also refused, while an Int32 at 0 fits exactly.
    EXPECT_THROW(mb.Int32Value(1), std::out_of_range);
    EXPECT_THROW(mb.SetInt16Value(3, 1), std::out_of_range);
    EXPECT_THROW(mb.Byte(-1), std::out_of_range);
    EXPECT_THROW(mb.SetStringValue(2, "abc"), std::out_of_range);
    EXPECT_THROW(mb.StringValue(0, -1), std::out_of_range);
    EXPECT_NO_THROW(mb.Int32Value(0));

    // A negative size gives an empty block that still has a pointer, and a read of zero bytes at 0
    // is allowed.
    MemoryBlock empty(-5);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_NE(empty.Ptr(), nullptr);
    EXPECT_EQ(empty.StringValue(0, 0), "");
}

// Small blocks keep their bytes in the object, larger ones apart: either way
// every byte is zeroed and usable, and none beyond the end.
TEST(MemoryBlock, EveryByteOfSmallAndLargeBlocks) {
    // The sizes lie on both sides of kInlineSize, so both kinds of storage are tested.
    const int64_t inl = MemoryBlock::kInlineSize;
    for (int64_t size : {int64_t{0}, int64_t{1}, inl - 1, inl, inl + 1, int64_t{144}, int64_t{512}}) {
        MemoryBlock mb(size);
        ASSERT_EQ(mb.Size(), size);
        ASSERT_NE(mb.Ptr(), nullptr) << size;
        for (int64_t i = 0; i < size; ++i) ASSERT_EQ(mb.Ptr()[i], 0) << size << " at " << i;
        // i * 7 + 1 wraps at 256, so each byte gets a value that differs from its neighbours;
        // writes through Ptr must read back through Byte.
        for (int64_t i = 0; i < size; ++i) mb.Ptr()[i] = static_cast<uint8_t>(i * 7 + 1);
        for (int64_t i = 0; i < size; ++i) ASSERT_EQ(mb.Byte(i), static_cast<uint8_t>(i * 7 + 1)) << size;
        // An offset equal to the size is one past the last byte.
        EXPECT_THROW(mb.Byte(size), std::out_of_range) << size;
        EXPECT_THROW(mb.SetStringValue(size, "x"), std::out_of_range) << size;
        if (size >= 4) {
            // The last four bytes hold an Int32; starting one byte later would reach past the end.
            mb.SetInt32Value(size - 4, -7);
            EXPECT_EQ(mb.Int32Value(size - 4), -7) << size;
            EXPECT_THROW(mb.Int32Value(size - 3), std::out_of_range) << size;
        }
        // The const Ptr gives the same address as the non-const one.
        const MemoryBlock& constant = mb;
        EXPECT_EQ(constant.Ptr(), mb.Ptr()) << size;
    }
    // Two blocks never share their bytes.
    auto a = std::make_shared<MemoryBlock>(8), b = std::make_shared<MemoryBlock>(8);
    a->SetInt32Value(0, 1);
    EXPECT_EQ(b->Int32Value(0), 0);
}

TEST(MacStrings, FourCharacterCodes) {
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"TEXT", 0x54455854}, {"macs", 0x6D616373},  {"PDF", 0x50444620},
        {"", 0x20202020},     {"ABCDE", 0x41424344}, {"R*ch", 0x522A6368},
    };
    // The characters go highest byte first; short text is padded with spaces (0x20), so "" gives
    // four spaces, and text past four characters is cut, as "ABCDE" shows.
    for (const Case& c : cases) EXPECT_EQ(StringToOSType(c.text), c.code) << c.text;
}

TEST(MacStrings, LengthPrefixedStrings) {
    // A length byte comes before the bytes, so empty text gives a single zero byte.
    EXPECT_EQ(StringToPString(""), String(1, '\0'));
    EXPECT_EQ(StringToPString("abc"), String("\x03"
                                             "abc"));
    // 300 characters are cut to 255, the largest a length byte holds, for 256 bytes in all.
    String longer(300, 'x');
    String p = StringToPString(longer);
    EXPECT_EQ(p.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(p[0]), 255);
}

TEST(MacStrings, UTF16OfAFileName) {
    // Native-order code units; "é" one unit, "😀" two.
    String u = ConvertToUTF16("\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(u.size(), 6u);
    char16_t units[3];
    std::memcpy(units, u.data(), 6);
    EXPECT_EQ(units[0], 0x00E9);
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
}
