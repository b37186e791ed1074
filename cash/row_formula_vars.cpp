// The formula variables of a register row. See inc_vars.h.
//
// Layer: cash.
#include "cash/row_formula_vars.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

// Publishes a cash register row as XI_ runtime variables that formulas can read by name.
// loadIncVars copies the fields of the row on which inc stands, then has loadDocument add the
// settled document found by findSettled, loadPartner the partner's data and journalAccount the
// account. The runtime is the shared state: a name must be declared before it is set, so a
// variable newly set here also belongs in this list. Values that cannot be found are written as
// blank or zero, so that nothing of a previously loaded row remains.
constexpr const char* kNames[] = {
    "XI_APLICATIE", "XI_JRN",      "XI_NRFILA",    "XI_DATAFILA",  "XI_TIPDOC",   "XI_NRDOC",
    "XI_MODEL",     "XI_DATADOC",  "XI_TIPIP",     "XI_SUMAVAL",   "XI_SUMA",     "XI_SUMAFAC",
    "XI_SUMAREV",   "XI_SUMAREV2", "XI_SUMAPRV",   "XI_TVAIP",     "XI_AVANS",    "XI_MONEDA",
    "XI_CURSSCH",   "XI_STAREIP",  "XI_CODLISTA",  "XI_TIPREL",    "XI_NRFAC",    "XI_NRCMD",
    "XI_TIPFAC",    "XI_NRREGSP",  "XI_DATAFAC",   "XI_TOTFACVAL", "XI_TOTFAC",   "XI_TOTTVA",
    "XI_TOTACZ",    "XI_CURSFAC",  "XI_OPTVA",     "XI_CENTDOC",   "XI_OBSFAC1",  "XI_OBSFAC2",
    "XI_OBS",       "XI_OBSPART",  "XI_TIPPART",   "XI_CODPART",   "XI_PARTENER", "XI_CODP",
    "XI_LOC",       "XI_ADR1",     "XI_ADR2",      "XI_JUD",       "XI_BANCA",    "XI_CONTB",
    "XI_CODFIS",    "XI_CODRCO",   "XI_CODCLIENT", "XI_CLIENT",    "XI_CONTCRSP", "XI_EXPLICATII",
    "XI_CONTJRN"};
// These names are declared but never assigned here, which is why values put in them by formulas
// survive the loading of another row.
constexpr const char* kFree[] = {"XI_1", "XI_2", "XI_3", "XI_4",  "XI_5",    "XI_6",
                                 "XI_7", "XI_8", "XI_9", "XI_SF", "XI_NREX", "XI_SDCM"};

Value chr(const std::string& s) {
  return Value::chr(s);
}
Value money(double v) {
  // Rounds to two decimals before the value is built, so 746.254 is stored as 746.25.
  return Value::num(roundDecimal(v, 2), 12, 2);
}

std::string trimPunctuation(const std::string& s) {
  // Only the two ends are trimmed; the same characters inside the text stay, so ". AB-1;" gives
  // "AB-1".
  const std::string cut = " .,:;-";
  const std::size_t b = s.find_first_not_of(cut);
  // Text made up of these characters alone, such as the twenty dashes numbering a balance row,
  // ends here; substr would throw on npos.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(cut) - b + 1);
}

