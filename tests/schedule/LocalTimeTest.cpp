// Local dates and clock times as seconds, in a zone with daylight saving.

#include "schedule/LocalTime.h"

#include "tests/schedule/FakeScheduleHost.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::LocalTime;
using test::ScopedTimeZone;

TEST(LocalTimeToSeconds, ValidAndImpossibleDates)
{
    ScopedTimeZone tz{"Europe/Berlin"};
    EXPECT_EQ(LocalTimeToSeconds(2030, 1, 7, 18, 30), LocalTime(2030, 1, 7, 18, 30));
    EXPECT_EQ(LocalTimeToSeconds(2024, 2, 29, 0, 0), LocalTime(2024, 2, 29, 0, 0));
    EXPECT_EQ(LocalTimeToSeconds(2030, 7, 1, 12, 0), std::int64_t{1909130400}); // summer time: UTC+2
    const int impossible[][5] = {{2030, 2, 30, 10, 0}, {2030, 2, 29, 10, 0}, {2030, 13, 1, 10, 0},
                                 {2030, 0, 1, 10, 0},  {2030, 1, 0, 10, 0},  {2030, 1, 7, 24, 0},
                                 {2030, 1, 7, 18, 60}, {2030, 4, 31, 8, 0},  {2030, 1, 7, -1, 0}};
    for (const auto& d : impossible)
        EXPECT_FALSE(LocalTimeToSeconds(d[0], d[1], d[2], d[3], d[4]).has_value())
            << d[0] << "-" << d[1] << "-" << d[2] << " " << d[3] << ":" << d[4];
}

TEST(NextLocalClockTime, LaterTodayElseTomorrowAcrossMonthsAndYears)
{
    ScopedTimeZone tz{"Europe/Berlin"};
    const std::int64_t evening = LocalTime(2030, 1, 7, 18, 30);
    EXPECT_EQ(NextLocalClockTime(19, 0, evening), LocalTime(2030, 1, 7, 19, 0));
    EXPECT_EQ(NextLocalClockTime(18, 30, evening), LocalTime(2030, 1, 8, 18, 30));
    EXPECT_EQ(NextLocalClockTime(8, 0, evening), LocalTime(2030, 1, 8, 8, 0));
    // The last day of a month and of the year roll over into the next.
    EXPECT_EQ(NextLocalClockTime(8, 0, LocalTime(2030, 1, 31, 20, 0)), LocalTime(2030, 2, 1, 8, 0));
    EXPECT_EQ(NextLocalClockTime(8, 0, LocalTime(2030, 12, 31, 20, 0)), LocalTime(2031, 1, 1, 8, 0));
    // Across the change to summer time the clock time is kept, not the hours.
    EXPECT_EQ(NextLocalClockTime(8, 0, LocalTime(2030, 3, 30, 20, 0)), LocalTime(2030, 3, 31, 8, 0));
}

} // namespace
} // namespace korvo
