#include <vornis/CoravelSetup.h>

#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/PhylogramLayout.h>
#include <vornis/PluginProgress.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/TreeShape.h>
#include <vornis/WeightedIcicleLayout.h>
#include <algorithm>
#include <cmath>
#include <thread>

namespace vornis {

namespace {

const Color NODE_COLOR(106, 160, 222);
const Color NODE_BORDER_COLOR(30, 60, 110);
const Color EDGE_COLOR(140, 140, 150);

template <typename T>
T* missingProperty(Graph* graph, const char* name) {
  return graph->existProperty(name) ? nullptr : graph->getProperty<T>(name);
}

// The property of that name and type, or null (missing, or another type):
// a lookup that never creates one.
template <typename T>
T* existing(Graph* graph, const char* name) {
  return graph->existProperty(name) ? dynamic_cast<T*>(graph->getProperty(name)) : nullptr;
}

// The opening fit of a wide tree is limited by its width: with the default
// level gap it would be a thin strip. The level gap grows until the drawing
// is at least this fraction of the view's height at that fit (the fit adds
// 5% around the box), and until neighbouring levels are at least
// LABEL_ROOM_PX apart on screen, room for a line of the navigator's labels
// (14 px) and the leader that ties one to its node. It never
// shrinks below the default, so a deep narrow tree stays as it is.
constexpr double OPENING_HEIGHT_FRACTION = 0.4;
constexpr double FIT_MARGIN = 1.05;
constexpr double LABEL_ROOM_PX = 20.0;
// Between the rows of groups nested in groups (node boxes are 1 high).
constexpr double NESTED_GROUP_GAP = 0.35;
// A phylogram's inner nodes, as a share of the node size.
constexpr double PHYLOGRAM_INNER_SIZE = 0.5;

double openingLevelGap(const TidyTreeLayout& tidy, double defaultGap, double viewWidth,
                       double viewHeight) {
  const uint32_t levels = tidy.numberOfLevels();
  const double width = tidy.right() - tidy.left();
  if (levels < 2 || width <= 0 || viewWidth <= 0 || viewHeight <= 0) return defaultGap;
  const double gaps = levels - 1;
  const double wanted = OPENING_HEIGHT_FRACTION * FIT_MARGIN * width * viewHeight / viewWidth;
  const double forShape = defaultGap + (wanted - tidy.height()) / gaps;
  const double forLabels = LABEL_ROOM_PX * FIT_MARGIN * width / viewWidth;
  return std::max({defaultGap, forShape, forLabels});
}

// Passes a part's progress on as a share [from, to) of the whole.
class PartProgress : public PluginProgress {
 public:
  PartProgress(PluginProgress* whole, double from, double to) : whole(whole), from(from), to(to) {}
  ProgressState progress(unsigned long step, unsigned long maxStep) override {
    if (!whole) return ProgressState::CONTINUE;
    const double share = maxStep ? double(step) / double(maxStep) : 1.0;
    return whole->progress(static_cast<unsigned long>((from + (to - from) * share) * SCALE), SCALE);
  }
  ProgressState state() const override { return whole ? whole->state() : ProgressState::CONTINUE; }

