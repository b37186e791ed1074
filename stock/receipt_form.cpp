// The header form of a receipt. See receipt_form.h.
//
// Layer: stock.
#include "stock/receipt_form.h"

#include <cmath>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "entity/record/vat_rules.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/validation_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_checks.h"
#include "stock/receipt_data.h"
#include "stock/receipt_letters.h"
#include "stock/receipt_rules.h"
#include "stock/receipt_vat.h"
#include "stock/texts.h"
#include "ui/bindings/register_supptouch.h"

namespace qv::stock {

// Each name is used with the TRAN_ prefix. loadExtras fills CURS, FL, LATXT, ADDRIND and the two
// totals, and splitDocuments the three document letters, so both belong before the form's fields
// are built.
const std::vector<std::string> kBufferVars = {
    "FDOC", "FVAMA", "FCHEL", "CURS", "FL", "LATXT", "ADDRIND", "TOTINR", "TOTCONT", "CS", "LTVA"};

namespace {

using entity::FormField;
using entity::FormMode;

// The typed readers below go through here and turn a value of another type into "", 0 or the empty
// date. Callers need no type test, but they cannot tell a missing amount from a zero one.
Value get(Runtime& rt, const std::string& field) {
  return rt.getVar("TRAN_" + field);
}
std::string str(Runtime& rt, const std::string& field) {
  Value v = get(rt, field);
  return v.isText() ? v.str() : std::string();
}
double number(Runtime& rt, const std::string& field) {
  Value v = get(rt, field);
  return v.isNum() ? v.num() : 0;
}
Date day(Runtime& rt, const std::string& field) {
  Value v = get(rt, field);
  return v.isDate() ? v.date() : Date{};
}
void set(Runtime& rt, const std::string& field, const Value& v) {
  rt.setVar("TRAN_" + field, v);
}
// A case-sensitive substring search, so a longer mark also sets the shorter one inside it: with FL
// "C(s)H", flag "(s)", flag "s" and flag "H" are all true, while flag "h" is false.
bool flag(Runtime& rt, const std::string& letters) {
  return str(rt, "FL").find(letters) != std::string::npos;
}
// The first letter of FL picks the middle block in receiptFields: 'I' the import block, 'C' the
// total with its VAT, anything else the locked total alone. An empty FL gives a blank, which falls
// in the last group.
char kind(Runtime& rt) {
  std::string f = str(rt, "FL");
  return f.empty() ? ' ' : f[0];
}
// A blank STARE means open. Once it is filled, stateOf locks the Main and Vat fields of a receipt
// being edited.
bool open(Runtime& rt) {
  return trimBlanks(str(rt, col::STARE)).empty();
}

// A look-up by registry name: whether `name` finds the key (true when this
// program lacks the function: nothing to check against); *name the name
// handed back.
bool found(Runtime& rt, const char* fn, const std::string& key, std::string* name = nullptr) {
  // The second slot is read back after the call as the name, so the arguments have to be a vector
  // that outlives the call.
  std::vector<Value> args{Value::chr(key), Value(), Value()};
  std::optional<Value> r = callWithRefs(rt, fn, args);
  if (!r) return true;
  if (name && args[1].isText()) *name = args[1].str();
  // An answer that is not logical counts as not found, unlike an absent function, which passes.
  return r->isLogical() && r->logical();
}

// Whether the receipt being edited has lots.
bool hasLots(Runtime& rt) {
  entity::TableScope lots(rt, "lotm", 4);
  table::Table* t = lots.table();
  if (!t) return false;
  (void)t->seek(Value::chr(str(rt, col::NRTRAN)), table::SeekMode::Exact);
  return t->found() && !t->eof();
}

// The rate of a currency at a day (VF_CSCHD), 0 for lei.
double rateAt(Runtime& rt, const std::string& currency, Date d) {
  if (trimBlanks(currency).empty()) return 0;
  std::optional<Value> r = callByName(rt, "VF_CSCHD", {Value::chr(currency), Value::date(d)});
  return r && r->isNum() ? r->num() : 0;
}

// VAL becomes VALDOL times CURS, rounded to two decimals: 100 at 4.9765 gives 497.65. A zero rate
// leaves VAL as it stands, so an amount in lei is not wiped when no rate is known. Both factors
// come from the buffer, so a caller must store a new rate before calling.
void leiFromCurrency(Runtime& rt) {
  if (number(rt, col::CURS) != 0)
    set(rt, col::VAL,
        Value::num(roundDecimal(number(rt, col::VALDOL) * number(rt, col::CURS), 2), 14, 2));
}

// ---- Field states ------------------------------------------------------------

enum class FieldEdit { Never, Key, Main, Letter, Vat };

// The result is evaluated later, against the buffer of that moment, so a change of STARE or FL
// takes effect without rebuilding the field. The viewing and deleting modes lock everything first.
// On adding, the key is required and the VAT operation needs "J". On editing, the key falls to the
// default and is locked, while the letters stay editable even when STARE is filled: FDOC can be
// changed there, NRDOC cannot.
std::function<int(Runtime&, const FormMode&)> stateOf(FieldEdit e) {
  return [e](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || e == FieldEdit::Never) return entity::kLocked;
    if (m.op == 'A')
      return e == FieldEdit::Key   ? entity::kRequired
             : e == FieldEdit::Vat ? (flag(rt, "J") ? entity::kEditable : entity::kLocked)
                                   : entity::kEditable;
    switch (e) {
      case FieldEdit::Letter:
        return entity::kEditable;
      case FieldEdit::Main:
        return open(rt) ? entity::kEditable : entity::kLocked;
      case FieldEdit::Vat:
        return open(rt) && flag(rt, "J") ? entity::kEditable : entity::kLocked;
      default:
        return entity::kLocked;
    }
  };
}

// ---- Rows ----------------------------------------------------------------------

// Fields placed one after the other on a row of the form.
struct Row {
  std::vector<FormField>& out;
  int row;
  int col = 1;
  // The reference points into the vector, and the next add may move its elements. Finish setting a
  // field's rules, help and refreshes before adding another one.
  FormField& add(const std::string& label, const std::string& field, int width, FieldEdit e,
                 const std::string& picture = "") {
    FormField f = entity::fieldOf(label, field, picture);
    f.row = row;
    f.col = col;
    f.stateOf = stateOf(e);
    // The next field starts after the label, a space, the input width and another space.
    // "FURNIZOR:" with width 1 at column 1 puts the next label at 1 + 9 + 1 + 1 + 1 = 13.
    col += static_cast<int>(label.size()) + 1 + width + 1;
    out.push_back(std::move(f));
    return out.back();
  }
};

constexpr int kFormDate = 10, kFormAmount = 14;

// ---- Field rules ---------------------------------------------------------------

std::string numberRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return "Nr.receptie vid !";
  if (found(rt, "VF_TRAN", v.str())) return "Receptie EXISTENTA !";
  return "";
}

