#pragma once
#include <QPointF>
#include <Qt>
#include <ostream>
#include <string>
#include <vector>

namespace vornis {

class Viewer;

/// Runs a viewer script: one command per line, each turned into the events
/// a person's mouse would send to the view's widget (see README.md for the
/// language). Events go through QCoreApplication::sendEvent, so the
/// interactor's event filters and Qt's mouse-tracking rules apply as for
/// real input; pending events are processed after each command.
///
/// The runner remembers the mouse position and the buttons held, so a
/// `move` after a `press` is a drag.
class ScriptRunner {
 public:
  /// `state` lines go to out.
  ScriptRunner(Viewer& viewer, std::ostream& out);

  /// Runs the lines of the file at path. False on the first failing line,
  /// with "PATH:LINE: message" in error (or "PATH: ..." when it cannot be read).
  bool runFile(const std::string& path, std::string& error);
  /// Runs one line; blank lines and '#' comments do nothing. False with a
  /// message (without position) when the line fails.
  bool runLine(const std::string& line, std::string& error);

 private:
  bool mouseCommand(const std::string& command, const std::vector<std::string>& words,
                    std::string& error);
  bool wheel(const std::vector<std::string>& words, std::string& error);
  bool hover(const std::string& label, std::string& error);
  bool click(const std::string& label, std::string& error);
  void climb();
  bool resize(const std::vector<std::string>& words, std::string& error);
  bool wait(const std::vector<std::string>& words, std::string& error);
  bool snapshot(const std::string& file, std::string& error);

  /// Sends one mouse event at point; a press adds button to the buttons
  /// held, a release takes it away, a move keeps them.
  void sendMouse(int type, const QPointF& point, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers);
  /// The widget position of the first node, in node order, whose
  /// "viewLabel" is label, projected with the camera of the layer "Main".
  bool nodeCentre(const std::string& label, QPointF& point, std::string& error) const;

  Viewer& viewer;
  std::ostream& out;
  QPointF mouse{0, 0};
  Qt::MouseButtons held = Qt::NoButton;
};

}  // namespace vornis
