#pragma once
// The renderer's parts without GL: a drawing of a tree (a graph, its
// properties and the level index built from them) and a camera on it.
#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/internal/WindowMapping.h>
#include <memory>
#include <random>
#include <vector>

#include "LevelIndex.h"
#include "LevelIndexBuilder.h"
#include "TestTrees.h"

namespace vornis::testsupport {

/// parents[i] is the parent of node i (-1 for the root); position[i] its centre.
struct Drawing {
  std::vector<int> parents;
  std::vector<Coord> position;
};

/// A random recursive tree of count nodes drawn top-down: levels step apart
/// (root at y 0, children below), the nodes of a level in a random order
/// along x, gap apart, their ids not in x order.
inline Drawing randomLayeredTree(unsigned int count, std::mt19937& random, float step = 10.f,
                                 float gap = 2.f) {
  Drawing d;
  d.parents.assign(count, -1);
  std::vector<int> depth(count, 0);
  for (unsigned int i = 1; i < count; ++i) {
    d.parents[i] = int(std::uniform_int_distribution<unsigned int>(0, i - 1)(random));
    depth[i] = depth[d.parents[i]] + 1;
  }
  std::vector<std::vector<unsigned int>> levels;
  for (unsigned int i = 0; i < count; ++i) {
    if (levels.size() <= unsigned(depth[i])) levels.resize(depth[i] + 1);
    levels[depth[i]].push_back(i);
  }
  d.position.resize(count);
  for (std::size_t l = 0; l < levels.size(); ++l) {
    std::shuffle(levels[l].begin(), levels[l].end(), random);
    for (std::size_t k = 0; k < levels[l].size(); ++k)
      d.position[levels[l][k]] = Coord(gap * float(k), -step * float(l), 0.f);
  }
  return d;
}

/// The same tree drawn as a tidy layout would: leaves gap apart in
/// depth-first order, a parent centred over its first and last child, levels
/// step apart. Every band is then in x order at both ends.
inline Drawing tidyTree(unsigned int count, std::mt19937& random, float step = 10.f,
                        float gap = 2.f) {
  Drawing d = randomLayeredTree(count, random, step, gap);
  std::vector<std::vector<unsigned int>> children(count);
  for (unsigned int i = 1; i < count; ++i) children[d.parents[i]].push_back(i);
  std::vector<int> depth(count, 0);
  for (unsigned int i = 1; i < count; ++i) depth[i] = depth[d.parents[i]] + 1;
  float nextLeaf = 0.f;
  std::vector<std::pair<unsigned int, bool>> stack{{0u, false}};
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    const float y = -step * float(depth[n]);
    if (children[n].empty()) {
      d.position[n] = Coord(nextLeaf, y, 0.f);
      nextLeaf += gap;
    } else if (expanded) {
      const float x = (d.position[children[n].front()].x + d.position[children[n].back()].x) / 2.f;
      d.position[n] = Coord(x, y, 0.f);
    } else {
      stack.emplace_back(n, true);
      for (auto c = children[n].rbegin(); c != children[n].rend(); ++c)
        stack.emplace_back(*c, false);
    }
  }
  return d;
}

/// A graph of the drawing with its view properties, and the level index of it.
struct IndexedDrawing {
  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;
  std::unique_ptr<GlGraphInputData> data;
  LevelIndex index;

  explicit IndexedDrawing(const Drawing& d, float nodeSize = 1.f) {
    graph = treeFromParents(d.parents, &nodes);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    for (std::size_t i = 0; i < nodes.size(); ++i) layout->setNodeValue(nodes[i], d.position[i]);
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)
        ->setAllNodeValue(Size(nodeSize, nodeSize, 1.f));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(Color(255, 0, 0));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllEdgeValue(Color(0, 0, 255));
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(Color(0, 0, 0));
    data = std::make_unique<GlGraphInputData>(graph.get());
    rebuild();
  }
  void rebuild() { LevelIndexBuilder::build(*data, index); }
};

/// A camera without a scene on a viewport, showing the world box.
inline Camera cameraOn(const BoundingBox& box, int width = 800, int height = 600) {
  Camera camera(nullptr, true);
  camera.setViewport(Viewport(0, 0, width, height));
  camera.fitBox(box);
  return camera;
}

}  // namespace vornis::testsupport
