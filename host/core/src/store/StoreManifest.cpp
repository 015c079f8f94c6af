#include "StoreManifest.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace vornis {

namespace {

using nlohmann::json;

// Thrown by the readers below, caught in parse: the message says what is wrong.
struct Refusal {
  std::string what;
};

const json& member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) throw Refusal{std::string("no \"") + name + "\""};
  return *found;
}

std::uint64_t count(const json& value, const std::string& what) {
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    throw Refusal{what + " is not a count"};
  const std::uint64_t n = value.get<std::uint64_t>();
  if (n > TreeStore::MAX_NODES) throw Refusal{what + " is beyond what a store may hold"};
  return n;
}

double positive(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() <= 0)
    throw Refusal{std::string("\"") + name + "\" is not a positive number"};
  return value.get<double>();
}

// Chunk counts that add up to total (what names them in messages).
std::vector<std::uint64_t> chunks(const json& list, std::uint64_t total, const std::string& what) {
  if (!list.is_array()) throw Refusal{what + " is not a list"};
  std::vector<std::uint64_t> out;
  out.reserve(list.size());
  std::uint64_t sum = 0;
  for (const json& c : list) {
    out.push_back(count(c, what + "'s chunk"));
    sum += out.back();  // each below 2^40: no overflow before the check
    if (sum > total) break;
  }
  if (sum != total)
    throw Refusal{what + "'s chunks do not add up to its count " + std::to_string(total)};
  return out;
}

// An attribute's name becomes part of file names (attr.NAME.K.npy): no
// folder separators, no NUL, nothing that starts like a hidden or parent folder.
bool plainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

void readAttributes(const json& list, StoreManifest& m) {
  if (!list.is_array()) throw Refusal{"\"attributes\" is not a list"};
  std::set<std::string> seen;
  for (const json& a : list) {
    if (!a.is_object()) throw Refusal{"an attribute is not an object"};
    const json& name = member(a, "name");
    const json& type = member(a, "type");
    if (!name.is_string() || !plainName(name.get<std::string>()))
      throw Refusal{"an attribute's name is not a plain name (no '/', no leading '.')"};
    TreeStore::Attribute attribute;
    attribute.name = name.get<std::string>();
    if (!seen.insert(attribute.name).second)
      throw Refusal{"the attribute \"" + attribute.name + "\" is listed twice"};
    if (type == "number")
      attribute.kind = TreeStore::AttributeKind::NUMBER;
    else if (type == "text")
      attribute.kind = TreeStore::AttributeKind::TEXT;
    else
      throw Refusal{"the attribute \"" + attribute.name +
                    "\" has a type other than number or text"};
    const auto summed = a.find("summed");
    if (summed != a.end() && !summed->is_boolean())
      throw Refusal{"the attribute \"" + attribute.name + "\"'s \"summed\" is not true or false"};
    attribute.summed = summed != a.end() && summed->get<bool>();
    m.attributes.push_back(std::move(attribute));
  }
}

void readInput(const json& object, StoreManifest& m) {
  const auto input = object.find("input");
  if (input == object.end() || !input->is_object()) return;  // informative only
  if (input->contains("kind") && (*input)["kind"].is_string())
    m.input.kind = (*input)["kind"].get<std::string>();
  if (input->contains("files") && (*input)["files"].is_array())
    for (const json& f : (*input)["files"])
      if (f.is_string()) m.input.files.push_back(f.get<std::string>());
  if (input->contains("rows") && (*input)["rows"].is_number_unsigned())
    m.input.rows = (*input)["rows"].get<std::uint64_t>();
  if (input->contains("badRows") && (*input)["badRows"].is_number_unsigned())
    m.input.badRows = (*input)["badRows"].get<std::uint64_t>();
}

void read(const json& object, StoreManifest& m) {
  if (!object.is_object()) throw Refusal{"not a JSON object"};
  const json& format = member(object, "format");
  if (format != "vornis-store") throw Refusal{"\"format\" is not \"vornis-store\""};
  const json& version = member(object, "version");
  if (!version.is_number_integer() || version.get<std::int64_t>() != 1)
    throw Refusal{"version " + version.dump() + " is not the version read here (1)"};
  m.nodes = count(member(object, "nodes"), "\"nodes\"");
  m.layoutWidth = positive(object, "layoutWidth");
  m.rowHeight = positive(object, "rowHeight");
  m.rowGap = member(object, "rowGap").is_number() ? member(object, "rowGap").get<double>() : -1;
  if (!std::isfinite(m.rowGap) || m.rowGap < 0) throw Refusal{"\"rowGap\" is not a number >= 0"};

  const json& levels = member(object, "levels");
  if (!levels.is_array() || levels.empty()) throw Refusal{"\"levels\" is not a list of levels"};
  std::uint64_t sum = 0;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const std::string what = "level " + std::to_string(l);
    if (!levels[l].is_object()) throw Refusal{what + " is not an object"};
    StoreManifest::Level level;
    level.count = count(member(levels[l], "count"), what + "'s count");
    if (level.count == 0) throw Refusal{what + " is empty"};
    level.chunks = chunks(member(levels[l], "chunks"), level.count, what);
    sum += level.count;
    if (sum > TreeStore::MAX_NODES) throw Refusal{"the levels hold more nodes than a store may"};
    m.levels.push_back(std::move(level));
  }
  if (m.levels.front().count != 1) throw Refusal{"level 0 holds more than one root"};
  if (sum != m.nodes)
    throw Refusal{"the levels hold " + std::to_string(sum) + " nodes, not \"nodes\" " +
                  std::to_string(m.nodes)};
  const json& index = member(object, "labelIndex");
  if (!index.is_object()) throw Refusal{"\"labelIndex\" is not an object"};
  m.labelChunks = chunks(member(index, "chunks"), m.nodes, "the label index");

  readAttributes(member(object, "attributes"), m);
  const json& weight = member(object, "weight");
  if (!weight.is_null()) {
    if (!weight.is_string()) throw Refusal{"\"weight\" is neither null nor a name"};
    m.weight = weight.get<std::string>();
    bool number = false;
    for (const TreeStore::Attribute& a : m.attributes)
      number = number || (a.name == m.weight && a.kind == TreeStore::AttributeKind::NUMBER);
    if (!number) throw Refusal{"the weight \"" + m.weight + "\" is not a number attribute"};
  }
  if (object.contains("root") && object["root"].is_string())
    m.root = object["root"].get<std::string>();
  readInput(object, m);
}

}  // namespace

bool StoreManifest::parse(std::string_view text, StoreManifest& manifest, std::string& error) {
  manifest = StoreManifest();
  try {
    read(json::parse(text.begin(), text.end()), manifest);
    return true;
  } catch (const Refusal& refusal) {
    error = refusal.what;
  } catch (const json::parse_error& e) {
    error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
  } catch (const json::exception& e) {
    error = std::string("unexpected JSON: ") + e.what();
  }
  manifest = StoreManifest();
  return false;
}

}  // namespace vornis
