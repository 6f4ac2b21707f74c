// Memory blocks and the conversions made for Mac system calls.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "platform/gui/MacStrings.h"
#include "platform/gui/MemoryBlock.h"

TEST(MemoryBlock, ValuesInNativeOrderAtTheirOffsets) {
    MemoryBlock mb(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mb.Byte(i), 0) << "zeroed";
    mb.SetInt16Value(0, -2);
    mb.SetUInt16Value(2, 0xBEEF);
    mb.SetInt32Value(4, -123456789);
    int16_t a;
    uint16_t b;
    int32_t c;
    std::memcpy(&a, mb.Ptr(), 2);
    std::memcpy(&b, mb.Ptr() + 2, 2);
    std::memcpy(&c, mb.Ptr() + 4, 4);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0xBEEF);
    EXPECT_EQ(c, -123456789);
    EXPECT_EQ(mb.Int16Value(0), -2);
    EXPECT_EQ(mb.UInt16Value(2), 0xBEEF);
    EXPECT_EQ(mb.Int32Value(4), -123456789);
    EXPECT_EQ(mb.Int16Value(2), static_cast<int16_t>(0xBEEF));
    mb.SetStringValue(1, "xy");
    EXPECT_EQ(mb.StringValue(1, 2), "xy");
}

TEST(MemoryBlock, AccessOutsideTheBlockIsRefused) {
    MemoryBlock mb(4);
    EXPECT_THROW(mb.Int32Value(1), std::out_of_range);
    EXPECT_THROW(mb.SetInt16Value(3, 1), std::out_of_range);
    EXPECT_THROW(mb.Byte(-1), std::out_of_range);
    EXPECT_THROW(mb.SetStringValue(2, "abc"), std::out_of_range);
    EXPECT_THROW(mb.StringValue(0, -1), std::out_of_range);
    EXPECT_NO_THROW(mb.Int32Value(0));

    MemoryBlock empty(-5);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_NE(empty.Ptr(), nullptr);
    EXPECT_EQ(empty.StringValue(0, 0), "");
}

TEST(MacStrings, FourCharacterCodes) {
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"TEXT", 0x54455854}, {"macs", 0x6D616373},  {"PDF", 0x50444620},
        {"", 0x20202020},     {"ABCDE", 0x41424344}, {"R*ch", 0x522A6368},
    };
    for (const Case& c : cases) EXPECT_EQ(StringToOSType(c.text), c.code) << c.text;
}

TEST(MacStrings, LengthPrefixedStrings) {
    EXPECT_EQ(StringToPString(""), String(1, '\0'));
    EXPECT_EQ(StringToPString("abc"), String("\x03"
                                             "abc"));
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
