// Reading a store: answers by id against the tree it was written from,
// the label index's prefix search, bad stores refused by file and reason
// (never a crash, never an out-of-bounds read), and the whole tree as a graph.
#include <gtest/gtest.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/StoreImport.h>
#include <vornis/internal/TreeStore.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "StoreWriter.h"
#include "TestFiles.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

// NaN marks a number that a node does not have. It is unequal even to itself, so the tests must
// ask std::isnan and cannot compare with it.
const double NAN_VALUE = std::nan("");

// root(0) -> a(1) b(2) c(3); a -> d(4) e(5); c -> F(6); e -> g(7)
// Store ids are level order, left to right.
StoreContents smallSpec(std::uint64_t chunkSize = 2) {
  // The vectors below are parallel and indexed by store id. The levels hold 1, 3, 3 and 1 nodes,
  // and chunks of 2 split the middle ones into [2, 1]: ids 1 and 2 in chunk 0 of level 1 and id 3
  // in chunk 1, then ids 4 and 5 against id 6 on level 2. The cases that spoil a single chunk file
  // rely on this split.
  StoreContents contents;
  contents.parent = {StoreContents::NO_PARENT, 0, 0, 0, 1, 1, 3, 5};
  // Upper and lower case are mixed on purpose, so that an index sorted by raw bytes would come out
  // in another order than one that folds case.
  contents.label = {"root", "alpha", "Beta", "gamma", "delta", "Alps", "Bee", "epsilon"};
  contents.x = {500, 200, 600, 850, 100, 300, 850, 300};
  contents.width = {1000, 400, 400, 300, 200, 200, 300, 200};
  contents.numbers = {{"size", {80, 40, 10, 30, 20, 20, 30, 5}},
                      {"score", {NAN_VALUE, 1.5, NAN_VALUE, -2, 0, 7, 8, 9}}};
  // One flag for each entry of numbers, in the same order: size is summed over the subtree, score
  // is not.
  contents.summed = {true, false};
  contents.texts = {{"kind", {"folder", "folder", "file", "folder", "file", "folder", "file", ""}}};
  contents.weight = "size";
  contents.chunkSize = chunkSize;
  return contents;
}

// Gives every test a freshly written store in a folder of its own, which it may spoil as it likes.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep the folders apart, also when several test
    // processes run at the same time.
    folder = std::filesystem::temp_directory_path() /
             ("vornis-store-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    writeStore(folder, smallSpec());
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Joins with a slash just as the store's messages do, so the result can be searched for in an
  // error text.
  std::string path(const std::string& inside) const { return folder + "/" + inside; }
  std::string folder;
};