// The look-up key has fixed places, five characters of NRJUR, five of TIPDCM and one of model, so
// short codes are padded to keep the model in the eleventh. An absent SR_TDOC lets the model pass;
// an answer other than a logical true refuses it.
std::string modelRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return "Cod model absent !";
  const std::string key =
      padRight(str(rt, col::NRJUR), 5) + padRight(str(rt, col::TIPDCM), 5) + padRight(v.str(), 1);
  std::optional<Value> r = callByName(rt, "SR_TDOC", {Value::chr(key)});
  if (r && !(r->isLogical() && r->logical())) return "Tip document INEXISTENT !";
  return "";
}

// A document's date changed (or set while its due date is empty): the due
// date becomes the date plus "SCADENTA-F"; a customs or expenses due date
// only with its creditor.
void followDue(Runtime& rt, const char* document, const char* due, const char* creditor,
               Date before) {
  // The new date is read from the buffer, so the caller stores it first and hands over the old one
  // in `before`. If the date did not change and a due date is present, that due date stays, which
  // keeps one typed by hand when the user merely passes through the document's date.
  const Date now = day(rt, document);
  if (now.empty() || (creditor && trimBlanks(str(rt, creditor)).empty())) return;
  if (!day(rt, due).empty() && now == before) return;
  set(rt, due, Value::date(dueDate(rt, Date{}, now)));
}

