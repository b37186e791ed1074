// The rows, keys and texts of the account cards. See card_rows.h.
//
// Layer: accounts.
#include "accounts/card_rows.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <variant>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/tables.h"
#include "entity/journal_kit.h"
#include "entity/record/run_tables.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

using rundata::area;

// Turns account card rows into fixed-width keys, readable texts and table records, and back again.
// Keys and the stored selection are built from fields cut or padded to a set width, so they can be
// compared byte by byte and read back by offset. Reading and writing go through one list that
// pairs column names with CardRow members; a column the table lacks is passed over, which lets
// both sides share the row type. Writing and emptying need the table open already, and report
// false otherwise, while reading then gives no rows.
std::string fit(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.resize(width, ' ');
  return r;
}

// "zz/ll/aa"
std::string shortDate(Date d) {
  // An empty date keeps the width of 8, so texts with an open period still line up.
  if (d.empty()) return "  /  /  ";
  char b[32];
  // The year is cut to two digits: 5 March 2024 becomes "05/03/24".
  std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.dayOfMonth(), d.month(), d.year() % 100);
  return b;
}

// ---- the fields of a row ---------------------------------------------------

using TextMember = std::string CardRow::*;
using NumberMember = double CardRow::*;
using DateMember = Date CardRow::*;
// Pairs a column name with a member of CardRow. The type held in the variant decides how the value
// is converted when it is stored or read.
struct FieldOf {
  const char* name;
  std::variant<TextMember, NumberMember, DateMember> member;
};

// The order here is the order of the vector that positions returns, so both are walked with the
// same index. INCTVA and PLATVA lead to the same member, `inctva`, since the two sides name that
// column differently.
const std::vector<FieldOf>& rowFields() {
  static const std::vector<FieldOf> f = {{col::CHEIE, &CardRow::cheie},
                                         {col::FILTRU, &CardRow::filtru},
                                         {col::GRUPARE, &CardRow::grupare},
                                         {col::TIPINR, &CardRow::tipinr},
                                         {col::NRCMD, &CardRow::nrcmd},
                                         {col::JUR, &CardRow::jur},
                                         {col::NR, &CardRow::nr},
                                         {col::TIPFACT, &CardRow::tipfact},
                                         {col::JURIP, &CardRow::jurip},
                                         {col::NRFILA, &CardRow::nrfila},
                                         {col::DATA, &CardRow::data},
                                         {col::TIPDOC, &CardRow::tipdoc},
                                         {col::NRDOC, &CardRow::nrdoc},
                                         {col::DATADOC, &CardRow::datadoc},
                                         {col::DATASCAD, &CardRow::datascad},
                                         {col::DSCADTVA, &CardRow::dscadtva},
                                         {col::OPTVA, &CardRow::optva},
                                         {col::TIPPART, &CardRow::tippart},
                                         {col::PARTENER, &CardRow::partener},
                                         {col::DENUMIRE, &CardRow::denumire},
                                         {col::LOCALITATE, &CardRow::localitate},
                                         {col::CONT, &CardRow::cont},
                                         {col::MONEDA, &CardRow::moneda},
                                         {col::CURS, &CardRow::curs},
                                         {col::DOLFAC, &CardRow::dolfac},
                                         {col::DOLPLA, &CardRow::dolpla},
                                         {col::VALFAC, &CardRow::valfac},
                                         {col::VALPLA, &CardRow::valpla},
                                         {col::VALTVA, &CardRow::valtva},
                                         {col::INCTVA, &CardRow::inctva},
                                         {col::PLATVA, &CardRow::inctva},
                                         {col::DIFCURS, &CardRow::difcurs},
                                         {col::DIFFAV, &CardRow::diffav},
                                         {col::DIFNEF, &CardRow::difnef},
                                         {col::VALREV2, &CardRow::valrev2},
                                         {col::VALPRV2, &CardRow::valprv2},
                                         {col::RS, &CardRow::rs}};
  return f;
}

