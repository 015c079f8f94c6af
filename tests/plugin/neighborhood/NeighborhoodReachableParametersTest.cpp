// What the reachable sub-graph way hands to the host algorithm: "distance"
// as an unsigned int, "direction" 2 as an int whatever the neighbour type,
// and "startingnodes", a boolean property that selects the centre alone.
// The algorithm is replaced in the registry by a recorder, so this runs in a
// binary of its own.
#include <gtest/gtest.h>

#include <vornis/Algorithm.h>
#include <vornis/BooleanProperty.h>
#include <vornis/DataSet.h>
#include <vornis/PluginFactory.h>
#include <vornis/PluginLister.h>

#include "NeighborhoodTestSupport.h"
#include "NodeNeighborhoodView.h"

using neighborhood_test::drain;
using vornis::node;

namespace {

struct Recorded {
  int runs = 0;
  unsigned int distance = 0;
  int direction = -1;
  std::vector<node> starting;
  bool typesAsExpected = false;
};
Recorded recorded;

/// Records its parameters and selects every node of the graph.
class RecordingReachable : public vornis::Algorithm {
 public:
  explicit RecordingReachable(const vornis::PluginContext* context) : Algorithm(context) {}
  VORNIS_PLUGIN_INFORMATION("Reachable Sub-Graph", "Selection", "Vornis tests", "2026",
                            "records its parameters", "1.0")
  std::string resultTypename() const override { return "bool"; }
  bool run(std::string&) override {
    ++recorded.runs;
    recorded.typesAsExpected = dataSet->isTypeOf<unsigned int>("distance") &&
                               dataSet->isTypeOf<int>("direction") &&
                               dataSet->isTypeOf<vornis::BooleanProperty*>("startingnodes");
    dataSet->get("distance", recorded.distance);
    dataSet->get("direction", recorded.direction);
    vornis::BooleanProperty* start = nullptr;
    dataSet->get("startingnodes", start);
    recorded.starting.clear();
    for (node v : drain(graph->getNodes()))
      if (start != nullptr && start->getNodeValue(v)) recorded.starting.push_back(v);
    auto* selection = static_cast<vornis::BooleanProperty*>(result);
    selection->setAllNodeValue(true);
    return true;
  }
};

vornis::PluginFactory<RecordingReachable> recordingFactory;

TEST(ReachableSubGraphParameters, AreTheDistanceDirectionTwoAndTheCentre) {
  // The first registration of a name wins: the built-in goes first.
  vornis::PluginLister::instance().removePlugin("Reachable Sub-Graph");
  vornis::PluginLister::registerPlugin(&recordingFactory);
  std::vector<node> n;
  auto graph = neighborhood_test::graphWithNodes(3, n);
  graph->addEdge(n[0], n[1]);
  for (auto type : {NodeNeighborhoodView::IN_NEIGHBORS, NodeNeighborhoodView::OUT_NEIGHBORS,
                    NodeNeighborhoodView::IN_OUT_NEIGHBORS}) {
    recorded = Recorded();
    NodeNeighborhoodView view(graph.get(), n[1], type, 3, true, "", 1);
    EXPECT_EQ(recorded.runs, 1);
    EXPECT_TRUE(recorded.typesAsExpected);
    EXPECT_EQ(recorded.distance, 3u);
    EXPECT_EQ(recorded.direction, 2);
    EXPECT_EQ(recorded.starting, (std::vector<node>{n[1]}));
    // Whatever is selected is taken, in the graph's order; no limit applies.
    EXPECT_EQ(drain(view.getNodes()), n);
    view.updateWithDistance(3);
    EXPECT_EQ(recorded.runs, 2);
    view.updateWithDistance(5);
    EXPECT_EQ(recorded.distance, 5u);
  }
}

}  // namespace