 private:
  static constexpr unsigned long SCALE = 1000000;
  PluginProgress* whole;
  double from, to;
};

Coord placement(double x, double y) {
  return Coord(static_cast<float>(x), static_cast<float>(y), 0.f);
}

// The icicle's opening rows: as tall as the view's height shared by the
// levels, but never under a line of labels nor so tall that a re-centring
// has no room left to magnify its row; between rows, a line of labels
// (those that do not fit inside their bar go there).
constexpr double ICICLE_MIN_ROW_PX = 20.0;
constexpr double ICICLE_MAX_ROW_PX = 40.0;
constexpr double ICICLE_WIDTH = 1000.0;  // world units for the whole width

WeightedIcicleLayout::Spacing icicleSpacing(uint32_t levels, double viewWidth, double viewHeight) {
  WeightedIcicleLayout::Spacing spacing;
  spacing.width = ICICLE_WIDTH;
  if (viewWidth <= 0 || viewHeight <= 0 || levels == 0) return spacing;
  // A fit of the drawing spans about 0.9 of the view's width and 0.8 of its height.
  const double rowPx =
      std::clamp(0.8 * viewHeight / levels - LABEL_ROOM_PX, ICICLE_MIN_ROW_PX, ICICLE_MAX_ROW_PX);
  const double unitsPerPx = ICICLE_WIDTH / (0.9 * viewWidth);
  spacing.rowHeight = rowPx * unitsPerPx;
  spacing.rowGap = LABEL_ROOM_PX * unitsPerPx;
  return spacing;
}

}  // namespace

struct CoravelSetup::Work {
  int viewWidth = 0, viewHeight = 0;
  // Looked up on the GUI thread: the steps on other threads create nothing.
  LayoutProperty* layout = nullptr;
  SizeProperty* size = nullptr;
  DoubleProperty* rotation = nullptr;
  BooleanProperty* groups = nullptr;
  LayoutChoice choice;
  const DoubleProperty* lengths = nullptr;
  std::unique_ptr<PhylogramLayout> phylogram;  // a phylogram's depths, by tidy index
  // A phylogram's inner nodes are smaller marks than its tips: a clade's
  // node sits midway over tips that may be at nearly its depth.
  std::vector<node> innerNodes;
  double lengthScale = 0;
  std::unique_ptr<TidyTreeLayout> tidy;  // kept to store a sub-graph's positions
  ValueStore<Coord> positions;           // a root graph's, by node id
  // The weighted layout: its weights by node id (NaN where none was
  // given), the layout kept to store a sub-graph's bars, a root graph's
  // bars by node id.
  bool weighted = false;
  std::vector<double> weightById;
  std::vector<double> givenLeftById, givenWidthById;  // empty: computed
  std::unique_ptr<WeightedIcicleLayout> icicle;
  ValueStore<Size> bars;
  bool laidOut = false;
  std::shared_ptr<TreeShape> shape;
  std::unique_ptr<GlGraphComposite> composite;

  // Sizes per node only when some node has one of its own: a size property
  // that holds just its default (the common case) costs the layout nothing.
  void passNodeSizes() {
    const Size& common = size->getNodeDefaultValue();
    tidy->setDefaultNodeSize(common.getW(), common.getH());
    if (size->nodeStore().storedCount() == 0) return;
    const uint32_t n = tidy->numberOfNodes();
    std::vector<float> widths(n), heights(n);
    for (uint32_t i = 0; i < n; ++i) {
      const Size& s = size->getNodeValue(tidy->nodeAt(i));
      widths[i] = s.getW();
      heights[i] = s.getH();
    }
    tidy->setNodeSizes(std::move(widths), std::move(heights));
  }

  // Group nodes ("viewGroup" true: the "K others" of a display tree) sit
  // over their last child, so that nested groups stack their rows under
  // each other instead of drifting right. Only the few stored values are
  // read; their layout indices are their ids unless the graph has holes.
  void passGroups() {
    if (groups->getNodeDefaultValue()) return;
    std::vector<unsigned int> ids = groups->nodeStore().storedIds();
    if (ids.empty()) return;
    std::sort(ids.begin(), ids.end());
    const uint32_t n = tidy->numberOfNodes();
    std::vector<uint32_t> indices;
    const bool byId = std::all_of(ids.begin(), ids.end(), [&](unsigned int id) {
      return id < n && tidy->nodeAt(id).id == id;
    });
    if (byId) {
      indices.assign(ids.begin(), ids.end());
    } else {
      for (uint32_t i = 0; i < n; ++i)
        if (std::binary_search(ids.begin(), ids.end(), tidy->nodeAt(i).id)) indices.push_back(i);
    }
    groupIndices = indices;
    tidy->setOverLastChild(std::move(indices));
    tidy->setGapsFollowWidths(true);  // the nested groups' rows are drawn smaller
  }

  // Groups nested in groups: their rows matter less than the rows of the
  // nodes a person opened, so a level whose every node is the member of a
  // group within a group sits close under the one above. The tree's top
  // rows then keep room for their labels (a folder of 900 entries would
  // otherwise be a tower of 16 equal levels).
  void compactNestedGroups() {
    if (groupIndices.empty()) return;
    const uint32_t n = tidy->numberOfNodes();
    std::vector<char> isGroup(n, 0);
    for (uint32_t i : groupIndices) isGroup[i] = 1;
    auto grouped = [&](uint32_t i) { return i < n && isGroup[i]; };
    // Level by level in breadth-first order (a level's nodes share its y,
    // levels lie a positive gap apart): a level is left at its first node
    // that is not deep, so most nodes cost no lookup.
    std::vector<char> nested(tidy->numberOfLevels(), 1);
    std::size_t depth = 0;
    bool started = false;
    double levelY = 0;
    tidy->forEachPlacement([&](uint32_t i, double, double y) {
      if (started && y != levelY) ++depth;
      started = true;
      levelY = y;
      if (depth >= nested.size() || !nested[depth]) return;
      const uint32_t parent = tidy->parentOf(i);
      if (!(grouped(parent) && grouped(tidy->parentOf(parent)))) nested[depth] = 0;
    });
    std::vector<uint32_t> depths;
    for (uint32_t d = 1; d < nested.size(); ++d)
      if (nested[d]) depths.push_back(d);
    if (!depths.empty()) tidy->setCompactLevels(std::move(depths), NESTED_GROUP_GAP);
  }
  std::vector<uint32_t> groupIndices;

