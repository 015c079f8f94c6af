/*
 * Checks computeBoundingBox in both its forms, one taking a graph with an optional selection and
 * one taking iterators over nodes and edges. The fixture supplies two nodes with known places and
 * sizes, and each test varies the bends, rotation or selection. The iterator form takes ownership
 * of its iterators, which is checked with a counting subclass.
 */
#include <gtest/gtest.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/VectorIterator.h>
#include "TestHelpers.h"

using namespace vornis;

namespace {

// Counts deletions, to check that the function deletes what it is given.
template <typename T>
class CountedIterator : public VectorIterator<T> {
 public:
  // The counter belongs to the caller and is held by reference, so it must outlive the iterator.
  CountedIterator(std::vector<T> v, int& deleted)
      : VectorIterator<T>(std::move(v)), deleted(deleted) {}
  ~CountedIterator() override { ++deleted; }

 private:
  int& deleted;
};

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override {
    g = test::treeFromParents({-1, 0}, &n);
    layout = std::make_unique<LayoutProperty>(g.get());
    size = std::make_unique<SizeProperty>(g.get());
    rotation = std::make_unique<DoubleProperty>(g.get());
    layout->setNodeValue(n[0], Coord(0, 0, 0));
    layout->setNodeValue(n[1], Coord(10, 5, 0));
    size->setNodeValue(n[0], Size(4, 2, 0));
    size->setNodeValue(n[1], Size(2, 2, 2));
  }
  // Index 0 of a box is its minimum corner and index 1 its maximum. The tolerance absorbs float
  // rounding from the rotations.
  static void expectBox(const BoundingBox& box, Coord min, Coord max) {
    ASSERT_TRUE(box.isValid());
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(box[0][i], min[i], 1e-4) << i;
      EXPECT_NEAR(box[1][i], max[i], 1e-4) << i;
    }
  }
  // Declared before the properties that are built on its raw pointer, so it is destroyed after
  // them.
  std::unique_ptr<Graph> g;
  std::vector<node> n;
  std::unique_ptr<LayoutProperty> layout;
  std::unique_ptr<SizeProperty> size;
  std::unique_ptr<DoubleProperty> rotation;
};

TEST_F(Boxes, GraphBoxEnclosesNodesAndBends) {
  // Node 0 reaches from -2 to 2 in x and node 1 from 9 to 11, hence -2 to 11. The z range comes
  // from node 1 alone, as node 0 has no thickness.
  expectBox(computeBoundingBox(g.get(), layout.get(), size.get(), rotation.get()),
            Coord(-2, -1, -1), Coord(11, 6, 1));
  // The bend lies outside the box of the nodes and pulls the x maximum to 20 and the y minimum to
  // -7.
  layout->setEdgeValue(g->getOneEdge(), {Coord(20, -7, 0)});
  expectBox(computeBoundingBox(g.get(), layout.get(), size.get(), nullptr), Coord(-2, -7, -1),
            Coord(20, 6, 1));
}

TEST_F(Boxes, RotationTurnsTheNodeAroundItsCentre) {
  struct Case {
    double degrees;
    float halfW, halfH;
  };
  // A 4 x 2 node: a quarter turn swaps the extents; 45 degrees gives
  // (2 + 1) / sqrt(2) both ways.
  for (const Case& k : {Case{90, 1, 2}, Case{-90, 1, 2}, Case{180, 2, 1},
                        Case{45, 2.1213203f, 2.1213203f}, Case{30, 2.2320508f, 1.8660254f}}) {
    SCOPED_TRACE(k.degrees);
    rotation->setNodeValue(n[0], k.degrees);
    // The iterator is not deleted here because the function does that.
    expectBox(computeBoundingBox(new VectorIterator<node>({n[0]}), nullptr, layout.get(),
                                 size.get(), rotation.get()),
              Coord(-k.halfW, -k.halfH, 0), Coord(k.halfW, k.halfH, 0));
  }
}

TEST_F(Boxes, SelectionNothingAndDeletion) {
  BooleanProperty selection(g.get());
  selection.setNodeValue(n[1], true);
  expectBox(computeBoundingBox(g.get(), layout.get(), size.get(), rotation.get(), &selection),
            Coord(9, 4, -1), Coord(11, 6, 1));
  int deleted = 0;
  // With nothing to enclose the box stays invalid, and both iterators are still deleted.
  BoundingBox none = computeBoundingBox(new CountedIterator<node>({}, deleted),
                                        new CountedIterator<edge>({}, deleted), layout.get(),
                                        size.get(), rotation.get());
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(deleted, 2);
  // Ownership holds even when there is no layout or size to compute with, so the count goes from 2
  // to 3.
  computeBoundingBox(new CountedIterator<node>({n[0]}, deleted), nullptr, nullptr, nullptr,
                     nullptr);
  EXPECT_EQ(deleted, 3);
  EXPECT_FALSE(computeBoundingBox(nullptr, layout.get(), size.get(), rotation.get()).isValid());
  std::unique_ptr<Graph> empty(newGraph());
  EXPECT_FALSE(computeBoundingBox(empty.get(), layout.get(), size.get(), rotation.get()).isValid());
}

}  // namespace
