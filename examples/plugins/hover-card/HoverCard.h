#pragma once
#include <vornis/GLInteractorComponent.h>
#include <vornis/Node.h>
#include <string>

namespace vornis {
class DoubleProperty;
class GlMainWidget;
class Graph;
class StringProperty;
}  // namespace vornis

/// The component of the example interactor "HoverCardInteractor": a card in
/// the top-left corner of the view naming the node under the pointer and,
/// when the algorithm plugin "Leaf Count" is loaded, its number of leaves.
///
/// It reports the node to the host as the hovered one (the status bar and
/// the script command state show it) and writes the card's text into the
/// node's "viewLabelPolygon" ("" elsewhere), the property in which an
/// interactor gives the texts it shows. Leaf counts are computed once per
/// bound graph, into the node property "leafCount". A move costs one pick;
/// a move onto another node one redraw of the overlay.
class HoverCard : public vornis::GLInteractorComponent {
  Q_OBJECT
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void viewChanged(vornis::View* view) override;
  void clear() override;
  bool draw(vornis::GlMainWidget* widget) override;

  /// What the card says for node n: its label, and its leaves when counted.
  std::string cardText(vornis::node n) const;

 private:
  void hover(vornis::node n);

  vornis::GlMainWidget* widget = nullptr;
  vornis::Graph* graph = nullptr;
  vornis::StringProperty* labels = nullptr;
  vornis::StringProperty* shownTexts = nullptr;  // "viewLabelPolygon"
  vornis::DoubleProperty* leaves = nullptr;      // null when "Leaf Count" is missing
  vornis::node hovered;
};
