/*
 * Draws the parts in list order, skipping null and hidden ones; the box also counts hidden parts,
 * but not invalid boxes.
 */
#include "ViewForeground.h"

namespace vornis {

void ViewForeground::draw(float lod, Camera* camera) {
  for (GlSimpleEntity* part : parts)
    if (part && part->isVisible()) part->draw(lod, camera);
}

BoundingBox ViewForeground::getBoundingBox() const {
  BoundingBox box;
  for (const GlSimpleEntity* part : parts) {
    if (!part) continue;
    const BoundingBox b = part->getBoundingBox();
    if (b.isValid()) box.expand(b);
  }
  return box;
}

}  // namespace vornis