// The positions of rowFields() in a table (0 for a field it lacks).
std::vector<int> positions(table::Table& t) {
  // Looked up once per table, so that reading or writing many rows does not search by name each
  // time. A missing field must keep its 0 entry; leaving it out would shift all later positions
  // onto the wrong members.
  std::vector<int> pos;
  for (const FieldOf& f : rowFields()) pos.push_back(t.fieldPos(f.name));
  return pos;
}

// Appends a record and fills it, stopping at the first failure. The record may then be half
// filled, and writeCards clears the table in that case.
bool putRow(table::Table& t, const std::vector<int>& pos, const CardRow& r) {
  if (!t.append().ok()) return false;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    if (pos[i] == 0) continue;
    const auto& m = rowFields()[i].member;
    Value v;
    // Only one of the three tests can match. `s` points to the member pointer inside the variant,
    // hence the double star: one to fetch the member pointer, one to apply it to the row.
    if (auto* s = std::get_if<TextMember>(&m)) v = Value::chr(r.**s);
    if (auto* n = std::get_if<NumberMember>(&m)) v = Value::num(r.**n);
    if (auto* d = std::get_if<DateMember>(&m)) v = Value::date(r.**d);
    if (!t.put(pos[i], v).ok()) return false;
  }
  // NB_UPD has no member in CardRow, so it is set apart from the loop; new records start at 0.
  return t.put(t.fieldPos(col::NB_UPD), Value::num(0)).ok();
}

// The reverse of putRow. Members whose column the table lacks keep their defaults: empty text,
// zero or an empty date.
CardRow getRow(table::Table& t, const std::vector<int>& pos) {
  CardRow r;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    if (pos[i] == 0) continue;
    const auto& m = rowFields()[i].member;
    const Value v = t.get(pos[i]);
    if (auto* s = std::get_if<TextMember>(&m)) r.** s = v.str();
    if (auto* n = std::get_if<NumberMember>(&m)) r.** n = v.num();
    if (auto* d = std::get_if<DateMember>(&m)) r.** d = v.date();
  }
  return r;
}

}  // namespace

const char* cardAlias(Side s) {
  return s == Side::Customers ? "facf" : "furf";
}
const char* cardSection(Side s) {
  return s == Side::Customers ? "FISE_CLIENTI" : "FISE_FURNIZORI";
}

// ---- the selection -----------------------------------------------------------

std::string Selection::compose(Side s) const {
  // Two dates of 8 characters fill offsets 0 to 15, and each later part has a fixed width. The
  // total is 57, or 58 with the customers' last character; parse depends on these exact offsets.
  std::string f = dtos(start) + dtos(end);
  // Customers get a blank here rather than nothing, because leaving it out would move every later
  // part by one.
  f += s == Side::Suppliers ? creditor : ' ';
  f += partnerType;
  f += fit(partner, 7) + fit(firmTypes, 10) + fit(account, 11);
  f += currency;
  f += fit(journal, 5) + fit(docType, 5);
  if (s == Side::Customers) f += byDocDate ? 'D' : ' ';
  return f;
}

Selection Selection::parse(std::string_view filtru) {
  // Padding to 58 makes every offset below readable even for a short or empty text. A supplier
  // text of 57 characters gets a blank at offset 57, so byDocDate comes out false.
  const std::string f = fit(filtru, 58);
  Selection s;
  s.start = Date::fromDtos(f.data());
  s.end = Date::fromDtos(f.data() + 8);
  s.creditor = f[16];
  s.partnerType = f[17];
  // Trimming removes the padding compose added. A value longer than its field comes back cut: a
  // partner of 9 characters returns as its first 7.
  s.partner = rtrimBlanks(f.substr(18, 7));
  s.firmTypes = rtrimBlanks(f.substr(25, 10));
  s.account = rtrimBlanks(f.substr(35, 11));
  s.currency = f[46];
  s.journal = rtrimBlanks(f.substr(47, 5));
  s.docType = rtrimBlanks(f.substr(52, 5));
  s.byDocDate = f[57] == 'D';
  return s;
}

bool Selection::present() const {
  // Skipping 16 characters leaves the dates out, so a selection with only a period counts as not
  // present. The creditor is added separately because the customer form writes a blank in its
  // place.
  return !isBlank(compose(Side::Customers).substr(16) + creditor);
}

// ---- the grouping ------------------------------------------------------------

