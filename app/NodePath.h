#pragma once
#include <vornis/Node.h>
#include <string>
#include <vector>

namespace vornis {

class Graph;
class TreeIndex;

/// A node named by where it is rather than by its id: the labels from the
/// root down to it, each with the number of earlier siblings of the same
/// label (so that siblings sharing a name stay apart). It outlives the
/// graph it was taken from: a tree read again (a refreshed folder) resolves
/// it to the node now at that place, or to the nearest ancestor that is
/// still there. Cost: of() and resolve() look at the siblings before each
/// step, O(sum of those) per call.
class NodePath {
 public:
  struct Step {
    std::string label;
    unsigned occurrence = 0;  ///< earlier siblings with the same label
    bool operator==(const Step& other) const {
      return label == other.label && occurrence == other.occurrence;
    }
  };

  NodePath() = default;
  /// n's place in tree (graph is the tree's graph); empty for a node the
  /// tree does not hold.
  static NodePath of(const Graph* graph, const TreeIndex& tree, node n);
  /// The place named by labels alone, each the first sibling of its label
  /// (as `goto` takes a path).
  static NodePath ofLabels(const std::vector<std::string>& labels);
  /// The node at this place in tree; where a step is missing, the last node
  /// found on the way (the root when the first step's label differs). exact,
  /// when given, tells whether the whole path was found. Invalid for an
  /// empty path or an empty tree.
  node resolve(const Graph* graph, const TreeIndex& tree, bool* exact = nullptr) const;

  bool empty() const { return steps.empty(); }
  const std::vector<Step>& parts() const { return steps; }
  /// The labels from the root down.
  std::vector<std::string> labels() const;
  bool operator==(const NodePath& other) const { return steps == other.steps; }
  bool operator!=(const NodePath& other) const { return !(*this == other); }

 private:
  std::vector<Step> steps;
};

}  // namespace vornis
