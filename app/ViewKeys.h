#pragma once
#include <QObject>
#include <functional>

namespace vornis {

class Viewer;

/// The viewer's own keys and buttons on the view, for a window and a
/// headless session alike: Alt+Left / Alt+Right and the mouse's back and
/// forward buttons walk the history, Alt+Up goes up a level, Alt+Home to
/// the root, Ctrl+C copies the path of the hovered node (else the centre),
/// Ctrl+Shift+C its name, F5 reads the input again keeping the user's
/// place (reported on standard error unless a window takes it over with
/// setRefresh). An event filter on the view's widget,
/// installed before any interactor, so it sees what the interactor's
/// components leave (they take the keys and buttons of navigation). In a
/// window, the menus' shortcuts reach the same actions first.
class ViewKeys : public QObject {
  Q_OBJECT
 public:
  explicit ViewKeys(Viewer& viewer);
  ~ViewKeys() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  /// What F5 does (null: the default, TreeRefresh with its summary on
  /// standard error).
  void setRefresh(std::function<void()> refresh) { refreshAction = std::move(refresh); }
  /// F5's action: the one set, else the default.
  void refresh();

 private:
  Viewer& viewer;
  std::function<void()> refreshAction;
};

}  // namespace vornis
