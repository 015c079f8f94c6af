// The JSON export of ncdu 1.x (ncdu -o FILE):
//   [1, MINOR, {metadata}, [ {root folder}, {file}, [ {folder}, ... ], ... ]]
// A folder is an array whose first element describes it; any other entry
// is an object. Sizes are those the export recorded; du's figures per node
// come from DiskUsage, as for a folder read from the disk.
#include <sys/stat.h>

#include <vornis/internal/TreeImporter.h>
#include <charconv>
#include <cmath>

#include "AttributeTable.h"
#include "DiskUsage.h"
#include "ImportRun.h"
#include "JsonReader.h"
#include "RootPath.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

class NcduReader {
 public:
  NcduReader(SourceText& source, TreeAssembly& tree, DiskUsage& usage, ImportResult& result)
      : source(source), reader(source), tree(tree), usage(usage), result(result) {}

  void read() {
    if (source.text().find_first_not_of(" \t\r\n") == std::string_view::npos)
      source.failWhole("empty input; expected an ncdu export");
    JsonReader::Token token = reader.next();
    if (token != JsonReader::BEGIN_ARRAY)
      fail("an ncdu export, an array [1, 2, {...}, [...]], at the top", token);
    token = reader.next();
    if (token != JsonReader::NUMBER) fail("the export's major version (1)", token);
    if (reader.value() != "1")
      source.fail(reader.offset(), "unsupported ncdu export version " +
                                       std::string(reader.value()) + "; expected version 1");
    token = reader.next();
    if (token != JsonReader::NUMBER) fail("the export's minor version (a number)", token);
    token = reader.next();
    if (token != JsonReader::BEGIN_OBJECT) fail("the export's metadata (an object)", token);
    reader.skipValue(token);
    token = reader.next();
    if (token != JsonReader::BEGIN_ARRAY) fail("the root folder (an array)", token);
    readFolders();
    // Later versions may add elements: skipped.
    while ((token = reader.next()) != JsonReader::END_ARRAY) reader.skipValue(token);
    reader.next();  // fails unless the input ends here
  }

 private:
  struct OpenFolder {
    unsigned node;
    std::uint64_t device;
  };

  // The root folder's array is open: reads it and everything in it, with
  // the open folders on an explicit stack.
  void readFolders() {
    std::vector<OpenFolder> open;
    openFolder(node::INVALID_ID, 0, open);
    while (!open.empty()) {
      JsonReader::Token token = reader.next();
      if (token == JsonReader::END_ARRAY) {
        open.pop_back();
      } else if (token == JsonReader::BEGIN_OBJECT) {
        std::uint64_t device = open.back().device;
        readEntry(open.back().node, false, device);
      } else if (token == JsonReader::BEGIN_ARRAY) {
        openFolder(open.back().node, open.back().device, open);
      } else {
        fail("an entry (an object), a folder (an array) or ']'", token);
      }
    }
  }

  void openFolder(unsigned parent, std::uint64_t device, std::vector<OpenFolder>& open) {
    JsonReader::Token token = reader.next();
    if (token != JsonReader::BEGIN_OBJECT) fail("an object describing the folder", token);
    unsigned node = readEntry(parent, true, device);
    open.push_back({node, device});
  }

  // A number member: finite, and (counts, sizes, identities) not negative;
  // integral fields must lie below 2^53, where a double holds them exactly.
  double number(const char* key, bool integral, bool signedValue = false) {
    JsonReader::Token token = reader.next();
    if (token != JsonReader::NUMBER) fail(std::string("a number for \"") + key + "\"", token);
    double value = 0;
    std::string_view literal = reader.value();
    auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    constexpr double EXACT = 9007199254740992.0;  // 2^53
    bool valid = error == std::errc() && std::isfinite(value) && (signedValue || value >= 0) &&
                 (!integral || std::fabs(value) < EXACT);
    if (!valid)
      source.fail(reader.offset(), std::string("expected ") +
                                       (signedValue ? "a finite number" : "a number of 0 or more") +
                                       (integral ? " below 2^53" : "") + " for \"" + key +
                                       "\", found " + std::string(literal));
    return value;
  }

