// The cash register's import from a package. See row_import.h.
//
// Layer: cash.
#include "cash/row_import.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "cash/row_arithmetic.h"
#include "cash/row_buffer.h"
#include "cash/row_form.h"
#include "cash/sheet_numbers.h"
#include "cash/sheet_rows.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/validation_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_values.h"

namespace qv::cash {
namespace {

namespace pk = packages;
using rundata::area;
using rundata::date;
using rundata::lookUp;
using rundata::num;
using rundata::text;

// Handed to the importer as its locked tables: rows are appended to inc, while a collection reads
// its open amount from fac and a payment reads it from tran.
const std::vector<std::string> kLocked = {"inc", "fac", "tran"};
const std::vector<std::string> kShared = {"tjur", "tdoc", "dict", "cont", "firm",
                                          "loc",  "tari", "per",  "jud",  "csch"};
const std::vector<std::string> kFields = {
    "JRN_COD",  "JRN_NR",      "JRNDATA", "DOC_TIP",     "DOC_NR",      "DOC_MODEL",
    "DOC_DATA", "TIPFACT",     "NRFAC",   "DOC_OBS1FAC", "DOC_OBS2FAC", "PART_TIP",
    "PART_COD", "DOC_OBSPART", "DOC_VAL", "DOC_MONEDA",  "DOC_VALV",    "CODPREL"};

constexpr char kOtherCurrency[] = "Moneda facturii # moneda jurnalului !";

// An empty date gives an empty text, so an explanation built from it ends in its dash. 10 March
// 2024 gives "10.03.2024", ten characters, which the buffer holds with its end mark.
std::string dayText(Date d) {
  if (d.empty()) return "";
  char b[16];
  std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.dayOfMonth(), d.month(), d.year());
  return b;
}

// Padding first and cutting after gives exactly the width asked for: "0002" at 7 becomes "0002"
// and three blanks, and a longer text loses its tail without a message.
Value chr(const std::string& s, std::size_t width) {
  return Value::chr(padRight(s, width).substr(0, width));
}

// Whether the journal has a live row.
bool hasRows(Runtime& rt, const std::string& journal) {
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  if (!inc) return false;
  // The soft seek may land on a deleted row or on a later journal, so the walk steps over deleted
  // rows and stops at the first row of another journal. The journal must come padded to its field,
  // since whole fields are compared.
  for ((void)inc->seek(Value::chr(journal), table::SeekMode::Soft); !inc->eof();
       (void)inc->skip(1)) {
    if (text(*inc, col::NRJUR) != journal) return false;
    if (!inc->deleted()) return true;
  }
  return false;
}

// What the settled document gives the row.
struct Settled {
  // The currency is kept trimmed because settle() compares it with a trimmed one; the other texts
  // are padded or cut to their fields when they go into the buffer.
  std::string kind, partner, explanation, account, currency;
  double openCurrency = 0;
};

// A collection's invoice of "MVF  ".
std::string invoice(Runtime& rt, const std::string& number, Settled* s) {
  entity::TableScope scope(rt, "fac", 5);
  table::Table* t = scope.table();
  // The key is the document type at its full width of five followed by the number. A deleted
  // invoice counts as missing, even though the seek can find it.
  if (!t || !t->seek(Value::chr("MVF  " + number), table::SeekMode::Exact).ok() || !t->found() ||
      t->deleted())
    return "Factura inexistenta " + trimBlanks(number) + " !";
  s->kind = text(*t, col::TIPBENEF);
  s->partner = text(*t, col::CODBENEF);
  // Number and date make the text, for example "ABC000000000007-10.03.2024".
  s->explanation = rtrimBlanks(text(*t, col::NRRS)) + "-" + dayText(date(*t, col::DATAFAC));
  s->account = text(*t, col::CONT);
  s->currency = trimBlanks(text(*t, col::MONEDA));
  // What is still open is the invoiced currency amount less the paid one, rounded to two decimals
  // so that the subtraction leaves no stray fraction.
  s->openCurrency = roundDecimal(num(*t, col::DOLINC) - num(*t, col::DOLPLA), 2);
  return "";
}

// A payment's reception part "F", "V" or "C": the supplier's, or the
// customs' or expenses' creditor with its own account (lei only).
std::string reception(Runtime& rt, const std::string& number, const std::string& part, Settled* s) {
  entity::TableScope scope(rt, "tran", 1);
  table::Table* t = scope.table();
  if (!t || !t->seek(Value::chr(number), table::SeekMode::Exact).ok() || !t->found() ||
      t->deleted())
    return "Receptie inexistenta: " + trimBlanks(number) + " !";
  // Read before the parts separate, because settle() compares the currency whichever part is paid.
  s->currency = trimBlanks(text(*t, col::MONEDA));
  s->openCurrency = roundDecimal(num(*t, col::VALDOL) - num(*t, col::PLADOL), 2);
  if (part == "V" || part == "C") {
    const bool customs = part == "V";
    s->kind = "F";
    s->partner = text(*t, customs ? col::FURVAMA : col::FURCHEL);
    // A reception without a customs or expenses creditor has nobody to pay for that part, so the
    // row is refused before its explanation and account are read.
    if (isBlank(s->partner)) return "Factura nu poate fi platita !";
    s->explanation = rtrimBlanks(text(*t, customs ? col::NRVAMA : col::NRCHEL)) + "-" +
                     dayText(date(*t, customs ? col::DATAVAMA : col::DATACHEL));
    s->account = text(*t, customs ? col::CONTVAMA : col::CONTCHEL);
    return "";
  }
  s->kind = text(*t, col::TIPFURN);
  s->partner = text(*t, col::FURNIZOR);
  s->explanation = rtrimBlanks(text(*t, col::NRDOC)) + "-" + dayText(date(*t, col::DATADOC));
  s->account = text(*t, col::CONT);
  return "";
}

// The settled document named by the row, into the buffer.
std::string settle(Runtime& rt, const std::string& number, std::string part) {
  // A row that settles nothing is valid: the buffer stays as it is and no refusal is returned.
  if (isBlank(number)) return "";
  Settled s;
  if (incvar::collection(rt)) {
    if (std::string why = invoice(rt, number, &s); !why.empty()) return why;
  } else {
    // An empty letter is made a blank first, since the search below would find an empty text too
    // and the later change of " " to "F" would miss it.
    if (part.empty()) part = " ";
    if (std::string("FVC ").find(part) == std::string::npos)
      return "Tip factura diferita de \"F\",\"V\",\"C\" sau \" \" !";
    // The form's own rule on the letter also applies; a customs part "V" in a currency journal is
    // refused here. It sees the blank as given, before that becomes "F".
    if (std::string why = partLetterError(rt, part); !why.empty()) return why;
    if (part == " ") part = "F";
    if (std::string why = reception(rt, number, part, &s); !why.empty()) return why;
    incvar::set(rt, col::TIPFACT, Value::chr(part));
  }
  // The comparison is made for a row in foreign currency; a lei row goes on whatever currency its
  // document has.
  if (incvar::foreign(rt) && trimBlanks(incvar::text(rt, col::MONEDA)) != s.currency)
    return kOtherCurrency;
  incvar::set(rt, col::OBS1FAC, chr(s.explanation, 40));
  incvar::set(rt, col::TIPPART, chr(s.kind, 1));
  // The kind is put in the buffer before the check, which is passed just the partner's code. A
  // refusal leaves the buffer partly filled, so the caller must give up the row.
  if (std::string why = partnerError(rt, padRight(s.partner, 7)); !why.empty()) return why;
  incvar::set(rt, col::PARTENER, chr(s.partner, 7));
  incvar::set(rt, col::CONTCR, chr(s.account, 11));
  incvar::setAmount(rt, "DEVAL", s.openCurrency);
  return "";
}

// The number's check: a multi-row number new for the type, else the cash
// collections' rule.
bool numberFree(Runtime& rt, table::Table& inc, const std::string& type,
                const std::string& number) {
  const Value multi = rt.getVar("PAC_INCMULT");
  // A variable that is missing or not logical counts as false. Three characters are the least that
  // "/" and two digits take, so "100/03" goes this way and "100" goes to the other rule.
  if (number.size() >= 3 && subRowBase(number) && multi.isLogical() && multi.logical()) {
    entity::TableScope scope(rt, "inc", 2);
    // Type and number are compared at full width, 5 + 20 characters, so that "100/03" does not
    // match a longer number beginning the same. The type arrives already padded.
    const std::string key = type + padRight(number, 20);
    for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
      if (text(inc, col::TIPDOC) + text(inc, col::NRDOC) != key) break;
      if (!inc.deleted()) return false;
    }
    return true;
  }
  entity::TableScope scope(rt, "inc", -1);
  // No own record is named to be left out, as incPrepare in row_operations.cpp does, because the
  // row is not appended yet. Journal, sheet, kind and days come from the buffer and must be set
  // before this.
  NumberCheck c;
  c.journal = incvar::text(rt, col::NRJUR);
  c.sheet = incvar::text(rt, col::NRFILA);
  c.kind = incvar::kind(rt);
  c.type = type;
  c.number = number;
  c.day = incvar::day(rt, col::DATA);
  c.documentDay = incvar::day(rt, col::DATADOC);
  return !numberTaken(inc, c);
}

