/*
 * Scans a line from the left for a size and its separator; the whole line is preset as the path,
 * so each early return of true leaves it unsplit.
 */
#include "PathLine.h"

#include <charconv>

namespace vornis {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

double suffixFactor(char c) {
  switch (c) {
    case 'K':
      return 1024.0;
    case 'M':
      return 1024.0 * 1024;
    case 'G':
      return 1024.0 * 1024 * 1024;
    case 'T':
      return 1024.0 * 1024 * 1024 * 1024;
    case 'P':
      return 1024.0 * 1024 * 1024 * 1024 * 1024;
    case 'E':
      return 1024.0 * 1024 * 1024 * 1024 * 1024 * 1024;
    default:
      // 0 marks a character that is no suffix, so the parser leaves it unread.
      return 0;
  }
}

}  // namespace

bool parsePathLine(std::string_view line, PathLine& parsed) {
  // Tested before parsed is reset, so a rejected line leaves the caller's value unchanged.
  if (line.find('\0') != std::string_view::npos) return false;
  parsed = PathLine();
  parsed.path = line;
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  std::size_t start = at;
  while (at < line.size() && isDigit(line[at])) ++at;
  if (at == start) return true;
  if (at < line.size() && line[at] == '.') {
    std::size_t fraction = ++at;
    while (at < line.size() && isDigit(line[at])) ++at;
    if (at == fraction) return true;
  }
  double value = 0;
  std::from_chars(line.data() + start, line.data() + at, value);
  if (at < line.size() && suffixFactor(line[at]) > 0) value *= suffixFactor(line[at++]);
  // "4.0K", a tab and "src" give 4096 and "src"; "7zip/readme" stops here at the 'z' and stays a
  // path.
  if (at >= line.size() || (line[at] != '\t' && line[at] != ' ')) return true;
  // Just one tab is dropped, so blanks that follow it stay in the path.
  if (line[at] == '\t') {
    ++at;
  } else {
    while (at < line.size() && line[at] == ' ') ++at;
  }
  parsed.sized = true;
  parsed.size = value;
  parsed.path = line.substr(at);
  return true;
}

}  // namespace vornis
