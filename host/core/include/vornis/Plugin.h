#pragma once
#include <string>

namespace vornis {

/// Anything the host finds by name in its registry: algorithms, importers,
/// interactors. A plugin answers its metadata; the numbers are derived from
/// the release strings ("1.0" gives major 1, minor 0).
class Plugin {
 public:
  virtual ~Plugin() = default;
  /// A Qt resource path of the plugin's icon.
  virtual std::string icon() const { return ":/vornis/gui/icons/32/plugin_" + category() + ".png"; }
  /// The kind of plugin: "Algorithm", "Interactor", ...
  virtual std::string category() const = 0;
  virtual std::string name() const = 0;
  virtual std::string group() const { return ""; }
  virtual std::string author() const = 0;
  virtual std::string date() const = 0;
  virtual std::string info() const = 0;
  virtual std::string release() const = 0;
  /// The host release the plugin was built against.
  virtual std::string vornisRelease() const = 0;
  virtual std::string major() const;
  virtual std::string minor() const;
  virtual std::string vornisMajor() const;
  virtual std::string vornisMinor() const;
  virtual int id() const { return 0; }
  virtual std::string programmingLanguage() const { return "C++"; }
};

/// The release this host reports, and against which plugins are built.
inline const char* vornisHostRelease() { return "4.8"; }

}  // namespace vornis
