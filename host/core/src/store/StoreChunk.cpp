/*
 * Maps the array files of one chunk of a tree level, or of the label index, and checks their
 * contents before any reader may use them. StoreChunk::map runs mapAll, which fixes the type and
 * length of each array, and then checkAll, which reads the values. The outcome goes into the
 * atomic state as READY or BAD. The accessors do not check the position they are given, so they
 * rely on ready() and on an index below the chunk's count.
 */
#include "StoreChunk.h"

#include <cmath>
#include <limits>

namespace vornis {

namespace {

std::string fileOf(const std::string& base, const std::string& name, std::size_t k) {
  return base + name + "." + std::to_string(k) + ".npy";
}

// Maps one array of the chunk; false with "FILE: reason".
bool mapArray(NpyArray& array, const std::string& base, const std::string& name, std::size_t k,
              const char* descr, std::size_t itemSize, std::uint64_t count, std::string& error) {
  const std::string path = fileOf(base, name, k);
  std::string what;
  // NpyArray::open gives the reason without the file name, so the path is put in front here.
  if (array.open(path, descr, itemSize, count, what)) return true;
  error = path + ": " + what;
  return false;
}

// Offsets into bytes: n + 1 of them, from 0, in order, the last at the end.
const char* offsetsFault(const NpyArray& offsets, const NpyArray& bytes) {
  // With 5 bytes of text, the offsets 0, 2, 2, 5 describe three texts of 2, 0 and 3 bytes. At
  // least one offset must exist, which holds because mapAll asks for n + 1 of them.
  const std::uint64_t* o = offsets.values<std::uint64_t>();
  const std::uint64_t n = offsets.count();
  if (o[0] != 0) return "the first offset is not 0";
  for (std::uint64_t i = 1; i < n; ++i)
    if (o[i] < o[i - 1]) return "the offsets go backwards";
  if (o[n - 1] != bytes.count()) return "the last offset is not the size of the bytes";
  return nullptr;
}

}  // namespace

bool StoreChunk::mapAll(const std::string& base, std::size_t k,
                        const std::vector<TreeStore::Attribute>& attributes, std::string& error) {
  // The labels' byte count is not known beforehand, so any length is accepted here and checkAll
  // compares it with the last offset. The extra offset gives the last text its end.
  const std::uint64_t n = length, any = NpyArray::ANY_COUNT;
  if (!mapArray(parents, base, "parent", k, "<i8", 8, n, error) ||
      !mapArray(firsts, base, "firstChild", k, "<i8", 8, n, error) ||
      !mapArray(counts, base, "children", k, "<u4", 4, n, error) ||
      !mapArray(below, base, "descendants", k, "<u8", 8, n, error) ||
      !mapArray(heights, base, "height", k, "<u4", 4, n, error) ||
      !mapArray(xs, base, "x", k, "<f8", 8, n, error) ||
      !mapArray(widths, base, "width", k, "<f8", 8, n, error) ||
      !mapArray(labelOffsets, base, "labelOffsets", k, "<u8", 8, n + 1, error) ||
      !mapArray(labels, base, "labels", k, "|u1", 1, any, error))
    return false;
  attributeArrays.resize(attributes.size());
  for (std::size_t a = 0; a < attributes.size(); ++a) {
    AttributeArrays& arrays = attributeArrays[a];
    // A number attribute "size" in chunk 0 is read from attr.size.0.npy, a text attribute from
    // attr.size.offsets.0.npy and attr.size.bytes.0.npy.
    const std::string name = "attr." + attributes[a].name;
    arrays.name = attributes[a].name;
    arrays.text = attributes[a].kind == TreeStore::AttributeKind::TEXT;
    const bool mapped =
        arrays.text ? mapArray(arrays.values, base, name + ".offsets", k, "<u8", 8, n + 1, error) &&
                          mapArray(arrays.bytes, base, name + ".bytes", k, "|u1", 1, any, error)
                    : mapArray(arrays.values, base, name, k, "<f8", 8, n, error);
    if (!mapped) return false;
  }
  return true;
}

bool StoreChunk::checkAll(const std::string& base, std::size_t k, std::uint32_t level,
                          std::uint64_t above, std::uint64_t belowCount, std::string& error) const {
  auto fault = [&](const char* name, const std::string& what) {
    error = fileOf(base, name, k) + ": " + what;
    return false;
  };
  // These raw pointers are indexed up to length without further tests, so mapAll must have
  // succeeded first.
  const std::int64_t* p = parents.values<std::int64_t>();
  const std::int64_t* f = firsts.values<std::int64_t>();
  const std::uint32_t* c = counts.values<std::uint32_t>();
  const double* x = xs.values<double>();
  const double* w = widths.values<double>();
  for (std::uint64_t i = 0; i < length; ++i) {
    auto at = [i] { return " at " + std::to_string(i); };
    // At level 0 a parent must be -1. Elsewhere the sign is tested before the cast, which would
    // turn a negative index into a huge one.
    if (level == 0 ? p[i] != -1 : p[i] < 0 || std::uint64_t(p[i]) >= above)
      return fault("parent", "a parent outside the level above" + at());
    if (i > 0 && p[i] < p[i - 1]) return fault("parent", "the parents go backwards" + at());
    // Subtracting instead of adding avoids overflow: with 10 positions below and a first child of
    // 8, 2 children pass and 3 fail. A first child equal to belowCount passes only with no
    // children.
    if (f[i] < 0 || std::uint64_t(f[i]) > belowCount || c[i] > belowCount - std::uint64_t(f[i]))
      return fault("firstChild", "children outside the level below" + at());
    if (i > 0 && f[i] < f[i - 1])
      return fault("firstChild", "the first children go backwards" + at());
    if (!std::isfinite(x[i])) return fault("x", "a position that is not a finite number" + at());
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(w[i] >= 0) || !std::isfinite(w[i]))
      return fault("width", "a width that is negative or not a finite number" + at());
  }
  if (const char* wrong = offsetsFault(labelOffsets, labels)) return fault("labelOffsets", wrong);
  for (std::size_t a = 0; a < attributeArrays.size(); ++a) {
    const AttributeArrays& arrays = attributeArrays[a];
    if (!arrays.text) continue;
    if (const char* wrong = offsetsFault(arrays.values, arrays.bytes)) {
      error = fileOf(base, "attr." + arrays.name + ".offsets", k) + ": " + wrong;
      return false;
    }
  }
  return true;
}

