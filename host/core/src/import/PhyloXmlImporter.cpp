// phyloXML, read with libxml2's streaming reader (xmlTextReader): the
// document is never held as a tree of its own, so a large file costs its
// tree's nodes and not its DOM. The first <phylogeny> is shown (the others
// are counted in the warnings). Each <clade> is a node, its nested clades
// its children; of its own elements (not those of a nested <sequence> or
// <events>) are kept
// - <name>: the label (else the taxonomy's scientific name, common name or
//   code, the name such files give their tips);
// - <branch_length> (or the attribute branch_length): "branchLength";
// - the first <confidence>: "support";
// - <taxonomy>: "taxonomyId" (<id>), "scientificName", "commonName", "rank".
// Elements are told by their local names (any namespace prefix); unknown
// ones are skipped. No DTD,
// external entity or network resource is ever loaded.
#include <libxml/xmlreader.h>
#include <vornis/internal/TreeImporter.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "AttributeColumn.h"
#include "AttributeTable.h"
#include "ImportFailure.h"
#include "ImportRun.h"
#include "NumberText.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// What the text of the element being read goes to.
enum class Field {
  NONE,
  NAME,
  BRANCH_LENGTH,
  CONFIDENCE,
  TAXONOMY_ID,
  TAXONOMY_CODE,
  SCIENTIFIC_NAME,
  COMMON_NAME,
  RANK
};

