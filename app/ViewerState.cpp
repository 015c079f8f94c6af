#include "ViewerState.h"

#include <vornis/BooleanProperty.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScaleBar.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/GraphLevels.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "GroupSummary.h"
#include "Viewer.h"

namespace vornis {
namespace {

// Non-empty "viewLabelPolygon" values (what a navigator labels: the
// central node's children) in screen order, left to right by "viewLayout"
// (ties, and a graph without a layout, in node order). With the empty
// default only the nodes that hold a text of their own are looked at: a
// few children, not the whole tree. A root graph's node order is the order
// of its ids.
nlohmann::ordered_json polygonLabels(Graph* graph) {
  nlohmann::ordered_json labels = nlohmann::ordered_json::array();
  if (!graph || !graph->existProperty(names::VIEW_LABEL_POLYGON)) return labels;
  auto* property = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL_POLYGON));
  if (!property) return labels;
  std::vector<node> labelled;
  if (graph->getRoot() == graph && property->getNodeDefaultValue().empty()) {
    std::vector<unsigned int> ids = property->nodeStore().storedIds();
    std::sort(ids.begin(), ids.end());
    for (unsigned int id : ids)
      if (graph->isElement(node(id)) && !property->getNodeView(node(id)).empty())
        labelled.push_back(node(id));
  } else {
    forEach(graph->getNodes(), [&](node n) {
      if (!property->getNodeView(n).empty()) labelled.push_back(n);
    });
  }
  if (auto* layout = dynamic_cast<LayoutProperty*>(graph->getProperty(names::VIEW_LAYOUT)))
    std::stable_sort(labelled.begin(), labelled.end(), [layout](node a, node b) {
      return layout->getNodeValue(a).x < layout->getNodeValue(b).x;
    });
  for (node n : labelled) labels.push_back(property->getNodeValue(n));
  return labels;
}

// A number as JSON: a whole number as an integer (a byte count reads
// 4096, not 4096.0), others as they are; null when not finite.
nlohmann::ordered_json number(double value) {
  if (!std::isfinite(value)) return nullptr;
  if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
    return static_cast<long long>(value);
  return value;
}

// The node's own attribute values, its additive attributes' subtree totals
// and its number of descendants.
void addFigures(nlohmann::ordered_json& out, const Viewer& viewer, node n) {
  const TreeAttributes& attributes = viewer.attributes();
  nlohmann::ordered_json own = nlohmann::ordered_json::object();
  nlohmann::ordered_json totals = nlohmann::ordered_json::object();
  for (const TreeAttributes::Attribute& a : attributes.list()) {
    if (a.number) own[a.name] = number(a.number->getNodeValue(n));
    if (a.text) own[a.name] = a.text->getNodeValue(n);
    if (a.flag) own[a.name] = a.flag->getNodeValue(n);
    if (attributes.additive(a)) totals[a.name] = number(attributes.total(n, a));
  }
  out["attributes"] = std::move(own);
  out["totals"] = std::move(totals);
  out["descendants"] = viewer.tree().descendants(n);
}

nlohmann::ordered_json camera(const Viewer& viewer) {
  GlLayer* layer = viewer.widget()->getScene()->getLayer(names::MAIN_LAYER);
  if (!layer) return nullptr;
  const Camera& camera = layer->getCamera();
  const Coord& c = camera.getCenter();
  return {{"center", {c[0], c[1], c[2]}}, {"zoom", camera.getZoomFactor()}};
}

// A node's label and the labels from the root down to it in the user's
// tree (a grouped node's path is its own, without groups), with its
// figures; null for no node. A "K others" group, which is no node of the
// user's, has the path of the node whose children it holds, "group": true,
// no attributes of its own, and its members' totals and descendants.
nlohmann::ordered_json nodeState(const Viewer& viewer, node n) {
  if (!viewer.shownTree().contains(n)) return nullptr;
  const GroupSummary groups(viewer);
  if (!groups.isGroup(n)) {
    nlohmann::ordered_json out = {{"label", viewer.tree().label(n)},
                                  {"path", viewer.tree().pathLabels(n)}};
    addFigures(out, viewer, n);
    return out;
  }
  const TreeAttributes& attributes = viewer.attributes();
  nlohmann::ordered_json totals = nlohmann::ordered_json::object();
  for (const TreeAttributes::Attribute& a : attributes.list())
    if (attributes.additive(a)) totals[a.name] = number(groups.total(n, a));
  return {{"label", viewer.shownTree().label(n)},
          {"path", viewer.tree().pathLabels(viewer.display()->groupOwner(n))},
          {"group", true},
          {"attributes", nlohmann::ordered_json::object()},
          {"totals", std::move(totals)},
          {"descendants", groups.descendants(n)}};
}