bool StoreChunk::map(const std::string& folder, std::uint32_t level, std::size_t k,
                     const std::vector<TreeStore::Attribute>& attributes, std::uint64_t above,
                     std::uint64_t belowCount, std::string& error) {
  const std::string base = folder + "/levels/" + std::to_string(level) + "/";
  // The short circuit keeps checkAll from reading arrays that were not mapped.
  const bool good =
      mapAll(base, k, attributes, error) && checkAll(base, k, level, above, belowCount, error);
  // The release store pairs with the acquire load in ready(), so a thread that sees READY also
  // sees the mapped arrays. A failure is recorded as well, which makes tried() true.
  state.store(good ? READY : BAD, std::memory_order_release);
  return good;
}

double StoreChunk::number(std::uint64_t i, int attribute) const {
  // The negative test comes before the cast to std::size_t. An attribute index out of range yields
  // NaN, just as a text attribute does.
  if (attribute < 0 || std::size_t(attribute) >= attributeArrays.size() ||
      attributeArrays[attribute].text)
    return std::numeric_limits<double>::quiet_NaN();
  return attributeArrays[attribute].values.values<double>()[i];
}

std::string_view StoreChunk::text(std::uint64_t i, int attribute) const {
  if (attribute < 0 || std::size_t(attribute) >= attributeArrays.size() ||
      !attributeArrays[attribute].text)
    return std::string_view();
  return textAt(attributeArrays[attribute].values, attributeArrays[attribute].bytes, i);
}

bool LabelIndexChunk::map(const std::string& folder, std::size_t k, std::uint64_t nodes,
                          std::string& error) {
  const std::string path = folder + "/labelIndex/ids." + std::to_string(k) + ".npy";
  std::string what;
  bool good = ids.open(path, "<u8", 8, length, what);
  const std::uint64_t* v = ids.values<std::uint64_t>();
  // good is tested first: after a failed open v is null and must not be read. It also stops the
  // scan at the first bad id, so the message names that one.
  for (std::uint64_t i = 0; good && i < length; ++i)
    if (v[i] >= nodes) {
      what = "an id beyond the store at " + std::to_string(i);
      good = false;
    }
  if (!good) error = path + ": " + what;
  state.store(good ? READY : BAD, std::memory_order_release);
  return good;
}

}  // namespace vornis
