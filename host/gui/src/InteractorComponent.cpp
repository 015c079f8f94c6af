/*
 * Empty hooks for components; setView stores the view before calling viewChanged, so the hook runs
 * with the new one in place.
 */
#include <vornis/InteractorComponent.h>

namespace vornis {

InteractorComponent::~InteractorComponent() = default;

void InteractorComponent::init() {}

void InteractorComponent::clear() {}

void InteractorComponent::viewChanged(View*) {}

void InteractorComponent::setView(View* view) {
  boundView = view;
  viewChanged(view);
}

}  // namespace vornis
