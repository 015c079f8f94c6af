#include <vornis/NavigationState.h>

#include <QPointer>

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

void NavigationState::setLevelNotes(std::vector<std::string> levelNotes) {
  if (levelNotes == notes) return;
  notes = std::move(levelNotes);
  Q_EMIT levelNotesChanged();
}

bool NavigationState::requestCentre(node n) {
  if (!n.isValid()) return false;
  // The flight runs a nested event loop, in which the widget (and this
  // object with it) may be closed.
  QPointer<NavigationState> alive(this);
  // A request made while this one is served (from the flight's event loop)
  // has its own answer and leaves this one's alone.
  const bool outer = served;
  served = false;
  Q_EMIT centreRequested(n);
  if (!alive) return false;
  const bool taken = served;
  served = outer;
  return taken && centreNode == n;
}

bool NavigationState::requestHighlight(node n) {
  const bool outer = served;
  served = false;
  Q_EMIT highlightRequested(n);
  const bool taken = served;
  served = outer;
  return taken && hoveredNode == n;
}

}  // namespace vornis
