#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace vornis {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool parseNumberCell(std::string_view text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && isBlank(*first)) ++first;
  while (last > first && isBlank(last[-1])) --last;
  if (first == last) return false;
  // from_chars takes '-' but not '+'; after a sign a digit or '.' must follow
  // (it would read "-inf" and "+nan" as numbers otherwise).
  const char* digits = first;
  if (*digits == '+') {
    ++digits;
    ++first;
  } else if (*digits == '-') {
    ++digits;
  }
  if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

std::string numberText(double value) {
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

}  // namespace vornis
