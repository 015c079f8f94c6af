#include "MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace vornis {

// The keys are spelled out rather than taken from the platform's standard
// bindings, which differ between desktops and may hold keys the view keeps
// for navigation (Backspace among the bindings of Back).
QAction* MenuBar::add(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
  QAction* action = menu->addAction(text);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // The view keeps the keys of navigation: a shortcut acts only while the
  // window is active, as the user expects of a menu.
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

MenuBar::MenuBar(QMainWindow* window) : QObject(window), window(window) {
  QMenuBar* bar = window->menuBar();
  QStyle* style = window->style();

  file = bar->addMenu(tr("&File"));
  openFile = add(file, tr("&Open file…"), QKeySequence(tr("Ctrl+O")));
  openFile->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
  openFolder = add(file, tr("Open &folder…"), QKeySequence(tr("Ctrl+Shift+O")));
  // The closed folder: the style's open one may come at 16 px only, drawn
  // small and high among the tool bar's 32-px icons.
  openFolder->setIcon(style->standardIcon(QStyle::SP_DirIcon));
  file->addSeparator();
  exportImage = add(file, tr("&Export image…"), QKeySequence(tr("Ctrl+E")));
  exportImage->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
  file->addSeparator();
  quit = add(file, tr("&Quit"), QKeySequence(tr("Ctrl+Q")));
  quit->setMenuRole(QAction::QuitRole);

  edit = bar->addMenu(tr("&Edit"));
  copyPath = add(edit, tr("&Copy path"), QKeySequence(tr("Ctrl+C")));
  copyName = add(edit, tr("Copy &name"), QKeySequence(tr("Ctrl+Shift+C")));

  view = bar->addMenu(tr("&View"));
  fit = add(view, tr("&Fit"), QKeySequence(tr("Ctrl+0")));
  refresh = add(view, tr("&Refresh"), QKeySequence(tr("F5")));
  refresh->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
  viewEnd = view->addSeparator();
  fullScreen = add(view, tr("F&ull screen"), QKeySequence(tr("F11")));
  fullScreen->setCheckable(true);

  go = bar->addMenu(tr("&Go"));
  back = add(go, tr("&Back"), QKeySequence(tr("Alt+Left")));
  back->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
  forward = add(go, tr("&Forward"), QKeySequence(tr("Alt+Right")));
  forward->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
  up = add(go, tr("&Up"), QKeySequence(tr("Alt+Up")));
  up->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
  home = add(go, tr("&Home"), QKeySequence(tr("Alt+Home")));
  go->addSeparator();
  find = add(go, tr("F&ind…"), QKeySequence(tr("Ctrl+F")));
  findNext = add(go, tr("&Next match"), QKeySequence(tr("F3")));
  findPrevious = add(go, tr("&Previous match"), QKeySequence(tr("Shift+F3")));
  goToPath = add(go, tr("Go to &path…"), QKeySequence(tr("Ctrl+L")));

  help = bar->addMenu(tr("&Help"));
  keys = add(help, tr("&Keys"), QKeySequence(tr("F1")));
  about = add(help, tr("&About Vornis"), QKeySequence());
  about->setMenuRole(QAction::AboutRole);
}

void MenuBar::addToView(QMenu* menu) {
  view->insertMenu(viewEnd, menu);
}

void MenuBar::addToView(QAction* action) {
  view->insertAction(viewEnd, action);
}

}  // namespace vornis
