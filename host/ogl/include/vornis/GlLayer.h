#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Camera.h>
#include <string>
#include <utility>
#include <vector>

namespace vornis {

class GlScene;
class GlSimpleEntity;

/// A named list of entities drawn with one camera, in the order they were added.
///
/// The layer does NOT own its entities: whoever adds one keeps it and must
/// take it out (deleteGlEntity) before destroying it while the layer lives.
class GlLayer {
 public:
  /// A layer with a camera on scene (3D unless d3 is false).
  explicit GlLayer(const std::string& name, GlScene* scene = nullptr, bool d3 = true);
  GlLayer(const GlLayer&) = delete;
  GlLayer& operator=(const GlLayer&) = delete;

  const std::string& getName() const { return name; }
  GlScene* getScene() const { return scene; }
  /// Also gives the camera that scene.
  void setScene(GlScene* scene);

  Camera& getCamera() { return camera; }
  const Camera& getCamera() const { return camera; }
  /// Copies the camera; it keeps the scene it was given.
  void setCamera(const Camera& camera) { this->camera = camera; }

  /// Adds entity under name, at the end of the drawing order. An entity
  /// already registered under that name is detached first (not destroyed).
  /// A null entity is ignored.
  void addGlEntity(GlSimpleEntity* entity, const std::string& name);
  /// The entity registered under name, or null.
  GlSimpleEntity* findGlEntity(const std::string& name) const;
  /// Detaches the entity registered under name, without destroying it;
  /// nothing happens when there is none. It can be added again later.
  void deleteGlEntity(const std::string& name);
  /// The entities with their names, in drawing order.
  const std::vector<std::pair<std::string, GlSimpleEntity*>>& getGlEntities() const {
    return entities;
  }

  void setVisible(bool visible) { this->visible = visible; }
  bool isVisible() const { return visible; }

  /// Loads the camera (initGl) and draws every visible entity in order,
  /// passing them lod.
  void draw(float lod = 1.f);
  /// The union of the visible entities' boxes; invalid when there is none.
  BoundingBox getBoundingBox() const;

 private:
  std::string name;
  GlScene* scene;
  Camera camera;
  bool visible = true;
  std::vector<std::pair<std::string, GlSimpleEntity*>> entities;
};

}  // namespace vornis
