#pragma once
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <string>

#include "AttributeText.h"

namespace vornis {

// Everything an import gives, as text: the entries left out, then the
// error, or each node's parent, label and attribute values in id order.
inline std::string everything(const ImportResult& result) {
  std::string out = "skipped " + std::to_string(result.skippedEntries) + "\n";
  for (const SkippedEntry& entry : result.skipped) out += entry.path + ": " + entry.reason + "\n";
  if (!result.ok()) return out + "error: " + result.error;
  out += attributeList(result) + "\n";
  Graph* graph = result.graph;
  StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  forEach(graph->getNodes(), [&](node n) {
    std::string parent = "-";
    forEach(graph->getInNodes(n), [&](node p) { parent = std::to_string(p.id); });
    out += std::to_string(n.id) + "<" + parent + " " + labels->getNodeValue(n) + "\n";
  });
  for (const TreeAttribute& attribute : result.attributes)
    out += attribute.name + ": " + attributeValues(graph, attribute.name) + "\n";
  return out;
}

}  // namespace vornis
