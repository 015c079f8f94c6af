#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "MappedFile.h"

namespace vornis {

/// One mapped .npy file of one dimension whose type and length are known
/// in advance: open refuses a file whose header is not NumPy 1.0, whose
/// descr is not exactly the one asked for (no objects, no pickles, no other
/// byte order), that is in Fortran order, whose length is not the count
/// asked for, or whose size is not exactly the header plus the values.
/// The values are then read in place, never copied.
class NpyArray {
 public:
  /// ANY_COUNT: the length is whatever the header says (checked against
  /// the file's size all the same).
  static constexpr std::uint64_t ANY_COUNT = UINT64_MAX;

  /// False with what is wrong in error (without the path: the caller
  /// names the file).
  bool open(const std::string& path, const char* descr, std::size_t itemSize, std::uint64_t count,
            std::string& error);

  std::uint64_t count() const { return length; }
  template <typename T>
  const T* values() const {
    return reinterpret_cast<const T*>(start);
  }

 private:
  MappedFile file;
  const std::uint8_t* start = nullptr;
  std::uint64_t length = 0;
};

}  // namespace vornis
