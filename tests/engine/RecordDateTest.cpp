// The separator line's date: the header's time brought to UTC, in asctime form.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

// One expectation: the header date's year, month and day, the time-and-offset text given to
// SetTime, and the asctime string that AscTime must then return.
struct SetTimeCase {
    int year, month, day;
    const char* text;
    const char* result;
};

// Each Date starts at 01:02:03, so every expected time shows that SetTime replaced the clock. The
// offset is subtracted: "10:04:09 +0200" gives 08:04:09, and "-0330" gives 13:34:09. Day, month
// and year roll over, so 00:15 +0530 on 1 Jan becomes 18:45 on 31 Dec 2006. Short offsets count as
// hours, so "+5" and "+05" both take off 5 hours. "+053" takes off 5 h 3 min, digits past the
// fourth are dropped, and an unreadable hour counts as 0.
TEST(RecordDate, SetTimeBringsTheTimeToUTC) {
    const SetTimeCase cases[] = {
        {2007, 6, 5, "10:04:09 +0200", "Tue Jun  5 08:04:09 2007"},
        {2007, 6, 5, "10:04:09 -0000", "Tue Jun  5 10:04:09 2007"},
        {2007, 6, 5, "10:04:09 +0000", "Tue Jun  5 10:04:09 2007"},
        {2007, 6, 4, "23:30:00 -0500", "Tue Jun  5 04:30:00 2007"},
        {2007, 1, 1, "00:15:00 +0530", "Sun Dec 31 18:45:00 2006"},
        {2007, 6, 5, "12:00:59 +0100", "Tue Jun  5 11:00:59 2007"},
        {2007, 6, 5, "10:04:09 -0330", "Tue Jun  5 13:34:09 2007"},
        {2007, 6, 5, "10:00:00 +5", "Tue Jun  5 05:00:00 2007"},
        {2007, 6, 5, "10:00:00 +05", "Tue Jun  5 05:00:00 2007"},
        {2007, 6, 5, "10:00:00 +053", "Tue Jun  5 04:57:00 2007"},
        {2007, 6, 5, "10:00:00 +053099", "Tue Jun  5 04:30:00 2007"},
        {2007, 6, 5, "10:00:00", "Tue Jun  5 10:00:00 2007"},
        {2007, 6, 5, "10:00", "Tue Jun  5 10:00:00 2007"},
        {2007, 6, 5, "x:07:08 +0100", "Mon Jun  4 23:07:08 2007"},
        {2007, 12, 31, "23:59:59 -0100", "Tue Jan  1 00:59:59 2008"},
        {2008, 2, 28, "23:00:00 -0200", "Fri Feb 29 01:00:00 2008"},
    };
    OpenConvertThread t;
    for (const SetTimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = std::make_shared<Date>(c.year, c.month, c.day, 1, 2, 3);
        t.SetTime(d, c.text);
        EXPECT_EQ(t.AscTime(d), c.result);
    }
    // A null date makes SetTime throw NilObjectException rather than do nothing.
    EXPECT_THROW(t.SetTime(nullptr, "10:00:00 +0100"), NilObjectException);
}

TEST(RecordDate, AscTimeForm) {
    OpenConvertThread t;
    // A null date gives the empty string, and years below 1000 are zero-padded to four digits, so
    // 999 becomes "0999".
    EXPECT_EQ(t.AscTime(nullptr), "");
    EXPECT_EQ(t.AscTime(std::make_shared<Date>(2007, 6, 5, 8, 4, 9)), "Tue Jun  5 08:04:09 2007");
    EXPECT_EQ(t.AscTime(std::make_shared<Date>(2007, 6, 15, 9, 5, 3)), "Fri Jun 15 09:05:03 2007");
    EXPECT_EQ(t.AscTime(std::make_shared<Date>(2007, 6, 10, 0, 5, 7)), "Sun Jun 10 00:05:07 2007");
    EXPECT_EQ(t.AscTime(std::make_shared<Date>(999, 1, 9, 23, 59, 59)), "Wed Jan  9 23:59:59 0999");
}

}  // namespace
