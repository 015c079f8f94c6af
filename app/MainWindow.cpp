#include "MainWindow.h"

#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/Version.h>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <iostream>

#include "AttributeMenus.h"
#include "ChildrenList.h"
#include "ElidedLabel.h"
#include "GroupSummary.h"
#include "HumanUnits.h"
#include "InteractorCatalog.h"
#include "KeyTable.h"
#include "LayoutMenu.h"
#include "LoadProgress.h"
#include "MenuBar.h"
#include "NavigationHistory.h"
#include "NodeMenu.h"
#include "NodeSummary.h"
#include "SavedPlace.h"
#include "ScriptRunner.h"
#include "SearchPanel.h"
#include "SessionPlaces.h"
#include "Snapshot.h"
#include "TreeRefresh.h"
#include "ViewKeys.h"
#include "ViewPalette.h"
#include "Viewer.h"
#include "ViewerActions.h"

namespace vornis {
namespace {

const QString SEPARATOR = QStringLiteral(" \u203a ");  // "›"
// The keys' dialog: its width and the room around its list.
constexpr int KEYS_WIDTH = 720;
// The status bar's room kept for where the user is before the rest gives way.
constexpr int WHERE_KEPT = 280;
constexpr int KEYS_MARGIN = 24;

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
  buildMenuBar();
  buildToolBar();
  nodeMenu = new NodeMenu(viewer, this);
  connect(nodeMenu, &NodeMenu::message, this,
          [this](const QString& text) { statusBar()->showMessage(text, 8000); });
  viewer.widget()->installEventFilter(this);
  buildAttributeMenus();
  buildChildrenList();
  buildViewMenu();
  // Where the user is takes the room left; each label elides what does not
  // fit in the room it has now, and shows it whole once it has more.
  where = new ElidedLabel(Qt::ElideMiddle, this);
  info = new ElidedLabel(Qt::ElideRight, this);
  figures = new ElidedLabel(Qt::ElideRight, this);
  statusBar()->addWidget(where, 1);
  statusBar()->addWidget(figures);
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
  ViewPalette::apply(viewer, palette());
}

void MainWindow::buildChildrenList() {
  children = new ChildrenList(viewer, this);
  addDockWidget(Qt::RightDockWidgetArea, children);
  NavigationState& navigation = viewer.widget()->navigation();
  connect(&navigation, &NavigationState::centreChanged, children,
          [this] { children->showCentre(viewer.widget()->navigation().centre()); });
  connect(&navigation, &NavigationState::hoveredChanged, children,
          [this] { children->selectNode(viewer.widget()->navigation().hovered()); });
  connect(children, &ChildrenList::nodeActivated, this, [this](node n) {
    std::string error;
    if (!hand->walkTo(n, error)) statusBar()->showMessage(QString::fromStdString(error), 5000);
  });
  // The row's child (or the group holding it) lit as the pointer would light it.
  connect(children, &ChildrenList::nodeHovered, this,
          [this](node n) { viewer.widget()->navigation().requestHighlight(n); });
  connect(children, &ChildrenList::climbRequested, this, [this] {
    const node centre = viewer.widget()->navigation().centre();
    const node parent = viewer.shownTree().parent(centre);
    std::string error;
    if (parent.isValid() && !hand->walkTo(parent, error))
      statusBar()->showMessage(QString::fromStdString(error), 5000);
  });
  children->showCentre(navigation.centre());
}

// View: how crowded nodes are grouped, and the children list.
void MainWindow::buildViewMenu() {
  auto* grouping = new QMenu(tr("&Group crowded nodes"), this);
  menu->addToView(grouping);
  groupings = new QActionGroup(this);
  groupings->setExclusive(true);
  auto choice = [&](const QString& text, int keep) {
    QAction* action = grouping->addAction(text);
    action->setCheckable(true);
    action->setData(keep);
    groupings->addAction(action);
    connect(action, &QAction::triggered, this, [this, keep] { regroup(keep); });
    return action;
  };
  choice(tr("&As many as the view shows"), Viewer::GROUP_AUTO);
  choice(tr("&Off: every child"), Viewer::GROUP_OFF);
  grouping->addSeparator();
  for (int keep : {10, 25, 50, 100}) choice(tr("Keep %1").arg(keep), keep);
  QAction* other = grouping->addAction(tr("Keep &other…"));
  connect(other, &QAction::triggered, this, [this] {
    bool ok = false;
    const int keep = QInputDialog::getInt(this, tr("Group crowded nodes"),
                                          tr("Children kept before the others are grouped:"),
                                          std::max(1, viewer.grouping()), 1, 1000000, 1, &ok);
    if (ok) regroup(keep);
  });
  updateGroupingChoice();
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  menu->addToView(separator);
  QAction* list = children->toggleViewAction();
  list->setText(tr("&Children list"));
  list->setShortcut(QKeySequence(Qt::Key_F9));
  menu->addToView(list);
}

void MainWindow::updateGroupingChoice() {
  for (QAction* action : groupings->actions())
    action->setChecked(action->data().toInt() == viewer.grouping());
}

void MainWindow::regroup(int keep) {
  const int pixels = viewer.widget()->width();
  viewer.setGrouping(keep, pixels);
  LoadProgress progress(this);
  {
    // The user stays where they were: regrouping is no step of the history.
    const SavedPlace place = SavedPlace::of(viewer);
    NavigationHistory::Pause quiet(viewer.history());
    viewer.regroup(&progress);
    place.restore(viewer);
  }
  finder->requery();
  ViewPalette::apply(viewer, palette());
  progress.phase("first frame");
  viewer.widget()->draw();
  progress.finish();
  updateGroupingChoice();
  children->showCentre(viewer.widget()->navigation().centre());
  updateInfo();
  updateWhere();
}

// The status line shows the hovered node's descendants: counted for the
// whole tree now, while the window opens, rather than at the first hover.
void MainWindow::countDescendants() {
  viewer.tree().descendants(viewer.tree().root());
}

MainWindow::~MainWindow() {
  viewer.keys().setRefresh(nullptr);
  viewer.widget()->removeEventFilter(this);
  // The view owns its widget: hand it back before the window deletes its children.
  if (QWidget* widget = takeCentralWidget()) widget->setParent(nullptr);
}

void MainWindow::buildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Main"));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setIconSize(QSize(32, 32));
  // The menus' own actions: one shortcut each, one state.
  for (QAction* action : std::initializer_list<QAction*>{
           menu->back, menu->forward, nullptr, menu->openFile, menu->openFolder, menu->refresh,
           menu->fit, menu->exportImage})
    if (action)
      bar->addAction(action);
    else
      bar->addSeparator();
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
  // The search has a row of its own below, shown while it is in use, so
  // that the tool bar never pushes it out of sight.
  addToolBarBreak();
  finder = new SearchPanel(viewer, this);
  addToolBar(finder->toolBar());
  finder->toolBar()->hide();
  connect(finder, &SearchPanel::message, this,
          [this](const QString& text) { statusBar()->showMessage(text, 5000); });
}

