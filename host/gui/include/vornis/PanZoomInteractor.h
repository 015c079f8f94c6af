#pragma once
#include <vornis/GLInteractorComposite.h>

namespace vornis {

/// The host's own interactor: the pan-and-zoom navigator alone, compatible
/// with every view. The host registers it as the plugin
/// "MousePanNZoomNavigator" when vornis-gui is loaded, so that it is listed,
/// found and created like any interactor plugin; a plugin of the same name
/// is refused, since the first registration wins.
class PanZoomInteractor : public GLInteractorComposite {
  Q_OBJECT
 public:
  static constexpr const char* NAME = "MousePanNZoomNavigator";

  /// Cheap, and safe before the application object exists: the icon is
  /// drawn only when it is first shown.
  PanZoomInteractor();

  bool isCompatible(const std::string& viewName) const override { return true; }
  void construct() override;
  std::string name() const override { return NAME; }
  std::string group() const override { return "Navigation"; }
  std::string author() const override { return "Vornis"; }
  std::string date() const override { return "2024"; }
  std::string info() const override { return "Pan with a left drag, zoom with the wheel"; }
  std::string release() const override { return "1.0"; }
  std::string vornisRelease() const override { return vornisHostRelease(); }
};

}  // namespace vornis
