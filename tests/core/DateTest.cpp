/*
 * Exercises Date and ParseDate. Date's setters replace one field and then normalise it, carrying
 * any overflow or underflow into the units around it. DayOfWeek counts from 1 for Sunday. The
 * default constructor takes the current local wall-clock time. ParseDate reads mail-style date
 * text into a DatePtr. It keeps the written clock time without applying the zone offset, and on
 * failure it leaves the pointer and its Date untouched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/core/Date.h"

namespace {

struct Fields {
    int y, mo, d, h, mi, s;
};

// Checks all six fields; the label says which case failed.
void ExpectDate(const Date& date, Fields f, const std::string& what) {
    EXPECT_EQ(date.Year(), f.y) << what;
    EXPECT_EQ(date.Month(), f.mo) << what;
    EXPECT_EQ(date.Day(), f.d) << what;
    EXPECT_EQ(date.Hour(), f.h) << what;
    EXPECT_EQ(date.Minute(), f.mi) << what;
    EXPECT_EQ(date.Second(), f.s) << what;
}

TEST(Date, SettersCarryIntoNeighbouringUnits) {
    // Each case: a start, a list of setter calls in order, the result.
    Date d(2007, 6, 4, 23, 30, 0);
    // Hour 28 on 4 June is 24 + 4, so the date moves to 5 June at 04:30. That day is a Tuesday, so
    // DayOfWeek gives 3.
    d.SetHour(28);
    ExpectDate(d, {2007, 6, 5, 4, 30, 0}, "hour 28");
    EXPECT_EQ(d.DayOfWeek(), 3);

    Date e(2007, 1, 1, 0, 15, 0);  // '00:15:00 +0530' becomes hour -5, minute -15
    // Hour -5 on 1 January 2007 borrows a day, giving 31 December 2006 at 19:15. Minute -15 then
    // borrows an hour, giving 18:45, a Sunday (1).
    e.SetHour(-5);
    ExpectDate(e, {2006, 12, 31, 19, 15, 0}, "hour -5");
    e.SetMinute(-15);
    ExpectDate(e, {2006, 12, 31, 18, 45, 0}, "minute -15");
    EXPECT_EQ(e.DayOfWeek(), 1);

    Date f(2007, 12, 31, 23, 59, 59);
    // Second 60 carries through minute, hour, day, month and year at once.
    f.SetSecond(60);
    ExpectDate(f, {2008, 1, 1, 0, 0, 0}, "second 60");
    f.SetMinute(-1);
    ExpectDate(f, {2007, 12, 31, 23, 59, 0}, "minute -1");
    // The setter replaces the minute rather than adding to it. At 23:00, minute 1440 is 24 hours
    // later, which is 23:00 on 1 January.
    f.SetMinute(24 * 60);
    ExpectDate(f, {2008, 1, 1, 23, 0, 0}, "minute 1440");

    Date g(2007, 3, 10, 1, 2, 3);
    // Month 13 is January of the next year and month 0 is December of the year before. Month -11
    // counts back twelve months from January 2007 to January 2006.
    g.SetMonth(13);
    ExpectDate(g, {2008, 1, 10, 1, 2, 3}, "month 13");
    g.SetMonth(0);
    ExpectDate(g, {2007, 12, 10, 1, 2, 3}, "month 0");
    g.SetMonth(-11);
    ExpectDate(g, {2006, 1, 10, 1, 2, 3}, "month -11");
    // Day 0 is the last day of the previous month. Day 32 in December 2005 rolls to 1 January
    // 2006.
    g.SetDay(0);
    ExpectDate(g, {2005, 12, 31, 1, 2, 3}, "day 0");
    g.SetDay(32);
    ExpectDate(g, {2006, 1, 1, 1, 2, 3}, "day 32");

    Date leap(2008, 3, 1);
    // Day 0 of March 2008 lands on the leap day. Changing the year to a common year then turns 29
    // February into 1 March.
    leap.SetDay(0);
    ExpectDate(leap, {2008, 2, 29, 0, 0, 0}, "leap day");
    leap.SetYear(2009);
    ExpectDate(leap, {2009, 3, 1, 0, 0, 0}, "29 Feb of a common year");

    Date h(2007, 6, 5, 10, 4, 9);
    // Setting fields from a zone offset with no boundary crossing only moves the hour.
    h.SetHour(10 + -2);  // '+0200'
    h.SetMinute(4 + 0);
    ExpectDate(h, {2007, 6, 5, 8, 4, 9}, "plain zone");
}

TEST(Date, DayOfWeekOfKnownDates) {
    struct Case {
        int y, m, d, dow;
    } cases[] = {
        {2007, 6, 5, 3},  {2007, 6, 15, 6}, {2007, 6, 4, 2},   {1970, 1, 1, 5},  {1969, 12, 31, 4},
        {2000, 2, 29, 3}, {1900, 3, 1, 5},  {2006, 12, 31, 1}, {2038, 1, 19, 3}, {1601, 1, 1, 2},
    };
    // These cases include 1 January 1970 (Thursday, 5) and 1 January 1601 (Monday, 2).
    for (const auto& c : cases)
        EXPECT_EQ(Date(c.y, c.m, c.d).DayOfWeek(), c.dow) << c.y << "-" << c.m << "-" << c.d;
}

// Every day of eight centuries against the standard library's calendar.
TEST(Date, CalendarAgreesWithChrono) {
    using namespace std::chrono;
    // This walks about 292,000 days. ASSERT stops at the first mismatch so a broken calendar
    // yields a single failure.
    for (sys_days day = sys_days{year{1600} / 1 / 1}; day < sys_days{year{2400} / 1 / 1}; day += days{1}) {
        year_month_day ymd{day};
        weekday wd{day};
        Date d(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), 12);
        ASSERT_EQ(d.Year(), int(ymd.year()));
        ASSERT_EQ(d.Month(), int(unsigned(ymd.month())));
        ASSERT_EQ(d.Day(), int(unsigned(ymd.day())));
        // chrono's c_encoding gives 0 for Sunday, so adding 1 matches Date's numbering.
        ASSERT_EQ(d.DayOfWeek(), int(wd.c_encoding()) + 1);
        ASSERT_EQ(d.Hour(), 12);
    }
}

TEST(Date, NewDateIsNowInLocalTime) {
    // Reads the local fields and rebuilds them with timegm. This yields local wall-clock seconds
    // on the same scale as Date's fields. localtime_r and timegm are POSIX functions.
    auto localSeconds = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return static_cast<int64_t>(timegm(&tm));
    };
    using namespace std::chrono;
    // Taking the time before and after the constructor allows for the clock ticking during
    // construction.
    int64_t before = localSeconds(std::time(nullptr));
    Date d;
    int64_t after = localSeconds(std::time(nullptr));
    sys_days day{year{d.Year()} / d.Month() / d.Day()};
    int64_t got = day.time_since_epoch().count() * 86400LL + d.Hour() * 3600 + d.Minute() * 60 + d.Second();
    EXPECT_LE(before, got);
    EXPECT_LE(got, after);
}

// The cases cover several input rules. Zone offsets are not applied. Two-digit years 00–49 map to
// 20xx and 50–99 to 19xx, while the year 107 maps to 2007. Parenthesised comments, folded
// whitespace and a missing comma are all accepted, and second 60 comes back as 59.
TEST(ParseDate, AcceptsTheFormsOfRealMail) {
    struct Case {
        const char* text;
        Fields want;
    } cases[] = {
        {"Tue, 5 Jun 2007 10:04:09 +0200", {2007, 6, 5, 10, 4, 9}},
        {"5 Jun 2007 10:04:09 +0200", {2007, 6, 5, 10, 4, 9}},
        {"Tue, 05 Jun 2007 10:04 +0200", {2007, 6, 5, 10, 4, 0}},
        {"tue, 5 JUN 07 1:02:03 -0500", {2007, 6, 5, 1, 2, 3}},
        {"Fri, 15 Jun 99 09:05:03 GMT", {1999, 6, 15, 9, 5, 3}},
        {"Fri, 15 Jun 49 09:05:03 GMT", {2049, 6, 15, 9, 5, 3}},
        {"Fri, 15 Jun 50 09:05:03 GMT", {1950, 6, 15, 9, 5, 3}},
        {"Fri, 15 Jun 107 09:05:03 GMT", {2007, 6, 15, 9, 5, 3}},
        {"Tue, 5 Jun 2007 10:04:09 +0200 (CEST)", {2007, 6, 5, 10, 4, 9}},
        {"Tue, 5 Jun 2007 10:04:09 -0700 (Pacific Daylight Time)", {2007, 6, 5, 10, 4, 9}},
        {"  Tue,\r\n 5   Jun\t2007\r\n\t10:04:09   +0200  ", {2007, 6, 5, 10, 4, 9}},
        {"Tue,5 Jun 2007 10:04:09 +0200", {2007, 6, 5, 10, 4, 9}},
        {"Tue 5 Jun 2007 10:04:09 +0200", {2007, 6, 5, 10, 4, 9}},
        {"Tuesday, 5 June 2007 10:04:09 EST", {2007, 6, 5, 10, 4, 9}},
        {"5 Sept 2007 10:04:09 Z", {2007, 9, 5, 10, 4, 9}},
        {"Tue, 5 Jun 2007 10:04:09 UT", {2007, 6, 5, 10, 4, 9}},
        {"5 Jun 2007", {2007, 6, 5, 0, 0, 0}},
        {"Tue, 5 Jun 2007 (no time)", {2007, 6, 5, 0, 0, 0}},
        {"5-Jun-2007 10:04:09", {2007, 6, 5, 10, 4, 9}},
        {"Tue Jun  5 10:04:09 2007", {2007, 6, 5, 10, 4, 9}},
        {"29 Feb 2008 23:59:60 +0000", {2008, 2, 29, 23, 59, 59}},
        {"31 Dec 1999 00:00:00 +0000", {1999, 12, 31, 0, 0, 0}},
        {"(sent) Tue, 5 Jun 2007 10:04:09 +0200", {2007, 6, 5, 10, 4, 9}},
    };
    // Both the return value and a non-null result are required before the fields are compared.
    for (const auto& c : cases) {
        DatePtr d;
        ASSERT_TRUE(ParseDate(c.text, d)) << c.text;
        ASSERT_TRUE(d) << c.text;
        ExpectDate(*d, c.want, c.text);
    }
}

// Rejected text includes days outside the month, 29 February of a common year, two-digit-less
// years, out-of-range clock parts, missing spaces, and a long run of open parentheses.
TEST(ParseDate, RejectsTextWithoutADate) {
    const std::string cases[] = {
        "",
        "garbage",
        "   ",
        "32 Jan 2007",
        "0 Jan 2007",
        "Tue, 5 Foo 2007",
        "29 Feb 2007 10:00:00",
        "31 Apr 2007",
        "Tue, 5 Jun",
        "Tue,",
        "5 Jun 20071",
        "5 Jun 7",
        "123 Jun 2007",
        "5 Jun 2007 24:00:00 +0000",
        "5 Jun 2007 10:60:00",
        "5 Jun 2007 10:04:61",
        "5 Jun 2007 10:4",
        "5 Jun 2007 100:04:09",
        "Jun 2007",
        "Someday, 5 Jun 2007",
        "5Jun2007",
        std::string(100000, '('),
    };
    for (const auto& text : cases) {
        // Each case starts from a known Date so the test can tell whether a refused parse touched
        // it.
        DatePtr d = std::make_shared<Date>(2001, 2, 3, 4, 5, 6);
        DatePtr before = d;
        EXPECT_FALSE(ParseDate(text, d)) << "'" << text.substr(0, 40) << "'";
        // The same shared pointer must come back, not a replacement.
        EXPECT_EQ(d, before);  // left alone
        ExpectDate(*d, {2001, 2, 3, 4, 5, 6}, text.substr(0, 40));
    }
}

}  // namespace
