/*
 * Runs a script of one command per line against the viewer, as a person at the mouse and keyboard
 * would. runStream() reads the lines, runLine() splits each and finds its command in the table,
 * and the command's method sends events to the view, asks the navigator directly or prints JSON.
 * The pointer's position and the held buttons persist between commands and change only in
 * sendMouse(), so a command's effect depends on those before it. The first command that fails ends
 * the script, with the script's name and the line number in front of its message.
 */
#include "ScriptRunner.h"

#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/SelectedEntity.h>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "NavigationHistory.h"
#include "Snapshot.h"
#include "TreeIndex.h"
#include "Viewer.h"
#include "ViewerActions.h"
#include "ViewerState.h"

namespace vornis {
namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Gives a line in two forms: the words, for commands with separate arguments, and rest, for a
// label or file name with blanks inside. "hover Big  Sales " has the words hover, Big and Sales,
// and the rest "Big  Sales" with both inner blanks kept.
ScriptRunner::Line splitLine(const std::string& text) {
  ScriptRunner::Line line;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) line.words.push_back(word);
  if (!line.words.empty()) {
    const std::string whole = trimmed(text);
    line.rest = trimmed(whole.substr(line.words[0].size()));
  }
  return line;
}

bool parseInteger(const std::string& text, long min, long max, long& value) {
  // strtol sets errno on overflow but does not clear it, so an older error would otherwise refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  // The end must be the terminator, which refuses "12px". An empty text also stops at its
  // terminator, hence the separate test. value is written even when the answer is false, so
  // callers use it only after success.
  return !text.empty() && *end == '\0' && errno == 0 && value >= min && value <= max;
}

// "X Y" as whole numbers of pixels in a range no event can overflow.
bool parsePoint(const ScriptRunner::Line& line, QPoint& point, std::string& error) {
  long x = 0, y = 0;
  const long limit = ScriptRunner::MAX_COORDINATE;
  // More words than three are accepted here, because press and release have theirs after the
  // point; move and wheel check their own number of words.
  if (line.words.size() < 3 || !parseInteger(line.words[1], -limit, limit, x) ||
      !parseInteger(line.words[2], -limit, limit, y)) {
    error = line.words[0] + " expects X Y, whole numbers from -" + std::to_string(limit) + " to " +
            std::to_string(limit);
    return false;
  }
  point = QPoint(static_cast<int>(x), static_cast<int>(y));
  return true;
}

std::string quoted(const std::string& label) {
  return "\"" + label + "\"";
}

bool noArguments(const ScriptRunner::Line& line, std::string& error) {
  if (line.words.size() == 1) return true;
  error = line.words[0] + " takes no argument";
  return false;
}

// Reads one line of at most limit bytes (without its '\n'). False at the end
// of the input; tooLong when the line goes on past the limit.
bool readLine(std::istream& in, std::string& line, size_t limit, bool& tooLong) {
  line.clear();
  tooLong = false;
  // Reading byte by byte from the buffer lets the limit apply while the line grows, so an input
  // without line ends cannot fill the memory.
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    // Kept as an int, so that the end of the input stays distinct from every byte value.
    const int c = buffer->sbumpc();
    // A last line without '\n' is still delivered; the next call then finds nothing and returns
    // false.
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') return true;
    // Tested after the line end, so a line of exactly limit bytes passes and one more byte is too
    // long. The rest of such a line stays unread, which is fine only because the caller gives up
    // there.
    if (line.size() == limit) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// The table is built at the first call and is the one place that ties a command's name to its
// method: runLine() takes the first row with the name and calls its last field. The other fields
// are its arguments and its help text.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
  static const std::vector<Command> table = {
      {"move", "X Y", "move the mouse to (X, Y), with the buttons currently held",
       &ScriptRunner::move},
      {"press", "X Y [left|right|middle|back|forward] [ctrl] [shift] [alt]",
       "move there and press a button (default left) with those modifiers", &ScriptRunner::press},
      {"release", "X Y [left|right|middle|back|forward] [ctrl] [shift] [alt]", "release it",
       &ScriptRunner::release},
      {"wheel", "X Y DELTA", "turn the wheel at (X, Y); 120 is one notch away from the user",
       &ScriptRunner::wheel},
      {"hover", "LABEL",
       "move onto the node labelled LABEL (the rest of the line): a child of the central node, "
       "else the central node or an ancestor, else the first in node order",
       &ScriptRunner::hover},
      {"click", "LABEL", "hover LABEL, then press and release the left button",
       &ScriptRunner::click},
      {"climb", "", "control+left press and release at the mouse's position", &ScriptRunner::climb},
      {"goto", "PATH",
       "re-centre on the node of PATH (labels from the root joined by \"/\") directly, with one "
       "flight, as a click on it would",
       &ScriptRunner::goTo},
      {"back", "", "re-centre on the previous step of the history (as Alt+Left)",
       &ScriptRunner::back},
      {"forward", "", "re-centre on the next step of the history (as Alt+Right)",
       &ScriptRunner::forward},
      {"key", "KEYS",
       "press and release each key of KEYS in turn, as the keyboard would (Tab, Shift+Tab, "
       "Return, Alt+Left, Ctrl+F, F5, a; blanks between keys)",
       &ScriptRunner::key},
      {"resize", "W H", "resize the view", &ScriptRunner::resize},
      {"wait", "MS", "process events for MS milliseconds, so that animations progress",
       &ScriptRunner::wait},
      {"snapshot", "FILE.png|FILE.jpg",
       "save the view as PNG or JPEG, as FILE's extension (.png, .jpg, .jpeg) says",
       &ScriptRunner::snapshot},
      {"state", "", "print the view's state as one JSON line", &ScriptRunner::state},
      {"where", "LABEL|PATH",
       "print where the node is as one JSON line: its path, its world coordinates in "
       "\"viewLayout\", its widget pixels and whether they are in the view (a PATH when it holds "
       "\"/\", else a LABEL resolved as hover does)",
       &ScriptRunner::where},
  };
  return table;
}

