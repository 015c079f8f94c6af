/*
 * Fills one of three lookup forms for a set of ids and leaves the other forms' vectors empty,
 * because placeOf() tells the forms apart by which vectors are empty.
 */
#include "IdIndex.h"

#include <algorithm>

namespace vornis {

void IdIndex::clear() {
  count = 0;
  std::vector<unsigned int>().swap(ids);
  std::vector<unsigned int>().swap(byId);
  std::vector<std::pair<unsigned int, unsigned int>>().swap(sorted);
}

void IdIndex::assign(std::vector<unsigned int>&& given) {
  clear();
  count = given.size();
  std::size_t same = 0;
  while (same < given.size() && given[same] == same) ++same;
  // With ids left empty the index reads as the identity; empty input also stops here, before
  // max_element would need an element.
  if (same == given.size()) return;
  const std::size_t range = std::size_t(*std::max_element(given.begin(), given.end())) + 1;
  // Ids {0, 9, 5} have range 10, within 4 * 3, and get a table; {0, 90, 5} have range 91 and get
  // sorted pairs.
  if (range <= DENSE_SPREAD * given.size()) {
    byId.assign(range, node::INVALID_ID);
    for (std::size_t place = 0; place < given.size(); ++place) byId[given[place]] = unsigned(place);
  } else {
    sorted.resize(given.size());
    for (std::size_t place = 0; place < given.size(); ++place)
      sorted[place] = {given[place], unsigned(place)};
    if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  }
  ids = std::move(given);
}

unsigned int IdIndex::sortedPlaceOf(unsigned int id) const {
  // No place is below 0, so the search cannot skip the id's pair.
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(id, 0u));
  return found != sorted.end() && found->first == id ? found->second : node::INVALID_ID;
}

}  // namespace vornis
