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
  VORNIS_PLUGIN_INFORMATION(NAME, "Navigation", "Vornis", "2024",
                            "Pan with a left drag, zoom with the wheel", "1.0")
};

}  // namespace vornis