// The settled document's variables: number, type, dates, totals, rate, VAT
// operation; the row's order number when it has one.
void loadDocument(Runtime& rt, table::Table& inc) {
  // Everything starts blank or zero and is written at the end whether or not a document was found,
  // so a row without one clears the values of the row before.
  std::string order = text(inc, col::NRCMD), type, regsp, optva;
  Date day;
  double currencyTotal = 0, total = 0, vat = 0, excise = 0, rate = 0;
  // findSettled closes its own table scope before returning, so the record is reached again below
  // by alias and record number.
  const SettledRecord doc = findSettled(rt, inc);
  if (doc.recno) {
    entity::TableScope ts(rt, doc.alias);
    table::Table& t = *ts.table();
    (void)t.goTo(doc.recno);
    // The order number of the row itself has priority; the document's is used only when the row
    // has none.
    if (trimBlanks(order).empty()) order = text(t, col::NRCMD);
    if (doc.alias == "fac") {
      type = text(t, col::TIP);
      regsp = text(t, col::NRRS);
      day = date(t, col::DATAFAC);
      currencyTotal = num(t, col::DOLINC);
      total = num(t, col::VALINC);
      vat = num(t, col::VALICM);
      excise = num(t, col::VALACC);
      rate = num(t, col::CURS);
      optva = text(t, col::OPTVA);
    } else {
      optva = text(t, col::OPTVA);
      // Each "7" in a reception's VAT operation is turned into "2"; an invoice's is passed on as
      // stored.
      for (char& c : optva)
        if (c == '7') c = '2';
      // The letter comes from the paying row, not from the reception: one reception holds separate
      // number, date and amounts for its "V" part, its "C" part and the goods. For "V" and "C" the
      // type, currency total and rate stay blank or zero.
      const std::string part = text(inc, col::TIPFACT);
      if (part == "V") {
        regsp = text(t, col::NRVAMA);
        day = date(t, col::DATAVAMA);
        total = num(t, col::VALVAMA);
        vat = num(t, col::TVAVAMA);
        excise = num(t, col::ACC);
      } else if (part == "C") {
        regsp = text(t, col::NRCHEL);
        day = date(t, col::DATACHEL);
        total = num(t, col::VALCHEL);
        vat = num(t, col::TVACHEL);
      } else {
        type = text(t, col::TIPDCM);
        regsp = text(t, col::NRDOC);
        day = date(t, col::DATAINT);
        currencyTotal = num(t, col::VALDOL);
        total = num(t, col::VAL);
        vat = num(t, col::TVA);
        // For a reception the rate is worked out from its totals: 995 lei over 200 in currency
        // gives 4.975. The currency total can be 0, so the division goes through h_Div.
        rate = roundDecimal(h_Div(total, currencyTotal), 6);
      }
    }
  }
  rt.setVar("XI_NRCMD", chr(order));
  rt.setVar("XI_TIPFAC", chr(type));
  rt.setVar("XI_NRREGSP", chr(regsp));
  rt.setVar("XI_DATAFAC", Value::date(day));
  rt.setVar("XI_TOTFACVAL", money(currencyTotal));
  rt.setVar("XI_TOTFAC", money(total));
  rt.setVar("XI_TOTTVA", money(vat));
  rt.setVar("XI_TOTACZ", money(excise));
  rt.setVar("XI_CURSFAC", Value::num(rate, 9, 6));
  rt.setVar("XI_OPTVA", chr(optva));
}

// The partner's data (VF_PART, by name).
void loadPartner(Runtime& rt, table::Table& inc) {
  const std::string kind = text(inc, col::TIPPART), code = text(inc, col::PARTENER);
  // VF_PART(code, @name, @counter, @kind, @postal, @locality, @adr1, @adr2,
  //         @county, @bank, @account, @fiscal, @register, @contdb, @contcr)
  std::vector<Value> a(15);
  a[0] = chr(kind + code);
  std::optional<Value> ok;
  // With a blank code there is no lookup, ok stays empty and the partner counts as not found.
  if (!trimBlanks(code).empty()) ok = rundata::callWithRefs(rt, "VF_PART", a);
  const bool found = ok && ok->isLogical() && ok->logical();
  // Gives "" for a slot that is not text, and for any slot when the partner was not found, so
  // str() is not called on another kind of value.
  auto slot = [&](int i) { return found && a[i].isText() ? a[i].str() : std::string(); };
  // A row without a known partner still shows a name, the one typed in its OBSPART.
  const std::string name = found ? slot(1) : text(inc, col::OBSPART);
  rt.setVar("XI_TIPPART", chr(kind));
  rt.setVar("XI_CODPART", chr(code));
  rt.setVar("XI_PARTENER", chr(name));
  rt.setVar("XI_CODCLIENT", chr(code));
  rt.setVar("XI_CLIENT", chr(name));
  const char* slots[] = {"XI_CODP",  "XI_LOC",   "XI_ADR1",   "XI_ADR2",  "XI_JUD",
                         "XI_BANCA", "XI_CONTB", "XI_CODFIS", "XI_CODRCO"};
  // Slots 4 to 12 run from the postal code to the register number in the same order as the names
  // above; changing one list without the other would shift the values.
  for (int i = 0; i < 9; ++i) rt.setVar(slots[i], chr(slot(4 + i)));
}

}  // namespace

