// The formula variables of an outgoing document. See invoice_loaders.h.
//
// Layer: invoicing.
#include "invoicing/invoice_loaders.h"

#include <optional>
#include <string>
#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::callWithRefs;
using rundata::date;
using rundata::has;
using rundata::num;
using rundata::text;

// ---- the names ----------------------------------------------------------------------
const char* const kHeaderNames[] = {
    "XF_APLICATIE", "XF_JRN",      "XF_NRFAC",    "XF_NRREGSP",    "XF_FACTVA",     "XF_STAREFAC",
    "XF_CODLISTA",  "XF_OPTVA",    "XF_DATAFAC",  "XF_TIPFAC",     "XF_NRREF",      "XF_NRCMD",
    "XF_CENTDOC",   "XF_DATASCAD", "XF_DELEGAT",  "XF_CODCLIENT",  "XF_TVAICLIENT", "XF_CLIENT",
    "XF_TIPCLIENT", "XF_CODPC",    "XF_LOCC",     "XF_ADR1C",      "XF_ADR2C",      "XF_JUDC",
    "XF_BANCAC",    "XF_CONTC",    "XF_CODFISC",  "XF_CODRCOC",    "XF_CONTCLIENT", "XF_CODJUDC",
    "XF_CODTARAC",  "XF_TARAC",    "XF_TOTFAC",   "XF_TOTFACT",    "XF_VALREV",     "XF_VALREV2",
    "XF_VALPRV",    "XF_TOTDEINC", "XF_INCCURS",  "XF_TOTFACVAL",  "XF_TOTVINZ",    "XF_TOTLIV",
    "XF_TOTLIVVAL", "XF_TOTCONT",  "XF_TOTTVA",   "XF_TOTACZ",     "XF_TOTICM",     "XF_TOTACC",
    "XF_MONEDA",    "XF_CURSSCH",  "XF_TOTRABAT", "XF_EXPLICATII", "XF_LINIA1",     "XF_LINIA2",
    "XF_LINIA3",    "XF_LINIA4",   "XF_LINIA5",   "XF_LINIA6",     "XF_LINIA7",     "XF_LINIA8",
    "XF_LINIA9",    "XF_IDINC",    "XF_IDDES",    "XF_EFTIP",      "XF_EFSTARE",    "XF_UIT",
    "XF_ETFAZA",    "XF_ETSTARE",  "XF_ETTIP",    "XF_EXRISCEF",   "XF_EXRISCET",   "XF_ETVLIV",
    "XF_ETMASA"};

// Names only; loadInvoiceRow fills them. It also updates four names of the header list,
// XF_EXRISCEF, XF_EXRISCET, XF_ETVLIV and XF_ETMASA, which gather results over the rows.
const char* const kRowNames[] = {
    "XF_CODM",     "XF_DESCRM",   "XF_DENUMM",   "XF_OBS1",     "XF_OBS2",      "XF_OBS3",
    "XF_TIPM",     "XF_PROV",     "XF_GEST",     "XF_NRREC",    "XF_CENT",      "XF_CENTLOT",
    "XF_CODGR",    "XF_DATAREC",  "XF_CENTSTOC", "XF_CONTM",    "XF_METSTOC",   "XF_DENUMGR",
    "XF_CONTV",    "XF_UM",       "XF_UMN",      "XF_MASAN",    "XF_MASAB",     "XF_NC",
    "XF_RISCEF",   "XF_RISCET",   "XF_CPV",      "XF_CANTIT",   "XF_PUCMPVAL",  "XF_MONEDACMP",
    "XF_CURSCMP",  "XF_CURSACT",  "XF_PUINIT",   "XF_PUCONT",   "XF_PULIV",     "XF_PULIVVAL",
    "XF_PUVINZ",   "XF_PUCMP",    "XF_PUINR",    "XF_PULIVCAT", "XF_PUVINZCAT", "XF_PUCONTL",
    "XF_ADCOMV",   "XF_TVAN",     "XF_TIPTVA",   "XF_TVA",      "XF_ACZ",       "XF_ICM",
    "XF_ACC",      "XF_VCMPVAL",  "XF_VINIT",    "XF_VCMP",     "XF_VINR",      "XF_VLIVCAT",
    "XF_VVINZCAT", "XF_VCONTL",   "XF_VCONT",    "XF_VLIV",     "XF_VLIVVAL",   "XF_VVINZ",
    "XF_VRABAT",   "XF_VBAZATVA", "XF_VTVA",     "XF_VICM",     "XF_VACZ",      "XF_VACC",
    "XF_RABAT",    "XF_CODGRN",   "XF_VAMAN",    "XF_ICMN",     "XF_ACCN",      "XF_VCIST"};

