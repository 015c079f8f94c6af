/*
 * Checks the store that holds values per element id and the typed properties built on it. The
 * store keeps just the values that differ from its default, in a sparse form for few or scattered
 * ids and a dense one for many close together; the tests look at the form and the stored count as
 * well as the values, so a loss of economy fails too. The property tests then cover text
 * conversion, defaults, cloning, assignment, ownership through a decorator, and minimum and
 * maximum over different graphs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GraphDecorator.h>
#include <vornis/IntegerProperty.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/VectorIterator.h>
#include <vornis/detail/ValueStore.h>
#include "TestHelpers.h"

using namespace vornis;

namespace {

TEST(ValueStore, SparseUntilManyThenDenseAndBackOnSetAll) {
  ValueStore<bool> store(false);
  const bool& ref = store.get(5);  // references work for bool too
  EXPECT_FALSE(ref);
  // One hundred values spread over 99001 ids: too thin for an array, so the store stays sparse.
  for (unsigned id = 0; id < 100; ++id) store.set(id * 1000, true);
  EXPECT_FALSE(store.isDense());
  EXPECT_EQ(store.storedCount(), 100u);
  EXPECT_TRUE(store.get(99000));
  EXPECT_FALSE(store.get(99001));
  // Half of these writes are the default, yet 50000 values within 100000 ids are enough to go
  // dense. The even id 99000 stays true and the odd 99001 false.
  for (unsigned id = 0; id < 100000; ++id) store.set(id, id % 2 == 0);
  EXPECT_TRUE(store.isDense());
  EXPECT_TRUE(store.get(99000));
  EXPECT_FALSE(store.get(99001));
  EXPECT_FALSE(store.get(4000000));  // beyond the dense part: the default
  // Setting all replaces the default and drops every stored value, so the store starts again as
  // empty and sparse.
  store.setAll(true);
  EXPECT_FALSE(store.isDense());
  EXPECT_EQ(store.storedCount(), 0u);
  EXPECT_TRUE(store.get(7));
  EXPECT_TRUE(store.get(4294967295u));
  store.set(4294967295u, false);  // the invalid id is never stored
  // The write of false was dropped, so this id still reads the default, now true.
  EXPECT_TRUE(store.get(4294967295u));
}

// A property set to its default on every element, one by one, is still
// default-only: nothing is stored, nothing goes dense.
TEST(ValueStore, ValuesEqualToTheDefaultAreNeverStored) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(10000, &nodes);
  SizeProperty size(g.get());
  ColorProperty color(g.get());
  // The default is no longer the type's own, so the writes below must be compared with the current
  // one.
  color.setAllNodeValue(Color(1, 2, 3, 4));
  StringProperty text(g.get());
  // With 10000 nodes, storing these writes would show at once in the count.
  for (node n : nodes) {
    size.setNodeValue(n, Size(1, 1, 1));
    color.setNodeValue(n, Color(1, 2, 3, 4));
    text.setNodeValue(n, "");
  }
  EXPECT_EQ(size.nodeStore().storedCount(), 0u);
  EXPECT_EQ(color.nodeStore().storedCount(), 0u);
  EXPECT_EQ(text.nodeStore().storedCount(), 0u);
  // So does a bulk write of defaults.
  DoubleProperty depth(g.get());
  // The values pair up with the nodes by position, so both vectors have the same length.
  depth.setNodeValues(nodes, std::vector<double>(nodes.size(), 0.0));
  EXPECT_FALSE(depth.nodeStore().isDense());
  EXPECT_EQ(depth.nodeStore().storedCount(), 0u);
  // A value set back to the default gives its slot up.
  size.setNodeValue(nodes[5], Size(2, 2, 2));
  EXPECT_EQ(size.nodeStore().storedCount(), 1u);
  size.setNodeValue(nodes[5], Size(1, 1, 1));
  EXPECT_EQ(size.nodeStore().storedCount(), 0u);
  EXPECT_EQ(size.getNodeValue(nodes[5]), Size(1, 1, 1));
}

// Texts live in one arena: overwriting many values leaves garbage that is
// compacted, and every value reads back, sparse and dense, after moves.
TEST(ValueStore, TextArenaKeepsEveryValueThroughOverwritesAndCompaction) {
  // A non-empty default makes the empty text a value of its own that has to be stored.
  ValueStore<std::string> store("dflt");
  std::vector<std::string> model(5000, "dflt");
  for (unsigned round = 0; round < 6; ++round) {
    // Each round starts at 0 or 1 and takes a wider step: round 1 writes 1, 3, 5 and round 2
    // writes 0, 3, 6. Texts from several rounds and of different lengths thus live side by side.
    for (unsigned id = round % 2; id < model.size(); id += 1 + round) {
      std::string value = "value " + std::to_string(id * 31 + round) + std::string(round * 7, 'x');
      if (id % 11 == 0) value = "";  // empty differs from the default
      // Comes after the empty case and wins over it: id 143, a multiple of both 11 and 13, ends as
      // the default.
      if (id % 13 == 0) value = "dflt";
      store.set(id, value);
      model[id] = value;
    }
    if (round == 3) {
      // Round 3 writes ids 1, 5, 9, 13, 17 and so on, so this resets a value just written. Rounds
      // 4 and 5 skip 17, which therefore keeps the default to the end.
      store.reset(17);
      model[17] = "dflt";
    }
    for (unsigned id = 0; id < model.size(); ++id) ASSERT_EQ(store.get(id), model[id]) << id;
  }
  EXPECT_TRUE(store.isDense());
  // Compaction bounded the arena: live texts are at most about 120 KB.
  std::size_t live = 0;
  // Values equal to the default take no room in the arena and are left out of the sum.
  for (const std::string& value : model) live += value == "dflt" ? 0 : value.size();
  // Allows as much garbage as live text plus 64 KiB, so compaction need not run on each overwrite.
  EXPECT_LE(store.arenaBytes(), 2 * live + (1 << 16));
  // A value taken from the store itself and written back elsewhere.
  store.set(1, store.view(2));
  // The text passed to set may lie in the arena that set writes to, so it has to survive the arena
  // moving.
  EXPECT_EQ(store.get(1), model[2]);
  // Sparse: a few ids far apart.
  ValueStore<std::string> sparse;
  // Fits an unsigned 32-bit id but not a signed one; a dense form reaching this far would need
  // four billion slots.
  sparse.set(4000000000u, "far");
  sparse.set(7, "near");
  EXPECT_FALSE(sparse.isDense());
  EXPECT_EQ(sparse.get(4000000000u), "far");
  EXPECT_EQ(sparse.view(7), "near");
  EXPECT_EQ(sparse.get(8), "");
  sparse.setAll("all");
  EXPECT_EQ(sparse.get(7), "all");
  // The new default is not kept in the arena, so setting all empties it.
  EXPECT_EQ(sparse.arenaBytes(), 0u);
}

TEST(ValueStore, ResetGivesTheDefaultBackInBothForms) {
  ValueStore<std::string> store("none");
  // Stores ids 0 to 343 in steps of 7, so 14 holds 2 and 21 holds 3. Resetting 14 leaves 49 of the
  // 50.
  for (unsigned id = 0; id < 50; ++id) store.set(id * 7, std::to_string(id));
  store.reset(14);
  EXPECT_EQ(store.get(14), "none");
  EXPECT_EQ(store.get(21), "3");
  EXPECT_EQ(store.storedCount(), 49u);
  for (unsigned id = 0; id < 2000; ++id) store.set(id, "x");
  ASSERT_TRUE(store.isDense());
  // In the dense form the slot stays in place and reads as the default; its neighbour must not
  // change.
  store.reset(3);
  EXPECT_EQ(store.get(3), "none");
  EXPECT_EQ(store.get(4), "x");
}

TEST(ValueStore, SparseMapSurvivesEraseHeavyUse) {
  ValueStore<int> store(-1);
  std::vector<int> reference(5000, -1);
  unsigned seed = 1;
  for (int step = 0; step < 20000; ++step) {
    // A fixed generator with unsigned wrap-around gives the same sequence on each run.
    seed = seed * 1103515245u + 12345u;
    unsigned id = (seed >> 8) % 5000 * 1000;  // ids far apart: stays sparse
    // One step in three erases, mixing removals with inserts and overwrites so that a lookup
    // broken by an erased neighbour would show. Steps are never -1, so each set really stores a
    // value.
    if (step % 3 == 0) {
      store.reset(id);
      reference[id / 1000] = -1;
    } else {
      store.set(id, step);
      reference[id / 1000] = step;
    }
  }
  EXPECT_FALSE(store.isDense());
  for (unsigned i = 0; i < 5000; ++i) ASSERT_EQ(store.get(i * 1000), reference[i]) << i;
}

TEST(Properties, DefaultsTypeNamesAndTexts) {
  std::unique_ptr<Graph> g(newGraph());
  node n = g->addNode();
  edge e = g->addEdge(n, n);
  struct Case {
    PropertyInterface* prop;
    const char* type;
    const char* defaultText;
    const char* text;
    // A text the type must reject, or null for strings, which accept any text.
    const char* bad;
  };
  DoubleProperty dp(g.get());
  IntegerProperty ip(g.get());
  BooleanProperty bp(g.get());
  StringProperty sp(g.get());
  ColorProperty cp(g.get());
  SizeProperty szp(g.get());
  LayoutProperty lp(g.get());
  // The bad texts cover trailing characters, a fraction for an integer, an unknown word, a channel
  // above 255, a missing component and missing parentheses.
  for (const Case& k :
       {Case{&dp, "double", "0", "2.5", "2.5x"}, Case{&ip, "int", "0", "-3", "3.5"},
        Case{&bp, "bool", "false", "true", "yes"}, Case{&sp, "string", "", "a b", nullptr},
        Case{&cp, "color", "(0,0,0,255)", "(1,2,3,4)", "(1,2,300,4)"},
        Case{&szp, "size", "(1,1,1)", "(1.5,2,0)", "(1,2)"},
        Case{&lp, "layout", "(0,0,0)", "(-1,2,3)", "1,2,3"}}) {
    SCOPED_TRACE(k.type);
    EXPECT_EQ(k.prop->getTypename(), k.type);
    EXPECT_EQ(k.prop->getNodeStringValue(n), k.defaultText);
    EXPECT_EQ(k.prop->getNodeDefaultStringValue(), k.defaultText);
    EXPECT_TRUE(k.prop->setNodeStringValue(n, k.text));
    EXPECT_EQ(k.prop->getNodeStringValue(n), k.text);
    if (k.bad) {
      // A text that fails to parse must leave the old value and the default untouched.
      EXPECT_FALSE(k.prop->setNodeStringValue(n, k.bad));
      EXPECT_EQ(k.prop->getNodeStringValue(n), k.text);
      EXPECT_FALSE(k.prop->setAllNodeStringValue(k.bad));
    }
    // Even a well-formed text is refused for an invalid node.
    EXPECT_FALSE(k.prop->setNodeStringValue(node(), k.text));
    EXPECT_TRUE(k.prop->setAllNodeStringValue(k.text));
    EXPECT_EQ(k.prop->getNodeDefaultStringValue(), k.text);
  }
  EXPECT_TRUE(lp.setEdgeStringValue(e, "((1,2,3),(4,5,6))"));
  // An edge's layout value is a list of points, so two triples give size 2 and empty parentheses
  // an empty list. A trailing comma is an error.
  EXPECT_EQ(lp.getEdgeValue(e).size(), 2u);
  EXPECT_EQ(lp.getEdgeStringValue(e), "((1,2,3),(4,5,6))");
  EXPECT_TRUE(lp.setEdgeStringValue(e, "()"));
  EXPECT_TRUE(lp.getEdgeValue(e).empty());
  EXPECT_FALSE(lp.setEdgeStringValue(e, "((1,2,3),)"));
}

TEST(Properties, SetAllBecomesTheDefaultAndInvalidElementsAreIgnored) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(10, &nodes);
  StringProperty labels(g.get());
  labels.setNodeValue(nodes[3], "three");
  labels.setNodeValue(node(), "nobody");
  // The write to the invalid node was dropped, and reading it gives the default.
  EXPECT_EQ(labels.getNodeValue(node()), "");
  labels.setAllNodeValue("x");
  EXPECT_EQ(labels.getNodeValue(nodes[3]), "x");
  EXPECT_EQ(labels.getNodeDefaultValue(), "x");
  // A node created after the call reads the new default, as nothing has to be stored for it.
  node later = g->addNode();
  EXPECT_EQ(labels.getNodeValue(later), "x");
}

TEST(Properties, ClonePrototypeKeepsDefaultsAndRegisters) {
  std::unique_ptr<Graph> g(newGraph());
  SizeProperty sizes(g.get());
  sizes.setAllNodeValue(Size(2, 3, 4));
  PropertyInterface* clone = sizes.clonePrototype(g.get(), "sizes");
  EXPECT_EQ(g->getProperty("sizes"), clone);
  EXPECT_EQ(clone->getNodeDefaultStringValue(), "(2,3,4)");
  // Without a name the clone is not registered with the graph, so the caller owns it. With a name,
  // as above, the graph finds it again.
  std::unique_ptr<PropertyInterface> loose(sizes.clonePrototype(g.get(), ""));
  EXPECT_EQ(loose->getGraph(), g.get());
  EXPECT_FALSE(g->existProperty(""));
}

// A decorator showing some of the decorated graph's nodes, as the
// navigator's neighbourhood does.
class ListedNodes : public GraphDecorator {
 public:
  // Takes a fixed list: nodes added to the graph later do not appear in the view.
  ListedNodes(Graph* g, std::vector<node> nodes) : GraphDecorator(g), nodes(std::move(nodes)) {}
  Iterator<node>* getNodes() const override { return new VectorIterator<node>(nodes); }
  Iterator<edge>* getEdges() const override { return new VectorIterator<edge>({}); }
  unsigned int numberOfNodes() const override { return static_cast<unsigned int>(nodes.size()); }
  unsigned int numberOfEdges() const override { return 0; }
  bool isElement(node n) const override {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
  }
  // The view shows no edges, so each listed node counts as a source and getSource can answer with
  // the first.
  unsigned int indeg(node) const override { return 0; }

 private:
  std::vector<node> nodes;
};

TEST(Properties, AssignmentCopiesTheDestinationGraphsElementsOnly) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(1000, &nodes);
  ColorProperty original(g.get());
  // The remainder keeps the id within a colour channel: node 500 gets 244.
  for (node n : nodes) original.setNodeValue(n, Color(n.id % 256, 1, 2));
  ListedNodes view(g.get(), {nodes[10], nodes[500], nodes[999]});
  ColorProperty copy(&view);
  copy.setNodeValue(nodes[11], Color(9, 9, 9));
  copy = original;
  EXPECT_EQ(copy.getNodeValue(nodes[10]), Color(10, 1, 2));
  EXPECT_EQ(copy.getNodeValue(nodes[500]), Color(500 % 256, 1, 2));
  EXPECT_EQ(copy.getNodeValue(nodes[11]), Color(9, 9, 9));  // not the view's: untouched
  // The source has its own colour for this node, but it lies outside the view and so keeps the
  // copy's default.
  EXPECT_EQ(copy.getNodeValue(nodes[12]), Color(0, 0, 0, 255));
  // Three copied nodes plus node 11, which had its own value before.
  EXPECT_EQ(copy.nodeStore().storedCount(), 4u);  // cost and memory follow the view
  // The view answers the source queries the host builds on.
  EXPECT_EQ(view.getSource(), nodes[10]);
  EXPECT_EQ(view.getOneNode(), nodes[10]);
  EXPECT_EQ(view.getOneEdge(), edge());
}

TEST(Properties, PropertiesCreatedThroughADecoratorBelongToTheDecoratedGraph) {
  std::unique_ptr<Graph> g(newGraph());
  g->addNodes(3);
  StringProperty* labels = nullptr;
  {
    ListedNodes view(g.get(), {node(1)});
    // Asking through the view creates the property in the decorated graph, which keeps it when the
    // view is destroyed at the end of this block.
    labels = view.getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
    EXPECT_EQ(labels, g->getProperty("viewLabelPolygon"));
  }
  EXPECT_EQ(labels->getGraph(), g.get());
  labels->setAllNodeValue("");  // still usable after the view is gone
}

TEST(Properties, DoubleMinAndMaxOverAGraph) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(200, &nodes);
  DoubleProperty values(g.get());
  // With no value set, each node reads the default, so the maximum is 0.
  EXPECT_EQ(values.getNodeMax(), 0.0);
  // Ids 0 to 199 become values from -50 to 149.
  for (node n : nodes) values.setNodeValue(n, double(n.id) - 50);
  EXPECT_EQ(values.getNodeMax(g.get()), 149.0);
  EXPECT_EQ(values.getNodeMin(), -50.0);
  g->delNode(nodes[199]);  // dead ids do not count
  // The maximum was already asked for on this graph, so an answer kept from before the deletion
  // would still say 149.
  EXPECT_EQ(values.getNodeMax(g.get()), 148.0);
  Graph* sub = g->addSubGraph();
  sub->addNode(nodes[7]);
  sub->addNode(nodes[9]);
  // Nodes 7 and 9 hold -43 and -41, so the sub-graph's range ignores the rest of the root.
  EXPECT_EQ(values.getNodeMax(sub), -41.0);
  EXPECT_EQ(values.getNodeMin(sub), -43.0);
  Graph* empty = g->addSubGraph();
  // A graph without nodes gives 0, not an infinite start value.
  EXPECT_EQ(values.getNodeMax(empty), 0.0);
  ListedNodes view(g.get(), {nodes[3], nodes[100]});
  // Node 3 holds -47 and node 100 holds 50; only the nodes the view lists count.
  EXPECT_EQ(values.getNodeMax(&view), 50.0);
}

}  // namespace