ScriptRunner::ScriptRunner(Viewer& viewer, std::ostream& out) : viewer(viewer), out(out) {}

bool ScriptRunner::runFile(const std::string& path, std::string& error) {
  if (path == "-") return runStream(std::cin, "<stdin>", error);
  // On Linux a folder can be opened as a file and fail only when read, so it is refused by name
  // beforehand.
  if (QFileInfo(QString::fromStdString(path)).isDir()) {
    error = path + ": is a folder, not a script";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  return runStream(file, path, error);
}

bool ScriptRunner::runStream(std::istream& in, const std::string& name, std::string& error) {
  std::string line;
  bool tooLong = false;
  // Blank lines and comments are counted too, so the number in a message is the one an editor
  // shows.
  for (unsigned number = 1; readLine(in, line, MAX_LINE_BYTES, tooLong); ++number) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    if (tooLong) {
      error =
          where + "line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes (not a script)";
      return false;
    }
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    std::string message;
    if (!runLine(line, message)) {
      error = where + message;
      return false;
    }
  }
  if (in.bad()) {
    error = name + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ScriptRunner::runLine(const std::string& text, std::string& error) {
  const Line line = splitLine(text);
  // The test for no words has to come first: only then is there a first word, and it has at least
  // one character.
  if (line.words.empty() || line.words[0][0] == '#') return true;
  for (const Command& command : commands()) {
    if (line.words[0] != command.name) continue;
    if (!(this->*command.run)(line, error)) return false;
    // Lets the events that the command queued run before the next line, so that the next command
    // meets their effects. A failed command skips this, as the script ends there.
    QCoreApplication::processEvents();
    return true;
  }
  error = "unknown command \"" + line.words[0] + "\"";
  return false;
}

bool ScriptRunner::move(const Line& line, std::string& error) {
  QPoint point;
  if (!parsePoint(line, point, error)) return false;
  if (line.words.size() != 3) {
    error = "move expects X Y only";
    return false;
  }
  // A move changes no button, hence NoButton; sendMouse() adds the held ones, so a move between
  // press and release is a drag.
  sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
  return true;
}

bool ScriptRunner::press(const Line& line, std::string& error) {
  return button(line, true, error);
}

bool ScriptRunner::release(const Line& line, std::string& error) {
  return button(line, false, error);
}

bool ScriptRunner::button(const Line& line, bool pressing, std::string& error) {
  QPoint point;
  if (!parsePoint(line, point, error)) return false;
  // The words after the point may come in any order. Modifiers add up, while of several buttons
  // the last one counts: "press 10 20 left right ctrl shift" presses the right button with both
  // modifiers.
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  for (size_t i = 3; i < line.words.size(); ++i) {
    const std::string& word = line.words[i];
    if (word == "left")
      button = Qt::LeftButton;
    else if (word == "right")
      button = Qt::RightButton;
    else if (word == "middle")
      button = Qt::MiddleButton;
    else if (word == "back")
      button = Qt::BackButton;
    else if (word == "forward")
      button = Qt::ForwardButton;
    else if (word == "ctrl")
      modifiers |= Qt::ControlModifier;
    else if (word == "shift")
      modifiers |= Qt::ShiftModifier;
    else if (word == "alt")
      modifiers |= Qt::AltModifier;
    else {
      error = "unknown " + line.words[0] + " argument \"" + word +
              "\" (expected left, right, middle, back, forward, ctrl, shift or alt)";
      return false;
    }
  }
  // A person's mouse moves to the point before pressing or releasing there.
  if (point != mouse) sendMouse(QEvent::MouseMove, point, Qt::NoButton, modifiers);
  // The modifiers belong to this event alone and are not remembered, unlike the button: a release
  // that needs Ctrl has to name it again.
  sendMouse(pressing ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, point, button,
            modifiers);
  return true;
}

bool ScriptRunner::wheel(const Line& line, std::string& error) {
  QPoint point;
  long delta = 0;
  // The number of words is checked first, so line.words[3] exists. The message below replaces
  // whatever parsePoint() wrote, giving one text for each way the line can be wrong.
  if (line.words.size() != 4 || !parsePoint(line, point, error) ||
      !parseInteger(line.words[3], -1000000, 1000000, delta)) {
    error = "wheel expects X Y DELTA (whole numbers from -1000000 to 1000000)";
    return false;
  }
  if (point != mouse) sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
  QWidget* widget = viewer.widget();
  // The turn goes in as a vertical angle with no pixel delta, as from a plain mouse wheel. The
  // held buttons are passed on but not changed, so sendMouse() is not needed.
  QWheelEvent event(QPointF(point), QPointF(widget->mapToGlobal(point)), QPoint(),
                    QPoint(0, static_cast<int>(delta)), held, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(widget, &event);
  return true;
}

bool ScriptRunner::hover(const Line& line, std::string& error) {
  const node n = resolve(line.rest, error);
  // When resolve() finds nothing its message stands, because hoverNode() is then not called.
  return n.isValid() && hoverNode(n, error);
}

bool ScriptRunner::click(const Line& line, std::string& error) {
  const node n = resolve(line.rest, error);
  return n.isValid() && clickNode(n, error);
}

bool ScriptRunner::climb(const Line& line, std::string& error) {
  if (!noArguments(line, error)) return false;
  climbOnce();
  return true;
}

bool ScriptRunner::goTo(const Line& line, std::string& error) {
  if (line.rest.empty()) {
    error = "goto expects a PATH (labels from the root joined by \"/\")";
    return false;
  }
  // As --goto takes it: labels from the root, or a path on disk of a folder shown.
  std::string why;
  const node target = ViewerActions::find(viewer, line.rest, why);
  if (!target.isValid()) {
    error = "no node at \"" + line.rest + "\": " + why;
    return false;
  }
  return walkTo(target, error);
}

// {"path":[...],"world":[x,y],"widget":[x,y],"visible":bool}: the layout's
// position and the pixel the one world-to-widget mapping gives it (null
// when it has none).
bool ScriptRunner::where(const Line& line, std::string& error) {
  if (line.rest.empty()) {
    error = "where expects a LABEL or a PATH (labels from the root joined by \"/\")";
    return false;
  }
  node target;
  // A "/" decides how the text is read, so a label that contains one is taken for a path.
  if (line.rest.find('/') != std::string::npos) {
    std::string why;
    target = ViewerActions::find(viewer, line.rest, why);
    if (!target.isValid()) {
      error = "no node at \"" + line.rest + "\": " + why;
      return false;
    }
  } else {
    target = resolve(line.rest, error);
    if (!target.isValid()) return false;
  }
  GlMainWidget* widget = viewer.widget();
  auto* layout =
      dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
  if (!layout) {
    error = quoted(viewer.shownTree().label(target)) + " has no place (nothing is laid out)";
    return false;
  }
  const Coord world = layout->getNodeValue(target);
  QPoint point;
  // False when the mapping has no pixel for the position; point is then not used.
  const bool mapped = widget->worldToWidget(world, point);
  // "widget" starts as null and is filled in below only when there is a pixel. A node at (-5, 40)
  // is mapped but outside the view: it prints "widget":[-5,40] and "visible":false.
  nlohmann::ordered_json out = {{"path", viewer.tree().pathLabels(target)},
                                {"world", {world.x, world.y}},
                                {"widget", nullptr},
                                {"visible", mapped && widget->rect().contains(point)}};
  if (mapped) out["widget"] = {point.x(), point.y()};
  // The member needs this-> because the JSON object hides it. An indent of -1 keeps the output on
  // one line, and the replace handler writes a substitute character for bytes that are not UTF-8,
  // where the default would throw.
  this->out << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  return true;
}

bool ScriptRunner::back(const Line& line, std::string& error) {
  if (!noArguments(line, error)) return false;
  return historyStep(false, error);
}

bool ScriptRunner::forward(const Line& line, std::string& error) {
  if (!noArguments(line, error)) return false;
  return historyStep(true, error);
}

bool ScriptRunner::historyStep(bool ahead, std::string& error) {
  NavigationHistory& history = viewer.history();
  // Asked before stepping, so that the end of the history and a navigator that refuses the step
  // give different messages.
  if (ahead ? !history.canGoForward() : !history.canGoBack()) {
    error = ahead ? "no later step in the history" : "no earlier step in the history";
    return false;
  }
  if (ahead ? history.forward() : history.back()) return true;
  error = "the navigator did not re-centre on the history's step";
  return false;
}

bool ScriptRunner::key(const Line& line, std::string& error) {
  if (line.words.size() < 2) {
    error = "key expects KEYS (for instance Tab, Shift+Tab, Return, Alt+Left, Ctrl+F)";
    return false;
  }
  // The keys are all parsed before the first is sent, so a misspelt one leaves the viewer
  // untouched.
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  for (size_t i = 1; i < line.words.size(); ++i) {
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(line.words[i]), QKeySequence::PortableText);
    // A QKeySequence can hold several combinations separated by commas; "Ctrl+K,Ctrl+C" has two
    // and becomes 0, which is refused below. Each word has to be one combination.
    const int combination = sequence.count() == 1 ? sequence[0] : 0;
    // The key and its modifiers share one integer: for Ctrl+F this leaves Key_F, and the mask
    // further down keeps ControlModifier.
    const int code = combination & ~int(Qt::KeyboardModifierMask);
    if (code == 0 || code == Qt::Key_unknown) {
      error = "unknown key \"" + line.words[i] +
              "\" (keys are named as Tab, Shift+Tab, Return, "
              "Alt+Left, Ctrl+F, F5, a)";
      return false;
    }
    keys.emplace_back(static_cast<Qt::Key>(code),
                      Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask)));
  }
  // The target is looked up again for each key, because the one before may have moved the focus:
  // after Ctrl+F, the letters that follow belong to the search field.
  for (const auto& [code, modifiers] : keys) {
    // Where a person's key goes: an open pop-up (the search's list), the
    // widget with the focus in the viewer's window (the search field after
    // Ctrl+F), else the view.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    // A pop-up is a window of its own and keeps the key through isWindow(). A focused field inside
    // some other window does not, and the key goes to the view instead.
    if (!target || (target->window() != viewer.widget()->window() && !target->isWindow()))
      target = viewer.widget();
    pressKey(target, code, modifiers);
    // Focus changes and pop-ups that the key queued have to happen before the next key looks for
    // its target.
    QCoreApplication::processEvents();
  }
  return true;
}

