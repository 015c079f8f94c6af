#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiskUsage.h"

namespace vornis {

class PluginProgress;

/// What an entry takes by itself, from its lstat.
DiskEntry diskEntryOf(const struct stat& info);

/// Reads the folders below a root on several threads: each folder is
/// opened relative to its parent's descriptor (openat, O_NOFOLLOW), listed
/// through fdopendir, and each entry read with fstatat(AT_SYMLINK_NOFOLLOW);
/// its entries are sorted by name and its sub-folders handed to the next
/// idle thread. What each folder holds is kept with it, so the caller can
/// put the tree together in a fixed order whatever thread read what.
///
/// Descriptors: a folder's stays open while some of its sub-folders have
/// not been opened yet, at most MAX_HELD of them (the oldest are closed
/// first); a sub-folder whose parent's was closed is reached again by name
/// from the nearest open ancestor, each folder on the way checked to be
/// the one read before (device and inode). So any depth is read with a
/// bounded number of descriptors.
class FolderScan {
 public:
  /// One entry of a folder, as lstat gives it.
  struct Entry {
    std::string name;
    bool isFolder;
    DiskEntry disk;
    bool hardLinked;
    dev_t device;
    ino_t inode;
  };
  /// An entry whose metadata could not be read: its name and errno.
  struct Unread {
    std::string name;
    int error;
  };
  struct Folder {
    Folder* parent = nullptr;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    /// What the reading found: the entries sorted by name, those left out
    /// in the order they were listed, the sub-folders in entry order, and
    /// errno when the folder could not be opened or listed (0: read).
    std::vector<Entry> entries;
    std::vector<Unread> unread;
    std::vector<Folder*> subfolders;
    int error = 0;

   private:
    friend class FolderScan;
    int fd = -1;
    unsigned unopened = 0;  // sub-folders not opened yet
    unsigned users = 0;     // threads opening something from fd
  };

  static constexpr std::size_t MAX_HELD = 128;
  /// The calling thread reads alone until this many folders wait.
  static constexpr std::size_t HELPERS_FROM = 2;

  /// root is open at rootFd (kept open, closed by the scan's destructor).
  FolderScan(int rootFd, dev_t device, ino_t inode, unsigned threads);
  ~FolderScan();
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;

  /// Reads everything below the root; progress (when given) is told the
  /// entries read so far, from the calling thread, between its folders,
  /// while it waits and at the end, and may cancel: then false. Rethrows what a thread threw (out of memory).
  bool run(PluginProgress* progress);
  Folder& root() { return *top; }

 private:
  void work(bool caller, PluginProgress* progress);
  void read(Folder& folder);
  int open(Folder& folder);
  int reopenFrom(Folder& ancestor, int ancestorFd, Folder& folder);
  bool list(int fd, Folder& folder);
  void release(Folder& folder);
  void hold(Folder& folder, int fd);
  bool tell(PluginProgress* progress);

  std::unique_ptr<Folder> top;
  std::vector<std::thread> helpers;
  std::deque<std::unique_ptr<Folder>> folders;  // every folder but the root
  unsigned threads;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Folder*> waiting;  // folders to read, the next at the back
  std::deque<Folder*> held;      // folders holding their descriptor, oldest first
  std::size_t heldOpen = 0;
  unsigned busy = 0;
  bool stopped = false;
  bool cancelled = false;
  std::exception_ptr failure;
  std::atomic<std::size_t> entriesRead{0};
};

}  // namespace vornis
