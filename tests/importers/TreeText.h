#pragma once
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <string>
#include <vector>

namespace vornis {

/// The tree below the graph's source as "root(child(grandchild),child)",
/// built with an explicit stack so that deep trees print too. Labels come
/// from "viewLabel"; with valueName, each label is followed by ":value".
inline std::string treeText(Graph* graph, const std::string& valueName = "") {
  node root = graph->getSource();
  if (!root.isValid()) return "";
  StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  DoubleProperty* values =
      valueName.empty() ? nullptr : graph->getProperty<DoubleProperty>(valueName);
  std::string out;
  // Each frame: a node's children and how many of them are printed.
  struct Frame {
    std::vector<node> children;
    std::size_t next;
  };
  auto open = [&](node n) {
    out += labels->getNodeValue(n);
    if (values) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, ":%g", values->getNodeValue(n));
      out += buffer;
    }
    Frame frame{{}, 0};
    forEach(graph->getOutNodes(n), [&](node child) { frame.children.push_back(child); });
    return frame;
  };
  std::vector<Frame> stack{open(root)};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children.size()) {
      if (!top.children.empty()) out += ')';
      stack.pop_back();
      continue;
    }
    out += top.next == 0 ? '(' : ',';
    node child = top.children[top.next++];
    stack.push_back(open(child));
  }
  return out;
}

}  // namespace vornis
