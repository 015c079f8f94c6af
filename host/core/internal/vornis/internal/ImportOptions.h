#pragma once
#include <vornis/internal/TreeFormat.h>
#include <string>

namespace vornis {

/// How importTree reads an input.
struct ImportOptions {
  /// The input's format; UNKNOWN detects it from the name and the content.
  /// JSON reads a nested tree or a table, as the content says.
  TreeFormat format = TreeFormat::UNKNOWN;
  /// A CSV or TSV table joined onto the tree while it is imported (empty:
  /// none). Its first column holds keys matched against the node ids of a
  /// table format (a JSON table, CSV, TSV; nested JSON whose nodes have an
  /// "id"), else against the node labels (every node of that label takes
  /// the row); its other columns become attributes, typed as a CSV's are.
  std::string attributesPath;
  /// False keeps none of the source's attributes: only the structure and
  /// the labels are read (for measurements, and callers that need no more).
  bool keepAttributes = true;
};

}  // namespace vornis
