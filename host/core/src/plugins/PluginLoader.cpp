#include <vornis/internal/PluginLoader.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <vornis/internal/PluginCheck.h>
#include <vornis/PluginLister.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileKey.h"
#include "LibraryFileCheck.h"
#include "PluginCheckCache.h"

namespace vornis {

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a name shorter than
  // the suffix.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}
}  // namespace

PluginLoader::PluginLoader() = default;
// Defined here, where PluginCheckCache is a complete type, which destroying the cache needs.
PluginLoader::~PluginLoader() = default;

// An empty checkerPath leaves the checks off: checkAhead and passesCheck then return at once.
void PluginLoader::checkFirst(const std::string& checkerPath, double limitSeconds,
                              const std::string& cacheFile) {
  checker = checkerPath;
  timeLimitSeconds = limitSeconds;
  // Must be set whenever checker is not empty, since the checking methods use cache without
  // testing it.
  cache = std::make_unique<PluginCheckCache>(cacheFile, checker);
}

const std::vector<std::string>& PluginLoader::notices() const {
  static const std::vector<std::string> none;
  return cache ? cache->notices() : none;
}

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
  // readdir promises no order. Sorting fixes the load order and with it who wins a contested name:
  // of a.so and b.so, a.so comes first.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(directory + "/" + name);
  checkAhead(paths);
  for (const std::string& path : paths) loadPluginLibrary(path);
}

// Tries the libraries that need it all at once, a few children at a time.
// The verdicts, cached or fresh (time-outs included, which the cache does
// not keep), wait in checkedNow for loadPluginLibrary.
void PluginLoader::checkAhead(const std::vector<std::string>& paths) {
  if (checker.empty()) return;
  std::vector<std::string> unchecked;
  std::vector<FileKey> keysBefore;
  for (const std::string& path : paths) {
    struct stat status;
    std::string reason;
    if (stat(path.c_str(), &status) != 0 || !isRegularFile(status, reason) ||
        !libraryFileIsLoadable(path, reason))
      continue;
    PluginCheck::Verdict verdict;
    if (cache->find(path, verdict)) {
      checkedNow[path] = verdict;
      continue;
    }
    unchecked.push_back(path);
    keysBefore.emplace_back();
    FileKey::of(path, keysBefore.back());
  }
  const std::vector<PluginCheck::Verdict> verdicts =
      PluginCheck::runAll(checker, unchecked, timeLimitSeconds, PARALLEL_CHECKS);
  for (std::size_t i = 0; i < unchecked.size(); ++i) {
    cache->store(unchecked[i], keysBefore[i], verdicts[i]);
    checkedNow[unchecked[i]] = verdicts[i];
  }
  cache->save();
}

bool PluginLoader::loadPluginLibrary(const std::string& path) {
  // Loading the same path again is a success and reports nothing. Paths are compared as text;
  // another spelling of one goes on to the inode test and is refused there.
  if (std::find(loadedFiles.begin(), loadedFiles.end(), path) != loadedFiles.end()) return true;
  // Looked at before anything opens it: opening a FIFO blocks, opening a
  // device may do something.
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return refuse(path, std::strerror(errno));
  std::string reason;
  if (!isRegularFile(status, reason)) return refuse(path, reason);
  // Device and inode identify the file itself, so a symbolic or hard link to a loaded library is
  // caught before the check or dlopen.
  if (const Library* same = alreadyLoaded(status.st_dev, status.st_ino, nullptr))
    return refuse(path, "already loaded as " + same->path);
  if (!libraryFileIsLoadable(path, reason)) return refuse(path, reason);
  if (!passesCheck(path)) return false;

  // Static initialisers run inside dlopen, so the log's length beforehand marks where this
  // library's registrations begin: with 5 before and 7 after, entries 5 and 6 are its own.
  const std::size_t before = PluginLister::instance().registrations().size();
  // Clears an older error, so that the text read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here rather than at its first call; RTLD_GLOBAL
  // offers the library's symbols to those loaded after it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* error = dlerror();
    return refuse(path, error ? error : "the library could not be loaded");
  }
  // dlopen returns the handle it gave before when it takes the file for a library already open,
  // and counts one more reference. The zeros are not looked at when a handle is given.
  if (const Library* same = alreadyLoaded(0, 0, handle)) {
    dlclose(handle);  // only the reference just taken
    return refuse(path, "already loaded as " + same->path);
  }
  if (!keepRegistrations(path, before)) {
    // Nothing of it is in use: it can go again.
    dlclose(handle);
    return false;
  }
  libraries.push_back({path, status.st_dev, status.st_ino, handle});
  loadedFiles.push_back(path);
  return true;
}

bool PluginLoader::refuse(const std::string& path, const std::string& reason) {
  failed.push_back({path, reason});
  return false;
}

// The child's verdict, cached or fresh, and the names it would register
// against those taken already.
bool PluginLoader::passesCheck(const std::string& path) {
  if (checker.empty()) return true;
  PluginCheck::Verdict verdict;
  const auto early = checkedNow.find(path);
  if (early != checkedNow.end()) {
    verdict = early->second;
  } else if (!cache->find(path, verdict)) {
    FileKey before;
    FileKey::of(path, before);
    verdict = PluginCheck::run(checker, path, timeLimitSeconds);
    cache->store(path, before, verdict);
    cache->save();
  }
  if (!verdict.loadable) return refuse(path, verdict.reason);
  if (verdict.names.empty()) return refuse(path, "the library registers no plugin");
  const PluginLister& lister = PluginLister::instance();
  for (const std::string& name : verdict.names)
    if (lister.pluginExists(name))
      return refuse(path,
                    "registers " + quoted(name) + ", a name already taken by " + ownerOf(name));
  return true;
}

// Compares by handle if one is given, otherwise by device and inode. The pointer goes into
// libraries, so it holds only until that list changes.
const PluginLoader::Library* PluginLoader::alreadyLoaded(dev_t device, ino_t inode,
                                                         void* handle) const {
  for (const Library& library : libraries)
    if (handle ? library.handle == handle : library.device == device && library.inode == inode)
      return &library;
  return nullptr;
}

std::string PluginLoader::ownerOf(const std::string& name) const {
  const auto found = owners.find(name);
  // A taken name that no loaded library is recorded for is put down to the host, as with the
  // built-in algorithms.
  return found != owners.end() ? found->second : "the host";
}

// Records what the library registered since firstRegistration. False (and
// reported) when it registered nothing that was kept.
bool PluginLoader::keepRegistrations(const std::string& path, std::size_t firstRegistration) {
  const auto& log = PluginLister::instance().registrations();
  std::vector<std::string> accepted;
  std::vector<const PluginLister::Registration*> refused;
  for (std::size_t i = firstRegistration; i < log.size(); ++i)
    if (log[i].accepted)
      accepted.push_back(log[i].name);
    else
      refused.push_back(&log[i]);
  const std::string leftOut = accepted.empty() ? "" : "; that plugin is left out";
  for (const PluginLister::Registration* r : refused)
    failed.push_back(
        {path, "registers " + quoted(r->name) + ", " +
                   (r->releaseProblem.empty() ? "a name already taken by " + ownerOf(r->name)
                                              : r->releaseProblem) +
                   leftOut});
  for (const std::string& name : accepted) owners[name] = path;
  if (accepted.empty() && refused.empty())
    failed.push_back({path, "the library registers no plugin"});
  return !accepted.empty();
}

}  // namespace vornis
