/*
 * Colours a graph's nodes by one attribute and fills the legend's content to match. apply() finds
 * the attribute and the colour property, saves the property's colours the first time, then has
 * colourNumbers() or colourCategories() fill a separate store that replaces the property's values
 * in one step. Numbers run along a continuous ramp, other types get one colour per frequent value.
 * clear() puts the saved colours back, so the saved store and the property pointer are set and
 * dropped together.
 */
#include "NodeColoring.h"

#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "HumanUnits.h"
#include "TreeAttributes.h"

namespace vornis {
namespace {

// viridis, from dark purple to yellow: perceptually even, readable in grey.
const Color VIRIDIS[] = {{68, 1, 84, 255},    {72, 40, 120, 255},  {62, 73, 137, 255},
                         {49, 104, 142, 255}, {38, 130, 142, 255}, {31, 158, 137, 255},
                         {53, 183, 121, 255}, {109, 205, 89, 255}, {180, 222, 44, 255},
                         {253, 231, 37, 255}};

// Linear blend of one channel, rounded: 68 and 72 at 0.5 give 70. t has to lie in 0 to 1 for the
// result to fit the byte.
unsigned char mix(unsigned char a, unsigned char b, double t) {
  return static_cast<unsigned char>(std::lround(a + (double(b) - a) * t));
}

// The nodes of graph, in its node order.
template <typename F>
void eachNode(const Graph* graph, F&& f) {
  forEach(graph->getNodes(), f);
}

}  // namespace

NodeColoring::~NodeColoring() = default;

Color NodeColoring::sequential(double t) {
  // Tested before the clamp, which lets NaN through; the conversion to an index below would then
  // be undefined.
  if (std::isnan(t)) return other();
  t = std::clamp(t, 0.0, 1.0);
  const std::size_t last = sizeof VIRIDIS / sizeof *VIRIDIS - 1;
  const double at = t * double(last);
  // The cap keeps i + 1 inside the table: t = 1 gives at = 9, i = 8 and f = 1, the last colour
  // exactly. In mid-range, t = 0.5 gives at = 4.5, halfway between entries 4 and 5: (35, 144,
  // 140).
  const std::size_t i = std::min(last - 1, std::size_t(at));
  const double f = at - double(i);
  const Color &a = VIRIDIS[i], &b = VIRIDIS[i + 1];
  return Color(mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f), 255);
}

const std::vector<Color>& NodeColoring::categorical() {
  // Tableau's ten, the grey one replaced: grey stands for "other".
  static const std::vector<Color> colours = {
      {78, 121, 167, 255}, {242, 142, 43, 255}, {225, 87, 89, 255},   {118, 183, 178, 255},
      {89, 161, 79, 255},  {237, 201, 72, 255}, {176, 122, 161, 255}, {255, 157, 167, 255},
      {156, 117, 95, 255}, {23, 190, 207, 255}};
  return colours;
}

bool NodeColoring::apply(Graph* graph, const TreeAttributes& attributes, const std::string& name,
                         std::string& error) {
  if (name.empty() || name == "none") {
    clear();
    return true;
  }
  // Both failures return before anything is changed, so the colouring in place and its legend
  // stay.
  const TreeAttributes::Attribute* attribute = attributes.find(name);
  if (!attribute) {
    error = "no attribute \"" + name + "\" to colour by; attributes: " + attributes.names();
    return false;
  }
  // The view made it; a graph without one gets it (null: the name is another type's).
  ColorProperty* target = graph ? graph->getProperty<ColorProperty>(names::VIEW_COLOR) : nullptr;
  if (!target) {
    error = "the view has no colour property \"viewColor\" to colour by \"" + name + "\"";
    return false;
  }
  // Only a change of property saves colours. Going from one attribute to another on the same
  // property keeps the first copy; saving again would take this class's own colours for the
  // originals.
  if (target != colour) {
    clear();
    colour = target;
    original = std::make_unique<ValueStore<Color>>(target->nodeStore());
  }
  // The subtraction needs find() to return a pointer into the array behind list().
  const std::size_t index = std::size_t(attribute - attributes.list().data());
  ValueStore<Color> colours(other());
  // One past the highest node id, which can exceed the node count when ids have gaps: ids 0, 3 and
  // 7 give 8.
  const unsigned int bound = [&] {
    unsigned int most = 0;
    eachNode(graph, [&](node n) { most = std::max(most, n.id + 1); });
    return most;
  }();
  colours.reserve(graph->numberOfNodes(), bound);
  key = GlLegend::Content();
  key.title = name;
  if (attribute->type == AttributeType::NUMBER)
    colourNumbers(graph, attributes, index, colours);
  else
    colourCategories(graph, attributes, index, colours);
  colour->adoptNodeValues(std::move(colours));
  current = name;
  return true;
}

