/*
 * Collects one attribute's values in one of three typed stores and hands them to a graph property
 * at the end. The first value, or setKind(), picks the store through begin(), which also applies
 * any room asked for earlier. Zeros and falses are noted in defaultEntries when tracking is on,
 * because the stores cannot tell them from entries without a value. moveInto() either gives the
 * store away whole or copies it node by node, and leaves the column without values.
 */
#include "AttributeColumn.h"

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/StringProperty.h>

#include "NumberText.h"

namespace vornis {

namespace {

// A dense store grown one value at a time keeps up to twice the room it
// needs; the property keeps it for the graph's life, so it is copied into
// one of the exact size.
template <typename T>
void fitDense(ValueStore<T>& store, std::size_t count) {
  if (!store.isDense() || count < 64) return;
  ValueStore<T> exact(store.getDefault());
  exact.reserve(count, static_cast<unsigned>(count));
  const Slot<T>* values = store.denseData();
  std::size_t stored = std::min(store.denseSize(), count);
  // Entries equal to the default need no slot: the new store has the same default and answers with
  // it.
  for (std::size_t i = 0; i < stored; ++i)
    if (!(values[i].value == store.getDefault()))
      exact.set(static_cast<unsigned>(i), values[i].value);
  store = std::move(exact);
}

template <typename Property, typename T>
void fill(Property* property, ValueStore<T>& store, const std::vector<node>& entries,
          bool byEntry) {
  if (byEntry) {
    property->adoptNodeValues(std::move(store));
    return;
  }
  // Here the indexes are entries, not node ids: with entries holding nodes 5, 3 and 9, the value
  // stored at 1 goes to node 3.
  for (unsigned id : store.storedIds())
    if (id < entries.size()) property->setNodeValue(entries[id], store.get(id));
  store = ValueStore<T>(store.getDefault());
}

}  // namespace

AttributeColumn::AttributeColumn(std::string name, bool cumulative)
    : columnName(std::move(name)), isCumulative(cumulative) {}

void AttributeColumn::reserve(unsigned count) {
  // Remembered even when the column has no kind yet, since only begin() knows which store to size.
  reserved = count;
  if (columnKind != Kind::NONE) begin(columnKind);
}

void AttributeColumn::begin(Kind kind) {
  columnKind = kind;
  if (reserved == 0) return;
  if (kind == Kind::NUMBER) numbers.reserve(reserved, reserved);
  if (kind == Kind::BOOLEAN) booleans.reserve(reserved, reserved);
  if (kind == Kind::STRING) texts.reserve(reserved, reserved);
}

void AttributeColumn::setNumber(unsigned entry, double value) {
  if (columnKind == Kind::NONE) begin(Kind::NUMBER);
  numbers.set(entry, value);
  // Negative zero compares equal to 0 too, so it is also noted here and becomes "0" as text.
  if (tracksDefaults && value == 0) defaultEntries.push_back(entry);
}

void AttributeColumn::setBoolean(unsigned entry, bool value) {
  if (columnKind == Kind::NONE) begin(Kind::BOOLEAN);
  booleans.set(entry, value);
  if (tracksDefaults && !value) defaultEntries.push_back(entry);
}

void AttributeColumn::setText(unsigned entry, std::string_view text) {
  if (columnKind == Kind::NONE) begin(Kind::STRING);
  texts.set(entry, text);
}

void AttributeColumn::setTextDefault(const std::string& text) {
  texts = ValueStore<std::string>(text);
}

void AttributeColumn::append(const AttributeColumn& part, unsigned first) {
  // A part without a kind has no values, and returning here leaves this column's own kind open.
  if (part.columnKind == Kind::NONE) return;
  setKind(part.columnKind);
  if (columnKind == Kind::NUMBER) numbers.append(part.numbers, first);
  if (columnKind == Kind::BOOLEAN) booleans.append(part.booleans, first);
  if (columnKind == Kind::STRING) texts.append(part.texts, first);
  // The noted entries shift like the stored ones: with first 1000, the part's entry 3 becomes
  // 1003.
  if (tracksDefaults)
    for (unsigned entry : part.defaultEntries) defaultEntries.push_back(first + entry);
}

void AttributeColumn::restartAsText() {
  numbers = ValueStore<double>();
  booleans = ValueStore<bool>();
  // Swapping with a new vector releases the memory, which clear() would keep.
  std::vector<unsigned>().swap(defaultEntries);
  begin(Kind::STRING);
}

void AttributeColumn::convertToText() {
  if (columnKind == Kind::STRING) return;
  // begin() overwrites columnKind, so the old kind is saved to know which store to read.
  Kind was = columnKind;
  begin(Kind::STRING);
  if (was == Kind::NUMBER) {
    for (unsigned id : numbers.storedIds()) texts.set(id, numberText(numbers.get(id)));
    for (unsigned id : defaultEntries) texts.set(id, "0");
  } else if (was == Kind::BOOLEAN) {
    // The store holds only values other than false, so each stored id is a true.
    for (unsigned id : booleans.storedIds()) texts.set(id, "true");
    for (unsigned id : defaultEntries) texts.set(id, "false");
  }
  numbers = ValueStore<double>();
  booleans = ValueStore<bool>();
  std::vector<unsigned>().swap(defaultEntries);
}

TreeAttribute AttributeColumn::moveInto(Graph* graph, const std::vector<node>& entries,
                                        bool byEntry, unsigned count) {
  std::vector<unsigned>().swap(defaultEntries);
  switch (columnKind) {
    case Kind::NUMBER:
      // A reserved store was sized up front by begin(); only one that grew by itself can have room
      // to give back.
      if (reserved == 0) fitDense(numbers, count);
      fill(graph->getProperty<DoubleProperty>(columnName), numbers, entries, byEntry);
      return {columnName, AttributeType::NUMBER, isCumulative};
    case Kind::BOOLEAN:
      if (reserved == 0) fitDense(booleans, count);
      fill(graph->getProperty<BooleanProperty>(columnName), booleans, entries, byEntry);
      return {columnName, AttributeType::BOOLEAN, isCumulative};
    case Kind::NONE:
    case Kind::STRING:
      break;
  }
  texts.shrinkToFit();
  fill(graph->getProperty<StringProperty>(columnName), texts, entries, byEntry);
  return {columnName, AttributeType::STRING, isCumulative};
}

}  // namespace vornis
