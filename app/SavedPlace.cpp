/*
 * Turns the navigator's position into label paths and back again. of() reads the centre and the
 * hovered node from the navigation state, replacing a group by its owner and a flag; restore()
 * resolves the paths in whatever tree the viewer then has and asks the navigator to go there. The
 * centre is settled first, because the highlight makes sense only under the exact same centre.
 */
#include "SavedPlace.h"

#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>

#include "Viewer.h"

namespace vornis {
namespace {

// A node of the tree shown as a node of the user's tree (a group: its owner).
NodePath userPath(const Viewer& viewer, node n, bool& group) {
  // The display tree may be null; then no node counts as a group and n itself is the user's node.
  const DisplayTree* display = viewer.display();
  group = display && display->isGroup(n);
  const node user = group ? display->groupOwner(n) : n;
  return NodePath::of(viewer.graph(), viewer.tree(), user);
}

// Restores the animation's speed when the jump is over, also on an early return.
struct NoFlight {
  // The member initialiser runs before the constructor's body, so the old speed is saved before it
  // is set to 0.
  const double scale = QtGlSceneZoomAndPanAnimator::durationScale();
  NoFlight() { QtGlSceneZoomAndPanAnimator::setDurationScale(0); }
  ~NoFlight() { QtGlSceneZoomAndPanAnimator::setDurationScale(scale); }
};

}  // namespace

SavedPlace SavedPlace::of(const Viewer& viewer) {
  SavedPlace place;
  const NavigationState& navigation = viewer.widget()->navigation();
  // Without a valid centre the place stays empty, and restore() then returns false without
  // touching the navigator.
  if (!viewer.shownTree().contains(navigation.centre())) return place;
  place.centre = userPath(viewer, navigation.centre(), place.centreIsGroup);
  if (viewer.shownTree().contains(navigation.hovered()))
    place.highlighted = userPath(viewer, navigation.hovered(), place.highlightedIsGroup);
  return place;
}

SavedPlace SavedPlace::ofNode(const Viewer& viewer, node n) {
  SavedPlace place;
  place.centre = NodePath::of(viewer.graph(), viewer.tree(), n);
  return place;
}

SavedPlace SavedPlace::at(const std::vector<std::string>& labels) {
  SavedPlace place;
  place.centre = NodePath::ofLabels(labels);
  return place;
}

node SavedPlace::resolve(const Viewer& viewer, const NodePath& path, bool group, bool* exact) {
  const node user = path.resolve(viewer.graph(), viewer.tree(), exact);
  const DisplayTree* display = viewer.display();
  // When groups are no longer shown, the owner stands in for its group and exact keeps what the
  // path gave.
  if (!user.isValid() || !group || !display) return user;
  node found;
  // The walk covers all the owner's children, so the test on found is what keeps the first group.
  forEach(viewer.shownGraph()->getOutNodes(user), [&](node child) {
    if (!found.isValid() && display->isGroup(child)) found = child;
  });
  // The owner has no group any more, so the answer is the owner and no longer the exact place.
  if (!found.isValid() && exact) *exact = false;
  return found.isValid() ? found : user;
}

node SavedPlace::resolveCentre(const Viewer& viewer, bool* exact) const {
  return resolve(viewer, centre, centreIsGroup, exact);
}

bool SavedPlace::restore(const Viewer& viewer, bool* exact) const {
  if (exact) *exact = false;
  if (empty()) return false;
  NavigationState& navigation = viewer.widget()->navigation();
  // Kept in a local because the highlight depends on it even when the caller passes no exact.
  bool whole = false;
  const node target = resolveCentre(viewer, &whole);
  if (!target.isValid()) return false;
  {
    // The scope limits the zero duration to this one request; the highlight below runs at the
    // normal speed.
    NoFlight jump;
    if (!navigation.requestCentre(target)) return false;
  }
  if (exact) *exact = whole;
  // At a mere ancestor of the saved centre the old highlight has no meaning, so it is not tried.
  if (!whole || highlighted.empty()) return true;
  bool found = false;
  const node child = resolve(viewer, highlighted, highlightedIsGroup, &found);
  // The child may have moved to another parent since. A highlight that is not restored does not
  // make the restore fail.
  if (found && viewer.shownTree().parent(child) == target) navigation.requestHighlight(child);
  return true;
}

}  // namespace vornis
