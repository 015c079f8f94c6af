/*
 * Holds a centre and a hovered node and signals only real changes, storing the value before
 * emitting; clear resets the hover first.
 */
#include <vornis/NavigationState.h>

namespace vornis {

void NavigationState::setCentre(node n) {
  if (n == centreNode) return;
  centreNode = n;
  Q_EMIT centreChanged();
}

void NavigationState::setHovered(node n) {
  if (n == hoveredNode) return;
  hoveredNode = n;
  Q_EMIT hoveredChanged();
}

void NavigationState::clear() {
  setHovered(node());
  setCentre(node());
}

}  // namespace vornis
