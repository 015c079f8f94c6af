#pragma once
#include <string>

namespace vornis {

/// What a cached verdict of the plugin check is bound to: the file's bytes,
/// by their SHA-256 digest. Size and modification time are kept beside the
/// digest as a fast pre-check (a file of another size or time is another
/// file, found without reading it) but never as the proof: `touch -r` sets
/// any modification time, and a file rewritten in place (`dd conv=notrunc`)
/// keeps its size and inode, while its digest changes with any byte.
///
/// A digest rather than the change time (st_ctime, which no user call sets):
/// it means the same on every file system (vfat, network and FUSE file
/// systems fill st_ctime as they please, tar and rsync restore files whose
/// times say nothing) and costs one read of a file the loader is about to
/// map anyway (about 0.6 ms a megabyte: SHA-256 runs at a tenth of the
/// speed of a plain read of a cached file, bench_plugin_check).
struct FileKey {
  unsigned long long size = 0;
  long long mtimeSeconds = 0;
  long long mtimeNanoseconds = 0;
  std::string sha256;  ///< lower-case hex; empty for a key of the stamp alone

  /// The size and modification time of the regular file at path (links
  /// followed), without reading it. False for anything else or no file.
  static bool stampOf(const std::string& path, FileKey& key);
  /// The whole key, the file read once through. False when it is no
  /// regular file, cannot be read, or changed while it was read. Never
  /// blocks: a FIFO or device is not opened for reading.
  static bool of(const std::string& path, FileKey& key);

  bool sameStamp(const FileKey& other) const {
    return size == other.size && mtimeSeconds == other.mtimeSeconds &&
           mtimeNanoseconds == other.mtimeNanoseconds;
  }
  bool operator==(const FileKey& other) const { return sameStamp(other) && sha256 == other.sha256; }
  bool operator!=(const FileKey& other) const { return !(*this == other); }
};

}  // namespace vornis
