// The settled document checked from the form. See settled_document_check.h.
//
// Layer: cash.
#include "cash/settled_document_check.h"

#include <cstdio>

#include "cash/row_formula_vars.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

// The form's row lives in variables named "INC_" plus the field, so these helpers work on the
// buffer and not on the table inc.
Value buf(Runtime& rt, const char* field) {
  return rt.getVar(std::string("INC_") + field);
}
// A value that is not text reads as empty, so callers can treat it like a blank field.
std::string bufText(Runtime& rt, const char* field) {
  Value v = buf(rt, field);
  return v.isText() ? v.str() : std::string();
}
double bufNum(Runtime& rt, const char* field) {
  Value v = buf(rt, field);
  return v.isNum() ? v.num() : 0;
}
void set(Runtime& rt, const char* field, Value v) {
  rt.setVar(std::string("INC_") + field, std::move(v));
}
bool holdsChar(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
// Day, month and year with dots, as in 05.03.2024; an empty date gives an empty string, which
// leaves the explanation ending in "-".
std::string dateText(Date d) {
  if (d.empty()) return "";
  char b[16];
  std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.dayOfMonth(), d.month(), d.year());
  return b;
}
// Rounds before the value is given its 12.2 format, so the stored number and the shown one agree.
Value money(double v) {
  return Value::num(roundDecimal(v, 2), 12, 2);
}

// What the document gives the row.
struct Found {
  // An empty currency means lei. The open amounts are what is still to be paid, and vatNotDue
  // stays 0 unless the document's OPTVA holds 'z'.
  std::string kind, partner, explanation, account, currency;
  double openLei = 0, openCurrency = 0, rate = 0, vatNotDue = 0;
  // Set for the reception parts "V" and "C", which have no currency amount.
  bool leiOnly = false;
};

// An invoice of "MVF  " (order 5: journal + number).
bool invoice(Runtime& rt, const std::string& number, const std::string& flags, Found* f,
             std::string* message) {
  entity::TableScope ts(rt, "fac", 5);
  table::Table* t = ts.table();
  // The key is the journal padded to five characters and then the number. No table, a failed seek,
  // no match and a deleted record all end in the same refusal.
  if (!t || !t->seek(Value::chr("MVF  " + number), table::SeekMode::Exact).ok() || !t->found() ||
      t->deleted()) {
    *message = "Factura INEXISTENTA !";
    return false;
  }
  // A document with 'T' in CODL accepts just the rows whose own flags hold 'T' too.
  if (holdsChar(text(*t, col::CODL), 'T') && !holdsChar(flags, 'T')) {
    *message = "Factura nu poate fi platita !";
    return false;
  }
  f->kind = text(*t, col::TIPBENEF);
  f->partner = text(*t, col::CODBENEF);
  f->explanation = rtrimBlanks(text(*t, col::NRRS)) + "-" + dateText(date(*t, col::DATAFAC));
  f->account = text(*t, col::CONT);
  f->currency = trimBlanks(text(*t, col::MONEDA));
  f->openCurrency = roundDecimal(num(*t, col::DOLINC) - num(*t, col::DOLPLA), 2);
  // The revaluation belongs to the lei side alone: 450 invoiced, 5 revalued and 225 paid leave
  // 230.00 lei open, while the currency balance above ignores it.
  f->openLei = roundDecimal(num(*t, col::VALINC) + num(*t, col::VALREV) - num(*t, col::VALPLA), 2);
  f->rate = num(*t, col::CURS);
  if (holdsChar(text(*t, col::OPTVA), 'z'))
    f->vatNotDue = roundDecimal(num(*t, col::VALICM) - num(*t, col::TVAI), 2);
  return true;
}

