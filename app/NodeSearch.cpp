#include "NodeSearch.h"

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <QString>
#include <algorithm>
#include <cstring>

namespace vornis {

NodeSearch::NodeSearch(const Graph* graph) {
  if (!graph) return;
  auto* labels = dynamic_cast<const StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  nodes.reserve(graph->numberOfNodes());
  starts.reserve(graph->numberOfNodes());
  forEach(graph->getNodes(),
          [&](node n) { add(n, labels ? labels->getNodeView(n) : std::string_view()); });
}

NodeSearch::NodeSearch(const std::vector<std::string>& labels) {
  nodes.reserve(labels.size());
  starts.reserve(labels.size());
  for (size_t i = 0; i < labels.size(); ++i) add(node(static_cast<unsigned>(i)), labels[i]);
}

void NodeSearch::add(node n, std::string_view label) {
  starts.push_back(folded.size());
  nodes.push_back(n);
  folded += fold(label);
  folded += '\0';
}

std::string NodeSearch::fold(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    const QString wide = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return wide.toCaseFolded().toStdString();
  }
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

NodeSearch::Result NodeSearch::find(const std::string& text, unsigned limit) const {
  Result result;
  const std::string needle = fold(text);
  // A '\0' in the query could match across two labels; no label is typed with one.
  if (needle.empty() || needle.find('\0') != std::string::npos) return result;
  const char* const begin = folded.data();
  const char* const end = begin + folded.size();
  const char* from = begin;
  size_t label = 0;
  while (from < end) {
    const void* hit = memmem(from, static_cast<size_t>(end - from), needle.data(), needle.size());
    if (!hit) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - begin);
    // The label holding the hit: the last one starting at or before it.
    label =
        static_cast<size_t>(std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(label),
                                             starts.end(), at) -
                            starts.begin()) -
        1;
    ++result.count;
    if (result.first.size() < limit) result.first.push_back(nodes[label]);
    // Each node counts once: go on after the end of its label.
    from = label + 1 < starts.size() ? begin + starts[label + 1] : end;
  }
  return result;
}

}  // namespace vornis
