#include "ChildSorting.h"

#include <vornis/BooleanProperty.h>
#include <vornis/ChildOrder.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "TreeAttributes.h"
#include "TreeIndex.h"

namespace vornis {
namespace {

struct Key {
  bool input = false;
  bool name = false;
  const TreeAttributes::Attribute* attribute = nullptr;
  bool descending = false;
};

bool parse(const TreeAttributes& attributes, const std::string& text, Key& key,
           std::string& error) {
  key = Key();
  std::string rest = text;
  if (!rest.empty() && rest[0] == '-') {
    key.descending = true;
    rest.erase(0, 1);
  }
  if (rest.empty() || rest == "input") {
    key.input = true;
    return true;
  }
  // An attribute of that name comes first: a CSV may have a column "name".
  key.attribute = attributes.find(rest);
  if (key.attribute) return true;
  if (rest == "name") {
    key.name = true;
    return true;
  }
  error = "cannot sort by \"" + text +
          "\": no such attribute; sort by name, input or an attribute (" + attributes.names() +
          "), with - in front for descending";
  return false;
}

// Within each node's children, the rank of each child by text (collated
// without case, digits as numbers), ties by input order: ranks need only
// be comparable among siblings. textOf(node) gives a node's text.
template <typename TextOf>
std::vector<double> textRanks(const Graph* graph, unsigned int bound, TextOf textOf) {
  // Qt compares plainly in the C locale, numbers by their digits: the
  // collation of English is taken there instead.
  const QLocale system;
  QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::vector<double> rank(bound, 0.0);
  std::vector<node> children;
  std::vector<QString> texts;
  std::vector<std::size_t> order;
  forEach(graph->getNodes(), [&](node parent) {
    if (graph->outdeg(parent) < 2) return;
    children.clear();
    forEach(graph->getOutNodes(parent), [&](node c) { children.push_back(c); });
    texts.clear();
    for (node c : children) {
      const std::string_view text = textOf(c);
      texts.push_back(QString::fromUtf8(text.data(), int(text.size())));
    }
    order.resize(children.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return collator.compare(texts[a], texts[b]) < 0;
    });
    // Equal texts share a rank, so that the input order breaks the tie; no
    // text at all is no key (last).
    double r = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0 && collator.compare(texts[order[k - 1]], texts[order[k]]) != 0) ++r;
      rank[children[order[k]].id] = texts[order[k]].isEmpty() ? std::nan("") : r;
    }
  });
  return rank;
}

}  // namespace

bool ChildSorting::valid(const TreeAttributes& attributes, const std::string& key,
                         std::string& error) {
  Key parsed;
  return parse(attributes, key, parsed, error);
}

bool ChildSorting::apply(Graph* graph, const TreeIndex&, const TreeAttributes& attributes,
                         const std::string& text, std::string& error) {
  Key key;
  if (!parse(attributes, text, key, error)) return false;
  if (!graph) return true;
  if (key.input) return ChildOrder::restore(graph);
  unsigned int bound = 0;
  forEach(graph->getNodes(), [&](node n) { bound = std::max(bound, n.id + 1); });
  std::vector<double> keys(bound, std::nan(""));
  const TreeAttributes::Attribute* a = key.attribute;
  if (key.name || (a && a->type == AttributeType::STRING)) {
    const auto* text =
        key.name ? dynamic_cast<const StringProperty*>(graph->getProperty(names::VIEW_LABEL))
                 : a->text;
    keys = textRanks(graph, bound,
                     [text](node n) { return text ? text->getNodeView(n) : std::string_view(); });
  } else {
    forEach(graph->getNodes(), [&](node n) {
      keys[n.id] = a->type == AttributeType::NUMBER ? attributes.total(n, *a)
                                                    : (a->flag->getNodeValue(n) ? 1.0 : 0.0);
    });
  }
  if (key.descending)
    for (double& k : keys) k = -k;  // NaN stays NaN: still last
  return ChildOrder::sortByKey(graph, keys);
}

}  // namespace vornis
