#pragma once
#include <QMainWindow>

class QActionGroup;
class QLabel;

namespace vornis {

class Viewer;

/// The viewer's window: the view in the middle; a tool bar with open (file
/// or folder), fit, export to PNG and one checkable button per interactor
/// compatible with the view; a status bar with the file, the node count and
/// the number of levels. The view's widget stays owned by the view.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Viewer& viewer, QWidget* parent = nullptr);
  ~MainWindow() override;

 private slots:
  void openFile();
  void openFolder();
  void fit();
  void exportPng();

 private:
  void buildToolBar();
  void addInteractorButtons();
  void open(const QString& path);
  void activate(const std::string& name);
  void updateStatus();

  Viewer& viewer;
  QActionGroup* interactors = nullptr;
  QLabel* status = nullptr;
};

}  // namespace vornis
