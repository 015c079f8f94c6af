#pragma once
#include <QIcon>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class Interactor;
class View;

/// The interactors a view can use: the registered interactor plugins that
/// declare themselves compatible with it, and the host's pan-and-zoom
/// navigator as the last resort.
class InteractorCatalog {
 public:
  /// What a tool bar shows of an interactor.
  struct Entry {
    std::string name;
    QIcon icon;
    QString text;
    unsigned priority = 0;
  };

  /// The registered interactors compatible with viewName, in registration
  /// order. Each is created once to ask it, then deleted.
  static std::vector<Entry> compatible(const std::string& viewName);
  /// The entry of highest priority (the first one on ties); empty name if none.
  static std::string best(const std::vector<Entry>& entries);
  /// A new interactor of that name, constructed and ready for
  /// View::setInteractor: a registered interactor plugin, or the host's
  /// pan-and-zoom navigator under its own name. Null when the name is
  /// unknown or is not an interactor.
  static std::unique_ptr<Interactor> create(const std::string& name, View* view);
  /// The name of the host's own navigator.
  static std::string fallbackName();
};

}  // namespace vornis
