#include "NavigationHistory.h"

#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>

#include "Viewer.h"

namespace vornis {

NavigationHistory::NavigationHistory(const Viewer& viewer) : viewer(viewer) {
  connect(&viewer.widget()->navigation(), &NavigationState::centreChanged, this,
          &NavigationHistory::record);
}

void NavigationHistory::record() {
  if (paused > 0) return;
  const node centre = viewer.widget()->navigation().centre();
  if (!viewer.tree().contains(centre)) return;  // the navigator let go
  NodePath here = NodePath::of(viewer.graph(), viewer.tree(), centre);
  if (!steps.empty() && steps[position] == here) return;
  if (!steps.empty())
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(position) + 1, steps.end());
  steps.push_back(std::move(here));
  if (steps.size() > MAX_STEPS) steps.erase(steps.begin());
  position = steps.size() - 1;
  Q_EMIT changed();
}

bool NavigationHistory::back() {
  return canGoBack() && go(position - 1);
}

bool NavigationHistory::forward() {
  return canGoForward() && go(position + 1);
}

bool NavigationHistory::go(std::size_t to) {
  const node target = steps[to].resolve(viewer.graph(), viewer.tree());
  if (!target.isValid()) return false;
  bool taken = false;
  {
    Pause quiet(*this);
    taken = viewer.widget()->navigation().requestCentre(target);
  }
  if (!taken) return false;
  position = to;
  Q_EMIT changed();
  return true;
}

void NavigationHistory::restart() {
  steps.clear();
  position = 0;
  record();
  Q_EMIT changed();
}

}  // namespace vornis
