/*
 * Checks how changes to properties and graphs reach listeners, at once or gathered while observers
 * are held. A recorder stores what it receives, one batch per delivery, and can run a callback in
 * the middle of a delivery to change the set of listeners. Holds are counted in state shared by
 * the whole process, so a hold left open by one test would silence the next. Holds nest, and only
 * the release that ends the outermost one delivers.
 */
#include <gtest/gtest.h>

#include <functional>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/PropertyEvent.h>

using namespace vornis;

namespace {

// Types are stored as one int: property events as they are, graph events plus 100 so that the two
// ranges stay apart, -2 for a deleted sender and -1 for anything else.
struct Recorder : Observable {
  std::vector<std::vector<std::pair<const Observable*, int>>> batches;  // sender, type
  std::function<void()> onEvent;
  void treatEvents(const std::vector<const Event*>& events) override {
    batches.emplace_back();
    for (const Event* e : events) {
      int type = -1;
      if (auto* pe = dynamic_cast<const PropertyEvent*>(e)) type = pe->getType();
      if (auto* ge = dynamic_cast<const GraphEvent*>(e)) type = 100 + ge->getType();
      // This test comes last so that a deletion overrides a type set above.
      if (e->kind() == Event::Kind::DELETED) type = -2;
      batches.back().push_back({e->sender(), type});
    }
    // The callback runs after the batch is stored, so the batch is complete even if the callback
    // deletes another listener.
    if (onEvent) onEvent();
  }
  std::size_t eventCount() const {
    std::size_t n = 0;
    for (auto& b : batches) n += b.size();
    return n;
  }
};

class Observers : public ::testing::Test {
 protected:
  void SetUp() override {
    g.reset(newGraph());
    n = g->addNode();
    p1 = std::make_unique<DoubleProperty>(g.get());
    p2 = std::make_unique<DoubleProperty>(g.get());
  }
  // A failed ASSERT leaves a test early, perhaps between hold and release, so the holds still open
  // are released here.
  void TearDown() override {
    while (Observable::observersHeld()) Observable::unholdObservers();
  }
  std::unique_ptr<Graph> g;
  node n;
  // Declared after g, so they are destroyed before the graph they were made for.
  std::unique_ptr<DoubleProperty> p1, p2;
};

TEST_F(Observers, EventsAreDeliveredAtOnceWhenNotHeld) {
  Recorder r;
  p1->addListener(&r);
  p1->setNodeValue(n, 1);
  p1->setAllNodeValue(2);
  ASSERT_EQ(r.batches.size(), 2u);
  EXPECT_EQ(r.batches[0][0], std::make_pair(static_cast<const Observable*>(p1.get()),
                                            int(PropertyEvent::NODE_VALUE)));
  EXPECT_EQ(r.batches[1][0].second, int(PropertyEvent::ALL_NODE_VALUES));
  p1->removeListener(&r);
  p1->setNodeValue(n, 3);
  EXPECT_EQ(r.batches.size(), 2u);
}

TEST_F(Observers, NestedHoldsDeliverOneBatchPerListenerInOrderOnTheLastRelease) {
  Recorder r, s;
  p1->addListener(&r);
  p2->addListener(&r);
  p2->addListener(&s);
  Observable::holdObservers();
  p1->setNodeValue(n, 1);
  Observable::holdObservers();
  p2->setNodeValue(n, 2);
  // This takes the hold count from 2 to 1, so nothing is delivered yet.
  Observable::unholdObservers();
  EXPECT_TRUE(Observable::observersHeld());
  p1->setAllNodeValue(3);
  EXPECT_EQ(r.eventCount(), 0u);
  Observable::unholdObservers();
  EXPECT_FALSE(Observable::observersHeld());
  ASSERT_EQ(r.batches.size(), 1u);
  const Observable* a = p1.get();
  const Observable* b = p2.get();
  // The batch keeps the order of the changes across senders, p1, p2, p1, and is not grouped by
  // sender. The other listener hears only p2 and gets a batch of one.
  EXPECT_EQ(r.batches[0],
            (std::vector<std::pair<const Observable*, int>>{{a, PropertyEvent::NODE_VALUE},
                                                            {b, PropertyEvent::NODE_VALUE},
                                                            {a, PropertyEvent::ALL_NODE_VALUES}}));
  ASSERT_EQ(s.batches.size(), 1u);
  EXPECT_EQ(s.batches[0].size(), 1u);
  Observable::unholdObservers();  // unbalanced release: harmless
  EXPECT_FALSE(Observable::observersHeld());
}

TEST_F(Observers, DestroyedSendersAndListenersLeaveNothingDangling) {
  auto doomed = std::make_unique<DoubleProperty>(g.get());
  auto listener = std::make_unique<Recorder>();
  Recorder r;
  doomed->addListener(&r);
  doomed->addListener(listener.get());
  p1->addListener(listener.get());
  Observable::holdObservers();
  doomed->setNodeValue(n, 1);
  p1->setNodeValue(n, 1);
  // The address is kept only to compare it with the recorded sender; it is not followed after the
  // reset.
  const Observable* gone = doomed.get();
  doomed.reset();  // DELETED is sent at once, queued events of it are dropped
  ASSERT_EQ(r.batches.size(), 1u);
  EXPECT_EQ(r.batches[0][0], std::make_pair(gone, -2));
  listener.reset();  // queued events for it are dropped too
  Observable::unholdObservers();
  // The count stays at 1: the value change queued for doomed went with its sender, and only the
  // deletion was heard.
  EXPECT_EQ(r.batches.size(), 1u);
  EXPECT_FALSE(p1->hasListeners());
}

TEST_F(Observers, AListenerMayDeleteAnotherDuringDelivery) {
  auto second = std::make_unique<Recorder>();
  Recorder first;
  // The first listener is served before the second, which is thus gone when its turn comes. The
  // delivery must notice this instead of calling a destroyed object.
  first.onEvent = [&] { second.reset(); };
  p1->addListener(&first);
  p1->addListener(second.get());
  p1->setNodeValue(n, 1);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first.batches.size(), 1u);
  // Same while a held batch is delivered.
  auto third = std::make_unique<Recorder>();
  // Replacing the callback aims the same recorder at the new victim, which this time has a batch
  // waiting when it is destroyed.
  first.onEvent = [&] { third.reset(); };
  p1->addListener(third.get());
  Observable::holdObservers();
  p1->setNodeValue(n, 2);
  Observable::unholdObservers();
  EXPECT_EQ(third, nullptr);
}

TEST_F(Observers, GraphChangesAreEvents) {
  Recorder r;
  g->addListener(&r);
  node m = g->addNode();
  edge e = g->addEdge(n, m);
  Graph* sub = g->addSubGraph();
  g->getLocalProperty<DoubleProperty>("x");
  // Deleting m also deletes e, and the edge's event comes before the node's.
  g->delNode(m);
  std::vector<int> types;
  // Nothing is held here, so the changes arrive in separate batches, and the first entry of a
  // batch is its event.
  for (auto& b : r.batches) types.push_back(b[0].second);
  EXPECT_EQ(types,
            (std::vector<int>{100 + GraphEvent::ADD_NODE, 100 + GraphEvent::ADD_EDGE,
                              100 + GraphEvent::ADD_SUBGRAPH, 100 + GraphEvent::ADD_LOCAL_PROPERTY,
                              100 + GraphEvent::DEL_EDGE, 100 + GraphEvent::DEL_NODE}));
  (void)e;
  (void)sub;
  g->removeListener(&r);
}

}  // namespace