void MainWindow::buildMenuBar() {
  menu = new MenuBar(this);
  QStyle* style = this->style();
  // Short names under the tool bar's icons.
  menu->openFile->setIconText(tr("Open file"));
  menu->openFolder->setIconText(tr("Open folder"));
  menu->exportImage->setIconText(tr("Export image"));
  menu->fit->setIcon(style->standardIcon(QStyle::SP_TitleBarMaxButton));
  connect(menu->openFile, &QAction::triggered, this, &MainWindow::openFile);
  connect(menu->openFolder, &QAction::triggered, this, &MainWindow::openFolder);
  connect(menu->exportImage, &QAction::triggered, this, &MainWindow::exportImage);
  connect(menu->quit, &QAction::triggered, this, &QWidget::close);
  connect(menu->copyPath, &QAction::triggered, this, [this] { ViewerActions::copyPath(viewer); });
  connect(menu->copyName, &QAction::triggered, this, [this] { ViewerActions::copyName(viewer); });
  connect(menu->fit, &QAction::triggered, this, &MainWindow::fit);
  // Until reading the input again keeps the user's place, and matches are counted.
  connect(menu->refresh, &QAction::triggered, this, &MainWindow::refresh);
  // F5 reaching the view (no shortcut took it) does the same.
  viewer.keys().setRefresh([this] { refresh(); });
  connect(menu->fullScreen, &QAction::toggled, this,
          [this](bool on) { on ? showFullScreen() : showNormal(); });
  connect(menu->back, &QAction::triggered, this, [this] { this->viewer.history().back(); });
  connect(menu->forward, &QAction::triggered, this, [this] { this->viewer.history().forward(); });
  connect(menu->up, &QAction::triggered, this, [this] { ViewerActions::up(this->viewer); });
  connect(menu->home, &QAction::triggered, this, [this] { ViewerActions::home(this->viewer); });
  connect(menu->find, &QAction::triggered, this, [this] { finder->open(); });
  auto stepMatch = [this](bool forward) {
    std::string error;
    if (!finder->step(forward, error))
      statusBar()->showMessage(QString::fromStdString(error), 5000);
  };
  connect(menu->findNext, &QAction::triggered, this, [stepMatch] { stepMatch(true); });
  connect(menu->findPrevious, &QAction::triggered, this, [stepMatch] { stepMatch(false); });
  connect(menu->goToPath, &QAction::triggered, this, &MainWindow::askForPath);
  connect(menu->keys, &QAction::triggered, this, &MainWindow::showKeys);
  connect(menu->about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, tr("About Vornis"),
                       tr("<p><b>Vornis</b> %1</p><p>Walks large trees one level at a time: "
                          "folders, class hierarchies, phylogenies, org charts.</p>")
                           .arg(QStringLiteral(VORNIS_VERSION)));
  });
  connect(&viewer.history(), &NavigationHistory::changed, this, &MainWindow::updateGoActions);
  connect(&viewer.widget()->navigation(), &NavigationState::centreChanged, this,
          &MainWindow::updateGoActions);
  updateGoActions();
}

