#include <vornis/PluginLister.h>

#include <vornis/FactoryInterface.h>
#include <vornis/Plugin.h>
#include <vornis/Version.h>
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
  std::string problem = releaseProblem(info.vornisRelease);
  const bool accepted = !taken && problem.empty();
  log.push_back({info.name, accepted, std::move(problem)});
  if (accepted) entries.push_back(std::make_unique<Entry>(Entry{factory, info}));
}

namespace {
// A release as a report line may show it: at most a few characters, control
// characters as '?', so that a plugin's text cannot forge report lines.
std::string shown(const std::string& release) {
  constexpr std::size_t MAX_SHOWN = 32;
  std::string text = release.substr(0, MAX_SHOWN);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return release.size() > MAX_SHOWN ? text + "..." : text;
}
}  // namespace

std::string PluginLister::releaseProblem(const std::string& vornisRelease) {
  // Compared as Plugin::vornisMajor reads a release: the text before the
  // first dot.
  const std::string major = vornisRelease.substr(0, vornisRelease.find('.'));
  if (major == std::to_string(VORNIS_RELEASE_MAJOR)) return "";
  const std::string host = std::string("this host is release ") + hostRelease();
  if (vornisRelease.empty()) return "declares no Vornis release; " + host;
  return "built for Vornis release " + shown(vornisRelease) + "; " + host;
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
