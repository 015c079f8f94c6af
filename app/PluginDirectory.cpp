#include "PluginDirectory.h"

#include <vornis/PluginLoader.h>
#include <QDir>
#include <QFileInfo>

namespace vornis {
namespace {

bool sameDirectory(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
  return !ca.isEmpty() && ca == cb;
}

}  // namespace

std::string PluginDirectory::defaultDirectory(const std::string& applicationDir) {
  const QString appDir = QString::fromStdString(applicationDir);
  if (sameDirectory(appDir, QStringLiteral(VORNIS_BUILD_BIN_DIR))) return VORNIS_PLUGIN_BUILD_DIR;
  // <prefix>/bin/vornis finds <prefix>/<plugin dir>, wherever the prefix was moved.
  const QString besideExecutable =
      QDir(appDir).absoluteFilePath(QStringLiteral("../" VORNIS_PLUGIN_INSTALL_DIR));
  if (QFileInfo(besideExecutable).isDir()) return QDir::cleanPath(besideExecutable).toStdString();
  return VORNIS_INSTALL_PREFIX "/" VORNIS_PLUGIN_INSTALL_DIR;
}

unsigned PluginDirectory::load(const std::string& directory, std::ostream& err) {
  PluginLoader loader;
  loader.loadPluginsFromDir(directory);
  for (const PluginLoader::Failure& failure : loader.failures()) {
    // The dynamic loader's messages start with the path already.
    std::string reason = failure.reason;
    const std::string named = failure.file + ": ";
    if (reason.compare(0, named.size(), named) == 0) reason.erase(0, named.size());
    err << "vornis: plugin " << failure.file << ": " << reason << '\n';
  }
  return static_cast<unsigned>(loader.loaded().size());
}

}  // namespace vornis
