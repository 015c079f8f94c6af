/*
 * Offers the tree's layouts as a menu and keeps its check marks equal to what the viewer holds. A
 * chosen entry goes through choose(), which asks the viewer, emits failed() on a refusal and then
 * calls update() to read the state back.
 */
#include "LayoutMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "Viewer.h"

namespace vornis {

LayoutMenu::LayoutMenu(Viewer& viewer, QWidget* parent)
    : QObject(parent), viewer(viewer), layouts(new QMenu(tr("&Layout"), parent)) {
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  tidy = layouts->addAction(tr("&Tidy: by levels"));
  phylogram = layouts->addAction(tr("&Phylogram: by branch lengths"));
  weighted = layouts->addAction(tr("&Weighted: bars as wide as their size"));
  for (QAction* action : {tidy, phylogram, weighted}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  layouts->addSeparator();
  alignTips = layouts->addAction(tr("&Align tips"));
  alignTips->setCheckable(true);
  using Kind = LayoutChoice::Kind;
  // triggered comes from a user's choice, not from setChecked(), so update() cannot set off
  // choose() again.
  connect(tidy, &QAction::triggered, this, [this] { choose(Kind::TIDY, alignTips->isChecked()); });
  connect(phylogram, &QAction::triggered, this,
          [this] { choose(Kind::PHYLOGRAM, alignTips->isChecked()); });
  connect(weighted, &QAction::triggered, this,
          [this] { choose(Kind::WEIGHTED, alignTips->isChecked()); });
  connect(alignTips, &QAction::triggered, this,
          [this](bool on) { choose(this->viewer.layout().kind, on); });
  update();
}

void LayoutMenu::update() {
  const LayoutChoice& choice = viewer.layout();
  tidy->setChecked(choice.kind == LayoutChoice::Kind::TIDY);
  phylogram->setChecked(choice.kind == LayoutChoice::Kind::PHYLOGRAM);
  weighted->setChecked(choice.kind == LayoutChoice::Kind::WEIGHTED);
  alignTips->setChecked(choice.alignTips);
  // Greyed out for the other layouts but still checked or not, so a return to the phylogram finds
  // it as it was.
  alignTips->setEnabled(choice.kind == LayoutChoice::Kind::PHYLOGRAM);
}

void LayoutMenu::choose(LayoutChoice::Kind kind, bool aligned) {
  LayoutChoice choice = viewer.layout();
  choice.kind = kind;
  choice.alignTips = aligned;
  std::string error;
  if (!viewer.setLayout(choice, error)) Q_EMIT failed(QString::fromStdString(error));
  // Qt has already checked the clicked entry; after a refusal this puts the mark back on the
  // layout in force.
  update();
}

}  // namespace vornis
