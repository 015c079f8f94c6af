// Frames cost what is on screen: one frame (edges, nodes, labels placed and
// drawn) of the 1,000,000-node random recursive tree and of the
// 200,000-child star, at the overview, mid zoom and deep zoom, against the
// same frame of a 1,000-node random recursive tree (the baseline, also at
// each zoom); labels on against labels off; picks against the small tree.
//
//   BM_Frame/tree/zoom      tree 0: 1,000 nodes, 1: 1,000,000, 2: the star;
//                           zoom 0 overview, 1 mid (a 30th of the width),
//                           2 deep (about 20 nodes across)
//   BM_Labels/tree/on       the overview frame of tree 1 or 2 with labels on
//                           (1) or off (0)
//   BM_Pick/tree/hit        a pick on a node (1) or in empty space (0)
//
// BM_Frame's counters: the node and edge marks (at most one per pixel), the
// primitives handed to GL for them (runs of marks drawn as one), and the
// renderer's bytes per node.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../common/TreeGenerators.h"
#include "LayeredLayout.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

struct Fixture {
  std::unique_ptr<Graph> graph;
  std::unique_ptr<GlGraphComposite> composite;
  GlScene scene;
  std::vector<Coord> positions;
  BoundingBox box;

  explicit Fixture(const std::vector<unsigned int>& parents) : graph(bench::buildGraph(parents)) {
    std::vector<unsigned> parent(parents.begin(), parents.end());
    parent[0] = 0;
    positions = leafOrderLayout(parent);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
    for (unsigned i = 0; i < parents.size(); ++i) {
      layout->setNodeValue(node(i), positions[i]);
      labels->setNodeValue(node(i), "node " + std::to_string(i));
    }
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(1.f, 1.f, 1.f));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(Color(255, 95, 95));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllEdgeValue(Color(128, 128, 128));
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(Color(0, 0, 0));
    composite = std::make_unique<GlGraphComposite>(graph.get());
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
    scene.centerScene();
    box = composite->getBoundingBox();
  }
  ~Fixture() { scene.getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY); }

  Camera& camera() { return scene.getLayer(names::MAIN_LAYER)->getCamera(); }
  // 0: the whole tree; 1: a 30th of its width; 2: about 20 nodes across.
  void zoom(int level) {
    scene.centerScene();
    if (level == 0) return;
    float span = level == 1 ? box.width() / 30.f : 40.f;
    // Deep: on a node in the middle of the ids (a leaf of the star).
    Coord c = level == 1 ? box.center() : positions[positions.size() / 2];
    camera().fitBox(
        BoundingBox(c - Coord(span / 2, span * 0.375f, 0), c + Coord(span / 2, span * 0.375f, 0)));
  }
  GlVertexArrayGraphRenderer& renderer() {
    return *dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  }
};

Fixture& fixture(int which) {
  static Fixture small(bench::randomRecursiveTree(1000, false));
  static Fixture big(bench::randomRecursiveTree(1000000, false));
  static Fixture star(bench::starTree(200000));
  return which == 0 ? small : which == 1 ? big : star;
}

void frame(Fixture& f) {
  f.scene.draw();
  glFinish();
}

// With VORNIS_BENCH_FRAMES set to a folder, each scene's last frame is
// saved there as frame-TREE-ZOOM.png, to compare two builds' pictures.
QOpenGLFramebufferObject* target = nullptr;

void saveFrame(const std::string& name) {
  const char* folder = std::getenv("VORNIS_BENCH_FRAMES");
  if (!folder || !*folder || !target) return;
  target->toImage()
      .convertToFormat(QImage::Format_RGB32)
      .save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

void BM_Frame(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  f.zoom(int(state.range(1)));
  frame(f);  // arrays built before the timing
  for (auto _ : state) frame(f);
  saveFrame("frame-" + std::to_string(state.range(0)) + "-" + std::to_string(state.range(1)));
  state.counters["nodeMarks"] = double(f.renderer().getLastNodeMarks());
  state.counters["edgeMarks"] = double(f.renderer().getLastEdgeMarks());
  state.counters["primitives"] = double(f.renderer().getLastPrimitives());
  state.counters["labels"] = double(f.scene.getLabelBoard().getPlaced().size());
  // The renderer's arrays and indexes, per node of the tree.
  state.counters["bytesPerNode"] =
      double(f.renderer().memoryBytes()) / double(f.renderer().getNodeCount());
  f.zoom(0);
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Labels(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  f.zoom(0);
  f.composite->getRenderingParametersPointer()->setViewNodeLabel(state.range(1) != 0);
  frame(f);
  for (auto _ : state) frame(f);
  state.counters["candidates"] = double(f.renderer().getLastLabelCount());
  state.counters["labels"] = double(f.scene.getLabelBoard().getPlaced().size());
  f.composite->getRenderingParametersPointer()->setViewNodeLabel(true);
}
BENCHMARK(BM_Labels)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pick(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  f.zoom(0);
  const Camera& camera = f.camera();
  // On the last node (a leaf, on the deepest row), or above the root.
  int x = 1, y = 1;
  if (state.range(1)) {
    Coord w = camera.worldTo2DViewport(f.positions.back());
    x = int(w.x);
    y = HEIGHT - 1 - int(w.y);
  }
  SelectedEntity hit;
  f.composite->pickNodesEdges(camera, x, y, true, true, hit);
  for (auto _ : state) {
    bool found = f.composite->pickNodesEdges(camera, x, y, true, true, hit);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Pick)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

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
  target = &fbo;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