void ScriptRunner::pressKey(QWidget* target, Qt::Key code, Qt::KeyboardModifiers modifiers) {
  // The text a keyboard gives with the key: a printable character unless
  // Ctrl or Alt is held (letters in capitals with Shift).
  QString text;
  // In this range Qt's key codes equal the ASCII codes, with letters in capitals, so the code can
  // serve as the character.
  const bool printable = code >= Qt::Key_Space && code <= Qt::Key_AsciiTilde;
  if (printable && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QChar character(static_cast<ushort>(code));
    // Key_A has the code 65, "A"; without Shift it is lowered to "a", the text a person would have
    // typed.
    text = modifiers & Qt::ShiftModifier ? QString(character) : QString(character).toLower();
  } else if (code == Qt::Key_Return || code == Qt::Key_Enter) {
    text = QStringLiteral("\r");
  } else if (code == Qt::Key_Tab && modifiers == Qt::NoModifier) {
    text = QStringLiteral("\t");
  }
  // Shortcuts first, then the widget, as for a key from the window system.
  QTest::sendKeyEvent(QTest::Click, target, code, text, modifiers);
}

bool ScriptRunner::resize(const Line& line, std::string& error) {
  long width = 0, height = 0;
  if (line.words.size() != 3 || !parseInteger(line.words[1], 1, 16384, width) ||
      !parseInteger(line.words[2], 1, 16384, height)) {
    error = "resize expects W H (1 to 16384)";
    return false;
  }
  QWidget* widget = viewer.widget();
  // The size asked for is the view's, not the window's.
  const QSize wanted(static_cast<int>(width), static_cast<int>(height));
  QWidget* window = widget->window();
  // The window changes by the difference, which keeps the room its other parts take. With a window
  // of 1000 x 700 and a view of 800 x 600, "resize 900 650" makes the window 1100 x 750.
  if (window != widget) window->resize(window->size() + wanted - widget->size());
  widget->resize(wanted);
  QCoreApplication::processEvents();
  return true;
}

