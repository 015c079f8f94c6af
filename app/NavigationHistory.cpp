/*
 * Turns re-centrings into a list of steps and walks back along it. A centre change reaches
 * record(), which has here() describe the centre as paths in the user's tree, then appends that
 * step at the current position. back() and forward() go the other way: resolve() turns a stored
 * step into a node shown now, and go() asks the navigator to centre on it. The position moves only
 * once the navigator has accepted.
 */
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

NavigationHistory::Step NavigationHistory::here() const {
  Step step;
  const node centre = viewer.widget()->navigation().centre();
  if (!viewer.shownTree().contains(centre)) return step;  // the navigator let go
  // Kept in the user's tree, so that a regrouping or a refresh, which make
  // new groups, leave the step where it was.
  const DisplayTree* display = viewer.display();
  step.group = display && display->isGroup(centre);
  const node user = step.group ? display->groupOwner(centre) : centre;
  step.path = NodePath::of(viewer.graph(), viewer.tree(), user);
  if (step.group) {
    const DisplayTree::Members held = display->members(centre);
    step.members = held.size();
    if (held.size() > 0)
      step.firstMember = NodePath::of(viewer.graph(), viewer.tree(), *held.begin());
  }
  return step;
}

void NavigationHistory::record() {
  if (paused > 0) return;
  Step step = here();
  if (step.path.empty()) return;
  // The same centre reported again is no new step, and the steps ahead survive it.
  if (!steps.empty() && steps[position] == step) return;
  // With steps A, B, C and position 0, a move to D erases B and C and leaves A, D.
  if (!steps.empty())
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(position) + 1, steps.end());
  steps.push_back(std::move(step));
  // Dropping the oldest step shifts the others down by one, so position is worked out from the
  // size afterwards.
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
  if (!user.isValid() || !step.group || !viewer.display()) return user;
  const node group = resolveGroup(step, user);
  return group.isValid() ? group : user;
}

node NavigationHistory::resolveGroup(const Step& step, node owner) const {
  const DisplayTree& display = *viewer.display();
  node outermost;
  forEach(viewer.shownGraph()->getOutNodes(owner), [&](node child) {
    if (!outermost.isValid() && display.isGroup(child)) outermost = child;
  });
  bool exact = false;
  const node first = step.firstMember.empty()
                         ? node()
                         : step.firstMember.resolve(viewer.graph(), viewer.tree(), &exact);
  // An inexact path gave only an ancestor of the lost member, and a member under another parent
  // says nothing about owner's groups.
  if (!exact || viewer.tree().parent(first) != owner) return outermost;
  // Down through the groups that hold the first member, outermost first.
  node smallest;
  for (node at = display.shownChildHolding(first, owner); display.isGroup(at);
       at = display.shownChildHolding(first, at)) {
    const DisplayTree::Members held = display.members(at);
    if (held.size() == step.members && *held.begin() == first) return at;
    // Sizes shrink on the way down, so the last group that passes is the smallest: for a step of
    // 40, groups of 100, 60 and 20 give the one of 60.
    if (held.size() >= step.members) smallest = at;
  }
  return smallest.isValid() ? smallest : outermost;
}

bool NavigationHistory::go(std::size_t to) {
  const node target = resolve(steps[to]);
  if (!target.isValid()) return false;
  bool taken = false;
  {
    // Without the pause, record() would take the centre change made during the request for a new
    // move and erase the steps ahead.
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
  // Emitted here as well because record() stays silent when there is no centre, and the list was
  // still emptied.
  Q_EMIT changed();
}

}  // namespace vornis
