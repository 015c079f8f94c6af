#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "AttributeSet.h"
#include "JsonReader.h"

namespace vornis {

/// Keeps the scalar members of JSON objects as attributes: numbers, true /
/// false, strings, each member a column named by its key. null leaves the
/// default; objects and arrays are skipped. A member whose type differs
/// between nodes is turned into text (numbers written as JSON would,
/// booleans as true and false). Members of the same position in
/// consecutive objects are looked up once.
class JsonMembers {
 public:
  /// keep false: every member value is skipped.
  JsonMembers(AttributeSet& attributes, bool keep) : attributes(attributes), keep(keep) {}

  /// Reads the value of the member whose key was just read, for entry;
  /// position is the member's place in its object (0 for the first).
  void read(JsonReader& reader, unsigned position, unsigned entry);

 private:
  AttributeSet& attributes;
  bool keep;
  std::string key;
  std::vector<AttributeColumn*> byPosition;
};

/// Stores one JSON scalar (token and its text) in column for entry.
void addJsonValue(AttributeColumn& column, unsigned entry, JsonReader::Token token,
                  std::string_view value);

}  // namespace vornis