// The refusals come first, so a date turned down leaves the buffer untouched by the rate and
// document date steps. After them the currency rate, the lei value, the document date with its due
// date and the VAT follow the new day.
std::string entryDateRule(Runtime& rt, const Value& v, const FormMode& m) {
  const Date now = v.isDate() ? v.date() : Date{};
  if (now.empty()) return "Data eronata ! ESC - abandon";
  // The old date is taken from the current row of tran, not from the buffer, which may already
  // hold an earlier change of this same edit.
  if (m.op == 'E') {
    table::Table* t = area(rt, "tran");
    const Date before = t && !t->eof() ? date(*t, col::DATAINT) : Date{};
    if (entryDateChangesVat(rt, str(rt, col::NRTRAN), before, now))
      return "Modificare data receptie implica cote TVA diferite !";
  }
  if (std::optional<Value> ok = callByName(rt, "VALIDLUNA", {Value::date(now)});
      ok && ok->isLogical() && !ok->logical())
    return entity::kNotInWorkingMonth;
  // The rate of the new day replaces the one in CURS, even one typed by hand, and must be stored
  // before leiFromCurrency reads it. If no rate is found CURS becomes 0 and VAL keeps its value.
  if (!trimBlanks(str(rt, col::MONEDA)).empty()) {
    set(rt, col::CURS, Value::num(rateAt(rt, str(rt, col::MONEDA), now), 12, 6));
    leiFromCurrency(rt);
  }
  // On adding, the document date is overwritten at each check of the entry date; on editing, only
  // an empty one is filled. The old date is saved before the write because followDue compares
  // against it.
  if (m.op == 'A' || day(rt, col::DATADOC).empty()) {
    const Date before = day(rt, col::DATADOC);
    set(rt, col::DATADOC, Value::date(now));
    followDue(rt, col::DATADOC, col::FDSCAD, nullptr, before);
  }
  // vatOnReceipt is not given the typed date, so it is put in the buffer first. Its text becomes
  // this rule's answer, and a non-empty one refuses the date.
  if (kind(rt) == 'I' || kind(rt) == 'C') {
    set(rt, col::DATAINT, v);
    return vatOnReceipt(rt, false);
  }
  return "";
}

std::string warehouseRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty() || found(rt, "VF_GEST", v.str())) return "";
  return "Gestiune INEXISTENTA !";
}

std::string supplierName(Runtime& rt) {
  std::string name;
  if (!trimBlanks(str(rt, col::FURNIZOR)).empty())
    (void)found(rt, "VF_PART", str(rt, col::TIPFURN) + str(rt, col::FURNIZOR), &name);
  return name;
}

// The partner is looked up by its type and the typed code together, before anything is stored. The
// fiscal code step only warns for five units of sayWarning's last argument and never refuses.
// FURNIZOR is set before vatOnReceipt, which receives no code of its own.
std::string supplierRule(Runtime& rt, const Value& v) {
  if (!found(rt, "VF_PART", str(rt, col::TIPFURN) + v.str())) return "Partener INEXISTENT !";
  // A firm's fiscal code against its country: a warning.
  if (trimBlanks(str(rt, col::TIPFURN)) == "F") {
    std::vector<Value> a{Value::chr(v.str()), Value()};
    std::optional<Value> ok = callWithRefs(rt, "FIRM_VALCIF", a);
    if (ok && ok->isLogical() && !ok->logical() && a[1].isText() && !a[1].str().empty())
      sayWarning(rt, a[1].str(), 5);
  }
  // Its status and the VAT operations it allows.
  set(rt, col::FURNIZOR, v);
  return vatOnReceipt(rt, false);
}

// The partner of a cash row of the receipt's customs ('V') or expenses
// ('C') part that is not `creditor` (firm code); "" when there is none.
std::string paidToAnother(Runtime& rt, char part, const std::string& creditor) {
  entity::TableScope cash(rt, "inc", 3);
  table::Table* inc = cash.table();
  // The number is padded to six so that the part letter stands in the seventh place, matching
  // NRFAC followed by TIPFACT in the walk below.
  const std::string key = padRight(str(rt, col::NRTRAN), 6) + part;
  if (!inc || trimBlanks(str(rt, col::NRTRAN)).empty()) return "";
  for ((void)inc->seek(Value::chr(key), table::SeekMode::Soft);
       !inc->eof() && text(*inc, col::NRFAC) + text(*inc, col::TIPFACT) == key;
       (void)inc->skip(1)) {
    if (inc->deleted()) continue;
    const std::string kind = trimBlanks(text(*inc, col::TIPPART));
    const std::string code = trimBlanks(text(*inc, col::PARTENER));
    // A row matches only with partner type "F" and the same code. For creditor 0003, rows F 0003
    // and F 0007 give "F-0007". With a blank creditor any live row of the part that carries a code
    // is a mismatch, so firmRule also refuses clearing a creditor already paid.
    if (kind != "F" || code != trimBlanks(creditor)) return kind + "-" + code;
  }
  return "";
}