std::string Levels::text() const {
  // `at` has no terminating zero, so the length of 4 must be given.
  return std::string(at, 4) + " ";
}

Levels Levels::parse(std::string_view grupare) {
  Levels l;
  // A shorter text leaves the remaining levels blank, and characters after the fourth are ignored.
  // Uppercasing lets "a  f" match the letters tested elsewhere.
  for (std::size_t i = 0; i < 4 && i < grupare.size(); ++i) l.at[i] = upperAscii(grupare[i]);
  return l;
}

char Levels::last() const {
  // Searched from the fourth level back, since levels may have gaps: " B F" gives 'F' and "A E "
  // gives 'E'.
  for (int i = 3; i >= 0; --i)
    if (at[i] != ' ') return at[i];
  return ' ';
}

bool Levels::has(char letter) const {
  return std::find(at, at + 4, letter) != at + 4;
}

bool levelsValid(const Levels& l) {
  std::string seen;
  for (char c : l.at) {
    if (c == ' ') continue;
    // Both letters group by partner, so 'E' is counted as 'D': "DE  " is refused, while "EABF"
    // passes. Blank levels may repeat.
    const char one = c == 'E' ? 'D' : c;
    if (seen.find(one) != std::string::npos) return false;
    seen += one;
  }
  return true;
}

// Returns the first failure only, so the order of the tests decides which message appears. `field`
// may be null, and is left untouched when the criteria pass.
std::string criteriaError(const Selection& s, const Levels& l, int* field) {
  auto at = [field](int f, const char* m) {
    if (field) *field = f;
    return std::string(m);
  };
  // Compared only when both dates are given; a period open at either end passes.
  if (!s.start.empty() && !s.end.empty() && s.start > s.end)
    return at(0, "Data inceput perioada > data sfirsit perioada !");
  if (l.last() == ' ') return at(1, "Nici un criteriu de grupare !");
  if (!levelsValid(l)) return at(1, "Criteriu de grupare multiplu !");
  // Currency extraction needs 'F' or 'B' at some level: "A   " is refused, "AB  " is accepted.
  if (s.currency == 'V' && !l.has('F') && !l.has('B'))
    return at(1, "Extragere in valuta numai pe facturi sau pe moneda !");
  return {};
}

KeyValues keyValuesOf(const CardRow& r) {
  // The values are matched by position with KeyValues. All are strings, so a changed order would
  // still compile and quietly build wrong keys.
  return {r.cont, r.moneda, r.nrcmd, r.tippart, r.partener, r.denumire, r.nr, r.tipfact};
}

// Joins the parts in level order, each at its full width. Levels "AB" with account "371" and
// currency "EUR" give "371", eight blanks and "EUR", 14 characters. The padding keeps neighbouring
// parts from running together, and a changed width would no longer match keys already stored in
// CHEIE.
std::string groupKey(const Levels& l, const KeyValues& v) {
  std::string k;
  for (char c : l.at) switch (c) {
      case 'A':
        k += fit(v.cont, 11);
        break;
      case 'B':
        k += fit(v.moneda, 3);
        break;
      case 'C':
        k += fit(v.nrcmd, 12);
        break;
      case 'D':
        k += fit(v.tippart, 1) + "-" + fit(v.partener, 7);
        break;
      case 'E':
        // Only the name enters the key, so partners whose first 30 characters agree fall into the
        // same card.
        k += fit(v.denumire, 30);
        break;
      case 'F':
        k += fit(v.nr, 6) + fit(v.tipfact, 1);
        break;
      default:
        break;
    }
  return k;
}

