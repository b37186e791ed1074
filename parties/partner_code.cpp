// The typed partner code.
//
// Layer: parties. See partner_code.h.
#include "parties/partner_code.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/lookup.h"
#include "parties/alias_use.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

// Splits a typed partner code into a type letter and an entity code, and turns it into the
// partner's data. The table kKinds drives both steps: it gives each letter its alias, key column,
// name column and width. parsePartnerCode refuses a bad code before any table is opened; vfPart
// then looks the code up and reads the other columns from the row found.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

struct Kind {
  char type;
  const char* alias;
  const char* key;
  const char* name;
  int width;
};
// The firm's 7 is the widest code, which is why parsePartnerCode pads to 7 before it tests the
// narrower widths.
constexpr Kind kKinds[] = {{'F', "firm", "COD", "INITIALE", 7},
                           {'P', "per", "MARCA", "NUME", 5},
                           {'G', "gest", "COD", "DENUM", 4},
                           {'S', "sect", "COD", "DENUM", 4}};

const Kind* kindOf(char type) {
  for (const Kind& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

std::string field(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  return pos ? t.get(pos).str() : std::string();
}

}  // namespace

int entityWidth(char type) {
  const Kind* k = kindOf(type);
  return k ? k->width : 0;
}

std::optional<PartnerCode> parsePartnerCode(std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  const Kind* k = kindOf(typed[0]);
  if (!k) return std::nullopt;
  std::size_t from = typed.size() > 1 && typed[1] == '-' ? 2 : 1;
  std::string code = padded(std::string(typed.substr(std::min(from, typed.size()))), 7);
  // "P-1234" becomes "1234   " and passes with 5 characters kept; "P-123456" has a "6" past the
  // fifth and is refused.
  if (code.find_first_not_of(' ', static_cast<std::size_t>(k->width)) != std::string::npos)
    return std::nullopt;
  return PartnerCode{k->type, code.substr(0, static_cast<std::size_t>(k->width))};
}

std::string pictPart(char type, std::string* code) {
  const char* picture = type == 'P' ? "!XX!X" : type == 'G' || type == 'S' ? "!!!!" : "!!!!!!!";
  if (code) {
    std::size_t width = code->size();
    // The first resize cuts, the second restores the caller's length: "1234567" for a person
    // becomes "12345  ".
    code->resize(std::string_view(picture).size());
    code->resize(width, ' ');
  }
  return picture;
}

bool partnerFilter(const std::string& value, const std::string& typed, std::string* picture,
                   bool* beep) {
  *beep = false;
  // A lone type letter, or nothing, does not filter yet: every row passes.
  if (typed.size() <= 1) {
    *picture = "!-XXXXXXX";
    return true;
  }
  if (std::string_view("FPGS").find(typed[0]) == std::string_view::npos) {
    *beep = true;
    return false;
  }
  *picture = "!-" + pictPart(typed[0], nullptr);
  return value.compare(0, typed.size(), typed) == 0;
}

Partner vfPart(Runtime& rt, std::string_view typed, bool wholeType, CountyAs county) {
  Partner p;
  // The county has no default width in Partner, so its blanks are set before the first return: 2
  // for a code, 15 for a name.
  if (county == CountyAs::Code) p.county = "  ";
  if (county == CountyAs::Name) p.county = std::string(15, ' ');
  std::optional<PartnerCode> code = parsePartnerCode(typed);
  if (!code) return p;
  const Kind& k = *kindOf(code->type);
  // The table is held open past the look-up, because the remaining fields are read from the row it
  // stands on.
  AliasUse use(rt, k.alias);
  if (!use.table()) return p;
  entity::Found f = entity::lookupAlias(rt, k.alias, k.key, 1, k.name, code->code);
  if (!f.found) return p;
  table::Table& t = *use.table();
  p.found = true;
  p.name = f.name;
  p.counter = f.counter;
  if (k.type == 'F') {
    std::string tip = padded(field(t, col::TIP), 10);
    // With a TIP of "AB" the kind is "FAB", or "FAB" padded to 11 when the whole type is wanted.
    p.kind = padded("F" + (wholeType ? tip : tip.substr(0, 2)), wholeType ? 11 : 3);
    p.adr1 = field(t, col::ADRS1);
    p.adr2 = field(t, col::ADRS2);
    p.bank = field(t, col::BANCA);
    p.account = field(t, col::CONT);
    p.fiscal = field(t, col::COD1);
    p.reg = field(t, col::COD2);
    p.contDb = field(t, col::CONTDB);
    p.contCr = field(t, col::CONTCR);
  } else {
    p.kind = std::string(1, k.type) + "  ";
    if (k.type != 'P') {
      if (county != CountyAs::None) p.county = std::string(15, ' ');
      return p;
    }
  }
  p.postal = field(t, col::CODPOSTAL);
  p.locality = field(t, col::LOCALITATE);
  if (k.type == 'P') {
    p.adr1 = field(t, col::ADR1);
    p.adr2 = field(t, col::ADR2);
  }
  if (county == CountyAs::None || trimBlanks(p.locality).empty()) return p;
  entity::Found loc = findRow(rt, "loc", col::DENUM, col::JUD, padded(p.locality, 20));
  std::string jud = loc.found ? padded(loc.name.str(), 2) : "  ";
  if (county == CountyAs::Code) {
    p.county = jud;
  } else {
    entity::Found j = loc.found && !trimBlanks(jud).empty()
                          ? findRow(rt, "jud", col::COD, col::DENUM, jud)
                          : entity::Found{};
    // When the county has no row of its own, its code stands in for the name.
    p.county = padded(j.found ? j.name.str() : jud, 15);
  }
  return p;
}

}  // namespace qv::parties
