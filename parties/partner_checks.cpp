// The identifier checks that read the tables.
//
// Layer: parties. See partner_checks.h.
#include "parties/partner_checks.h"

#include "core/columns/columns.h"
#include "parties/alias_use.h"
#include "parties/partner_code.h"
#include "parties/texts.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

// Finds the country and the stored identifier that a fiscal code check needs, then leaves the
// verdict to valCifByCountry. valCifCif is the common step: it decides whether the locality has to
// be looked up at all. valCifExt and firmValCif both start from a firm's code, padded to 7, and
// pass that firm's identifier and locality to it.
std::string firmKey(const std::string& firm) {
  std::string k = firm;
  k.resize(7, ' ');
  return k;
}

}  // namespace

std::optional<std::string> localityCountry(Runtime& rt, const std::string& locality) {
  std::string name = locality;
  name.resize(20, ' ');
  entity::Found f = findRow(rt, "loc", col::DENUM, col::TARA, name);
  if (!f.found) return std::nullopt;
  return f.name.str();
}

CifCheck valCifCif(Runtime& rt, const std::string& value, const std::string& locality) {
  std::string v = trimBlanks(value);
  // Only what the value leaves open asks the locality.
  bool needsLocality = v.compare(0, 2, "RO") != 0 &&
                       !(v.size() >= 2 && v[0] >= 'A' && v[0] <= 'Z' && v[1] >= 'A' && v[1] <= 'Z');
  // "123" is judged by the locality's country, nullopt when unknown; "DE123" already begins with
  // two capitals, so no table is read.
  std::optional<std::string> country = needsLocality ? localityCountry(rt, locality) : "RO ";
  return valCifByCountry(v, country, locality);
}

CifCheck valCifExt(Runtime& rt, const std::string& firm) {
  AliasUse firms(rt, "firm"), localities(rt, "loc");
  table::Table* t = firms.table();
  entity::Found f;
  if (t) f = entity::lookupAlias(rt, "firm", col::COD, 1, col::COD1, firmKey(firm));
  if (!f.found) {
    CifCheck r;
    r.attribute = " ";
    r.message = firm + text::kFirmUnknown;
    return r;
  }
  // The look-up left the table on the firm's row, so the locality is read from there.
  int loc = t->fieldPos(col::LOCALITATE);
  return valCifCif(rt, f.name.str(), loc ? t->get(loc).str() : std::string());
}

std::string firmValCif(Runtime& rt, const std::string& firm) {
  AliasUse localities(rt, "loc");
  if (!localities.table()) return text::kNoLocalities;
  Partner p = vfPart(rt, "F-" + firmKey(firm), false, CountyAs::None);
  if (!p.found) return firm + text::kFirmUnknown;
  // A firm whose identifier is "0" counts as valid and skips the check.
  if (trimBlanks(p.fiscal) == "0") return "";
  CifCheck c = valCifCif(rt, p.fiscal, p.locality);
  return c.ok() ? "" : "Firma: " + rtrimBlanks(firm) + " " + c.message;
}

}  // namespace qv::parties