// Follows the level order of groupKey but trims the parts, so the label is meant for reading and
// not for lookup.
std::string cardLabel(const Levels& l, const KeyValues& v, bool withName) {
  std::vector<std::string> parts;
  for (char c : l.at) switch (c) {
      case 'A':
        parts.push_back(rtrimBlanks(v.cont));
        break;
      case 'B':
        parts.push_back(rtrimBlanks(v.moneda));
        break;
      case 'C':
        parts.push_back(rtrimBlanks(v.nrcmd));
        break;
      case 'D':
      case 'E': {
        std::string p = fit(v.tippart, 1) + "-" + rtrimBlanks(v.partener);
        // Grouping by name always shows the name after the code; grouping by code does so only
        // when the caller asks with withName.
        if (c == 'E' || withName) p += " " + rtrimBlanks(v.denumire);
        parts.push_back(p);
        break;
      }
      case 'F':
        parts.push_back(rtrimBlanks(v.nr) + "-" + rtrimBlanks(v.tipfact));
        break;
      default:
        break;
    }
  std::string label;
  // The slash depends on the label so far, not on the part's index, so blank parts at the start
  // leave no leading slash.
  for (const std::string& p : parts) label += (label.empty() ? "" : "/") + p;
  return label;
}

std::string cardHeading(const Levels& l, Side s) {
  std::string h;
  for (char c : l.at) {
    // Stays null for a blank or unknown letter, which then adds neither a word nor a slash.
    const char* word = nullptr;
    switch (c) {
      case 'A':
        word = "Cont";
        break;
      case 'B':
        word = "Moneda";
        break;
      case 'C':
        word = "Comanda";
        break;
      case 'D':
      case 'E':
        word = "Partener";
        break;
      case 'F':
        word = s == Side::Customers ? "Factura" : "Receptie";
        break;
      default:
        break;
    }
    if (word) h += (h.empty() ? "" : "/") + std::string(word);
  }
  return h;
}

// The period always comes first, even when empty; the other criteria are added only when set.
std::string selectionText(const Selection& s) {
  std::string t = shortDate(s.start) + "-" + shortDate(s.end);
  if (s.creditor == 'F') t += " si F.Furn";
  if (s.creditor == 'V') t += " si F.Vama";
  if (s.creditor == 'C') t += " si F.Chel";
  // Either half is enough to show the criterion. Type 'F' with partner "12" gives " si Part=F-12";
  // a partner alone leaves a blank before the dash.
  if (s.partnerType != ' ' || !s.partner.empty())
    t += std::string(" si Part=") + s.partnerType + "-" + s.partner;
  if (!s.firmTypes.empty()) t += " si TipFirma=" + s.firmTypes;
  if (!s.account.empty()) t += " si Cont=" + s.account;
  if (s.currency == 'L') t += " si F.Lei";
  if (s.currency == 'V') t += " si F.Valuta";
  if (!s.journal.empty()) t += " si Jurn=" + s.journal;
  if (!s.docType.empty()) t += " si TDoc=" + s.docType;
  return t;
}

// The lists are built on the first call and kept, so the returned reference stays valid. A code
// alone does not identify a preset: 'F' and 'B' each occur once for lei and once for currency.
const std::vector<Preset>& presets(Side s) {
  auto L = [](const char* letters) { return Levels::parse(letters); };
  static const std::vector<Preset> customers = {
      {"- fise in lei", 'F', 'L', L("E   ")},
      {"- balanta in lei", 'B', 'L', L("A E ")},
      {"- calcul penalitati", 'P', 'L', L("  EF")},
      {"- calcul penalitati/data doc.", 'D', 'L', L("  EF"), true},
      {"- fise in valuta", 'F', 'V', L("EABF")},
      {"- balanta in valuta", 'B', 'V', L("ABE ")},
      {"- TVA la incasare", 'T', ' ', L("A  F")},
      {"- pentru extras de cont", 'E', 'L', L(" D F")},
      {"- reevaluare facturi in valuta", 'R', 'V', L(" B F")},
      {"- calcul provizioane          ", 'O', ' ', L(" B F")},
      {"- balanta plati restante", 'I', ' ', L("A  F")}};
  // Derived from the customer list, which must therefore be initialised first. Codes 'D' and 'O'
  // are left out, so 9 of the 11 presets remain, and 'T' gets the supplier wording.
  static const std::vector<Preset> suppliers = [] {
    std::vector<Preset> v;
    for (const Preset& p : customers) {
      if (p.code == 'D' || p.code == 'O') continue;
      v.push_back(p);
      if (p.code == 'T') v.back().menu = "- TVA la plata";
    }
    return v;
  }();
  return s == Side::Customers ? customers : suppliers;
}

