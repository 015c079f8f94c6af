#pragma once
#include <vornis/internal/TreeImporter.h>
#include <cstdint>
#include <string>

namespace vornis {

class PluginProgress;
class TreeStore;

/// The largest store loaded whole by default: about 136 bytes a node in
/// the viewer, so some 4 GiB.
inline constexpr std::uint64_t MAX_WHOLE_STORE = 30000000;

/// The whole tree of a store as a graph, as an import gives it: node i is
/// store id i (so the levels follow one another, each in layout order), an
/// edge from each parent to each child in the store's order, "viewLabel"
/// holding the labels and one property per attribute (numbers as
/// DoubleProperty, absent values left at the default as importers do;
/// texts as StringProperty), listed in the result's attributes with a
/// summed one marked cumulative (its value is its subtree's total). The
/// weight is the store's. Every chunk is checked first, and each parent is
/// checked to list its child among its children (the store is then one
/// tree). O(n). Refused with the store's message when a check fails, when
/// the store holds more than maxNodes, or when progress cancels.
/// format is UNKNOWN: a store is not a file format.
ImportResult importStore(const TreeStore& store, PluginProgress* progress = nullptr,
                         std::uint64_t maxNodes = MAX_WHOLE_STORE);

}  // namespace vornis
