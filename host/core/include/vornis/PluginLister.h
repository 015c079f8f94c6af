#pragma once
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class FactoryInterface;
class Plugin;
class PluginContext;

/// What the registry knows of a plugin without creating one.
struct PluginInformation {
  std::string name, category, group, author, date, info, release, vornisRelease, icon;
};

/// The process's registry of plugins. registerPlugin creates one instance to
/// read the metadata, then keeps the factory under the plugin's name. The
/// first registration of a name wins: a later one of the same name is refused
/// (so a library cannot shadow a plugin already there) and only logged. A
/// plugin built for another major release of the host than this one (its
/// vornisRelease) is refused too, and logged with both releases: its classes
/// may not match the host's.
class PluginLister {
 public:
  static PluginLister& instance();
  static void registerPlugin(FactoryInterface* factory);

  /// Names in registration order, optionally of one category only.
  std::vector<std::string> availablePlugins(const std::string& category = "") const;
  bool pluginExists(const std::string& name) const;
  /// Null when unknown.
  const PluginInformation* pluginInformation(const std::string& name) const;
  /// A new instance the caller owns; null when unknown.
  Plugin* getPluginObject(const std::string& name, PluginContext* context) const;
  template <typename T>
  T* getPluginObject(const std::string& name, PluginContext* context) const;
  /// Forgets a plugin (for instance before its library goes away).
  void removePlugin(const std::string& name);
  /// Number of registerPlugin calls so far that gave a plugin, accepted or
  /// refused; lets the loader tell a library that registers nothing.
  unsigned long registrationCount() const { return log.size(); }
  /// One registerPlugin call that gave a plugin.
  struct Registration {
    std::string name;
    bool accepted;  ///< false: the name was taken already, or see releaseProblem
    /// Why the plugin's release is refused ("built for Vornis release 2.0;
    /// this host is release 1.0"); empty when it is not.
    std::string releaseProblem;
  };
  /// What is wrong with a plugin that declares vornisRelease for this host:
  /// empty when its major release is the host's (VORNIS_RELEASE_MAJOR of the
  /// running library), else a sentence naming both releases.
  static std::string releaseProblem(const std::string& vornisRelease);
  /// Every such call, in order; the loader reads what one library registered.
  const std::vector<Registration>& registrations() const { return log; }

 private:
  PluginLister() = default;
  /// Registers without going through instance(), so that the built-in
  /// algorithms can be registered while instance() is first run.
  void add(FactoryInterface* factory);
  struct Entry {
    FactoryInterface* factory;
    PluginInformation information;
  };
  // Entries stay where they are, so pluginInformation() pointers survive
  // later registrations.
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<Registration> log;
};

template <typename T>
T* PluginLister::getPluginObject(const std::string& name, PluginContext* context) const {
  Plugin* plugin = getPluginObject(name, context);
  T* typed = dynamic_cast<T*>(plugin);
  if (!typed) delete plugin;
  return typed;
}

}  // namespace vornis
