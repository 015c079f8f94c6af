#pragma once
// What every importer must hold to on any input: either a tree (one edge
// fewer than nodes, labels present, every attribute it lists a property of
// its type, the weight one of them) and no error, or an error naming the
// source, no graph and no attributes. A breach aborts, which libFuzzer
// reports as a crash.
#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdlib>

namespace vornis {

inline void checkImport(const ImportResult& result, const std::string& sourceName) {
  if (result.graph) {
    Graph* graph = result.graph;
    if (!result.error.empty()) std::abort();
    if (graph->numberOfNodes() == 0 || graph->numberOfEdges() + 1 != graph->numberOfNodes())
      std::abort();
    if (!graph->getProperty(names::VIEW_LABEL)) std::abort();
    unsigned roots = 0;
    forEach(graph->getNodes(), [&](node n) {
      if (graph->indeg(n) > 1) std::abort();
      roots += graph->indeg(n) == 0;
    });
    if (roots != 1) std::abort();
    bool weightListed = result.weight.empty();
    for (const TreeAttribute& attribute : result.attributes) {
      PropertyInterface* property = graph->getProperty(attribute.name);
      bool typed =
          attribute.type == AttributeType::NUMBER   ? !!dynamic_cast<DoubleProperty*>(property)
          : attribute.type == AttributeType::STRING ? !!dynamic_cast<StringProperty*>(property)
                                                    : !!dynamic_cast<BooleanProperty*>(property);
      if (!typed) std::abort();
      weightListed = weightListed ||
                     (attribute.name == result.weight && attribute.type == AttributeType::NUMBER);
    }
    if (!weightListed) std::abort();
  } else if (result.error.compare(0, sourceName.size(), sourceName) != 0 ||
             !result.attributes.empty()) {
    std::abort();
  }
}

/// Imports text in format and checks the result; deletes the graph.
inline void fuzzTextImport(const std::uint8_t* data, std::size_t size, TreeFormat format) {
  const std::string name = "fuzz-input";
  ImportResult result = importTreeFromString(
      std::string_view(reinterpret_cast<const char*>(data), size), format, name);
  checkImport(result, name);
  delete result.graph;
}

}  // namespace vornis
