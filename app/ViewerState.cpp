#include "ViewerState.h"

#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/GraphLevels.h>
#include <vornis/NavigationState.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "Viewer.h"

namespace vornis {
namespace {

// Non-empty "viewLabelPolygon" values in node order (what a navigator
// labels). With the empty default only the nodes that hold a text of their
// own are looked at: a few children, not the whole tree. A root graph's
// node order is the order of its ids.
nlohmann::ordered_json polygonLabels(Graph* graph) {
  nlohmann::ordered_json labels = nlohmann::ordered_json::array();
  if (!graph || !graph->existProperty("viewLabelPolygon")) return labels;
  auto* property = dynamic_cast<StringProperty*>(graph->getProperty("viewLabelPolygon"));
  if (!property) return labels;
  if (graph->getRoot() == graph && property->getNodeDefaultValue().empty()) {
    std::vector<unsigned int> ids = property->nodeStore().storedIds();
    std::sort(ids.begin(), ids.end());
    for (unsigned int id : ids) {
      const std::string value = property->getNodeValue(node(id));
      if (!value.empty() && graph->isElement(node(id))) labels.push_back(value);
    }
    return labels;
  }
  forEach(graph->getNodes(), [&](node n) {
    const std::string& value = property->getNodeValue(n);
    if (!value.empty()) labels.push_back(value);
  });
  return labels;
}

nlohmann::ordered_json camera(const Viewer& viewer) {
  GlLayer* layer = viewer.widget()->getScene()->getLayer("Main");
  if (!layer) return nullptr;
  const Camera& camera = layer->getCamera();
  const Coord& c = camera.getCenter();
  return {{"center", {c[0], c[1], c[2]}}, {"zoom", camera.getZoomFactor()}};
}

// The central node's label and the labels from the root down to it in the
// user's tree (a grouped node's path is its own, without groups); null when
// the interactor reports none. A "K others" group, which is no node of the
// user's, has the path of the node whose children it holds, and "group": true.
nlohmann::ordered_json centre(const Viewer& viewer) {
  const node n = viewer.widget()->navigation().centre();
  if (!viewer.shownTree().contains(n)) return nullptr;
  const DisplayTree* display = viewer.display();
  if (display && display->isGroup(n))
    return {{"label", viewer.shownTree().label(n)},
            {"path", viewer.tree().pathLabels(display->groupOwner(n))},
            {"group", true}};
  return {{"label", viewer.tree().label(n)}, {"path", viewer.tree().pathLabels(n)}};
}

nlohmann::ordered_json hovered(const Viewer& viewer) {
  const node n = viewer.widget()->navigation().hovered();
  if (!viewer.shownTree().contains(n)) return nullptr;
  return viewer.shownTree().label(n);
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
                                  {"hovered", hovered(viewer)}};
  return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

unsigned ViewerState::levels(const Graph* graph) {
  return GraphLevels::numberOfLevels(graph);
}

}  // namespace vornis
