/*
 * Brings ids to one spelling, so that equal numbers compare equal as text. Plain integers and text
 * that is not a number pass through as they are; only numbers with a fraction or an exponent are
 * converted to a double and written out anew.
 */
#include "IdText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "SourceText.h"
#include "TextKeeper.h"

namespace vornis {

namespace {

// From here on neighbouring integers share a double: 2^53 + 1 would become 2^53, and two ids would
// merge.
constexpr double EXACT_LIMIT = 9007199254740992.0;  // 2^53

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether text is a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?;
// plain tells that it has neither fraction nor exponent.
bool isJsonNumber(std::string_view text, bool& plain) {
  std::size_t i = 0, n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i >= n || !isDigit(text[i])) return false;
  // A leading zero must stand alone, so "007" is no number and stays distinct from "7".
  if (text[i] == '0')
    ++i;
  else
    while (i < n && isDigit(text[i])) ++i;
  plain = i == n;
  if (i < n && text[i] == '.') {
    if (++i >= n || !isDigit(text[i])) return false;
    while (i < n && isDigit(text[i])) ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= n || !isDigit(text[i])) return false;
    while (i < n && isDigit(text[i])) ++i;
  }
  return i == n;
}

}  // namespace

std::string_view canonicalId(std::string_view text, std::size_t offset, const SourceText& source,
                             TextKeeper& keeper) {
  // The common case first: plain digits are canonical already.
  if (!text.empty() && text[0] >= '1' && text[0] <= '9') {
    std::size_t i = 1;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == text.size()) return text;
  }
  bool plain = false;
  if (!isJsonNumber(text, plain)) return text;
  // Without leading zeros an integer has one spelling, except for zero.
  if (plain) return text == "-0" ? std::string_view("0") : text;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The last condition refuses a number that shrank to zero, such as 1e-400, by finding a nonzero
  // digit before the exponent. In "0e5" the 5 comes after the "e", so it is a true zero and
  // accepted.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      std::fabs(value) >= EXACT_LIMIT ||
      (value == 0 && text.find_first_of("123456789") < text.find_first_of("eE")))
    source.fail(offset, "id " + quoteId(text) +
                            " is out of range; expected a finite number below 2^53 in "
                            "magnitude, or a string");
  char buffer[40];
  // 1.5e1 is written as "15" and -0.0 as "0"; a fraction such as 1.50 takes its shortest form,
  // "1.5".
  if (value == std::floor(value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
  } else {
    auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *written.ptr = '\0';
  }
  // The buffer dies with this call, so the returned view has to point at the keeper's text.
  return keeper.keep(buffer);
}

}  // namespace vornis
