#pragma once
#include <vornis/BoundingBox.h>

namespace vornis {

class Camera;

/// Something a layer draws. The entity draws with the OpenGL matrices the
/// caller has loaded (Camera::initGl()); the camera is given for what
/// depends on it (label sizes, pixel sizes, the viewport).
class GlSimpleEntity {
 public:
  GlSimpleEntity() = default;
  GlSimpleEntity(const GlSimpleEntity&) = default;
  GlSimpleEntity& operator=(const GlSimpleEntity&) = default;
  virtual ~GlSimpleEntity() = default;

  /// Draws the entity with the current GL context. lod is the caller's
  /// level of detail (a layer passes its own, 1 by default); the host's
  /// entities draw the same at every value, their detail following the
  /// camera's pixel size instead. camera may be null, then camera-dependent
  /// details are left out.
  virtual void draw(float lod, Camera* camera) = 0;
  /// The box the entity covers, in the coordinates it is drawn in; invalid
  /// when it covers nothing.
  virtual BoundingBox getBoundingBox() const = 0;

  /// A hidden entity is skipped by its layer.
  void setVisible(bool visible) { this->visible = visible; }
  bool isVisible() const { return visible; }

 private:
  bool visible = true;
};

}  // namespace vornis
