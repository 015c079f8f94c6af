#include "FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/PluginProgress.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace vornis {

namespace {

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr auto POLL = std::chrono::milliseconds(20);

DiskEntry::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return DiskEntry::FILE;
  if (S_ISDIR(mode)) return DiskEntry::FOLDER;
  if (S_ISLNK(mode)) return DiskEntry::LINK;
  return DiskEntry::OTHER;
}

}  // namespace

DiskEntry diskEntryOf(const struct stat& info) {
  DiskEntry entry;
  entry.apparent = static_cast<double>(info.st_size);
  entry.allocated = static_cast<double>(info.st_blocks) * 512.0;
  entry.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  entry.kind = kindOf(info.st_mode);
  return entry;
}

FolderScan::FolderScan(int rootFd, dev_t device, ino_t inode, unsigned threads)
    : top(new Folder), threads(std::max(threads, 1u)) {
  top->fd = rootFd;
  top->device = device;
  top->inode = inode;
}

FolderScan::~FolderScan() {
  for (std::thread& helper : helpers)
    if (helper.joinable()) helper.join();
  for (const std::unique_ptr<Folder>& folder : folders)
    if (folder->fd >= 0) close(folder->fd);
  if (top->fd >= 0) close(top->fd);
}

bool FolderScan::run(PluginProgress* progress) {
  waiting.push_back(top.get());
  work(true, progress);
  for (std::thread& helper : helpers) helper.join();
  helpers.clear();
  if (failure) std::rethrow_exception(failure);
  // Told at the end too: the helpers may have read everything meanwhile.
  return !cancelled && tell(progress);
}

bool FolderScan::tell(PluginProgress* progress) {
  if (!progress) return true;
  std::size_t read = entriesRead.load();
  return progress->progress(read, read + 1) == ProgressState::CONTINUE;
}

// The calling thread (caller) also starts the helpers once there is work
// for them, and tells the progress between folders and while it waits.
void FolderScan::work(bool caller, PluginProgress* progress) {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    if (caller && helpers.empty() && threads > 1 && waiting.size() >= HELPERS_FROM) {
      lock.unlock();
      try {
        for (unsigned t = 1; t < threads; ++t)
          helpers.emplace_back([this]() { work(false, nullptr); });
      } catch (const std::system_error&) {
        // No more threads: the ones started do the work.
      }
      lock.lock();
    }
    if (stopped) break;
    if (waiting.empty()) {
      if (busy == 0) break;
      if (!caller) {
        changed.wait(lock);
        continue;
      }
      changed.wait_for(lock, POLL);
      lock.unlock();
      const bool go = tell(progress);
      lock.lock();
      if (!go) stopped = cancelled = true;
      continue;
    }
    Folder* folder = waiting.back();
    waiting.pop_back();
    ++busy;
    lock.unlock();
    try {
      read(*folder);
    } catch (...) {
      lock.lock();
      if (!failure) failure = std::current_exception();
      stopped = true;
      --busy;
      break;
    }
    const bool go = !caller || tell(progress);
    lock.lock();
    --busy;
    if (!go) stopped = cancelled = true;
    // The first sub-folder on top: the walk goes on in name order.
    waiting.insert(waiting.end(), folder->subfolders.rbegin(), folder->subfolders.rend());
    changed.notify_all();
  }
  changed.notify_all();
}

