#include "MainWindow.h"

#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/NavigationState.h>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCompleter>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QToolBar>
#include <QToolTip>
#include <iostream>

#include "InteractorCatalog.h"
#include "LoadProgress.h"
#include "ScriptRunner.h"
#include "Snapshot.h"
#include "Viewer.h"

namespace vornis {
namespace {

constexpr unsigned SHOWN_MATCHES = 10;
const QString SEPARATOR = QStringLiteral(" \u203a ");  // "›"

// "1 child", "2 children": the viewer ships no translations, so plurals are ours.
QString counted(unsigned count, const char* one, const char* many) {
  return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

QString joinedPath(const std::vector<std::string>& labels) {
  QStringList parts;
  for (const std::string& label : labels) parts << QString::fromStdString(label);
  return parts.join(SEPARATOR);
}

}  // namespace

MainWindow::MainWindow(Viewer& viewer, QWidget* parent)
    : QMainWindow(parent), viewer(viewer), hand(std::make_unique<ScriptRunner>(viewer, std::cout)) {
  setCentralWidget(viewer.widget());
  buildToolBar();
  where = new QLabel(this);
  where->setMinimumWidth(50);
  where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  info = new QLabel(this);
  statusBar()->addWidget(where, 1);
  statusBar()->addPermanentWidget(info);
  NavigationState& navigation = viewer.widget()->navigation();
  connect(&navigation, &NavigationState::centreChanged, this, &MainWindow::updateWhere);
  connect(&navigation, &NavigationState::hoveredChanged, this, &MainWindow::updateHovered);
  // After the viewer has put pan and zoom in place of a failed interactor.
  connect(&viewer.view(), &View::interactorFailed, this, [this] {
    for (QAction* action : interactors->actions())
      action->setChecked(action->data().toString().toStdString() == this->viewer.interactorName());
    updateInfo();
    updateWhere();
  });
  updateTitle();
  updateInfo();
  updateWhere();
  countDescendants();
}

// The status line shows the hovered node's descendants: counted for the
// whole tree now, while the window opens, rather than at the first hover.
void MainWindow::countDescendants() {
  viewer.tree().descendants(viewer.tree().root());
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
  bar->addAction(style->standardIcon(QStyle::SP_DialogSaveButton), tr("Export image"), this,
                 &MainWindow::exportImage);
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
    action->setData(QString::fromStdString(entry.name));
    interactors->addAction(action);
    const std::string name = entry.name;
    connect(action, &QAction::triggered, this, [this, name] { activate(name); });
  }
  bar->addSeparator();
  buildSearch(bar);
}

void MainWindow::buildSearch(QToolBar* bar) {
  search = new QLineEdit(bar);
  search->setPlaceholderText(tr("Find a node (Ctrl+F)"));
  search->setClearButtonEnabled(true);
  search->setFixedWidth(170);
  completions = new QStringListModel(this);
  completer = new QCompleter(completions, this);
  // The matches are ours (a substring without case); the completer only lists them.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer->setMaxVisibleItems(static_cast<int>(SHOWN_MATCHES));
  search->setCompleter(completer);
  matchesLabel = new QLabel(bar);
  // Hidden until Ctrl+F asks for it: the tool bar stays as narrow as the view.
  searchAction = bar->addWidget(search);
  matchesAction = bar->addWidget(matchesLabel);
  searchAction->setVisible(false);
  matchesAction->setVisible(false);
  connect(search, &QLineEdit::textEdited, this, &MainWindow::searchChanged);
  connect(search, &QLineEdit::returnPressed, this, &MainWindow::searchEntered);
  connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
          [this](const QModelIndex& chosen) {
            std::string error;
            if (!walkToMatch(chosen.row(), error))
              statusBar()->showMessage(QString::fromStdString(error), 5000);
          });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, &MainWindow::showSearch);
  // Escape in the field puts it away and gives the keys back to the view.
  auto* away =
      new QShortcut(QKeySequence(Qt::Key_Escape), search, nullptr, nullptr, Qt::WidgetShortcut);
  connect(away, &QShortcut::activated, this, [this] {
    searchAction->setVisible(false);
    matchesAction->setVisible(false);
    viewer.widget()->setFocus();
  });
}

void MainWindow::showSearch() {
  searchAction->setVisible(true);
  matchesAction->setVisible(true);
  search->setFocus(Qt::ShortcutFocusReason);
  search->selectAll();
}

void MainWindow::searchChanged(const QString& text) {
  if (!index) index = std::make_unique<NodeSearch>(viewer.graph());
  const NodeSearch::Result found = index->find(text.toStdString(), SHOWN_MATCHES);
  matches = found.first;
  QStringList rows;
  for (node n : matches)
    rows << QString::fromStdString(viewer.tree().label(n)) + QStringLiteral("  —  ") +
                joinedPath(viewer.tree().pathLabels(n));
  completions->setStringList(rows);
  matchesLabel->setText(text.isEmpty() ? QString() : counted(found.count, "match", "matches"));
  if (!rows.isEmpty()) completer->complete();
}