// A reception's part "F", "V" or "C".
bool reception(Runtime& rt, const std::string& number, const std::string& part, Found* f,
               std::string* message) {
  entity::TableScope ts(rt, "tran", 1);
  table::Table* t = ts.table();
  if (!t || !t->seek(Value::chr(number), table::SeekMode::Exact).ok() || !t->found() ||
      t->deleted()) {
    *message = "Receptie INEXISTENTA !";
    return false;
  }
  f->kind = "F";
  if (part == "V" || part == "C") {
    // Both parts follow one path and differ just in the columns read, so a change here affects the
    // two of them.
    const bool customs = part == "V";
    f->partner = text(*t, customs ? col::FURVAMA : col::FURCHEL);
    // A part with no partner has nobody to be paid, so it is refused even though the reception
    // exists.
    if (trimBlanks(f->partner).empty()) {
      *message = "Factura nu poate fi platita !";
      return false;
    }
    f->explanation = rtrimBlanks(text(*t, customs ? col::NRVAMA : col::NRCHEL)) + "-" +
                     dateText(date(*t, customs ? col::DATAVAMA : col::DATACHEL));
    f->account = text(*t, customs ? col::CONTVAMA : col::CONTCHEL);
    f->openLei = roundDecimal(num(*t, customs ? col::VALVAMA : col::VALCHEL) -
                                  num(*t, customs ? col::PLAVAMA : col::PLACHEL),
                              2);
    f->leiOnly = true;
    return true;
  }
  // Any part other than "V" and "C" ends here, with the reception's own supplier, whose kind
  // replaces the "F" set above.
  f->kind = text(*t, col::TIPFURN);
  f->partner = text(*t, col::FURNIZOR);
  f->explanation = rtrimBlanks(text(*t, col::NRDOC)) + "-" + dateText(date(*t, col::DATADOC));
  f->account = text(*t, col::CONT);
  f->currency = trimBlanks(text(*t, col::MONEDA));
  f->openCurrency = roundDecimal(num(*t, col::VALDOL) - num(*t, col::PLADOL), 2);
  f->openLei = roundDecimal(num(*t, col::VAL) + num(*t, col::VALREV) - num(*t, col::PLA), 2);
  // Unlike the invoice, whose rate is read from CURS, the rate comes from the two totals: 450 lei
  // for 100 in currency give 4.500000.
  f->rate = roundDecimal(h_Div(num(*t, col::VAL), num(*t, col::VALDOL)), 6);
  if (holdsChar(text(*t, col::OPTVA), 'z'))
    f->vatNotDue = roundDecimal(num(*t, col::TVA) - num(*t, col::TVANED) - num(*t, col::TVAP), 2);
  return true;
}

// Detaches the row from its document: the partner, texts, account, open amounts and both flags are
// emptied, at fixed widths for most texts. SUMA, SUMAVAL, TIPFACT and TIPPART keep their values.
void clear(Runtime& rt) {
  set(rt, col::PARTENER, Value::chr(std::string(7, ' ')));
  set(rt, col::OBS1FAC, Value::chr(std::string(40, ' ')));
  set(rt, col::OBS2FAC, Value::chr(padRight("", bufText(rt, col::OBS2FAC).size())));
  set(rt, col::OBSPART, Value::chr(std::string(40, ' ')));
  set(rt, col::CONTCR, Value::chr(std::string(11, ' ')));
  set(rt, "CONTIT", Value::chr(""));
  for (const char* f : {"DE", "DEVAL", "DECURS", "FTVANEEX"}) set(rt, f, money(0));
  set(rt, "DEMONEDA", Value::chr("   "));
  rt.setVar("INC_DOCFIX", Value::logical(false));
  rt.setVar("INC_DOCCONT", Value::logical(false));
}

}  // namespace