// The customs or expenses creditor: an existing firm, not changed away from
// the partner the cash register already paid for this part.
std::function<std::string(Runtime&, const Value&)> firmRule(char part) {
  return [part](Runtime& rt, const Value& v) {
    if (!trimBlanks(v.str()).empty() && !found(rt, "VF_FIRM", v.str()))
      return std::string("Firma INEXISTENTA !");
    const std::string other = paidToAnother(rt, part, v.str());
    if (!other.empty()) return "Exista incasari inscrise pentru partenerul: " + other + " !";
    return std::string();
  };
}

// A document letter: the customs and expenses ones need their creditor;
// each one a letter the VAT correspondences know. On entering it (a new
// receipt) the letter of the creditor's class is proposed; F1 lists them.
void letterField(FormField& f, const FormMode& mode, const LetterPart& p, const char* missing) {
  // The closures hold `p` by reference, so it must outlive the form's fields; the callers pass
  // elements of kLetterParts. A null `missing` switches off the creditor test, as for the
  // supplier, and a blank letter skips that test but still goes through letterUnknown.
  f.valid = [&p, missing](Runtime& rt, const Value& v) {
    if (missing && !trimBlanks(v.str()).empty() && trimBlanks(str(rt, p.creditor)).empty())
      return std::string(missing);
    return letterUnknown(rt, p, v);
  };
  if (mode.op == 'A')
    f.when = [&p](Runtime& rt) {
      enterLetter(rt, p);
      return true;
    };
  f.helpRun = [&p](Runtime& rt, int top, int left, int bottom) {
    pickLetter(rt, p, top, left, bottom);
  };
}

// The document's centre: a term of the receipts' centre rubric.
std::string centreRubric(Runtime& rt) {
  std::optional<Value> r = callByName(rt, "GET_CENTRU", {Value::chr("R")});
  return r && r->isText() ? r->str() : "";
}
std::string centreRule(Runtime& rt, const Value& v) {
  const std::string rubric = centreRubric(rt);
  if (trimBlanks(v.str()).empty() || rubric.empty()) return "";
  return ui::dictionaryHas(rt, rubric, v) ? "" : msg::kNoTerm;
}
std::string centreName(Runtime& rt) {
  const std::string rubric = centreRubric(rt);
  const std::string code = trimBlanks(str(rt, col::CENTDOC));
  if (rubric.empty() || code.empty()) return "";
  std::vector<Value> a{Value::chr(rubric + code), Value(), Value()};
  std::optional<Value> r = callWithRefs(rt, "VF_DICT", a);
  return r && r->isLogical() && r->logical() && a[1].isText() ? rtrimBlanks(a[1].str()) : "";
}
// The archive day itself counts as archived: with DATAARHIVA 31.01.2024 a receipt of 31.01.2024 is
// locked and one of 01.02.2024 is not. If either date is empty the receipt is not archived.
bool archived(Runtime& rt) {
  const Value a = rt.getVar("DATAARHIVA");
  const Date entry = day(rt, col::DATAINT);
  return a.isDate() && !a.date().empty() && !entry.empty() && entry <= a.date();
}

std::function<std::string(Runtime&, const Value&)> dueRule(char part, const char* creditor,
                                                           const char* document) {
  // A nil value is a due date left empty and counts as valid; a value that is neither nil nor a
  // date makes dueDateError refuse it as no day. The creditor and document date are read at check
  // time, so later changes to them are seen.
  return [=](Runtime& rt, const Value& v) {
    DueCheck c{part, creditor ? str(rt, creditor) : "", day(rt, document),
               v.isDate() ? v.date() : Date{}, v.isDate() || v.isNil()};
    return dueDateError(c);
  };
}

// The customs total against its parts.
std::string customsRule(Runtime& rt) {
  return customsTotalError(number(rt, col::VALVAMA), number(rt, col::TXVAMA), number(rt, col::ACC),
                           number(rt, col::TVAVAMA));
}

