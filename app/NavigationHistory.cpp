#include "NavigationHistory.h"

#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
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
  if (!viewer.shownTree().contains(centre)) return;  // the navigator let go
  // Kept in the user's tree, so that a regrouping or a refresh, which make
  // new groups, leave the step where it was.
  const DisplayTree* display = viewer.display();
  const bool group = display && display->isGroup(centre);
  const node user = group ? display->groupOwner(centre) : centre;
  Step here{NodePath::of(viewer.graph(), viewer.tree(), user), group};
  if (here.path.empty()) return;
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

node NavigationHistory::resolve(const Step& step) const {
  const node user = step.path.resolve(viewer.graph(), viewer.tree());
  const DisplayTree* display = viewer.display();
  if (!user.isValid() || !step.group || !display) return user;
  // The owner's group, where it still has one.
  node group;
  forEach(viewer.shownGraph()->getOutNodes(user), [&](node child) {
    if (!group.isValid() && display->isGroup(child)) group = child;
  });
  return group.isValid() ? group : user;
}

bool NavigationHistory::go(std::size_t to) {
  const node target = resolve(steps[to]);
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
