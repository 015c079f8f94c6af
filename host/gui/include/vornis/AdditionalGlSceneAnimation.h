#pragma once

namespace vornis {

/// Something animated along with a zoom-and-pan: told the number of steps,
/// then each step from 1 to that number (the last one ends the animation).
class AdditionalGlSceneAnimation {
 public:
  virtual ~AdditionalGlSceneAnimation() = default;
  void setNbAnimationSteps(int steps) { nbAnimationSteps = steps; }
  int getNbAnimationSteps() const { return nbAnimationSteps; }
  virtual void animationStep(int step) = 0;

 protected:
  int nbAnimationSteps = 1;
};

}  // namespace vornis
