#pragma once
#include <vornis/GLInteractorComposite.h>

namespace vornis {

/// The host's own interactor, used when no plugin serves the view: the
/// pan-and-zoom navigator alone. Compatible with every view.
class PanZoomInteractor : public GLInteractorComposite {
  Q_OBJECT
 public:
  static constexpr const char* interactorName = "MousePanNZoomNavigator";

  PanZoomInteractor();

  bool isCompatible(const std::string& viewName) const override { return true; }
  void construct() override;
  std::string name() const override { return interactorName; }
  std::string group() const override { return "Navigation"; }
  std::string author() const override { return "Vornis"; }
  std::string date() const override { return "2024"; }
  std::string info() const override { return "Pan with a left drag, zoom with the wheel"; }
  std::string release() const override { return "1.0"; }
  std::string vornisRelease() const override { return vornisHostRelease(); }
};

}  // namespace vornis