// The run's mode (validation, print).
struct InvoiceRun {
  // A blank means no mode was set; 'V' is the value loadInvoiceHeader tests for.
  char mode = ' ';
};

Value chr(const std::string& s) {
  return Value::chr(s);
}
Value money(double v) {
  return Value::num(roundDecimal(v, 2), 14, 2);
}
double r2(double v) {
  return roundDecimal(v, 2);
}
bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}

using rundata::lookUp;

// The first line of width 40 of a text, broken at a blank or one of
// ".,:;-" when the text is longer, right-trimmed.
std::string firstLine40(const std::string& s) {
  if (s.size() <= 40) return rtrimBlanks(s);
  std::size_t cut = 40;
  // Searches backwards from the 40th character and keeps the break character itself. With the last
  // blank at position 38 the first 38 characters are taken and the blank is then trimmed; with no
  // break at all the text is cut hard at 40.
  for (std::size_t i = 40; i > 0; --i) {
    const char c = s[i - 1];
    if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '-') {
      cut = i;
      break;
    }
  }
  return rtrimBlanks(s.substr(0, cut));
}

Date dueDate(Runtime& rt, table::Table& fac) {
  Date due = date(fac, col::DSCAD);
  const Date day = date(fac, col::DATAFAC);
  // A due date stored on the document wins. Without a document date there is nothing to count
  // from, so the empty due date is returned.
  if (!due.empty() || day.empty()) return due;
  // COFCT(code, x, decimals, @message): silent when the constant is missing.
  std::vector<Value> c = {Value::chr("SCADENTA-C"), Value(), Value(), Value::chr("")};
  std::optional<Value> days = callWithRefs(rt, "COFCT", c);
  due = day;
  // A missing or non-numeric constant leaves the due date equal to the document date. With a
  // constant of 30, a document of 5 March 2024 falls due on 4 April 2024; a fraction of a day is
  // dropped.
  if (days && days->isNum()) due.day += static_cast<std::int32_t>(days->num());
  return due;
}

// Fills the partner variables through one VF_PART call whose results come back in the argument
// vector, then completes them from loc and tari. The positions in the vector follow the parameter
// list below, so the numbers passed to slot must change together with it.
void loadPartner(Runtime& rt, table::Table& fac, bool validating) {
  const std::string kind = text(fac, col::TIPBENEF), code = text(fac, col::CODBENEF);
  // VF_PART(code, @name, @counter, @kind, @postal, @locality, @adr1, @adr2,
  //         @county, @bank, @account, @fiscal, @register, @contdb, @contcr)
  std::vector<Value> a(15);
  a[0] = chr(kind + code);
  a[3] = chr(std::string(11, ' '));
  a[8] = chr(std::string(15, ' '));
  std::optional<Value> ok = callWithRefs(rt, "VF_PART", a);
  const bool found = ok && ok->isLogical() && ok->logical();
  // Takes a returned text as it is, without padding or cutting; only a result that is not text is
  // replaced by blanks of the given width.
  auto slot = [&](int i, std::size_t width) {
    return a[i].isText() ? a[i].str() : std::string(width, ' ');
  };
  rt.setVar("XF_CLIENT", found ? a[1] : chr(std::string(30, ' ')));
  rt.setVar("XF_TIPCLIENT", chr(slot(3, 11)));
  rt.setVar("XF_CODPC", chr(slot(4, 7)));
  rt.setVar("XF_LOCC", chr(slot(5, 20)));
  rt.setVar("XF_ADR1C", chr(slot(6, 40)));
  rt.setVar("XF_ADR2C", chr(slot(7, 40)));
  rt.setVar("XF_JUDC", chr(slot(8, 15)));
  rt.setVar("XF_BANCAC", chr(slot(9, 35)));
  rt.setVar("XF_CONTC", chr(slot(10, 20)));
  rt.setVar("XF_CODFISC", chr(slot(11, 15)));
  rt.setVar("XF_CODRCOC", chr(slot(12, 15)));
  const std::string receivable = slot(13, 11);
  // While validating, the account comes from the partner's data; in other modes, or when the
  // partner is not found, it is the account already stored on the document.
  rt.setVar("XF_CONTCLIENT", chr(validating && found ? receivable : text(fac, col::CONT)));
  // The county and country of a firm's locality.
  std::string county = "  ", country = "   ", countryName(30, ' ');
  // Other partner kinds, and firms that were not found, keep blank county and country variables.
  if (found && trimBlanks(kind) == "F") {
    const std::string locality = slot(5, 20);
    (void)lookUp(rt, "loc", locality, [&](table::Table& l) {
      // Must run before the tari lookup, which uses the country code found here as its key.
      county = text(l, col::JUD);
      country = text(l, col::TARA);
    });
    (void)lookUp(rt, "tari", country, [&](table::Table& t) { countryName = text(t, col::DENUM); });
  }
  rt.setVar("XF_CODJUDC", chr(county));
  rt.setVar("XF_CODTARAC", chr(country));
  rt.setVar("XF_TARAC", chr(countryName));
  const std::string name = a[1].isText() ? a[1].str() : std::string();
  // Registration number and partner name, joined by a blank and cut to one line of at most 40
  // characters.
  rt.setVar("XF_EXPLICATII",
            chr(firstLine40(trimBlanks(text(fac, col::NRRS)) + " " + trimBlanks(name))));
}