TEST_F(StoreTest, AnswersByIdAcrossChunks) {
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->size(), 8u);
  ASSERT_EQ(store->numberOfLevels(), 4u);
  // Level 2 begins after the 1 + 3 nodes of the levels above it, hence at id 4.
  EXPECT_EQ(store->levelStart(2), 4u);
  EXPECT_EQ(store->levelCount(2), 3u);
  EXPECT_EQ(store->weight(), "size");
  EXPECT_EQ(store->rootLabel(), "root");
  // What the accessors and read() must say of one node. The position counts within the level,
  // while parent and firstChild are store ids; descendants leaves out the node itself, and height
  // is the number of levels below it.
  struct Row {
    std::uint64_t id;
    std::uint32_t level;
    std::uint64_t position, parent, firstChild;
    std::uint32_t children;
    std::uint64_t descendants;
    std::uint32_t height;
    const char* label;
  };
  const std::uint64_t NONE = TreeStore::NONE;
  // A node without children still has a firstChild: the id at which its children would stand. Node
  // 2 gives 6, the same as node 3, whose child 6 really is; node 6 gives 8, one past the last id.
  // So firstChild means a child only when the child count is not 0.
  const Row rows[] = {
      {0, 0, 0, NONE, 1, 3, 7, 3, "root"}, {1, 1, 0, 0, 4, 2, 3, 2, "alpha"},
      {2, 1, 1, 0, 6, 0, 0, 0, "Beta"},    {3, 1, 2, 0, 6, 1, 1, 1, "gamma"},
      {4, 2, 0, 1, 7, 0, 0, 0, "delta"},   {5, 2, 1, 1, 7, 1, 1, 1, "Alps"},
      {6, 2, 2, 3, 8, 0, 0, 0, "Bee"},     {7, 3, 0, 5, 8, 0, 0, 0, "epsilon"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(store->level(r.id), r.level);
    EXPECT_EQ(store->position(r.id), r.position);
    EXPECT_EQ(store->parent(r.id), r.parent);
    EXPECT_EQ(store->firstChild(r.id), r.firstChild);
    EXPECT_EQ(store->childCount(r.id), r.children);
    EXPECT_EQ(store->descendants(r.id), r.descendants);
    EXPECT_EQ(store->height(r.id), r.height);
    EXPECT_EQ(store->label(r.id), r.label);
    EXPECT_EQ(store->x(r.id), smallSpec().x[r.id]);
    EXPECT_EQ(store->width(r.id), smallSpec().width[r.id]);
    // The record read in one go has to agree with the single accessors, as both are held to the
    // same row.
    TreeStore::Record record;
    ASSERT_TRUE(store->read(r.id, record));
    EXPECT_EQ(record.parent, r.parent);
    EXPECT_EQ(record.firstChild, r.firstChild);
    EXPECT_EQ(record.children, r.children);
    EXPECT_EQ(record.descendants, r.descendants);
    EXPECT_EQ(record.level, r.level);
    EXPECT_EQ(record.label, r.label);
    EXPECT_EQ(record.x, smallSpec().x[r.id]);
  }
  // Id 8 is the first one that does not exist, the tightest test of the bound.
  TreeStore::Record beyond;
  EXPECT_FALSE(store->read(8, beyond));
  const int size = store->attributeIndex("size"), score = store->attributeIndex("score"),
            kind = store->attributeIndex("kind");
  // attributeIndex gives a negative number for an unknown name, so it is checked before it is used
  // as an index.
  ASSERT_GE(size, 0);
  EXPECT_TRUE(store->attributes()[size].summed);
  EXPECT_EQ(store->attributes()[kind].kind, TreeStore::AttributeKind::TEXT);
  EXPECT_EQ(store->number(3, size), 30);
  EXPECT_TRUE(std::isnan(store->number(2, score)));
  EXPECT_EQ(store->number(7, score), 9);
  EXPECT_EQ(store->text(5, kind), "folder");
  EXPECT_EQ(store->text(7, kind), "");
  EXPECT_TRUE(std::isnan(store->number(5, kind)));  // a text is no number
  // Beyond the store: absent, never a read.
  EXPECT_EQ(store->parent(8), NONE);
  EXPECT_EQ(store->label(99), "");
  // An id beyond the store gets the number of levels, one past the deepest level, so it cannot be
  // mistaken for a node on level 0.
  EXPECT_EQ(store->level(99), store->numberOfLevels());
  // Asking for ids that do not exist is no failure of the store; only a chunk that is bad leaves a
  // message here.
  EXPECT_EQ(store->failure(), "");
}