// ---- the table -----------------------------------------------------------------

bool openCards(Runtime& rt, Side s) {
  // A table that is already open is used as it is, without another open.
  if (area(rt, cardAlias(s))) return true;
  auto& areas = coreState(rt).areas;
  // The caller's work area is selected again whether or not the open succeeds, so callers need not
  // save it themselves.
  const int caller = areas.current();
  const bool ok = h_UseAlias(rt, {cardAlias(s)}, nullptr, "EW");
  areas.select(caller);
  return ok;
}

bool emptyCards(Runtime& rt, Side s) {
  table::Table* t = area(rt, cardAlias(s));
  // False when the table is not open as well as when the zap fails.
  return t && t->zap().ok();
}

bool writeCards(Runtime& rt, Side s, const std::vector<CardRow>& rows) {
  table::Table* t = area(rt, cardAlias(s));
  if (!t || !t->zap().ok()) return false;
  // Sorts indexes instead of the rows, which are const and costly to copy. The sort is stable, so
  // rows with equal CHEIE keep the order in which they were given.
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&rows](std::size_t a, std::size_t b) { return rows[a].cheie < rows[b].cheie; });
  const std::vector<int> pos = positions(*t);
  for (std::size_t i : order)
    if (!putRow(*t, pos, rows[i])) {
      (void)t->zap();
      return false;
    }
  // Records count as written only after the flush; if it fails, the table is emptied as well.
  if (!t->flush().ok()) {
    (void)t->zap();
    return false;
  }
  (void)t->setOrder(1);
  (void)t->goTop();
  // The order and position set just before do not affect the result, since the rows are already
  // stored.
  return true;
}

std::vector<CardRow> readCards(Runtime& rt, Side s, bool every) {
  std::vector<CardRow> rows;
  table::Table* t = area(rt, cardAlias(s));
  if (!t) return rows;
  const int order = t->order();
  // Past the end there is no record to return to, and 0 stands for that.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  // The filter is put back as it was (the callback itself).
  struct Unfiltered {
    // Copies the filter when constructed and puts it back in its destructor, on every way out of
    // the function. `on` must stay declared before `filter` and `text`, whose initialisers read
    // it. Without `every`, nothing is saved or restored.
    table::Table& t;
    bool on;
    std::function<bool()> filter = on ? t.filter() : nullptr;
    std::string text = on ? t.filterText() : "";
    ~Unfiltered() {
      if (on && filter) t.setFilter(filter, text);
    }
  } unfiltered{*t, every};
  // Has to come after the guard is built, otherwise the filter would be gone before it was copied.
  if (every) t->clearFilter();
  (void)t->setOrder(1);
  const std::vector<int> pos = positions(*t);
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
    if (!t->deleted()) rows.push_back(getRow(*t, pos));
  (void)t->setOrder(order);
  // The record is restored after the order and, with `every`, while the filter is still off; the
  // guard puts the filter back only when the function returns.
  if (at) (void)t->goTo(at);
  return rows;
}

namespace {
// The methods read once per run, per side.
struct KeptMethods {
  // An empty text means not read yet.
  std::string customers, suppliers;
};
}  // namespace

// The result of the parameter read is ignored; settingText then works with whatever pairs were
// filled in and the default.
std::string cardSetting(Runtime& rt, Side s, const char* name, const std::string& dflt) {
  ParamPairs pairs;
  (void)xparam_Sct(rt, kParamSubMemo, cardSection(s), pairs);
  return entity::settingText(pairs, name, dflt);
}

std::string revaluationMethod(Runtime& rt, Side s, bool forget) {
  KeptMethods& k = rt.ext<KeptMethods>();
  std::string& kept = s == Side::Customers ? k.customers : k.suppliers;
  // Clears this side only and goes on to read again, so the same call already returns the fresh
  // value.
  if (forget) kept.clear();
  if (!kept.empty()) return kept;
  kept = cardSetting(rt, s, "REEV_TIP", "1");
  // A setting that is present but empty also becomes "1". This keeps an empty text from being
  // taken as not read yet, which would repeat the parameter read on every call.
  if (kept.empty()) kept = "1";
  return kept;
}

}  // namespace qv::accounts
