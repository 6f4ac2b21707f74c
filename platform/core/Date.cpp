#include "platform/core/Date.h"

#include <ctime>

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12, day from 1).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t y, m, d;
};

Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

}  // namespace

Date::Date() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    set(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
        tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
    set(year, month, day, hour, minute, second);
}

void Date::set(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    // Months beyond 1 to 12 move the year; days, hours, minutes and seconds beyond
    // their ranges move the day count.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    int64_t days = daysFromCivil(year, month, 1) + (day - 1);
    int64_t secs = hour * 3600 + minute * 60 + second;
    days += floorDiv(secs, 86400);
    days_ = days;
    secs_ = static_cast<int32_t>(floorMod(secs, 86400));
}

int Date::Year() const { return static_cast<int>(civilFromDays(days_).y); }
int Date::Month() const { return static_cast<int>(civilFromDays(days_).m); }
int Date::Day() const { return static_cast<int>(civilFromDays(days_).d); }
int Date::Hour() const { return secs_ / 3600; }
int Date::Minute() const { return secs_ / 60 % 60; }
int Date::Second() const { return secs_ % 60; }
int Date::DayOfWeek() const {
    // 1970-01-01 was a Thursday (5).
    return static_cast<int>(floorMod(days_ + 4, 7)) + 1;
}

void Date::SetYear(int v) { set(v, Month(), Day(), Hour(), Minute(), Second()); }
void Date::SetMonth(int v) { set(Year(), v, Day(), Hour(), Minute(), Second()); }
void Date::SetDay(int v) { set(Year(), Month(), v, Hour(), Minute(), Second()); }
void Date::SetHour(int v) { set(Year(), Month(), Day(), v, Minute(), Second()); }
void Date::SetMinute(int v) { set(Year(), Month(), Day(), Hour(), v, Second()); }
void Date::SetSecond(int v) { set(Year(), Month(), Day(), Hour(), Minute(), v); }

// ---- ParseDate ----
//
// A hand-written scanner: each byte is looked at a bounded number of times, so any
// input is parsed in linear time.

namespace {

struct Scanner {
    std::string_view s;
    size_t i = 0;