// The VAT operation: the rule every document header shares, for a purchase
// code with the supplier's status.
std::string vatOperationRule(Runtime& rt, const Value& v) {
  return rundata::vatOperationRefusal(
      rt, v, {"I", "MR", "XR_LOPTVA", str(rt, col::TVAIFURN), day(rt, col::DATAINT)});
}

std::string delegateRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty() || found(rt, "VF_PER", v.str())) return "";
  return "Persoana (Delegat) INEXISTENTA !";
}

// A document's date: its due date follows it (see followDue).
void documentDate(FormField& document, const char* d, const char* u, const char* creditor) {
  // The two closures share this date. Entering the field records the old date, the check compares
  // against it, then moves it on, so a second check with the same day does not recompute the due
  // date. From 10.03 to 12.03 the due date follows; checked again at 12.03, a filled one stays.
  auto before = std::make_shared<Date>();
  document.when = [before, d](Runtime& rt) {
    *before = day(rt, d);
    return true;
  };
  document.valid = [before, d, u, creditor](Runtime& rt, const Value& v) {
    set(rt, d, v);
    followDue(rt, d, u, creditor, *before);
    *before = day(rt, d);
    return std::string();
  };
  // The due date is changed behind the user's back by the check above, so its field has to be
  // redrawn.
  document.refreshes.push_back(u);
}

// A due date: without "(s)" display only once computed; F1 opens the
// due-date calculator from its document's date.
void dueField(FormField& due, const char* d, const char* u) {
  // Without "(s)" the field can be entered only while its due date is empty; F1 passes the
  // calculator a position twelve rows up and twenty columns left, held at 1 and 0: top 15, left 30
  // gives 3 and 10, while top 5, left 10 gives 1 and 0.
  due.when = [u](Runtime& rt) { return flag(rt, "(s)") || day(rt, u).empty(); };
  due.helpRun = [d, u](Runtime& rt, int top, int left, int) {
    (void)callByName(rt, "CALC_SCADENTA",
                     {Value::chr("R"), Value::date(day(rt, d)), Value::date(day(rt, u)),
                      Value::num(std::max(1, top - 12)), Value::num(std::max(0, left - 20))});
  };
}

// ---- The blocks ------------------------------------------------------------------

void supplierBlock(Runtime& rt, const FormMode& mode, std::vector<FormField>& out, int& r) {
  // Takes two rows from `r`. The due date is shown only with "s", yet documentDate computes FDSCAD
  // either way, so the buffer can hold a due date the form does not show.
  Row a{out, r++};
  a.add("FURNIZOR:", col::TIPFURN, 1, FieldEdit::Main);
  a.add("-", col::FURNIZOR, 7, FieldEdit::Main).valid = supplierRule;
  out.back().refreshes = {"NUMEFURN", "TVAIFURN", "OPTVA"};
  out.back().helpRun = entity::partnerHelp("TRAN_TIPFURN", "TRAN_DATAINT");
  letterField(a.add("Doc:", "FDOC", 1, FieldEdit::Letter), mode, kLetterParts[0], nullptr);
  a.add("-", col::NRDOC, 19, FieldEdit::Main, "@S19");
  documentDate(a.add("din", col::DATADOC, kFormDate, FieldEdit::Main), col::DATADOC, col::FDSCAD,
               nullptr);
  Row b{out, r++};
  b.add("RTVAI:", col::TVAIFURN, 1, FieldEdit::Never);
  FormField& vat = b.add("OpTVA:", col::OPTVA, 5, FieldEdit::Vat);
  vat.valid = vatOperationRule;
  vat.helpRun = [](Runtime& r2, int, int, int) {
    (void)callByName(r2, "HLP_OPTVA", {Value::chr("I"), Value::chr(str(r2, col::OPTVA))});
  };
  if (flag(rt, "s")) {
    FormField& due = b.add("Scadent:", col::FDSCAD, kFormDate, FieldEdit::Main);
    due.valid = dueRule('F', nullptr, col::DATADOC);
    dueField(due, col::DATADOC, col::FDSCAD);
  }
  // The name has no value of its own in the buffer: it is looked up from type and code at each
  // display. It takes the column after the last field of the row, so it must come after the
  // optional due date.
  FormField name;
  name.field = "NUMEFURN";
  name.row = b.row;
  name.col = b.col;
  name.shows = [](Runtime& r2) { return Value::chr(supplierName(r2)); };
  out.push_back(std::move(name));
}

