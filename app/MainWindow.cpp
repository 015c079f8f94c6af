#include "MainWindow.h"

#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "InteractorCatalog.h"
#include "Snapshot.h"
#include "Viewer.h"

namespace vornis {

MainWindow::MainWindow(Viewer& viewer, QWidget* parent) : QMainWindow(parent), viewer(viewer) {
  setWindowTitle(QStringLiteral("Vornis"));
  setCentralWidget(viewer.widget());
  buildToolBar();
  status = new QLabel(this);
  statusBar()->addWidget(status);
  updateStatus();
}

MainWindow::~MainWindow() {
  // The view owns its widget: hand it back before the window deletes its children.
  if (QWidget* widget = takeCentralWidget()) widget->setParent(nullptr);
}

void MainWindow::buildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Main"));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setIconSize(QSize(32, 32));
  QStyle* style = this->style();
  bar->addAction(style->standardIcon(QStyle::SP_DialogOpenButton), tr("Open file"), this,
                 &MainWindow::openFile);
  bar->addAction(style->standardIcon(QStyle::SP_DirOpenIcon), tr("Open folder"), this,
                 &MainWindow::openFolder);
  bar->addAction(style->standardIcon(QStyle::SP_BrowserReload), tr("Fit"), this, &MainWindow::fit);
  bar->addAction(style->standardIcon(QStyle::SP_DialogSaveButton), tr("Export PNG"), this,
                 &MainWindow::exportPng);
  bar->addSeparator();
  interactors = new QActionGroup(this);
  interactors->setExclusive(true);
  std::vector<InteractorCatalog::Entry> entries =
      InteractorCatalog::compatible(viewer.view().name());
  for (const InteractorCatalog::Entry& entry : entries) {
    QAction* action = bar->addAction(entry.icon, entry.text);
    action->setCheckable(true);
    action->setToolTip(entry.toolTip);
    action->setChecked(entry.name == viewer.interactorName());
    interactors->addAction(action);
    const std::string name = entry.name;
    connect(action, &QAction::triggered, this, [this, name] { activate(name); });
  }
}

void MainWindow::openFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("Open a tree"), QString(),
      tr("Trees (*.json *.csv *.tsv *.tab *.nwk *.newick *.tre *.tree);;All files (*)"));
  if (!path.isEmpty()) open(path);
}

void MainWindow::openFolder() {
  const QString path = QFileDialog::getExistingDirectory(this, tr("Open a folder as a tree"));
  if (!path.isEmpty()) open(path);
}

void MainWindow::open(const QString& path) {
  std::string error;
  if (!viewer.open(path.toStdString(), error)) {
    QMessageBox::warning(this, tr("Cannot open"), QString::fromStdString(error));
    return;
  }
  viewer.widget()->draw();
  updateStatus();
}

void MainWindow::fit() {
  viewer.view().fitToScene();
  viewer.widget()->draw(false);
}

void MainWindow::exportPng() {
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export the view"), QStringLiteral("vornis.png"), tr("PNG (*.png)"));
  if (path.isEmpty()) return;
  const QImage image = Snapshot::opaqueFrame(viewer.widget());
  if (image.isNull() || !image.save(path, "PNG"))
    QMessageBox::warning(this, tr("Export failed"), tr("Cannot write %1").arg(path));
}

void MainWindow::activate(const std::string& name) {
  std::string error;
  if (!viewer.activate(name, error))
    QMessageBox::warning(this, tr("Interactor"), QString::fromStdString(error));
  viewer.widget()->draw(false);
  updateStatus();
}

void MainWindow::updateStatus() {
  status->setText(tr("%1 — %2 nodes, %3 levels — %4")
                      .arg(QString::fromStdString(viewer.fileName()))
                      .arg(viewer.graph() ? viewer.graph()->numberOfNodes() : 0)
                      .arg(viewer.levels())
                      .arg(QString::fromStdString(viewer.interactorName())));
}

}  // namespace vornis