void MainWindow::searchEntered() {
  if (matches.empty()) return;
  std::string error;
  if (!walkToMatch(0, error)) statusBar()->showMessage(QString::fromStdString(error), 5000);
}

bool MainWindow::walkToMatch(int i, std::string& error) {
  if (i < 0 || static_cast<size_t>(i) >= matches.size()) {
    error = "no such match";
    return false;
  }
  const node target = matches[static_cast<size_t>(i)];
  completer->popup()->hide();
  viewer.widget()->setFocus();
  return hand->walkTo(target, error);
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
  LoadProgress progress(this);
  if (!viewer.open(path.toStdString(), error, &progress)) {
    progress.finish();
    if (progress.state() == ProgressState::CONTINUE)
      QMessageBox::warning(this, tr("Cannot open"), QString::fromStdString(error));
    else
      statusBar()->showMessage(tr("Opening %1 was cancelled; the tree shown stays").arg(path),
                               8000);
    return;
  }
  progress.finish();  // the viewer drew the first frame
  index.reset();
  matches.clear();
  completions->setStringList({});
  matchesLabel->clear();
  viewer.reportSkipped(std::cerr);
  updateTitle();
  updateInfo();
  updateWhere();
  countDescendants();
}

void MainWindow::fit() {
  viewer.view().fitToScene();
  viewer.widget()->draw(false);
}

void MainWindow::exportImage() {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Export the view"), QStringLiteral("vornis.png"),
                                   tr("PNG (*.png);;JPEG (*.jpg *.jpeg)"));
  if (path.isEmpty()) return;
  std::string error;
  if (!Snapshot::save(viewer.widget(), path.toStdString(), error))
    QMessageBox::warning(this, tr("Export failed"), QString::fromStdString(error));
}

void MainWindow::activate(const std::string& name) {
  std::string error;
  if (!viewer.activate(name, error))
    QMessageBox::warning(this, tr("Interactor"), QString::fromStdString(error));
  viewer.widget()->draw(false);
  updateInfo();
  updateWhere();
}

void MainWindow::updateTitle() {
  setWindowTitle(QString::fromStdString(viewer.fileName()) + QStringLiteral(" \u2014 Vornis"));
}

void MainWindow::updateInfo() {
  // The active interactor by the readable name of its tool bar entry.
  QString interactorText = QString::fromStdString(viewer.interactorName());
  for (QAction* action : interactors->actions())
    if (action->data().toString() == interactorText) interactorText = action->text();
  QString text = tr("%1 — %2 nodes, %3 levels — %4")
                     .arg(QString::fromStdString(viewer.fileName()))
                     .arg(viewer.graph() ? viewer.graph()->numberOfNodes() : 0)
                     .arg(viewer.levels())
                     .arg(interactorText);
  QStringList skipped;
  for (const SkippedEntry& entry : viewer.skippedList())
    skipped << QString::fromStdString(entry.path + ": " + entry.reason);
  if (viewer.skippedEntries() > 0)
    text += QStringLiteral(" — ") +
            counted(viewer.skippedEntries(), "unreadable entry", "unreadable entries") +
            QStringLiteral(" left out");
  info->setText(text);
  info->setToolTip(skipped.join('\n'));
}

QString MainWindow::whereText() const {
  const TreeIndex& tree = viewer.tree();
  const node hovered = viewer.widget()->navigation().hovered();
  if (tree.contains(hovered))
    return QString::fromStdString(tree.label(hovered)) + QStringLiteral(" — ") +
           counted(tree.children(hovered), "child", "children") + QStringLiteral(", ") +
           counted(tree.descendants(hovered), "descendant", "descendants");
  const node centre = viewer.widget()->navigation().centre();
  if (!tree.contains(centre)) return QString();
  return joinedPath(tree.pathLabels(centre));
}

void MainWindow::updateWhere() {
  const QString text = whereText();
  where->setToolTip(text);
  // A long path keeps its root and its end: the middle gives way.
  where->setText(
      where->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(where->width() - 4, 40)));
}

void MainWindow::updateHovered() {
  updateWhere();
  const node hovered = viewer.widget()->navigation().hovered();
  const QString name = viewer.tree().contains(hovered)
                           ? QString::fromStdString(viewer.tree().label(hovered))
                           : QString();
  // Qt shows it after the usual delay, where the pointer rests.
  viewer.widget()->setToolTip(name);
  if (name.isEmpty()) QToolTip::hideText();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the search field puts it away and gives the keys back to the view.
  if (watched == search && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    searchAction->setVisible(false);
    matchesAction->setVisible(false);
    viewer.widget()->setFocus();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  updateWhere();
}

}  // namespace vornis
