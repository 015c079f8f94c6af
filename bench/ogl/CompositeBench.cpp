// vornis-ogl on the 1,000,000-node random recursive tree (the parent of
// node i is uniform below i, fixed seed), laid out in layers and shown whole,
// as an overview: each figure comes with a baseline doing the least work of
// the same kind on plain arrays, so that ratios compare across machines.
//
//   BM_BuildArrays      rebuild of the composite's vertex arrays from the graph
//   BM_BaselineCopy     copying the same positions into quad corners, from a vector
//   BM_DrawFrame/0      one frame of the composite (edges, then nodes), glFinish
//   BM_DrawFrame/1, /2  the nodes alone, the edges alone
//   BM_BaselinePoints   glDrawArrays of as many points from a plain array, glFinish
//   BM_Pick             a CPU pick in empty space (the worst case: every element tested)
//   BM_BaselineProject  three projections per node from a plain array (a pick's minimum)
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
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "LayeredLayout.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

// The tree, its layout and a scene showing it whole.
struct Fixture {
  std::unique_ptr<Graph> graph;
  std::unique_ptr<GlGraphComposite> composite;
  GlScene scene;
  std::vector<Coord> positions;  // the plain-array copy for the baselines

  explicit Fixture(unsigned count) : graph(newGraph()) {
    std::mt19937_64 random(42);
    std::vector<unsigned> parent(count, 0);
    graph->addNodes(count);
    std::vector<std::pair<node, node>> ends;
    ends.reserve(count);
    for (unsigned i = 1; i < count; ++i) {
      parent[i] = unsigned(random() % i);
      ends.emplace_back(node(parent[i]), node(i));
    }
    graph->addEdges(ends);
    positions = leafOrderLayout(parent);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    for (unsigned i = 0; i < count; ++i) layout->setNodeValue(node(i), positions[i]);
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(1.f, 1.f, 1.f));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(Color(255, 95, 95));
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllEdgeValue(Color(128, 128, 128));
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(Color(0, 0, 0));
    graph->getProperty<StringProperty>(names::VIEW_LABEL)->setAllNodeValue("label");
    composite = std::make_unique<GlGraphComposite>(graph.get());
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
    scene.centerScene();
  }
  ~Fixture() { scene.getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY); }

  GlVertexArrayGraphRenderer& renderer() {
    return *dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  }
};

Fixture& tree() {
  static Fixture fixture(1000000);
  return fixture;
}

void BM_BuildArrays(benchmark::State& state) {
  Fixture& f = tree();
  for (auto _ : state) {
    f.renderer().invalidate();
    f.renderer().update(*f.composite->getInputData());
    benchmark::DoNotOptimize(f.renderer().getNodeCount());
  }
  state.counters["nodes"] = double(f.renderer().getNodeCount());
}
BENCHMARK(BM_BuildArrays)->Unit(benchmark::kMillisecond);

void BM_BaselineCopy(benchmark::State& state) {
  Fixture& f = tree();
  std::vector<Coord> corners;
  std::vector<Color> colors;
  for (auto _ : state) {
    corners.clear();
    colors.clear();
    corners.reserve(4 * f.positions.size());
    colors.reserve(4 * f.positions.size());
    for (const Coord& p : f.positions) {
      corners.push_back(Coord(p.x - 0.5f, p.y - 0.5f, p.z));
      corners.push_back(Coord(p.x + 0.5f, p.y - 0.5f, p.z));
      corners.push_back(Coord(p.x + 0.5f, p.y + 0.5f, p.z));
      corners.push_back(Coord(p.x - 0.5f, p.y + 0.5f, p.z));
      colors.insert(colors.end(), 4, Color(255, 95, 95));
    }
    benchmark::DoNotOptimize(corners.data());
  }
}
BENCHMARK(BM_BaselineCopy)->Unit(benchmark::kMillisecond);

// Argument 0: the whole frame; 1: nodes only; 2: edges only.
void BM_DrawFrame(benchmark::State& state) {
  Fixture& f = tree();
  GlGraphRenderingParameters& parameters = *f.composite->getRenderingParametersPointer();
  parameters.setDisplayNodes(state.range(0) != 2);
  parameters.setDisplayEdges(state.range(0) != 1);
  f.scene.draw();  // the arrays are built before the timing
  glFinish();
  unsigned int builds = f.renderer().getBuildCount();
  for (auto _ : state) {
    f.scene.draw();
    glFinish();
  }
  // Frames rebuild nothing: this stays 0.
  state.counters["rebuilds"] = double(f.renderer().getBuildCount() - builds);
  state.counters["labels"] = double(f.renderer().getLastLabelCount());
  parameters.setDisplayNodes(true);
  parameters.setDisplayEdges(true);
}
BENCHMARK(BM_DrawFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselinePoints(benchmark::State& state) {
  Fixture& f = tree();
  Camera& camera = f.scene.getLayer(names::MAIN_LAYER)->getCamera();
  std::vector<Color> colors(f.positions.size(), Color(255, 95, 95));
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    camera.initGl();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, f.positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glDrawArrays(GL_POINTS, 0, GLsizei(f.positions.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }
}
BENCHMARK(BM_BaselinePoints)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pick(benchmark::State& state) {
  Fixture& f = tree();
  const Camera& camera = f.scene.getLayer(names::MAIN_LAYER)->getCamera();
  SelectedEntity hit;
  for (auto _ : state) {
    // The top-left corner lies above the root level: nothing there.
    bool found = f.composite->pickNodesEdges(camera, 1, 1, true, true, hit);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond);

// The least a screen-space pick must do: every node and both ends of every
// edge through the camera, from plain arrays, with a distance test.
void BM_BaselineProject(benchmark::State& state) {
  Fixture& f = tree();
  const Camera& camera = f.scene.getLayer(names::MAIN_LAYER)->getCamera();
  std::array<float, 16> p = camera.getProjectionMatrix(), m = camera.getModelviewMatrix();
  float mvp[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.f;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * m[c * 4 + k];
      mvp[c * 4 + r] = sum;
    }
  const std::vector<Coord>& pos = f.positions;
  for (auto _ : state) {
    unsigned hits = 0;
    auto near = [&](const Coord& q) {
      float x = mvp[0] * q.x + mvp[4] * q.y + mvp[8] * q.z + mvp[12];
      float y = mvp[1] * q.x + mvp[5] * q.y + mvp[9] * q.z + mvp[13];
      return x * x + y * y < 1e-6f;
    };
    // Nodes once, edges (i's parent and i) twice: three projections per node.
    for (std::size_t i = 0; i < pos.size(); ++i) hits += near(pos[i]) + near(pos[i]) + near(pos[i]);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_BaselineProject)->Unit(benchmark::kMillisecond);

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
  return 0;
}
