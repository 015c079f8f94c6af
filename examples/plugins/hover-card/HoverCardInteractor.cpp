// An interactor plugin: the host's pan-and-zoom navigator plus a card that
// names the node under the pointer (HoverCard). Offered for the hierarchy
// view "Coravel".
#include <vornis/GLInteractorComposite.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <vornis/PluginFactory.h>
#include <QIcon>

#include "HoverCard.h"

namespace {

class HoverCardInteractor : public vornis::GLInteractorComposite {
 public:
  // Cheap: the registry makes one to read the metadata; the components come
  // with construct().
  HoverCardInteractor()
      : GLInteractorComposite(QIcon(":/vornis/gui/icons/32/plugin_interactor.png"), "Hover card") {}
  VORNIS_PLUGIN_INFORMATION("HoverCardInteractor", "Information", "Vornis examples", "2026-05-01",
                            "Names the node under the pointer and its leaves", "1.0")

  bool isCompatible(const std::string& viewName) const override {
    return viewName == vornis::names::CORAVEL_VIEW;
  }
  // The last pushed sees the events first: the card, then the navigator.
  void construct() override {
    push_back(new vornis::MousePanNZoomNavigator());
    push_back(new HoverCard());
  }
};

}  // namespace

VORNIS_REGISTER_PLUGIN(HoverCardInteractor)