// The customs or expenses creditor: a firm, its document (letter, number,
// date) on one row, the due date opening the next (returned for the rest).
struct Creditor {
  // The struct itself may be a temporary, as in both callers. The field closures keep its pointers
  // and the LetterPart it refers to, so those must live as long as the form.
  const char *label, *code, *letter, *number, *date, *due;
  char part;
  const char* missing;  // the letter typed without the creditor
  const LetterPart& letters;
};
// Passing the creditor's code to documentDate and dueRule is what ties the due date to the
// creditor: without one it is not proposed, and one typed is refused. The second row is returned
// with its column advanced, so the caller can go on after the due date.
Row creditorRows(const FormMode& mode, std::vector<FormField>& out, int& r, const Creditor& c) {
  Row a{out, r++};
  a.add(c.label, c.code, 7, FieldEdit::Main).valid = firmRule(c.part);
  out.back().helpRun = entity::partnerHelp("F", "TRAN_DATAINT");
  letterField(a.add("Doc:", c.letter, 1, FieldEdit::Letter), mode, c.letters, c.missing);
  a.add("-", c.number, 19, FieldEdit::Main, "@S19");
  documentDate(a.add("din", c.date, kFormDate, FieldEdit::Main), c.date, c.due, c.code);
  Row b{out, r++};
  FormField& due = b.add("Scadent:", c.due, kFormDate, FieldEdit::Main);
  due.valid = dueRule(c.part, c.code, c.date);
  dueField(due, c.date, c.due);
  return b;
}

// Three values are kept in step: a change of VALDOL, currency or CURS recomputes VAL, and a typed
// VAL recomputes CURS. Each field therefore lists the ones it changes in its refreshes. The rules
// that call leiFromCurrency read the amounts from the buffer, not from the value handed to them.
void importBlock(const FormMode& mode, std::vector<FormField>& out, int& r) {
  Row a{out, r++};
  a.add("Valoare:", col::VALDOL, kFormAmount, FieldEdit::Main).valid = [](Runtime& rt,
                                                                          const Value&) {
    leiFromCurrency(rt);
    return "";
  };
  out.back().refreshes = {col::VAL};
  a.add("", col::MONEDA, 3, FieldEdit::Main).valid = [](Runtime& rt, const Value& v) {
    if (trimBlanks(v.str()).empty()) return std::string();
    std::string why;
    // The dictionary key is the rubric filled to twelve characters and then the code, so the
    // blanks in the literal are part of the key.
    if (!found(rt, "VF_DICT", "Moneda      " + v.str())) return std::string("Moneda INEXISTENTA !");
    set(rt, col::CURS, Value::num(rateAt(rt, v.str(), day(rt, col::DATAINT)), 12, 6));
    leiFromCurrency(rt);
    return why;
  };
  out.back().refreshes = {col::CURS, col::VAL};
  a.add("x", col::CURS, 9, FieldEdit::Main, "99.999999").valid = [](Runtime& rt, const Value&) {
    leiFromCurrency(rt);
    return "";
  };
  out.back().refreshes = {col::VAL};
  // The reverse of leiFromCurrency: VAL 497.65 for VALDOL 100 gives the rate 4.976500. VAL is not
  // recomputed from the rounded rate, so the typed amount stays exact. A zero VALDOL leaves the
  // rate alone.
  a.add("=", col::VAL, kFormAmount, FieldEdit::Main).valid = [](Runtime& rt, const Value& v) {
    // The lei value typed: the rate it implies.
    if (number(rt, col::VALDOL) != 0)
      set(rt, col::CURS,
          Value::num(roundDecimal(h_Div(v.num(), number(rt, col::VALDOL)), 6), 12, 6));
    return "";
  };
  out.back().refreshes = {col::CURS};
  Row d = creditorRows(mode, out, r,
                       {"VAMA:    F-", "FURVAMA", "FVAMA", "NRVAMA", "DATAVAMA", "VDSCAD", 'V',
                        "Furnizor vama necompletat !", kLetterParts[1]});
  d.add("Total vama", col::VALVAMA, kFormAmount, FieldEdit::Main);
  Row e{out, r++};
  e.add("din care: taxa vamala", col::TXVAMA, kFormAmount, FieldEdit::Main);
  e.add("accize", col::ACC, kFormAmount, FieldEdit::Main);
  Row f{out, r++};
  // The check hangs on the last of the customs amounts, when the total and the other parts have
  // been passed. Changing one of those afterwards does not run it, which is why receiptFormCheck
  // repeats it.
  f.add("          T.V.A.", col::TVAVAMA, kFormAmount, FieldEdit::Main).valid =
      [](Runtime& rt, const Value&) { return customsRule(rt); };
}