void loadFreeText(Runtime& rt, table::Table& fac) {
  const std::string free = text(fac, col::TXTLIB);
  // Splits the free text into lines of width 254 and loads the first nine; further lines are not
  // loaded.
  for (int i = 1; i <= 9; ++i) {
    std::string line;
    if (std::optional<Value> l = callByName(
            rt, "MEMOLINE", {chr(free), Value::num(254), Value::num(static_cast<double>(i))});
        l && l->isText())
      line = rtrimBlanks(l->str());
    // A blank or missing line becomes an empty Value, not an empty text, so a formula can tell it
    // from a line with content. Setting all nine also clears what an earlier document left.
    rt.setVar("XF_LINIA" + std::to_string(i), line.empty() ? Value() : chr(line));
  }
}

}  // namespace

char invoiceRunMode(Runtime& rt) {
  // Looks the mode up without creating it, so a run that never set one reads as blank.
  const InvoiceRun* r = rt.findExt<InvoiceRun>();
  return r ? r->mode : ' ';
}

// Has to be called before loadInvoiceHeader, which reads the mode once at its start to choose the
// partner's account.
void setInvoiceRunMode(Runtime& rt, char mode) {
  rt.ext<InvoiceRun>().mode = mode;
}

// Declares both lists without values. The loaders fill only one name of each VAT or non-VAT pair,
// such as XF_TOTTVA or XF_TOTICM, so the other stays as it was declared or last set.
void declareInvoiceVars(Runtime& rt) {
  for (const char* n : kHeaderNames) rt.declarePrivate(n);
  for (const char* n : kRowNames) rt.declarePrivate(n);
}