  void findInnerNodes(const TidyTreeLayout& tidy) {
    const uint32_t n = tidy.numberOfNodes();
    std::vector<char> inner(n, 0);
    for (uint32_t i = 0; i < n; ++i)
      if (tidy.parentOf(i) < n) inner[tidy.parentOf(i)] = 1;
    innerNodes.clear();
    for (uint32_t i = 0; i < n; ++i)
      if (inner[i]) innerNodes.push_back(tidy.nodeAt(i));
  }
  void storeInnerSizes() {
    if (!size || innerNodes.empty()) return;
    const Size common = size->getNodeDefaultValue();
    const float side = float(PHYLOGRAM_INNER_SIZE);
    size->setNodeValues(innerNodes, std::vector<Size>(innerNodes.size(),
                                                      Size(common.getW() * side,
                                                           common.getH() * side, common.getD())));
    innerNodes.clear();
  }

  // Bars laid out ahead of time, when every node has one.
  void readGivenSpans(Graph* graph, const LayoutChoice& choice) {
    givenLeftById.clear();
    givenWidthById.clear();
    if (!choice.givenSpan) return;
    bool all = true;
    forEach(graph->getNodes(), [&](node n) {
      if (!all) return;
      if (n.id >= givenLeftById.size()) {
        givenLeftById.resize(std::size_t(n.id) + 1, 0.0);
        givenWidthById.resize(std::size_t(n.id) + 1, 0.0);
      }
      all = choice.givenSpan(n, givenLeftById[n.id], givenWidthById[n.id]);
    });
    if (!all) {
      givenLeftById.clear();
      givenWidthById.clear();
    }
  }

