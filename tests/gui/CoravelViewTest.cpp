#include <gtest/gtest.h>
#include <vornis/BooleanProperty.h>
#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/CoravelSetup.h>
#include <vornis/CoravelView.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TreeShape.h>
#include <vornis/VectorIterator.h>
#include <vornis/internal/TreeImporter.h>
#include <QApplication>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

class CoravelTest : public ::testing::Test {
 protected:
  void SetUp() override { guitest::ensureApplication(); }
  Coord at(Graph* g, unsigned id) {
    return g->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(node(id));
  }
};

std::vector<int> randomParents(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> parents(n, -1);
  for (int i = 1; i < n; ++i) parents[i] = std::uniform_int_distribution<int>(0, i - 1)(rng);
  return parents;
}

// n and the nodes below it, by an explicit stack.
void dfsBelow(const Graph& g, node n, std::vector<node>& out) {
  std::vector<node> pending{n};
  while (!pending.empty()) {
    const node v = pending.back();
    pending.pop_back();
    out.push_back(v);
    forEach(g.getOutNodes(v), [&](node c) { pending.push_back(c); });
  }
}

}  // namespace

TEST_F(CoravelTest, NameAndScene) {
  CoravelView view;
  EXPECT_EQ(view.name(), "Coravel");
  auto g = guitest::treeFromParents({-1, 0, 0});
  view.setGraph(g.get());
  EXPECT_EQ(view.graph(), g.get());
  GlScene* scene = view.getGlMainWidget()->getScene();
  GlLayer* main = scene->getLayer(names::MAIN_LAYER);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->getCamera().is3D());
  auto* composite = dynamic_cast<GlGraphComposite*>(main->findGlEntity(names::GRAPH_ENTITY));
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite, view.graphComposite());
  EXPECT_EQ(scene->getGlGraphComposite(), composite);
  EXPECT_EQ(composite->getGraph(), g.get());
  EXPECT_EQ(view.graphicsWidget(), view.getGlMainWidget());

  // Another graph replaces the composite; null empties the scene.
  auto h = guitest::treeFromParents({-1, 0});
  view.setGraph(h.get());
  ASSERT_NE(scene->getGlGraphComposite(), nullptr);
  EXPECT_EQ(scene->getGlGraphComposite()->getGraph(), h.get());
  EXPECT_EQ(main->findGlEntity("graph"), scene->getGlGraphComposite());
  view.setGraph(nullptr);
  EXPECT_EQ(scene->getGlGraphComposite(), nullptr);
  EXPECT_EQ(main->findGlEntity("graph"), nullptr);
  EXPECT_EQ(view.graph(), nullptr);
}

TEST_F(CoravelTest, FillsMissingPropertiesAndKeepsExistingOnes) {
  auto g = guitest::treeFromParents({-1, 0, 0});
  auto* color = g->getProperty<ColorProperty>(names::VIEW_COLOR);
  color->setAllNodeValue(Color(1, 2, 3));
  g->getProperty<StringProperty>(names::VIEW_LABEL)->setNodeValue(node(0), "root");
  CoravelView view;
  view.setGraph(g.get());
  for (const char* name :
       {"viewLayout", "viewSize", "viewRotation", "viewColor", "viewBorderColor", "viewLabel"})
    EXPECT_TRUE(g->existProperty(name)) << name;
  EXPECT_EQ(g->getProperty<ColorProperty>("viewColor")->getNodeValue(node(1)), Color(1, 2, 3));
  EXPECT_EQ(g->getProperty<StringProperty>("viewLabel")->getNodeValue(node(0)), "root");
  EXPECT_EQ(g->getProperty<SizeProperty>("viewSize")->getNodeValue(node(2)), Size(1, 1, 1));
  EXPECT_EQ(g->getProperty<DoubleProperty>("viewRotation")->getNodeValue(node(2)), 0.0);
  const Color border =
      g->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->getNodeValue(node(0));
  EXPECT_NE(border, Color(1, 2, 3));
  // A property of another type under one of the names is left alone.
  auto h = guitest::treeFromParents({-1, 0});
  h->getProperty<StringProperty>(names::VIEW_SIZE);
  view.setGraph(h.get());
  EXPECT_EQ(h->getProperty<StringProperty>("viewSize")->getTypename(), "string");
  EXPECT_LT(at(h.get(), 1).y, at(h.get(), 0).y);
}

