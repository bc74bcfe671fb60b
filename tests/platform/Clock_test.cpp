/*
 * Checks how 100 ns file times become local calendar fields, and how the local clock can be
 * replaced by a fixed stamp. Each conversion case sets its time zone through a guard object,
 * splits the tick count into the two halves of a FILETIME and compares the fields as one vector.
 * The clock test first brackets a real reading between two system readings, then installs a stamp
 * and removes it again.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The weekday comes before the day of the month, so 2024, 5, 5, 3 is Friday, 3 May.
std::vector<int> Fields(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

FILETIME FileTimeOf(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(ticks);
    ft.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return ft;
}

// The time zone for one test; the previous one comes back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string, because the setenv below may invalidate what getenv returned. The
        // flag keeps an unset TZ apart from an empty one.
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        // The C library may go on using the old zone until tzset reads TZ again.
        tzset();
    }
    ~TimeZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(LocalTime, FileTimesBecomeLocalDates) {
    // 2024-05-03 (a Friday) 15:21:07.500 UTC, in 100 ns units since 1601.
    const uint64_t may2024 = (1714749667ull * 10000000ull) + 5000000ull + 116444736000000000ull;
    struct Case {
        const char* zone;
        uint64_t ticks;
        bool ok;
        std::vector<int> want;
    };
    // One tick before the Unix epoch must round down to 23:59:59.999; rounding towards zero would
    // give 1970.
    const Case kCases[] = {
        {"UTC", may2024, true, {2024, 5, 5, 3, 15, 21, 7, 500}},
        {"JST-9", may2024, true, {2024, 5, 6, 4, 0, 21, 7, 500}},  // past midnight in Japan: Saturday
        {"UTC", 0, true, {1601, 1, 1, 1, 0, 0, 0, 0}},               // the first FILETIME: a Monday
        {"UTC", 116444736000000000ull - 1, true, {1969, 12, 3, 31, 23, 59, 59, 999}},
        {"UTC", UINT64_MAX, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.zone << " " << c.ticks);
        TimeZone zone(c.zone);
        SYSTEMTIME t;
        ASSERT_EQ(platform::FileTimeToLocalSystemTime(FileTimeOf(c.ticks), &t), c.ok);
        if (c.ok) {
            EXPECT_EQ(Fields(t), c.want);
        }
    }
}

TEST(LocalTime, WallClockAndTestStamp) {
    TimeZone zone("UTC");
    const time_t before = std::time(nullptr);
    SYSTEMTIME now;
    platform::GetLocalTime(&now);
    const time_t after = std::time(nullptr);
    tm b{}, a{};
    gmtime_r(&before, &b);
    gmtime_r(&after, &a);
    EXPECT_GE(now.wYear, b.tm_year + 1900);
    EXPECT_LE(now.wYear, a.tm_year + 1900);
    EXPECT_LT(now.wMilliseconds, 1000);
    EXPECT_LT(now.wDayOfWeek, 7);

    const SYSTEMTIME fixed = {2031, 12, 5, 19, 23, 58, 7, 250};
    platform::SetLocalTimeForTest([fixed] { return fixed; });
    platform::GetLocalTime(&now);
    EXPECT_EQ(Fields(now), Fields(fixed));
    // Null brings the real clock back; otherwise later tests in this process would still get the
    // 2031 stamp.
    platform::SetLocalTimeForTest(nullptr);
    platform::GetLocalTime(&now);
    EXPECT_GE(now.wYear, b.tm_year + 1900);
}

}  // namespace