void MainWindow::updateGoActions() {
  menu->back->setEnabled(viewer.history().canGoBack());
  menu->forward->setEnabled(viewer.history().canGoForward());
  const node centre = viewer.widget()->navigation().centre();
  menu->up->setEnabled(viewer.shownTree().parent(centre).isValid());
  menu->home->setEnabled(viewer.shownTree().contains(centre));
}

void MainWindow::showKeys() {
  QString rows;
  for (const KeyTable::Row& row : KeyTable::rows())
    rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                .arg(QString::fromUtf8(row.keys).toHtmlEscaped(),
                     QString::fromUtf8(row.action).toHtmlEscaped());
  QDialog box(this);
  box.setObjectName(QStringLiteral("keys"));
  box.setWindowTitle(tr("Keys"));
  // A list that scrolls where the screen is shorter than it.
  auto* list = new QTextBrowser(&box);
  list->setHtml(QStringLiteral("<table cellspacing=\"6\">%1</table>").arg(rows));
  list->setFrameShape(QFrame::NoFrame);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
  connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(list);
  layout->addWidget(buttons);
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  // As wide as a line of the table needs (at most most of the screen), as
  // tall as the table unless the screen is shorter: then it scrolls.
  const int width = std::min(KEYS_WIDTH, screen.width() * 9 / 10);
  QTextDocument* text = list->document();
  text->setTextWidth(width - 2 * KEYS_MARGIN);
  const int height =
      static_cast<int>(text->size().height()) + buttons->sizeHint().height() + 3 * KEYS_MARGIN;
  box.resize(width, std::min(height, screen.height() * 3 / 4));
  box.exec();
}

