#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vornis {

/// Replaces a file so that it is never seen torn. The bytes go to a fresh
/// file in the target's folder, created exclusively (an unnamed O_TMPFILE
/// file where the file system has them, else mkstemp's unpredictable name),
/// which is flushed to disk and renamed over the target only when complete:
/// a reader, a second writer or a kill at any moment finds the old file or
/// the new one, whole. A write that fails leaves the old file as it was.
///
/// The target itself is never opened. When it exists it must be a regular
/// file or a symbolic link: a link is replaced by the new file and its target
/// left untouched; a FIFO, device, socket or folder is refused and left
/// alone (opening one may block or act). A replaced regular file's
/// permissions carry over; a new file gets 0666 less the umask.
///
/// Usage: open(), write() or descriptor(), commit(). Destroying an AtomicFile
/// that was not committed discards what was written.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Checks the target and creates the new file. False with the reason
  /// ("a FIFO, not a regular file: left alone", "cannot write: No such file
  /// or directory"; without the path, which the caller names).
  bool open(std::string& reason);
  /// The new file, open for writing, for writers that take a descriptor;
  /// -1 before open() and after commit() or discard().
  int descriptor() const { return fd; }
  /// Appends size bytes. False with the system's reason.
  bool write(const void* data, std::size_t size, std::string& reason);
  /// Flushes the new file to disk and renames it over the target. False
  /// with the reason, the target then unchanged. One system call more than
  /// the rename makes the rename itself durable (the folder is flushed).
  bool commit(std::string& reason);
  /// Drops the new file; the target is unchanged.
  void discard();

  /// Whether path may be replaced: it does not exist, or is a regular file
  /// or a symbolic link. Otherwise the reason names what it is. Looks at the
  /// entry only (lstat), never opens it.
  static bool replaceable(const std::string& path, std::string& reason);

 private:
  bool openUnnamed(mode_t mode);
  bool openNamed(mode_t mode, std::string& reason);
  bool linkUnnamed(std::string& reason);

  std::string target;
  std::string folder;
  std::string temporary;  ///< the new file's name, once it has one
  int fd = -1;
  bool unnamed = false;  ///< an O_TMPFILE file, named only at commit
};

}  // namespace vornis