bool ScriptRunner::wait(const Line& line, std::string& error) {
  long ms = 0;
  if (line.words.size() != 2 || !parseInteger(line.words[1], 0, 3600000, ms)) {
    error = "wait expects MS (0 to 3600000)";
    return false;
  }
  // A nested event loop keeps timers, painting and animations going for the given time, which a
  // plain sleep would block. With 0 the timer fires as soon as the loop handles it.
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
  loop.exec();
  return true;
}

bool ScriptRunner::snapshot(const Line& line, std::string& error) {
  if (line.rest.empty()) {
    error = "snapshot expects FILE.png or FILE.jpg";
    return false;
  }
  // The whole rest is the file name, so it may contain blanks.
  return Snapshot::save(viewer.widget(), line.rest, error);
}

bool ScriptRunner::state(const Line& line, std::string& error) {
  if (!noArguments(line, error)) return false;
  out << ViewerState::toJson(viewer) << std::endl;
  return true;
}

void ScriptRunner::climbOnce() {
  // Both events go to the last position of the pointer, so what is climbed from depends on the
  // commands before.
  sendMouse(QEvent::MouseButtonPress, mouse, Qt::LeftButton, Qt::ControlModifier);
  sendMouse(QEvent::MouseButtonRelease, mouse, Qt::LeftButton, Qt::ControlModifier);
}

