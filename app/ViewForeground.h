#pragma once
#include <vornis/GlSimpleEntity.h>
#include <vector>

namespace vornis {

/// The widget's one foreground made of several 2D parts (the colouring's
/// legend, a phylogram's scale bar), drawn in turn with the same camera.
/// The parts are not owned.
class ViewForeground : public GlSimpleEntity {
 public:
  void setParts(std::vector<GlSimpleEntity*> entities) { parts = std::move(entities); }
  void draw(float lod, Camera* camera) override;
  BoundingBox getBoundingBox() const override;

 private:
  std::vector<GlSimpleEntity*> parts;
};

}  // namespace vornis