void MainWindow::askForPath() {
  bool ok = false;
  const node centre = viewer.widget()->navigation().centre();
  const QString typed = QInputDialog::getText(
      this, tr("Go to path"),
      ViewerActions::showsFolder(viewer)
          ? tr("A path in the folder, or names from the root joined by \"/\":")
          : tr("Names from the root joined by \"/\":"),
      QLineEdit::Normal, QString::fromStdString(ViewerActions::pathText(viewer, centre)), &ok);
  if (!ok || typed.trimmed().isEmpty()) return;
  std::string error;
  const node target = ViewerActions::find(viewer, typed.trimmed().toStdString(), error);
  if (!target.isValid() || !viewer.widget()->navigation().requestCentre(target)) {
    if (error.empty()) error = "the navigator did not go there";
    statusBar()->showMessage(tr("Cannot go to %1: %2").arg(typed, QString::fromStdString(error)),
                             8000);
  }
}

// Under View in the menu bar: the tool bar keeps its room for the search.
void MainWindow::buildAttributeMenus() {
  menus = new AttributeMenus(viewer, this);
  menu->addToView(menus->colourMenu());
  menu->addToView(menus->sortMenu());
  auto* layouts = new LayoutMenu(viewer, this);
  menu->addToView(layouts->menu());
  connect(layouts, &LayoutMenu::failed, this,
          [this](const QString& message) { statusBar()->showMessage(message, 8000); });
  connect(menus, &AttributeMenus::failed, this,
          [this](const QString& message) { statusBar()->showMessage(message, 8000); });
  connect(menus, &AttributeMenus::changed, this, &MainWindow::updateWhere);
  // Another colouring or order: the list shows its column and order anew.
  connect(menus, &AttributeMenus::changed, this,
          [this] { children->showCentre(viewer.widget()->navigation().centre()); });
}

bool MainWindow::walkToMatch(int i, std::string& error) {
  return finder->walkToListed(i, error);
}

QLabel* MainWindow::whereLabel() const {
  return where;
}

QLabel* MainWindow::infoLabel() const {
  return info;
}

QLabel* MainWindow::figuresLabel() const {
  return figures;
}

QLineEdit* MainWindow::searchField() const {
  return finder->field();
}

QLabel* MainWindow::searchCount() const {
  return finder->countLabel();
}

QCompleter* MainWindow::searchCompleter() const {
  return finder->completer();
}

void MainWindow::openFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("Open a tree"), QString(),
      tr("Trees (*.json *.csv *.tsv *.tab *.nwk *.newick *.tre *.tree *.txt *.paths *.lst "
         "*.zst);;All files (*)"));
  if (!path.isEmpty()) open(path);
}

void MainWindow::openFolder() {
  const QString path = QFileDialog::getExistingDirectory(this, tr("Open a folder as a tree"));
  if (!path.isEmpty()) open(path);
}

void MainWindow::open(const QString& path) {
  SessionPlaces::save(viewer);  // the input left, where the user leaves it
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
  finder->reset();
  ViewPalette::apply(viewer, palette());
  SessionPlaces::load(viewer.inputPath()).restore(viewer);
  viewer.history().restart();
  viewer.reportSkipped(std::cerr);
  menus->rebuild();
  children->showCentre(viewer.widget()->navigation().centre());
  updateTitle();
  updateInfo();
  updateWhere();
  countDescendants();
}

void MainWindow::refresh() {
  LoadProgress progress(this);
  TreeRefresh::Outcome outcome;
  std::string error;
  const bool read = TreeRefresh::run(viewer, outcome, error, &progress);
  progress.finish();
  if (!read) {
    statusBar()->showMessage(
        tr("Cannot read %1 again: %2")
            .arg(QString::fromStdString(viewer.fileName()), QString::fromStdString(error)),
        8000);
    return;
  }
  ViewPalette::apply(viewer, palette());
  finder->requery();
  menus->rebuild();
  children->showCentre(viewer.widget()->navigation().centre());
  viewer.reportSkipped(std::cerr);
  updateTitle();
  updateInfo();
  updateWhere();
  countDescendants();
  viewer.widget()->draw();
  statusBar()->showMessage(QString::fromStdString(outcome.summary), 10000);
  Q_EMIT refreshed(QString::fromStdString(outcome.summary));
}

