#pragma once
// Reading and writing whole files in tests.
#include <fstream>
#include <sstream>
#include <string>

namespace vornis::testsupport {

/// The bytes of the file at path; empty when it cannot be read.
inline std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Replaces the file at path by text (bytes as given).
inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace vornis::testsupport