TEST_F(CoravelTest, LaysTheTreeOutTopDownAndTidy) {
  const std::vector<int> parents = randomParents(400, 11);
  auto g = guitest::treeFromParents(parents);
  CoravelView view;
  view.setGraph(g.get());
  // Levels by depth, root on top.
  std::vector<int> depth(parents.size(), 0);
  for (size_t i = 1; i < parents.size(); ++i) depth[i] = depth[parents[i]] + 1;
  std::map<int, std::vector<float>> xsOfLevel;
  for (size_t i = 0; i < parents.size(); ++i) {
    if (i > 0) {
      ASSERT_LT(at(g.get(), i).y, at(g.get(), parents[i]).y);
    }
    xsOfLevel[depth[i]].push_back(at(g.get(), i).x);
  }
  for (auto& [d, xs] : xsOfLevel) {
    std::sort(xs.begin(), xs.end());
    for (size_t k = 1; k < xs.size(); ++k) ASSERT_GE(xs[k] - xs[k - 1], 1.0f) << "level " << d;
  }
  // Parents centred over their children.
  std::map<int, std::pair<float, float>> span;
  for (size_t i = 1; i < parents.size(); ++i) {
    auto it = span.try_emplace(parents[i], at(g.get(), i).x, at(g.get(), i).x).first;
    it->second.first = std::min(it->second.first, at(g.get(), i).x);
    it->second.second = std::max(it->second.second, at(g.get(), i).x);
  }
  for (auto& [p, s] : span) ASSERT_NEAR(at(g.get(), p).x, 0.5f * (s.first + s.second), 1e-3f);
}

// A display tree's groups within groups: the level whose every node sits
// in a group within a group comes close under the one above; a level with
// one node outside stays a whole level gap down.
TEST_F(CoravelTest, LevelsOfGroupsWithinGroupsSitCloseUnderTheirParents) {
  // 0 root; 1 group, 2 leaf; 3 group in 1, 4 in 1; 5 group and 6 in 3;
  // 7 under 4, so level 3 (5, 6, 7) is not all nested; 8, 9 in 5 in 3.
  const std::vector<int> parents = {-1, 0, 0, 1, 1, 3, 3, 4, 5, 5};
  auto g = guitest::treeFromParents(parents);
  auto* group = g->getProperty<BooleanProperty>(names::VIEW_GROUP);
  group->setNodeValue(node(1), true);
  group->setNodeValue(node(3), true);
  group->setNodeValue(node(5), true);
  CoravelView view;
  view.setGraph(g.get());
  const float gap1 = at(g.get(), 0).y - at(g.get(), 1).y;  // root to level 1
  const float gap3 = at(g.get(), 3).y - at(g.get(), 5).y;  // level 2 to 3: 7 is no member
  const float gap4 = at(g.get(), 5).y - at(g.get(), 8).y;  // level 3 to 4: all in 5 in 3
  EXPECT_FLOAT_EQ(gap3, gap1);
  EXPECT_LT(gap4, 0.75f * gap1);
}

TEST_F(CoravelTest, IdenticalSubtreesAreDrawnIdentically) {
  // root -> A, B where both carry the same random subtree of 60 nodes.
  const std::vector<int> sub = randomParents(60, 5);
  std::vector<int> parents{-1};
  for (int copy = 0; copy < 2; ++copy) {
    const int base = static_cast<int>(parents.size());
    for (int p : sub) parents.push_back(p < 0 ? 0 : base + p);
  }
  auto g = guitest::treeFromParents(parents);
  CoravelView view;
  view.setGraph(g.get());
  const float dx = at(g.get(), 61).x - at(g.get(), 1).x;
  EXPECT_GT(dx, 0.f);
  for (unsigned i = 1; i <= 60; ++i) {
    EXPECT_NEAR(at(g.get(), i + 60).x - at(g.get(), i).x, dx, 1e-4f);
    EXPECT_EQ(at(g.get(), i + 60).y, at(g.get(), i).y);
  }
}

TEST_F(CoravelTest, WiderNodesGetMoreRoom) {
  auto g = guitest::treeFromParents({-1, 0, 0});
  g->getProperty<SizeProperty>(names::VIEW_SIZE)->setNodeValue(node(1), Size(4, 1, 1));
  CoravelView view;
  view.setGraph(g.get());
  EXPECT_FLOAT_EQ(at(g.get(), 2).x - at(g.get(), 1).x, 0.5f * (4 + 1) + 0.5f);
}