// Moves the pointer to the node's position and then checks that the view agrees it is there.
// Another node may cover that pixel, and a click would then act on the wrong one. A node outside
// the view is an error; the view is not moved to reach it.
bool ScriptRunner::hoverNode(node n, std::string& error) {
  GlMainWidget* widget = viewer.widget();
  auto* layout =
      dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
  QPoint point;
  const std::string name = quoted(viewer.shownTree().label(n));
  // The layout is tested first, since the mapping needs the node's position from it. Either
  // failure gives the same message.
  if (!layout || !widget->worldToWidget(layout->getNodeValue(n), point)) {
    error = name + " has no place on screen (nothing is laid out)";
    return false;
  }
  if (!widget->rect().contains(point)) {
    error = name + " is outside the view (at " + std::to_string(point.x()) + ", " +
            std::to_string(point.y()) + ")";
    return false;
  }
  // sendEvent() delivers the move before it returns, so the navigation state read next already
  // reflects the new position.
  sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
  const node reached = nodeUnderPointer(n);
  if (reached == n) return true;
  // Names the node found in its place, or says there is none, so that the script's author can see
  // what covers the pixel.
  error = name + " is not reached: the pointer at (" + std::to_string(point.x()) + ", " +
          std::to_string(point.y()) + ") is on " +
          (reached.isValid() ? quoted(viewer.shownTree().label(reached)) + " instead" : "no node");
  return false;
}

// Expects the pointer to be on the spot already: both the navigator's hovered node and the pick at
// mouse depend on the last event sent. meant only selects which of the two is asked.
node ScriptRunner::nodeUnderPointer(node meant) const {
  const TreeIndex& tree = viewer.shownTree();
  const NavigationState& navigation = viewer.widget()->navigation();
  const node centre = navigation.centre();
  // A navigator reports what it highlights or outlines under the pointer,
  // a child or any other node of the view: what a press would re-centre
  // on (none over its depth bar, say). It never reports its centre.
  if (tree.contains(centre) && meant != centre) return navigation.hovered();
  // The centre, or the view without a navigator: the node drawn there.
  SelectedEntity picked;
  // Picks at the remembered pointer position; when nothing is drawn there, an invalid node is
  // returned.
  if (!viewer.widget()->pickNodesEdges(mouse.x(), mouse.y(), picked, nullptr, true, false))
    return node();
  return picked.getNode();
}

