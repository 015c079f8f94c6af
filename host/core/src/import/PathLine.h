#pragma once
#include <string_view>

namespace vornis {

/// One line of a path list: a path, and the size written before it when
/// there is one.
struct PathLine {
  bool sized = false;
  double size = 0;
  std::string_view path;
};

/// Splits line (without its line end) into an optional size and the path.
/// A size is digits with an optional fraction and one of du -h's suffixes
/// K, M, G, T, P, E (powers of 1024), blanks allowed before it; a tab or
/// blanks end it, and the path is the rest (after one tab, or after the
/// blanks). Without that shape the whole line is the path. False for a
/// line that holds a NUL byte.
bool parsePathLine(std::string_view line, PathLine& parsed);

}  // namespace vornis
