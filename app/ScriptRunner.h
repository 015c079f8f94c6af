#pragma once
#include <vornis/Node.h>
#include <QPoint>
#include <QWidget>
#include <Qt>
#include <istream>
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
/// `move` after a `press` is a drag. Labels are resolved where a person
/// would look for them: among the children of the central node first.
class ScriptRunner {
 public:
  /// One line of a script, split: words[0] is the command; rest is what
  /// follows it with inner blanks kept (labels may hold blanks).
  struct Line {
    std::vector<std::string> words;
    std::string rest;
  };
  /// One command of the language: how usage() and the README show it, and
  /// what runs it.
  struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    bool (ScriptRunner::*run)(const Line& line, std::string& error);
  };
  /// Every command, in the order the help lists them.
  static const std::vector<Command>& commands();
  /// The longest line a script may have (a longer one is not a script).
  static constexpr size_t MAX_LINE_BYTES = 1 << 20;
  /// The largest coordinate a script may name, either way.
  static constexpr long MAX_COORDINATE = 1000000;

  /// `state` lines go to out.
  ScriptRunner(Viewer& viewer, std::ostream& out);

  /// Presses and releases code with modifiers on target as a keyboard
  /// would: the modifier keys around it, the character it types, and the
  /// window's shortcuts tried first. Blocks while what the key starts runs
  /// (a flight).
  static void pressKey(QWidget* target, Qt::Key code, Qt::KeyboardModifiers modifiers);

  /// Runs the lines of the file at path ("-": standard input, line by line
  /// as they arrive). False on the first failing line, with
  /// "PATH:LINE: message" in error, or "PATH: reason" when it cannot be read.
  bool runFile(const std::string& path, std::string& error);
  /// Runs the lines of in, named name in messages.
  bool runStream(std::istream& in, const std::string& name, std::string& error);
  /// Runs one line; blank lines and '#' comments do nothing. False with a
  /// message (without position) when the line fails.
  bool runLine(const std::string& line, std::string& error);
  /// Re-centres on target directly (NavigationState::requestCentre), with
  /// the one flight a click on it makes. False with a message when the
  /// interactor does not navigate or does not arrive.
  bool walkTo(node target, std::string& error);

 private:
  bool move(const Line& line, std::string& error);
  bool press(const Line& line, std::string& error);
  bool release(const Line& line, std::string& error);
  bool wheel(const Line& line, std::string& error);
  bool hover(const Line& line, std::string& error);
  bool click(const Line& line, std::string& error);
  bool climb(const Line& line, std::string& error);
  bool goTo(const Line& line, std::string& error);
  bool back(const Line& line, std::string& error);
  bool forward(const Line& line, std::string& error);
  bool key(const Line& line, std::string& error);
  bool resize(const Line& line, std::string& error);
  bool wait(const Line& line, std::string& error);
  bool snapshot(const Line& line, std::string& error);
  bool state(const Line& line, std::string& error);
  bool where(const Line& line, std::string& error);

  bool button(const Line& line, bool pressing, std::string& error);
  bool historyStep(bool ahead, std::string& error);
  void climbOnce();
  /// Moves onto n (it must be on screen), then presses and releases the left button.
  bool clickNode(node n, std::string& error);
  /// Moves the pointer onto n's place. False, saying which node the pointer
  /// reached instead, when that is not n: a click there would act elsewhere.
  bool hoverNode(node n, std::string& error);
  /// The node under the pointer now: for a child of the centre, the one the
  /// navigator reports hovered; else the topmost node the view draws there.
  node nodeUnderPointer(node meant) const;
  /// The node a label means here: a child of the central node, else the
  /// central node or one of its ancestors, else the first in node order.
  node resolve(const std::string& label, std::string& error) const;

  /// Sends one mouse event at point; a press adds button to the buttons
  /// held, a release takes it away, a move keeps them.
  void sendMouse(int type, const QPoint& point, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers);

  Viewer& viewer;
  std::ostream& out;
  QPoint mouse{0, 0};
  Qt::MouseButtons held = Qt::NoButton;
};

}  // namespace vornis
