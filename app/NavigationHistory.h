#pragma once
#include <QObject>
#include <cstddef>
#include <vector>

#include "NodePath.h"

namespace vornis {

class Viewer;

/// Where the user has been: every re-centring the navigator reports (a
/// click, a climb, Home, the depth bar, a search, `goto`, a list of
/// children) is a step. back() and forward() re-centre on the step before
/// or after through the navigator's own re-centring (one flight each) and
/// add no step; a re-centring after going back drops the steps ahead, as in
/// a browser. Steps are kept as NodePaths, so they survive the tree being
/// read again (a refresh): each resolves to the node now at its place, or
/// to its nearest ancestor still there.
///
/// It listens to the NavigationState of the viewer's widget, which lives as
/// long as the viewer. At most MAX_STEPS steps are kept (the oldest go).
/// Each step costs O(depth) to record and to resolve.
class NavigationHistory : public QObject {
  Q_OBJECT
 public:
  static constexpr std::size_t MAX_STEPS = 1000;

  explicit NavigationHistory(const Viewer& viewer);

  /// Re-centre on the previous / next step. False when there is none, or
  /// when the navigator did not take the request (none active, a flight
  /// running); the position then stays.
  bool back();
  bool forward();
  bool canGoBack() const { return position > 0; }
  bool canGoForward() const { return position + 1 < steps.size(); }
  std::size_t size() const { return steps.size(); }
  /// The index of the step the view is at (0 when empty).
  std::size_t current() const { return position; }
  /// Where step i is in the user's tree (for a group of crowded nodes: the
  /// node whose children it holds).
  const NodePath& step(std::size_t i) const { return steps.at(i).path; }

  /// Forgets every step; the current centre, if any, becomes the only one
  /// (another input was opened).
  void restart();

  /// While one exists, re-centrings are not steps (a refresh putting the
  /// user back where they were).
  class Pause {
   public:
    explicit Pause(NavigationHistory& history) : history(history) { ++history.paused; }
    ~Pause() { --history.paused; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    NavigationHistory& history;
  };

 Q_SIGNALS:
  /// The steps or the position changed.
  void changed();

 private:
  // A node of the user's tree, or a "K others" group of one (which the
  // view shows in place of some of its children). Groups may nest: a group
  // is told from the others of its owner by its first member and its size,
  // which outlive the ids a regrouping or a refresh gives the groups.
  struct Step {
    NodePath path;
    bool group = false;
    NodePath firstMember;     // a group's: the first node it holds
    std::size_t members = 0;  // a group's: how many it holds
    bool operator==(const Step& other) const {
      return path == other.path && group == other.group && firstMember == other.firstMember &&
             members == other.members;
    }
  };

  void record();
  bool go(std::size_t to);
  /// The step the view is at now (an empty path when there is none).
  Step here() const;
  /// The node of the tree shown now that a step names (invalid for none).
  node resolve(const Step& step) const;
  /// The group of owner that a group step names: the one holding the same
  /// first member and as many nodes, else the smallest holding that member
  /// and at least as many, else owner's outermost group.
  node resolveGroup(const Step& step, node owner) const;

  const Viewer& viewer;
  std::vector<Step> steps;
  std::size_t position = 0;
  int paused = 0;
};

}  // namespace vornis
