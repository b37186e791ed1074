// The formula variables of a register row. See inc_vars.h.
//
// Layer: cash.
#include "cash/row_formula_vars.h"

#include <algorithm>
#include <optional>
#include <vector>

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
constexpr const char* kFree[] = {"XI_1", "XI_2", "XI_3", "XI_4",  "XI_5",    "XI_6",
                                 "XI_7", "XI_8", "XI_9", "XI_SF", "XI_NREX", "XI_SDCM"};

Value chr(const std::string& s) {
  return Value::chr(s);
}
Value money(double v) {
  return Value::num(roundDecimal(v, 2), 12, 2);
}

std::string trimPunctuation(const std::string& s) {
  const std::string cut = " .,:;-";
  const std::size_t b = s.find_first_not_of(cut);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(cut) - b + 1);
}

// The settled document's variables: number, type, dates, totals, rate, VAT
// operation; the row's order number when it has one.
void loadDocument(Runtime& rt, table::Table& inc) {
  std::string order = text(inc, "NRCMD"), type, regsp, optva;
  Date day;
  double currencyTotal = 0, total = 0, vat = 0, excise = 0, rate = 0;
  const SettledRecord doc = findSettled(rt, inc);
  if (doc.recno) {
    entity::TableScope ts(rt, doc.alias);
    table::Table& t = *ts.table();
    (void)t.goTo(doc.recno);
    if (trimBlanks(order).empty()) order = text(t, "NRCMD");
    if (doc.alias == "fac") {
      type = text(t, "TIP");
      regsp = text(t, "NRRS");
      day = date(t, "DATAFAC");
      currencyTotal = num(t, "DOLINC");
      total = num(t, "VALINC");
      vat = num(t, "VALICM");
      excise = num(t, "VALACC");
      rate = num(t, "CURS");
      optva = text(t, "OPTVA");
    } else {
      optva = text(t, "OPTVA");
      for (char& c : optva)
        if (c == '7') c = '2';
      const std::string part = text(inc, "TIPFACT");
      if (part == "V") {
        regsp = text(t, "NRVAMA");
        day = date(t, "DATAVAMA");
        total = num(t, "VALVAMA");
        vat = num(t, "TVAVAMA");
        excise = num(t, "ACC");
      } else if (part == "C") {
        regsp = text(t, "NRCHEL");
        day = date(t, "DATACHEL");
        total = num(t, "VALCHEL");
        vat = num(t, "TVACHEL");
      } else {
        type = text(t, "TIPDCM");
        regsp = text(t, "NRDOC");
        day = date(t, "DATAINT");
        currencyTotal = num(t, "VALDOL");
        total = num(t, "VAL");
        vat = num(t, "TVA");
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
  const std::string kind = text(inc, "TIPPART"), code = text(inc, "PARTENER");
  // VF_PART(code, @name, @counter, @kind, @postal, @locality, @adr1, @adr2,
  //         @county, @bank, @account, @fiscal, @register, @contdb, @contcr)
  std::vector<Value> a(15);
  a[0] = chr(kind + code);
  std::optional<Value> ok;
  if (!trimBlanks(code).empty()) ok = rundata::callWithRefs(rt, "VF_PART", a);
  const bool found = ok && ok->isLogical() && ok->logical();
  auto slot = [&](int i) { return found && a[i].isText() ? a[i].str() : std::string(); };
  const std::string name = found ? slot(1) : text(inc, "OBSPART");
  rt.setVar("XI_TIPPART", chr(kind));
  rt.setVar("XI_CODPART", chr(code));
  rt.setVar("XI_PARTENER", chr(name));
  rt.setVar("XI_CODCLIENT", chr(code));
  rt.setVar("XI_CLIENT", chr(name));
  const char* slots[] = {"XI_CODP",  "XI_LOC",   "XI_ADR1",   "XI_ADR2",  "XI_JUD",
                         "XI_BANCA", "XI_CONTB", "XI_CODFIS", "XI_CODRCO"};
  for (int i = 0; i < 9; ++i) rt.setVar(slots[i], chr(slot(4 + i)));
}

}  // namespace

void declareIncVars(Runtime& rt) {
  for (const char* n : kNames) rt.declarePrivate(n);
  for (const char* n : kFree) rt.declarePrivate(n);
}

void loadIncVars(Runtime& rt, table::Table& inc) {
  for (const char* n : kNames)
    if (!rt.hasVar(n)) rt.declarePrivate(n);
  for (const char* n : kFree)
    if (!rt.hasVar(n)) rt.declarePrivate(n);
  rt.setVar("XI_APLICATIE", chr(rundata::applicationIdentity(rt)));
  const std::string journal = text(inc, "NRJUR");
  rt.setVar("XI_JRN", chr(journal));
  rt.setVar("XI_NRFILA", chr(text(inc, "NRFILA")));
  rt.setVar("XI_DATAFILA", Value::date(date(inc, "DATA")));
  rt.setVar("XI_TIPDOC", chr(text(inc, "TIPDOC")));
  rt.setVar("XI_NRDOC", chr(text(inc, "NRDOC")));
  rt.setVar("XI_MODEL", chr(text(inc, "MODEL")));
  rt.setVar("XI_DATADOC", Value::date(date(inc, "DATADOC")));
  rt.setVar("XI_TIPIP", chr(text(inc, "TIPIP")));
  const double currency = num(inc, "SUMAVAL"), lei = num(inc, "SUMA");
  rt.setVar("XI_SUMAVAL", money(currency));
  rt.setVar("XI_SUMA", money(lei));
  rt.setVar("XI_SUMAFAC", money(num(inc, "SUMAFAC")));
  rt.setVar("XI_SUMAREV", money(num(inc, "SUMAREV")));
  rt.setVar("XI_SUMAREV2", money(num(inc, "SUMAREV2")));
  rt.setVar("XI_SUMAPRV", money(num(inc, "SUMAPRV2")));
  rt.setVar("XI_TVAIP", money(num(inc, "TVAIP")));
  rt.setVar("XI_AVANS", Value::num(0));
  rt.setVar("XI_MONEDA", chr(text(inc, "MONEDA")));
  rt.setVar("XI_CURSSCH", Value::num(roundDecimal(h_Div(lei, currency), 6), 9, 6));
  rt.setVar("XI_STAREIP", chr(text(inc, "STARE")));
  rt.setVar("XI_CODLISTA", chr(text(inc, "CODL")));
  rt.setVar("XI_TIPREL", chr(text(inc, "TIPFACT")));
  rt.setVar("XI_NRFAC", chr(text(inc, "NRFAC")));
  loadDocument(rt, inc);
  rt.setVar("XI_CENTDOC", chr(text(inc, "CENTDOC")));
  rt.setVar("XI_OBSFAC1", chr(text(inc, "OBS1FAC")));
  rt.setVar("XI_OBSFAC2", chr(text(inc, "OBS2FAC")));
  rt.setVar("XI_OBS", chr(text(inc, "OBS2FAC")));
  rt.setVar("XI_OBSPART", chr(text(inc, "OBSPART")));
  loadPartner(rt, inc);
  rt.setVar("XI_CONTCRSP", chr(text(inc, "CONTCR")));
  rt.setVar("XI_EXPLICATII", chr(explanationOf(text(inc, "TIPDOC"), text(inc, "NRDOC"),
                                               text(inc, "OBS1FAC"), text(inc, "OBSPART"))));
  rt.setVar("XI_CONTJRN", chr(journalAccount(rt, journal)));
}

SettledRecord findSettled(Runtime& rt, table::Table& inc) {
  SettledRecord s;
  const std::string number = text(inc, "NRFAC");
  if (trimBlanks(number).empty()) return s;
  const bool collection = text(inc, "TIPIP") == "I";
  s.alias = collection ? "fac" : "tran";
  // Invoices by journal + number (order 5), receptions by number (order 1).
  entity::TableScope ts(rt, s.alias, collection ? 5 : 1);
  table::Table* t = ts.table();
  const std::string key = collection ? "MVF  " + number : number;
  if (t && t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found() && !t->eof() &&
      !t->deleted())
    s.recno = t->recNo();
  s.missing = s.recno == 0;
  return s;
}

std::string explanationOf(const std::string& type, const std::string& number,
                          const std::string& obs1, const std::string& partner) {
  std::string out;
  for (const std::string& part : {type, number, obs1, partner}) {
    const std::string p = trimPunctuation(part);
    if (p.empty()) continue;
    out += (out.empty() ? "" : " ") + p;
  }
  return out.substr(0, std::min<std::size_t>(out.size(), 40));
}

std::string partnerName(Runtime& rt, const std::string& kind, const std::string& code) {
  if (trimBlanks(code).empty()) return "";
  std::vector<Value> a(15);
  a[0] = chr(kind + code);
  std::optional<Value> ok = rundata::callWithRefs(rt, "VF_PART", a);
  return ok && ok->isLogical() && ok->logical() && a[1].isText() ? a[1].str() : "";
}

std::string journalAccount(Runtime& rt, const std::string& journal) {
  std::string account;
  (void)rundata::lookUp(rt, "tjur", padRight(journal, 5),
                        [&](table::Table& t) { account = text(t, "CONT"); });
  return padRight(account, 11);
}

}  // namespace qv::cash
