// What a re-centring costs the renderer: the navigator shows the centre and
// its children as a graph of their own (ids of the whole tree) through a new
// composite, whose first frame builds its index. A click onto a child and a
// climb back, alternately, on random recursive trees (ids shuffled, so a
// neighbourhood's ids spread over the whole id range) of 1,000 nodes (the
// baseline), 1,000,000, 3,000,000 and 10,000,000 nodes, generated here.
//
//   Recentre_<size>   a new display composite over the next neighbourhood and
//                     its first frame (the index built, marks and labels)
//
// Counters: the neighbourhood's nodes, and the bytes its renderer's index
// holds (which must not grow with the tree).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/GraphDecorator.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/VectorIterator.h>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <memory>
#include <vector>

#include "../common/TreeGenerators.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;

// A node and its children as a graph of its own over the tree, as the
// navigator shows a neighbourhood: its own lists, itself its root.
class Neighbourhood : public GraphDecorator {
 public:
  Neighbourhood(Graph* tree, node centre) : GraphDecorator(tree) {
    nodes.push_back(centre);
    forEach(tree->getOutEdges(centre), [&](edge e) {
      edges.push_back(e);
      nodes.push_back(tree->target(e));
    });
  }
  Graph* getRoot() const override { return const_cast<Neighbourhood*>(this); }
  const std::vector<node>* nodeList() const override { return &nodes; }
  const std::vector<edge>* edgeList() const override { return &edges; }
  Iterator<node>* getNodes() const override { return new VectorViewIterator<node>(nodes); }
  Iterator<edge>* getEdges() const override { return new VectorViewIterator<edge>(edges); }
  unsigned int numberOfNodes() const override { return unsigned(nodes.size()); }
  unsigned int numberOfEdges() const override { return unsigned(edges.size()); }
  bool isElement(node n) const override {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
  }
  bool isElement(edge e) const override {
    return std::find(edges.begin(), edges.end(), e) != edges.end();
  }

 private:
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// A tree with a layout (levels 10 apart, nodes 2 apart in id order within a
// level: where they are does not change what a rebuild costs), and two
// neighbourhoods: a node with about ten children and one of its children
// with children of its own.
struct Tree {
  std::unique_ptr<Graph> graph;
  std::unique_ptr<Neighbourhood> around[2];
  GlScene scene;

  explicit Tree(unsigned int count) {
    const std::vector<unsigned int> parents = bench::randomRecursiveTree(count);
    graph = bench::buildGraph(parents);
    std::vector<unsigned int> depth(count, 0), children(count, 0), nextX;
    // Depths from the root down (parents come before children in the
    // generator's order, not in the renamed ids): walk up with memo.
    std::vector<unsigned int> stack;
    std::vector<bool> known(count, false);
    for (unsigned int v = 0; v < count; ++v) {
      unsigned int u = v;
      while (!known[u] && parents[u] != node::INVALID_ID) stack.push_back(u), u = parents[u];
      known[u] = true;
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        depth[*it] = depth[parents[*it]] + 1;
        known[*it] = true;
      }
      stack.clear();
      if (parents[v] != node::INVALID_ID) ++children[parents[v]];
    }
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    for (unsigned int v = 0; v < count; ++v) {
      if (nextX.size() <= depth[v]) nextX.resize(depth[v] + 1, 0);
      layout->setNodeValue(node(v), Coord(2.f * float(nextX[depth[v]]++), -10.f * depth[v], 0));
    }
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(1.f, 1.f, 1.f));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(Color(255, 95, 95));
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(Color(0, 0, 0));
    auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
    labels->setAllNodeValue("a node");
    // The centre: the first node with ten children (else the most); then
    // its child with most children.
    unsigned int centre = 0;
    for (unsigned int v = 0; v < count; ++v) {
      if (children[v] == 10) {
        centre = v;
        break;
      }
      if (children[v] > children[centre]) centre = v;
    }
    unsigned int child = centre;
    forEach(graph->getOutNodes(node(centre)), [&](node c) {
      if (child == centre || children[c.id] > children[child]) child = c.id;
    });
    around[0] = std::make_unique<Neighbourhood>(graph.get(), node(centre));
    around[1] = std::make_unique<Neighbourhood>(graph.get(), node(child));
    scene.setViewport(0, 0, WIDTH, HEIGHT);
  }
};

// One tree at a time: the largest takes gigabytes.
std::unique_ptr<Tree> current;

Tree& tree(unsigned int count) {
  if (!current || current->graph->numberOfNodes() != count) {
    current.reset();
    current = std::make_unique<Tree>(count);
  }
  return *current;
}

void recentre(benchmark::State& state, unsigned int count) {
  Tree& t = tree(count);
  GlLayer* main = t.scene.getLayer(names::MAIN_LAYER);
  std::unique_ptr<GlGraphComposite> shown;
  std::size_t bytes = 0, nodes = 0;
  unsigned int next = 0;
  auto step = [&] {
    main->deleteGlEntity(names::GRAPH_ENTITY);
    shown = std::make_unique<GlGraphComposite>(t.around[next].get());
    next = 1 - next;
    main->addGlEntity(shown.get(), names::GRAPH_ENTITY);
    t.scene.centerScene();
    t.scene.draw();
    glFinish();
  };
  step();
  for (auto _ : state) step();
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(shown->getRenderer());
  bytes = renderer->memoryBytes();
  nodes = renderer->getNodeCount();
  main->deleteGlEntity(names::GRAPH_ENTITY);
  state.counters["nodes"] = double(nodes);
  state.counters["centreNodes"] = double(t.around[0]->numberOfNodes());
  state.counters["childNodes"] = double(t.around[1]->numberOfNodes());
  state.counters["indexBytes"] = double(bytes);
}

void Recentre_Baseline(benchmark::State& state) {
  recentre(state, 1000);
}
void Recentre_1m(benchmark::State& state) {
  recentre(state, 1000000);
}
void Recentre_3m(benchmark::State& state) {
  recentre(state, 3000000);
}
void Recentre_10m(benchmark::State& state) {
  recentre(state, 10000000);
}
BENCHMARK(Recentre_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Recentre_1m)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Recentre_3m)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Recentre_10m)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  QOpenGLContext context;
  context.setFormat(format);
  QOffscreenSurface surface;
  if (!context.create()) return 1;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return 1;
  QOpenGLFramebufferObject fbo(WIDTH, HEIGHT, QOpenGLFramebufferObject::CombinedDepthStencil);
  if (!fbo.bind()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  current.reset();
  return 0;
}
