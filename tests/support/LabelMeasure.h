#pragma once
// A text measure for label placement tests that need no fonts: every
// character (not byte) is 0.6 of the font's pixel size wide.
#include <cmath>
#include <string>

namespace vornis::testsupport {

/// UTF-8 characters of text.
inline int characters(const std::string& text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

inline int fakeWidth(const std::string& text, int pixels) {
  return int(std::ceil(0.6 * pixels * characters(text)));
}

}  // namespace vornis::testsupport
