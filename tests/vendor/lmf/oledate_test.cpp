/*
 * Checks the conversion between OLE dates and calendar fields in both directions. The whole part
 * of such a date counts days from 30 December 1899 and the fraction is the time of day, which runs
 * forward even when the number is negative. The tests cover rounding to the second, the limits of
 * the range and fields that form no real date.
 */
#include "vendor/lmf/oledate.h"

#include <gtest/gtest.h>
#include <limits>

using namespace lmf;

namespace {

struct DateCase {
    const char* name;
    DATE date;
    int year, month, day, hour, minute, second;
};

const DateCase kDates[] = {
    {"epoch", 0.0, 1899, 12, 30, 0, 0, 0},
    {"noon of the second day", 2.5, 1900, 1, 1, 12, 0, 0},
    {"negative counts forward from midnight", -1.25, 1899, 12, 29, 6, 0, 0},
    {"milliseconds round to the second", 45352.420222801, 2024, 3, 1, 10, 5, 7},
    {"three quarters of a second round up", 45352.5 + 0.75 / 86400.0, 2024, 3, 1, 12, 0, 1},
    {"last second of a day rounds into the next", 45352.9999999, 2024, 3, 2, 0, 0, 0},
};

} // namespace

TEST(OleDateTest, VariantTimeToSystemTimeAsThePlatform) {
    for (const auto& c : kDates) {
        SCOPED_TRACE(c.name);
        SYSTEMTIME t;
        // Filled with a value that cannot be right, so the zero checked below must have been
        // written by the conversion.
        t.wMilliseconds = 999;
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &t));
        EXPECT_EQ(t.wYear, c.year);
        EXPECT_EQ(t.wMonth, c.month);
        EXPECT_EQ(t.wDay, c.day);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        EXPECT_EQ(t.wSecond, c.second);
        EXPECT_EQ(t.wMilliseconds, 0);
    }
}

TEST(OleDateTest, DayOfWeekCountsFromSunday) {
    SYSTEMTIME t;
    ASSERT_TRUE(VariantTimeToSystemTime(45352.0, &t)); // a Friday
    // Sunday is 0, so Friday is 5.
    EXPECT_EQ(t.wDayOfWeek, 5);
}

TEST(OleDateTest, RefusesNonFiniteAndOutOfRangeDates) {
    SYSTEMTIME t;
    EXPECT_FALSE(VariantTimeToSystemTime(std::numeric_limits<double>::quiet_NaN(), &t));
    EXPECT_FALSE(VariantTimeToSystemTime(std::numeric_limits<double>::infinity(), &t));
    // The upper limit lies between these two: any time on the last day of 9999 is accepted, the
    // following midnight is not.
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t)); // 1 January 10000
    EXPECT_TRUE(VariantTimeToSystemTime(2958465.5, &t));  // 31 December 9999
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t)); // 31 December 99
    EXPECT_TRUE(VariantTimeToSystemTime(-657434.0, &t));  // 1 January 100
    EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
}

TEST(OleDateTest, SystemTimeToVariantTimeIgnoresMilliseconds) {
    SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 1;
    t.wHour = 10;
    t.wMinute = 5;
    t.wSecond = 7;
    t.wMilliseconds = 250;
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(t, &date));
    // The 250 milliseconds leave no trace: the fraction is 36307 whole seconds over 86400.
    EXPECT_DOUBLE_EQ(date, 45352.0 + (10 * 3600 + 5 * 60 + 7) / 86400.0);
}

TEST(OleDateTest, SystemTimeToVariantTimeRoundTripsNegativeDates) {
    SYSTEMTIME t;
    t.wYear = 1899;
    t.wMonth = 12;
    t.wDay = 29;
    t.wHour = 6;
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(t, &date));
    // Before the epoch the time is taken away from the day number: day -1 at 06:00 is -1 - 0.25.
    // Adding it would give -0.75, which reads back as 18:00 on 30 December.
    EXPECT_DOUBLE_EQ(date, -1.25);
}

TEST(OleDateTest, SystemTimeToVariantTimeRefusesBadFields) {
    SYSTEMTIME t;
    t.wYear = 10000;
    t.wMonth = 1;
    t.wDay = 1;
    DATE date = 0;
    EXPECT_FALSE(SystemTimeToVariantTime(t, &date));
    t.wYear = 2024;
    t.wMonth = 2;
    t.wDay = 30;
    EXPECT_FALSE(SystemTimeToVariantTime(t, &date));
    // 29 February exists in 2024, so the date is now good and the hour alone causes the refusal.
    t.wDay = 29;
    t.wHour = 24;
    EXPECT_FALSE(SystemTimeToVariantTime(t, &date));
}
