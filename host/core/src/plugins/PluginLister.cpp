#include <vornis/PluginLister.h>

#include <vornis/FactoryInterface.h>
#include <vornis/Plugin.h>
#include "../algorithms/BuiltinAlgorithms.h"

namespace vornis {

PluginLister& PluginLister::instance() {
  // Function-local statics: the registry exists before the first plugin
  // library (or static initialiser) registers, whatever the order of
  // static initialisation, and the built-in algorithms are always there.
  static PluginLister lister;
  static const bool builtins = [] {
    for (FactoryInterface* factory : builtinAlgorithmFactories()) lister.add(factory);
    return true;
  }();
  (void)builtins;
  return lister;
}

void PluginLister::registerPlugin(FactoryInterface* factory) {
  instance().add(factory);
}

void PluginLister::add(FactoryInterface* factory) {
  if (!factory) return;
  // A plugin whose factory or metadata throws is not registered: the
  // exception must not escape into the library's static initialisation.
  Plugin* plugin = nullptr;
  PluginInformation info;
  try {
    plugin = factory->createPluginObject(nullptr);
    if (plugin)
      info = {plugin->name(),    plugin->category(),      plugin->group(),
              plugin->author(),  plugin->date(),          plugin->info(),
              plugin->release(), plugin->vornisRelease(), plugin->icon()};
  } catch (...) {
    delete plugin;
    return;
  }
  if (!plugin) return;
  delete plugin;
  const bool taken = pluginInformation(info.name) != nullptr;
  log.push_back({info.name, !taken});
  if (!taken) entries.push_back(std::make_unique<Entry>(Entry{factory, info}));
}

std::vector<std::string> PluginLister::availablePlugins(const std::string& category) const {
  std::vector<std::string> names;
  for (const auto& entry : entries)
    if (category.empty() || entry->information.category == category)
      names.push_back(entry->information.name);
  return names;
}

bool PluginLister::pluginExists(const std::string& name) const {
  return pluginInformation(name) != nullptr;
}

const PluginInformation* PluginLister::pluginInformation(const std::string& name) const {
  for (const auto& entry : entries)
    if (entry->information.name == name) return &entry->information;
  return nullptr;
}

Plugin* PluginLister::getPluginObject(const std::string& name, PluginContext* context) const {
  for (const auto& entry : entries) {
    if (entry->information.name != name) continue;
    try {
      return entry->factory->createPluginObject(context);
    } catch (...) {
      return nullptr;
    }
  }
  return nullptr;
}

void PluginLister::removePlugin(const std::string& name) {
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if ((*it)->information.name == name) {
      entries.erase(it);
      return;
    }
}

}  // namespace vornis