bool named(const xmlChar* name, const char* wanted) {
  return name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

// An open clade: its node and the reader's depth of its element.
struct OpenClade {
  unsigned node;
  int depth;
  std::string scientificName, commonName, code;  // label fallbacks from its taxonomy
};

class PhyloXmlReader {
 public:
  PhyloXmlReader(SourceText& source, TreeAssembly& tree, bool keepAttributes)
      : source(source), tree(tree), keepAttributes(keepAttributes) {
    if (keepAttributes) lengths = tree.attributes.add("branchLength");
    if (lengths) lengths->setKind(AttributeColumn::Kind::NUMBER);
  }

  /// Reads the first phylogeny; the number of the others goes to more.
  void read(unsigned& more) {
    const std::string_view text = source.text();
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
      source.failWhole("too large for the XML reader (over 2 GiB of phyloXML)");
    // No entity substitution, no DTD loading, no network: what the file
    // names is never fetched. HUGE lifts the depth limit (256) that deep
    // trees pass; libxml2's own limits on entity expansion stay.
    static const bool initialised = (xmlInitParser(), true);  // once, before any thread reads
    (void)initialised;
    reader.reset(xmlReaderForMemory(text.data(), static_cast<int>(text.size()),
                                    source.name().c_str(), nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOWARNING));
    if (!reader) source.failWhole("cannot start the XML reader");
    xmlTextReaderSetStructuredErrorHandler(reader.get(), &PhyloXmlReader::onError, this);
    int phylogenies = 0, status;
    bool sawRoot = false;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
      if (progressEvery++ % 4096 == 0) source.progressAt(consumed());
      const int type = xmlTextReaderNodeType(reader.get());
      const int depth = xmlTextReaderDepth(reader.get());
      const xmlChar* local = xmlTextReaderConstLocalName(reader.get());
      if (type == XML_READER_TYPE_ELEMENT) {
        ++elementsStarted;
        if (xmlTextReaderIsEmptyElement(reader.get()) != 1)
          openNames.emplace_back(
              reinterpret_cast<const char*>(xmlTextReaderConstName(reader.get())));
        if (!sawRoot) {
          sawRoot = true;
          if (!named(local, "phyloxml"))
            failAtElement("expected a <phyloxml> document, found <" +
                          std::string(reinterpret_cast<const char*>(local)) + ">");
        }
        if (depth == 1 && named(local, "phylogeny")) ++phylogenies;
        if (phylogenies == 1) startElement(local, depth);
      } else if (type == XML_READER_TYPE_END_ELEMENT) {
        if (!openNames.empty()) openNames.pop_back();
        if (phylogenies == 1) endElement(local, depth);
      } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                  type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) &&
                 field != Field::NONE) {
        if (const xmlChar* value = xmlTextReaderConstValue(reader.get()))
          fieldText += reinterpret_cast<const char*>(value);
      }
    }
    if (status < 0 || !error.empty()) {
      // Cut short: libxml2 names some other fault at the very end.
      const std::string end = source.where(text.size());
      if (!openNames.empty() && error.rfind(end + ":", 0) == 0)
        throw ImportFailure(end + ": the input ends inside <" + openNames.back() +
                            ">; expected </" + openNames.back() + ">");
      throw ImportFailure(error.empty() ? source.name() + ": not well-formed XML" : error);
    }
    if (phylogenies == 0) source.failWhole("no <phylogeny>; expected phyloXML with a tree");
    if (tree.size() == 0) source.failWhole("the first <phylogeny> holds no <clade>");
    more = static_cast<unsigned>(phylogenies - 1);
  }

 private:
  struct FreeReader {
    void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
  };

  void startElement(const xmlChar* local, int depth) {
    const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
    if (named(local, "clade") && (open.empty() ? depth == 2 : depth == open.back().depth + 1)) {
      if (open.empty() && tree.size() > 0)
        failAtElement("expected one root <clade> in the <phylogeny>, found another");
      const unsigned parent = open.empty() ? node::INVALID_ID : open.back().node;
      open.push_back(OpenClade{tree.addNode(parent), depth, {}, {}, {}});
      readLengthAttribute();
      if (empty) closeClade();
      return;
    }
    if (open.empty()) return;
    const int own = open.back().depth;
    Field wanted = Field::NONE;
    if (depth == own + 1) {
      if (named(local, "name")) wanted = Field::NAME;
      if (named(local, "branch_length")) wanted = Field::BRANCH_LENGTH;
      if (named(local, "confidence") && !sawConfidence(open.back().node))
        wanted = Field::CONFIDENCE;
      if (named(local, "taxonomy")) taxonomyDepth = depth;
    } else if (depth == own + 2 && taxonomyDepth == own + 1) {
      if (named(local, "id")) wanted = Field::TAXONOMY_ID;
      if (named(local, "code")) wanted = Field::TAXONOMY_CODE;
      if (named(local, "scientific_name")) wanted = Field::SCIENTIFIC_NAME;
      if (named(local, "common_name")) wanted = Field::COMMON_NAME;
      if (named(local, "rank")) wanted = Field::RANK;
    }
    if (wanted == Field::NONE || empty) return;
    field = wanted;
    fieldDepth = depth;
    fieldText.clear();
    fieldElement = elementsStarted;
  }

  void endElement(const xmlChar* local, int depth) {
    if (field != Field::NONE && depth == fieldDepth) {
      storeField();
      field = Field::NONE;
      return;
    }
    if (!open.empty() && depth == open.back().depth && named(local, "clade")) closeClade();
    if (depth == taxonomyDepth) taxonomyDepth = -1;
  }

  void closeClade() {
    OpenClade& clade = open.back();
    std::string& label = tree.labels[clade.node];
    if (label.empty())
      label = !clade.scientificName.empty() ? clade.scientificName
              : !clade.commonName.empty()   ? clade.commonName
                                            : clade.code;
    open.pop_back();
  }

  void storeField() {
    const std::string value = trimmed(fieldText);
    OpenClade& clade = open.back();
    switch (field) {
      case Field::NAME:
        tree.labels[clade.node] = value;
        break;
      case Field::BRANCH_LENGTH:
        if (lengths) lengths->setNumber(clade.node, number(value, "a branch length"));
        break;
      case Field::CONFIDENCE:
        if (AttributeColumn* column = keepAttributes ? numberColumn(supports, "support") : nullptr)
          column->setNumber(clade.node, number(value, "a confidence"));
        confidenceSeen = clade.node;
        break;
      case Field::TAXONOMY_ID:
        textColumn(taxonomyIds, "taxonomyId", clade.node, value);
        break;
      case Field::TAXONOMY_CODE:
        clade.code = value;
        break;
      case Field::SCIENTIFIC_NAME:
        clade.scientificName = value;
        textColumn(scientificNames, "scientificName", clade.node, value);
        break;
      case Field::COMMON_NAME:
        clade.commonName = value;
        textColumn(commonNames, "commonName", clade.node, value);
        break;
      case Field::RANK:
        textColumn(ranks, "rank", clade.node, value);
        break;
      case Field::NONE:
        break;
    }
  }

  bool sawConfidence(unsigned n) const { return confidenceSeen == n; }

  void readLengthAttribute() {
    xmlChar* attribute = xmlTextReaderGetAttribute(reader.get(), BAD_CAST "branch_length");
    if (!attribute) return;
    const std::string value = trimmed(reinterpret_cast<const char*>(attribute));
    xmlFree(attribute);
    fieldElement = elementsStarted;
    const double length = number(value, "a branch length");
    if (lengths) lengths->setNumber(open.back().node, length);
  }

  AttributeColumn* numberColumn(AttributeColumn*& column, const char* name) {
    if (!column) column = tree.attributes.add(name);
    return column;
  }
  void textColumn(AttributeColumn*& column, const char* name, unsigned n, const std::string& v) {
    if (!keepAttributes || v.empty()) return;
    if (!column) column = tree.attributes.add(name);
    if (column) column->setText(n, v);
  }

  double number(const std::string& value, const char* what) {
    double parsed = 0;
    if (!parseNumberCell(value, parsed) || !std::isfinite(parsed)) {
      // At the element's content (an attribute's value: at its element).
      std::size_t at = elementOffset(fieldElement);
      const std::size_t close = source.text().find('>', at);
      if (field != Field::NONE && close != std::string_view::npos) at = close + 1;
      source.fail(at, std::string("expected ") + what + " (a number), found \"" +
                          (value.size() > 40 ? value.substr(0, 40) + "…" : value) + "\"");
    }
    return parsed;
  }

  static std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  }

  std::size_t consumed() const {
    const long bytes = xmlTextReaderByteConsumed(reader.get());
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
  }

  // The reader parses ahead of the node it reports: positions are found
  // in the text instead, by counting start tags (outside comments, CDATA
  // sections, declarations and end tags) up to the k-th, 1-based.
  std::size_t elementOffset(unsigned long k) const {
    const std::string_view text = source.text();
    std::size_t at = 0;
    auto skipPast = [&](std::string_view end) {
      const std::size_t found = text.find(end, at);
      at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
      const std::string_view rest = text.substr(at);
      if (rest.substr(0, 4) == "<!--") {
        skipPast("-->");
      } else if (rest.substr(0, 9) == "<![CDATA[") {
        skipPast("]]>");
      } else if (rest.substr(0, 2) == "<?") {
        skipPast("?>");
      } else if (rest.substr(0, 2) == "<!") {
        const std::size_t subset = rest.find('['), close = rest.find('>');
        skipPast(subset < close ? "]>" : ">");
      } else if (rest.substr(0, 2) == "</") {
        ++at;
      } else {
        if (--k == 0) return at;
        ++at;
      }
    }
    return text.size();
  }

  [[noreturn]] void failAtElement(const std::string& message) const {
    source.fail(elementOffset(elementsStarted), message);
  }

  // The first error libxml2 reports, with its line and column.
  static void onError(void* self, xmlErrorPtr problem) {
    auto* me = static_cast<PhyloXmlReader*>(self);
    if (!problem || !me->error.empty() || problem->level < XML_ERR_ERROR) return;
    std::string message = problem->message ? problem->message : "not well-formed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    me->error = me->source.name() + ":" + std::to_string(problem->line) + ":" +
                std::to_string(problem->int2) + ": " + message;
  }

  SourceText& source;
  TreeAssembly& tree;
  bool keepAttributes;
  std::unique_ptr<xmlTextReader, FreeReader> reader;
  std::vector<OpenClade> open;
  AttributeColumn* lengths = nullptr;
  AttributeColumn* supports = nullptr;
  AttributeColumn* taxonomyIds = nullptr;
  AttributeColumn* scientificNames = nullptr;
  AttributeColumn* commonNames = nullptr;
  AttributeColumn* ranks = nullptr;
  unsigned confidenceSeen = node::INVALID_ID;
  Field field = Field::NONE;
  int fieldDepth = -1, taxonomyDepth = -1;
  unsigned long elementsStarted = 0, fieldElement = 0;
  std::vector<std::string> openNames;  // the elements open now, as written
  std::string fieldText;
  std::string error;
  unsigned long progressEvery = 0;
};

}  // namespace

ImportResult importPhyloXmlText(std::string_view text, const std::string& sourceName,
                                PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::PHYLOXML, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(text, sourceName, progress);
    TreeAssembly tree;
    unsigned more = 0;
    PhyloXmlReader(source, tree, context.keepAttributes).read(more);
    if (more > 0)
      result.warnings.push_back(sourceName + ": " + std::to_string(more + 1) +
                                " phylogenies; showing the first");
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importPhyloXml(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress) {
  return importPhyloXmlText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