void declareIncVars(Runtime& rt) {
  // Declares without asking hasVar first, unlike loadIncVars, which leaves visible variables as
  // they are.
  for (const char* n : kNames) rt.declarePrivate(n);
  for (const char* n : kFree) rt.declarePrivate(n);
}

void loadIncVars(Runtime& rt, table::Table& inc) {
  // Only names not yet visible are declared, so a caller that ran declareIncVars gets the values
  // in its own variables.
  for (const char* n : kNames)
    if (!rt.hasVar(n)) rt.declarePrivate(n);
  for (const char* n : kFree)
    if (!rt.hasVar(n)) rt.declarePrivate(n);
  rt.setVar("XI_APLICATIE", chr(rundata::applicationIdentity(rt)));
  const std::string journal = text(inc, col::NRJUR);
  rt.setVar("XI_JRN", chr(journal));
  rt.setVar("XI_NRFILA", chr(text(inc, col::NRFILA)));
  rt.setVar("XI_DATAFILA", Value::date(date(inc, col::DATA)));
  rt.setVar("XI_TIPDOC", chr(text(inc, col::TIPDOC)));
  rt.setVar("XI_NRDOC", chr(text(inc, col::NRDOC)));
  rt.setVar("XI_MODEL", chr(text(inc, col::MODEL)));
  rt.setVar("XI_DATADOC", Value::date(date(inc, col::DATADOC)));
  rt.setVar("XI_TIPIP", chr(text(inc, col::TIPIP)));
  const double currency = num(inc, col::SUMAVAL), lei = num(inc, col::SUMA);
  rt.setVar("XI_SUMAVAL", money(currency));
  rt.setVar("XI_SUMA", money(lei));
  rt.setVar("XI_SUMAFAC", money(num(inc, col::SUMAFAC)));
  rt.setVar("XI_SUMAREV", money(num(inc, col::SUMAREV)));
  rt.setVar("XI_SUMAREV2", money(num(inc, col::SUMAREV2)));
  rt.setVar("XI_SUMAPRV", money(num(inc, col::SUMAPRV2)));
  rt.setVar("XI_TVAIP", money(num(inc, col::TVAIP)));
  rt.setVar("XI_AVANS", Value::num(0));
  rt.setVar("XI_MONEDA", chr(text(inc, col::MONEDA)));
  // The row's own rate, lei over currency to six decimals: 746.25 / 150 = 4.975. A row in lei has
  // no currency amount, hence h_Div here too.
  rt.setVar("XI_CURSSCH", Value::num(roundDecimal(h_Div(lei, currency), 6), 9, 6));
  rt.setVar("XI_STAREIP", chr(text(inc, col::STARE)));
  rt.setVar("XI_CODLISTA", chr(text(inc, col::CODL)));
  rt.setVar("XI_TIPREL", chr(text(inc, col::TIPFACT)));
  rt.setVar("XI_NRFAC", chr(text(inc, col::NRFAC)));
  loadDocument(rt, inc);
  rt.setVar("XI_CENTDOC", chr(text(inc, col::CENTDOC)));
  rt.setVar("XI_OBSFAC1", chr(text(inc, col::OBS1FAC)));
  rt.setVar("XI_OBSFAC2", chr(text(inc, col::OBS2FAC)));
  rt.setVar("XI_OBS", chr(text(inc, col::OBS2FAC)));
  rt.setVar("XI_OBSPART", chr(text(inc, col::OBSPART)));
  loadPartner(rt, inc);
  rt.setVar("XI_CONTCRSP", chr(text(inc, col::CONTCR)));
  rt.setVar("XI_EXPLICATII", chr(explanationOf(text(inc, col::TIPDOC), text(inc, col::NRDOC),
                                               text(inc, col::OBS1FAC), text(inc, col::OBSPART))));
  rt.setVar("XI_CONTJRN", chr(journalAccount(rt, journal)));
}

