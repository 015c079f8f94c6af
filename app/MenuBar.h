#pragma once
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace vornis {

/// The window's menu bar: File, Edit, View, Go and Help with the usual
/// shortcuts. It only builds the menus and their actions; the window
/// connects each action to what it does. Other parts of the window add
/// their own entries to View (colour, sort, grouping, a list of children,
/// the layout) with addToView, which keeps them above Full screen.
class MenuBar : public QObject {
  Q_OBJECT
 public:
  /// Fills window's menu bar; the actions belong to the window.
  explicit MenuBar(QMainWindow* window);

  QMenu* fileMenu() const { return file; }
  QMenu* editMenu() const { return edit; }
  QMenu* viewMenu() const { return view; }
  QMenu* goMenu() const { return go; }
  QMenu* helpMenu() const { return help; }
  /// Inserts a submenu or an action into View, after the entries there now
  /// and before Full screen.
  void addToView(QMenu* menu);
  void addToView(QAction* action);

  // File
  QAction* openFile;
  QAction* openFolder;
  QAction* exportImage;
  QAction* quit;
  // Edit
  QAction* copyPath;
  QAction* copyName;
  // View
  QAction* fit;
  QAction* refresh;
  QAction* fullScreen;
  // Go
  QAction* back;
  QAction* forward;
  QAction* up;
  QAction* home;
  QAction* find;
  QAction* findNext;
  QAction* findPrevious;
  QAction* goToPath;
  // Help
  QAction* keys;
  QAction* about;

 private:
  QAction* add(QMenu* menu, const QString& text, const QKeySequence& shortcut);

  QMainWindow* window;
  QMenu* file;
  QMenu* edit;
  QMenu* view;
  QMenu* go;
  QMenu* help;
  QAction* viewEnd;  // the separator above Full screen
};

}  // namespace vornis
