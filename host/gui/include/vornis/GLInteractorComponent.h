#pragma once
#include <vornis/InteractorComponent.h>

namespace vornis {

class GlMainWidget;

/// A component that also takes part in every redraw of the widget: the
/// composite calls compute() then draw() once the scene is drawn, with the
/// widget's OpenGL context current.
class GLInteractorComponent : public InteractorComponent {
  Q_OBJECT
 public:
  GLInteractorComponent() = default;
  ~GLInteractorComponent() override;

  /// Draws over the scene; the default draws nothing and returns false.
  virtual bool draw(GlMainWidget* widget);
  /// Prepares the drawing; the default does nothing and returns false.
  virtual bool compute(GlMainWidget* widget);
};

}  // namespace vornis