SettledRecord findSettled(Runtime& rt, table::Table& inc) {
  SettledRecord s;
  const std::string number = text(inc, col::NRFAC);
  // The alias stays empty and missing stays false, which tells a row that names no document from
  // one whose document cannot be found.
  if (trimBlanks(number).empty()) return s;
  // Any kind other than "I" is looked up among the receptions.
  const bool collection = text(inc, col::TIPIP) == "I";
  s.alias = collection ? "fac" : "tran";
  // Invoices by journal + number (order 5), receptions by number (order 1).
  entity::TableScope ts(rt, s.alias, collection ? 5 : 1);
  table::Table* t = ts.table();
  // The journal part is padded to five characters because the index key joins it directly to the
  // number.
  const std::string key = collection ? "MVF  " + number : number;
  // If the table could not be opened, t is null; both searches are then skipped and the document
  // is reported as missing.
  if (t && t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found() && !t->eof() &&
      !t->deleted())
    s.recno = t->recNo();
  // A row generated for a document paid on the spot names a document of
  // any sales journal (a receipt note, say), not only an invoice of "MVF".
  if (!s.recno && t && collection && text(inc, col::STARE).find('F') != std::string::npos)
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
      if (!t->deleted() && text(*t, col::NRFAC) == number &&
          text(*t, col::NRJUR).compare(0, 2, "MV") == 0) {
        // The first match in the order of the scope wins. This walk goes record by record, so it
        // is kept for generated rows (state "VF ", for example) that the index did not settle.
        s.recno = t->recNo();
        break;
      }
  s.missing = s.recno == 0;
  return s;
}

std::string explanationOf(const std::string& type, const std::string& number,
                          const std::string& obs1, const std::string& partner) {
  std::string out;
  for (const std::string& part : {type, number, obs1, partner}) {
    // Parts left empty by the trimming add no blank: "CHIT ", "240100", "avans." and "" give "CHIT
    // 240100 avans".
    const std::string p = trimPunctuation(part);
    if (p.empty()) continue;
    out += (out.empty() ? "" : " ") + p;
  }
  // The cut comes after the joining, so a long text loses its end first, the partner's part before
  // the type and number.
  return out.substr(0, std::min<std::size_t>(out.size(), 40));
}

std::string partnerName(Runtime& rt, const std::string& kind, const std::string& code) {
  // A blank code returns at once. Unlike loadPartner, this function does not fall back on the text
  // typed in the row.
  if (trimBlanks(code).empty()) return "";
  std::vector<Value> a(15);
  a[0] = chr(kind + code);
  std::optional<Value> ok = rundata::callWithRefs(rt, "VF_PART", a);
  return ok && ok->isLogical() && ok->logical() && a[1].isText() ? a[1].str() : "";
}

std::string journalAccount(Runtime& rt, const std::string& journal) {
  std::string account;
  (void)rundata::lookUp(rt, "tjur", padRight(journal, 5),
                        [&](table::Table& t) { account = text(t, col::CONT); });
  return padRight(account, 11);
}

}  // namespace qv::cash
