/*
 * Recognises the columns of a tree table by its header names: namesTree() splits a line,
 * normalizes each field and asks find() for an id and a parent column.
 */
#include "TableColumns.h"

#include <cctype>

namespace vornis {

namespace {
constexpr std::size_t LONGEST_COLUMN_NAME = 10;  // "parentnode"
}

std::string TableColumns::normalized(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '_' || c == '-' || c == ' ' || c == '\t' || c == '\r') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The test follows the append, so a cut name has 11 characters: "parentnodes" stays longer
    // than "parentnode" and cannot match it.
    if (out.size() > LONGEST_COLUMN_NAME) break;
  }
  return out;
}

// The order of names decides, not that of the columns: for ID, the header "key", "id" gives 1.
int TableColumns::find(const std::vector<std::string>& header,
                       std::initializer_list<const char*> names) {
  for (const char* name : names) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool TableColumns::namesTree(std::string_view line, char delimiter) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(delimiter, start);
    std::string field;
    for (char c : line.substr(start, end == std::string_view::npos ? end : end - start))
      if (c != '"') field += c;
    names.push_back(normalized(field));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return find(names, ID) >= 0 && find(names, PARENT) >= 0;
}

}  // namespace vornis
