#pragma once
#include <vornis/Node.h>
#include <QObject>
#include <string>
#include <vector>

namespace vornis {

/// Where the user is in the graph a widget shows, as a navigating
/// interactor reports it: the node the view is centred on and the node
/// under the pointer (invalid for none). The host shows them (window title,
/// status bar, tooltip, scripts); interactors that do not navigate leave
/// them invalid. Owned by the widget; the change signals fire only on a
/// change.
///
/// It also carries the host's requests to the navigating interactor:
/// re-centre on a node, highlight a node. A request is a signal that the
/// interactor serves at once (a direct connection) exactly as it serves a
/// click or a hover on that node: the same rebuild, flight, report and
/// state. So everything that moves the user by node (a path typed in, a
/// search result, history, a list of children) goes through the one road a
/// click takes, never through a pointer event at a computed place. With no
/// navigating interactor nobody listens and nothing happens.
class NavigationState : public QObject {
  Q_OBJECT
 public:
  explicit NavigationState(QObject* parent = nullptr) : QObject(parent) {}

  node centre() const { return centreNode; }
  node hovered() const { return hoveredNode; }

  /// Reported by the navigating interactor.
  void setCentre(node n);
  void setHovered(node n);
  /// Both invalid (the interactor let go of the view).
  void clear();

  /// Asks the navigating interactor to re-centre on n. Returns when the
  /// request has been served (after the flight, which runs a nested event
  /// loop); true when the interactor took it and n is the centre now.
  /// Refused (false, nothing changes) by a non-navigating interactor, for a
  /// node the interactor's graph does not hold, or while a flight runs.
  /// Re-centring on the current centre flies onto it again.
  bool requestCentre(node n);
  /// Asks the navigating interactor to highlight n as the pointer would
  /// (a child of the centre: the same border, hovered() and status); an
  /// invalid n takes the highlight away as moving off the children does.
  /// True when n is then what hovered() reports (invalid included). Cost:
  /// one recolouring of the neighbourhood and one overlay redraw.
  bool requestHighlight(node n);
  /// Called by the interactor while it serves a request, to say that it
  /// took it: a request nobody takes is refused.
  void acceptRequest() { served = true; }

  /// Short notes the host asks a navigator to show per level of the tree
  /// (index 0: the root's level), for the levels below the centre: how many
  /// search matches each holds, say. Empty strings and missing levels show
  /// nothing. The interactor reads them when it draws; the host redraws.
  void setLevelNotes(std::vector<std::string> notes);
  const std::vector<std::string>& levelNotes() const { return notes; }

 Q_SIGNALS:
  void centreChanged();
  void hoveredChanged();
  /// Carries requestCentre / requestHighlight to the interactor; connect
  /// directly, since the caller reads the outcome when the emit returns.
  void centreRequested(vornis::node n);
  void highlightRequested(vornis::node n);
  void levelNotesChanged();

 private:
  node centreNode;
  node hoveredNode;
  bool served = false;  // set by acceptRequest() while a request is served
  std::vector<std::string> notes;
};

}  // namespace vornis
