#pragma once
#include <vornis/Version.h>
#include <string>

namespace vornis {

/// Anything the host finds by name in its registry: algorithms, importers,
/// interactors. A plugin answers its metadata; the numbers are derived from
/// the release strings ("1.0" gives major 1, minor 0). A plugin class
/// usually declares its metadata with VORNIS_PLUGIN_INFORMATION (below) and
/// registers with VORNIS_REGISTER_PLUGIN (PluginFactory.h).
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
  /// The host release the plugin was built against: VORNIS_RELEASE of the
  /// headers it was compiled with, defined in the plugin's own class (as
  /// VORNIS_PLUGIN_INFORMATION does), not inherited from a host class. The
  /// registry refuses a plugin whose major release is not the host's.
  virtual std::string vornisRelease() const = 0;
  virtual std::string major() const;
  virtual std::string minor() const;
  virtual std::string vornisMajor() const;
  virtual std::string vornisMinor() const;
  virtual int id() const { return 0; }
  virtual std::string programmingLanguage() const { return "C++"; }
};

}  // namespace vornis

/// Declares a plugin's metadata inside its class, in the class's public
/// part: its name (the key of the registry), group, author, date, info text
/// and release, each a string, and the host release it is built against
/// (VORNIS_RELEASE of the headers this class is compiled with).
///
///   class NodeDegree : public vornis::Algorithm {
///    public:
///     VORNIS_PLUGIN_INFORMATION("Node Degree", "Measure", "A. Author", "2026-05-01",
///                               "The number of edges of each node.", "1.0")
///     ...
///   };
// clang-format off
#define VORNIS_PLUGIN_INFORMATION(NAME, GROUP, AUTHOR, DATE, INFO, RELEASE) \
  std::string name() const override { return NAME; }                        \
  std::string group() const override { return GROUP; }                      \
  std::string author() const override { return AUTHOR; }                    \
  std::string date() const override { return DATE; }                        \
  std::string info() const override { return INFO; }                        \
  std::string release() const override { return RELEASE; }                  \
  std::string vornisRelease() const override { return VORNIS_RELEASE; }
// clang-format on
