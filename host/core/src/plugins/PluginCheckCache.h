#pragma once
#include <vornis/internal/PluginCheck.h>
#include <map>
#include <string>
#include <vector>

#include "FileKey.h"

namespace vornis {

/// The verdicts of the plugin check, kept in a file between starts so that a
/// start only tries the libraries that are new or changed.
///
/// A verdict holds only for the same bytes: it is keyed by the library's
/// SHA-256, with its size and modification time as a fast pre-check (see
/// FileKey), and by the checker's key the same way. A verdict whose key no
/// longer matches is dropped and the library is checked again.
///
/// The file holds one JSON object a line: a header (format, checker), then
/// one verdict a line, at most MAX_ENTRIES (the newest kept) of at most
/// MAX_LINE_BYTES each, so reading it costs time and memory in proportion to
/// its size, which is at most MAX_FILE_BYTES. It is opened only when it is
/// a regular file (O_NOFOLLOW, O_NONBLOCK, fstat before reading) and written
/// through AtomicFile, so it is never torn. A FIFO or device in its place is
/// reported and left alone; a symbolic link, an oversize or a corrupt file is
/// reported and replaced. Each report is one line in notices(). The cache is
/// an aid to speed: a missing, unreadable or unwritable one changes nothing
/// else.
class PluginCheckCache {
 public:
  static constexpr std::size_t MAX_ENTRIES = 256;
  static constexpr std::size_t MAX_LINE_BYTES = 16384;
  static constexpr std::size_t MAX_FILE_BYTES = (MAX_ENTRIES + 1) * MAX_LINE_BYTES;

  /// Reads file (empty: no cache at all); checker is the checker executable,
  /// whose key every verdict also depends on. O(size of the file).
  PluginCheckCache(std::string file, const std::string& checker);

  /// The recorded verdict of library if its key still matches: a stat, and
  /// a read of the library when its size and time match. A verdict that no
  /// longer matches is dropped.
  bool find(const std::string& library, PluginCheck::Verdict& verdict);
  /// Records a lasting verdict (a time-out is not recorded: load may cause
  /// it) of a check that began when library had keyBefore; nothing when the
  /// library has another key now, since the verdict may be of other bytes.
  /// Reads the library once.
  void store(const std::string& library, const FileKey& keyBefore,
             const PluginCheck::Verdict& verdict);
  /// Writes the cache back if it changed, without the verdicts of libraries
  /// that are gone; replaces the file atomically. O(entries).
  void save();

  /// One line per problem with the cache file, each naming it.
  const std::vector<std::string>& notices() const { return reported; }

 private:
  struct Entry {
    FileKey key;
    long long checked = 0;  ///< when the verdict was made, seconds since 1970
    PluginCheck::Verdict verdict;
  };
  void read();
  void parse(const std::string& text);
  void keepNewest();
  void notice(const std::string& text);

  std::string file;
  FileKey checkerKey;
  bool haveChecker = false;
  bool writable = true;  ///< false when something that is no file is in its place
  std::map<std::string, Entry> entries;
  bool changed = false;
  std::vector<std::string> reported;
};

}  // namespace vornis
