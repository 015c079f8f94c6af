#pragma once
#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <string>

namespace vornis {

/// The attributes an import reports, as "name:type" ("+" after a
/// cumulative one), separated by blanks: "size:number+ kind:string".
inline std::string attributeList(const ImportResult& result) {
  std::string out;
  for (const TreeAttribute& attribute : result.attributes) {
    if (!out.empty()) out += ' ';
    out += attribute.name + ":" + attributeTypeName(attribute.type) +
           (attribute.cumulative ? "+" : "");
  }
  return out;
}

/// Each node's value of the attribute in node order, "label=value" joined
/// by blanks, read from a property of the attribute's type (a property of
/// another type or none gives "<wrong type>").
inline std::string attributeValues(Graph* graph, const std::string& name) {
  StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  PropertyInterface* property = graph->getProperty(name);
  if (!property) return "<none>";
  auto* numbers = dynamic_cast<DoubleProperty*>(property);
  auto* texts = dynamic_cast<StringProperty*>(property);
  auto* truths = dynamic_cast<BooleanProperty*>(property);
  std::string out;
  forEach(graph->getNodes(), [&](node n) {
    if (!out.empty()) out += ' ';
    out += labels->getNodeValue(n) + "=";
    if (numbers) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.17g", numbers->getNodeValue(n));
      out += buffer;
    } else if (texts) {
      out += texts->getNodeValue(n);
    } else if (truths) {
      out += truths->getNodeValue(n) ? "true" : "false";
    } else {
      out += "<wrong type>";
    }
  });
  return out;
}

/// The type name of the property of that name: "double", "string", ...
inline std::string propertyType(Graph* graph, const std::string& name) {
  PropertyInterface* property = graph->getProperty(name);
  return property ? property->getTypename() : "<none>";
}

}  // namespace vornis