  // The subtree weights a weighted layout draws, read on the GUI thread.
  void readWeights(Graph* graph, const LayoutChoice& choice) {
    weighted = true;
    weightById.clear();
    readGivenSpans(graph, choice);
    if (!choice.subtreeWeight) return;
    forEach(graph->getNodes(), [&](node n) {
      if (n.id >= weightById.size()) weightById.resize(std::size_t(n.id) + 1, std::nan(""));
      weightById[n.id] = choice.subtreeWeight(n);
    });
  }
};

CoravelSetup::CoravelSetup(Graph* graph, int viewWidth, int viewHeight, const LayoutChoice& choice)
    : target(graph), work(std::make_unique<Work>()) {
  work->viewWidth = viewWidth;
  work->viewHeight = viewHeight;
  work->choice = choice;
  if (!graph) return;
  missingProperty<LayoutProperty>(graph, names::VIEW_LAYOUT);
  missingProperty<SizeProperty>(graph, names::VIEW_SIZE);  // default (1,1,1)
  missingProperty<DoubleProperty>(graph, names::VIEW_ROTATION);
  if (ColorProperty* color = missingProperty<ColorProperty>(graph, names::VIEW_COLOR)) {
    color->setAllNodeValue(NODE_COLOR);
    color->setAllEdgeValue(EDGE_COLOR);
  }
  if (ColorProperty* border = missingProperty<ColorProperty>(graph, names::VIEW_BORDER_COLOR)) {
    border->setAllNodeValue(NODE_BORDER_COLOR);
    border->setAllEdgeValue(EDGE_COLOR);
  }
  missingProperty<StringProperty>(graph, names::VIEW_LABEL);
  // A name taken by another type: no layout ("viewLayout"), no sizes or
  // rotations (the others), as the renderer reads them.
  work->layout = existing<LayoutProperty>(graph, names::VIEW_LAYOUT);
  work->size = existing<SizeProperty>(graph, names::VIEW_SIZE);
  work->rotation = existing<DoubleProperty>(graph, names::VIEW_ROTATION);
  work->groups = existing<BooleanProperty>(graph, names::VIEW_GROUP);
  if (choice.kind == LayoutChoice::Kind::PHYLOGRAM)
    work->lengths = existing<DoubleProperty>(graph, choice.lengths.c_str());
  if (choice.kind == LayoutChoice::Kind::WEIGHTED) work->readWeights(graph, choice);
}

double CoravelSetup::lengthScale() const {
  return work->lengthScale;
}

CoravelSetup::~CoravelSetup() = default;

// The tidy layout takes most of the time. Then three passes read it, side
// by side: the positions by id, the shape's levels and its subtree boxes.
bool CoravelSetup::layOut(PluginProgress* progress) {
  Work& w = *work;
  w.laidOut = false;
  if (!target || !w.layout) return true;  // nothing to place
  if (w.weighted) return layOutIcicle(progress);
  w.tidy = std::make_unique<TidyTreeLayout>();
  TidyTreeLayout& tidy = *w.tidy;
  PartProgress layoutPart(progress, 0.0, 0.8);
  tidy.setProgress(progress ? &layoutPart : nullptr);
  if (!tidy.setGraph(target)) return false;
  if (w.size) w.passNodeSizes();
  if (w.groups) w.passGroups();
  if (!tidy.compute()) return false;
  w.compactNestedGroups();
  tidy.setProgress(nullptr);
  tidy.setLevelGap(
      openingLevelGap(tidy, TidyTreeLayout::Spacing().levelGap, w.viewWidth, w.viewHeight));

  // A root graph's positions go straight into a store indexed by node id
  // that the property adopts: no list of nodes and coordinates on the side.
  const uint32_t n = tidy.numberOfNodes();
  const bool rootGraph = target->getRoot() == target;
  w.phylogram.reset();
  if (w.choice.kind == LayoutChoice::Kind::PHYLOGRAM) {
    w.phylogram = std::make_unique<PhylogramLayout>();
    w.phylogram->compute(tidy, w.lengths, w.choice.alignTips);
  }
  const PhylogramLayout* phylogram = w.phylogram.get();
  w.lengthScale = phylogram ? phylogram->scale() : 0.0;
  std::thread positions;
  if (rootGraph)
    positions = std::thread([&w, &tidy, n, phylogram] {
      w.positions = ValueStore<Coord>(w.layout->getNodeDefaultValue());
      if (n) w.positions.reserve(n, tidy.nodeAt(n - 1).id + 1);  // indices follow the ids
      tidy.forEachPlacement([&](uint32_t i, double x, double y) {
        w.positions.set(tidy.nodeAt(i).id, phylogram
                                               ? placement(phylogram->xOf(i), phylogram->yOf(i))
                                               : placement(x, y));
      });
    });
  PartProgress shapePart(progress, 0.8, 1.0);
  // The shape's boxes follow the tidy levels: a phylogram's are measured
  // from its positions when asked (SubtreeExtents).
  std::unique_ptr<TreeShape> shape =
      phylogram ? TreeShape::ofLayout(tidy, progress ? &shapePart : nullptr)
                : TreeShape::ofDrawing(tidy, w.layout, w.size, w.rotation,
                                       progress ? &shapePart : nullptr);
  if (positions.joinable()) positions.join();
  if (!shape || (progress && progress->state() != ProgressState::CONTINUE)) return false;
  w.innerNodes.clear();
  if (phylogram) w.findInnerNodes(tidy);
  w.shape = std::move(shape);
  if (rootGraph) {  // about 20 (and a phylogram's 8) bytes per node, not needed any more
    w.tidy.reset();
    w.phylogram.reset();
  }
  w.laidOut = true;
  return true;
}

// The icicle: bars by weight, stored with their sizes; the shape and its
// subtree boxes from the same arrays.
bool CoravelSetup::layOutIcicle(PluginProgress* progress) {
  Work& w = *work;
  w.icicle = std::make_unique<WeightedIcicleLayout>();
  WeightedIcicleLayout& icicle = *w.icicle;
  PartProgress layoutPart(progress, 0.0, 0.75);
  icicle.setProgress(progress ? &layoutPart : nullptr);
  if (!icicle.setGraph(target)) return false;
  const uint32_t n = icicle.numberOfNodes();
  if (!w.weightById.empty()) {
    std::vector<double> byIndex(n, std::nan(""));
    for (uint32_t i = 0; i < n; ++i) {
      const unsigned id = icicle.nodeAt(i).id;
      if (id < w.weightById.size()) byIndex[i] = w.weightById[id];
    }
    icicle.setSubtreeWeights(std::move(byIndex));
  }
  if (!w.givenLeftById.empty()) {
    std::vector<double> left(n, 0.0), width(n, 0.0);
    for (uint32_t i = 0; i < n; ++i) {
      const unsigned id = icicle.nodeAt(i).id;
      if (id >= w.givenLeftById.size()) continue;
      left[i] = w.givenLeftById[id];
      width[i] = w.givenWidthById[id];
    }
    icicle.setGivenSpans(std::move(left), std::move(width));
  }
  icicle.setSpacing(icicleSpacing(icicle.numberOfLevels(), w.viewWidth, w.viewHeight));
  if (!icicle.compute()) return false;
  icicle.setProgress(nullptr);
  const float depth = w.size ? w.size->getNodeDefaultValue().getD() : 1.f;
  const bool rootGraph = target->getRoot() == target;
  if (rootGraph) {
    w.positions = ValueStore<Coord>(w.layout->getNodeDefaultValue());
    const Size common = w.size ? w.size->getNodeDefaultValue() : Size(1, 1, 1);
    w.bars = ValueStore<Size>(common);
    if (n) {
      w.positions.reserve(n, icicle.nodeAt(n - 1).id + 1);
      w.bars.reserve(n, icicle.nodeAt(n - 1).id + 1);
    }
    icicle.forEachPlacement([&](uint32_t i, double x, double y, double width, double height) {
      const unsigned id = icicle.nodeAt(i).id;
      w.positions.set(id, placement(x, y));
      w.bars.set(id, Size(float(width), float(height), depth));
    });
  }
  if (progress && progress->progress(80, 100) != ProgressState::CONTINUE) return false;
  PartProgress shapePart(progress, 0.8, 0.9);
  std::unique_ptr<TreeShape> shape =
      TreeShape::ofLayout(icicle.forest(), progress ? &shapePart : nullptr);
  if (!shape) return false;
  PartProgress extentsPart(progress, 0.9, 1.0);
  shape->addExtents(icicle, w.layout, w.size, w.rotation, progress ? &extentsPart : nullptr);
  if (progress && progress->state() != ProgressState::CONTINUE) return false;
  w.shape = std::move(shape);
  if (rootGraph) w.icicle.reset();
  w.laidOut = true;
  return true;
}

// A sub-graph shares the property with nodes it does not hold, whose values
// stay: it writes its own nodes only. The shape is kept after the positions
// are written, which would otherwise drop its subtree boxes as out of date.
void CoravelSetup::storeLayout() {
  Work& w = *work;
  if (!w.laidOut) return;
  if (w.tidy) {
    const TidyTreeLayout& tidy = *w.tidy;
    std::vector<node> nodes;
    std::vector<Coord> coords;
    nodes.reserve(tidy.numberOfNodes());
    coords.reserve(tidy.numberOfNodes());
    const PhylogramLayout* phylogram = w.phylogram.get();
    tidy.forEachPlacement([&](uint32_t i, double x, double y) {
      nodes.push_back(tidy.nodeAt(i));
      coords.push_back(phylogram ? placement(phylogram->xOf(i), phylogram->yOf(i))
                                 : placement(x, y));
    });
    w.layout->setNodeValues(nodes, coords);
    w.tidy.reset();
  } else if (w.icicle) {
    const WeightedIcicleLayout& icicle = *w.icicle;
    const float depth = w.size ? w.size->getNodeDefaultValue().getD() : 1.f;
    std::vector<node> nodes;
    std::vector<Coord> coords;
    std::vector<Size> sizes;
    icicle.forEachPlacement([&](uint32_t i, double x, double y, double width, double height) {
      nodes.push_back(icicle.nodeAt(i));
      coords.push_back(placement(x, y));
      sizes.push_back(Size(float(width), float(height), depth));
    });
    w.layout->setNodeValues(nodes, coords);
    if (w.size) w.size->setNodeValues(nodes, sizes);
    w.icicle.reset();
  } else {
    w.layout->adoptNodeValues(std::move(w.positions));
    if (w.weighted && w.size) w.size->adoptNodeValues(std::move(w.bars));
  }
  w.storeInnerSizes();
  target->keepShape(std::move(w.shape));
  w.laidOut = false;
}

void CoravelSetup::store() {
  storeLayout();
  if (target) work->composite = std::make_unique<GlGraphComposite>(target);
}

void CoravelSetup::buildArrays() {
  GlGraphComposite* composite = work->composite.get();
  if (!composite) return;
  if (auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer()))
    renderer->update(*composite->getInputData());
}

std::unique_ptr<GlGraphComposite> CoravelSetup::takeComposite() {
  return std::move(work->composite);
}

}  // namespace vornis
