#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class SourceText;

/// One field of a delimited record: its text and where it starts.
struct Field {
  std::string_view text;
  std::size_t offset;
};

/// Reads CSV and TSV records (RFC 4180 quoting: "" inside quotes is one
/// quote; a quoted field may hold delimiters and line breaks). Lines end
/// with "\n", "\r\n" or a bare "\r"; empty lines are skipped. A field's text
/// points into the source, or, when it had to be unescaped, into storage
/// that the next read() reuses: callers copy what they keep beyond it.
class RecordReader {
 public:
  /// Reads from offset start of source's text.
  RecordReader(SourceText& source, char delimiter, std::size_t start = 0);

  /// Reads the next record into fields; false at the end of the input.
  bool read(std::vector<Field>& fields);
  /// Where the next record starts (after the last one read).
  std::size_t position() const { return at; }
  /// Skips the line ends (empty lines) before the next record, as read()
  /// does first: position() is then where that record starts.
  void skipLineEnds() {
    while (at < text.size() && isLineEnd(at)) skipLineEnd();
  }
  /// The one field that starts at offset (where an earlier read() found
  /// it); valid until the next call, as a field of read() is.
  Field fieldAt(std::size_t offset);
  /// "a tab", "';'" or "','", for messages.
  const char* delimiterName() const;

 private:
  char next(std::size_t i) const { return i + 1 < text.size() ? text[i + 1] : '\0'; }
  bool isLineEnd(std::size_t i) const { return text[i] == '\n' || text[i] == '\r'; }
  void skipLineEnd() { at += text[at] == '\r' && next(at) == '\n' ? 2 : 1; }
  Field readPlain();
  Field readQuoted();

  SourceText& source;
  std::string_view text;
  char delimiter;
  std::size_t at;
  std::deque<std::string> decoded;  // this record's unescaped fields
};

/// ';' when the first line of a CSV text has no comma but a semicolon, else
/// delimiter.
char chooseDelimiter(std::string_view text, char delimiter);

}  // namespace vornis
