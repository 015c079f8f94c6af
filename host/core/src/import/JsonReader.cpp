/*
 * Splits JSON text into tokens one call at a time. next() skips whitespace and lets state decide
 * what may follow; the read functions advance at, leave the text in tokenValue and set the next
 * state. containers holds the open brackets, which decide whether a comma leads to a key or a
 * value and when the top-level value is complete. Syntax errors end in source.fail with an offset
 * into the text.
 */
#include "JsonReader.h"

#include <algorithm>
#include <cstring>

#include "SourceText.h"

namespace vornis {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The -1 for anything but a hex digit is what makes readEscape reject the escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends a code point as one to four bytes, six bits in each continuation byte. U+00E9 takes two:
// 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Surrogates must be combined or refused before this
// call.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

JsonReader::JsonReader(SourceText& source)
    : source(source), begin(source.text().data()), at(begin), end(begin + source.text().size()) {}

JsonReader::JsonReader(SourceText& source, std::size_t start) : JsonReader(source) {
  // A start past the text is clamped to its end, so the first next() reports a missing value
  // instead of reading out of bounds.
  at = begin + std::min(start, source.text().size());
  // The pretended '[' lets a later ']' close the array as usual, after which only the end of the
  // input is accepted. With EXPECT_VALUE a ']' right at start is an error, as it is after a comma.
  containers.push_back('[');
  state = EXPECT_VALUE;
}

const char* JsonReader::describe(Token token) {
  switch (token) {
    case BEGIN_OBJECT:
      return "an object";
    case END_OBJECT:
      return "'}'";
    case BEGIN_ARRAY:
      return "an array";
    case END_ARRAY:
      return "']'";
    case KEY:
      return "a key";
    case STRING:
      return "a string";
    case NUMBER:
      return "a number";
    case TRUE_VALUE:
    case FALSE_VALUE:
      return "a boolean";
    case NULL_VALUE:
      return "null";
    case END_OF_INPUT:
      return "the end of the input";
  }
  return "a token";
}

void JsonReader::skipWhitespace() {
  while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
}

void JsonReader::unexpected(const char* expected) {
  std::string found = at >= end ? "the end of the input" : std::string();
  if (found.empty()) {
    unsigned char c = static_cast<unsigned char>(*at);
    // Blanks, control characters and bytes from 0x7F up would be invisible or broken in a message,
    // so they are shown in hex: a line feed becomes byte 0x0a.
    if (c >= 0x21 && c < 0x7F) {
      found = std::string("'") + static_cast<char>(c) + "'";
    } else {
      static const char* hex = "0123456789abcdef";
      found = std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
    }
  }
  source.fail(static_cast<std::size_t>(at - begin),
              std::string("expected ") + expected + ", found " + found);
}

JsonReader::Token JsonReader::next() {
  for (;;) {
    skipWhitespace();
    // Set again after a comma, so offset() gives the start of the token itself and not of the
    // comma before it.
    tokenStart = static_cast<std::size_t>(at - begin);
    source.progressAt(tokenStart);
    switch (state) {
      case EXPECT_END_OF_INPUT:
        // The state stays as it is, so further calls return END_OF_INPUT again.
        if (at == end) return END_OF_INPUT;
        unexpected("the end of the input after the top-level value");
      case EXPECT_VALUE:
        return readValue();
      case EXPECT_VALUE_OR_ARRAY_END:
        if (at < end && *at == ']') return closeContainer(']');
        return readValue();
      case EXPECT_KEY:
        return readKey();
      case EXPECT_KEY_OR_OBJECT_END:
        if (at < end && *at == '}') return closeContainer('}');
        return readKey();
      case EXPECT_COMMA_OR_END: {
        bool inObject = containers.back() == '{';
        if (at < end && *at == ',') {
          ++at;
          // These states do not admit a closing bracket, which is how a trailing comma as in [1,]
          // is refused.
          state = inObject ? EXPECT_KEY : EXPECT_VALUE;
          continue;
        }
        if (at < end && *at == (inObject ? '}' : ']')) return closeContainer(*at);
        unexpected(inObject ? "',' or '}' after an object member"
                            : "',' or ']' after an array element");
      }
    }
  }
}

JsonReader::Token JsonReader::closeContainer(char closing) {
  ++at;
  // The pop must come before afterValue, which looks at the remaining containers: the closed one
  // is now a finished value of its parent, or the top-level value if none is left.
  containers.pop_back();
  afterValue();
  return closing == '}' ? END_OBJECT : END_ARRAY;
}

JsonReader::Token JsonReader::readKey() {
  if (at >= end || *at != '"') unexpected("a string key in double quotes");
  readString();
  // The colon is consumed with the key, so callers never see it and the next token is the value.
  skipWhitespace();
  if (at >= end || *at != ':') unexpected("':' after an object key");
  ++at;
  state = EXPECT_VALUE;
  return KEY;
}

JsonReader::Token JsonReader::readValue() {
  if (at >= end) unexpected("a value (object, array, string, number, true, false or null)");
  switch (*at) {
    case '{':
      ++at;
      containers.push_back('{');
      // Only directly after the opening bracket may a container close without a value, hence a
      // state of its own for the empty case.
      state = EXPECT_KEY_OR_OBJECT_END;
      return BEGIN_OBJECT;
    case '[':
      ++at;
      containers.push_back('[');
      state = EXPECT_VALUE_OR_ARRAY_END;
      return BEGIN_ARRAY;
    case '"':
      readString();
      afterValue();
      return STRING;
    case 't':
      return readLiteral("true", TRUE_VALUE);
    case 'f':
      return readLiteral("false", FALSE_VALUE);
    case 'n':
      return readLiteral("null", NULL_VALUE);
    default:
      if (*at == '-' || isDigit(*at)) {
        readNumber();
        afterValue();
        return NUMBER;
      }
      unexpected("a value (object, array, string, number, true, false or null)");
  }
}

JsonReader::Token JsonReader::readLiteral(std::string_view word, Token token) {
  // The length is compared first so that memcmp stays inside the text. Only the word itself is
  // matched: in "truex" the x is refused by the following next().
  if (static_cast<std::size_t>(end - at) < word.size() ||
      std::memcmp(at, word.data(), word.size()) != 0)
    unexpected("a value (object, array, string, number, true, false or null)");
  at += word.size();
  afterValue();
  return token;
}

// Checks the form of the number and keeps its literal; converting it is left to the caller. After
// a leading 0 no further digit is taken, so 01 yields 0 and the next call fails at the 1.
void JsonReader::readNumber() {
  const char* start = at;
  if (*at == '-') ++at;
  if (at < end && *at == '0') {
    ++at;
  } else if (at < end && isDigit(*at)) {
    while (at < end && isDigit(*at)) ++at;
  } else {
    unexpected("a digit in a number");
  }
  if (at < end && *at == '.') {
    ++at;
    if (at >= end || !isDigit(*at)) unexpected("a digit after the decimal point");
    while (at < end && isDigit(*at)) ++at;
  }
  if (at < end && (*at == 'e' || *at == 'E')) {
    ++at;
    if (at < end && (*at == '+' || *at == '-')) ++at;
    if (at >= end || !isDigit(*at)) unexpected("a digit in the exponent");
    while (at < end && isDigit(*at)) ++at;
  }
  tokenValue = std::string_view(start, static_cast<std::size_t>(at - start));
  valueInSource = true;
}

void JsonReader::readString() {
  const char* start = ++at;  // after the opening quote
  // Fast path: no escape, the value is a view into the source.
  while (at < end) {
    unsigned char c = static_cast<unsigned char>(*at);
    if (c == '"') {
      tokenValue = std::string_view(start, static_cast<std::size_t>(at - start));
      valueInSource = true;
      ++at;
      return;
    }
    if (c == '\\' || c < 0x20) break;
    ++at;
  }
  // Reached at an escape, a control character or the end of the text. What was scanned so far
  // moves to scratch, and the loop below goes on from the same place.
  scratch.assign(start, static_cast<std::size_t>(at - start));
  while (at < end) {
    unsigned char c = static_cast<unsigned char>(*at);
    if (c == '"') {
      ++at;
      // Taken only once the string is complete, since appending to scratch may move its buffer and
      // leave an earlier view dangling.
      tokenValue = scratch;
      valueInSource = false;
      return;
    }
    if (c < 0x20)
      unexpected("'\"' before the end of the line (control characters must be escaped)");
    if (c == '\\') {
      readEscape(static_cast<std::size_t>(at - begin));
    } else {
      scratch += static_cast<char>(c);
      ++at;
    }
  }
  // Points at the opening quote, as the end of the input would not tell where the string began.
  source.fail(static_cast<std::size_t>(start - 1 - begin),
              "unterminated string; expected a closing '\"'");
}

// Decodes one escape onto scratch. escapeStart is the offset of the backslash, kept because
// surrogate errors are found only after at has moved on.
void JsonReader::readEscape(std::size_t escapeStart) {
  ++at;  // the backslash
  if (at >= end) unexpected("an escape character after '\\'");
  char c = *at++;
  switch (c) {
    case '"':
      scratch += '"';
      return;
    case '\\':
      scratch += '\\';
      return;
    case '/':
      scratch += '/';
      return;
    case 'b':
      scratch += '\b';
      return;
    case 'f':
      scratch += '\f';
      return;
    case 'n':
      scratch += '\n';
      return;
    case 'r':
      scratch += '\r';
      return;
    case 't':
      scratch += '\t';
      return;
    case 'u':
      break;
    default:
      // Steps back so that the message shows the offending character and not the one after it.
      --at;
      unexpected("one of \" \\ / b f n r t u after '\\'");
  }
  auto readHex4 = [&]() {
    unsigned code = 0;
    for (int k = 0; k < 4; ++k) {
      // The end of the text counts as a bad digit, so a cut-off escape fails here without reading
      // past the end.
      int digit = at < end ? hexValue(*at) : -1;
      if (digit < 0) unexpected("four hexadecimal digits after '\\u'");
      code = code * 16 + static_cast<unsigned>(digit);
      ++at;
    }
    return code;
  };
  unsigned code = readHex4();
  if (code >= 0xD800 && code < 0xDC00) {
    // A high surrogate must be followed by an escaped low one.
    if (end - at < 2 || at[0] != '\\' || at[1] != 'u')
      source.fail(escapeStart, "unpaired surrogate; expected a '\\u' low surrogate to follow");
    at += 2;
    unsigned low = readHex4();
    if (low < 0xDC00 || low >= 0xE000)
      source.fail(escapeStart, "unpaired surrogate; expected a low surrogate (DC00-DFFF)");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code >= 0xDC00 && code < 0xE000) {
    source.fail(escapeStart, "unpaired low surrogate; expected a high surrogate before it");
  }
  appendUtf8(scratch, code);
}

void JsonReader::skipValue(Token first) {
  if (first != BEGIN_OBJECT && first != BEGIN_ARRAY) return;
  // The first token has already pushed its container, so the value is over once the stack is one
  // shorter. Called at depth 3, it reads until depth 2; nested containers only rise and fall above
  // that. This must run before any other token is read. The skipped part is still checked, and a
  // text ending inside it fails in next().
  std::size_t floor = containers.size() - 1;
  while (containers.size() > floor) next();
}

}  // namespace vornis
