/*
 * Builds the context menu of one tree node and runs it. popup() takes a parentless menu from
 * build(), shows it and destroys it once it closes. build() reads the path and the label up front
 * and gives each action its own copy, so a choice acts on the texts as they were when the menu was
 * made. The copying actions end at the clipboard; the folder actions go through DesktopOpener,
 * whose errors leave as the message() signal.
 */
#include "NodeMenu.h"

#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <memory>

#include "DesktopOpener.h"
#include "Viewer.h"
#include "ViewerActions.h"

namespace vornis {
namespace {

void copy(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QString::fromStdString(text));
  // Some platforms, X11 for one, keep a second selection that a middle click pastes; the text goes
  // there too.
  if (clipboard->supportsSelection())
    clipboard->setText(QString::fromStdString(text), QClipboard::Selection);
}

// The user's node at the centre (a group: its owner).
node centreOf(const Viewer& viewer) {
  node centre = viewer.widget()->navigation().centre();
  const DisplayTree* display = viewer.display();
  if (display && display->isGroup(centre)) centre = display->groupOwner(centre);
  return centre;
}

}  // namespace

NodeMenu::NodeMenu(Viewer& viewer, QWidget* parent) : QObject(parent), viewer(viewer) {}

QMenu* NodeMenu::build(node n, QWidget* parent) const {
  auto* menu = new QMenu(parent);
  // An unknown node gives a menu without actions, which popup() does not show.
  if (!viewer.tree().contains(n)) return menu;
  const std::string path = ViewerActions::pathText(viewer, n);
  const std::string name = viewer.tree().label(n);
  // Its title names the node it acts on, which is the centre when the
  // pointer is on no node.
  const QString title = QString::fromStdString(name);
  const QString elided = menu->fontMetrics().elidedText(title, Qt::ElideMiddle, 360);
  menu->addSection(viewer.tree().contains(n) && n == centreOf(viewer)
                       ? tr("%1 (the centre)").arg(elided)
                       : elided);
  menu->addAction(tr("Copy &path"), [path] { copy(path); });
  menu->addAction(tr("Copy &name"), [name] { copy(name); });
  if (!ViewerActions::showsFolder(viewer)) return menu;
  menu->addSeparator();
  const QString file = QString::fromStdString(path);
  // With this as context object, Qt drops the connection when the NodeMenu is destroyed.
  menu->addAction(tr("&Open"), this, [this, file] {
    QString error;
    if (!DesktopOpener::open(file, error)) Q_EMIT message(error);
  });
  menu->addAction(tr("Show in the &file manager"), this, [this, file] {
    QString error;
    if (!DesktopOpener::showInFileManager(file, error)) Q_EMIT message(error);
  });
  return menu;
}

void NodeMenu::popup(node n, const QPoint& global) {
  // No widget owns the menu here, so the unique_ptr alone deletes it, on the early return too.
  std::unique_ptr<QMenu> menu(build(n, nullptr));
  if (menu->isEmpty()) return;
  menu->exec(global);
}

}  // namespace vornis