void FolderScan::read(Folder& folder) {
  const bool isRoot = &folder == top.get();
  const int fd = isRoot ? folder.fd : open(folder);
  if (fd < 0) return;
  const bool listed = list(fd, folder);
  entriesRead += folder.entries.size() + folder.unread.size();
  std::vector<std::unique_ptr<Folder>> made;
  if (listed) {
    for (const Entry& entry : folder.entries) {
      if (!entry.isFolder) continue;
      made.push_back(std::make_unique<Folder>());
      Folder& sub = *made.back();
      sub.parent = &folder;
      sub.name = entry.name;
      sub.device = entry.device;
      sub.inode = entry.inode;
      folder.subfolders.push_back(&sub);
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  for (std::unique_ptr<Folder>& sub : made) folders.push_back(std::move(sub));
  folder.unopened = static_cast<unsigned>(folder.subfolders.size());
  if (isRoot) return;
  if (folder.unopened > 0)
    hold(folder, fd);
  else
    close(fd);
}

// Opens folder from its parent's descriptor, or, when that was closed,
// from the nearest ancestor's that is open (the root's always is).
int FolderScan::open(Folder& folder) {
  Folder& parent = *folder.parent;
  Folder* base = &parent;
  int baseFd = -1;
  {
    std::lock_guard<std::mutex> lock(mutex);
    while (base->fd < 0) base = base->parent;
    ++base->users;
    baseFd = base->fd;
  }
  const int fd = base == &parent ? openat(baseFd, folder.name.c_str(), FOLDER_FLAGS)
                                 : reopenFrom(*base, baseFd, folder);
  const int saved = errno;
  {
    std::lock_guard<std::mutex> lock(mutex);
    --base->users;
    --parent.unopened;
    release(parent);
    if (base != &parent) release(*base);
  }
  if (fd < 0) folder.error = saved != 0 ? saved : EBADF;
  return fd;
}

// Goes down from ancestor to folder's parent by name, checking that each
// folder on the way is the one read before; the parent's descriptor is
// kept for the sub-folders still to open.
int FolderScan::reopenFrom(Folder& ancestor, int ancestorFd, Folder& folder) {
  std::vector<Folder*> chain;
  for (Folder* at = folder.parent; at != &ancestor; at = at->parent) chain.push_back(at);
  int at = ancestorFd;
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
    int next = openat(at, (*step)->name.c_str(), FOLDER_FLAGS);
    int saved = errno;
    if (at != ancestorFd) close(at);
    struct stat info;
    if (next >= 0 && (fstat(next, &info) != 0 || info.st_dev != (*step)->device ||
                      info.st_ino != (*step)->inode)) {
      close(next);
      next = -1;
      saved = ENOENT;  // moved or replaced meanwhile
    }
    if (next < 0) {
      errno = saved;
      return -1;
    }
    at = next;
  }
  const int fd = openat(at, folder.name.c_str(), FOLDER_FLAGS);
  const int saved = errno;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Folder& parent = *folder.parent;
    if (parent.fd < 0 && parent.unopened > 1) {
      hold(parent, at);
      at = -1;
    }
  }
  if (at >= 0) close(at);
  errno = saved;
  return fd;
}

// The entries of folder, open at fd, sorted by name; false (folder.error
// set) when it cannot be listed. Entries whose metadata cannot be read are
// kept in folder.unread.
bool FolderScan::list(int fd, Folder& folder) {
  int listing = dup(fd);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!dir) {
    folder.error = errno != 0 ? errno : EBADF;
    if (listing >= 0) close(listing);
    return false;
  }
  errno = 0;
  while (dirent* item = readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    struct stat info;
    if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      folder.unread.push_back({item->d_name, errno});
      errno = 0;
      continue;
    }
    // A folder's links are its sub-folders' "..": only other entries share inodes.
    const bool linked = !S_ISDIR(info.st_mode) && info.st_nlink > 1;
    folder.entries.push_back(
        {item->d_name, S_ISDIR(info.st_mode), diskEntryOf(info), linked, info.st_dev, info.st_ino});
  }
  const int readError = errno;
  closedir(dir);
  std::sort(folder.entries.begin(), folder.entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  folder.error = readError;
  return readError == 0;
}

// With the lock held: closes folder's descriptor once nothing needs it.
void FolderScan::release(Folder& folder) {
  if (&folder == top.get() || folder.fd < 0 || folder.unopened > 0 || folder.users > 0) return;
  close(folder.fd);
  folder.fd = -1;
  --heldOpen;
}

// With the lock held: folder keeps fd for its sub-folders; beyond MAX_HELD
// descriptors the oldest that nobody uses are closed.
void FolderScan::hold(Folder& folder, int fd) {
  folder.fd = fd;
  held.push_back(&folder);
  ++heldOpen;
  for (std::size_t tries = held.size(); heldOpen > MAX_HELD && tries > 0; --tries) {
    Folder* oldest = held.front();
    held.pop_front();
    if (oldest->fd < 0) continue;  // closed already
    if (oldest == &folder || oldest->users > 0) {
      held.push_back(oldest);
      continue;
    }
    close(oldest->fd);
    oldest->fd = -1;
    --heldOpen;
  }
}

}  // namespace vornis
