/*
 * Keeps verdicts in a JSON file keyed by library path and answers from it while the stat data of
 * library and checker match what was recorded. The constructor reads the file into a map, find and
 * store work on that map alone, and save writes it back. The checker's identity is taken once, at
 * construction: a mismatch there discards the whole file, while a changed library only makes its
 * own entry miss.
 */
#include "PluginCheckCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace vornis {
namespace {

// Compared for equality on reading, so a file with any other number is ignored whole.
constexpr int CACHE_FORMAT = 1;

// "" when the file cannot be examined: such a file is never found in the cache.
std::string identityOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return "";
  // Size 4096, time 100 s and 5 ns, inode 7 give "4096:100.5:7". The text is only compared for
  // equality, never taken apart.
  return std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + ":" + std::to_string(status.st_ino);
}

// Creates every missing folder of the path of file.
void makeFolders(const std::string& file) {
  // Starts after a leading slash and stops before the file name: "/a/b/c.json" makes "/a", then
  // "/a/b". The result of mkdir is ignored because it also fails for a folder that exists.
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1))
    mkdir(file.substr(0, slash).c_str(), 0700);
}

}  // namespace

PluginCheckCache::PluginCheckCache(std::string file, const std::string& checker)
    : file(std::move(file)), checkerIdentity(identityOf(checker)) {
  // The parameter of the same name has been moved from by now, so the member must be named through
  // this.
  if (this->file.empty()) return;
  std::ifstream in(this->file);
  if (!in) return;
  try {
    const nlohmann::json cache = nlohmann::json::parse(in);
    // at throws on a missing key, which the handler below turns into an empty cache.
    if (cache.at("format") != CACHE_FORMAT || cache.at("checker") != checkerIdentity) return;
    for (const auto& [library, entry] : cache.at("libraries").items()) {
      Entry read;
      read.identity = entry.at("identity").get<std::string>();
      read.verdict.loadable = entry.at("loadable").get<bool>();
      read.verdict.names = entry.at("names").get<std::vector<std::string>>();
      read.verdict.reason = entry.at("reason").get<std::string>();
      entries[library] = std::move(read);
    }
  } catch (const nlohmann::json::exception&) {
    entries.clear();  // a corrupt cache is no cache
  }
}

bool PluginCheckCache::find(const std::string& library, PluginCheck::Verdict& verdict) const {
  const auto found = entries.find(library);
  if (found == entries.end() || checkerIdentity.empty()) return false;
  const std::string identity = identityOf(library);
  if (identity.empty() || identity != found->second.identity) return false;
  verdict = found->second.verdict;
  return true;
}

void PluginCheckCache::store(const std::string& library, const PluginCheck::Verdict& verdict) {
  const std::string identity = identityOf(library);
  if (!verdict.lasting || identity.empty() || checkerIdentity.empty()) return;
  entries[library] = Entry{identity, verdict};
  changed = true;
}

void PluginCheckCache::save() const {
  if (!changed || file.empty()) return;
  nlohmann::json libraries = nlohmann::json::object();
  for (const auto& [library, entry] : entries) {
    if (identityOf(library).empty()) continue;  // gone since
    libraries[library] = {{"identity", entry.identity},
                          {"loadable", entry.verdict.loadable},
                          {"names", entry.verdict.names},
                          {"reason", entry.verdict.reason}};
  }
  const nlohmann::json cache = {
      {"format", CACHE_FORMAT}, {"checker", checkerIdentity}, {"libraries", libraries}};
  makeFolders(file);
  // Lies in the same folder as the target, so the rename stays within one file system; the process
  // id keeps two running hosts from writing the same temporary.
  const std::string temporary = file + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    // Invalid UTF-8 in a name or reason is replaced, not thrown.
    out << cache.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing before the rename brings out a failed write, such as on a full disk, while the old
    // cache is still in place.
    if (!out.flush()) {
      out.close();
      std::remove(temporary.c_str());
      return;
    }
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace vornis
