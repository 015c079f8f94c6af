#pragma once

namespace vornis {

class Plugin;
class PluginContext;

/// Makes instances of one plugin. A plugin library defines one global
/// factory, which registers itself with PluginLister while the library loads.
class FactoryInterface {
 public:
  /// A new instance the caller owns; context may be null.
  virtual Plugin* createPluginObject(PluginContext* context) = 0;

 protected:
  ~FactoryInterface() = default;
};

}  // namespace vornis
