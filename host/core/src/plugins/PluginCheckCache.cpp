#include "PluginCheckCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/internal/AtomicFile.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace vornis {
namespace {

// 2: one JSON object a line, verdicts keyed by the libraries' digests.
constexpr int CACHE_FORMAT = 2;

using Json = nlohmann::json;

Json keyToJson(const FileKey& key) {
  return {{"size", key.size},
          {"mtime", {key.mtimeSeconds, key.mtimeNanoseconds}},
          {"sha256", key.sha256}};
}

FileKey keyFromJson(const Json& json) {
  FileKey key;
  key.size = json.at("size").get<unsigned long long>();
  key.mtimeSeconds = json.at("mtime").at(0).get<long long>();
  key.mtimeNanoseconds = json.at("mtime").at(1).get<long long>();
  key.sha256 = json.at("sha256").get<std::string>();
  return key;
}

std::string dumped(const Json& json) {
  // Invalid UTF-8 in a name or reason is replaced, not thrown.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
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

PluginCheckCache::PluginCheckCache(std::string cacheFile, const std::string& checker)
    : file(std::move(cacheFile)), haveChecker(FileKey::of(checker, checkerKey)) {
  if (!file.empty()) read();
}

void PluginCheckCache::notice(const std::string& text) {
  reported.push_back("the plugin check cache " + file + " " + text);
}

// Looks at the entry before opening it, and again at what was opened (the
// entry may have been swapped in between): only a regular file of a
// plausible size is read.
void PluginCheckCache::read() {
  struct stat status;
  if (lstat(file.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      notice(std::string("cannot be read: ") + std::strerror(errno));
    return;
  }
  int fd = -1, openError = 0;
  if (S_ISREG(status.st_mode)) {
    fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    openError = fd < 0 ? errno : 0;
    if (fd >= 0 && fstat(fd, &status) != 0) status.st_mode = 0;
  }
  if (S_ISLNK(status.st_mode) || openError == ELOOP) {
    notice("is a symbolic link, which is not followed; it is replaced");
    changed = true;
  } else if (openError != 0) {
    notice(std::string("cannot be read: ") + std::strerror(openError));
  } else if (!S_ISREG(status.st_mode)) {
    notice(std::string("is ") + kindOf(status.st_mode) +
           ", not a regular file; it is left alone and no verdict is kept");
    writable = false;
  } else if (static_cast<unsigned long long>(status.st_size) > MAX_FILE_BYTES) {
    notice("has " + std::to_string(status.st_size) + " bytes, more than a cache of " +
           std::to_string(MAX_ENTRIES) + " verdicts holds; it is replaced");
    changed = true;
  } else {
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);  // a file that shrank meanwhile is read as far as it goes
    parse(text);
  }
  if (fd >= 0) close(fd);
}

void PluginCheckCache::parse(const std::string& text) {
  std::size_t lineNumber = 0;
  try {
    std::size_t start = 0;
    bool header = true;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++lineNumber;
      const std::size_t length = end - start;
      if (length > MAX_LINE_BYTES) throw std::length_error("line too long");
      const Json line = Json::parse(text.data() + start, text.data() + end);
      start = end + 1;
      if (header) {
        header = false;
        // Another format, or verdicts of another checker: silently none.
        if (line.at("format") != CACHE_FORMAT || !haveChecker ||
            keyFromJson(line.at("checker")) != checkerKey) {
          changed = true;
          return;
        }
        continue;
      }
      Entry entry;
      entry.key = keyFromJson(line);
      entry.checked = line.at("checked").get<long long>();
      entry.verdict.loadable = line.at("loadable").get<bool>();
      entry.verdict.names = line.at("names").get<std::vector<std::string>>();
      entry.verdict.reason = line.at("reason").get<std::string>();
      Entry& kept = entries[line.at("library").get<std::string>()];
      if (entry.checked >= kept.checked) kept = std::move(entry);
    }
    if (header) throw std::length_error("empty");
  } catch (const std::exception&) {
    // Earlier versions wrote one indented JSON document: no report for that.
    if (!(lineNumber == 1 && text.compare(0, 2, "{\n") == 0))
      notice(lineNumber == 0 || text.empty()
                 ? "is empty; it is replaced"
                 : "is corrupt at line " + std::to_string(lineNumber) + "; it is replaced");
    entries.clear();
    changed = true;
    return;
  }
  keepNewest();
}

// A cache written by hand or by another program may hold more verdicts than
// we keep: the newest stay.
void PluginCheckCache::keepNewest() {
  if (entries.size() <= MAX_ENTRIES) return;
  notice("holds " + std::to_string(entries.size()) + " verdicts, more than " +
         std::to_string(MAX_ENTRIES) + "; the newest are kept");
  std::vector<std::pair<long long, std::string>> ages;
  for (const auto& [library, entry] : entries) ages.emplace_back(entry.checked, library);
  std::nth_element(ages.begin(), ages.begin() + MAX_ENTRIES, ages.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto it = ages.begin() + MAX_ENTRIES; it != ages.end(); ++it) entries.erase(it->second);
  changed = true;
}

bool PluginCheckCache::find(const std::string& library, PluginCheck::Verdict& verdict) {
  const auto found = entries.find(library);
  if (found == entries.end()) return false;
  FileKey now;
  // The stamp first, so that a changed library is not read for nothing.
  const bool same = FileKey::stampOf(library, now) && now.sameStamp(found->second.key) &&
                    FileKey::of(library, now) && now == found->second.key;
  if (!same) {
    entries.erase(found);
    changed = true;
    return false;
  }
  verdict = found->second.verdict;
  return true;
}

void PluginCheckCache::store(const std::string& library, const FileKey& keyBefore,
                             const PluginCheck::Verdict& verdict) {
  if (!verdict.lasting || !haveChecker || keyBefore.sha256.empty()) return;
  FileKey after;
  if (!FileKey::of(library, after) || after != keyBefore) return;
  entries[library] = Entry{after, static_cast<long long>(std::time(nullptr)), verdict};
  changed = true;
}

void PluginCheckCache::save() {
  if (!changed || file.empty() || !writable || !haveChecker) return;
  std::vector<std::pair<long long, const std::string*>> newest;
  for (const auto& [library, entry] : entries) newest.emplace_back(entry.checked, &library);
  std::sort(newest.begin(), newest.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text = dumped({{"format", CACHE_FORMAT}, {"checker", keyToJson(checkerKey)}}) + '\n';
  std::size_t kept = 0;
  FileKey present;
  for (const auto& [checked, library] : newest) {
    if (kept == MAX_ENTRIES) break;
    if (!FileKey::stampOf(*library, present)) continue;  // gone since
    const Entry& entry = entries.at(*library);
    Json line = keyToJson(entry.key);
    line["library"] = *library;
    line["checked"] = checked;
    line["loadable"] = entry.verdict.loadable;
    line["names"] = entry.verdict.names;
    line["reason"] = entry.verdict.reason;
    const std::string written = dumped(line);
    if (written.size() > MAX_LINE_BYTES) continue;  // checked again at each start
    text += written + '\n';
    ++kept;
  }
  makeFolders(file);
  AtomicFile out(file);
  std::string reason;
  if (!out.open(reason) || !out.write(text.data(), text.size(), reason) || !out.commit(reason)) {
    const std::string system = "cannot write: ";
    if (reason.compare(0, system.size(), system) == 0)
      reason = "cannot be written: " + reason.substr(system.size());
    notice(reason + "; the verdicts are not kept");
  }
  changed = false;
}

}  // namespace vornis
