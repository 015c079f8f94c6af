#include "ViewKeys.h"

#include <vornis/GlMainWidget.h>
#include <QKeyEvent>
#include <QMouseEvent>

#include "NavigationHistory.h"
#include "Viewer.h"

namespace vornis {
namespace {

enum class Step { NONE, BACK, FORWARD };

Step historyKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Back) return Step::BACK;
  if (key.key() == Qt::Key_Forward) return Step::FORWARD;
  if (modifiers != Qt::AltModifier) return Step::NONE;
  if (key.key() == Qt::Key_Left) return Step::BACK;
  if (key.key() == Qt::Key_Right) return Step::FORWARD;
  return Step::NONE;
}

Step historyButton(const QMouseEvent& mouse) {
  if (mouse.button() == Qt::BackButton) return Step::BACK;
  if (mouse.button() == Qt::ForwardButton) return Step::FORWARD;
  return Step::NONE;
}

}  // namespace

ViewKeys::ViewKeys(Viewer& viewer) : viewer(viewer) {
  viewer.widget()->installEventFilter(this);
}

ViewKeys::~ViewKeys() {
  viewer.widget()->removeEventFilter(this);
}

bool ViewKeys::eventFilter(QObject*, QEvent* event) {
  Step step = Step::NONE;
  if (event->type() == QEvent::KeyPress)
    step = historyKey(*static_cast<QKeyEvent*>(event));
  else if (event->type() == QEvent::MouseButtonPress)
    step = historyButton(*static_cast<QMouseEvent*>(event));
  if (step == Step::NONE) return false;
  if (step == Step::BACK)
    viewer.history().back();
  else
    viewer.history().forward();
  return true;
}

}  // namespace vornis
