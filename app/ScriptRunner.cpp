#include "ScriptRunner.h"

#include <vornis/Camera.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/StringProperty.h>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Snapshot.h"
#include "Viewer.h"
#include "ViewerState.h"

namespace vornis {
namespace {

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// What follows the command word, blanks inside kept.
std::string restOfLine(const std::string& line, const std::string& command) {
  const std::string text = trimmed(line);
  return trimmed(text.substr(command.size()));
}

bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const std::string& text, long min, long max, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= min && value <= max;
}

bool parsePoint(const std::vector<std::string>& words, QPointF& point, std::string& error) {
  double x = 0, y = 0;
  if (words.size() < 3 || !parseNumber(words[1], x) || !parseNumber(words[2], y)) {
    error = words[0] + " expects X Y";
    return false;
  }
  point = QPointF(x, y);
  return true;
}

}  // namespace

ScriptRunner::ScriptRunner(Viewer& viewer, std::ostream& out) : viewer(viewer), out(out) {}

bool ScriptRunner::runFile(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path + ": cannot read the script";
    return false;
  }
  std::string line;
  for (unsigned number = 1; std::getline(file, line); ++number) {
    std::string message;
    if (!runLine(line, message)) {
      error = path + ":" + std::to_string(number) + ": " + message;
      return false;
    }
  }
  return true;
}

bool ScriptRunner::runLine(const std::string& line, std::string& error) {
  const std::vector<std::string> words = splitWords(line);
  if (words.empty() || words[0][0] == '#') return true;
  const std::string& command = words[0];
  bool ok = true;
  if (command == "move" || command == "press" || command == "release") {
    ok = mouseCommand(command, words, error);
  } else if (command == "wheel") {
    ok = wheel(words, error);
  } else if (command == "hover") {
    ok = hover(restOfLine(line, command), error);
  } else if (command == "click") {
    ok = click(restOfLine(line, command), error);
  } else if (command == "climb" && words.size() == 1) {
    climb();
  } else if (command == "resize") {
    ok = resize(words, error);
  } else if (command == "wait") {
    ok = wait(words, error);
  } else if (command == "snapshot") {
    ok = snapshot(restOfLine(line, command), error);
  } else if (command == "state" && words.size() == 1) {
    out << ViewerState::toJson(viewer) << std::endl;
  } else if (command == "climb" || command == "state") {
    error = command + " takes no argument";
    ok = false;
  } else {
    error = "unknown command \"" + command + "\"";
    ok = false;
  }
  if (ok) QCoreApplication::processEvents();
  return ok;
}

bool ScriptRunner::mouseCommand(const std::string& command, const std::vector<std::string>& words,
                                std::string& error) {
  QPointF point;
  if (!parsePoint(words, point, error)) return false;
  if (command == "move") {
    if (words.size() != 3) {
      error = "move expects X Y only";
      return false;
    }
    sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
    return true;
  }
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "left")
      button = Qt::LeftButton;
    else if (word == "right")
      button = Qt::RightButton;
    else if (word == "middle")
      button = Qt::MiddleButton;
    else if (word == "ctrl")
      modifiers |= Qt::ControlModifier;
    else if (word == "shift")
      modifiers |= Qt::ShiftModifier;
    else if (word == "alt")
      modifiers |= Qt::AltModifier;
    else {
      error = "unknown " + command + " argument \"" + word +
              "\" (expected left, right, middle, ctrl, shift or alt)";
      return false;
    }
  }
  // A person's mouse moves to the point before pressing or releasing there.
  if (point != mouse) sendMouse(QEvent::MouseMove, point, Qt::NoButton, modifiers);
  sendMouse(command == "press" ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, point,
            button, modifiers);
  return true;
}

bool ScriptRunner::wheel(const std::vector<std::string>& words, std::string& error) {
  QPointF point;
  long delta = 0;
  if (words.size() != 4 || !parsePoint(words, point, error) ||
      !parseInteger(words[3], -1000000, 1000000, delta)) {
    error = "wheel expects X Y DELTA";
    return false;
  }
  if (point != mouse) sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
  QWidget* widget = viewer.widget();
  QWheelEvent event(point, widget->mapToGlobal(point.toPoint()), QPoint(),
                    QPoint(0, static_cast<int>(delta)), held, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(widget, &event);
  return true;
}

bool ScriptRunner::hover(const std::string& label, std::string& error) {
  QPointF point;
  if (!nodeCentre(label, point, error)) return false;
  sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoModifier);
  return true;
}

