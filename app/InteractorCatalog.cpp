#include "InteractorCatalog.h"

#include <vornis/Interactor.h>
#include <vornis/InteractorContext.h>
#include <vornis/PluginLister.h>
#include <QAction>

#include "PanZoomInteractor.h"

namespace vornis {
namespace {

std::unique_ptr<Interactor> instantiate(const std::string& name, View* view) {
  InteractorContext context(view);
  return std::unique_ptr<Interactor>(
      PluginLister::instance().getPluginObject<Interactor>(name, &context));
}

}  // namespace

std::vector<InteractorCatalog::Entry> InteractorCatalog::compatible(const std::string& viewName) {
  std::vector<Entry> entries;
  for (const std::string& name : PluginLister::instance().availablePlugins("Interactor")) {
    std::unique_ptr<Interactor> interactor = instantiate(name, nullptr);
    if (!interactor || !interactor->isCompatible(viewName)) continue;
    Entry entry;
    entry.name = name;
    entry.priority = interactor->priority();
    if (QAction* action = interactor->action()) {
      entry.icon = action->icon();
      entry.text = action->text();
    }
    if (entry.icon.isNull()) entry.icon = QIcon(QString::fromStdString(interactor->icon()));
    if (entry.text.isEmpty()) entry.text = QString::fromStdString(name);
    entries.push_back(entry);
  }
  return entries;
}

std::string InteractorCatalog::best(const std::vector<Entry>& entries) {
  const Entry* chosen = nullptr;
  for (const Entry& entry : entries)
    if (!chosen || entry.priority > chosen->priority) chosen = &entry;
  return chosen ? chosen->name : std::string();
}

std::unique_ptr<Interactor> InteractorCatalog::create(const std::string& name, View* view) {
  std::unique_ptr<Interactor> interactor;
  if (name == fallbackName())
    interactor = std::make_unique<PanZoomInteractor>();
  else
    interactor = instantiate(name, view);
  if (interactor) interactor->construct();
  return interactor;
}

std::string InteractorCatalog::fallbackName() {
  return PanZoomInteractor::interactorName;
}

}  // namespace vornis
