/*
 * Maps ids to texts packed end to end in one char arena, so that an id holds only a span of offset
 * and length. Spans start in a sparse table and move to a vector indexed by id once enough ids are
 * stored; here only setAll goes back. An id with no stored text reads as defaultValue, which the
 * reserved DEFAULT_OFFSET marks in the vector. Dead bytes are counted in garbage until
 * compactIfWasteful rewrites the arena. Views handed out point into the arena or defaultValue, so
 * a later change to the store can leave them dangling.
 */
#include <vornis/detail/ValueStore.h>

#include <algorithm>
#include <stdexcept>

namespace vornis {

ValueStore<std::string>::ValueStore(const std::string& value) : defaultValue(value) {}

std::string_view ValueStore<std::string>::textOf(Span span) const {
  if (span.offset == DEFAULT_OFFSET) return defaultValue;
  return std::string_view(arena.data() + span.offset, span.length);
}

std::string_view ValueStore<std::string>::view(unsigned int id) const {
  if (dense) return id < denseSpans.size() ? textOf(denseSpans[id]) : defaultValue;
  const Span* span = sparseSpans.find(id);
  return span ? textOf(*span) : defaultValue;
}

void ValueStore<std::string>::prefetch(unsigned int id) const {
  if (!dense)
    sparseSpans.prefetch(id);
  else if (id < denseSpans.size())
    __builtin_prefetch(&denseSpans[id]);
}

ValueStore<std::string>::Span ValueStore<std::string>::append(std::string_view value) {
  // An empty text takes no arena bytes. Offset 0 with length 0 still counts as stored, so an id
  // can hold an empty text while the default is something else.
  if (value.empty()) return Span{0, 0};
  // Offsets have 32 bits and must stay below DEFAULT_OFFSET, or a real text would read as the
  // default. Compaction may win back enough room before the store gives up.
  if (arena.size() + value.size() >= DEFAULT_OFFSET) {
    compactIfWasteful();
    if (arena.size() + value.size() >= DEFAULT_OFFSET)
      throw std::length_error("text store full (4 GiB)");
  }
  Span span{static_cast<std::uint32_t>(arena.size()), static_cast<std::uint32_t>(value.size())};
  arena.insert(arena.end(), value.begin(), value.end());
  return span;
}

void ValueStore<std::string>::set(unsigned int id, std::string_view value) {
  if (id == node::INVALID_ID) return;
  if (value == defaultValue) {  // the default is never stored: constant values stay sparse
    reset(id);
    return;
  }
  // A text taken from this very arena would move when the arena grows.
  std::string own;
  // The copy in own must outlive the append below, hence its declaration outside this test.
  if (!arena.empty() && value.data() >= arena.data() && value.data() < arena.data() + arena.size())
    value = own.assign(value);
  if (dense) {
    if (id >= denseSpans.size()) denseSpans.resize(std::size_t(id) + 1);
    drop(denseSpans[id]);
    denseSpans[id] = append(value);
  } else {
    Span* old = sparseSpans.find(id);
    if (old) drop(*old);
    Span span = append(value);
    sparseSpans.set(id, span);
    maxSparseId = std::max(maxSparseId, id);
    std::size_t n = sparseSpans.size();
    // maxSparseId + 1 is the number of slots the vector would need, so the switch comes when at
    // least one slot in DENSE_RATIO would be filled. reset does not lower maxSparseId, which can
    // only delay the switch.
    if (n >= MIN_DENSE && n * DENSE_RATIO >= std::size_t(maxSparseId) + 1) densify(maxSparseId + 1);
  }
  compactIfWasteful();
}

void ValueStore<std::string>::setAll(const std::string& value) {
  defaultValue = value;
  sparseSpans.clear();
  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  std::vector<Span>().swap(denseSpans);
  std::vector<char>().swap(arena);
  dense = false;
  maxSparseId = 0;
  garbage = 0;
}

void ValueStore<std::string>::reset(unsigned int id) {
  if (dense) {
    if (id < denseSpans.size()) {
      drop(denseSpans[id]);
      denseSpans[id] = Span();
    }
  } else if (Span* old = sparseSpans.find(id)) {
    drop(*old);
    sparseSpans.erase(id);
  }
}

std::size_t ValueStore<std::string>::storedCount() const {
  // In dense form this counts slots, including those at the default, so it is an upper bound on
  // what storedIds returns.
  return dense ? denseSpans.size() : sparseSpans.size();
}

std::vector<unsigned int> ValueStore<std::string>::storedIds() const {
  std::vector<unsigned int> ids;
  ids.reserve(storedCount());
  if (!dense) {
    sparseSpans.forEach([&](unsigned int id, const Span&) { ids.push_back(id); });
    return ids;
  }
  for (std::size_t id = 0; id < denseSpans.size(); ++id)
    if (denseSpans[id].offset != DEFAULT_OFFSET) ids.push_back(static_cast<unsigned int>(id));
  return ids;
}

void ValueStore<std::string>::reserve(std::size_t count, unsigned int idBound) {
  if (dense) {
    // Only capacity grows here, whereas the switch below creates the slots up to idBound at once.
    if (denseSpans.size() < idBound) denseSpans.reserve(idBound);
    return;
  }
  std::size_t n = sparseSpans.size() + count;
  if (n >= MIN_DENSE && n * DENSE_RATIO >= idBound) densify(std::max(idBound, maxSparseId + 1));
}

void ValueStore<std::string>::reserveText(std::size_t bytes) {
  arena.reserve(arena.size() + bytes);
}

void ValueStore<std::string>::append(const ValueStore& part, unsigned int first) {
  if (dense && part.dense && part.defaultValue == defaultValue) {
    if (arena.size() + part.arena.size() >= DEFAULT_OFFSET)
      throw std::length_error("text store full (4 GiB)");
    // Part's texts land behind the existing ones, so its offsets shift by the old arena size: with
    // 10 bytes here, part's span {3, 4} becomes {13, 4}. Part's dead bytes come along, so its
    // garbage is added too.
    const std::uint32_t base = static_cast<std::uint32_t>(arena.size());
    arena.insert(arena.end(), part.arena.begin(), part.arena.end());
    garbage += part.garbage;
    // Room reserved past part's last text is left out.
    std::size_t used = part.denseSpans.size();
    while (used > 0 && part.denseSpans[used - 1].offset == DEFAULT_OFFSET) --used;
    const std::size_t end = std::size_t(first) + used;
    if (denseSpans.size() < end) denseSpans.resize(end);
    Span* to = denseSpans.data() + first;
    for (std::size_t i = 0; i < used; ++i) {
      const Span span = part.denseSpans[i];
      *to++ = span.offset == DEFAULT_OFFSET ? span : Span{span.offset + base, span.length};
    }
    return;
  }
  // Otherwise the texts go through set one by one, which compares each with this store's default
  // and picks sparse or dense form.
  for (unsigned int id : part.storedIds()) set(first + id, part.view(id));
}

void ValueStore<std::string>::shrinkToFit() {
  denseSpans.shrink_to_fit();
  arena.shrink_to_fit();
}

void ValueStore<std::string>::densify(unsigned int idBound) {
  std::vector<Span> spans(idBound);
  sparseSpans.forEach([&](unsigned int id, const Span& span) {
    // An id at or past idBound still gets its slot. The arena is not touched, as the spans keep
    // their offsets.
    if (id >= spans.size()) spans.resize(std::size_t(id) + 1);
    spans[id] = span;
  });
  sparseSpans.clear();
  denseSpans.swap(spans);
  dense = true;
}

// Rewrites the arena with the live texts only, once garbage is half of it:
// amortised, each byte written is copied at most once more.
void ValueStore<std::string>::compactIfWasteful() {
  // With 100 bytes in the arena, 49 dead ones are left alone and 50 trigger the rewrite, provided
  // MIN_COMPACT is reached.
  if (garbage < MIN_COMPACT || garbage * 2 < arena.size()) return;
  std::vector<char> live;
  live.reserve(arena.size() - garbage);
  auto move = [&](Span& span) {
    // Default and empty spans own no bytes, and the marker offset must survive unchanged.
    if (span.offset == DEFAULT_OFFSET || span.length == 0) return;
    std::uint32_t offset = static_cast<std::uint32_t>(live.size());
    live.insert(live.end(), arena.begin() + span.offset, arena.begin() + span.offset + span.length);
    span.offset = offset;
  };
  if (dense) {
    for (Span& span : denseSpans) move(span);
  } else {
    std::vector<std::pair<unsigned int, Span>> entries;
    entries.reserve(sparseSpans.size());
    // forEach hands out const spans, so the entries are collected first and written back through
    // set afterwards.
    sparseSpans.forEach([&](unsigned int id, const Span& span) { entries.emplace_back(id, span); });
    for (auto& [id, span] : entries) {
      move(span);
      sparseSpans.set(id, span);
    }
  }
  arena.swap(live);
  garbage = 0;
}

}  // namespace vornis
