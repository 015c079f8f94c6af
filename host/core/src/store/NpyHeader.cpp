/*
 * Parses the header of a one-dimensional .npy file without reading past the given size. The parse
 * checks the fixed preamble first, then the header's extent and characters, and only then walks
 * the dict with a DictReader. Each failure goes through fail, which stores the reason and returns
 * false. On failure the caller's header may be partly filled, as dataOffset is set last.
 */
#include "NpyHeader.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace vornis {

namespace {

constexpr char MAGIC[] = "\x93NUMPY";
// Given by hand because sizeof(MAGIC) would also count the terminating null.
constexpr std::size_t MAGIC_SIZE = 6;
constexpr std::size_t PREAMBLE = MAGIC_SIZE + 2 + 2;  // magic, version, header length
constexpr std::size_t ALIGNMENT = 64;

// A cursor over the dict's text: each step either consumes what it expects
// or leaves an error.
class DictReader {
 public:
  // The view does not own its characters, so the header bytes must stay in place while the reader
  // is used.
  explicit DictReader(std::string_view text) : text(text) {}

  void skipSpace() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  }
  // Leaves the character in place on a mismatch, which lets the dict loop probe for a comma and
  // then for a closing brace.
  bool take(char c) {
    skipSpace();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  bool quoted(std::string& out) {
    skipSpace();
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
    const char quote = text[at++];
    // The string ends at the next quote of the same kind. Backslashes have no special meaning.
    const std::size_t end = text.find(quote, at);
    if (end == std::string_view::npos) return false;
    out.assign(text.substr(at, end - at));
    at = end + 1;
    return true;
  }
  bool word(std::string& out) {
    skipSpace();
    const std::size_t start = at;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
    out.assign(text.substr(start, at - start));
    return !out.empty();
  }
  // A non-negative decimal integer below 2^63.
  bool integer(std::uint64_t& out) {
    skipSpace();
    const std::size_t start = at;
    out = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // Tested before each digit is added: the largest value let through is 922337203685477579,
      // and ten times that plus 9 is still below 2^63, so out cannot overflow.
      if (out > (UINT64_MAX / 2 - 9) / 10) return false;
      out = out * 10 + std::uint64_t(text[at] - '0');
      ++at;
    }
    return at > start;
  }
  bool atEnd() {
    skipSpace();
    return at == text.size();
  }

 private:
  std::string_view text;
  std::size_t at = 0;
};

bool fail(std::string& error, std::string what) {
  error = std::move(what);
  return false;
}

// shape: "(n,)" or "(n)"; anything else is refused with a reason.
bool readShape(DictReader& reader, std::uint64_t& count, std::string& error) {
  if (!reader.take('(')) return fail(error, "the shape is not a tuple");
  if (reader.take(')')) return fail(error, "the shape has no dimension");
  if (!reader.integer(count)) return fail(error, "the shape's dimension is not a count");
  // The comma is optional, so "(3,)" and "(3)" both give 3. For "(2, 3)" the comma is taken, and
  // the 3 then stands where the closing parenthesis must be.
  reader.take(',');
  if (!reader.take(')')) return fail(error, "the shape has more than one dimension");
  return true;
}

}  // namespace

bool NpyHeader::parse(const std::uint8_t* bytes, std::size_t size, NpyHeader& header,
                      std::string& error) {
  // The size test comes first, so the fixed bytes read below, up to bytes[9], exist; it also
  // covers a null pointer with size 0.
  if (size < PREAMBLE || std::memcmp(bytes, MAGIC, MAGIC_SIZE) != 0)
    return fail(error, "not a .npy file (no NumPy magic)");
  if (bytes[6] != 1 || bytes[7] != 0)
    return fail(error, "NumPy format " + std::to_string(bytes[6]) + "." + std::to_string(bytes[7]) +
                           ", not 1.0");
  // The low byte comes first: bytes 0x76 0x00 give 118, and with the 10 bytes of preamble the
  // total is 128, two times 64.
  const std::size_t length = std::size_t(bytes[8]) | (std::size_t(bytes[9]) << 8);
  const std::size_t total = PREAMBLE + length;
  // This must precede the view below, which spans length bytes. It also guarantees a dataOffset no
  // greater than the file size, on which NpyArray::open relies when it subtracts the two.
  if (total > size) return fail(error, "the header runs past the end of the file");
  if (total % ALIGNMENT != 0) return fail(error, "the header is not a multiple of 64 bytes");
  std::string_view text(reinterpret_cast<const char*>(bytes) + PREAMBLE, length);
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n'))
      return fail(error, "the header is not ASCII text");
  if (text.empty() || text.back() != '\n') return fail(error, "the header does not end a line");
  text.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  DictReader reader(text);
  if (!reader.take('{')) return fail(error, "the header is not a dict");
  bool haveDescr = false, haveOrder = false, haveShape = false;
  // Keys may come in any order. Testing for the brace at the top accepts a trailing comma, as in
  // "'shape': (3,), }".
  while (!reader.take('}')) {
    std::string key;
    if (!reader.quoted(key) || !reader.take(':'))
      return fail(error, "the header's dict is malformed");
    // The have flags send a repeated key to the last branch, where it is refused like an unknown
    // one.
    if (key == "descr" && !haveDescr) {
      if (!reader.quoted(header.descr)) return fail(error, "descr is not a type string");
      haveDescr = true;
    } else if (key == "fortran_order" && !haveOrder) {
      std::string value;
      if (!reader.word(value) || (value != "False" && value != "True"))
        return fail(error, "fortran_order is neither True nor False");
      header.fortranOrder = value == "True";
      haveOrder = true;
    } else if (key == "shape" && !haveShape) {
      if (!readShape(reader, header.count, error)) return false;
      haveShape = true;
    } else {
      return fail(error, "the header has an unexpected key '" + key + "'");
    }
    // Without a comma the dict must end here, so two entries cannot follow each other unseparated.
    if (!reader.take(',')) {
      if (!reader.take('}')) return fail(error, "the header's dict is malformed");
      break;
    }
  }
  if (!reader.atEnd()) return fail(error, "text after the header's dict");
  if (!haveDescr || !haveOrder || !haveShape)
    return fail(error, "the header lacks descr, fortran_order or shape");
  header.dataOffset = total;
  return true;
}

}  // namespace vornis