bool ScriptRunner::clickNode(node n, std::string& error) {
  // The press happens only once the pointer is known to be on n, so a covered node gives an error
  // instead of a click on its neighbour.
  if (!hoverNode(n, error)) return false;
  // hoverNode() left mouse at the node's pixel, so both events land there.
  sendMouse(QEvent::MouseButtonPress, mouse, Qt::LeftButton, Qt::NoModifier);
  sendMouse(QEvent::MouseButtonRelease, mouse, Qt::LeftButton, Qt::NoModifier);
  return true;
}

bool ScriptRunner::walkTo(node target, std::string& error) {
  // A node of the user's tree has the same id in the tree the view shows,
  // where groups may hold it.
  const TreeIndex& tree = viewer.shownTree();
  NavigationState& navigation = viewer.widget()->navigation();
  // Without a valid centre there is no navigator to ask, which deserves its own message rather
  // than a refusal below.
  if (!tree.contains(navigation.centre())) {
    error = "goto needs a navigating interactor (no central node)";
    return false;
  }
  // Straight onto the node, through the navigator's own re-centring: one
  // flight, whatever the pixels between here and there.
  if (navigation.requestCentre(target)) return true;
  // Read after the request, so the message tells where the navigator is now.
  const node centre = navigation.centre();
  error = "the navigator did not re-centre on " + quoted(tree.label(target)) +
          (tree.contains(centre) ? " (the centre is " + quoted(tree.label(centre)) + ")"
                                 : std::string(" (there is no centre)"));
  return false;
}

// Finds the node a label means, from the nearest outwards: a child of the centre, then the centre
// and its ancestors, then the whole shown tree. If "Sales" is both a child of the centre and a
// node elsewhere, the child wins. An invalid node is returned together with a message in error.
node ScriptRunner::resolve(const std::string& label, std::string& error) const {
  if (label.empty()) {
    error = "expects a LABEL";
    return node();
  }
  const TreeIndex& tree = viewer.shownTree();
  const node centre = viewer.widget()->navigation().centre();
  if (tree.contains(centre)) {
    node child;
    unsigned matches = 0;
    // The walk goes over all the children even after a match, because the count is needed to
    // detect an ambiguous label.
    forEach(viewer.shownGraph()->getOutNodes(centre), [&](node n) {
      if (tree.label(n) != label) return;
      if (!child.isValid()) child = n;
      ++matches;
    });
    // Two children with the same label are equally near, so the script is stopped rather than one
    // of them chosen silently.
    if (matches > 1) {
      error = std::to_string(matches) + " children of the central node \"" + tree.label(centre) +
              "\" are labelled \"" + label + "\"";
      return node();
    }
    if (child.isValid()) return child;
    // Starts at the centre itself and goes up until parent() gives an invalid node; of several
    // ancestors with the label, the nearest is taken.
    for (node at = centre; at.isValid(); at = tree.parent(at))
      if (tree.label(at) == label) return at;
  }
  // Here a repeated label is no error: the first node in the graph's order is taken, and the
  // search stops there.
  node first;
  Iterator<node>* nodes = viewer.shownGraph()->getNodes();
  while (nodes->hasNext() && !first.isValid()) {
    const node n = nodes->next();
    if (tree.label(n) == label) first = n;
  }
  // The iterator belongs to the caller and is deleted whether or not the loop reached its end.
  delete nodes;
  if (!first.isValid()) error = "no node labelled \"" + label + "\"";
  return first;
}

// The one way mouse events reach the view, and the only place that changes mouse and held. Sending
// one by another route would leave both out of step with what the widget has seen.
void ScriptRunner::sendMouse(int type, const QPoint& point, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
  // Qt expects the state after the event: a press includes its own button and a release leaves it
  // out. With left held, pressing right gives left and right; releasing left then leaves right.
  Qt::MouseButtons buttons = held;
  if (type == QEvent::MouseButtonPress) buttons |= button;
  if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
  QWidget* widget = viewer.widget();
  // The event carries the same point three times: in the view, in its window and on the screen.
  const QPointF inWindow = widget->mapTo(widget->window(), point);
  const QPointF global = widget->mapToGlobal(point);
  QMouseEvent event(static_cast<QEvent::Type>(type), QPointF(point), inWindow, global, button,
                    buttons, modifiers);
  // Both are recorded before the delivery, so code that runs during the event already finds the
  // new state.
  mouse = point;
  held = buttons;
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace vornis
