/*
 * Turns raw doubles into short text for display. Each function first deals with values it cannot
 * show, then picks a precision or unit by magnitude. Whole figures go through one rounding and
 * grouping path, which byte counts below 1000 and large plain numbers use too.
 */
#include "HumanUnits.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace vornis {
namespace {

const char* const UNKNOWN = "?";

// "1234567" -> "1,234,567": digits only, a sign in front.
std::string grouped(const std::string& digits) {
  // A comma goes wherever a multiple of three digits remains: with seven digits, before indices 1
  // and 4.
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string HumanUnits::bytes(double bytes) {
  if (!std::isfinite(bytes)) return UNKNOWN;
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  const double magnitude = std::fabs(bytes);
  if (magnitude < 1000) return count(bytes) + " B";
  // The division comes before any test, so 1000 bytes become 0.98 and print as "1.0 KiB".
  double scaled = magnitude / 1024;
  std::size_t unit = 0;
  // Up a unit once the figure would read 1000 or more (ncdu's 1023e3 steps).
  while (scaled >= 999.95 && unit + 1 < sizeof units / sizeof *units) {
    scaled /= 1024;
    ++unit;
  }
  return (bytes < 0 ? "-" : "") + printed("%.1f", scaled) + " " + units[unit];
}

std::string HumanUnits::count(double count) {
  if (!std::isfinite(count)) return UNKNOWN;
  const double rounded = std::round(count);
  if (std::fabs(rounded) >= 1e18) return printed("%.3g", rounded);
  const std::string digits = printed("%.0f", std::fabs(rounded));
  // Testing the rounded value keeps "-0" away: -0.4 rounds to negative zero, which is not below 0.
  return (rounded < 0 ? "-" : "") + grouped(digits);
}

std::string HumanUnits::number(double value) {
  if (!std::isfinite(value)) return UNKNOWN;
  const double magnitude = std::fabs(value);
  if (value == std::round(value) && magnitude < 1e15) return count(value);
  // Four significant digits would lose part of the integer here: 12345.6 prints as "12,346", not
  // "1.235e+04".
  if (magnitude >= 1000 && magnitude < 1e15) return count(value);
  if (magnitude < 1e-4 || magnitude >= 1e15) return printed("%.3g", value);
  return printed("%.4g", value);
}

std::string HumanUnits::date(double secondsSinceEpoch) {
  // Beyond what time_t and the calendar of localtime hold: no date.
  if (!std::isfinite(secondsSinceEpoch) || std::fabs(secondsSinceEpoch) > 1e15) return UNKNOWN;
  // Casting alone would truncate towards zero; floor puts -0.5 in the second before the epoch.
  const std::time_t when = static_cast<std::time_t>(std::floor(secondsSinceEpoch));
  std::tm local{};
  if (!localtime_r(&when, &local)) return UNKNOWN;
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return UNKNOWN;
  return text;
}

std::string HumanUnits::share(double part, double whole) {
  if (!std::isfinite(part) || !std::isfinite(whole) || !(whole > 0)) return std::string();
  const double percent = 100.0 * part / whole;
  if (part == whole) return "100 %";
  if (percent == 0) return "0 %";
  if (std::fabs(percent) < 0.05) return percent > 0 ? "< 0.1 %" : "> -0.1 %";
  // From 0.95 up, one decimal would read "1.0", so whole numbers take over: 0.94 gives "0.9 %",
  // 0.96 gives "1 %".
  if (std::fabs(percent) < 0.95) return printed("%.1f", percent) + " %";
  double whole100 = std::round(percent);
  // 999 of 1000 is 99.9, which rounds to 100 and is held at "99 %".
  if (whole100 >= 100 && part < whole) whole100 = 99;  // not all of it
  return printed("%.0f", whole100) + " %";
}

}  // namespace vornis
