#pragma once
#include <string>

namespace vornis {

/// Figures written for people, as the status bar, the tooltips, the labels
/// and the legend show them. Bytes follow ncdu (and du -h): powers of 1024,
/// written with the binary prefixes ncdu prints ("1.2 GiB"); counts and
/// whole numbers get thousands separators ("3,456"); dates are local
/// calendar dates ("2026-11-02"); shares are percentages ("12 %"). Values
/// that are not finite give "?" (a share: ""), never a crash or a
/// "nan".
class HumanUnits {
 public:
  /// Below 1000 bytes the count itself ("512 B"); above, one decimal in the
  /// largest unit that keeps the figure below 1000, rounded to nearest as
  /// ncdu does ("1.0 KiB" for 1000 bytes, "999.0 KiB", "1.2 GiB", up to
  /// EiB).
  static std::string bytes(double bytes);
  /// Rounded to a whole number, with separators: "3,456", "-12", "0".
  static std::string count(double count);
  /// A number as it reads best: whole numbers as count() writes them, others
  /// to four significant digits without trailing zeros ("0.1235", "12.5",
  /// "1,234.5" is "1,235"), very small or very large ones in scientific
  /// notation ("1.5e-07").
  static std::string number(double value);
  /// Seconds since the epoch as the local date, "YYYY-MM-DD".
  static std::string date(double secondsSinceEpoch);
  /// part of whole as a percentage: whole numbers from 1 % up ("12 %"), one
  /// decimal below ("0.4 %"), "< 0.1 %" for a tiny non-zero share, "0 %"
  /// for none; never "100 %" for less than the whole. Empty when whole is
  /// not positive or either is not finite.
  static std::string share(double part, double whole);
};

}  // namespace vornis
