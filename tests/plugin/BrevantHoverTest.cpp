// What a hover costs the display: moving the highlight from child to child
// of a star patches the neighbourhood's colours in place; the vertex arrays
// of the neighbourhood composite are built once.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Names.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

unsigned int builds(Brevant& b) {
  auto* renderer =
      dynamic_cast<GlVertexArrayGraphRenderer*>(A::glNeighborhoodGraph(b)->getRenderer());
  return renderer ? renderer->getBuildCount() : 0;
}

TEST(BrevantHover, MovingTheHighlightOverAStarRebuildsNothing) {
  testApplication();
  std::vector<int> star(41, 0);
  star[0] = -1;
  TestTree tree = makeTree(star);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  f.widget().draw();
  ASSERT_NE(A::glNeighborhoodGraph(b), nullptr);
  const unsigned int before = builds(b);
  ASSERT_GE(before, 1u);
  auto* viewColors = tree.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  for (int i : {1, 20, 40, 1}) {
    ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[i])));
    ASSERT_EQ(A::selectedNode(b), tree.nodes[i]);
    f.widget().draw();
    EXPECT_EQ(builds(b), before) << "hover on child " << i;
  }
  // Only the hovered child differs from the view's colours.
  EXPECT_EQ(A::colors(b)->getNodeValue(tree.nodes[1]), Color(0, 0, 0, 0));
  for (int i : {2, 20, 40})
    EXPECT_EQ(A::colors(b)->getNodeValue(tree.nodes[i]), viewColors->getNodeValue(tree.nodes[i]));
}

}  // namespace
}  // namespace vornis