bool NodeColoring::colourNumbers(const Graph* graph, const TreeAttributes& attributes,
                                 std::size_t index, ValueStore<Color>& colours) {
  const TreeAttributes::Attribute& attribute = attributes.list()[index];
  std::vector<std::pair<node, double>> values;
  values.reserve(graph->numberOfNodes());
  // The range starts inverted, low at infinity and high at minus infinity, so low <= high holds
  // only after a finite value was met.
  double low = std::numeric_limits<double>::infinity(), high = -low, lowPositive = low;
  eachNode(graph, [&](node n) {
    const double v = attributes.total(n, attribute);
    values.emplace_back(n, v);
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
    if (v > 0) lowPositive = std::min(lowPositive, v);
  });
  if (!(low <= high)) {  // nothing finite
    key.entries.push_back({other(), "no values"});
    for (const auto& [n, v] : values) colours.set(n.id, other());
    return false;
  }
  // A log scale needs no negative value, at least one positive one, and a wide enough ratio. The
  // ratio starts from the smallest positive value, as a zero has no logarithm.
  const bool logarithmic = low >= 0 && std::isfinite(lowPositive) && high / lowPositive > LOG_SPAN;
  const double from = logarithmic ? std::log(lowPositive) : low;
  const double span = (logarithmic ? std::log(high) : high) - from;
  // Places a value on the ramp, 0 to 1: on a log scale from 1 to 10000, 100 lands at 0.5.
  // Non-finite values become NaN, which sequential() paints as "other". When all finite values are
  // equal the span is 0, and they take the middle instead of dividing by it.
  auto position = [&](double v) {
    if (!std::isfinite(v)) return std::nan("");
    if (span <= 0) return 0.5;
    if (logarithmic) return v <= 0 ? 0.0 : (std::log(v) - from) / span;
    return (v - from) / span;
  };
  for (const auto& [n, v] : values) colours.set(n.id, sequential(position(v)));
  // Samples the middle of each legend step; four steps would be taken at 0.125, 0.375, 0.625 and
  // 0.875.
  for (std::size_t i = 0; i < RAMP_STEPS; ++i)
    key.ramp.push_back(sequential((double(i) + 0.5) / double(RAMP_STEPS)));
  key.low = TreeAttributes::shownNumber(logarithmic && low <= 0 ? lowPositive : low, attribute);
  if (logarithmic && low <= 0) key.low = "\u2264 " + key.low;  // zeros take the low end
  key.high = TreeAttributes::shownNumber(high, attribute);
  key.note = logarithmic ? "log scale" : "";
  if (attributes.additive(attribute) && !attribute.cumulative)
    key.note += std::string(key.note.empty() ? "" : ", ") + "subtree totals";
  return true;
}

void NodeColoring::colourCategories(const Graph* graph, const TreeAttributes& attributes,
                                    std::size_t index, ValueStore<Color>& colours) {
  const TreeAttributes::Attribute& attribute = attributes.list()[index];
  // Each distinct value once, in the order met, with its count.
  std::unordered_map<std::string, std::size_t> slot;
  std::vector<std::pair<std::string, std::size_t>> counts;
  std::vector<std::pair<node, std::size_t>> valueOf;
  valueOf.reserve(graph->numberOfNodes());
  // slot maps a value to its index in counts. A new value gets the current size as index just
  // before counts grows by one, so the two stay in step.
  eachNode(graph, [&](node n) {
    std::string v = attributes.shown(n, attribute);
    auto [at, added] = slot.emplace(std::move(v), counts.size());
    if (added) counts.emplace_back(at->first, 0);
    ++counts[at->second].second;
    valueOf.emplace_back(n, at->second);
  });
  std::vector<std::size_t> byCount(counts.size());
  for (std::size_t i = 0; i < byCount.size(); ++i) byCount[i] = i;
  // Sorts indices, since valueOf refers to counts by position: counts of 3, 7 and 7 give the order
  // 1, 2, 0. Being stable, it lets equal counts keep the order in which they were met.
  std::stable_sort(byCount.begin(), byCount.end(), [&](std::size_t a, std::size_t b) {
    return counts[a].second > counts[b].second;
  });
  std::vector<Color> colourOf(counts.size(), other());
  std::size_t named = 0, others = 0, empties = 0;
  for (std::size_t i : byCount) {
    // Empty text is set apart first, so it uses up none of the named colours however frequent it
    // is.
    if (counts[i].first.empty()) {
      colourOf[i] = emptyText();
      empties = counts[i].second;
    } else if (named < CATEGORIES) {
      // CATEGORIES must not exceed the number of colours in categorical(), which is indexed here
      // unchecked.
      colourOf[i] = categorical()[named++];
      key.entries.push_back({colourOf[i], counts[i].first + " (" +
                                              HumanUnits::count(double(counts[i].second)) + ")"});
    } else {
      others += counts[i].second;
    }
  }
  // These two entries close the legend whatever their counts, after the named values.
  if (others) key.entries.push_back({other(), "other (" + HumanUnits::count(double(others)) + ")"});
  if (empties)
    key.entries.push_back({emptyText(), "(empty) (" + HumanUnits::count(double(empties)) + ")"});
  for (const auto& [n, i] : valueOf) colours.set(n.id, colourOf[i]);
}

// Restoring comes first, while the property and the saved store are still known. With nothing
// applied it only resets the name and legend. The null pointer left behind makes the next apply()
// save the colours afresh.
void NodeColoring::clear() {
  if (colour && original) colour->adoptNodeValues(ValueStore<Color>(*original));
  colour = nullptr;
  original.reset();
  current.clear();
  key = GlLegend::Content();
}

}  // namespace vornis