  bool truth(const char* key) {
    JsonReader::Token token = reader.next();
    if (token != JsonReader::TRUE_VALUE && token != JsonReader::FALSE_VALUE)
      fail(std::string("true or false for \"") + key + "\"", token);
    return token == JsonReader::TRUE_VALUE;
  }

  // Reads the members of an entry's object (its '{' just read) into a new
  // node below parent. device is the one the entry is on; a folder's own
  // "dev" changes it for what is inside.
  unsigned readEntry(unsigned parent, bool folder, std::uint64_t& device) {
    std::size_t start = reader.offset();
    unsigned node = tree.addNode(parent);
    DiskEntry entry;
    bool named = false, linked = false, readError = false, notRegular = false, excluded = false;
    bool hasMode = false;
    double inode = 0, mode = 0;
    for (;;) {
      JsonReader::Token token = reader.next();
      if (token == JsonReader::END_OBJECT) break;
      std::string_view key = reader.value();
      if (key == "name") {
        token = reader.next();
        if (token != JsonReader::STRING) fail("a string for \"name\"", token);
        tree.labels[node].assign(reader.value());
        named = true;
      } else if (key == "asize") {
        entry.apparent = number("asize", false);
      } else if (key == "dsize") {
        entry.allocated = number("dsize", false);
      } else if (key == "dev") {
        device = static_cast<std::uint64_t>(number("dev", true));
      } else if (key == "ino") {
        inode = number("ino", true);
      } else if (key == "mtime") {
        entry.modified = static_cast<std::int64_t>(number("mtime", true, true));
        usage.setModified(true);
      } else if (key == "mode") {
        mode = number("mode", true);
        hasMode = true;
      } else if (key == "hlnkc") {
        linked = truth("hlnkc");
      } else if (key == "read_error") {
        readError = truth("read_error");
      } else if (key == "notreg") {
        notRegular = truth("notreg");
      } else if (key == "excluded") {
        // "pattern", "otherfs", "kernfs", "frmlnk": not scanned, of no known kind.
        excluded = true;
        reader.skipValue(reader.next());
      } else {
        reader.skipValue(reader.next());
      }
    }
    if (!named) source.fail(start, "expected a \"name\" member in this entry");
    mode_t bits = static_cast<mode_t>(static_cast<std::uint64_t>(mode));
    entry.kind = folder                              ? DiskEntry::FOLDER
                 : hasMode && S_ISREG(bits)          ? DiskEntry::FILE
                 : hasMode && S_ISLNK(bits)          ? DiskEntry::LINK
                 : hasMode && S_ISDIR(bits)          ? DiskEntry::FOLDER
                 : hasMode || notRegular || excluded ? DiskEntry::OTHER
                                                     : DiskEntry::FILE;
    usage.add(entry);
    if (linked && inode > 0 && !folder)
      usage.addHardLink(device, static_cast<std::uint64_t>(inode));
    if (readError) skip(node);
    return node;
  }

  // An entry that ncdu could not read: kept, counted with its path.
  void skip(unsigned node) {
    ++result.skippedEntries;
    if (result.skipped.size() >= ImportResult::SKIPPED_KEPT) return;
    std::vector<unsigned> chain;
    for (unsigned at = node; at != node::INVALID_ID; at = tree.parents[at]) chain.push_back(at);
    std::string where;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      where += (where.empty() || where.back() == '/' ? "" : "/") + tree.labels[*it];
    result.skipped.push_back({where, "could not be read when the export was made"});
  }

  [[noreturn]] void fail(const std::string& expected, JsonReader::Token found) {
    source.fail(reader.offset(), "expected " + expected + ", found " + JsonReader::describe(found));
  }

  SourceText& source;
  JsonReader reader;
  TreeAssembly& tree;
  DiskUsage& usage;
  ImportResult& result;
};

}  // namespace

ImportResult importNcduText(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::NCDU, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    DiskUsage usage(false);  // times only from an export made with -e
    NcduReader(source, tree, usage, result).read();
    if (context.keepAttributes) {
      usage.addTo(tree.attributes, tree.parents);
      result.weight = "size";
    }
    labelRootByLastPart(tree, context.keepAttributes);
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importNcdu(std::string_view text, const std::string& sourceName,
                        PluginProgress* progress) {
  return importNcduText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
