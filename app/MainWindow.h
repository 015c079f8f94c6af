#pragma once
#include <vornis/Node.h>
#include <QMainWindow>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QStringListModel;
class QToolBar;

namespace vornis {

class AttributeMenus;
class ElidedLabel;
class ChildrenList;
class MenuBar;
class NodeMenu;
class ScriptRunner;
class SearchPanel;
class Viewer;

/// The viewer's window: the view in the middle, the list of the central
/// node's children docked beside it (View menu, F9); a tool bar with open (file
/// or folder), fit, export, one checkable button per interactor compatible
/// with the view; the search's row (SearchPanel, shown by Ctrl+F); a
/// status bar with where the user is (the path from
/// the root to the central node, then the central node's figures; while a
/// node is hovered, its name and figures: sizes, counts, attributes, in
/// human units), and on the right the file, node count, levels and
/// interactor. The menu View holds "Colour by" and "Sort by" over the
/// tree's attributes. The hovered node's tooltip gives its figures and every
/// attribute. The title names the file. The view's widget stays owned by
/// the view.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Viewer& viewer, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The search (Ctrl+F): its field, what it found (for tests and scripts).
  SearchPanel* searchPanel() const { return finder; }
  QLineEdit* searchField() const;
  QLabel* searchCount() const;
  QCompleter* searchCompleter() const;
  /// The status bar's left part (where the user is) and right part (what
  /// is shown); each shows its text elided to the room it has.
  QLabel* whereLabel() const;
  QLabel* infoLabel() const;
  /// The central node's figures (empty while a node is hovered).
  QLabel* figuresLabel() const;
  /// The colour and sort menus.
  AttributeMenus* attributeMenus() const { return menus; }
  /// The menu bar's menus and actions (File, Edit, View, Go, Help); parts
  /// of the window add their View entries through it.
  MenuBar* mainMenu() const { return menu; }
  /// The text the "where" label shows elided: "root › … › centre", or the
  /// hovered node's name and counts while one is hovered.
  QString whereText() const;
  /// Walks to the i-th entry of the search's list (0: the best match).
  /// False with a message when there is none or the walk fails.
  bool walkToMatch(int i, std::string& error);
  /// The dock listing the central node's children.
  ChildrenList* childrenList() const { return children; }
  /// The View menu's grouping choices: automatic, off, and fixed numbers.
  QActionGroup* groupingChoices() const { return groupings; }
  /// Groups as the choice says (Viewer::setGrouping) and shows the tree
  /// again, the user where they were.
  void regroup(int keep);
  /// The name Export saves to: chosen, with the extension of the dialog's
  /// filter added when it has none ("view" and "JPEG (*.jpg *.jpeg)" give
  /// "view.jpg"); a name with an extension stays as it is.
  static QString exportPath(const QString& chosen, const QString& filter);
  /// The name Export offers: the centre's name, or at the root the input's
  /// ("vis.png", "flare.png"), made a plain file name; "vornis.png" when
  /// neither has one.
  static QString exportName(const Viewer& viewer);
  /// Reads the input again keeping the user's place (F5, the tool button,
  /// --watch); the status bar says what changed ("12 added, 3 removed").
  void refresh();

 Q_SIGNALS:
  /// After a refresh, with what changed.
  void refreshed(const QString& summary);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  /// Remembers where the user leaves the input (SessionPlaces).
  void closeEvent(QCloseEvent* event) override;
  /// Follows the desktop's palette (ViewPalette).
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void openFile();
  void openFolder();
  void fit();
  void exportImage();

 private:
  void buildMenuBar();
  void updateGoActions();
  void showKeys();
  void askForPath();
  void buildToolBar();
  void buildViewMenu();
  void buildChildrenList();
  void updateGroupingChoice();
  void buildAttributeMenus();
  void open(const QString& path);
  void activate(const std::string& name);
  void updateTitle();
  void updateInfo();
  void updateWhere();
  void updateHovered();
  void countDescendants();
  /// The tooltip's lines about n (a node or a group of the view).
  /// Whether n is a node of the view other than the centre and its children.
  bool awayFromChildren(node n) const;
  std::string nodeDetails(node n) const;

  Viewer& viewer;
  std::unique_ptr<ScriptRunner> hand;  // walks as a person's mouse would
  QActionGroup* interactors = nullptr;
  QActionGroup* groupings = nullptr;
  ChildrenList* children = nullptr;
  ElidedLabel* where = nullptr;
  ElidedLabel* info = nullptr;
  ElidedLabel* figures = nullptr;
  AttributeMenus* menus = nullptr;
  MenuBar* menu = nullptr;
  SearchPanel* finder = nullptr;
  NodeMenu* nodeMenu = nullptr;
};

}  // namespace vornis
