#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vornis {

/// A whole file mapped read-only into memory (mmap, MAP_PRIVATE): pages are
/// read from disk when first touched, so mapping costs nothing per byte.
/// Movable, not copyable; unmapped on destruction. The descriptor is closed
/// once the mapping exists. A file truncated by someone else while mapped
/// is outside what this guards (the kernel then signals on access).
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// Maps path. False with the reason (the system's message) in error. An
  /// empty file maps to no bytes and succeeds. Only regular files are mapped.
  bool open(const std::string& path, std::string& error);

  const std::uint8_t* data() const { return bytes; }
  std::size_t size() const { return length; }

 private:
  void release();

  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
  void* mapping = nullptr;
};

}  // namespace vornis
