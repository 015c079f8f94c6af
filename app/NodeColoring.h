#pragma once
#include <vornis/Color.h>
#include <vornis/GlLegend.h>
#include <vornis/detail/ValueStore.h>
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class ColorProperty;
class Graph;
class TreeAttributes;

/// Colours the nodes of the shown tree by one of its attributes, in the
/// node values of "viewColor" (edges keep theirs), and describes the
/// colours as a legend. Numbers get a sequential palette (viridis) over
/// their range, logarithmic when the positive values span more than two
/// decades and none is negative (values at or below zero then take the low
/// end); an additive attribute is coloured by its subtree totals. Texts and
/// booleans get a categorical palette: the CATEGORIES most frequent values
/// (ties: the first met in node order) each a colour, every other value
/// grey as "other", an empty text a lighter grey as "(empty)".
///
/// The colours "viewColor" held before the first colouring come back with
/// clear() (not at destruction: the graph may be gone by then). Costs O(n) for n nodes (plus O(n)
/// hash look-ups for texts); the renderer then rebuilds its colours once.
class NodeColoring {
 public:
  static constexpr std::size_t CATEGORIES = 10;
  /// Above this ratio of the largest to the smallest positive value, the
  /// scale is logarithmic.
  static constexpr double LOG_SPAN = 100.0;
  /// How many colours the legend's ramp shows.
  static constexpr std::size_t RAMP_STEPS = 32;

  NodeColoring() = default;
  ~NodeColoring();
  NodeColoring(const NodeColoring&) = delete;
  NodeColoring& operator=(const NodeColoring&) = delete;

  /// Colours graph's nodes by the attribute name of attributes (empty or
  /// "none": clear()). False, changing nothing, with a message naming the
  /// attribute and listing the ones there are, when there is no such
  /// attribute or "viewColor" is not a colour property.
  bool apply(Graph* graph, const TreeAttributes& attributes, const std::string& name,
             std::string& error);
  /// The colours before the first apply() come back; the legend goes.
  void clear();
  /// The attribute coloured by; empty when none.
  const std::string& attribute() const { return current; }
  /// What the colours stand for; an empty title when nothing is coloured.
  const GlLegend::Content& legend() const { return key; }

  /// The sequential palette at t in [0, 1] (clamped; NaN gives grey).
  static Color sequential(double t);
  /// The categorical palette, CATEGORIES colours.
  static const std::vector<Color>& categorical();
  static Color other() { return Color(170, 170, 170, 255); }
  static Color emptyText() { return Color(215, 215, 215, 255); }

 private:
  bool colourNumbers(const Graph* graph, const TreeAttributes& attributes, std::size_t index,
                     ValueStore<Color>& colours);
  void colourCategories(const Graph* graph, const TreeAttributes& attributes, std::size_t index,
                        ValueStore<Color>& colours);

  ColorProperty* colour = nullptr;
  std::unique_ptr<ValueStore<Color>> original;  // viewColor's node values before
  std::string current;
  GlLegend::Content key;
};

}  // namespace vornis
