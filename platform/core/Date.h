#pragma once
// A local calendar date and time. A new Date is now. The setters carry values
// outside their range into the neighbouring units: an hour of 28 is 04:00 the
// next day, a minute of -15 is 45 minutes into the hour before.
#include <cstdint>
#include <memory>

#include "platform/core/Text.h"

class Date {
public:
    Date();  // the current local date and time
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    int Year() const;
    int Month() const;      // 1 to 12
    int Day() const;        // 1 to 31
    int Hour() const;       // 0 to 23
    int Minute() const;     // 0 to 59
    int Second() const;     // 0 to 59
    int DayOfWeek() const;  // 1 = Sunday to 7 = Saturday

    void SetYear(int v);
    void SetMonth(int v);
    void SetDay(int v);
    void SetHour(int v);
    void SetMinute(int v);
    void SetSecond(int v);

private:
    void set(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
    int64_t days_ = 0;  // days since 1970-01-01 of the proleptic Gregorian calendar
    int32_t secs_ = 0;  // seconds into that day, 0 to 86399
};

using DatePtr = std::shared_ptr<Date>;

// Parses the date forms that real mail carries ("Tue, 5 Jun 2007 10:04:09 +0200",
// without weekday, one- or two-digit day, two- or four-digit year, time with or
// without seconds, numeric or named zone, a trailing comment such as "(CEST)").
// On success d holds the written calendar date and time of day (no zone applied)
// and the result is true; text that holds no date gives false and leaves d alone.
bool ParseDate(const String& text, DatePtr& d);