    bool atEnd() const { return i >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s[i]; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // Skips blanks and comments "(...)", nested ones included; true when anything was skipped.
    bool skipSpace() {
        size_t start = i;
        while (!atEnd()) {
            if (isSpace(s[i])) {
                ++i;
            } else if (s[i] == '(') {
                int depth = 0;
                for (; !atEnd(); ++i) {
                    if (s[i] == '\\' && i + 1 < s.size()) {
                        ++i;
                    } else if (s[i] == '(') {
                        ++depth;
                    } else if (s[i] == ')' && --depth == 0) {
                        ++i;
                        break;
                    }
                }
            } else {
                break;
            }
        }
        return i > start;
    }

    std::string_view word() {
        size_t start = i;
        while (!atEnd() && isAlpha(s[i])) ++i;
        return s.substr(start, i - start);
    }

    // A run of digits: its value and its length (0 when there is none).
    int number(int& value) {
        int len = 0;
        value = 0;
        while (!atEnd() && isDigit(s[i])) {
            if (len < 9) value = value * 10 + (s[i] - '0');
            ++i;
            ++len;
        }
        return len;
    }
};

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

constexpr const char* kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                     "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kWeekdays[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                      "thursday", "friday", "saturday"};

// 1 to 12 for an English month name (three letters, "Sept" or in full), else 0.
int monthFromName(std::string_view w) {
    for (int m = 0; m < 12; ++m) {
        std::string_view full(kMonths[m]);
        if (sameWord(w, full) || sameWord(w, full.substr(0, 3))) return m + 1;
    }
    if (sameWord(w, "sept")) return 9;
    return 0;
}

bool isWeekday(std::string_view w) {
    for (const char* name : kWeekdays) {
        std::string_view full(name);
        if (sameWord(w, full) || sameWord(w, full.substr(0, 3))) return true;
    }
    return false;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) return kDays[month - 1];
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

bool parseYear(Scanner& sc, int& year) {
    int len = sc.number(year);
    if (len == 2)
        year += year < 50 ? 2000 : 1900;
    else if (len == 3)
        year += 1900;
    else if (len != 4)
        return false;
    return true;
}

// hh:mm or hh:mm:ss, the hour with one or two digits.
bool parseTime(Scanner& sc, int& hour, int& minute, int& second) {
    int len = sc.number(hour);
    if (len < 1 || len > 2 || sc.peek() != ':') return false;
    ++sc.i;
    if (sc.number(minute) != 2) return false;
    second = 0;
    if (sc.peek() == ':') {
        ++sc.i;
        if (sc.number(second) != 2) return false;
    }
    if (hour > 23 || minute > 59 || second > 60) return false;
    if (second == 60) second = 59;  // a leap second stays in its minute
    return true;
}

// Day-month separators: blanks, or the dashes of "5-Jun-2007".
bool skipDateSeparator(Scanner& sc) {
    bool any = sc.skipSpace();
    if (sc.peek() == '-') {
        ++sc.i;
        sc.skipSpace();
        any = true;
    }
    return any;
}

// The fields a date text gives, checked for range only at the end.
struct DateFields {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    bool haveTime = false;
};

// A number followed by ":" begins a time.
bool timeFollows(const Scanner& sc) {
    Scanner probe = sc;
    int ignored;
    probe.number(ignored);
    return probe.peek() == ':';
}

// A leading weekday (with its comma) is passed over; a leading month name is
// taken. False for any other word.
bool parseLeadingWord(Scanner& sc, DateFields& f) {
    if (!Scanner::isAlpha(sc.peek())) return true;
    std::string_view w = sc.word();
    if (isWeekday(w)) {
        sc.skipSpace();
        if (sc.peek() == ',') ++sc.i;
        sc.skipSpace();
        return true;
    }
    f.month = monthFromName(w);
    return f.month != 0;
}

// Month first: "Jun 5 10:04:09 2007" (asctime) or "Jun 5 2007 10:04:09"; the
// month name is already read.
bool parseMonthFirst(Scanner& sc, DateFields& f) {
    if (!sc.skipSpace()) return false;
    int len = sc.number(f.day);
    if (len < 1 || len > 2) return false;
    if (sc.peek() == ',') ++sc.i;
    if (!sc.skipSpace()) return false;
    if (timeFollows(sc)) {
        if (!parseTime(sc, f.hour, f.minute, f.second)) return false;
        f.haveTime = true;
        if (!sc.skipSpace()) return false;
    }
    return parseYear(sc, f.year);
}

// Day first: "5 Jun 2007" or "5-Jun-2007".
bool parseDayFirst(Scanner& sc, DateFields& f) {
    int len = sc.number(f.day);
    if (len < 1 || len > 2) return false;
    if (!skipDateSeparator(sc)) return false;
    f.month = monthFromName(sc.word());
    if (f.month == 0) return false;
    if (!skipDateSeparator(sc)) return false;
    return parseYear(sc, f.year);
}

// An optional time after the date; what follows it (the zone, a comment) does
// not change the written date and time. False for a malformed time.
bool parseTimeAfterDate(Scanner& sc, DateFields& f) {
    Scanner after = sc;
    bool spaced = after.skipSpace();
    if (after.peek() == ',') {
        ++after.i;
        spaced = after.skipSpace() || spaced;
    }
    if (!spaced || !Scanner::isDigit(after.peek()) || !timeFollows(after)) return true;
    if (!parseTime(after, f.hour, f.minute, f.second)) return false;
    if (Scanner::isDigit(after.peek())) return false;
    f.haveTime = true;
    sc = after;
    return true;
}

}  // namespace

bool ParseDate(const String& text, DatePtr& d) {
    Scanner sc{text};
    sc.skipSpace();
    DateFields f;
    if (!parseLeadingWord(sc, f)) return false;
    if (f.month == 0 && Scanner::isAlpha(sc.peek())) {
        // asctime: "Tue Jun  5 10:04:09 2007"
        f.month = monthFromName(sc.word());
        if (f.month == 0) return false;
    }
    if (!(f.month != 0 ? parseMonthFirst(sc, f) : parseDayFirst(sc, f))) return false;
    if (Scanner::isDigit(sc.peek())) return false;
    if (!f.haveTime && !parseTimeAfterDate(sc, f)) return false;

    if (f.day < 1 || f.day > daysInMonth(f.year, f.month)) return false;
    d = std::make_shared<Date>(f.year, f.month, f.day, f.hour, f.minute, f.second);
    return true;
}
