#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

/// How a table header names its columns: names compared without case and
/// without '_', '-' or blanks ("Parent_ID" is "parentid").
struct TableColumns {
  static constexpr std::initializer_list<const char*> ID = {"id", "nodeid", "node", "key"};
  static constexpr std::initializer_list<const char*> PARENT = {"parent", "parentid", "pid",
                                                                "parentnode"};
  static constexpr std::initializer_list<const char*> LABEL = {"name", "label", "title"};

  /// name in lower case without '_', '-', blanks and '\r'; cut after the
  /// longest column name (it then matches none), so a huge field costs one pass.
  static std::string normalized(std::string_view name);
  /// The index of the first name of names in header (normalized names), or -1.
  static int find(const std::vector<std::string>& header, std::initializer_list<const char*> names);
  /// Whether a header line, split at delimiter (quotes ignored), names an id
  /// and a parent column: the mark of a tree table.
  static bool namesTree(std::string_view line, char delimiter);
};

}  // namespace vornis
