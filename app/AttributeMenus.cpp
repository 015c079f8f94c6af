/*
 * Fills two menus from the viewer's attributes and turns a click into a call on the viewer.
 * rebuild() ties each entry to the key it stands for, and colourBy() or sortBy() passes that key
 * on when the entry is triggered. The current choice lives in the viewer and the menus only mirror
 * it, so rebuild() has to run again when the attributes are replaced.
 */
#include "AttributeMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "TreeAttributes.h"
#include "Viewer.h"

namespace vornis {

AttributeMenus::AttributeMenus(Viewer& viewer, QWidget* parent)
    : QObject(parent),
      viewer(viewer),
      colour(new QMenu(tr("&Colour by"), parent)),
      sort(new QMenu(tr("&Sort by"), parent)) {
  rebuild();
}

QAction* AttributeMenus::addChoice(QMenu* menu, QActionGroup* group, const QString& text,
                                   bool checked) {
  QAction* action = menu->addAction(text);
  action->setCheckable(true);
  // setChecked() emits toggled, not triggered, so marking the current choice starts no colouring
  // or sort.
  action->setChecked(checked);
  group->addAction(action);
  return action;
}

void AttributeMenus::rebuild() {
  colour->clear();
  sort->clear();
  // Clearing the menus leaves the groups in place: without the deletes each rebuild would add two
  // more children to this object. On the first call both are null and delete does nothing.
  delete colourChoices;
  delete sortChoices;
  colourChoices = new QActionGroup(this);
  sortChoices = new QActionGroup(this);
  const TreeAttributes& attributes = viewer.attributes();

  const std::string coloured = viewer.colouredBy();
  connect(addChoice(colour, colourChoices, tr("None"), coloured.empty()), &QAction::triggered, this,
          [this] { colourBy(""); });
  if (!attributes.empty()) colour->addSeparator();
  for (const TreeAttributes::Attribute& a : attributes.list()) {
    // The callback keeps its own copy of the name, as it may run long after this loop's reference
    // has gone.
    const std::string name = a.name;
    connect(addChoice(colour, colourChoices, QString::fromStdString(name), coloured == name),
            &QAction::triggered, this, [this, name] { colourBy(name); });
  }

  const std::string sorted = viewer.sortedBy();
  auto sortChoice = [this, &sorted](const QString& text, const std::string& key) {
    connect(addChoice(sort, sortChoices, text, sorted == key), &QAction::triggered, this,
            [this, key] { sortBy(key); });
  };
  sortChoice(tr("Input order"), "");
  sortChoice(tr("Name (A to Z)"), "name");
  sortChoice(tr("Name (Z to A)"), "-name");
  for (const TreeAttributes::Attribute& a : attributes.list()) {
    const QString name = QString::fromStdString(a.name);
    sort->addSeparator();
    // Each pair in the order a user reads it: texts A to Z first, numbers
    // the largest first, dates the newest first.
    if (a.type != AttributeType::NUMBER) {
      sortChoice(tr("%1 (A to Z)").arg(name), a.name);
      sortChoice(tr("%1 (Z to A)").arg(name), "-" + a.name);
    } else if (a.unit == TreeAttributes::Unit::DATE) {
      sortChoice(tr("%1 (newest first)").arg(name), "-" + a.name);
      sortChoice(tr("%1 (oldest first)").arg(name), a.name);
    } else {
      // For an attribute "size" the first entry carries the key "-size", the second "size".
      sortChoice(tr("%1 (largest first)").arg(name), "-" + a.name);
      sortChoice(tr("%1 (smallest first)").arg(name), a.name);
    }
  }
}

void AttributeMenus::colourBy(const std::string& name) {
  std::string error;
  if (!viewer.colorBy(name, error)) {
    emit failed(QString::fromStdString(error));
    // The click has already checked the refused entry; rebuilding checks what the viewer reports
    // instead.
    rebuild();
    return;
  }
  emit changed();
}

void AttributeMenus::sortBy(const std::string& key) {
  std::string error;
  if (!viewer.sortBy(key, error)) {
    emit failed(QString::fromStdString(error));
    rebuild();
    return;
  }
  emit changed();
}

}  // namespace vornis
