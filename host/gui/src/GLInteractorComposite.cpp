/*
 * Runs compute and draw over those components that are GLInteractorComponents, each inside the
 * composite's guard, and reports whether one returned true.
 */
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>

namespace vornis {

GLInteractorComposite::GLInteractorComposite(const QIcon& icon, const QString& text)
    : InteractorComposite(icon, text) {}

GLInteractorComposite::~GLInteractorComposite() = default;

bool GLInteractorComposite::compute(GlMainWidget* widget) {
  bool any = false;
  // The guarded call stands left of ||, so a component still runs after an earlier one returned
  // true.
  for (InteractorComponent* c : components())
    if (auto* gl = qobject_cast<GLInteractorComponent*>(c))
      any = guarded("compute", [&] { return gl->compute(widget); }) || any;
  return any;
}

bool GLInteractorComposite::draw(GlMainWidget* widget) {
  bool any = false;
  for (InteractorComponent* c : components())
    if (auto* gl = qobject_cast<GLInteractorComponent*>(c))
      any = guarded("draw", [&] { return gl->draw(widget); }) || any;
  return any;
}

}  // namespace vornis