// Looks up the document named in the form and copies its data into the buffer. The checks come
// before the first field is set, so a refusal returns false with the message and leaves the row's
// fields as they were.
bool incValFac(Runtime& rt, const ValFacMode& mode, std::string* message) {
  message->clear();
  // Declared just when missing, so that a flag set by an earlier call keeps its value if this one
  // is refused.
  if (!rt.hasVar("INC_DOCFIX")) rt.declarePrivate("INC_DOCFIX", Value::logical(false));
  if (!rt.hasVar("INC_DOCCONT")) rt.declarePrivate("INC_DOCCONT", Value::logical(false));
  const std::string number = bufText(rt, col::NRFAC);
  // A blank number is accepted: the row simply settles no document.
  if (trimBlanks(number).empty()) {
    clear(rt);
    return true;
  }
  // Kind "I" is looked up in fac; any other kind counts as a payment and goes to tran.
  const bool collection = bufText(rt, col::TIPIP) == "I";
  const std::string flags = bufText(rt, "FL");
  const std::string rowCurrency = trimBlanks(bufText(rt, col::MONEDA));
  const bool vatOnly = holdsChar(flags, 'T');
  std::string part = trimBlanks(bufText(rt, col::TIPFACT));
  Found f;
  if (collection) {
    if (!invoice(rt, number, flags, &f, message)) return false;
  } else {
    if (part.empty()) part = "F";
    if (!reception(rt, number, part, &f, message)) return false;
  }
  const std::string partner = bufText(rt, col::PARTENER);
  // A partner already in the row must match for a generated row; otherwise the document's partner
  // replaces it below.
  if (mode.generated && !trimBlanks(partner).empty() &&
      (trimBlanks(bufText(rt, col::TIPPART)) != trimBlanks(f.kind) ||
       trimBlanks(partner) != trimBlanks(f.partner))) {
    *message = collection ? "Partener factura # partener incasare !"
                          : "Partener factura # partener plata !";
    return false;
  }
  // A VAT-only row may differ in currency from its document, but the parts "V" and "C" refuse any
  // row in a currency, VAT-only or not.
  if ((f.leiOnly && !rowCurrency.empty()) || (!vatOnly && f.currency != rowCurrency)) {
    *message = "Moneda facturii # moneda jurnalului !";
    return false;
  }
  // Accepted: the document's data, locked in the form.
  if (!collection) set(rt, col::TIPFACT, Value::chr(part));
  set(rt, col::TIPPART, Value::chr(padRight(f.kind, 1)));
  set(rt, col::PARTENER, Value::chr(padRight(f.partner, 7)));
  set(rt, col::OBSPART, Value::chr(padRight(partnerName(rt, f.kind, f.partner), 40)));
  set(rt, col::OBS1FAC, Value::chr(padRight(f.explanation, 40)));
  set(rt, col::CONTCR, Value::chr(padRight(f.account, 11)));
  // The account's name with it, as when the account is typed.
  set(rt, "CONTIT", Value::chr(accountName(rt, f.account)));
  set(rt, "DE", money(f.openLei));
  set(rt, "DEVAL", money(f.openCurrency));
  set(rt, "DEMONEDA", Value::chr(padRight(f.currency, 3)));
  set(rt, "DECURS", Value::num(f.rate, 9, 6));
  set(rt, "FTVANEEX", money(f.vatNotDue));
  rt.setVar("INC_DOCFIX", Value::logical(true));
  // A document without an account leaves the account to the user.
  rt.setVar("INC_DOCCONT", Value::logical(!trimBlanks(f.account).empty()));
  // Proposes the whole open amount. A collection in currency gets its lei at the row's own rate,
  // not the invoice's: 50 EUR open at 4.98 give 249.00. A payment in currency keeps the amounts it
  // had.
  if (!mode.keepAmount && !vatOnly) {
    if (f.currency.empty()) {
      set(rt, col::SUMA, money(f.openLei));
    } else if (collection) {
      set(rt, col::SUMAVAL, money(f.openCurrency));
      set(rt, col::SUMA, money(f.openCurrency * bufNum(rt, col::CURS)));
    }
  }
  return true;
}

std::string accountName(Runtime& rt, const std::string& account) {
  if (trimBlanks(account).empty()) return "";
  // VF_CONT answers through its arguments: the second one comes back with the name, which is used
  // just when the call returned true and left text there. Otherwise the name is empty.
  std::vector<Value> a{Value::chr(account), Value(), Value()};
  std::optional<Value> r = rundata::callWithRefs(rt, "VF_CONT", a);
  return r && r->isLogical() && r->logical() && a[1].isText() ? rtrimBlanks(a[1].str()) : "";
}

}  // namespace qv::cash