TEST_F(StoreTest, FindsLabelsByPrefixFoldingAsciiCase) {
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  ASSERT_TRUE(store) << error;
  struct Case {
    const char* prefix;
    std::size_t limit;
    // In the index's order, by folded label: alpha(1) alps(5) bee(6) beta(2) delta(4) ...
    std::vector<std::uint64_t> ids;
  };
  // The order rests on the folding: "alpha" stands before "alps" as 'h' is less than 's', whereas
  // by raw bytes "Alps" would come first, 'A' being 65 and 'a' 97. "epsilonx" finds nothing,
  // because the label must start with the prefix and not the other way round.
  const Case cases[] = {
      {"al", 10, {1, 5}},                      // "alpha" < "alps"
      {"AL", 10, {1, 5}}, {"b", 10, {6, 2}},   // "bee" < "beta"
      {"e", 10, {7}},     {"", 3, {1, 5, 6}},  // everything, the first three
      {"zeta", 10, {}},   {"epsilonx", 10, {}}, {"a", 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(store->findPrefix(c.prefix, c.limit), c.ids);
  }
}

// --- Bad stores --------------------------------------------------------

// Rewrites the value at index of a .npy file in place.
template <typename T>
void poke(const std::string& file, std::size_t index, T value) {
  std::string bytes = contentOf(file);
  // The values start after 10 fixed bytes and the header, whose length stands little-endian in
  // bytes 8 and 9. A length of 118 (0x76, 0x00) puts the first value at 128. The casts to an
  // unsigned byte keep a value of 0x80 or more from turning negative where char is signed.
  const std::size_t header =
      10 + (std::size_t(std::uint8_t(bytes[8])) | std::size_t(std::uint8_t(bytes[9])) << 8);
  // T must be the element type of the file, since its size gives the offset: index 2 of 8-byte
  // values lies 16 bytes into the data. The index is not checked, so it has to be one that the
  // array holds.
  std::memcpy(&bytes[header + index * sizeof(T)], &value, sizeof(T));
  writeText(file, bytes);
}

// Replaces the first occurrence of from in a file's bytes.
void replaceIn(const std::string& file, const std::string& from, const std::string& to) {
  std::string bytes = contentOf(file);
  const std::size_t at = bytes.find(from);
  // A text that is not found fails the test. Otherwise the store would stay whole, and the case
  // would seem to test a fault it never made.
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  // Replacements inside a .npy header keep the length of what they replace, with spaces where
  // needed, as the header's stated length would no longer fit otherwise.
  bytes.replace(at, from.size(), to);
  writeText(file, bytes);
}

// One way to spoil a good store, with the two pieces of text that the message must contain.
struct BadCase {
  const char* name;
  std::function<void(const std::string& folder)> spoil;
  const char* file;  // the file the message names (relative to the folder)
  const char* what;  // words of the reason
};

// Each entry makes a single fault, so the message can be tied to it. Links between levels are
// stored as positions within the neighbouring level, not as ids: level 1 has the positions 0 to 2,
// which is why a parent of 3 on level 2 is out of range.
const BadCase BAD_CASES[] = {
    {"no manifest", [](const std::string& f) { std::filesystem::remove(f + "/manifest.json"); },
     "manifest.json", "cannot be read"},
    {"not JSON", [](const std::string& f) { writeText(f + "/manifest.json", "{\"format\": "); },
     "manifest.json", "not valid JSON"},
    {"another format",
     [](const std::string& f) { replaceIn(f + "/manifest.json", "vornis-store", "other-store"); },
     "manifest.json", "\"format\""},
    {"another version",
     [](const std::string& f) {
       replaceIn(f + "/manifest.json", "\"version\": 1", "\"version\": 2");
     },
     "manifest.json", "version 2"},
    {"chunks not adding up",
     [](const std::string& f) { replaceIn(f + "/manifest.json", "[2, 1]", "[2, 2]"); },
     "manifest.json", "do not add up"},
    {"nodes not the levels' sum",
     [](const std::string& f) { replaceIn(f + "/manifest.json", "\"nodes\": 8", "\"nodes\": 9"); },
     "manifest.json", "not \"nodes\""},
    {"two roots",
     [](const std::string& f) {
       // The levels now add up to 9 nodes while the manifest still says 8. The message has to
       // speak of the roots all the same, so that check must come before the one on the sum.
       replaceIn(f + "/manifest.json", "{\"count\": 1, \"chunks\": [1]}",
                 "{\"count\": 2, \"chunks\": [2]}");
     },
     "manifest.json", "more than one root"},
    {"a count that is negative",
     [](const std::string& f) { replaceIn(f + "/manifest.json", "\"nodes\": 8", "\"nodes\": -8"); },
     "manifest.json", "not a count"},
    {"an attribute naming a folder",
     [](const std::string& f) { replaceIn(f + "/manifest.json", "\"score\"", "\"../score\""); },
     "manifest.json", "plain name"},
    {"a weight that is text",
     [](const std::string& f) {
       // The name is that of an existing attribute, so this fault shows only if the attribute's
       // kind is looked at as well.
       replaceIn(f + "/manifest.json", "\"weight\": \"size\"", "\"weight\": \"kind\"");
     },
     "manifest.json", "not a number attribute"},
    {"a missing array",
     [](const std::string& f) { std::filesystem::remove(f + "/levels/1/height.1.npy"); },
     "levels/1/height.1.npy", "No such file"},
    {"no NumPy magic",
     [](const std::string& f) { replaceIn(f + "/levels/1/x.0.npy", "NUMPY", "NUMPX"); },
     "levels/1/x.0.npy", "magic"},
    {"another NumPy version",
     [](const std::string& f) {
       // Byte 6 is the major version in a .npy file, right after the six bytes of magic; the minor
       // version in byte 7 stays 0.
       std::string bytes = contentOf(f + "/levels/1/x.0.npy");
       bytes[6] = 2;
       writeText(f + "/levels/1/x.0.npy", bytes);
     },
     "levels/1/x.0.npy", "format 2.0"},
    {"another type",
     [](const std::string& f) { replaceIn(f + "/levels/2/parent.0.npy", "<i8", "<i4"); },
     "levels/2/parent.0.npy", "'<i4'"},
    {"objects",
     [](const std::string& f) { replaceIn(f + "/levels/2/labels.0.npy", "'|u1'", "'|O' "); },
     "levels/2/labels.0.npy", "'|O'"},
    {"big-endian", [](const std::string& f) { replaceIn(f + "/levels/2/x.0.npy", "<f8", ">f8"); },
     "levels/2/x.0.npy", "'>f8'"},
    {"Fortran order",
     [](const std::string& f) { replaceIn(f + "/levels/1/width.0.npy", "False", "True "); },
     "levels/1/width.0.npy", "Fortran"},
    {"two dimensions",
     [](const std::string& f) { replaceIn(f + "/levels/1/children.0.npy", "(2,), }", "(2,1),}"); },
     "levels/1/children.0.npy", "more than one dimension"},
    {"another length",
     [](const std::string& f) { replaceIn(f + "/levels/1/descendants.0.npy", "(2,)", "(3,)"); },
     "levels/1/descendants.0.npy", "holds 3 values, not 2"},
    {"a header past the end",
     [](const std::string& f) {
       // The file is just the 10 fixed bytes, and its header length 0xff 0x7f means 32,767, far
       // past the end. The count of 10 must be given to the string, which would otherwise end at
       // the zero byte of the version.
       writeText(f + "/levels/1/x.1.npy", std::string("\x93NUMPY\x01\x00\xff\x7f", 10));
     },
     "levels/1/x.1.npy", "past the end"},
    {"truncated values",
     [](const std::string& f) {
       // The chunk holds one 8-byte value, of which 7 bytes remain. The header is still right, so
       // only the file's size gives the fault away.
       std::string bytes = contentOf(f + "/levels/2/x.1.npy");
       writeText(f + "/levels/2/x.1.npy", bytes.substr(0, bytes.size() - 1));
     },
     "levels/2/x.1.npy", "not the header and 1 values"},
    {"a parent beyond the level above",
     [](const std::string& f) { poke<std::int64_t>(f + "/levels/2/parent.1.npy", 0, 3); },
     "levels/2/parent.1.npy", "outside the level above"},
    {"a negative parent",
     [](const std::string& f) { poke<std::int64_t>(f + "/levels/1/parent.0.npy", 1, -5); },
     "levels/1/parent.0.npy", "outside the level above"},
    {"parents going backwards",
     [](const std::string& f) { poke<std::int64_t>(f + "/levels/2/parent.0.npy", 0, 2); },
     "levels/2/parent.0.npy", "backwards"},
    {"children beyond the level below",
     [](const std::string& f) { poke<std::uint32_t>(f + "/levels/1/children.1.npy", 0, 4); },
     "levels/1/firstChild.1.npy", "outside the level below"},
    {"a huge child count",
     [](const std::string& f) {
       // Level 3 is the deepest, so any child at all lies outside the level below. The largest
       // 32-bit count also shows whether the bound is kept for extreme values.
       poke<std::uint32_t>(f + "/levels/3/children.0.npy", 0, 0xffffffffu);
     },
     "levels/3/firstChild.0.npy", "outside the level below"},
    {"label offsets past the bytes",
     [](const std::string& f) { poke<std::uint64_t>(f + "/levels/2/labelOffsets.0.npy", 2, 1000); },
     "levels/2/labelOffsets.0.npy", "last offset"},
    {"label offsets going backwards",
     [](const std::string& f) { poke<std::uint64_t>(f + "/levels/1/labelOffsets.0.npy", 1, 10); },
     "levels/1/labelOffsets.0.npy", "backwards"},
    {"text offsets not from 0",
     [](const std::string& f) {
       // This chunk holds only node 3's text "folder", whose offsets are 0 and 6. With 1 in front
       // they still rise and still end within the bytes, so only a check of the first offset finds
       // the fault.
       poke<std::uint64_t>(f + "/levels/1/attr.kind.offsets.1.npy", 0, 1);
     },
     "levels/1/attr.kind.offsets.1.npy", "first offset"},
    {"a position that is not a number",
     [](const std::string& f) { poke<double>(f + "/levels/3/x.0.npy", 0, NAN_VALUE); },
     "levels/3/x.0.npy", "finite"},
    {"a negative width",
     [](const std::string& f) { poke<double>(f + "/levels/1/width.0.npy", 0, -1.0); },
     "levels/1/width.0.npy", "negative"},
    {"a label index id beyond the store",
     [](const std::string& f) { poke<std::uint64_t>(f + "/labelIndex/ids.2.npy", 1, 8); },
     "labelIndex/ids.2.npy", "beyond the store"},
};

TEST_F(StoreTest, BadStoresAreRefusedNamingTheFileAndTheFault) {
  for (const BadCase& c : BAD_CASES) {
    SCOPED_TRACE(c.name);
    // Writes the whole store anew, which undoes what the case before it removed or changed.
    writeStore(folder, smallSpec());
    c.spoil(folder);
    std::string error;
    std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
    // Faults in the manifest are refused by open, which returns no store. Faults in a chunk may
    // pass open and come out only once the chunk is used or checked. In both cases error holds the
    // message by the end of the block.
    if (store) {
      // Answers into a bad chunk are absent; the message comes with the check.
      for (std::uint64_t id = 0; id < 10; ++id) {
        // The answers are dropped, as the point is only that asking does not crash. The ids go up
        // to 9, two past the end, and attribute 2 is the text "kind", after the two number
        // attributes.
        store->label(id);
        store->parent(id);
        store->text(id, 2);
      }
      store->findPrefix("a", 10);
      // Going over all chunks must find the fault wherever it sits, also in files that the
      // questions above never touched.
      EXPECT_FALSE(store->checkAll(error));
      EXPECT_EQ(importStore(*store).graph, nullptr);
    }
    // Both the full path and the reason are looked for, so a store refused for some other fault
    // does not pass.
    EXPECT_NE(error.find(path(c.file)), std::string::npos) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

TEST_F(StoreTest, AChunkThatFailsItsCheckIsNeverReadWhileTheOthersAnswer) {
  poke<std::int64_t>(path("levels/2/parent.1.npy"), 0, 99);  // the chunk of id 6
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  // Opening succeeds although a parent on level 2 is out of range, since a chunk's values are
  // checked when the chunk is first needed.
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->parent(6), TreeStore::NONE);
  // The labels of this chunk are intact, but a chunk is good or bad as a whole: one bad array
  // makes all its answers absent.
  EXPECT_EQ(store->label(6), "");
  EXPECT_NE(store->failure().find("parent.1.npy"), std::string::npos);
  // Id 5 shares the level with the bad chunk but lies in chunk 0, and id 7 is on the next level,
  // so both must still be answered.
  EXPECT_EQ(store->label(5), "Alps");  // the chunk before it
  EXPECT_EQ(store->parent(7), 5u);
}

TEST_F(StoreTest, ParentsThatDisagreeWithTheChildrenAreNotLoadedAsATree) {
  // Node 1 claims no children, but 4 and 5 name it as their parent; 3 claims three.
  poke<std::uint32_t>(path("levels/1/children.0.npy"), 0, 0);
  // On level 1 the child counts were 2, 0, 1 and started at positions 0, 2, 2. They become 0, 0,
  // 3, all starting at 0. These still cover the three nodes of level 2 exactly once, so every
  // array is well formed by itself and only a comparison with the parents shows the contradiction.
  poke<std::int64_t>(path("levels/1/firstChild.0.npy"), 1, 0);
  poke<std::int64_t>(path("levels/1/firstChild.1.npy"), 0, 0);
  poke<std::uint32_t>(path("levels/1/children.1.npy"), 0, 3);
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  ASSERT_TRUE(store) << error;
  // The check of the chunks has to pass here, or the test would not reach the comparison that
  // importStore makes.
  ASSERT_TRUE(store->checkAll(error)) << error;
  const ImportResult result = importStore(*store);
  EXPECT_EQ(result.graph, nullptr);
  // The message names the level's folder and no single file, as the fault lies between two arrays
  // and not in one.
  EXPECT_NE(result.error.find(path("levels/2")), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("not among its parent's children"), std::string::npos)
      << result.error;
}

TEST_F(StoreTest, TheWholeTreeIsAGraphNumberedByStoreId) {
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  ASSERT_TRUE(store) << error;
  ImportResult result = importStore(*store);
  ASSERT_TRUE(result.graph) << result.error;
  // The result carries a plain pointer that the caller has to delete, so it is taken over at once,
  // before any later assertion can leave the test.
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_EQ(graph->numberOfNodes(), 8u);
  ASSERT_EQ(graph->numberOfEdges(), 7u);
  // The cast gives null if the property is of another type, so the import must have made the
  // labels a string property.
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  for (unsigned id = 0; id < 8; ++id) {
    EXPECT_EQ(labels->getNodeValue(node(id)), smallSpec().label[id]);
    std::vector<unsigned> parents;
    forEach(graph->getInNodes(node(id)), [&](node p) { parents.push_back(p.id); });
    // Comparing the whole list checks the number of parents too: none for the root, exactly one
    // for every other node.
    EXPECT_EQ(parents, id == 0 ? std::vector<unsigned>{}
                               : std::vector<unsigned>{unsigned(smallSpec().parent[id])});
  }
  // Children in the store's order.
  std::vector<unsigned> children;
  forEach(graph->getOutNodes(node(1)), [&](node child) { children.push_back(child.id); });
  EXPECT_EQ(children, (std::vector<unsigned>{4, 5}));
  // The attributes keep the order of the store, numbers first and texts after them: size, score,
  // kind.
  ASSERT_EQ(result.attributes.size(), 3u);
  EXPECT_EQ(result.weight, "size");
  // The store's summed flag comes out as cumulative, so size has it and score does not.
  EXPECT_TRUE(result.attributes[0].cumulative);
  EXPECT_EQ(result.attributes[1].type, AttributeType::NUMBER);
  EXPECT_FALSE(result.attributes[1].cumulative);
  EXPECT_EQ(result.attributes[2].type, AttributeType::STRING);
  auto* size = dynamic_cast<DoubleProperty*>(graph->getProperty("size"));
  auto* score = dynamic_cast<DoubleProperty*>(graph->getProperty("score"));
  auto* kind = dynamic_cast<StringProperty*>(graph->getProperty("kind"));
  ASSERT_TRUE(size && score && kind);
  EXPECT_EQ(size->getNodeValue(node(3)), 30);
  EXPECT_EQ(score->getNodeValue(node(2)), 0);  // absent: the default, as importers leave it
  EXPECT_EQ(score->getNodeValue(node(5)), 7);
  EXPECT_EQ(kind->getNodeValue(node(4)), "file");
}

TEST_F(StoreTest, AStoreTooLargeToLoadWholeIsRefusedWithItsSize) {
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(folder, error);
  ASSERT_TRUE(store) << error;
  // The limit of 7 is one below the store's 8 nodes, the closest case that must be refused. The
  // message has to give both numbers.
  const ImportResult result = importStore(*store, nullptr, 7);
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_NE(result.error.find("8 nodes are more than are loaded whole (7)"), std::string::npos)
      << result.error;
}

}  // namespace
