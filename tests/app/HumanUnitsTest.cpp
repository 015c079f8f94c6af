// Figures as the viewer writes them for people: bytes as ncdu prints them,
// counts with separators, dates, shares; and nothing odd for odd values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "HumanUnits.h"

namespace vornis {
namespace {

// Pins the exact text HumanUnits gives for byte sizes, counts, plain numbers, dates and shares, so
// rounding, separators and unit changes are all fixed by string comparison. The first four tests
// go through ordinary values and the edges where the form changes; the last one feeds NaN and both
// infinities through all five functions. The tests share only the process's time zone, which the
// date test changes and puts back.
TEST(HumanUnits, BytesInPowersOf1024AsNcduWritesThem) {
  struct Case {
    double bytes;
    const char* shown;
  } cases[] = {
      {0, "0 B"},
      {512, "512 B"},
      {999, "999 B"},
      {1000, "1.0 KiB"},  // ncdu leaves bytes at 1000
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {4096, "4.0 KiB"},
      {1023 * 1024.0, "1.0 MiB"},  // 1023.0 KiB would be four digits
      {999.9 * 1024, "999.9 KiB"},
      {1.25 * 1024 * 1024, "1.2 MiB"},  // 1.25 rounds to even in printf: ncdu's %.1f
      {1.26 * 1024 * 1024, "1.3 MiB"},
      {1.2 * 1024 * 1024 * 1024, "1.2 GiB"},
      {3.5 * std::pow(1024.0, 4), "3.5 TiB"},
      {-2048, "-2.0 KiB"},
      {std::pow(1024.0, 7), "1024.0 EiB"},  // beyond the last unit: stays in it
  };
  for (const Case& c : cases) EXPECT_EQ(HumanUnits::bytes(c.bytes), c.shown) << c.bytes;
}

TEST(HumanUnits, CountsAndNumbersWithThousandsSeparators) {
  EXPECT_EQ(HumanUnits::count(0), "0");
  EXPECT_EQ(HumanUnits::count(999), "999");
  EXPECT_EQ(HumanUnits::count(3456), "3,456");
  EXPECT_EQ(HumanUnits::count(1234567), "1,234,567");
  EXPECT_EQ(HumanUnits::count(-1234567), "-1,234,567");
  // A count is rounded to a whole number, so 2.6 gives 3 and not 2.
  EXPECT_EQ(HumanUnits::count(2.6), "3");
  EXPECT_EQ(HumanUnits::number(12.5), "12.5");
  // Four significant digits are kept: 0.123456 becomes 0.1235, and 1234.56 below loses its
  // decimals to become 1,235.
  EXPECT_EQ(HumanUnits::number(0.123456), "0.1235");
  EXPECT_EQ(HumanUnits::number(1250), "1,250");
  EXPECT_EQ(HumanUnits::number(1234.56), "1,235");
  EXPECT_EQ(HumanUnits::number(-0.5), "-0.5");
  EXPECT_EQ(HumanUnits::number(1.5e-7), "1.5e-07");
  EXPECT_EQ(HumanUnits::number(2e20), "2e+20");
}

TEST(HumanUnits, DatesAreLocalCalendarDates) {
  const char* saved = std::getenv("TZ");
  // Copied into a string because the setenv below may invalidate the storage getenv points to.
  const std::string previous = saved ? saved : "";
  setenv("TZ", "UTC0", 1);  // POSIX forms: no time zone database needed
  tzset();
  EXPECT_EQ(HumanUnits::date(0), "1970-01-01");
  EXPECT_EQ(HumanUnits::date(1793577600), "2026-11-02");  // 2026-11-02 00:00 UTC
  // A tenth of a second before the next midnight: the fraction must not round up into 3 November.
  EXPECT_EQ(HumanUnits::date(1793577600 + 86399.9), "2026-11-02");
  EXPECT_EQ(HumanUnits::date(-1), "1969-12-31");
  // POSIX counts the offset westwards, so -14 lies 14 hours east of UTC and 12:00 UTC reads 02:00
  // on the next day.
  setenv("TZ", "KIR-14", 1);  // UTC+14: already the next day
  tzset();
  EXPECT_EQ(HumanUnits::date(1793577600 + 12 * 3600), "2026-11-03");
  if (saved)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(HumanUnits, SharesInPercentNeverAllForLessThanTheWhole) {
  EXPECT_EQ(HumanUnits::share(12, 100), "12 %");
  EXPECT_EQ(HumanUnits::share(1, 1), "100 %");
  // 99.9 % is held at 99, since rounding would claim the whole.
  EXPECT_EQ(HumanUnits::share(999, 1000), "99 %");
  EXPECT_EQ(HumanUnits::share(9999, 10000), "99 %");
  EXPECT_EQ(HumanUnits::share(4, 1000), "0.4 %");
  EXPECT_EQ(HumanUnits::share(1, 1e6), "< 0.1 %");
  EXPECT_EQ(HumanUnits::share(0, 10), "0 %");
  // Without a positive whole there is no share, and the text stays empty.
  EXPECT_EQ(HumanUnits::share(5, 0), "");
  EXPECT_EQ(HumanUnits::share(5, -3), "");
}

TEST(HumanUnits, ValuesThatAreNotFiniteReadAsUnknown) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  for (double v : {nan, inf, -inf}) {
    EXPECT_EQ(HumanUnits::bytes(v), "?");
    EXPECT_EQ(HumanUnits::count(v), "?");
    EXPECT_EQ(HumanUnits::number(v), "?");
    EXPECT_EQ(HumanUnits::date(v), "?");
    EXPECT_EQ(HumanUnits::share(v, 10), "");
    EXPECT_EQ(HumanUnits::share(1, v), "");
  }
  // Finite, yet far beyond what a calendar date can hold; a count of that size only changes to
  // exponent form.
  EXPECT_EQ(HumanUnits::date(1e300), "?");
  EXPECT_EQ(HumanUnits::count(1e300), "1e+300");
}

}  // namespace
}  // namespace vornis
