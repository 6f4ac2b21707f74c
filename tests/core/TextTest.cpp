/*
 * Tests the text helpers: Mid, Left and Right with 1-based positions, InStr and StrEqual,
 * NthField, Split and Join, Trim, Val, CInt32, Str and Format. Out-of-range positions and counts
 * are clamped or give an empty result, never a failure. InStr folds ASCII letters only and has a
 * second search path for long needles. A randomized test checks both InStr paths, and Split and
 * NthField, against std::string::find.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/core/Text.h"

namespace {

TEST(Text, MidLeftRight) {
    const std::string s = "abcdef";
    // Positions are 1-based, so position 3 is 'c'.
    EXPECT_EQ(Mid(s, 3), "cdef");
    EXPECT_EQ(Mid(s, 1), "abcdef");
    // A start of 0 or below is taken as 1.
    EXPECT_EQ(Mid(s, 0), "abcdef");
    EXPECT_EQ(Mid(s, -4), "abcdef");
    EXPECT_EQ(Mid(s, 6), "f");
    // Position 6 is the last byte; 7 lies past the end and gives an empty string.
    EXPECT_EQ(Mid(s, 7), "");
    EXPECT_EQ(Mid(s, 2, 3), "bcd");
    // A length past the end is clipped: from 5, only "ef" is left.
    EXPECT_EQ(Mid(s, 5, 100), "ef");
    EXPECT_EQ(Mid(s, 2, 0), "");
    EXPECT_EQ(Mid(s, 2, -1), "");
    EXPECT_EQ(Mid(s, 7, 2), "");
    // The largest length must not overflow when added to the start; it gives the rest of the
    // string.
    EXPECT_EQ(Mid(s, 2, std::numeric_limits<int64_t>::max()), "bcdef");
    EXPECT_EQ(Mid("", 1, 2), "");
    EXPECT_EQ(Left(s, 2), "ab");
    EXPECT_EQ(Left(s, 10), s);
    EXPECT_EQ(Left(s, -1), "");
    EXPECT_EQ(Left("", 1), "");
    EXPECT_EQ(Right(s, 2), "ef");
    EXPECT_EQ(Right(s, 10), s);
    EXPECT_EQ(Right(s, 0), "");
    EXPECT_EQ(Right("", 1), "");
    // Len counts bytes, embedded NUL included.
    EXPECT_EQ(Len(std::string("a\0b", 3)), 3);
}

// InStr gives the 1-based position of the needle, or 0. "Content-Type: " is 14 bytes, so
// "Multipart/" starts at 15. Adding "Multipart/Mixed; " (17 bytes) puts "Boundary=" at 32. An
// empty needle gives 0. A start of 0 or below counts as 1. From 5 in "abcabc", no three bytes
// remain, so the result is 0.
TEST(Text, InStrIgnoresAsciiCaseOnly) {
    struct Case {
        int64_t start;
        std::string s, find;
        int64_t want;
    } cases[] = {
        {1, "Content-Type: Multipart/Mixed; Boundary=x", "multipart/", 15},
        {1, "Content-Type: Multipart/Mixed; Boundary=x", "boundary=", 32},
        {1, "abc", "", 0},
        {1, "", "a", 0},
        {1, "abc", "abcd", 0},
        {1, "abcabc", "ABC", 1},
        {2, "abcabc", "abc", 4},
        {4, "abcabc", "abc", 4},
        {5, "abcabc", "abc", 0},
        {7, "abcabc", "a", 0},
        {0, "abcabc", "c", 3},
        {-3, "abcabc", "c", 3},
        {1, "x.PARTIAL.EMLX", ".partial.emlx", 2},
        // Bytes from 0x80 up compare exactly: Latin-1 "Ä" is not "ä".
        {1, "\xC4", "\xE4", 0},
        {1, "a\xC4z", "\xC4Z", 2},
        // "@" and "`" lie next to the letters but are not letters.
        {1, "@", "`", 0},
        {1, "[", "{", 0},
        // A needle long enough for the other search path.
        {1, "xxAAAAAAAAAAAAAAAAAAAAAAAAB", "aaaaaaaaaaaaaaaaaaaab", 7},
        {1, "ABABABABABABABABABABABABAC!", "abababababababababac", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, c.s, c.find), c.want) << c.start << " '" << c.s << "' '" << c.find << "'";
    // The two-argument form searches from position 1.
    EXPECT_EQ(InStr("hello World", "world"), 7);
}

TEST(Text, StrEqual) {
    // The whole strings must match, ASCII letters in either case. A different length, as in "From"
    // against "From ", is unequal.
    EXPECT_TRUE(StrEqual("Content-Type", "content-TYPE"));
    EXPECT_TRUE(StrEqual("", ""));
    EXPECT_FALSE(StrEqual("From", "From "));
    EXPECT_FALSE(StrEqual("\xC4", "\xE4"));
    EXPECT_FALSE(StrEqual("@", "`"));
}

// NthField counts fields from 1. Field 0, a negative field or one past the last gives "". Empty
// fields count, so "a,,c" has an empty field 2. The separator is matched left to right without
// overlap: "a---b" cut by "--" gives "a" and "-b". An empty separator leaves one field, the whole
// string.
TEST(Text, NthField) {
    struct Case {
        std::string s, sep;
        int64_t n;
        std::string want;
    } cases[] = {
        {"a,b,c", ",", 1, "a"},
        {"a,b,c", ",", 2, "b"},
        {"a,b,c", ",", 3, "c"},
        {"a,b,c", ",", 4, ""},
        {"a,b,c", ",", 0, ""},
        {"a,b,c", ",", -1, ""},
        {"abc", ",", 1, "abc"},
        {"abc", ",", 2, ""},
        {"a,,c", ",", 2, ""},
        {"a,,c", ",", 3, "c"},
        {",a", ",", 1, ""},
        {"", ",", 1, ""},
        {"10:04:09 +0200", " ", 1, "10:04:09"},
        {"10:04:09 +0200", " ", 2, "+0200"},
        {"10:04:09 +0200 (CEST)", " ", 2, "+0200"},
        {"10:04:09", ":", 3, "09"},
        {"10:04", ":", 3, ""},
        {"a--b--c", "--", 3, "c"},
        {"a---b", "--", 2, "-b"},
        // The separator compares exactly.
        {"aXbxc", "x", 2, "c"},
        {"abc", "", 1, "abc"},
        {"abc", "", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthField(c.s, c.sep, c.n), c.want) << "'" << c.s << "' '" << c.sep << "' " << c.n;
    // The largest field number must not overflow while counting fields.
    EXPECT_EQ(NthField("a,b", ",", std::numeric_limits<int64_t>::max()), "");
}

// Split gives one more piece than there are separators, empty pieces at either end included. An
// empty string gives one empty piece. An empty separator splits nothing. Matches do not overlap:
// "aaaa" cut by "aa" gives three empty pieces, "aaa" gives "" and "a".
TEST(Text, SplitAndJoin) {
    using V = std::vector<std::string>;
    struct Case {
        std::string s, sep;
        V want;
    } cases[] = {
        {"a,b,,c", ",", V{"a", "b", "", "c"}},
        {",a,", ",", V{"", "a", ""}},
        {"", ",", V{""}},
        {"abc", ",", V{"abc"}},
        {"abc", "", V{"abc"}},
        {"", "", V{""}},
        {"x\n--b\ny\n--b--\n", "\n--b", V{"x", "\ny", "--\n"}},
        // Boundaries are case-sensitive.
        {"x--B--b", "--b", V{"x--B", ""}},
        {"aaaa", "aa", V{"", "", ""}},
        {"aaa", "aa", V{"", "a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.s, c.sep), c.want) << "'" << c.s << "' '" << c.sep << "'";
        // Join must undo Split for every case, and JoinViews must undo SplitViews.
        EXPECT_EQ(Join(Split(c.s, c.sep), c.sep), c.s);
        EXPECT_EQ(JoinViews(SplitViews(c.s, c.sep), c.sep), c.s);
    }
    // No pieces join to an empty string; one piece gets no separator.
    EXPECT_EQ(Join(V{}, ","), "");
    EXPECT_EQ(Join(V{"a"}, ","), "a");
    EXPECT_EQ(Join(V{"a", "", "b"}, "\n"), "a\n\nb");
}

// Both searches (the short direct one and the KMP one for long needles) against
// a plain reference, on texts from a two-letter alphabet where partial matches
// overlap all the time.
TEST(Text, SearchesAgreeWithReference) {
    // A fixed seed makes a failing round come back the same on every run.
    std::mt19937 rng(12345);
    auto randomText = [&](size_t len, bool mixedCase) {
        std::string s(len, 'a');
        for (auto& c : s) {
            // Two letters make partial matches overlap often, which exercises how each search
            // falls back after a mismatch.
            c = (rng() & 1) ? 'a' : 'b';
            // Subtracting 32 turns 'a' or 'b' into its capital.
            if (mixedCase && (rng() & 1)) c = static_cast<char>(c - 32);
        }
        return s;
    };
    // The reference lowercases ASCII only, as InStr folds only ASCII.
    auto lower = [](std::string s) {
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Haystacks are 0 to 119 bytes and needles 1 to 30, so some needles are longer than their
        // haystack.
        std::string hay = randomText(rng() % 120, true);
        std::string needle = randomText(1 + rng() % 30, true);
        if (round % 3 == 0 && hay.size() > needle.size()) {
            // Plant the needle so that long needles are found too.
            hay.replace(rng() % (hay.size() - needle.size()), needle.size(), needle);
        }
        // The start runs from 1 to one past the last byte; start - 1 stays within what find
        // accepts.
        int64_t start = 1 + static_cast<int64_t>(rng() % (hay.size() + 1));
        size_t ref = lower(hay).find(lower(needle), static_cast<size_t>(start - 1));
        // find's npos becomes 0 and its 0-based index becomes 1-based, as InStr reports.
        int64_t want = ref == std::string::npos ? 0 : static_cast<int64_t>(ref) + 1;
        ASSERT_EQ(InStr(start, hay, needle), want) << hay << " / " << needle << " from " << start;

        // The reference split is case-sensitive. It resumes after each whole match, so matches
        // never overlap, as in Split.
        std::vector<std::string> pieces;
        size_t b = 0;
        for (size_t at; (at = hay.find(needle, b)) != std::string::npos; b = at + needle.size())
            pieces.push_back(hay.substr(b, at - b));
        pieces.push_back(hay.substr(b));
        ASSERT_EQ(Split(hay, needle), pieces) << hay << " / " << needle;
        // Field 2 is the second piece, or "" when the needle is absent.
        ASSERT_EQ(NthField(hay, needle, 2), pieces.size() > 1 ? pieces[1] : "") << hay << " / " << needle;
    }
}

TEST(Text, Trim) {
    // Blanks, tabs, CR and LF go from both ends; inner blanks stay.
    EXPECT_EQ(Trim("  \t\r\n a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \t \r\n"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("x"), "x");
    // Byte A0 is not trimmed.
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
}

// Val reads a leading number and ignores what follows. Blanks and tabs before it are skipped, but
// a leading LF gives 0. The sign must touch the digits. A comma ends the number, and no exponent
// is read, so "1.5e3" gives 1.5. ".5" and "7." are numbers, a lone "." is not.
TEST(Text, Val) {
    struct Case {
        const char* s;
        double want;
    } cases[] = {
        {" 12abc", 12}, {"-3", -3},      {"+7", 7},       {"abc", 0},       {"", 0},
        {"1.5e3", 1.5}, {"\t 42\n", 42}, {"3.25x", 3.25}, {".5", 0.5},      {"7.", 7},
        {"- 3", 0},     {"+-3", 0},      {"-", 0},        {".", 0},         {"\n5", 0},
        {"0042", 42},   {"1,5", 1},      {"12 34", 12},   {"-0.25", -0.25},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(c.s), c.want) << "'" << c.s << "'";

    // Numbers no double holds: a defined result, never undefined behaviour.
    std::string huge = "9" + std::string(400, '0') + "\n";
    // A 9 followed by 400 zeros is too large for a double and gives positive infinity.
    EXPECT_TRUE(std::isinf(Val(huge)) && Val(huge) > 0);
    EXPECT_TRUE(std::isinf(Val("-" + huge)) && Val("-" + huge) < 0);
    // CInt32 clamps infinity to the largest int32.
    EXPECT_EQ(CInt32(Val(huge)), std::numeric_limits<int32_t>::max());
    // A value too small for a double gives 0.
    EXPECT_EQ(Val("0." + std::string(400, '0') + "1"), 0.0);
    std::string longDigits(1 << 20, '1');
    // A million digits must parse to infinity, not overflow while reading.
    EXPECT_TRUE(std::isinf(Val(longDigits)));
}

// CInt32 rounds halves away from zero: 2.5 gives 3 and -0.5 gives -1. Values beyond int32 clamp to
// its ends, and NaN gives 0.
TEST(Text, CInt32RoundsHalfAwayAndClamps) {
    struct Case {
        double d;
        int32_t want;
    } cases[] = {
        {0.45, 0},
        {0.5, 1},
        {1.5, 2},
        {2.5, 3},
        {2.25, 2},
        {-0.5, -1},
        {-1.5, -2},
        {-0.4, 0},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {2147483647.4, std::numeric_limits<int32_t>::max()},
        {-2147483648.4, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CInt32(c.d), c.want) << c.d;
    // The progress step of 10 to 29 files.
    EXPECT_EQ(CInt32(10 / 20.0), 1);
    EXPECT_EQ(CInt32(29 / 20.0), 1);
}

TEST(Text, StrAndFormat) {
    EXPECT_EQ(Str(0), "0");
    EXPECT_EQ(Str(-12), "-12");
    // The smallest int64 has no positive counterpart, yet it prints whole.
    EXPECT_EQ(Str(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    struct Case {
        int64_t n;
        const char* zeros;
        const char* want;
    } cases[] = {
        {5, "00", "05"},
        {0, "00", "00"},
        {59, "00", "59"},
        {123, "00", "123"},
        {-5, "00", "-05"},
        {7, "0000", "0007"},
        {2007, "0000", "2007"},
        {12345, "0000", "12345"},
        {std::numeric_limits<int64_t>::min(), "00", "-9223372036854775808"},
    };
    // The zeros string sets the least number of digits; longer numbers are not cut. The sign
    // stands before the padding, so -5 with "00" gives "-05".
    for (const auto& c : cases) EXPECT_EQ(Format(c.n, c.zeros), c.want) << c.n << " " << c.zeros;
}

}  // namespace