// A size every node shares, as the property's default, spaces the nodes as
// the same size set node by node does.
TEST_F(CoravelTest, TheDefaultSizeSpacesTheNodesAsSizesPerNodeDo) {
  auto byDefault = guitest::treeFromParents({-1, 0, 0, 1, 1});
  auto perNode = guitest::treeFromParents({-1, 0, 0, 1, 1});
  byDefault->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(3, 2, 1));
  for (unsigned id = 0; id < 5; ++id)
    perNode->getProperty<SizeProperty>(names::VIEW_SIZE)->setNodeValue(node(id), Size(3, 2, 1));
  CoravelView first, second;
  first.setGraph(byDefault.get());
  second.setGraph(perNode.get());
  EXPECT_FLOAT_EQ(at(byDefault.get(), 2).x - at(byDefault.get(), 1).x, 0.5f * (3 + 3) + 0.5f);
  for (unsigned id = 0; id < 5; ++id) {
    EXPECT_EQ(at(byDefault.get(), id).x, at(perNode.get(), id).x) << id;
    EXPECT_EQ(at(byDefault.get(), id).y, at(perNode.get(), id).y) << id;
  }
}

// Deleted nodes leave holes in the ids, and a sub-graph shares the layout
// property with nodes it does not hold: the live nodes of the shown graph
// are laid out as the same tree without holes is, and the others keep
// their positions.
TEST_F(CoravelTest, HolesInTheIdsAndSubGraphsAreLaidOutByTheirOwnNodes) {
  const std::vector<int> parents = randomParents(50, 3);
  auto plain = guitest::treeFromParents(parents);
  CoravelView reference;
  reference.setGraph(plain.get());

  // The same tree with a dead node before each live one: node i is id 2i + 1.
  std::unique_ptr<Graph> holes(newGraph());
  std::vector<node> n;
  holes->addNodes(2 * 50, &n);
  std::vector<std::pair<node, node>> ends;
  for (size_t i = 1; i < parents.size(); ++i)
    ends.emplace_back(n[2 * parents[i] + 1], n[2 * i + 1]);
  holes->addEdges(ends);
  for (size_t i = 0; i < 50; ++i) holes->delNode(n[2 * i]);
  CoravelView withHoles;
  withHoles.setGraph(holes.get());
  for (unsigned i = 0; i < 50; ++i) {
    EXPECT_EQ(at(holes.get(), 2 * i + 1).x, at(plain.get(), i).x) << i;
    EXPECT_EQ(at(holes.get(), 2 * i + 1).y, at(plain.get(), i).y) << i;
  }

  // A sub-graph holding the subtree of node 1 of a root graph.
  auto whole = guitest::treeFromParents({-1, 0, 0, 1, 1, 2});
  LayoutProperty* layout = whole->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  const Coord outside(42, -7, 0);
  for (unsigned id : {0u, 2u, 5u}) layout->setNodeValue(node(id), outside);
  Graph* sub = whole->addSubGraph("subtree");
  for (unsigned id : {1u, 3u, 4u}) sub->addNode(node(id));
  for (unsigned id : {3u, 4u}) sub->addEdge(whole->existEdge(node(1), node(id)));
  CoravelView view;
  view.setGraph(sub);
  for (unsigned id : {0u, 2u, 5u}) EXPECT_EQ(layout->getNodeValue(node(id)), outside) << id;
  EXPECT_EQ(layout->getNodeValue(node(1)), Coord(0, 0, 0));
  EXPECT_FLOAT_EQ(layout->getNodeValue(node(4)).x - layout->getNodeValue(node(3)).x, 1.5f);
  EXPECT_LT(layout->getNodeValue(node(3)).y, 0.f);
}

TEST_F(CoravelTest, AGraphThatIsNotATreeIsShownByLevels) {
  // A diamond 0 -> 1, 2 -> 3, and a cycle 4 -> 5 -> 4 apart from it.
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> n;
  g->addNodes(6, &n);
  g->addEdges({{n[0], n[1]}, {n[0], n[2]}, {n[1], n[3]}, {n[2], n[3]}, {n[4], n[5]}, {n[5], n[4]}});
  CoravelView view;
  view.setGraph(g.get());
  ASSERT_NE(view.graphComposite(), nullptr);
  EXPECT_EQ(at(g.get(), 1).y, at(g.get(), 2).y);
  EXPECT_LT(at(g.get(), 3).y, at(g.get(), 1).y);
  EXPECT_EQ(at(g.get(), 4).y, at(g.get(), 0).y);  // the cycle starts a tree of its own
  EXPECT_LT(at(g.get(), 5).y, at(g.get(), 4).y);
  EXPECT_NE(at(g.get(), 4).x, at(g.get(), 0).x);
}

