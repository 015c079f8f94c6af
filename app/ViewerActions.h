#pragma once
#include <vornis/Node.h>
#include <string>

namespace vornis {

class Viewer;

/// What the viewer's keys, menus and scripts do to where the user is,
/// written once for all of them. Every re-centring goes through the
/// navigator's own (NavigationState::requestCentre): one flight, one step
/// of the history; false when no navigator takes it.
class ViewerActions {
 public:
  /// The parent of the centre.
  static bool up(Viewer& viewer);
  /// The root.
  static bool home(Viewer& viewer);
  /// The node the user points at: the hovered one, else the centre
  /// (invalid without a navigator).
  static node pointedAt(const Viewer& viewer);
  /// n's path as a person pastes it: for a folder, its path in the file
  /// system; for other inputs, the labels from the root joined by "/".
  static std::string pathText(const Viewer& viewer, node n);
  /// The node a path names: labels from the root joined by "/" (as
  /// `goto` takes them), or for a folder also a path in the file system,
  /// absolute or relative to the current folder, inside the folder shown.
  /// Invalid with a message naming the first part not found.
  static node find(const Viewer& viewer, const std::string& path, std::string& error);
  /// Whether what is shown is a folder of the file system (its nodes are
  /// files and folders that can be opened).
  static bool showsFolder(const Viewer& viewer);
  /// Puts pathText / the label of pointedAt() on the clipboard (and on the
  /// X selection). False when nothing is pointed at.
  static bool copyPath(const Viewer& viewer);
  static bool copyName(const Viewer& viewer);
};

}  // namespace vornis
