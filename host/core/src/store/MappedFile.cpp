/*
 * Owns one read-only memory mapping of a file and hands it over on move. A non-null mapping means
 * there is something to unmap, and bytes and length describe the same region. Opening first drops
 * the old mapping, so after a failure the object is empty.
 */
#include "MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vornis {

MappedFile::~MappedFile() {
  release();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)),
      length(std::exchange(other.length, 0)),
      mapping(std::exchange(other.mapping, nullptr)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    release();
    bytes = std::exchange(other.bytes, nullptr);
    length = std::exchange(other.length, 0);
    mapping = std::exchange(other.mapping, nullptr);
  }
  return *this;
}

void MappedFile::release() {
  // munmap needs the original length, so it must run before length is cleared.
  if (mapping) munmap(mapping, length);
  mapping = nullptr;
  bytes = nullptr;
  length = 0;
}

bool MappedFile::open(const std::string& path, std::string& error) {
  release();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of 0, so an empty file succeeds with null data and size 0.
  if (size == 0) {
    ::close(fd);
    return true;
  }
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // close may overwrite errno, so the reason is saved first.
  const int mapError = errno;
  ::close(fd);
  if (at == MAP_FAILED) {
    error = std::strerror(mapError);
    return false;
  }
  mapping = at;
  bytes = static_cast<const std::uint8_t*>(at);
  length = size;
  return true;
}

}  // namespace vornis
