/*
 * Default compute and draw steps that do nothing and return false to their caller.
 */
#include <vornis/GLInteractorComponent.h>

namespace vornis {

GLInteractorComponent::~GLInteractorComponent() = default;

bool GLInteractorComponent::draw(GlMainWidget*) {
  return false;
}

bool GLInteractorComponent::compute(GlMainWidget*) {
  return false;
}

}  // namespace vornis