// Loads the document on the current fac record. It must run before the rows of that document,
// because loadInvoiceRow reads XF_FACTVA and XF_DATAFAC from here and adds to the transport totals
// started here.
void loadInvoiceHeader(Runtime& rt, table::Table& fac) {
  const bool validating = invoiceRunMode(rt) == 'V';
  rt.setVar("XF_APLICATIE", chr(rundata::applicationIdentity(rt)));
  static const struct {
    const char *var, *field;
  } kTexts[] = {
      {"XF_JRN", "NRJUR"},       {"XF_NRFAC", "NRFAC"},        {"XF_NRREGSP", "NRRS"},
      {"XF_STAREFAC", "STARE"},  {"XF_CODLISTA", "CODL"},      {"XF_OPTVA", "OPTVA"},
      {"XF_TIPFAC", "TIP"},      {"XF_NRREF", "NRSEC"},        {"XF_NRCMD", "NRCMD"},
      {"XF_CENTDOC", "CENTDOC"}, {"XF_CODCLIENT", "CODBENEF"}, {"XF_TVAICLIENT", "TVAIBENEF"},
      {"XF_MONEDA", "MONEDA"},   {"XF_IDINC", "ID_INC"},       {"XF_IDDES", "ID_DES"},
      {"XF_EFTIP", "EF_TIP"},    {"XF_EFSTARE", "EF_STA"},     {"XF_ETTIP", "ET_TIP"}};
  for (const auto& t : kTexts) rt.setVar(t.var, chr(text(fac, t.field)));
  // A table without the FACTVA column is treated as a document without VAT. This flag decides
  // below, and again for the rows, which names receive the tax amounts.
  const bool vatDoc = has(fac, col::FACTVA) && fac.get(fac.fieldPos(col::FACTVA)).logical();
  rt.setVar("XF_FACTVA", Value::logical(vatDoc));
  rt.setVar("XF_DATAFAC", Value::date(date(fac, col::DATAFAC)));
  rt.setVar("XF_DATASCAD", Value::date(dueDate(rt, fac)));
  rt.setVar("XF_DELEGAT", chr(has(fac, col::DELEG) ? text(fac, col::DELEG) : std::string()));
  loadPartner(rt, fac, validating);

  const double total = num(fac, col::VALINC);
  rt.setVar("XF_TOTFAC", money(total));
  rt.setVar("XF_TOTFACT", money(total));
  rt.setVar("XF_VALREV", money(num(fac, col::VALREV)));
  rt.setVar("XF_VALREV2", money(num(fac, col::VALREV2)));
  rt.setVar("XF_VALPRV", money(num(fac, col::VALPRV2)));
  const std::string state = text(fac, col::STARE);
  // Only a final or proforma document whose CODL contains "F" has an amount to collect. State "V
  // " with an "F" gives the full total; state "C  " gives 0.
  const bool payable =
      (contains(state, 'V') || contains(state, 'P')) && contains(text(fac, col::CODL), 'F');
  rt.setVar("XF_TOTDEINC", money(payable ? total : 0));
  rt.setVar("XF_INCCURS", money(has(fac, col::INCCURS) ? num(fac, col::INCCURS) : 0));
  rt.setVar("XF_TOTFACVAL", money(num(fac, col::DOLINC)));
  rt.setVar("XF_TOTVINZ", money(num(fac, col::VALVIN)));
  rt.setVar("XF_TOTLIV", money(num(fac, col::VALLIV)));
  rt.setVar("XF_TOTLIVVAL", money(num(fac, col::DOLLIV)));
  rt.setVar("XF_TOTCONT", money(num(fac, col::VALINR)));
  // The same column serves both kinds of document: VALICM goes to XF_TOTTVA with VAT and to
  // XF_TOTICM without, and VALACC is split likewise between XF_TOTACZ and XF_TOTACC.
  rt.setVar(vatDoc ? "XF_TOTTVA" : "XF_TOTICM", money(num(fac, col::VALICM)));
  rt.setVar(vatDoc ? "XF_TOTACZ" : "XF_TOTACC", money(num(fac, col::VALACC)));
  rt.setVar("XF_CURSSCH", Value::num(num(fac, col::CURS), 9, 6));
  // The total discount is the sale value less the delivery value, so 200 against 180 gives 20.
  rt.setVar("XF_TOTRABAT", money(num(fac, col::VALVIN) - num(fac, col::VALLIV)));
  loadFreeText(rt, fac);
  // The e-transport row of the document in c5.
  std::string uit(16, ' '), phase = "  ", status = "  ";
  (void)lookUp(rt, "c5", text(fac, col::TIP) + text(fac, col::NRFAC), [&](table::Table& c) {
    uit = text(c, "SC5C21");
    phase = text(c, "SC5B22");
    status = text(c, "SC5B23");
  });
  // Without a matching c5 row these hold blanks of 16, 2 and 2 characters, so nothing from an
  // earlier document remains.
  rt.setVar("XF_UIT", chr(uit));
  rt.setVar("XF_ETFAZA", chr(phase));
  rt.setVar("XF_ETSTARE", chr(status));
  // Reset for each document, since the rows only ever switch these flags on.
  rt.setVar("XF_EXRISCEF", Value::logical(false));
  rt.setVar("XF_EXRISCET", Value::logical(false));
  // The stored transport value and mass are the starting point; loadInvoiceRow adds to both for
  // rows whose tariff code is marked in SU3A12.
  rt.setVar("XF_ETVLIV", money(num(fac, col::ETVLIV)));
  rt.setVar("XF_ETMASA", Value::num(num(fac, col::ETMASA), 16, 6));
}

