#pragma once
#include <QObject>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace vornis {

class Viewer;

/// The window's "Colour by" and "Sort by" menus over the shown tree's
/// attributes: colour by none or any attribute; sort by the input order,
/// by name or by any attribute, ascending or descending. Each choice is
/// checked while it holds; rebuild() lists the attributes of a newly opened
/// tree. The menus belong to parent; where they go (a menu bar, a tool
/// button) is the window's business. A failure is reported through
/// failed(message) and the choice stays as it was.
class AttributeMenus : public QObject {
  Q_OBJECT
 public:
  AttributeMenus(Viewer& viewer, QWidget* parent);

  QMenu* colourMenu() const { return colour; }
  QMenu* sortMenu() const { return sort; }
  /// Lists the attributes of the tree shown now, with the current choices checked.
  void rebuild();

 Q_SIGNALS:
  void failed(const QString& message);
  /// After a colouring or a sort took effect.
  void changed();

 private:
  void colourBy(const std::string& name);
  void sortBy(const std::string& key);
  QAction* addChoice(QMenu* menu, QActionGroup* group, const QString& text, bool checked);

  Viewer& viewer;
  QMenu* colour;
  QMenu* sort;
  QActionGroup* colourChoices = nullptr;
  QActionGroup* sortChoices = nullptr;
};

}  // namespace vornis
