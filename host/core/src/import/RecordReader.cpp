/*
 * Splits delimited text into records by moving one offset forward through the source. read()
 * chooses the quoted or plain reader by a field's first character; both stop on a delimiter, a
 * line end or the end of the text, and read() relies on that to decide whether the record goes on.
 */
#include "RecordReader.h"

#include "SourceText.h"

namespace vornis {

RecordReader::RecordReader(SourceText& source, char delimiter, std::size_t start)
    : source(source), text(source.text()), delimiter(delimiter), at(start) {}

bool RecordReader::read(std::vector<Field>& fields) {
  fields.clear();
  decoded.clear();
  skipLineEnds();
  if (at >= text.size()) return false;
  source.progressAt(at);
  for (;;) {
    fields.push_back(text[at] == '"' ? readQuoted() : readPlain());
    if (at >= text.size()) return true;
    char c = text[at];
    if (c == delimiter) {
      ++at;
      if (at >= text.size()) {  // a delimiter ends the input: one empty field
        fields.push_back({{}, at});
        return true;
      }
      continue;
    }
    skipLineEnd();  // readers stop only at a line end
    return true;
  }
}

// Moves the reading position too, so a read() after this goes on from the end of this field.
Field RecordReader::fieldAt(std::size_t offset) {
  decoded.clear();
  at = offset;
  if (at >= text.size()) return {{}, at};
  return text[at] == '"' ? readQuoted() : readPlain();
}

Field RecordReader::readPlain() {
  std::size_t start = at;
  while (at < text.size() && text[at] != delimiter && !isLineEnd(at)) ++at;
  return {text.substr(start, at - start), start};
}

Field RecordReader::readQuoted() {
  std::size_t start = at++;
  std::size_t contentStart = at;
  std::string unescaped;
  bool escaped = false;
  for (;;) {
    std::size_t quote = text.find('"', at);
    if (quote == std::string_view::npos)
      source.fail(start, "unterminated quoted field; expected a closing '\"'");
    // At the last byte next() gives '\0', so a quote there closes the field. The input "a""b"
    // collects a" and then b, giving a"b.
    if (next(quote) == '"') {  // "" stands for one quote
      unescaped.append(text.substr(at, quote + 1 - at));
      at = quote + 2;
      escaped = true;
      continue;
    }
    unescaped.append(text.substr(at, quote - at));
    at = quote + 1;
    break;
  }
  if (at < text.size() && text[at] != delimiter && !isLineEnd(at))
    source.fail(at, std::string("expected ") + delimiterName() +
                        " or the end of the line after a closing quote");
  // Here at is one past the closing quote, hence the - 1.
  if (!escaped) return {text.substr(contentStart, at - 1 - contentStart), start};
  // A deque keeps its elements in place on push_back, so views of fields decoded earlier in the
  // record stay valid.
  decoded.push_back(std::move(unescaped));
  return {decoded.back(), start};
}

const char* RecordReader::delimiterName() const {
  return delimiter == '\t' ? "a tab" : delimiter == ';' ? "';'" : "','";
}

// With ',' given, a first line "a;b" yields ';', while "a,b;c" keeps ','.
char chooseDelimiter(std::string_view text, char delimiter) {
  if (delimiter != ',') return delimiter;
  std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
  bool hasComma = firstLine.find(',') != std::string_view::npos;
  return !hasComma && firstLine.find(';') != std::string_view::npos ? ';' : ',';
}

}  // namespace vornis