struct RunState {
  std::string journal;  // the journal limit ("" none)
};

// Returns "" both for a row created and for a record passed over; other text is the refusal.
// Values are read and checked through the buffer first, and the append comes after the last check
// on them.
std::string row(Runtime& rt, const RunState& s) {
  table::Table* inc = area(rt, "inc");
  if (!inc) return "Fisierul inc nu este deschis !";
  std::string why;
  // The journal is needed before anything else, so its error is looked at on its own. Further
  // down, values are read in groups and the error is looked at once, since a later value that fits
  // leaves an earlier message standing.
  const std::string jrn = pk::packageCode(rt, *inc, col::NRJUR, "JRN_COD", &why);
  if (!why.empty()) return why;
  // The limit is a prefix: "MIC" lets through "MIC" and also "MIC2". It comes before the lookup,
  // so a record outside the limit is not refused for an unknown journal.
  if (!s.journal.empty() && trimBlanks(jrn).rfind(s.journal, 0) != 0) return "";
  if (!lookUp(rt, "tjur", jrn, [](table::Table&) {})) return "Tip jurnal inexistent: " + jrn + " !";
  const std::string type = pk::packageCode(rt, *inc, col::TIPDOC, "DOC_TIP", &why);
  const std::string model = pk::packageCode(rt, *inc, col::MODEL, "DOC_MODEL", &why);
  if (!why.empty()) return why;
  // An empty journal first needs its opening balance, which the interactive add makes in
  // startRow(); the import makes ordinary rows.
  if (!hasRows(rt, jrn)) return "Jurnal vid: " + trimBlanks(jrn);
  // Padded journal, padded type and model: "MIC  " + "NIMIC" + "A" gives "MIC  NIMICA".
  const std::string typeKey = jrn + type + model;
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(typeKey)}).logical())
    return "Tip document INEXISTENT: " + typeKey;
  std::string currency;
  {
    entity::TableScope scope(rt, "inc", 1);
    currency = journalCurrency(*inc, jrn);
  }
  // INC_INIT is passed the type and model but not the journal, so the journal and its currency are
  // put in these variables before the call.
  rt.setVar("X_JUR", Value::chr(jrn));
  rt.setVar("X_MONEDA", Value::chr(currency));
  (void)callByNameRequired(rt, "INC_INIT", {Value::chr(""), Value::chr(type), Value::chr(model)});
  const Value sheet = pk::packageValue(rt, *inc, col::NRFILA, "JRN_NR", &why);
  const Value day = pk::packageValue(rt, *inc, col::DATA, "JRNDATA", &why);
  const Value number = pk::packageValue(rt, *inc, col::NRDOC, "DOC_NR", &why);
  const Value docDay = pk::packageValue(rt, *inc, col::DATADOC, "DOC_DATA", &why);
  const std::string settled = pk::packageCode(rt, *inc, col::NRFAC, col::NRFAC, &why);
  const std::string part = pk::packageCode(rt, *inc, col::TIPFACT, col::TIPFACT, &why);
  const std::string rowCurrency = pk::packageCode(rt, *inc, col::MONEDA, "DOC_MONEDA", &why);
  const Value obs1 = pk::packageValue(rt, *inc, col::OBS1FAC, "DOC_OBS1FAC", &why);
  const Value obs2 = pk::packageValue(rt, *inc, col::OBS2FAC, "DOC_OBS2FAC", &why);
  const Value obsPart = pk::packageValue(rt, *inc, col::OBSPART, "DOC_OBSPART", &why);
  const std::string kind = pk::packageCode(rt, *inc, col::TIPPART, "PART_TIP", &why);
  const std::string partner = pk::packageCode(rt, *inc, col::PARTENER, "PART_COD", &why);
  const Value lei = pk::packageValue(rt, *inc, col::SUMA, "DOC_VAL", &why);
  const Value inCurrency = pk::packageValue(rt, *inc, col::SUMAVAL, "DOC_VALV", &why);
  if (!why.empty()) return why;
  // A value left out of the package keeps the default that INC_INIT put in the buffer.
  if (pk::given(sheet)) incvar::set(rt, col::NRFILA, chr(sheet.str(), 6));
  if (pk::given(day)) incvar::set(rt, col::DATA, day);
  // The row's date follows the rule of the add: it lies in the working month.
  const Value d = incvar::get(rt, col::DATA);
  if (std::string refused = entity::workingMonthRefusal(rt, d.isDate() ? d.date() : Date{});
      !refused.empty())
    return refused;
  {
    entity::TableScope scope(rt, "inc", 1);
    if (sheetClosed(*inc, jrn, padRight(incvar::text(rt, col::NRFILA), 6)))
      return "Fila este inchisa !";
  }
  if (!pk::given(number)) return "Nr.document absent !";
  incvar::set(rt, col::NRDOC, chr(number.str(), 20));
  incvar::set(rt, col::DATADOC, docDay);
  incvar::set(rt, col::NRFAC, Value::chr(settled));
  incvar::set(rt, col::TIPFACT, Value::chr(incvar::collection(rt) ? " " : part));
  // The currency must be in the buffer before settle(), which decides from the buffer whether the
  // row is foreign. A lei journal and a lei row both have it blank, and so agree.
  incvar::set(rt, col::MONEDA, Value::chr(rowCurrency));
  if (trimBlanks(rowCurrency) != trimBlanks(currency))
    return "Moneda jurnalului # moneda inregistrarii !";
  if (std::string refused = settle(rt, settled, part); !refused.empty()) return refused;
  // Runs after settle() so that the package's partner replaces the document's. Both kind and code
  // are needed; with one of them blank the partner already in the buffer stays.
  if (!isBlank(kind) && !isBlank(partner)) {
    incvar::set(rt, col::TIPPART, Value::chr(kind));
    if (std::string refused = partnerError(rt, partner); !refused.empty()) {
      // A package names the partner it did not find, as the other importers do.
      const std::string who = incvar::collection(rt) ? "Platitor" : "Beneficiar";
      if (refused == who + " INEXISTENT !")
        return who + " INEXISTENT: " + trimBlanks(kind) + "-" + trimBlanks(partner);
      return refused;
    }
    incvar::set(rt, col::PARTENER, Value::chr(partner));
  }
  if (pk::given(obsPart)) incvar::set(rt, col::OBSPART, chr(obsPart.str(), 40));
  const std::string nr = rtrimBlanks(number.str());
  // Must follow the setting of sheet, dates and kind, which the check reads from the buffer, and
  // precede the append, or the row would meet itself.
  if (!numberFree(rt, *inc, type, nr)) return "Document existent: " + type + nr + " !";
  // Replaces the explanation taken from the settled document, so it has to come after settle().
  if (pk::given(obs1)) incvar::set(rt, col::OBS1FAC, chr(obs1.str(), 40));
  incvar::set(rt, col::OBS2FAC, chr(obs2.str(), 40));
  incvar::set(rt, col::SUMA, lei);
  incvar::set(rt, col::SUMAVAL, inCurrency);
  const std::string document = "documentul " + trimBlanks(type) + " " + nr;
  // The append goes through the run's journal and makes the record that INC_WRITE then fills from
  // the buffer. A failure in either later step returns a text with the record already appended,
  // and the importer rolls it back.
  if (Status st = runJournal(rt).appendRecord(*inc, "inc"); !st.ok())
    return appendRefusedText(st, "inc", document);
  if (!callByNameRequired(rt, "INC_WRITE").logical()) return "Eroare la scriere in inc !";
  // Flushed for each row, so that a full disk is reported against the document that met it.
  if (Status st = inc->flush(); !st.ok())
    return diskFullOr(st, "Eroare la scriere in inc !", document);
  return "";
}

}  // namespace

const std::vector<std::string>& cashFields() {
  return kFields;
}

packages::ImportOutcome incImport(Runtime& rt, const std::string& command,
                                  const std::string& journal) {
  // The two variables are private to this frame; row() sets them anew for each record it does not
  // pass over or refuse earlier.
  Runtime::Frame frame(rt, "INC_IMPORT");
  rt.declarePrivate("X_JUR", Value::chr(""));
  rt.declarePrivate("X_MONEDA", Value::chr(""));
  auto s = std::make_shared<RunState>();
  // Brought to upper case and trimmed because row() compares it as a prefix of the journal's code.
  s->journal = upperTrimmed(journal);
  pk::Importer imp;
  imp.code = command;
  imp.label = trimBlanks(command) + (s->journal.empty() ? "" : "/" + s->journal);
  imp.fields = kFields;
  imp.locked = kLocked;
  imp.shared = pk::cataloguedOnly(rt, kShared);
  imp.rowIsDocument = true;
  // The shared pointer is captured by value, so the state lives as long as the importer holds a
  // copy of the function.
  imp.row = [s](Runtime& r) { return row(r, *s); };
  return pk::runImport(rt, imp);
}

}  // namespace qv::cash
