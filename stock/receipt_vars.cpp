// The formula variables of a receipt. See receipt_vars.h.
//
// Layer: stock.
#include "stock/receipt_vars.h"

#include <algorithm>
#include <cmath>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_rules.h"

namespace qv::stock {
namespace {

// ---- the names ----------------------------------------------------------------------
const char* const kHeaderNames[] = {
    "XR_APLICATIE",  "XR_JRN",         "XR_NRREC",     "XR_TIPREC",    "XR_DATAREC",
    "XR_STAREREC",   "XR_CODLISTA",    "XR_OPTVA",     "XR_LOPTVA",    "XR_GEST",
    "XR_NRCMD",      "XR_CENTDOC",     "XR_DELEGAT",   "XR_UPD_ID",    "XR_CODFURN",
    "XR_FURNIZOR",   "XR_TIPFURN",     "XR_CODFISF",   "XR_TVAIFURN",  "XR_DOCFURN",
    "XR_DATAFURN",   "XR_DATAFSCAD",   "XR_TOTVAL",    "XR_MONEDA",    "XR_CURSSCH",
    "XR_TOT",        "XR_VALREV",      "XR_VALREV2",   "XR_TOTTVA",    "XR_TVANEDED",
    "XR_CONTFURN",   "XR_EXPLFURN",    "XR_CODFVAMA",  "XR_FURNVAMA",  "XR_TIPFVAMA",
    "XR_DOCVAMA",    "XR_DATAVAMA",    "XR_DATAVSCAD", "XR_TOTVAMA",   "XR_TOTTXVAMA",
    "XR_TOTTVAVAMA", "XR_TOTACZ",      "XR_CONTVAMA",  "XR_EXPLVAMA",  "XR_CODFCHELT",
    "XR_FURNCHELT",  "XR_TIPFCHELT",   "XR_DOCCHELT",  "XR_DATACHELT", "XR_DATACSCAD",
    "XR_TOTCHELT",   "XR_TOTTVACHELT", "XR_CONTCHELT", "XR_EXPLCHELT", "XR_TOTINR",
    "XR_TOTCONT",    "XR_1",           "XR_2",         "XR_3",         "XR_4",
    "XR_5",          "XR_6",           "XR_7",         "XR_8",         "XR_9",
    "XR_UIT",        "XR_ETTIP",       "XR_ETFAZA",    "XR_ETSTARE",   "XR_ETMASA",
    "XR_ETVLIV",     "XR_EXRISCET",    "XR_SF",        "XR_NREX",      "XR_SDCM",
    "XR_LINIA1",     "XR_LINIA2",      "XR_LINIA3",    "XR_LINIA4",    "XR_LINIA5",
    "XR_LINIA6",     "XR_LINIA7",      "XR_LINIA8",    "XR_LINIA9"};

// Declared together with the header names. No loader here assigns the last eight, from XR_CONTI to
// XR_GESTED, so they stay NIL after declaration until other code sets them.
const char* const kLineNames[] = {
    "XR_CODM",     "XR_DENUMM", "XR_DESCRM",   "XR_CODGR",    "XR_CODGRN",    "XR_CENT",
    "XR_CENTLOT",  "XR_TIPM",   "XR_PROV",     "XR_CONTM",    "XR_CONTV",     "XR_METSTOC",
    "XR_UM",       "XR_UMN",    "XR_MASAN",    "XR_MASAB",    "XR_CANTIT",    "XR_NC",
    "XR_RISCET",   "XR_VAMAN",  "XR_TVAN",     "XR_ACZN",     "XR_DATAEXP",   "XR_OBS",
    "XR_PUCMPVAL", "XR_PUCMP",  "XR_PUINVAMA", "XR_PUVAMA",   "XR_PUACZ",     "XR_PUTVA",
    "XR_PUCHELT",  "XR_PUINIT", "XR_PUINR",    "XR_PULIVCAT", "XR_PUVINZCAT", "XR_PUCONT",
    "XR_VCMPVAL",  "XR_VCMP",   "XR_VVAMA",    "XR_VACZ",     "XR_VTVA",      "XR_VCHELT",
    "XR_VINIT",    "XR_VINR",   "XR_VLIVCAT",  "XR_VVINZCAT", "XR_VCONT",     "XR_CONTI",
    "XR_CONTID",   "XR_CONTE",  "XR_CONTED",   "XR_GESTI",    "XR_GESTID",    "XR_GESTE",
    "XR_GESTED"};

// The unit prices of a lot and the values computed from them.
struct PriceField {
  // field names a column of the lot, and the other two name the variables filled from it. valueVar
  // may be null, so test it before use.
  const char *field, *unitVar, *valueVar;
};
// loadLine walks this table, so a new price needs a row here and its variable names in kLineNames.
// PINVAMA has a unit price but no line value, hence its null.
const PriceField kPrices[] = {
    {"PACHDOL", "XR_PUCMPVAL", "XR_VCMPVAL"}, {"PACH", "XR_PUCMP", "XR_VCMP"},
    {"PINVAMA", "XR_PUINVAMA", nullptr},      {"PVAMA", "XR_PUVAMA", "XR_VVAMA"},
    {"PACCR", "XR_PUACZ", "XR_VACZ"},         {"PTAXE", "XR_PUTVA", "XR_VTVA"},
    {"PCHELT", "XR_PUCHELT", "XR_VCHELT"},    {"PINI", "XR_PUINIT", "XR_VINIT"},
    {"PINR", "XR_PUINR", "XR_VINR"},          {"PLIV", "XR_PULIVCAT", "XR_VLIVCAT"},
    {"PVIN", "XR_PUVINZCAT", "XR_VVINZCAT"},  {"PCONT", "XR_PUCONT", "XR_VCONT"}};

Value chr(const std::string& s) {
  return Value::chr(s);
}
// Rounds the number itself before giving it two decimals, so sums built from these variables add
// the same cents that are displayed.
Value money(double v) {
  return Value::num(roundDecimal(v, 2), 14, 2);
}

using rundata::lookUp;

// The first 40 characters of document and name joined.
std::string explanation(const std::string& document, const std::string& name) {
  // Both parts lose their trailing blanks first, so a padded document number does not use up the
  // width: "123   " and "ALFA  " give "123 ALFA", filled to 40 with blanks.
  return padRight(rtrimBlanks(document) + " " + rtrimBlanks(name), 40);
}

// One creditor block (supplier, customs, expenses).
struct Creditor {
  // Holds the names of the variables to fill, not their values. The blocks are initialised by
  // position, so a changed member order must be followed in all three initialisers in loadHeader.
  const char *code, *name, *type, *doc, *date, *due, *account, *expl;
};

// Fills the eight variables of one block. The partner is looked up once, and an unknown one leaves
// an empty name and type while the code, document and dates are still set from the receipt.
void loadCreditor(Runtime& rt, const Creditor& c, const std::string& type, const std::string& code,
                  const std::string& doc, Date day, Date due, const std::string& account,
                  bool validating, bool dueEmptyWhenBlank) {
  Partner p = findPartner(rt, type, code);
  rt.setVar(c.code, chr(code));
  rt.setVar(c.name, chr(p.found ? p.name : std::string()));
  rt.setVar(c.type, chr(p.firmType));
  rt.setVar(c.doc, chr(doc));
  rt.setVar(c.date, Value::date(day));
  // The block counts as blank only when code, document and date are all empty; one of them filled
  // in is enough to have a due date worked out.
  const bool blank = trimBlanks(code).empty() && trimBlanks(doc).empty() && day.empty();
  rt.setVar(c.due, Value::date(dueEmptyWhenBlank && blank ? Date{} : dueDate(rt, due, day)));
  // The partner's account wins only during a validation, and only if the partner was found with a
  // non-blank account. Otherwise the account stored on the receipt is kept. Persons, warehouses
  // and sections carry no account, so they fall back to the receipt's.
  rt.setVar(c.account,
            chr(validating && p.found && !trimBlanks(p.account).empty() ? padRight(p.account, 11)
                                                                        : account));
  rt.setVar(c.expl, chr(explanation(doc, p.name)));
}

}  // namespace

// For example, 497.55 lei for 100.00 in currency gives 4.9755. The zero test comes before the
// division, so a document without a currency value gets 0.
double impliedRate(double lei, double currency) {
  return currency == 0 ? 0 : roundDecimal(lei / currency, 6);
}

// Chooses the table by the trimmed type and pads the code to that table's key width: 7 for firms,
// 5 for persons, 4 for warehouses and sections. Any other type, blank included, returns an empty
// partner with found false.
Partner findPartner(Runtime& rt, const std::string& type, const std::string& code) {
  Partner p;
  const std::string t = trimBlanks(type);
  if (t == "F") {
    p.found = lookUp(rt, "firm", padRight(code, 7), [&](table::Table& f) {
      p.name = text(f, col::DENUM);
      // A firm with a blank full name is shown under its INITIALE text instead.
      if (trimBlanks(p.name).empty()) p.name = text(f, col::INITIALE);
      p.fiscalCode = trimBlanks(text(f, col::COD1));
      p.account = text(f, col::CONTCR);
      p.firmType = text(f, col::TIP);
    });
  } else if (t == "P") {
    // Only the name is filled for a person; fiscalCode, account and firmType stay empty, as they
    // do for warehouses and sections.
    p.found =
        lookUp(rt, "per", padRight(code, 5), [&](table::Table& f) { p.name = text(f, col::NUME); });
  } else if (t == "G" || t == "S") {
    p.found = lookUp(rt, t == "G" ? "gest" : "sect", padRight(code, 4),
                     [&](table::Table& f) { p.name = text(f, col::DENUM); });
  }
  return p;
}

// Only the first two characters of the warehouse type are compared, so longer types beginning with
// "MA" take this path too. If GET_TVAC gives no result or a non-numeric one, the rate stored on
// the item is used.
double itemVatRate(Runtime& rt, table::Table& item, const std::string& warehouseType, Date day) {
  if (warehouseType.compare(0, 2, "MA") == 0) {
    if (std::optional<Value> r =
            callByName(rt, "GET_TVAC", {Value::date(day), Value::chr(text(item, col::TVAPOZ))});
        r && r->isNum())
      return r->num();
  }
  return num(item, col::TVA);
}

// Call this before the loaders: loadHeader tests XR_LOPTVA for NIL, which holds after a fresh
// declaration.
void declareReceiptVars(Runtime& rt) {
  for (const char* n : kHeaderNames) rt.declarePrivate(n);
  for (const char* n : kLineNames) rt.declarePrivate(n);
}

// Run this before loadLine, which reads the receipt date and adds to the transport totals set
// here. Calling it again restarts those totals from the receipt record.
void loadHeader(Runtime& rt, table::Table& tran, bool validating) {
  rt.setVar("XR_APLICATIE", rt.getVar("H_APPLCODE"));
  rt.setVar("XR_JRN", chr(text(tran, col::NRJUR)));
  rt.setVar("XR_NRREC", chr(text(tran, col::NRTRAN)));
  rt.setVar("XR_TIPREC", chr(text(tran, col::TIPDCM)));
  rt.setVar("XR_DATAREC", Value::date(date(tran, col::DATAINT)));
  rt.setVar("XR_STAREREC", chr(text(tran, col::STARE)));
  rt.setVar("XR_CODLISTA", chr(text(tran, col::CODL)));
  rt.setVar("XR_OPTVA", chr(text(tran, col::OPTVA)));
  // A list already put in XR_LOPTVA is kept; the empty text replaces only NIL, so later code finds
  // a text there.
  if (rt.getVar("XR_LOPTVA").isNil()) rt.setVar("XR_LOPTVA", chr(""));
  rt.setVar("XR_GEST", chr(text(tran, col::GEST)));
  rt.setVar("XR_NRCMD", chr(text(tran, col::NRCMD)));
  rt.setVar("XR_CENTDOC", chr(text(tran, col::CENTDOC)));
  rt.setVar("XR_DELEGAT", chr(text(tran, col::DELEG)));
  rt.setVar("XR_UPD_ID", chr(text(tran, col::UPD_ID)));
  // The free text, line by line (an empty line leaves its variable unset).
  const std::string free = text(tran, col::TXTLIBER);
  std::vector<std::string> lines = splitAt(free, '\n');
  // Splitting at the line feed leaves the carriage return of a CR LF pair at the end of each line,
  // so it is removed here. A line holding nothing else then counts as empty.
  for (std::string& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  // Lines past the ninth are dropped, and missing ones are set to NIL, which also clears what an
  // earlier receipt left in the variable.
  for (int i = 1; i <= 9; ++i) {
    const std::string name = "XR_LINIA" + std::to_string(i);
    const std::string line = i <= static_cast<int>(lines.size()) ? lines[i - 1] : "";
    // Each line is cut to 254 characters; the rest of a longer one is not carried into the next
    // variable.
    rt.setVar(name, line.empty() ? Value() : chr(line.substr(0, 254)));
  }

  const double val = num(tran, col::VAL), valdol = num(tran, col::VALDOL);
  Creditor supplier{"XR_CODFURN",  "XR_FURNIZOR",  "XR_TIPFURN",  "XR_DOCFURN",
                    "XR_DATAFURN", "XR_DATAFSCAD", "XR_CONTFURN", "XR_EXPLFURN"};
  // The supplier's due date is worked out even for a blank block, since the last argument is
  // false; customs and expenses differ in this.
  loadCreditor(rt, supplier, text(tran, col::TIPFURN), text(tran, col::FURNIZOR),
               text(tran, col::NRDOC), date(tran, col::DATADOC), date(tran, col::FDSCAD),
               text(tran, col::CONT), validating, false);
  // loadCreditor has just put the firm's own type in XR_TIPFURN. The partner type from the receipt
  // must replace it, so this line has to stay after that call.
  rt.setVar("XR_TIPFURN", chr(text(tran, col::TIPFURN)));
  // loadCreditor does not hand back the partner, so it is looked up again for the fiscal code.
  // Only firms have one; for other partner types the variable is empty.
  rt.setVar("XR_CODFISF",
            chr(findPartner(rt, text(tran, col::TIPFURN), text(tran, col::FURNIZOR)).fiscalCode));
  rt.setVar("XR_TVAIFURN", chr(text(tran, col::TVAIFURN)));
  rt.setVar("XR_TOTVAL", money(valdol));
  rt.setVar("XR_MONEDA", chr(text(tran, col::MONEDA)));
  // The rate is derived from the two totals of the receipt, so it can differ slightly from a
  // quoted rate because the totals are rounded.
  rt.setVar("XR_CURSSCH", Value::num(impliedRate(val, valdol), 16, 6));
  rt.setVar("XR_TOT", money(val));
  rt.setVar("XR_VALREV", money(num(tran, col::VALREV)));
  rt.setVar("XR_VALREV2", money(num(tran, col::VALREV2)));
  const double vat = num(tran, col::TVA);
  rt.setVar("XR_TOTTVA", money(vat));
  const std::string optva = text(tran, col::OPTVA);
  // An operation containing '3' makes the whole VAT non-deductible, one containing '7' half of it,
  // and others none. VAT of 190.50 gives 190.50, 95.25 or 0. When both digits occur, '3' wins
  // because it is tested first.
  const double nonDeductible = optva.find('3') != std::string::npos   ? vat
                               : optva.find('7') != std::string::npos ? roundDecimal(vat / 2, 2)
                                                                      : 0;
  rt.setVar("XR_TVANEDED", money(nonDeductible));

  Creditor customs{"XR_CODFVAMA", "XR_FURNVAMA",  "XR_TIPFVAMA", "XR_DOCVAMA",
                   "XR_DATAVAMA", "XR_DATAVSCAD", "XR_CONTVAMA", "XR_EXPLVAMA"};
  // The customs creditor is looked up as a firm. With a zero customs value and a blank block the
  // due date stays empty, so a receipt without customs shows no due date for it.
  loadCreditor(rt, customs, "F", text(tran, col::FURVAMA), text(tran, col::NRVAMA),
               date(tran, col::DATAVAMA), date(tran, col::VDSCAD), text(tran, col::CONTVAMA),
               validating, num(tran, col::VALVAMA) == 0);
  rt.setVar("XR_TOTVAMA", money(num(tran, col::VALVAMA)));
  rt.setVar("XR_TOTTXVAMA", money(num(tran, col::TXVAMA)));
  rt.setVar("XR_TOTTVAVAMA", money(num(tran, col::TVAVAMA)));
  rt.setVar("XR_TOTACZ", money(num(tran, col::ACC)));
  Creditor expenses{"XR_CODFCHELT", "XR_FURNCHELT", "XR_TIPFCHELT", "XR_DOCCHELT",
                    "XR_DATACHELT", "XR_DATACSCAD", "XR_CONTCHELT", "XR_EXPLCHELT"};
  // Expenses follow the customs rule: firm lookup, and an empty due date when the value is zero
  // and the block is blank.
  loadCreditor(rt, expenses, "F", text(tran, col::FURCHEL), text(tran, col::NRCHEL),
               date(tran, col::DATACHEL), date(tran, col::CDSCAD), text(tran, col::CONTCHEL),
               validating, num(tran, col::VALCHEL) == 0);
  rt.setVar("XR_TOTCHELT", money(num(tran, col::VALCHEL)));
  rt.setVar("XR_TOTTVACHELT", money(num(tran, col::TVACHEL)));

  // These totals and XR_1 to XR_9 start at zero for each receipt, so formulas can add to them
  // without a NIL test and nothing carries over from the previous one.
  rt.setVar("XR_TOTINR", money(0));
  rt.setVar("XR_TOTCONT", money(0));
  for (int i = 1; i <= 9; ++i) rt.setVar("XR_" + std::to_string(i), Value::num(0));
  rt.setVar("XR_UIT", chr(std::string(16, ' ')));
  rt.setVar("XR_ETTIP", chr(padRight(text(tran, col::ET_TIP), 2)));
  rt.setVar("XR_ETFAZA", chr("  "));
  rt.setVar("XR_ETSTARE", chr("  "));
  // Mass and value start from the figures stored on the receipt; loadLine then adds each line
  // whose tariff code is flagged.
  rt.setVar("XR_ETMASA", Value::num(num(tran, col::ETMASA), 16, 6));
  rt.setVar("XR_ETVLIV", money(num(tran, col::ETVLIV)));
  // loadLine only ever sets this to true, so after the lines it tells whether at least one of them
  // was flagged.
  rt.setVar("XR_EXRISCET", Value::logical(false));
}

// Needs loadHeader first. Each call adds a flagged line to the transport totals, so call it once
// per lot; a second call for the same lot would count it twice.
void loadLine(Runtime& rt, table::Table& lot, table::Table* item) {
  const std::string warehouseType = trimBlanks(text(lot, col::TIPGEST));
  // Overwrites the header's warehouse with the lot's for the length of the line. endHeader puts
  // the receipt's back.
  rt.setVar("XR_GEST", chr(text(lot, col::GEST)));
  rt.setVar("XR_CODM", chr(text(lot, col::CODMAT)));
  rt.setVar("XR_TIPM", chr(warehouseType));
  rt.setVar("XR_PROV", chr(text(lot, col::TIP)));
  rt.setVar("XR_CONTM", chr(text(lot, col::CONT)));
  rt.setVar("XR_METSTOC", chr(text(lot, col::METSTOC)));
  rt.setVar("XR_CODGR", chr(text(lot, col::GRUPA)));
  rt.setVar("XR_CENTLOT", chr(text(lot, col::CENTLOT)));
  rt.setVar("XR_CENT", chr(text(lot, col::CENTLOT)));
  const double quantity = num(lot, col::STOCI);
  rt.setVar("XR_CANTIT", Value::num(quantity, 14, 3));
  // The value uses the price as read from the lot: quantity 3 at 1.25 gives 3.75. PACHDOL keeps
  // four decimals in its unit variable, the others two, while line values have two throughout.
  for (const PriceField& f : kPrices) {
    const double unit = num(lot, f.field);
    rt.setVar(f.unitVar, Value::num(unit, 14, std::string_view(f.field) == col::PACHDOL ? 4 : 2));
    if (f.valueVar) rt.setVar(f.valueVar, money(quantity * unit));
  }
  bool risk = false;
  if (item) {
    rt.setVar("XR_DENUMM", chr(text(*item, col::DENUM)));
    rt.setVar("XR_DESCRM", chr(text(*item, col::DESCR)));
    rt.setVar("XR_CODGRN", chr(text(*item, col::GRUPA)));
    rt.setVar("XR_VAMAN", Value::num(num(*item, col::VAMA)));
    // The rate is taken at the receipt date that loadHeader stored, not at today's date.
    rt.setVar("XR_TVAN",
              Value::num(itemVatRate(rt, *item, warehouseType, rt.getVar("XR_DATAREC").date())));
    rt.setVar("XR_ACZN", Value::num(num(*item, col::ACZ)));
    const std::string unit = text(*item, col::UM);
    rt.setVar("XR_UM", chr(unit));
    // These blanks remain when the unit is not found, so XR_UMN keeps its width of three.
    std::string numeric = "   ";
    (void)lookUp(rt, "um", padRight(unit, 3),
                 [&](table::Table& u) { numeric = text(u, col::CODN); });
    rt.setVar("XR_UMN", chr(numeric));
    rt.setVar("XR_MASAN", Value::num(num(*item, col::MASAN), 13, 6));
    rt.setVar("XR_MASAB", Value::num(num(*item, col::MASAB), 13, 6));
    // Padded to 12 because the same text serves as the search key in u3. A 'D' in the FLAG of the
    // record found marks the line as a risk; no record leaves it unmarked.
    const std::string tariff = padRight(text(*item, col::NC), 12);
    rt.setVar("XR_NC", chr(tariff));
    (void)lookUp(rt, "u3", tariff,
                 [&](table::Table& u) { risk = text(u, "FLAG").find('D') != std::string::npos; });
  } else {
    // A missing item gets visible question marks and zero rates and masses, so nothing from the
    // previous line shows through.
    for (const char* n : {"XR_DENUMM", "XR_DESCRM", "XR_CODGRN", "XR_UM"}) rt.setVar(n, chr("???"));
    for (const char* n : {"XR_VAMAN", "XR_TVAN", "XR_ACZN", "XR_MASAN", "XR_MASAB"})
      rt.setVar(n, Value::num(0));
    rt.setVar("XR_UMN", chr("   "));
    rt.setVar("XR_NC", chr(std::string(12, ' ')));
  }
  rt.setVar("XR_RISCET", Value::logical(risk));
  rt.setVar("XR_DATAEXP", Value::date(date(lot, col::DATAEXP)));
  rt.setVar("XR_OBS", chr(text(lot, col::OBS)));
  // Must follow the price loop and the item branch, which set XR_VINR and XR_MASAB. With a mass of
  // 1.25 per unit, quantity 4 and 10 already in XR_ETMASA, the line adds 5 and leaves 15.
  if (risk) {
    rt.setVar("XR_EXRISCET", Value::logical(true));
    const double mass = roundDecimal(rt.getVar("XR_MASAB").num() * quantity, 6);
    rt.setVar("XR_ETMASA", Value::num(roundDecimal(rt.getVar("XR_ETMASA").num() + mass, 6), 16, 6));
    rt.setVar("XR_ETVLIV", money(rt.getVar("XR_ETVLIV").num() + rt.getVar("XR_VINR").num()));
  }
}

// Call after the last line, since loadLine leaves XR_GEST on that lot's warehouse.
void endHeader(Runtime& rt, table::Table& tran) {
  rt.setVar("XR_GEST", chr(text(tran, col::GEST)));
}

// Works from the selected area: on tran it loads the header alone, on lotm the lot's receipt and
// then the line. Any other selection, or a needed table that is not open, returns false before a
// variable is set.
bool loadForReport(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  const std::string alias = lowerAscii(trimBlanks(areas.alias(areas.current())));
  table::Table* tran = area(rt, "tran");
  if (alias == "tran" && tran) {
    loadHeader(rt, *tran, false);
    return true;
  }
  table::Table* lot = area(rt, "lotm");
  if (alias != "lotm" || !lot || !tran) return false;
  (void)tran->setOrder(1);
  (void)tran->seek(Value::chr(text(*lot, col::NRTRAN)), table::SeekMode::Exact);
  // If no receipt matches the lot, the position moves past the last record, so the header is not
  // filled from an unrelated receipt.
  if (!tran->found()) (void)tran->goTo(tran->lastRec() + 1);
  loadHeader(rt, *tran, false);
  table::Table* item = area(rt, "nomm");
  bool found = false;
  if (item) {
    (void)item->setOrder(1);
    // Both the seek's status and the match are checked; a failure of either passes null to
    // loadLine, which then writes its placeholders.
    found = item->seek(Value::chr(text(*lot, col::CODMAT)), table::SeekMode::Exact).ok() &&
            item->found();
  }
  loadLine(rt, *lot, found ? item : nullptr);
  return true;
}

}  // namespace qv::stock