TEST_F(CoravelTest, FitToSceneShowsTheWholeTree) {
  auto g = guitest::treeFromParents(randomParents(50, 3));
  CoravelView view;
  view.setGraph(g.get());
  guitest::showView(view, 300, 200);
  Camera& camera = view.getGlMainWidget()->getScene()->getLayer(names::MAIN_LAYER)->getCamera();
  camera.setCenter(Coord(500, 500, 0));
  view.fitToScene();
  const BoundingBox visible = camera.getVisibleBox();
  for (unsigned i = 0; i < 50; ++i) EXPECT_TRUE(visible.contains(at(g.get(), i))) << i;
}

TEST_F(CoravelTest, MillionNodePathAndStarLayOutAndRender) {
  for (bool star : {false, true}) {
    const int n = 1000000;
    std::vector<int> parents(n);
    parents[0] = -1;
    for (int i = 1; i < n; ++i) parents[i] = star ? 0 : i - 1;
    auto g = guitest::treeFromParents(parents);
    CoravelView view;
    view.getGlMainWidget()->resize(320, 240);
    view.setGraph(g.get());
    // One frame, rendered off screen (a shown widget would render several).
    const QImage frame = view.getGlMainWidget()->grabFrame();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    if (star) {
      EXPECT_NEAR(at(g.get(), 0).x, 0.5f * (at(g.get(), 1).x + at(g.get(), n - 1).x), 1.f);
      EXPECT_FLOAT_EQ(at(g.get(), 2).x - at(g.get(), 1).x, 1.5f);
    } else {
      EXPECT_EQ(at(g.get(), n - 1).x, 0.f);
      EXPECT_LT(at(g.get(), n - 1).y, at(g.get(), n - 2).y);
    }
  }
}

TEST_F(CoravelTest, AGraphDeletedWhileShownIsForgotten) {
  auto g = guitest::treeFromParents({-1, 0, 0});
  CoravelView view;
  view.setGraph(g.get());
  guitest::showView(view, 200, 150);
  g.reset();
  EXPECT_EQ(view.graph(), nullptr);
  view.getGlMainWidget()->draw();  // draws nothing, no crash
  auto h = guitest::treeFromParents({-1, 0});
  view.setGraph(h.get());
  EXPECT_EQ(view.graph(), h.get());
  EXPECT_EQ(view.graphComposite()->getGraph(), h.get());
}

namespace {

// The rows of a frame that hold anything but the white background: the
// drawing's extent on screen, top and bottom row (-1, -1 when empty).
std::pair<int, int> drawnRows(const QImage& frame) {
  int top = -1, bottom = -1;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (!guitest::near(frame.pixel(x, y), qRgb(255, 255, 255), 8)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top, bottom};
}

std::unique_ptr<Graph> sampleTree() {
  ImportResult result = importTree(VORNIS_EXAMPLES "/animals.json");
  EXPECT_TRUE(result.error.empty()) << result.error;
  return std::unique_ptr<Graph>(result.graph);
}

}  // namespace

