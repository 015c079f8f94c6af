/*
 * Turns the members of JSON objects into typed attribute columns. JsonMembers::read runs when the
 * reader has just delivered a key: it pulls the value's token, finds the column for that key and
 * passes both to addJsonValue. A column keeps the kind of its first value until one of another
 * kind arrives; then it becomes text.
 */
#include "JsonMembers.h"

#include <charconv>
#include <cmath>

#include "NumberText.h"

namespace vornis {

void addJsonValue(AttributeColumn& column, unsigned entry, JsonReader::Token token,
                  std::string_view value) {
  using Kind = AttributeColumn::Kind;
  Kind kind = column.kind();
  switch (token) {
    case JsonReader::NUMBER: {
      double number = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      bool finite = error == std::errc() && std::isfinite(number);
      if (finite && (kind == Kind::NONE || kind == Kind::NUMBER)) {
        column.setNumber(entry, number);
        return;
      }
      column.convertToText();
      // A number beyond a double's range keeps its literal.
      column.setText(entry, finite ? std::string_view(numberText(number)) : value);
      return;
    }
    case JsonReader::TRUE_VALUE:
    case JsonReader::FALSE_VALUE: {
      bool truth = token == JsonReader::TRUE_VALUE;
      if (kind == Kind::NONE || kind == Kind::BOOLEAN) {
        column.setBoolean(entry, truth);
        return;
      }
      column.convertToText();
      column.setText(entry, truth ? "true" : "false");
      return;
    }
    case JsonReader::STRING:
      column.convertToText();
      column.setText(entry, value);
      return;
    default:
      return;
  }
}

void JsonMembers::read(JsonReader& reader, unsigned position, unsigned entry) {
  // The key may sit in the reader's buffer, which the value's token reuses.
  std::string_view name = reader.value();
  // Copied only when the key had escapes and the value will be kept; otherwise the view stays
  // valid across next().
  if (keep && !reader.valueIsInSource()) {
    key.assign(name);
    name = key;
  }
  JsonReader::Token token = reader.next();
  bool scalar = token == JsonReader::NUMBER || token == JsonReader::STRING ||
                token == JsonReader::TRUE_VALUE || token == JsonReader::FALSE_VALUE;
  // Even an unwanted object or array must be read to its closing bracket, or the caller would take
  // its inner tokens for members.
  if (!keep || !scalar) {
    reader.skipValue(token);
    return;
  }
  // Position 3 needs four slots; new ones start as null, meaning no column has been found there
  // yet.
  if (position >= byPosition.size()) byPosition.resize(position + 1, nullptr);
  AttributeColumn* column = attributes.member(name, byPosition[position]);
  if (column) addJsonValue(*column, entry, token, reader.value());
}

}  // namespace vornis
