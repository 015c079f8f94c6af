/*
 * Keeps a layer's entities as name and pointer pairs and draws the visible ones in insertion order
 * through the layer's own camera, whose scene is kept the same as the layer's.
 */
#include <vornis/GlLayer.h>

#include <vornis/GlSimpleEntity.h>
#include <algorithm>

namespace vornis {

GlLayer::GlLayer(const std::string& name, GlScene* scene, bool d3)
    : name(name), scene(scene), camera(scene, d3) {}

void GlLayer::setScene(GlScene* s) {
  scene = s;
  camera.setScene(s);
}

// Re-adding a name drops its old entry and appends the new one, so it is then drawn last. A null
// entity leaves the existing entry in place.
void GlLayer::addGlEntity(GlSimpleEntity* entity, const std::string& entityName) {
  if (!entity) return;
  deleteGlEntity(entityName);
  entities.emplace_back(entityName, entity);
}

GlSimpleEntity* GlLayer::findGlEntity(const std::string& entityName) const {
  for (const auto& entry : entities)
    if (entry.first == entityName) return entry.second;
  return nullptr;
}

// Erases the entry alone; the entity it points to is not deleted here.
void GlLayer::deleteGlEntity(const std::string& entityName) {
  entities.erase(std::remove_if(entities.begin(), entities.end(),
                                [&](const auto& entry) { return entry.first == entityName; }),
                 entities.end());
}

void GlLayer::draw(float lod) {
  camera.initGl();
  // By index: an entity's draw may add entities to the layer.
  for (std::size_t i = 0; i < entities.size(); ++i)
    if (entities[i].second->isVisible()) entities[i].second->draw(lod, &camera);
}

BoundingBox GlLayer::getBoundingBox() const {
  BoundingBox box;
  for (const auto& entry : entities)
    if (entry.second->isVisible()) box.expand(entry.second->getBoundingBox());
  return box;
}

}  // namespace vornis