// Laid out for an 800x600 view and fitted, a wide tree fills at least a
// third of the height (with the default level gap the sample is a 30-pixel
// strip), and neighbouring levels leave room for a line of labels.
TEST_F(CoravelTest, TheOpeningFitOfAWideTreeIsNotAStrip) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Graph>()> make;
  };
  std::vector<int> star(2001, 0);
  star[0] = -1;
  const Case cases[] = {
      {"the sample", sampleTree},
      {"a star of 2,000 children", [&] { return guitest::treeFromParents(star); }},
      {"a random tree of 5,000 nodes",
       [] { return guitest::treeFromParents(randomParents(5000, 17)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Graph> g = c.make();
    ASSERT_TRUE(g);
    CoravelView view;
    view.getGlMainWidget()->resize(800, 600);
    view.setGraph(g.get());
    guitest::showView(view, 800, 600);
    view.fitToScene();
    const auto [top, bottom] = drawnRows(view.getGlMainWidget()->grabFrame());
    ASSERT_GE(top, 0);
    EXPECT_GE(bottom - top, 600 / 3);
    // Root and a child: a level apart by at least the room of a label.
    Iterator<node>* children = g->getOutNodes(g->getSource());
    const node child = children->next();
    delete children;
    GlMainWidget* widget = view.getGlMainWidget();
    const Coord r = at(g.get(), g->getSource().id), k = at(g.get(), child.id);
    EXPECT_GE(
        guitest::widgetPoint(widget, k.x, k.y).y() - guitest::widgetPoint(widget, r.x, r.y).y(),
        16);
  }
}

// A deep, narrow tree keeps the default level step (node height 1 plus the
// gap 1.5) whatever the view's size: the fit is limited by its height.
TEST_F(CoravelTest, ADeepPathKeepsItsShape) {
  std::vector<int> path(300);
  for (int i = 0; i < 300; ++i) path[i] = i - 1;
  auto g = guitest::treeFromParents(path);
  for (const QSize size : {QSize(800, 600), QSize(1600, 200)}) {
    CoravelView view;
    view.getGlMainWidget()->resize(size);
    view.setGraph(g.get());
    for (unsigned i = 1; i < 300; ++i) {
      ASSERT_FLOAT_EQ(at(g.get(), i - 1).y - at(g.get(), i).y, 2.5f) << i;
      ASSERT_EQ(at(g.get(), i).x, 0.f) << i;
    }
  }
}

// The view keeps the shape its layout found, with subtree boxes for its own
// three properties: the boxes are those of the drawing in the property
// (sizes of their own included), and the steps of CoravelSetup, the long
// ones run on another thread, give the same drawing as setGraph.
TEST_F(CoravelTest, TheLayoutsShapeIsKeptWithTheBoxesOfTheDrawing) {
  for (bool sizesOfTheirOwn : {false, true}) {
    auto g = guitest::treeFromParents(randomParents(1500, 17));
    if (sizesOfTheirOwn) {
      auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
      for (unsigned i = 0; i < 1500; i += 7) size->setNodeValue(node(i), Size(4, 2.5f, 1));
    }
    CoravelView view;
    view.setGraph(g.get());
    const std::shared_ptr<const TreeShape> shape = g->keptShape();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->isTree());
    EXPECT_EQ(shape->root(), node(0));
    auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
    auto* rotation = g->getProperty<DoubleProperty>(names::VIEW_ROTATION);
    ASSERT_TRUE(shape->hasExtents(layout, size, rotation));
    for (unsigned id : {0u, 1u, 2u, 10u, 700u, 1499u}) {
      std::vector<node> below;
      dfsBelow(*g, node(id), below);
      const BoundingBox walked =
          computeBoundingBox(new VectorIterator<node>(below), nullptr, layout, size, rotation);
      const BoundingBox kept = shape->subtreeBox(node(id));
      EXPECT_TRUE(walked.min == kept.min && walked.max == kept.max) << id;
    }

    auto h = guitest::treeFromParents(randomParents(1500, 17));
    if (sizesOfTheirOwn) {
      auto* hSize = h->getProperty<SizeProperty>(names::VIEW_SIZE);
      for (unsigned i = 0; i < 1500; i += 7) hSize->setNodeValue(node(i), Size(4, 2.5f, 1));
    }
    CoravelView stepped;
    CoravelSetup setup(h.get(), stepped.getGlMainWidget()->width(),
                       stepped.getGlMainWidget()->height());
    std::thread aside([&] { ASSERT_TRUE(setup.layOut()); });
    aside.join();
    setup.store();
    std::thread arrays([&] { setup.buildArrays(); });
    arrays.join();
    stepped.show(setup);
    EXPECT_EQ(stepped.graph(), h.get());
    auto* hLayout = h->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    for (unsigned id = 0; id < 1500; ++id)
      ASSERT_EQ(hLayout->getNodeValue(node(id)), layout->getNodeValue(node(id))) << id;
    ASSERT_TRUE(h->keptShape());
    EXPECT_TRUE(h->keptShape()->hasExtents(hLayout, h->getProperty<SizeProperty>("viewSize"),
                                           h->getProperty<DoubleProperty>(names::VIEW_ROTATION)));
  }
}
