#include <vornis/internal/AtomicFile.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornis {
namespace {

constexpr int NAME_ATTEMPTS = 64;
// Room left in a file name for the dot, the random part and the suffix.
constexpr std::size_t MAX_BASE_IN_NAME = 200;
constexpr std::size_t RANDOM_CHARACTERS = 12;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string systemReason(int error) {
  return std::string("cannot write: ") + std::strerror(error);
}

// A hidden name beside the target that nobody can predict:
// FOLDER/.BASE.RANDOM.tmp, random from the kernel's generator.
std::string unpredictableName(const std::string& folder, const std::string& base) {
  static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[RANDOM_CHARACTERS];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string name = folder + "/." + base.substr(0, MAX_BASE_IN_NAME) + ".";
  for (unsigned char byte : bytes) name += ALPHABET[byte % (sizeof ALPHABET - 1)];
  return name + ".tmp";
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

// Flushes a folder, so that a rename in it survives a crash of the system.
void syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : target(std::move(path)), folder(folderOf(target)) {}

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::replaceable(const std::string& path, std::string& reason) {
  struct stat status;
  // A missing entry, or one that cannot be looked at, is for the write to report.
  if (lstat(path.c_str(), &status) != 0) return true;
  if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) return true;
  reason = std::string(kindOf(status.st_mode)) + ", not a regular file; left alone";
  return false;
}

bool AtomicFile::open(std::string& reason) {
  discard();
  if (!replaceable(target, reason)) return false;
  // A regular file keeps its permissions; a new one (or one replacing a
  // link) gets the umask's. Set-id bits do not carry over.
  struct stat status;
  const bool keepMode = lstat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  if (!openUnnamed(0666) && !openNamed(0666, reason)) return false;
  // A file we may replace but not chmod keeps the umask's permissions.
  if (keepMode) static_cast<void>(fchmod(fd, status.st_mode & 0777));
  return true;
}

// An unnamed file in the target's folder: nothing is left behind if the
// process dies before commit. It is named at commit through /proc, so it is
// used only when /proc is there.
bool AtomicFile::openUnnamed(mode_t mode) {
  if (access("/proc/self/fd", X_OK) != 0) return false;
  fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  unnamed = fd >= 0;
  return unnamed;
}

bool AtomicFile::openNamed(mode_t mode, std::string& reason) {
  const std::string base = baseOf(target);
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    const std::string name = unpredictableName(folder, base);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      temporary = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  reason = systemReason(errno);
  return false;
}

bool AtomicFile::write(const void* data, std::size_t size, std::string& reason) {
  if (fd < 0) {
    reason = systemReason(EBADF);
    return false;
  }
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      reason = systemReason(written < 0 ? errno : ENOSPC);
      return false;
    }
    at += written, size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Gives the unnamed file an unpredictable name of its own; the rename then
// puts it in place.
bool AtomicFile::linkUnnamed(std::string& reason) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string base = baseOf(target);
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    const std::string name = unpredictableName(folder, base);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  reason = systemReason(errno);
  return false;
}

bool AtomicFile::commit(std::string& reason) {
  if (fd < 0) {
    reason = systemReason(EBADF);
    return false;
  }
  if (fsync(fd) != 0) {
    reason = systemReason(errno);
    discard();
    return false;
  }
  if (unnamed && !linkUnnamed(reason)) {
    discard();
    return false;
  }
  const int closed = close(fd);
  const int closeError = errno;
  fd = -1;
  if (closed != 0) {
    reason = systemReason(closeError);
    discard();
    return false;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    reason = systemReason(errno);
    discard();
    return false;
  }
  temporary.clear();
  syncFolder(folder);
  return true;
}

void AtomicFile::discard() {
  if (fd >= 0) close(fd);
  fd = -1;
  unnamed = false;
  if (!temporary.empty()) unlink(temporary.c_str());
  temporary.clear();
}

}  // namespace vornis
