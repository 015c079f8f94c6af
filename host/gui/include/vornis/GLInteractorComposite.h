#pragma once
#include <vornis/InteractorComposite.h>

namespace vornis {

/// A composite whose compute() and draw() call those of its
/// GLInteractorComponent components, in push order, each inside the
/// composite's guard (a component that throws stops the whole interactor).
class GLInteractorComposite : public InteractorComposite {
  Q_OBJECT
 public:
  GLInteractorComposite(const QIcon& icon, const QString& text);
  ~GLInteractorComposite() override;

  /// True when a component's compute returned true.
  bool compute(GlMainWidget* widget) override;
  /// True when a component's draw returned true.
  bool draw(GlMainWidget* widget) override;
};

}  // namespace vornis
