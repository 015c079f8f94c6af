#pragma once
#include <QIcon>
#include <QString>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class Interactor;
class View;

/// The interactors a view can use: the registered interactors that declare
/// themselves compatible with it, the host's pan-and-zoom navigator among
/// them (it serves every view, and is chosen only when no plugin serves).
///
/// Every call into an interactor (its creation, metadata, isCompatible,
/// priority, construct) is guarded: one that throws is reported on err as
/// "vornis: interactor NAME: ... throws: WHAT" and removed from the
/// registry, so it is reported once and never asked again.
class InteractorCatalog {
 public:
  /// What a tool bar shows of an interactor.
  struct Entry {
    std::string name;
    QIcon icon;
    QString text;     ///< a readable name ("Brevant navigator")
    QString toolTip;  ///< the readable name and what the interactor does
    unsigned priority = 0;
    bool fromHost = false;  ///< the host's own navigator, the last resort
  };

  /// The registered interactors compatible with viewName, in registration
  /// order, the host's own last. Each is created once to ask it, then deleted.
  static std::vector<Entry> compatible(const std::string& viewName, std::ostream& err = std::cerr);
  /// The entry of highest priority, a plugin's before the host's own (the
  /// first one on ties); empty name if none.
  static std::string best(const std::vector<Entry>& entries);
  /// A new interactor of that name, constructed and ready for
  /// View::setInteractor. Null with the reason in error when the name is
  /// unknown (the reason lists the known ones), is not an interactor, or
  /// its creation throws.
  static std::unique_ptr<Interactor> create(const std::string& name, View* view, std::string& error,
                                            std::ostream& err = std::cerr);
  static std::unique_ptr<Interactor> create(const std::string& name, View* view);
  /// The name of the host's own navigator.
  static std::string fallbackName();
  /// The names of all registered interactors, in registration order.
  static std::vector<std::string> names();
};

}  // namespace vornis