// Without VAT the total is shown locked and nothing else is added.
void totalBlock(Runtime& rt, std::vector<FormField>& out, int& r, bool withVat) {
  Row a{out, r++};
  const FieldEdit e = withVat ? FieldEdit::Main : FieldEdit::Never;
  a.add("Total document furnizor", col::VAL, kFormAmount, e);
  if (!withVat) return;
  a.add("din care: T.V.A.", col::TVA, kFormAmount, FieldEdit::Main).valid = [](Runtime& r2,
                                                                               const Value& v) {
    // A warning only: the form goes on.
    std::string w = totalBelowVat(number(r2, col::VAL), v.num());
    if (!w.empty()) sayWarning(r2, w, 5);
    return std::string();
  };
  (void)rt;
}

void expensesBlock(const FormMode& mode, std::vector<FormField>& out, int& r) {
  Row b = creditorRows(mode, out, r,
                       {"CHELT.:  F-", "FURCHEL", "FCHEL", "NRCHEL", "DATACHEL", "CDSCAD", 'C',
                        "Furnizor cheltuieli necompletat !", kLetterParts[2]});
  b.add("Total cheltuieli", col::VALCHEL, kFormAmount, FieldEdit::Main);
  Row c{out, r++};
  // Unlike the supplier's VAT, this text is returned and so refuses the value: VAT 19 on expenses
  // of 10 does not pass.
  c.add("din care: T.V.A.", col::TVACHEL, kFormAmount, FieldEdit::Main).valid = [](Runtime& rt,
                                                                                   const Value& v) {
    return expensesBelowVat(number(rt, col::VALCHEL), v.num());
  };
}

// With "p" the installation's own fields of tran (TRAN_CS names them), each
// on a row of its own after the body: all of them, or none and a warning
// when the screen has no room for them.
void supplementaryRows(Runtime& rt, std::vector<FormField>& out, int& r) {
  table::Table* t = area(rt, "tran");
  if (!t) return;
  // The rows are built from the first free one; `r` then moves on by one for each field taken.
  for (FormField& f : entity::supplementaryRows(rt, *t, r, "TRAN_CS")) {
    out.push_back(std::move(f));
    ++r;
  }
}

}  // namespace

// Must run before receiptFields, which picks its blocks by FL. The rate is derived from the two
// amounts, VAL over VALDOL to six decimals, and is 0 when there is no currency amount.
void loadExtras(Runtime& rt) {
  splitDocuments(rt);
  const double valdol = number(rt, col::VALDOL);
  set(rt, col::CURS,
      Value::num(valdol == 0 ? 0 : roundDecimal(h_Div(number(rt, col::VAL), valdol), 6), 12, 6));
  set(rt, "FL", Value::chr(typeFlags(rt, str(rt, col::NRJUR), str(rt, col::TIPDCM))));
  set(rt, "LATXT", Value::num(254));
  set(rt, "ADDRIND", Value::logical(false));
  set(rt, "TOTINR", Value::num(0));
  set(rt, "TOTCONT", Value::num(0));
  Value text = get(rt, col::TXTLIBER);
  if (text.isText()) set(rt, col::TXTLIBER, Value::chr(trimBlanks(text.str())));
}

// The stored number carries its letter in front: "F123" becomes letter "F" and number "123" with
// blanks up to 19. Padding to 20 first lets an empty number split too. Run it once per load, since
// a second run would take "1" for the letter.
void splitDocuments(Runtime& rt) {
  for (auto [letter, number] :
       {std::pair{"FDOC", "NRDOC"}, {"FVAMA", "NRVAMA"}, {"FCHEL", "NRCHEL"}}) {
    std::string whole = padRight(str(rt, number), 20);
    set(rt, letter, Value::chr(whole.substr(0, 1)));
    set(rt, number, Value::chr(whole.substr(1)));
  }
}

