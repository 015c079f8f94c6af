#include "IdIndex.h"

#include <algorithm>

namespace vornis {

void IdIndex::clear() {
  count = 0;
  std::vector<unsigned int>().swap(ids);
  std::vector<unsigned int>().swap(byId);
}

void IdIndex::assign(std::vector<unsigned int>&& given) {
  clear();
  count = given.size();
  std::size_t same = 0;
  while (same < given.size() && given[same] == same) ++same;
  if (same == given.size()) return;
  byId.assign(std::size_t(*std::max_element(given.begin(), given.end())) + 1, node::INVALID_ID);
  for (std::size_t place = 0; place < given.size(); ++place) byId[given[place]] = unsigned(place);
  ids = std::move(given);
}

}  // namespace vornis
