/*
 * Maps a .npy file, has NpyHeader::parse read its header, and publishes the address and count of
 * its values only after every check has passed. After a failed open, start is null and count() is
 * 0, even on reuse.
 */
#include "NpyArray.h"

#include "NpyHeader.h"

namespace vornis {

bool NpyArray::open(const std::string& path, const char* descr, std::size_t itemSize,
                    std::uint64_t count, std::string& error) {
  start = nullptr;
  length = 0;
  if (!file.open(path, error)) return false;
  NpyHeader header;
  if (!NpyHeader::parse(file.data(), file.size(), header, error)) return false;
  if (header.descr != descr) {
    error = "holds '" + header.descr + "' values, not '" + descr + "'";
    return false;
  }
  if (header.fortranOrder) {
    error = "is in Fortran order";
    return false;
  }
  if (count != ANY_COUNT && header.count != count) {
    error = "holds " + std::to_string(header.count) + " values, not " + std::to_string(count);
    return false;
  }
  const std::uint64_t room = file.size() - header.dataOffset;
  // Dividing first keeps the product from overflowing. With 24 bytes of room and 8-byte items, 4
  // values fail the division test, and 3 values fit exactly.
  if (header.count > room / itemSize || header.count * itemSize != room) {
    error = "is " + std::to_string(file.size()) + " bytes, not the header and " +
            std::to_string(header.count) + " values of " + std::to_string(itemSize) + " bytes";
    return false;
  }
  start = file.data() + header.dataOffset;
  length = header.count;
  return true;
}

}  // namespace vornis
