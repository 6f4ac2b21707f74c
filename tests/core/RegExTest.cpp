/*
 * Checks the RegEx wrapper, which takes a pattern through its SearchPattern field and searches a
 * string with Search. Search gives a match that tests false when nothing is found.
 * SubExpressionString and SubExpressionCount read a match's groups back byte for byte. The cases
 * cover a time-and-zone pattern, high bytes and NUL in the subject, a pattern that does not
 * compile, patterns changed between searches, case sensitivity and an object with no pattern set.
 */
#include <gtest/gtest.h>

#include "platform/core/RegEx.h"

namespace {

// Two digits, a colon, two digits, a colon, two digits, exactly one blank, a sign, then one or
// more digits. So "10:04:09+0200" (no blank) and "1:04:09" (one hour digit) find nothing.
const char* const kTimePattern = "[0-9]{2,2}:[0-9]{2,2}:[0-9]{2,2} [\\-\\+][0-9]+";

TEST(RegEx, FindsTheTimeAndZoneOfADateValue) {
    struct Case {
        std::string value;
        const char* match;  // nullptr: none
    } cases[] = {
        {"Tue, 5 Jun 2007 10:04:09 +0200 (CEST)", "10:04:09 +0200"},
        {"Tue, 5 Jun 2007 23:30:00 -0500", "23:30:00 -0500"},
        {"Tue, 5 Jun 2007 10:04:09 +02000000", "10:04:09 +02000000"},
        // Bytes from 0x80 up around the match (Latin-1 and UTF-8 text) stay as they are.
        {"\xE4\xF6\xFC 10:04:09 -0500 \xFF\x80", "10:04:09 -0500"},
        {"Di, 5 Jun 2007 \xC3\xA4 10:04:09 +0200\xC3\xA4", "10:04:09 +0200"},
        {std::string("\0 10:04:09 +0200", 16), "10:04:09 +0200"},
        {"first 01:02:03 +1 then 04:05:06 +2", "01:02:03 +1"},
        {"Tue, 5 Jun 2007 10:04 +0200", nullptr},
        {"Tue, 5 Jun 2007 10:04:09+0200", nullptr},
        {"Tue, 5 Jun 2007 10:04:09 GMT", nullptr},
        {"Tue, 5 Jun 2007 1:04:09 +0200", nullptr},
        {"", nullptr},
    };
    // One object serves every case, so the pattern is set once.
    RegEx re;
    re.SearchPattern = kTimePattern;
    for (const auto& c : cases) {
        auto m = re.Search(c.value);
        if (!c.match) {
            EXPECT_FALSE(m) << c.value;
            continue;
        }
        // ASSERT ends this case before m is dereferenced when no match came back.
        ASSERT_TRUE(m) << c.value;
        // Group 0 is the whole match. "+0200 (CEST)" yields "+0200" because the digit run stops at
        // the blank.
        EXPECT_EQ(m->SubExpressionString(0), c.match);
    }
}

TEST(RegEx, GroupsGiveBackTheExactBytes) {
    RegEx re;
    re.SearchPattern = "(.)x(.)(y)?";
    // The subject bytes are 01 FF 'x' 80 00. The first group must stand right before 'x', so the
    // match starts at FF, not 01. The optional (y) finds NUL after 80 and takes no part.
    auto m = re.Search(std::string("\x01\xFFx\x80\0", 5));
    ASSERT_TRUE(m);
    // The count is the whole match plus the three groups.
    EXPECT_EQ(m->SubExpressionCount(), 4);
    EXPECT_EQ(m->SubExpressionString(0), "\xFFx\x80");
    EXPECT_EQ(m->SubExpressionString(1), "\xFF");
    EXPECT_EQ(m->SubExpressionString(2), "\x80");
    EXPECT_EQ(m->SubExpressionString(3), "");  // did not take part
    // Index 4 is one past the last group. Like -1 below, an index out of range gives an empty
    // string.
    EXPECT_EQ(m->SubExpressionString(4), "");
    EXPECT_EQ(m->SubExpressionString(-1), "");

    // A byte pattern for a high byte matches that byte only.
    re.SearchPattern = "\xE4+";
    // The C4 byte before the run is left out of the match.
    m = re.Search("a\xC4\xE4\xE4z");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionString(0), "\xE4\xE4");
}

TEST(RegEx, InvalidPatternAndPatternChanges) {
    RegEx re;
    re.SearchPattern = "([";
    // A pattern that does not compile makes every search fail. The second call shows the failure
    // repeats.
    EXPECT_FALSE(re.Search("(["));
    EXPECT_FALSE(re.Search("(["));
    // Setting a good pattern after a bad one makes searches work again.
    re.SearchPattern = "b+";
    auto m = re.Search("abbbc");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionString(0), "bbb");
    re.SearchPattern = "c";
    // The same subject now gives "c", not "bbb", so the new pattern is the one used.
    m = re.Search("abbbc");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionString(0), "c");
    // Default options: case matters.
    re.SearchPattern = "abc";
    EXPECT_FALSE(re.Search("ABC"));
    RegEx empty;
    // With no pattern set, the search matches the empty string.
    m = empty.Search("x");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubExpressionString(0), "");
}

}  // namespace
