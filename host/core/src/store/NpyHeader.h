#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vornis {

/// The header of a NumPy .npy file of format 1.0 holding one dimension:
/// magic "\x93NUMPY", version 1 0, a little-endian u2 header length, then
/// an ASCII dict {'descr': ..., 'fortran_order': ..., 'shape': (n,), }
/// padded with spaces and ended by '\n', the whole header a multiple of 64
/// bytes (so the values after it are aligned for any item type).
struct NpyHeader {
  std::string descr;  ///< "<u8", "|u1", ... as written
  bool fortranOrder = false;
  std::uint64_t count = 0;     ///< the one dimension
  std::size_t dataOffset = 0;  ///< where the values start

  /// Reads the header at the start of bytes (size of them). False with what
  /// is wrong in error ("not a .npy file", "shape (2, 3) has more than one
  /// dimension", ...). Reads nothing beyond size; any byte string is safe.
  static bool parse(const std::uint8_t* bytes, std::size_t size, NpyHeader& header,
                    std::string& error);
};

}  // namespace vornis
