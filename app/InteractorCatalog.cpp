/*
 * Turns the plugin registry into the choices a view can offer, ranks them and builds the one asked
 * for by name. compatible() probes the registered names with throwaway instances, best() picks a
 * name from the entries it returns, and create() makes the instance that is put to use. The
 * registry is the shared state: a plugin that throws while it is probed or created is removed, so
 * a later create() treats its name as unknown.
 */
#include "InteractorCatalog.h"

#include <vornis/Interactor.h>
#include <vornis/InteractorContext.h>
#include <vornis/Names.h>
#include <vornis/PanZoomInteractor.h>
#include <vornis/PluginLister.h>
#include <vornis/internal/ExceptionText.h>
#include <QAction>
#include <algorithm>
#include <exception>

namespace vornis {
namespace {

// Tool bar names of interactors whose own text is terse. A plugin's
// metadata is its own; how the viewer shows it is the viewer's.
QString displayName(const std::string& name) {
  static const struct {
    const char* name;
    const char* text;
  } names[] = {{"BrevantInteractor", "Brevant navigator"}};
  for (const auto& entry : names)
    if (name == entry.name) return QString::fromUtf8(entry.text);
  // A null string tells describe() to keep the text it already has.
  return QString();
}

// Reports a throwing interactor and takes it out of the registry.
void quarantine(const std::string& name, const char* call, std::exception_ptr error,
                std::ostream& err) {
  err << "vornis: interactor " << name << ": " << call << " throws: " << exceptionText(error)
      << "; it is left out\n";
  PluginLister::instance().removePlugin(name);
}

std::unique_ptr<Interactor> instantiate(const std::string& name, View* view) {
  InteractorContext context(view);
  return std::unique_ptr<Interactor>(
      PluginLister::instance().getPluginObject<Interactor>(name, &context));
}

// The entry of an interactor compatible with viewName; false when it is not.
bool describe(const std::string& name, const std::string& viewName,
              InteractorCatalog::Entry& entry) {
  // Probed without a view and without construct(); the instance is deleted on return, or by
  // unwinding if a call throws.
  std::unique_ptr<Interactor> interactor = instantiate(name, nullptr);
  if (!interactor || !interactor->isCompatible(viewName)) return false;
  entry.name = name;
  entry.priority = interactor->priority();
  // A class derived from PanZoomInteractor counts as the host's too.
  entry.fromHost = dynamic_cast<PanZoomInteractor*>(interactor.get()) != nullptr;
  if (QAction* action = interactor->action()) {
    entry.icon = action->icon();
    entry.text = action->text();
  }
  if (entry.icon.isNull()) entry.icon = QIcon(QString::fromStdString(interactor->icon()));
  const QString readable = displayName(name);
  // The viewer's own name wins over the action's text; the registered name fills in when both are
  // empty.
  if (!readable.isEmpty()) entry.text = readable;
  if (entry.text.isEmpty()) entry.text = QString::fromStdString(name);
  const QString info = QString::fromStdString(interactor->info());
  // Info that is empty or repeats the text adds nothing; text "A" with info "B" gives "A: B".
  entry.toolTip = info.isEmpty() || info == entry.text ? entry.text : entry.text + ": " + info;
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

}  // namespace

std::vector<InteractorCatalog::Entry> InteractorCatalog::compatible(const std::string& viewName,
                                                                    std::ostream& err) {
  std::vector<Entry> entries;
  // names() returns a copy, so quarantine() can shrink the registry during the loop.
  for (const std::string& name : names()) {
    Entry entry;
    try {
      // Added only once describe() has succeeded, so a half-filled entry never reaches the list.
      if (describe(name, viewName, entry)) entries.push_back(entry);
    } catch (...) {
      quarantine(name, "a call of its metadata or isCompatible", std::current_exception(), err);
    }
  }
  // The host's own navigator, the last resort, comes last.
  std::stable_partition(entries.begin(), entries.end(),
                        [](const Entry& entry) { return !entry.fromHost; });
  return entries;
}

// A host entry of priority 9 followed by a plugin of priority 1 gives the plugin, and a later host
// entry cannot take it back; the strict > keeps the earlier of equals.
std::string InteractorCatalog::best(const std::vector<Entry>& entries) {
  const Entry* chosen = nullptr;
  for (const Entry& entry : entries)
    if (!chosen || (chosen->fromHost && !entry.fromHost) ||
        (chosen->fromHost == entry.fromHost && entry.priority > chosen->priority))
      chosen = &entry;
  return chosen ? chosen->name : std::string();
}

std::unique_ptr<Interactor> InteractorCatalog::create(const std::string& name, View* view,
                                                      std::string& error, std::ostream& err) {
  const std::vector<std::string> known = names();
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    error = "no interactor named \"" + name + "\"; the interactors are: " + joined(known);
    return nullptr;
  }
  try {
    std::unique_ptr<Interactor> interactor = instantiate(name, view);
    // If construct() throws, unwinding deletes the interactor before the handler removes its
    // plugin from the registry.
    if (interactor) interactor->construct();
    if (!interactor) error = "the interactor \"" + name + "\" cannot be created";
    return interactor;
  } catch (...) {
    quarantine(name, "its creation or construct", std::current_exception(), err);
    error = "the interactor \"" + name + "\" fails when it is created";
    return nullptr;
  }
}

std::unique_ptr<Interactor> InteractorCatalog::create(const std::string& name, View* view) {
  // The reason is dropped, but a throw is still reported on std::cerr, the default of err.
  std::string ignored;
  return create(name, view, ignored);
}

std::string InteractorCatalog::fallbackName() {
  return PanZoomInteractor::NAME;
}

std::vector<std::string> InteractorCatalog::names() {
  return PluginLister::instance().availablePlugins(names::INTERACTOR_CATEGORY);
}

}  // namespace vornis
