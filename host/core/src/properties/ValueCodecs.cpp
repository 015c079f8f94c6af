/*
 * Turns property values into text and back, with one codec per value type. Output goes through
 * classicOut or vecText, while all parsing except that of booleans runs on a Reader that moves
 * over the string token by token and allows white space between tokens. A parser must consume the
 * whole text to succeed, and it assigns the caller's value only then, so a failed fromString
 * leaves the old value in place.
 */
#include <vornis/detail/ValueCodecs.h>

#include <cctype>
#include <locale>
#include <sstream>

namespace vornis {

namespace {

// Texts are read and written in the classic locale whatever the process's
// locale is, so that files and scripts mean the same everywhere.
std::ostringstream classicOut() {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  return os;
}

/// A cursor over a text for the small grammar of value texts.
class Reader {
 public:
  // Only a reference is kept, so the string must outlive the Reader.
  explicit Reader(const std::string& s) : text(s) {}
  void skipSpace() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  // On a mismatch only white space has been consumed, so the caller can try another character at
  // the same place.
  bool expect(char c) {
    skipSpace();
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool peek(char c) {
    skipSpace();
    return pos < text.size() && text[pos] == c;
  }
  template <typename T>
  bool number(T& value) {
    skipSpace();
    // Parses a copy of the rest of the text, then advances pos by what the stream consumed. In
    // "(1,2)" with pos 1 the stream reads 1 from "1,2)" and stops at the comma, so pos becomes 2.
    std::istringstream is(text.substr(pos));
    is.imbue(std::locale::classic());
    T v{};
    if (!(is >> v)) return false;
    // When the number runs to the end of the text, eof is set and tellg would return -1, so the
    // whole remainder counts as used.
    std::streamoff used = is.eof() ? std::streamoff(text.size() - pos) : std::streamoff(is.tellg());
    pos += static_cast<std::size_t>(used);
    value = v;
    return true;
  }
  bool atEnd() {
    skipSpace();
    return pos == text.size();
  }

 private:
  const std::string& text;
  std::size_t pos = 0;
};

bool readVec(Reader& r, Vec3f& v) {
  float x, y, z;
  if (!r.expect('(') || !r.number(x) || !r.expect(',') || !r.number(y) || !r.expect(',') ||
      !r.number(z) || !r.expect(')'))
    return false;
  v = Vec3f(x, y, z);
  return true;
}

template <typename T>
bool readWholeNumber(const std::string& s, T& value) {
  Reader r(s);
  T v{};
  // The end check refuses partial numbers: as an int, "3.5" yields 3 and stops at the dot. A value
  // out of int's range already fails in the stream.
  if (!r.number(v) || !r.atEnd()) return false;
  value = v;
  return true;
}

std::string vecText(const Vec3f& v) {
  std::ostringstream os = classicOut();
  os << '(' << v.x << ',' << v.y << ',' << v.z << ')';
  return os.str();
}

}  // namespace

std::string DoubleCodec::toString(double v) {
  std::ostringstream os = classicOut();
  os << v;
  return os.str();
}

bool DoubleCodec::fromString(const std::string& s, double& v) {
  return readWholeNumber(s, v);
}

std::string IntegerCodec::toString(int v) {
  std::ostringstream os = classicOut();
  os << v;
  return os.str();
}

bool IntegerCodec::fromString(const std::string& s, int& v) {
  return readWholeNumber(s, v);
}

std::string BooleanCodec::toString(bool v) {
  return v ? "true" : "false";
}

bool BooleanCodec::fromString(const std::string& s, bool& v) {
  std::string word;
  // White space is dropped and case folded, so " True" reads as true. Other words, such as "yes"
  // or "1", are refused.
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "true") {
    v = true;
    return true;
  }
  if (word == "false") {
    v = false;
    return true;
  }
  return false;
}

std::string ColorCodec::toString(const Color& c) {
  std::ostringstream os = classicOut();
  os << c;
  return os.str();
}

bool ColorCodec::fromString(const std::string& s, Color& v) {
  Reader r(s);
  // Channels are read as int because a stream would take a single character for an unsigned char.
  // The range test precedes the narrowing below, where 256 would wrap to 0.
  int channel[4];
  if (!r.expect('(')) return false;
  for (int i = 0; i < 4; ++i) {
    // All four channels are required: "(255,0,0)" fails here, where a comma is expected after the
    // third number.
    if (i > 0 && !r.expect(',')) return false;
    if (!r.number(channel[i]) || channel[i] < 0 || channel[i] > 255) return false;
  }
  if (!r.expect(')') || !r.atEnd()) return false;
  v = Color(static_cast<unsigned char>(channel[0]), static_cast<unsigned char>(channel[1]),
            static_cast<unsigned char>(channel[2]), static_cast<unsigned char>(channel[3]));
  return true;
}

std::string SizeCodec::toString(const Size& v) {
  return vecText(v);
}

bool SizeCodec::fromString(const std::string& s, Size& v) {
  Reader r(s);
  Vec3f x;
  if (!readVec(r, x) || !r.atEnd()) return false;
  v = Size(x);
  return true;
}

std::string LayoutCodec::toString(const Coord& v) {
  return vecText(v);
}

bool LayoutCodec::fromString(const std::string& s, Coord& v) {
  Reader r(s);
  Vec3f x;
  if (!readVec(r, x) || !r.atEnd()) return false;
  v = Coord(x);
  return true;
}

std::string LayoutCodec::toString(const std::vector<Coord>& v) {
  // Points are nested in an outer pair of parentheses, as in "((1,2,3),(4,5,6))"; an empty vector
  // gives "()".
  std::string text = "(";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) text += ',';
    text += vecText(v[i]);
  }
  return text + ")";
}

bool LayoutCodec::fromString(const std::string& s, std::vector<Coord>& v) {
  Reader r(s);
  std::vector<Coord> points;
  if (!r.expect('(')) return false;
  // Without this look ahead "()" would fail in readVec, which needs a point. A comma must be
  // followed by another point, so "((1,2,3),)" is refused.
  if (!r.peek(')')) {
    do {
      Vec3f x;
      if (!readVec(r, x)) return false;
      points.push_back(Coord(x));
    } while (r.expect(','));
  }
  if (!r.expect(')') || !r.atEnd()) return false;
  // Points are gathered in a local vector and swapped in last, so a fault in a late point does not
  // leave v half replaced.
  v.swap(points);
  return true;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
  // The int casts make byte-sized channels print as numbers rather than characters. The locale is
  // that of the given stream; ColorCodec::toString passes a classic one.
  return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ')';
}

std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
  return os << '(' << v.x << ',' << v.y << ',' << v.z << ')';
}

}  // namespace vornis
