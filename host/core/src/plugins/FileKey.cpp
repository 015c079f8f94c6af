/*
 * Builds a file's key at two depths: a stamp from stat() alone, or the stamp with a SHA-256 digest
 * read in blocks through OpenSSL. For the full key, fstat() is taken on both sides of the reading
 * and the results compared. digestOf() signals failure by an empty string, which of() turns into
 * false.
 */
#include "FileKey.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace vornis {
namespace {

constexpr std::size_t READ_BYTES = 1 << 20;

void setStamp(const struct stat& status, FileKey& key) {
  key.size = static_cast<unsigned long long>(status.st_size);
  key.mtimeSeconds = status.st_mtim.tv_sec;
  key.mtimeNanoseconds = status.st_mtim.tv_nsec;
}

std::string hex(const unsigned char* bytes, unsigned length) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    // High half first: the byte 0xa5 gives "a5".
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 15];
  }
  return text;
}

// Lets unique_ptr free the context on each return path of digestOf().
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The SHA-256 of what is left to read from fd, as hex; "" on a read error.
std::string digestOf(int fd) {
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
  std::vector<unsigned char> buffer(READ_BYTES);
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return "";
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
      return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  return hex(digest, length);
}

}  // namespace

bool FileKey::stampOf(const std::string& path, FileKey& key) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  setStamp(status, key);
  // Drops a digest left from an earlier use of key, which would otherwise be paired with this
  // file's stamp.
  key.sha256.clear();
  return true;
}

bool FileKey::of(const std::string& path, FileKey& key) {
  // Looked at before it is opened: opening a FIFO or a device may block or act.
  if (!stampOf(path, key)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat before, after;
  // The path may by now name another file than the one stampOf() looked at, so the type is checked
  // again on the descriptor itself.
  bool read = fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  if (read) key.sha256 = digestOf(fd);
  // A file written to while it was read has no key yet.
  read = read && !key.sha256.empty() && fstat(fd, &after) == 0 && after.st_size == before.st_size &&
         after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  close(fd);
  if (!read) {
    key.sha256.clear();
    return false;
  }
  // The stamp comes from the opened file, the one that was hashed, and replaces what stampOf()
  // found by path.
  setStamp(before, key);
  return true;
}

}  // namespace vornis