// Loads the row on the current facr record. With found false, the lot, item, unit, group and
// tariff lookups are skipped and their variables get defaults, while the row's own quantity,
// prices and values are still loaded.
void loadInvoiceRow(Runtime& rt, table::Table& facr, bool found) {
  const bool vatDoc = rt.getVar("XF_FACTVA").isLogical() && rt.getVar("XF_FACTVA").logical();
  const std::string code = text(facr, col::CODMAT), gest = text(facr, col::GEST);
  const std::string nrtran = text(facr, col::NRTRAN);
  rt.setVar("XF_CODM", chr(code));
  rt.setVar("XF_DESCRM", chr(trimBlanks(text(facr, col::DESCR))));
  for (const char* f : {col::OBS1, col::OBS2, col::OBS3})
    if (has(facr, f)) rt.setVar(std::string("XF_") + f, chr(text(facr, f)));
  rt.setVar("XF_GEST", chr(gest));
  rt.setVar("XF_NRREC", chr(nrtran));
  rt.setVar("XF_CENT", chr(text(facr, col::CENT)));
  rt.setVar("XF_CENTLOT", chr(text(facr, col::CENTLOT)));
  rt.setVar("XF_CODGR", chr(text(facr, col::GRUPA)));
  // Stays an empty date when the receipt has no row in tran.
  Date received;
  (void)lookUp(rt, "tran", nrtran, [&](table::Table& t) { received = date(t, col::DATAINT); });
  rt.setVar("XF_DATAREC", Value::date(received));

  // The lot.
  std::string tipm = " ", prov = " ", centStock, contm = "???", method(4, ' '), lotCurrency;
  // These lot prices stay 0 when the lot is not read, and the values multiplied from them further
  // down are then 0 too.
  double pachdol = 0, pach = 0, pinr = 0, pliv = 0, pvin = 0, pcont = 0;
  if (found)
    (void)lookUp(rt, "lotm", nrtran + code + gest, [&](table::Table& l) {
      tipm = rtrimBlanks(text(l, col::TIPGEST));
      prov = text(l, col::TIP);
      centStock = text(l, col::CENTLOT);
      contm = text(l, col::CONT);
      method = text(l, col::METSTOC);
      lotCurrency = text(l, col::MONEDA);
      pachdol = num(l, col::PACHDOL), pach = num(l, col::PACH), pinr = num(l, col::PINR);
      pliv = num(l, col::PLIV), pvin = num(l, col::PVIN), pcont = num(l, col::PCONT);
    });
  rt.setVar("XF_TIPM", chr(tipm));
  rt.setVar("XF_PROV", chr(prov));
  rt.setVar("XF_CENTSTOC", chr(centStock));
  rt.setVar("XF_CONTM", chr(contm));
  rt.setVar("XF_METSTOC", chr(method));
  rt.setVar("XF_PUCMPVAL", Value::num(pachdol, 14, 4));
  rt.setVar("XF_MONEDACMP", chr(lotCurrency));
  // The purchase rate is derived from the lot's two prices, not read: 450 against 100 in currency
  // gives 4.5. A lot without a currency price gets 0, which also avoids the division by zero.
  rt.setVar("XF_CURSCMP", Value::num(pachdol == 0 ? 0 : roundDecimal(pach / pachdol, 6), 16, 6));
  double actual = 0;
  // The rate is asked for the lot's currency on the document's date, not for the document's own
  // currency. A lot with no currency, or an answer that is not a number, leaves 0.
  if (!trimBlanks(lotCurrency).empty())
    if (std::optional<Value> r =
            callByName(rt, "H_GETBNRCURS", {rt.getVar("XF_DATAFAC"), chr(lotCurrency)});
        r && r->isNum())
      actual = r->num();
  rt.setVar("XF_CURSACT", Value::num(actual, 12, 6));

  // The item, its group and unit.
  std::string name = "???", unit = " ", unitCode = " ", tariff(12, ' '), cpv(12, ' ');
  std::string itemGroup(6, ' ');
  double massN = 0, massB = 0, duty = 0, icmN = 0, accN = 0;
  if (found)
    (void)lookUp(rt, "nomm", code, [&](table::Table& n) {
      name = text(n, col::DENUM);
      unit = text(n, col::UM);
      massN = num(n, col::MASAN), massB = num(n, col::MASAB);
      // The tariff code is taken only while u3 is open; otherwise it stays blank, and the risk
      // lookup further down is skipped with it.
      if (area(rt, "u3")) tariff = padRight(text(n, col::NC), 12);
      // Tables without the CPV column keep the 12 blanks set above.
      cpv = has(n, col::CPV) ? text(n, col::CPV) : cpv;
      itemGroup = text(n, col::GRUPA);
      duty = num(n, col::VAMA), icmN = num(n, col::ICM), accN = num(n, col::ACC);
    });
  // Follows the item lookup because the unit just read is the key, padded to three characters.
  if (found)
    (void)lookUp(rt, "um", padRight(unit, 3),
                 [&](table::Table& u) { unitCode = text(u, col::CODN); });
  std::string groupName(30, ' '), salesAccount(11, ' ');
  // Uses the group written on the row. The item's own current group goes separately to XF_CODGRN,
  // so the two can differ.
  if (found)
    (void)lookUp(rt, "grm", text(facr, col::GRUPA), [&](table::Table& g) {
      groupName = text(g, col::DENUM);
      salesAccount = text(g, col::CONTV);
    });
  rt.setVar("XF_DENUMM", chr(name));
  rt.setVar("XF_DENUMGR", chr(groupName));
  rt.setVar("XF_CONTV", chr(salesAccount));
  rt.setVar("XF_UM", chr(unit));
  rt.setVar("XF_UMN", chr(unitCode));
  rt.setVar("XF_MASAN", Value::num(massN, 13, 6));
  rt.setVar("XF_MASAB", Value::num(massB, 13, 6));
  rt.setVar("XF_NC", chr(tariff));
  bool riskEf = false, riskEt = false;
  if (found && !trimBlanks(tariff).empty())
    (void)lookUp(rt, "u3", tariff, [&](table::Table& u) {
      // Two separate marks of the tariff code: SU3A11 sets XF_RISCEF and SU3A12 sets XF_RISCET.
      // Only the second affects the transport totals.
      riskEf = trimBlanks(text(u, "SU3A11")) == "D";
      riskEt = trimBlanks(text(u, "SU3A12")) == "D";
    });
  rt.setVar("XF_RISCEF", Value::logical(riskEf));
  rt.setVar("XF_RISCET", Value::logical(riskEt));
  // The document's flag is set but never cleared here, so one marked row is enough and a later
  // unmarked row does not undo it.
  if (riskEf) rt.setVar("XF_EXRISCEF", Value::logical(true));
  if (riskEt) rt.setVar("XF_EXRISCET", Value::logical(true));
  rt.setVar("XF_CPV", chr(cpv));
  rt.setVar("XF_CODGRN", chr(itemGroup));
  rt.setVar("XF_VAMAN", Value::num(duty));
  rt.setVar("XF_ICMN", Value::num(icmN));
  rt.setVar("XF_ACCN", Value::num(accN));

  // Prices and values.
  const double q = num(facr, col::CANT);
  // These are the prices written on the row; pach, pinr, pliv, pvin and pcont above are the lot's.
  // The variables keep the two sets apart, as in XF_PULIV for the row and XF_PULIVCAT for the lot.
  const double puini = num(facr, col::PUINI), pucont = num(facr, col::PUCONT);
  const double puliv = num(facr, col::PULIV), pudol = num(facr, col::PUDOL),
               puvin = num(facr, col::PUVIN);
  rt.setVar("XF_CANTIT", Value::num(q, 12, 3));
  rt.setVar("XF_PUINIT", money(puini));
  rt.setVar("XF_PUCONT", money(pucont));
  rt.setVar("XF_PULIV", money(puliv));
  rt.setVar("XF_PULIVVAL", Value::num(pudol, 14, 4));
  rt.setVar("XF_PUVINZ", money(puvin));
  rt.setVar("XF_PUCMP", money(pach));
  rt.setVar("XF_PUINR", money(pinr));
  rt.setVar("XF_PULIVCAT", money(pliv));
  rt.setVar("XF_PUVINZCAT", money(pvin));
  rt.setVar("XF_PUCONTL", money(pcont));
  // Markup of the sale price over the purchase price, in percent: 80 and 100 give 25.
  rt.setVar("XF_ADCOMV", money(h_Div((puvin - puini) * 100, puini, 2)));
  rt.setVar("XF_TVAN", Value::num(num(facr, col::TVAN)));
  rt.setVar("XF_TIPTVA", chr(text(facr, col::TVAPOZ)));
  const double rate = num(facr, col::ICM), excise = num(facr, col::ACC);
  // One column holds the tax rate and another the excise for both kinds of document; only the
  // names they are published under differ.
  rt.setVar(vatDoc ? "XF_TVA" : "XF_ICM", Value::num(rate));
  rt.setVar(vatDoc ? "XF_ACZ" : "XF_ACC", Value::num(excise));
  // Rounded to two decimals before further use, so that discount and tax start from the amounts
  // shown. A quantity of 0.125 at 9.99 gives 1.24875, kept as 1.25.
  const double vinit = r2(q * puini), vliv = r2(q * puliv), vvinz = r2(q * puvin);
  rt.setVar("XF_VCMPVAL", money(q * pachdol));
  rt.setVar("XF_VINIT", money(vinit));
  rt.setVar("XF_VCMP", money(q * pach));
  rt.setVar("XF_VINR", money(q * pinr));
  rt.setVar("XF_VLIVCAT", money(q * pliv));
  rt.setVar("XF_VVINZCAT", money(q * pvin));
  rt.setVar("XF_VCONTL", money(q * pcont));
  rt.setVar("XF_VCONT", money(q * pucont));
  rt.setVar("XF_VLIV", money(vliv));
  rt.setVar("XF_VLIVVAL", money(q * pudol));
  rt.setVar("XF_VVINZ", money(vvinz));
  // With 2 units delivered at 90 and sold at 100, the values are 180 and 200, the discount is 20
  // and XF_RABAT below becomes 10 percent of the sale value.
  const double discount = r2(vvinz - vliv);
  rt.setVar("XF_VRABAT", money(discount));
  if (vatDoc) {
    // Base and VAT are taken as stored on the row, not recomputed from price and rate, so they
    // agree with what the row holds.
    rt.setVar("XF_VBAZATVA", money(num(facr, col::VBAZA)));
    rt.setVar("XF_VTVA", money(num(facr, col::VTVA)));
    // The excise is extracted from a delivery value that already contains it: 110 at 10 percent
    // gives 110 * 10 / 110 = 10.
    rt.setVar("XF_VACZ", money(h_Div(vliv * excise, 100 + excise)));
  } else {
    // Here tax and excise are computed on top of the purchase value: 100 at 10 percent gives 10.
    rt.setVar("XF_VICM", money(vinit * rate / 100));
    rt.setVar("XF_VACC", money(vinit * excise / 100));
  }
  rt.setVar("XF_RABAT", money(h_Div(discount * 100, vvinz)));
  rt.setVar("XF_VCIST", Value::num(0, 14, 2));
  // A running total over the document's marked rows, so loading the same row twice without
  // reloading the header counts it twice.
  if (riskEt) {
    // Uses the gross mass per unit: 2.5 for 4 units adds 10, so a total of 12 becomes 22.
    const double mass = roundDecimal(massB * q, 6);
    const Value had = rt.getVar("XF_ETMASA"), liv = rt.getVar("XF_ETVLIV");
    rt.setVar("XF_ETMASA",
              Value::num(roundDecimal((had.isNum() ? had.num() : 0) + mass, 6), 16, 6));
    // Adds the delivery value already rounded, so the total is the sum of the XF_VLIV amounts of
    // the marked rows on top of the starting value.
    rt.setVar("XF_ETVLIV", money((liv.isNum() ? liv.num() : 0) + vliv));
  }
}

void endInvoice(Runtime&) {}

// Registers the steps of one document for scripts: FAC_INCEPUT once on its fac record, FAC_RIND
// for each facr record, then FAC_SFIRSIT. The first two answer .F. and load nothing when their
// table is not open.
void registerInvoiceLoaders(Registry& reg) {
  reg.addCallable("FAC_INCEPUT", [](Runtime& rt, Args&) {
    table::Table* fac = area(rt, "fac");
    if (!fac) return Value::logical(false);
    loadInvoiceHeader(rt, *fac);
    return Value::logical(true);
  });
  reg.addCallable("FAC_RIND", [](Runtime& rt, Args& a) {
    table::Table* facr = area(rt, "facr");
    if (!facr) return Value::logical(false);
    // An omitted or non-logical argument means found; only an explicit .F. loads the row without
    // its lookups.
    loadInvoiceRow(rt, *facr, !a[0].isLogical() || a[0].logical());
    return Value::logical(true);
  });
  reg.addCallable("FAC_SFIRSIT", [](Runtime& rt, Args&) {
    endInvoice(rt);
    return Value::logical(true);
  });
}

}  // namespace qv::invoicing