// The reverse of splitDocuments, giving 20 characters. An empty letter becomes a blank so that the
// number still starts in the second place. A second run without a split between would put the
// letter in twice: "FF123".
void joinDocuments(Runtime& rt) {
  for (auto [letter, number] :
       {std::pair{"FDOC", "NRDOC"}, {"FVAMA", "NRVAMA"}, {"FCHEL", "NRCHEL"}}) {
    std::string l = padRight(str(rt, letter), 1).substr(0, 1);
    set(rt, number, Value::chr(l + padRight(str(rt, number), 19).substr(0, 19)));
  }
}

// Blocks and optional fields are chosen while the list is built, so a change of FL needs the list
// built again. `r` is the next free row, handed from block to block, which makes the order of the
// calls the order on the screen.
std::vector<FormField> receiptFields(Runtime& rt, const FormMode& mode) {
  std::vector<FormField> out;
  int r = 0;
  Row first{out, r++};
  first.add("RECEPTIE:Nr:", col::NRTRAN, 6, FieldEdit::Key).valid = numberRule;
  first.add("Tip:", col::TIPDCM, 5, FieldEdit::Never);
  first.add("/", col::MODEL, 1, FieldEdit::Letter).valid = modelRule;
  first.add("din", col::DATAINT, kFormDate, FieldEdit::Main).valid =
      [mode](Runtime& r2, const Value& v) { return entryDateRule(r2, v, mode); };
  out.back().refreshes = {col::DATADOC, col::FDSCAD,   col::CURS,
                          col::VAL,     col::TVAIFURN, col::OPTVA};
  // An import receipt's entry date cannot be entered once it has lots; other kinds are not held
  // back here. The warehouse below is closed by lots whatever the kind.
  out.back().when = [](Runtime& r2) { return kind(r2) != 'I' || !hasLots(r2); };
  first.add("Gestiunea:", col::GEST, 4, FieldEdit::Main).valid = warehouseRule;
  out.back().when = [](Runtime& r2) { return !hasLots(r2); };
  supplierBlock(rt, mode, out, r);
  switch (kind(rt)) {
    case 'I':
      importBlock(mode, out, r);
      break;
    case 'C':
      totalBlock(rt, out, r, true);
      break;
    default:
      totalBlock(rt, out, r, false);
  }
  if (flag(rt, "H")) expensesBlock(mode, out, r);
  Row last{out, r++};
  // The delegate needs both the flag and the column, because the tran table may lack DELEG.
  if (flag(rt, "d") && area(rt, "tran") && area(rt, "tran")->fieldPos(col::DELEG))
    last.add("Delegat:", col::DELEG, 5, FieldEdit::Main).valid = delegateRule;
  if (flag(rt, "N")) last.add("NUMAR COMANDA:", col::NRCMD, 12, FieldEdit::Main);
  if (flag(rt, "1")) {
    FormField& c = last.add("CENTRU:", col::CENTDOC, 11, FieldEdit::Main);
    c.valid = centreRule;
    c.note = [](Runtime& r2) { return centreName(r2); };
    // Display only once the receipt's month is archived.
    c.stateOf = [main = c.stateOf](Runtime& r2, const FormMode& m) {
      // `main` is a copy of the state rule made by Row::add, taken before it is replaced, so the
      // usual locking still applies while the month is not archived.
      return archived(r2) ? entity::kLocked : main(r2, m);
    };
    if (std::string rubric = centreRubric(rt); !rubric.empty())
      c.helpRun = entity::dictionaryHelp(rubric);
  }
  if (flag(rt, "p")) supplementaryRows(rt, out, r);
  return out;
}

// The answer is the field to return to, or "" when the form may be left. Only an import receipt
// with at least one customs amount other than zero is checked, so one without customs values
// passes. The error is shown here, and the caller gets only the field's name.
std::string receiptFormCheck(Runtime& rt, const FormMode& mode) {
  if (mode.op != 'A' && mode.op != 'E') return "";
  if (kind(rt) == 'I' && (number(rt, col::VALVAMA) != 0 || number(rt, col::TXVAMA) != 0 ||
                          number(rt, col::ACC) != 0 || number(rt, col::TVAVAMA) != 0)) {
    std::string why = customsRule(rt);
    if (!why.empty()) {
      sayError(rt, why);
      return col::VALVAMA;
    }
  }
  return "";
}

}  // namespace qv::stock
