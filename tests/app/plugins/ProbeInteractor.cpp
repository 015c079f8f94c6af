// A test interactor plugin for the viewer's tests: compatible with "Coravel",
// priority 5 (above the navigator's 0), it reports on standard output every
// mouse event that reaches it, with the buttons, the modifiers and the label
// of the node under the pointer, so a test sees exactly what a script sent.
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <vornis/PluginFactory.h>
#include <vornis/PluginLister.h>
#include <vornis/SelectedEntity.h>
#include <vornis/StringProperty.h>
#include <vornis/View.h>
#include <QMouseEvent>
#include <QWheelEvent>
#include <iostream>

namespace {

// Letters are added in the fixed order L, R, M, so left and middle held together give "LM"
// whichever was pressed first. With none of the three the text is "-", which keeps the field from
// being empty and the later fields in place.
std::string buttonsText(Qt::MouseButtons buttons) {
  std::string text;
  if (buttons & Qt::LeftButton) text += "L";
  if (buttons & Qt::RightButton) text += "R";
  if (buttons & Qt::MiddleButton) text += "M";
  return text.empty() ? "-" : text;
}

// Works like buttonsText, in the order C, S, A: Ctrl with Alt gives "CA", and no listed modifier
// gives "-".
std::string modifiersText(Qt::KeyboardModifiers modifiers) {
  std::string text;
  if (modifiers & Qt::ControlModifier) text += "C";
  if (modifiers & Qt::ShiftModifier) text += "S";
  if (modifiers & Qt::AltModifier) text += "A";
  return text.empty() ? "-" : text;
}

class ProbeComponent : public vornis::GLInteractorComponent {
 public:
  // Without mouse tracking Qt sends move events only while a button is held, so plain hovering
  // would go unreported.
  void viewChanged(vornis::View* view) override {
    if (auto* main = dynamic_cast<vornis::GlMainView*>(view))
      main->getGlMainWidget()->setMouseTracking(true);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = dynamic_cast<vornis::GlMainWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const char* kind = event->type() == QEvent::MouseMove          ? "move"
                           : event->type() == QEvent::MouseButtonPress ? "press"
                                                                       : "release";
        // button() is the button that caused the event and buttons() those held after it:
        // releasing the left button alone prints "L -", and a move prints "-" first. The label
        // comes last because it may contain spaces. std::endl flushes, so a process reading the
        // output gets the line at once.
        std::cout << "probe " << kind << ' ' << mouse->x() << ' ' << mouse->y() << ' '
                  << buttonsText(mouse->button()) << ' ' << buttonsText(mouse->buttons()) << ' '
                  << modifiersText(mouse->modifiers()) << ' ' << pickedLabel(widget, mouse->pos())
                  << std::endl;
        // Returning false lets the event go on to its other receivers; the probe only watches.
        return false;
      }
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // angleDelta() is in eighths of a degree, so a common wheel notch of 15 degrees prints 120
        // or -120.
        std::cout << "probe wheel " << wheel->position().x() << ' ' << wheel->position().y() << ' '
                  << wheel->angleDelta().y() << std::endl;
        return false;
      }
      default:
        return false;
    }
  }

 private:
  std::string pickedLabel(vornis::GlMainWidget* widget, const QPoint& at) const {
    vornis::SelectedEntity picked;
    vornis::Graph* graph = view() ? view()->graph() : nullptr;
    if (!graph || !widget->pickNodesEdges(at.x(), at.y(), picked, nullptr, true, false))
      return "<none>";
    auto* labels =
        dynamic_cast<vornis::StringProperty*>(graph->getProperty(vornis::names::VIEW_LABEL));
    // "<?>" means that a node was picked but the label property is not a StringProperty.
    return labels ? "<" + labels->getNodeValue(picked.getNode()) + ">" : "<?>";
  }
};

class ProbeInteractor : public vornis::GLInteractorComposite {
 public:
  ProbeInteractor() : GLInteractorComposite(QIcon(), "Probe") {}
  bool isCompatible(const std::string& viewName) const override {
    return viewName == vornis::names::CORAVEL_VIEW;
  }
  unsigned int priority() const override { return 5; }
  void construct() override {
    push_back(new vornis::MousePanNZoomNavigator());
    push_back(new ProbeComponent());
  }
  VORNIS_PLUGIN_INFORMATION("ProbeInteractor", "Test", "Vornis tests", "01/01/2024",
                            "Reports mouse events", "2.1")
};

}  // namespace

VORNIS_REGISTER_PLUGIN(ProbeInteractor)