bool ScriptRunner::click(const std::string& label, std::string& error) {
  if (!hover(label, error)) return false;
  sendMouse(QEvent::MouseButtonPress, mouse, Qt::LeftButton, Qt::NoModifier);
  sendMouse(QEvent::MouseButtonRelease, mouse, Qt::LeftButton, Qt::NoModifier);
  return true;
}

void ScriptRunner::climb() {
  sendMouse(QEvent::MouseButtonPress, mouse, Qt::LeftButton, Qt::ControlModifier);
  sendMouse(QEvent::MouseButtonRelease, mouse, Qt::LeftButton, Qt::ControlModifier);
}

bool ScriptRunner::resize(const std::vector<std::string>& words, std::string& error) {
  long width = 0, height = 0;
  if (words.size() != 3 || !parseInteger(words[1], 1, 16384, width) ||
      !parseInteger(words[2], 1, 16384, height)) {
    error = "resize expects W H (1 to 16384)";
    return false;
  }
  QWidget* widget = viewer.widget();
  const QSize wanted(static_cast<int>(width), static_cast<int>(height));
  QWidget* window = widget->window();
  if (window != widget) window->resize(window->size() + wanted - widget->size());
  widget->resize(wanted);
  QCoreApplication::processEvents();
  return true;
}

bool ScriptRunner::wait(const std::vector<std::string>& words, std::string& error) {
  long ms = 0;
  if (words.size() != 2 || !parseInteger(words[1], 0, 3600000, ms)) {
    error = "wait expects MS (0 to 3600000)";
    return false;
  }
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
  loop.exec();
  return true;
}

bool ScriptRunner::snapshot(const std::string& file, std::string& error) {
  if (file.empty()) {
    error = "snapshot expects FILE.png";
    return false;
  }
  const QImage image = Snapshot::opaqueFrame(viewer.widget());
  if (image.isNull()) {
    error = "cannot render the view (no OpenGL context)";
    return false;
  }
  if (!image.save(QString::fromStdString(file), "PNG")) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

void ScriptRunner::sendMouse(int type, const QPointF& point, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
  Qt::MouseButtons buttons = held;
  if (type == QEvent::MouseButtonPress) buttons |= button;
  if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
  QWidget* widget = viewer.widget();
  const QPointF inWindow = widget->mapTo(widget->window(), point.toPoint());
  const QPointF global = widget->mapToGlobal(point.toPoint());
  QMouseEvent event(static_cast<QEvent::Type>(type), point, inWindow, global, button, buttons,
                    modifiers);
  mouse = point;
  held = buttons;
  QCoreApplication::sendEvent(widget, &event);
}

bool ScriptRunner::nodeCentre(const std::string& label, QPointF& point, std::string& error) const {
  Graph* graph = viewer.graph();
  auto* labels = graph ? dynamic_cast<StringProperty*>(graph->getProperty("viewLabel")) : nullptr;
  auto* layout = graph ? dynamic_cast<LayoutProperty*>(graph->getProperty("viewLayout")) : nullptr;
  GlLayer* layer = viewer.widget()->getScene()->getLayer("Main");
  if (label.empty()) {
    error = "expects a LABEL";
    return false;
  }
  if (!labels || !layout || !layer) {
    error = "no node labelled \"" + label + "\" (nothing is laid out)";
    return false;
  }
  node found;
  Iterator<node>* nodes = graph->getNodes();
  while (nodes->hasNext() && !found.isValid()) {
    const node n = nodes->next();
    if (labels->getNodeValue(n) == label) found = n;
  }
  delete nodes;
  if (!found.isValid()) {
    error = "no node labelled \"" + label + "\"";
    return false;
  }
  // Window coordinates have y up from the bottom; script coordinates y down from the top.
  const Coord window = layer->getCamera().worldTo2DViewport(layout->getNodeValue(found));
  point = QPointF(std::round(window[0]), std::round(viewer.widget()->height() - window[1]));
  return true;
}

}  // namespace vornis
