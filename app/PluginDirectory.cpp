/*
 * Chooses the plugin folder and the check's cache file from the application's directory and the
 * environment, then loads the folder and writes the outcome to a stream. load() sets up the check
 * before it loads anything, and reports in order the loader's notices, the failures and a folder
 * without an interactor. Failures do not stop it: the number of libraries loaded is returned in
 * each case.
 */
#include "PluginDirectory.h"

#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/internal/PluginLoader.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace vornis {
namespace {

constexpr double DEFAULT_CHECK_SECONDS = 5;

// Canonical paths make symbolic links and ".." irrelevant. Qt gives an empty one for a path that
// does not exist, so two missing directories do not count as the same.
bool sameDirectory(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
  return !ca.isEmpty() && ca == cb;
}

// An unset variable and one set to nothing both give "", since a std::string must not be built
// from the null that getenv returns.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A positive number of seconds from VORNIS_PLUGIN_CHECK_SECONDS, else the default.
double checkSeconds() {
  const std::string text = environment("VORNIS_PLUGIN_CHECK_SECONDS");
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text has to be a number, so "5s" falls back to the default, as do 0, a negative
  // value, "nan" and anything above 600.
  return !text.empty() && end && *end == '\0' && value > 0 && value <= 600 ? value
                                                                           : DEFAULT_CHECK_SECONDS;
}

// Whether the registrations since firstRegistration include an interactor.
bool addsAnInteractor(std::size_t firstRegistration) {
  // The log is read from an index rather than compared by name, so plugins registered earlier do
  // not count. A refused registration does not count either.
  const PluginLister& lister = PluginLister::instance();
  const auto& log = lister.registrations();
  for (std::size_t i = firstRegistration; i < log.size(); ++i) {
    const PluginInformation* info = lister.pluginInformation(log[i].name);
    if (log[i].accepted && info && info->category == names::INTERACTOR_CATEGORY) return true;
  }
  return false;
}

}  // namespace

std::string PluginDirectory::defaultDirectory(const std::string& applicationDir) {
  const QString appDir = QString::fromStdString(applicationDir);
  if (sameDirectory(appDir, QStringLiteral(VORNIS_BUILD_BIN_DIR))) return VORNIS_PLUGIN_BUILD_DIR;
  // <prefix>/bin/vornis finds <prefix>/<plugin dir>, wherever the prefix was moved.
  const QString besideExecutable =
      QDir(appDir).absoluteFilePath(QStringLiteral("../" VORNIS_PLUGIN_INSTALL_DIR));
  if (QFileInfo(besideExecutable).isDir()) return QDir::cleanPath(besideExecutable).toStdString();
  // The last resort is returned without looking whether it exists.
  return VORNIS_INSTALL_PREFIX "/" VORNIS_PLUGIN_INSTALL_DIR;
}

std::string PluginDirectory::checkCacheFile() {
  std::string base = environment("XDG_CACHE_HOME");
  // The XDG rule: a relative path is to be ignored.
  if (base.empty() || base[0] != '/') {
    const std::string home = environment("HOME");
    // HOME has to be absolute too; otherwise there is no cache, rather than one relative to the
    // current directory.
    if (home.empty() || home[0] != '/') return "";
    base = home + "/.cache";
  }
  return base + "/vornis/plugin-checks.json";
}

unsigned PluginDirectory::load(const std::string& directory, const std::string& applicationDir,
                               std::ostream& err) {
  PluginLoader loader;
  const std::string checker = applicationDir + "/vornis-plugin-check";
  if (QFileInfo(QString::fromStdString(checker)).isExecutable())
    loader.checkFirst(checker, checkSeconds(), checkCacheFile());
  else
    err << "vornis: warning: the plugin check " << checker
        << " is missing; plugins are loaded unchecked\n";
  // Taken before loading, so that addsAnInteractor() looks only at what this folder registers.
  const std::size_t before = PluginLister::instance().registrations().size();
  loader.loadPluginsFromDir(directory);
  for (const std::string& notice : loader.notices()) err << "vornis: " << notice << '\n';
  for (const PluginLoader::Failure& failure : loader.failures()) {
    // The dynamic loader's messages start with the path already.
    std::string reason = failure.reason;
    // The path is printed once: for the file "/p/a.so", the reason "/p/a.so: undefined symbol" is
    // cut to "undefined symbol".
    const std::string named = failure.file + ": ";
    if (reason.compare(0, named.size(), named) == 0) reason.erase(0, named.size());
    err << "vornis: plugin " << failure.file << ": " << reason << '\n';
  }
  if (!addsAnInteractor(before))
    err << "vornis: the plugin folder " << directory
        << " holds no interactor; the host's pan-and-zoom navigator serves\n";
  return static_cast<unsigned>(loader.loaded().size());
}

unsigned PluginDirectory::load(const std::string& directory, std::ostream& err) {
  return load(directory, QCoreApplication::applicationDirPath().toStdString(), err);
}

}  // namespace vornis
