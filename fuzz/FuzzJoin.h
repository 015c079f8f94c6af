#pragma once
// The attribute table's parser and join on arbitrary bytes, and the zstd
// decoder: shared by their fuzz targets and the corpus replay test. A
// breach of what they promise aborts.
#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AttributeSet.h"
#include "AttributeTable.h"
#include "ImportFailure.h"
#include "Zstd.h"

namespace vornis {

/// Parses data as a table (a tab or a comma, by the first byte) and joins
/// it by id and by label onto a few keys; the counts must add up and the
/// columns must go into a graph of as many nodes.
inline void fuzzJoin(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  char delimiter = data[0] & 1 ? '\t' : ',';
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<AttributeTable> table;
  try {
    table = AttributeTable::parse(text, "fuzz-table", delimiter);
  } catch (const ImportFailure&) {
    return;
  }
  const std::vector<std::string> keys = {"1", "2", "a", "7", "", "1.0", "a"};
  for (bool byId : {true, false}) {
    AttributeSet set;
    AttributeJoin report;
    try {
      table->join(
          static_cast<unsigned>(keys.size()), [&](unsigned i) { return std::string_view(keys[i]); },
          byId, set, report);
    } catch (const ImportFailure&) {
      continue;  // two rows of one key
    }
    if (report.matchedRows + report.unmatchedRows != report.rows || report.rows != table->rows() ||
        report.matchedNodes > keys.size() ||
        report.unmatched.size() > AttributeJoin::UNMATCHED_KEPT)
      std::abort();
    std::unique_ptr<Graph> graph(newGraph());
    std::vector<node> nodes;
    for (std::size_t i = 0; i < keys.size(); ++i) nodes.push_back(graph->addNode());
    ImportResult result;
    set.moveInto(graph.get(), nodes, result);
    for (const TreeAttribute& attribute : result.attributes)
      if (!graph->getProperty(attribute.name)) std::abort();
  }
}

/// Decodes data as zstd frames with a 1 MiB limit: some text or an error.
inline void fuzzZstd(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    std::string out = decompressZstd(bytes, "fuzz", std::size_t(1) << 20);
    if (out.size() > (std::size_t(1) << 20)) std::abort();
  } catch (const ImportFailure&) {
  }
  if (zstdPrefix(bytes, 4096).size() > 4096) std::abort();
}

}  // namespace vornis