void MainWindow::fit() {
  viewer.view().fitToScene();
  viewer.widget()->draw(false);
}

QString MainWindow::exportPath(const QString& chosen, const QString& filter) {
  if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
  // The filter's first pattern: "JPEG (*.jpg *.jpeg)" gives ".jpg".
  const int star = filter.indexOf(QLatin1String("*."));
  if (star < 0) return chosen + QStringLiteral(".png");
  const int end = filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
  return chosen + filter.mid(star + 1, end < 0 ? -1 : end - star - 1);
}

QString MainWindow::exportName(const Viewer& viewer) {
  // The centre's name (a group: its owner's); at the root, the input's.
  node centre = viewer.widget()->navigation().centre();
  const DisplayTree* display = viewer.display();
  if (display && display->isGroup(centre)) centre = display->groupOwner(centre);
  const TreeIndex& tree = viewer.tree();
  QString name = tree.contains(centre) && centre != tree.root()
                     ? QString::fromStdString(tree.label(centre))
                     : QFileInfo(QString::fromStdString(viewer.fileName())).completeBaseName();
  // A name from the data is made a plain file name: no folder, no hidden
  // file, no control character, not too long.
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
      c = QLatin1Char('_');
  while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
  name = name.left(100).trimmed();
  return (name.isEmpty() ? QStringLiteral("vornis") : name) + QStringLiteral(".png");
}

void MainWindow::exportImage() {
  QString filter;
  const QString path =
      exportPath(QFileDialog::getSaveFileName(this, tr("Export the view"), exportName(viewer),
                                              tr("PNG (*.png);;JPEG (*.jpg *.jpeg)"), &filter),
                 filter);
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
                     .arg(QString::fromStdString(
                         HumanUnits::count(viewer.graph() ? viewer.graph()->numberOfNodes() : 0)))
                     .arg(viewer.levels())
                     .arg(interactorText);
  QStringList skipped;
  for (const SkippedEntry& entry : viewer.skippedList())
    skipped << QString::fromStdString(entry.path + ": " + entry.reason);
  if (viewer.skippedEntries() > 0)
    text += QStringLiteral(" — ") +
            counted(viewer.skippedEntries(), "unreadable entry", "unreadable entries") +
            QStringLiteral(" left out");
  // The attribute table's rows that matched no node, the first ones in the tooltip.
  const AttributeJoin& join = viewer.attributeJoin();
  if (join.unmatchedRows > 0) {
    text +=
        QStringLiteral(" — ") + counted(join.unmatchedRows, "row", "rows") +
        tr(" of %1 matched no node").arg(QFileInfo(QString::fromStdString(join.table)).fileName());
    skipped << QString::fromStdString(join.summary());
    for (const UnmatchedRow& row : join.unmatched)
      skipped << QString::fromStdString(row.where + ": \"" + row.key + "\"");
  }
  info->setFullText(text);
  info->setToolTip(skipped.join('\n'));
}

QString MainWindow::whereText() const {
  const TreeIndex& tree = viewer.tree();
  const GroupSummary groups(viewer);
  const node hovered = viewer.widget()->navigation().hovered();
  // A group stands for some of its owner's children: what they hold together.
  if (groups.isGroup(hovered)) return QString::fromStdString(groups.line(hovered));
  const node centre = viewer.widget()->navigation().centre();
  // A node away from the centre's children (a grandchild, a deep tip) is
  // told by its path, so that a person knows where a click would go.
  if (tree.contains(hovered) && awayFromChildren(hovered)) {
    const std::string figures = NodeSummary(tree, viewer.attributes()).figures(hovered);
    return joinedPath(tree.pathLabels(hovered)) +
           (figures.empty() ? QString() : QString::fromStdString(" \u2014 " + figures));
  }
  if (tree.contains(hovered))
    return QString::fromStdString(NodeSummary(tree, viewer.attributes()).line(hovered));
  // Inside a group: where its owner is, then the group.
  if (groups.isGroup(centre))
    return joinedPath(tree.pathLabels(viewer.display()->groupOwner(centre))) + SEPARATOR +
           QString::fromStdString(viewer.shownTree().label(centre));
  if (!tree.contains(centre)) return QString();
  return joinedPath(tree.pathLabels(centre));
}

