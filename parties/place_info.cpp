// What a locality tells about a partner's place.
//
// Layer: parties. See place_info.h.
#include "parties/place_info.h"

#include "core/columns/columns.h"
#include "entity/record/lookup.h"
#include "parties/alias_use.h"
#include "platform/value/text.h"

namespace qv::parties {

std::string rowText(Runtime& rt, const std::string& alias, const std::string& keyField,
                    const std::string& key, const std::string& field) {
  // A blank key answers at once, without opening a table.
  if (trimBlanks(key).empty()) return "";
  AliasUse use(rt, alias);
  table::Table* t = use.table();
  if (!t) return "";
  // The lookup moves the record pointer of a table the caller may be browsing, so the record is
  // noted first and gone back to after the value is read.
  std::uint32_t keep = t->eof() ? 0 : t->recNo();
  int pos = t->fieldPos(field);
  std::string out;
  // Only whether the row was found matters here; the value is read from the row on which the
  // lookup leaves the table. A field the table lacks skips the lookup.
  if (pos && entity::lookupAlias(rt, alias, keyField, 1, keyField, key).found)
    out = t->get(pos).str();
  if (keep) (void)t->goTo(keep);
  return out;
}

Place placeOf(Runtime& rt, const std::string& locality) {
  Place p;
  if (trimBlanks(locality).empty()) return p;
  {
    // The inner block ends this use of loc before tari and jud are read.
    AliasUse use(rt, "loc");
    table::Table* t = use.table();
    if (!t) return p;
    std::uint32_t keep = t->eof() ? 0 : t->recNo();
    if (entity::lookupAlias(rt, "loc", col::DENUM, 1, col::DENUM, locality).found) {
      auto field = [t](const char* name) {
        int pos = t->fieldPos(name);
        return pos ? t->get(pos).str() : std::string();
      };
      p.found = true;
      p.country = field(col::TARA);
      p.county = field(col::JUD);
      p.prefix = field(col::PREFIX);
      p.postal = field(col::CODPOSTAL);
    }
    if (keep) (void)t->goTo(keep);
  }
  if (!p.found) return p;
  p.countryName = rowText(rt, "tari", col::COD, p.country, col::DENUM);
  p.countryPrefix = rowText(rt, "tari", col::COD, p.country, col::PREFIX);
  p.countyName = rowText(rt, "jud", col::COD, p.county, col::DENUM);
  return p;
}

std::string placeLine(Runtime& rt, const std::string& locality, std::size_t width) {
  Place p = placeOf(rt, locality);
  std::string s;
  // A full line reads "Tara: Romania (40)  Judet: Cluj"; a blank prefix or county drops its part
  // together with its punctuation. An unknown locality gives a line of blanks.
  if (p.found) {
    s = "Tara: " + rtrimBlanks(p.countryName);
    if (!trimBlanks(p.countryPrefix).empty()) s += " (" + trimBlanks(p.countryPrefix) + ")";
    if (!trimBlanks(p.countyName).empty()) s += "  Judet: " + rtrimBlanks(p.countyName);
  }
  s.resize(width, ' ');
  return s;
}

entity::FormField placeField(const std::string& prefix) {
  entity::FormField f;
  f.field = "LOCINFO";
  // The variable's name is built once and held by the lambda, which is called long after `prefix`
  // is gone.
  f.shows = [var = prefix + "_LOCALITATE"](Runtime& rt) {
    return Value::chr(placeLine(rt, rt.getVar(var).str(), 60));
  };
  return f;
}

}  // namespace qv::parties
