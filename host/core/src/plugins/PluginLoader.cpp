#include <vornis/PluginLoader.h>

#include <dirent.h>
#include <dlfcn.h>

#include <vornis/PluginLister.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LibraryFileCheck.h"

namespace vornis {

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

void PluginLoader::loadPluginsFromDir(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) {
    failed.push_back(
        {directory, std::string("cannot open the plugin directory: ") + std::strerror(errno)});
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (endsWith(name, ".so")) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) loadPluginLibrary(directory + "/" + name);
}

bool PluginLoader::loadPluginLibrary(const std::string& path) {
  if (std::find(loadedFiles.begin(), loadedFiles.end(), path) != loadedFiles.end()) return true;
  PluginLister& lister = PluginLister::instance();
  unsigned long before = lister.registrationCount();
  std::string damage;
  if (!libraryFileIsComplete(path, damage)) {
    failed.push_back({path, damage});
    return false;
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* reason = dlerror();
    failed.push_back({path, reason ? reason : "the library could not be loaded"});
    return false;
  }
  if (lister.registrationCount() == before) {
    // Nothing of it is in use: it can go again.
    dlclose(handle);
    failed.push_back({path, "the library registers no plugin"});
    return false;
  }
  loadedFiles.push_back(path);
  return true;
}

}  // namespace vornis
