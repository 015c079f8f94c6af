#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class SourceText;

/// A pull tokenizer for JSON (RFC 8259) that checks the grammar as it
/// goes. Nesting is tracked on an explicit stack, so any depth is read
/// without recursion. Errors throw ImportFailure with the position and
/// what was expected there.
class JsonReader {
 public:
  enum Token {
    BEGIN_OBJECT,
    END_OBJECT,
    BEGIN_ARRAY,
    END_ARRAY,
    KEY,
    STRING,
    NUMBER,
    TRUE_VALUE,
    FALSE_VALUE,
    NULL_VALUE,
    END_OF_INPUT
  };

  explicit JsonReader(SourceText& source);
  /// A reader that starts at offset start of source's text as if it had
  /// just read the '[' of the top-level array and a ',' after an element:
  /// it expects the next element (a piece of a table read on its own).
  JsonReader(SourceText& source, std::size_t start);

  Token next();
  /// KEY and STRING: the decoded text (a view into the source when it had
  /// no escapes, else into a buffer that the next token reuses). NUMBER:
  /// the literal.
  std::string_view value() const { return tokenValue; }
  /// Whether value() points into the source text (stays valid).
  bool valueIsInSource() const { return valueInSource; }
  /// Where the last token starts.
  std::size_t offset() const { return tokenStart; }
  /// Skips the value whose first token was just read (a no-op for scalars).
  void skipValue(Token first);
  std::size_t depth() const { return containers.size(); }
  /// A name for a token in messages: "a string", "an object", ...
  static const char* describe(Token token);

 private:
  enum State {
    EXPECT_VALUE,
    EXPECT_VALUE_OR_ARRAY_END,
    EXPECT_KEY,
    EXPECT_KEY_OR_OBJECT_END,
    EXPECT_COMMA_OR_END,
    EXPECT_END_OF_INPUT
  };

  void skipWhitespace();
  Token readValue();
  Token readKey();
  Token closeContainer(char closing);
  void readString();
  void readEscape(std::size_t escapeStart);
  void readNumber();
  Token readLiteral(std::string_view word, Token token);
  void afterValue() { state = containers.empty() ? EXPECT_END_OF_INPUT : EXPECT_COMMA_OR_END; }
  [[noreturn]] void unexpected(const char* expected);

  SourceText& source;
  const char* begin;
  const char* at;
  const char* end;
  State state = EXPECT_VALUE;
  std::vector<char> containers;  // '{' or '[' per open container
  std::string_view tokenValue;
  bool valueInSource = true;
  std::string scratch;
  std::size_t tokenStart = 0;
};

}  // namespace vornis
