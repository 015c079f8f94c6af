#pragma once

namespace vornis {

/// What the host hands to a plugin it creates; subclasses carry the data a
/// kind of plugin needs. Plugins must accept a null context.
class PluginContext {
 public:
  virtual ~PluginContext() = default;
};

}  // namespace vornis
