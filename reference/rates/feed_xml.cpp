// The national bank's rate files read over libxml2 (the Linux build; the
// Windows build has no libxml2 and reads none: feed_absent.cpp).
//
// Layer: reference. See feed_xml.h.
#include "reference/rates/feed_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/value/text.h"

namespace qv::reference {
namespace {

// Turns the bytes of a rate file into plain structs: parseFeed builds a libxml2 tree, checks its
// root and publishing date, then copies the Cubes and Rates out, so nothing handed back points
// into the tree. The helpers take a null node and answer null or an empty string. Rates and Cube
// dates stay text here; RateCache::add decides which are usable.
constexpr const char* kNamespaces[] = {"http://www.bnr.ro/xsd", "https://www.bnr.ro/xsd"};

bool named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE &&
         xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
  for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

std::string textOf(const xmlNode* n) {
  std::string out;
  // libxml2 allocates this string, so it is copied and then released with xmlFree.
  if (xmlChar* s = xmlNodeGetContent(n)) {
    out = reinterpret_cast<const char*>(s);
    xmlFree(s);
  }
  return trimBlanks(out, kWhite);
}

std::string attribute(const xmlNode* n, const char* name) {
  std::string out;
  if (xmlChar* s = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name))) {
    out = reinterpret_cast<const char*>(s);
    xmlFree(s);
  }
  return trimBlanks(out, kWhite);
}

bool bankNamespace(const xmlNode* root) {
  if (!root->ns || !root->ns->href) return false;
  const char* href = reinterpret_cast<const char*>(root->ns->href);
  for (const char* ns : kNamespaces)
    if (std::string_view(href) == ns) return true;
  return false;
}

}  // namespace

bool parseFeed(std::string_view bytes, FeedDocument* out) {
  *out = FeedDocument{};
  // The length is passed to libxml2 as an int; this bound keeps the cast below from overflowing.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
  // No network, no entity substitution (XML_PARSE_NOENT stays off), no DTD
  // loading (XML_PARSE_DTDLOAD stays off), no messages on stderr.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "feed.xml", nullptr, options),
      xmlFreeDoc);
  // The document is null when the bytes are not well-formed XML. A DOCTYPE shows up as a subset,
  // so it is refused before any content is read.
  if (!doc || doc->intSubset || doc->extSubset) return false;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!named(root, "DataSet") || !bankNamespace(root)) return false;
  // A missing Header or PublishingDate passes down as null, becomes an empty text, then the empty
  // date refused below.
  out->publishing = feedDate(textOf(child(child(root, "Header"), "PublishingDate")));
  if (out->publishing.empty()) return false;
  for (const xmlNode* c = child(root, "Body") ? child(root, "Body")->children : nullptr; c;
       c = c->next) {
    // The children include the white space between elements, so other nodes are skipped.
    if (!named(c, "Cube")) continue;
    FeedCube cube;
    cube.date = attribute(c, "date");
    for (const xmlNode* r = c->children; r; r = r->next)
      if (named(r, "Rate"))
        cube.rates.push_back({attribute(r, "currency"), textOf(r), attribute(r, "multiplier")});
    out->cubes.push_back(std::move(cube));
  }
  return true;
}

}  // namespace qv::reference