nlohmann::ordered_json centre(const Viewer& viewer) {
  return nodeState(viewer, viewer.widget()->navigation().centre());
}

// The hovered node as the centre is given; null when none.
nlohmann::ordered_json hoveredNode(const Viewer& viewer) {
  return nodeState(viewer, viewer.widget()->navigation().hovered());
}

nlohmann::ordered_json hovered(const Viewer& viewer) {
  const node n = viewer.widget()->navigation().hovered();
  if (!viewer.shownTree().contains(n)) return nullptr;
  return viewer.shownTree().label(n);
}

// What joining an attribute table did: its rows, those that matched a node
// and the first of those that matched none, with their FILE:LINE and key.
nlohmann::ordered_json join(const AttributeJoin& join) {
  nlohmann::ordered_json unmatched = nlohmann::ordered_json::array();
  for (const UnmatchedRow& row : join.unmatched)
    unmatched.push_back({{"where", row.where}, {"key", row.key}});
  return {{"table", join.table},
          {"rows", join.rows},
          {"matchedRows", join.matchedRows},
          {"matchedNodes", join.matchedNodes},
          {"unmatchedRows", join.unmatchedRows},
          {"unmatched", std::move(unmatched)}};
}

// The navigator's labels as the last frame drew them, in widget pixels (y
// down, as a script's coordinates): the text shown, the node it names, its
// box [left, top, right, bottom] and its leader [x, from y, to y] (null when
// it sits by its node).
nlohmann::ordered_json drawnLabels(const Viewer& viewer) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  const GlMainWidget* widget = viewer.widget();
  const double height = widget->height();
  const Viewport& viewport = widget->getScene()->getViewport();
  // The board works in device pixels, y up from the viewport's bottom.
  const double scale = viewport.height > 0 ? height / viewport.height : 1.0;
  auto y = [&](float up) { return height - (double(up) - viewport.y) * scale; };
  auto x = [&](float right) { return (double(right) - viewport.x) * scale; };
  for (const GlLabelBoard::Placed& p : widget->getScene()->getLabelBoard().getPlaced()) {
    if (!p.overlay) continue;
    nlohmann::ordered_json label = {{"text", p.text},
                                    {"node", viewer.shownTree().label(node(p.id))},
                                    {"box", {x(p.left), y(p.top), x(p.right), y(p.bottom)}},
                                    {"leader", nullptr}};
    if (p.leader) label["leader"] = {x(p.leaderX), y(p.leaderFrom), y(p.leaderTo)};
    out.push_back(std::move(label));
  }
  return out;
}

}  // namespace

std::string ViewerState::toJson(const Viewer& viewer) {
  Graph* graph = viewer.graph();
  nlohmann::ordered_json state = {{"nodes", graph ? graph->numberOfNodes() : 0u},
                                  {"levels", viewer.levels()},
                                  {"labels", polygonLabels(viewer.shownGraph())},
                                  {"camera", camera(viewer)},
                                  {"interactor", viewer.interactorName()},
                                  {"centre", centre(viewer)},
                                  {"hovered", hovered(viewer)},
                                  {"hoveredNode", hoveredNode(viewer)},
                                  {"drawn", drawnLabels(viewer)}};
  if (!viewer.attributeJoin().table.empty()) state["join"] = join(viewer.attributeJoin());
  // A phylogram's scale bar as the last frame drew it.
  if (viewer.scaleBar().shownLength() > 0) {
    // Its panel in widget pixels, y down, as "drawn" gives the labels.
    const BoundingBox box = viewer.scaleBar().getBoundingBox();
    const double height = viewer.widget()->height();
    state["scaleBar"] = {{"length", viewer.scaleBar().shownLength()},
                         {"text", viewer.scaleBar().shownText()},
                         {"box", {box.min.x, height - box.max.y, box.max.x, height - box.min.y}}};
  }
  return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

unsigned ViewerState::levels(const Graph* graph) {
  return GraphLevels::numberOfLevels(graph);
}

}  // namespace vornis
