/*
 * Turns key and mouse presses on the view's widget into calls on the viewer's history and actions.
 * The event filter first maps an event to one action, then runs it and consumes the event; other
 * events pass on untouched. Reading the input again goes to the handler if one is set, else it
 * runs here and reports on standard error.
 */
#include "ViewKeys.h"

#include <vornis/GlMainWidget.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <iostream>

#include "NavigationHistory.h"
#include "TreeRefresh.h"
#include "Viewer.h"
#include "ViewerActions.h"

namespace vornis {
namespace {

enum class Action { NONE, BACK, FORWARD, UP, HOME, COPY_PATH, COPY_NAME, REFRESH };

Action keyAction(const QKeyEvent& key) {
  // Some platforms flag arrow keys as keypad keys; with that flag left in, Alt+Left would fail the
  // exact comparison below.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const int code = key.key();
  if (code == Qt::Key_Back) return Action::BACK;
  if (code == Qt::Key_Forward) return Action::FORWARD;
  if (code == Qt::Key_F5 && modifiers == Qt::NoModifier) return Action::REFRESH;
  // Compared for equality, so Ctrl+Alt+Left matches nothing here and stays with the widget.
  if (modifiers == Qt::AltModifier) {
    if (code == Qt::Key_Left) return Action::BACK;
    if (code == Qt::Key_Right) return Action::FORWARD;
    if (code == Qt::Key_Up) return Action::UP;
    if (code == Qt::Key_Home) return Action::HOME;
  }
  if (modifiers == Qt::ControlModifier && code == Qt::Key_C) return Action::COPY_PATH;
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && code == Qt::Key_C)
    return Action::COPY_NAME;
  return Action::NONE;
}

Action buttonAction(const QMouseEvent& mouse) {
  if (mouse.button() == Qt::BackButton) return Action::BACK;
  if (mouse.button() == Qt::ForwardButton) return Action::FORWARD;
  return Action::NONE;
}

}  // namespace

ViewKeys::ViewKeys(Viewer& viewer) : viewer(viewer) {
  viewer.widget()->installEventFilter(this);
}

ViewKeys::~ViewKeys() {
  // Reaches the widget through the viewer, so the view must still exist; Viewer's destructor
  // resets this object before the view.
  viewer.widget()->removeEventFilter(this);
}

void ViewKeys::refresh() {
  if (refreshAction) {
    refreshAction();
    return;
  }
  TreeRefresh::Outcome outcome;
  std::string error;
  if (TreeRefresh::run(viewer, outcome, error))
    std::cerr << "vornis: read " << viewer.fileName() << " again: " << outcome.summary << '\n';
  else
    std::cerr << "vornis: " << error << '\n';
}

bool ViewKeys::eventFilter(QObject*, QEvent* event) {
  Action action = Action::NONE;
  if (event->type() == QEvent::KeyPress)
    action = keyAction(*static_cast<QKeyEvent*>(event));
  else if (event->type() == QEvent::MouseButtonPress)
    action = buttonAction(*static_cast<QMouseEvent*>(event));
  switch (action) {
    case Action::NONE:
      return false;
    case Action::BACK:
      viewer.history().back();
      break;
    case Action::FORWARD:
      viewer.history().forward();
      break;
    case Action::UP:
      ViewerActions::up(viewer);
      break;
    case Action::HOME:
      ViewerActions::home(viewer);
      break;
    case Action::COPY_PATH:
      ViewerActions::copyPath(viewer);
      break;
    case Action::COPY_NAME:
      ViewerActions::copyName(viewer);
      break;
    case Action::REFRESH:
      refresh();
      break;
  }
  // Consumed whatever the action achieved: its result is not looked at, so the widget never sees
  // the press.
  return true;
}

}  // namespace vornis
