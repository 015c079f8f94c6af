/*
 * Owns a scene's layers and paints a frame: it clears the viewport, draws the visible layers in
 * list order and then the labels gathered on the board. The main layer, added on construction, is
 * the one centerScene() fits its camera to.
 */
#include <vornis/GlScene.h>

#include <GL/gl.h>

#include <vornis/GlLayer.h>
#include <vornis/Names.h>

namespace vornis {

GlScene::GlScene() {
  addLayer(new GlLayer(names::MAIN_LAYER, this, true));
}

GlScene::~GlScene() {
  for (GlLayer* layer : layers) delete layer;
}

GlLayer* GlScene::getLayer(const std::string& name) const {
  for (GlLayer* layer : layers)
    if (layer->getName() == name) return layer;
  return nullptr;
}

// Takes ownership of the layer. One of the same name is deleted and its place in the drawing order
// reused; adding the same layer again deletes nothing.
void GlScene::addLayer(GlLayer* layer) {
  if (!layer) return;
  layer->setScene(this);
  for (GlLayer*& existing : layers) {
    if (existing->getName() == layer->getName()) {
      if (existing != layer) delete existing;
      existing = layer;
      return;
    }
  }
  layers.push_back(layer);
}

void GlScene::draw() {
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  // glClear ignores the viewport but obeys the scissor, so this keeps the rest of the window
  // untouched.
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
  glClearColor(background.getRGL(), background.getGGL(), background.getBGL(), background.getAGL());
  glClearStencil(0xFFFF);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Must come before the layers, which reserve room and submit labels while drawing.
  labelBoard.beginScene();
  // Iterate by index: drawing must not add or replace layers.
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->isVisible()) layers[i]->draw(1.f);
  if (!labelBoard.isDeferred()) labelBoard.draw(viewport);
}

void GlScene::centerScene() {
  GlLayer* main = getLayer(names::MAIN_LAYER);
  if (!main) return;
  BoundingBox box = main->getBoundingBox();
  if (!box.isValid()) return;
  Coord c = box.center();
  // Leaves 2.5 percent free on each side: a box 100 wide gets a half width of 52.5.
  Coord half = (box.max - box.min) * (1.05f / 2.f);
  main->getCamera().fitBox(BoundingBox(c - half, c + half));
}

}  // namespace vornis
