#pragma once
#include <vornis/FactoryInterface.h>
#include <vornis/Plugin.h>
#include <vornis/PluginContext.h>
#include <vornis/PluginLister.h>
#include <type_traits>

namespace vornis {

/// The factory of one plugin class: creates an instance with the host's
/// context when the class takes one (a PluginContext pointer, const or
/// not), else with its default constructor. Creating the factory registers
/// nothing; VORNIS_REGISTER_PLUGIN defines one and registers it.
template <typename PluginClass>
class PluginFactory final : public FactoryInterface {
  static_assert(std::is_base_of_v<Plugin, PluginClass>, "a plugin derives from vornis::Plugin");

 public:
  /// A new instance the caller owns; context may be null.
  Plugin* createPluginObject(PluginContext* context) override {
    if constexpr (std::is_constructible_v<PluginClass, PluginContext*>)
      return new PluginClass(context);
    else
      return new PluginClass();
  }
};

/// Registers factory with the process's registry. Returns true, so that a
/// static initialiser can call it.
inline bool registerPluginFactory(FactoryInterface& factory) {
  PluginLister::registerPlugin(&factory);
  return true;
}

}  // namespace vornis

#define VORNIS_PLUGIN_CONCAT_(A, B) A##B
#define VORNIS_PLUGIN_CONCAT(A, B) VORNIS_PLUGIN_CONCAT_(A, B)

/// Registers the plugin class CLASS while its library loads (or, in a
/// program, before main): one factory of static storage, handed to
/// PluginLister. Write it once per class at namespace scope of one source
/// file, after the class:
///
///   VORNIS_REGISTER_PLUGIN(NodeDegree)
///
/// The registry reads the metadata from one instance made with a null
/// context; the class must allow that and stay cheap to construct.
#define VORNIS_REGISTER_PLUGIN(CLASS)                                                       \
  namespace {                                                                               \
  ::vornis::PluginFactory<CLASS> VORNIS_PLUGIN_CONCAT(vornisPluginFactory, __LINE__);       \
  [[maybe_unused]] const bool VORNIS_PLUGIN_CONCAT(vornisPluginRegistered, __LINE__) =      \
      ::vornis::registerPluginFactory(VORNIS_PLUGIN_CONCAT(vornisPluginFactory, __LINE__)); \
  }