std::string MainWindow::nodeDetails(node n) const {
  const GroupSummary groups(viewer);
  if (groups.isGroup(n)) return groups.line(n);
  const std::string details = NodeSummary(viewer.tree(), viewer.attributes()).details(n);
  if (details.empty() || !awayFromChildren(n)) return details;
  return joinedPath(viewer.tree().pathLabels(n)).toStdString() + '\n' + details;
}

bool MainWindow::awayFromChildren(node n) const {
  const node centre = viewer.widget()->navigation().centre();
  const TreeIndex& shown = viewer.shownTree();
  return n.isValid() && n != centre && shown.contains(n) && shown.parent(n) != centre;
}

void MainWindow::updateWhere() {
  const QString text = whereText();
  const GroupSummary groups(viewer);
  const NodeSummary summary(viewer.tree(), viewer.attributes());
  const node centre = viewer.widget()->navigation().centre();
  const bool hovering = viewer.shownTree().contains(viewer.widget()->navigation().hovered());
  // The centre's figures beside its path; while hovering, the hovered
  // node's take the place.
  const std::string centreFigures =
      groups.isGroup(centre) ? groups.figures(centre) : summary.figures(centre);
  figures->setFullText(hovering ? QString() : QString::fromStdString(centreFigures));
  where->setToolTip(
      hovering ? text : text + QLatin1Char('\n') + QString::fromStdString(nodeDetails(centre)));
  // A long path keeps its root and its end: the middle gives way.
  where->setFullText(text);
}

void MainWindow::updateHovered() {
  updateWhere();
  const node hovered = viewer.widget()->navigation().hovered();
  const QString details = QString::fromStdString(nodeDetails(hovered));
  // Qt shows it after the usual delay, where the pointer rests.
  viewer.widget()->setToolTip(details);
  if (details.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  // Highlighted from the keyboard (Tab) or the children list, away from the
  // pointer: shown at once, at the node.
  auto* layout =
      dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
  QPoint place;
  GlMainWidget* view = viewer.widget();
  if (!layout || !view->worldToWidget(layout->getNodeValue(hovered), place)) return;
  const QPoint pointer = view->mapFromGlobal(QCursor::pos());
  if (view->rect().contains(place) && (pointer - place).manhattanLength() > 16)
    QToolTip::showText(view->mapToGlobal(place + QPoint(8, 8)), details, view);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A right click or the Menu key on the view: the pointed node's menu.
  if (watched == viewer.widget() && event->type() == QEvent::ContextMenu) {
    const node n = ViewerActions::pointedAt(viewer);
    if (!n.isValid()) return false;
    auto* asked = static_cast<QContextMenuEvent*>(event);
    QPoint at = asked->globalPos();
    if (asked->reason() != QContextMenuEvent::Mouse) {
      // From the keyboard: at the node, where the view shows it.
      auto* layout =
          dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
      const node shown = viewer.widget()->navigation().hovered().isValid()
                             ? viewer.widget()->navigation().hovered()
                             : viewer.widget()->navigation().centre();
      QPoint place;
      if (layout && viewer.widget()->worldToWidget(layout->getNodeValue(shown), place) &&
          viewer.widget()->rect().contains(place))
        at = viewer.widget()->mapToGlobal(place);
    }
    nodeMenu->popup(n, at);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The desktop switched between light and dark.
  if (event->type() == QEvent::PaletteChange) ViewPalette::apply(viewer, palette());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  SessionPlaces::save(viewer);
  QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  // A path of a few levels stays whole, the figures and the file's line
  // giving way first; in a narrow window a third of it.
  where->setKeptWidth(std::min(WHERE_KEPT, width() / 3));
  QMainWindow::resizeEvent(event);
  updateWhere();
}

}  // namespace vornis
