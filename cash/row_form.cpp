// The form of a cash row. See row_form.h.
//
// Layer: cash.
#include "cash/row_form.h"

#include <memory>

#include "cash/row_buffer.h"
#include "cash/row_screens.h"
#include "cash/settled_document_check.h"
#include "cash/sheet_numbers.h"
#include "cash/sheet_rows.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/interaction.h"
#include "core/rounding.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/validation_steps.h"
#include "platform/term/keys.h"
#include "platform/value/arith.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/form/suppfields.h"

namespace qv::cash {
namespace {

using entity::FormField;
using entity::FormMode;
using rundata::callWithRefs;
using rundata::text;

using incvar::balance;
using incvar::collection;
using incvar::day;
using incvar::flag;
using incvar::foreign;
using incvar::generated;
using incvar::get;
using incvar::number;
using incvar::set;
using incvar::validated;
using incvar::yes;
// Lays out the form of a register row and checks what is typed into it. incFields builds the field
// list for the row's kind, and the fields carry closures for their state, check and list, which
// run later and work together through the INC_ variables. A check returns an empty text to accept
// and a message to refuse; several also write other variables, which the field then names in its
// refreshes. loadDerived supplies the derived amounts, among them the rest that incFields looks
// at, and incFormCheck tests the document number once more over the whole row.
std::string str(Runtime& rt, const std::string& field) {
  return incvar::text(rt, field);
}
using incvar::kind;

// ---- Field states ------------------------------------------------------------

// Key: journal, sheet, date, document (not once validated). Main: the
// settled document, the partner, the account (likewise). Free: the
// explanations and the centre. Amount: the amounts (not on a row a
// document generated). Never: shown only.
// MainDoc / FreeDoc: as Main / Free, and locked while the settled
// document gives their value (INC_DOCFIX, set by the document's check).
// AccountDoc: as MainDoc, but open when the document gives no account
// (INC_DOCCONT false), so the user types the one to post against.
enum class Edit {
  Never,
  Key,
  Main,
  MainDoc,
  AccountDoc,
  Free,
  FreeDoc,
  Amount,
  Vat,
  Model,
  Currency
};

// A value that is not logical counts as not fixed.
bool documentFixed(Runtime& rt) {
  const Value v = rt.getVar("INC_DOCFIX");
  return v.isLogical() && v.logical();
}

// Without INC_DOCCONT the account follows INC_DOCFIX alone, so a document that fixes the row locks
// the account too. Once the variable exists, both must be true.
bool documentAccount(Runtime& rt) {
  if (!rt.hasVar("INC_DOCCONT")) return documentFixed(rt);
  const Value v = rt.getVar("INC_DOCCONT");
  return documentFixed(rt) && v.isLogical() && v.logical();
}

// The order of the tests carries the rules: operations V and D lock everything, the free fields
// are settled next, and only then does validation lock the rest. Moving the validated test up
// would close the explanations and the centre on a validated row.
std::function<int(Runtime&, const FormMode&)> stateOf(Edit e) {
  return [e](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || e == Edit::Never) return entity::kLocked;
    if (e == Edit::Free) return entity::kEditable;
    // The document's value locks this field only until validation; a validated row opens it again.
    if (e == Edit::FreeDoc)
      return documentFixed(rt) && !validated(rt) ? entity::kLocked : entity::kEditable;
    if (validated(rt)) return entity::kLocked;
    if (e == Edit::MainDoc) return documentFixed(rt) ? entity::kLocked : entity::kEditable;
    if (e == Edit::AccountDoc) return documentAccount(rt) ? entity::kLocked : entity::kEditable;
    // Flag T turns the amounts round: the Amount and Currency fields are locked and the Vat field
    // opens. A row generated by a document locks all three. Currency also needs a currency row, so
    // on a lei row only the lei amount can be typed.
    switch (e) {
      case Edit::Amount:
        return generated(rt) || flag(rt, 'T') ? entity::kLocked : entity::kEditable;
      case Edit::Currency:
        return !foreign(rt) || generated(rt) || flag(rt, 'T') ? entity::kLocked : entity::kEditable;
      case Edit::Vat:
        return flag(rt, 'T') && !generated(rt) ? entity::kEditable : entity::kLocked;
      case Edit::Model:
        return flag(rt, 'N') || balance(rt) ? entity::kLocked : entity::kEditable;
      default:
        return entity::kEditable;
    }
  };
}

// Fields placed one after the other on a row of the form.
struct Row {
  // Only a reference to the list is held, so a Row must not outlive it. Each line of the form
  // makes its own Row over the same list.
  std::vector<FormField>& out;
  int row;
  int col = 1;
  FormField& add(const std::string& label, const std::string& field, int width, Edit e,
                 const std::string& picture = "") {
    FormField f = entity::fieldOf(label, field, picture);
    f.row = row;
    f.col = col;
    f.stateOf = stateOf(e);
    // The document typed on this form fixes them at once, not only when
    // the form is built again.
    if (e == Edit::AccountDoc) f.when = [](Runtime& rt) { return !documentAccount(rt); };
    // Repeats the MainDoc and FreeDoc conditions of stateOf in the opposite sense, true while the
    // field is open. The two must change together.
    if (e == Edit::MainDoc || e == Edit::FreeDoc)
      f.when = [e](Runtime& rt) {
        return !documentFixed(rt) || (e == Edit::FreeDoc && validated(rt));
      };
    // The label, a blank, the field and a blank. "JURNAL:" (7) with width 5 at column 1 puts the
    // next label at 1 + 7 + 1 + 5 + 1 = 15. The width is used for nothing else here, so a wrong
    // one misplaces the fields to the right and leaves this one as it is.
    col += static_cast<int>(label.size()) + 1 + width + 1;
    out.push_back(std::move(f));
    // The reference goes stale at the next add or shows, since the vector may move its elements.
    // Callers finish with it first, or take out.back() after the add.
    return out.back();
  }
  // A text shown after the fields, refreshed when a field names it.
  void shows(const std::string& name, std::function<Value(Runtime&)> what) {
    FormField f;
    f.field = name;
    f.row = row;
    f.col = col;
    f.shows = std::move(what);
    out.push_back(std::move(f));
  }
};

// Must equal the length of kAmountPicture, as the 11 given for the rates equals that of
// kRatePicture: the columns are counted from the widths, not from the pictures.
constexpr int kAmount = 12;
constexpr char kAmountPicture[] = "999999999.99";
constexpr char kRatePicture[] = "9999.999999";

// ---- Look-ups ------------------------------------------------------------------

// The first live row of the journal in order 1 (its opening balance when
// it has one); inc keeps its order and record.
std::string firstKind(Runtime& rt, const std::string& journal) {
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  if (!inc) return "";
  for ((void)inc->seek(Value::chr(journal), table::SeekMode::Soft); !inc->eof();
       (void)inc->skip(1)) {
    // The whole field is compared, so the journal must come as its full five characters; a trimmed
    // code would match no row. An empty answer means no live row, which journalError tells apart
    // from a first row of another kind.
    if (text(*inc, col::NRJUR) != journal) return "";
    if (!inc->deleted()) return text(*inc, col::TIPIP);
  }
  return "";
}

std::string currencyOf(Runtime& rt, const std::string& journal) {
  entity::TableScope scope(rt, "inc", 1);
  return scope.table() ? journalCurrency(*scope.table(), journal) : "";
}

// Whether tjur has the journal, and whether it is of the last level (no
// other journal code begins with its trimmed code).
struct JournalRow {
  bool exists = false, lastLevel = false;
};
JournalRow journalRow(Runtime& rt, const std::string& code) {
  JournalRow j;
  entity::TableScope scope(rt, "tjur", 1);
  table::Table* tjur = scope.table();
  // Without tjur both answers stay false, so journalError refuses the code.
  if (!tjur) return j;
  const std::string prefix = trimBlanks(code);
  j.lastLevel = true;
  // Seeking the trimmed code brings the journal and those below it one after another. With "MIC  "
  // and "MICA " in the table, asking for "MIC  " meets both, so exists is true and lastLevel
  // false.
  for ((void)tjur->seek(Value::chr(prefix), table::SeekMode::Soft); !tjur->eof();
       (void)tjur->skip(1)) {
    const std::string c = text(*tjur, col::NRJUR);
    if (c.compare(0, prefix.size(), prefix) != 0) break;
    // A deleted journal neither exists nor takes the last level away from the one above it.
    if (tjur->deleted()) continue;
    if (c == code)
      j.exists = true;
    else
      j.lastLevel = false;
  }
  return j;
}

// The type comes from the buffer and not from an argument, so TIPDOC must already be set. A blank
// currency, or a call that gives no number, yields 0.
double rateOf(Runtime& rt, const std::string& currency, Date d) {
  if (trimBlanks(currency).empty()) return 0;
  const char* fn = trimBlanks(str(rt, col::TIPDOC)) == "REEV" ? "VF_CSCHREV" : "VF_CSCHD";
  std::optional<Value> r = callByName(rt, fn, {Value::chr(currency), Value::date(d)});
  return r && r->isNum() ? r->num() : 0;
}

// INC_CALCSUMA: lei = currency x rate on a currency row not validated.
void leiFromCurrency(Runtime& rt) {
  // Reads the amount and the rate from the buffer, so a check must store the new value before
  // calling this. An amount of 100.00 at 4.976500 gives 497.65 lei.
  if (!foreign(rt) || validated(rt)) return;
  set(rt, col::SUMA,
      Value::num(roundDecimal(number(rt, col::SUMAVAL) * number(rt, col::CURS), 2), 12, 2));
}

// With flag "=" on an add: the explanations of the partner's latest row of
// the same type (order 4).
void copyExplanations(Runtime& rt) {
  entity::TableScope scope(rt, "inc", 4);
  table::Table* inc = scope.table();
  if (!inc) return;
  // The "~" added for the seek sorts after the partner's own rows, so the step back reaches the
  // last of them and the walk goes from newest to oldest.
  const std::string key = str(rt, col::TIPPART) + "-" + str(rt, col::PARTENER);
  (void)inc->seek(Value::chr(key + "~"), table::SeekMode::Soft);
  if (inc->eof())
    (void)inc->goBottom();
  else
    (void)inc->skip(-1);
  for (; !inc->bof() && !inc->eof(); (void)inc->skip(-1)) {
    if (text(*inc, col::TIPPART) + "-" + text(*inc, col::PARTENER) != key) return;
    // Rows of other types are passed over, not a reason to stop. If no live row of the type turns
    // up before the partner changes, the explanations in the buffer stay as they are.
    if (inc->deleted() || text(*inc, col::TIPDOC) != str(rt, col::TIPDOC)) continue;
    set(rt, col::OBS1FAC, Value::chr(text(*inc, col::OBS1FAC)));
    set(rt, col::OBS2FAC, Value::chr(text(*inc, col::OBS2FAC)));
    return;
  }
}

// ---- Field rules ---------------------------------------------------------------

std::string dateRule(Runtime& rt, const Value& v) {
  if (!v.isDate() || v.date().empty()) return "Data eronata !";
  // A call that gives no answer lets the date through.
  if (std::optional<Value> ok = callByName(rt, "VALIDLUNA", {v}); ok && !yes(ok))
    return entity::kNotInWorkingMonth;
  // INC_CALCCURS: the day's rate on a row not validated.
  if (!validated(rt) && v.date() != day(rt, col::DATA)) {
    set(rt, col::DATA, v);
    set(rt, col::CURS, Value::num(rateOf(rt, str(rt, col::MONEDA), v.date()), 12, 6));
    // Comes last because it multiplies by the rate just stored. An unchanged date does not get
    // here, so a rate implied by a typed lei amount survives a pass through the date field.
    leiFromCurrency(rt);
  }
  return "";
}

// INC_VALFAC by name: the settled document's check and its amounts.
std::string documentRule(Runtime& rt) {
  // Without the function, document numbers are accepted as typed.
  if (!rt.registry().find("INC_VALFAC")) return "";
  std::vector<Value> a{Value::chr(""), Value::chr(""), Value::logical(false)};
  std::optional<Value> ok = callWithRefs(rt, "INC_VALFAC", a);
  if (yes(ok)) return "";
  // An empty text would mean accepted, so a refusal that brings no message is returned as one
  // blank.
  return a[1].isText() && !a[1].str().empty() ? a[1].str() : std::string(" ");
}

std::string partnerRule(Runtime& rt, const Value& v, const FormMode& m) {
  // Must run before PARTENER is set below: it compares the code with the one still in the buffer
  // to see whether the partner changed.
  const std::string why = partnerError(rt, v.isText() ? v.str() : "");
  if (!why.empty()) return why;
  if (m.op == 'A' && flag(rt, '=') && !trimBlanks(v.str()).empty()) {
    set(rt, col::PARTENER, v);
    // Builds its key from the buffer, which is why the new code is stored first.
    copyExplanations(rt);
  }
  return "";
}

// ---- The blocks ------------------------------------------------------------------

void amountsOfBalance(std::vector<FormField>& out, int& r) {
  Row a{out, r++};
  a.add("SOLD:", col::SUMAVAL, kAmount, Edit::Currency, kAmountPicture).valid = [](Runtime& rt,
                                                                                   const Value& v) {
    set(rt, col::SUMAVAL, v);
    leiFromCurrency(rt);
    return std::string();
  };
  out.back().refreshes = {col::SUMA};
  // On a balance row the rate can be typed, and the lei amount follows it; amountsOfRow only shows
  // the rate.
  a.add("x", col::CURS, 11, Edit::Currency, kRatePicture).valid = [](Runtime& rt, const Value& v) {
    set(rt, col::CURS, v);
    leiFromCurrency(rt);
    return std::string();
  };
  out.back().refreshes = {col::SUMA};
  a.add("=", col::SUMA, kAmount, Edit::Amount, kAmountPicture);
}

void settledDocument(Runtime& rt, std::vector<FormField>& out, int& r, bool in) {
  Row a{out, r++};
  // A collection has no part letter field. On a payment the letter stands before the number and is
  // checked by partLetterError.
  if (!in) {
    FormField& part = a.add("REPREZENTIND: Nr.rec.:", col::TIPFACT, 1, Edit::Main);
    part.valid = [](Runtime& rt, const Value& v) {
      return partLetterError(rt, v.isText() ? v.str() : "");
    };
    part.helpRun = [](Runtime& rt, int top, int left, int bottom) {
      (void)callByName(rt, "HLP_TIPFACT", {Value::num(top), Value::num(left), Value::num(bottom)});
    };
    // Put together once, while the form is built, with the letters that partLetterError accepts
    // for the row's currency at that moment.
    part.hint =
        std::string("F-furnizor, ") + (foreign(rt) ? "" : "V-vama, C-cheltuieli, ") + "' '-spatiu";
  }
  a.add(in ? "REPREZENTIND: Nr.fact:" : "-", col::NRFAC, 6, Edit::Main);
  FormField& doc = out.back();
  // The document's check runs when the number or the part letter changed
  // since the form opened or was last checked (a row a spread generated
  // keeps its share). A number still blank names no document: nothing is
  // fixed by one, and the partner and account typed stay.
  struct Checked {
    std::string part, number;
  };
  // Shared and not held by value, because a copy of the closure would otherwise keep its own pair
  // and miss the last accepted values.
  auto checked = std::make_shared<Checked>(Checked{str(rt, col::TIPFACT), str(rt, col::NRFAC)});
  doc.valid = [checked](Runtime& rt2, const Value& v) {
    const std::string typed = v.isText() ? v.str() : "";
    if (typed == checked->number) {
      if (trimBlanks(typed).empty()) {
        // Undoes the lock an earlier document may have left, so the partner and the account can be
        // typed.
        rt2.setVar("INC_DOCFIX", Value::logical(false));
        return std::string();
      }
      // The number alone does not decide. With "F" and a number already checked, changing the
      // letter to "V" sends the same number through the check again.
      if (str(rt2, col::TIPFACT) == checked->part) return std::string();
    }
    set(rt2, col::NRFAC, v);
    const std::string why = documentRule(rt2);
    // After a refusal the old pair stays, so the same wrong number is checked again and not taken
    // as known.
    if (why.empty()) *checked = Checked{str(rt2, col::TIPFACT), typed};
    return why;
  };
  doc.refreshes = {"PARTENER", "TIPPART", "OBS1FAC", "OBSPART",  "CONTCR",  "CONTIT",
                   "DEVAL",    "DECURS",  "DE",      "FTVANEEX", "SUMAVAL", "SUMA"};
  doc.help = "X_LISTA_FACTURI";
}

void partnerBlock(const FormMode& mode, std::vector<FormField>& out, int& r, bool in) {
  Row a{out, r++};
  a.add(in ? "PLATITOR:" : "BENEFICIAR:", col::TIPPART, 1, Edit::MainDoc).valid =
      [](Runtime& rt, const Value& v) { return partnerKindError(rt, v.isText() ? v.str() : ""); };
  out.back().helpRun = entity::dictionaryHelp("Tip partener");
  // The mode is captured by value, since the closure is called after this function has returned.
  a.add("-", col::PARTENER, 7, Edit::MainDoc).valid = [mode](Runtime& rt, const Value& v) {
    return partnerRule(rt, v, mode);
  };
  out.back().helpRun = entity::partnerHelp("INC_TIPPART", "INC_DATA");
  out.back().refreshes = {"OBSPART", "CONTCR", "CONTIT", "OBS1FAC", "OBS2FAC"};
  Row b{out, r++};
  b.add("Explicatii:", col::OBSPART, 40, Edit::Free);
  Row c{out, r++};
  c.add("CONT CORESPONDENT:", col::CONTCR, 11, Edit::AccountDoc).valid = [](Runtime& rt,
                                                                            const Value& v) {
    // No account is allowed; the name shown beside it must then be cleared, or the former
    // account's name would stay.
    if (trimBlanks(v.str()).empty()) {
      set(rt, "CONTIT", Value::chr(""));
      return std::string();
    }
    std::vector<Value> a2{v, Value(), Value()};
    std::optional<Value> ok = callWithRefs(rt, "VF_CONT", a2);
    // Only a clear no refuses the account; a call without an answer accepts it. The name to show
    // comes back in a2[1].
    if (ok && !yes(ok)) return std::string("Cont INEXISTENT !");
    set(rt, "CONTIT", Value::chr(a2[1].isText() ? rtrimBlanks(a2[1].str()) : ""));
    return std::string();
  };
  out.back().help = "HLP_CONT";
  out.back().refreshes = {"CONTIT"};
  c.shows("CONTIT", [](Runtime& rt) { return Value::chr(str(rt, "CONTIT")); });
  Row d{out, r++};
  d.add("CENTRU:", col::CENTDOC, 11, Edit::Free);
}

// The columns' headings over the amounts, each ending with its column.
void amountHeadings(std::vector<FormField>& out, int row) {
  struct Heading {
    const char* text;
    int lastCol;
  };
  // The amounts' row: a label of 11 and its blank, the currency amount (12),
  // " x ", the rate (11), " = ", the lei amount (12), " exigib. ", the VAT.
  constexpr int currencyEnd = 1 + 12 + kAmount - 1;
  constexpr int leiEnd = currencyEnd + 3 + 11 + 3 + kAmount;
  constexpr int vatEnd = leiEnd + 9 + kAmount;
  for (const Heading& h :
       {Heading{"Suma", currencyEnd}, Heading{"Suma LEI", leiEnd}, Heading{col::TVA, vatEnd}}) {
    FormField f;
    f.field = std::string("heading ") + h.text;
    f.row = row;
    // A text shown stands one column after where it is placed.
    f.col = h.lastCol - static_cast<int>(std::string(h.text).size());
    f.shows = [t = std::string(h.text)](Runtime&) { return Value::chr(t); };
    out.push_back(std::move(f));
  }
}

void amountsOfRow(std::vector<FormField>& out, int& r, bool in) {
  amountHeadings(out, r++);
  Row a{out, r++};
  // The first labels of both rows are filled up to 11 characters, and "neexig." and "exigib." have
  // 7 each, so the two rows of amounts line up under the headings. A label of another length
  // shifts all that follows it.
  a.add(in ? "DE INCASAT:" : "DE PLATIT: ", "DEVAL", kAmount, Edit::Never, kAmountPicture);
  a.add("x", "DECURS", 11, Edit::Never, kRatePicture);
  a.add("=", "DE", kAmount, Edit::Never, kAmountPicture);
  a.add("neexig.", "FTVANEEX", kAmount, Edit::Never, kAmountPicture);
  Row b{out, r++};
  b.add(in ? "INCASAT:   " : "PLATIT:    ", col::SUMAVAL, kAmount, Edit::Currency, kAmountPicture)
      .valid = [](Runtime& rt, const Value& v) {
    set(rt, col::SUMAVAL, v);
    leiFromCurrency(rt);
    return std::string();
  };
  out.back().refreshes = {col::SUMA};
  b.add("x", col::CURS, 11, Edit::Never, kRatePicture);
  b.add("=", col::SUMA, kAmount, Edit::Amount, kAmountPicture).valid = [](Runtime& rt,
                                                                          const Value& v) {
    // A lei amount typed on a currency row: the rate it implies.
    if (foreign(rt) && number(rt, col::SUMAVAL) != 0 && v.isNum())
      set(rt, col::CURS,
          Value::num(roundDecimal(h_Div(v.num(), number(rt, col::SUMAVAL)), 6), 12, 6));
    // leiFromCurrency is left out on purpose of the rule above: it would replace the typed amount
    // by the product with a rounded rate. Typing 497.65 against 100.00 sets the rate to 4.976500.
    return std::string();
  };
  out.back().refreshes = {col::CURS};
  b.add("exigib.", col::TVAIP, kAmount, Edit::Vat, kAmountPicture);
}

void restRow(std::vector<FormField>& out, int& r) {
  Row a{out, r++};
  a.add("SUMA RAMASA:", "SUMARV", kAmount, Edit::Never, kAmountPicture);
  a.add("=", "SUMAR", kAmount, Edit::Never, kAmountPicture);
}

}  // namespace

std::string journalError(Runtime& rt, const std::string& journal) {
  // Made exactly five characters, because the look-ups below compare it with the whole field.
  const std::string code = padRight(journal, 5).substr(0, 5);
  const JournalRow j = journalRow(rt, code);
  // Of the journals in tjur only those whose code begins with "MI" belong to this register.
  if (code.compare(0, 2, "MI") != 0 || !j.exists) return code + " - tip jurnal eronat !";
  if (!j.lastLevel) return code + " - nu este de ultimul nivel !";
  const std::string first = firstKind(rt, code);
  // Returns before the currency test, as a journal without live rows has no currency to compare
  // with.
  if (first.empty() && balance(rt)) return "";  // the opening balance itself
  // An empty answer fails here too, so an ordinary row cannot be the first of a journal; its
  // opening balance has to be entered before it.
  if (first != "S") return code + " - fara sold inceput !";
  if (trimBlanks(currencyOf(rt, code)) != trimBlanks(str(rt, col::MONEDA)))
    return "Moneda jurnalului # moneda inregistrarii !";
  if (!balance(rt)) {
    // This key stops at the type, ten characters, and so asks whether the journal has the type at
    // all. modelError adds the model as the eleventh.
    const std::string type = padRight(str(rt, col::TIPDOC), 5).substr(0, 5);
    std::optional<Value> found = callByName(rt, "SR_TDOC", {Value::chr(code + type)});
    if (found && !yes(found)) return type + " - tip document inaccesibil !";
  }
  return "";
}

std::string sheetError(Runtime& rt, const std::string& sheet) {
  if (trimBlanks(sheet).empty()) return "Nr.fila este vid !";
  entity::TableScope scope(rt, "inc", 1);
  table::Table* inc = scope.table();
  // When inc cannot be reached the test is left out and the sheet is accepted.
  if (inc && sheetClosed(*inc, padRight(str(rt, col::NRJUR), 5), padRight(sheet, 6)))
    return "Fila este inchisa !";
  return "";
}

std::string modelError(Runtime& rt, const std::string& model) {
  if (balance(rt)) return "";  // a balance row has no type's model
  if (trimBlanks(model).empty()) return "Cod model absent !";
  const std::string key = padRight(str(rt, col::NRJUR), 5) + padRight(str(rt, col::TIPDOC), 5) +
                          padRight(model, 1).substr(0, 1);
  std::optional<Value> found = callByName(rt, "SR_TDOC", {Value::chr(key)});
  if (found && !yes(found)) return "Tip document INEXISTENT !";
  return "";
}

std::string numberError(Runtime& rt, const std::string& number, bool add) {
  if (trimBlanks(number).empty()) return "Nr.document absent !";
  entity::TableScope scope(rt, "inc", -1);
  table::Table* inc = scope.table();
  if (!inc) return "";
  // Apart from the number and the add mark, the facts come from the buffer, so the answer holds
  // only until one of those fields changes.
  NumberCheck c;
  c.add = add;
  c.journal = str(rt, col::NRJUR);
  c.sheet = str(rt, col::NRFILA);
  c.kind = kind(rt);
  c.type = padRight(str(rt, col::TIPDOC), 5);
  c.number = number;
  c.day = day(rt, col::DATA);
  c.documentDay = day(rt, col::DATADOC);
  // The row being edited must not be found as its own duplicate, so its record goes along. On an
  // add there is no such row and 0 is passed.
  c.self = add || scope.start() == 0 ? 0 : scope.start();
  return numberTaken(*inc, c) ? "Numar document existent !" : "";
}

std::string partLetterError(Runtime& rt, const std::string& letter) {
  const bool lei = !foreign(rt);
  // The blank at the end is a real choice: an empty letter is padded to one blank and found there.
  // A currency row refuses V and C.
  const std::string allowed = lei ? "FVC " : "F ";
  const std::string l = padRight(letter, 1).substr(0, 1);
  if (allowed.find(l) != std::string::npos) return "";
  return std::string("Tastati: ") + (lei ? "F,V,C" : "F") + " sau spatiu !";
}

std::string partnerKindError(Runtime& rt, const std::string& kindLetter) {
  // A dictionary without the rubric leaves the kind to the partner's check.
  if (trimBlanks(kindLetter).empty() || !rubricOf(rt, "Tip partener").exists) return "";
  // The dictionary is asked with the rubric and the term run together as one key.
  std::vector<Value> a{Value::chr("Tip partener" + padRight(kindLetter, 1)), Value(), Value()};
  std::optional<Value> ok = callWithRefs(rt, "VF_DICT", a);
  return ok && !yes(ok) ? "Tip partener INEXISTENT !" : "";
}

// An accepted code also fills the buffer: the partner's name goes to OBSPART, and the account with
// its name to CONTCR and CONTIT. A blank code is accepted and changes nothing.
std::string partnerError(Runtime& rt, const std::string& code) {
  if (trimBlanks(code).empty()) return "";
  // VF_PART(code, @name, ... @contdb (13), @contcr (14)).
  std::vector<Value> a(15);
  a[0] = Value::chr(str(rt, col::TIPPART) + code);
  std::optional<Value> ok = callWithRefs(rt, "VF_PART", a);
  if (!ok) return "";
  if (!yes(ok)) return std::string(collection(rt) ? "Platitor" : "Beneficiar") + " INEXISTENT !";
  const bool changed = trimBlanks(code) != trimBlanks(str(rt, col::PARTENER));
  // A partner merely confirmed keeps the text typed in OBSPART; the name is put there only for a
  // new partner or when the field is blank.
  if ((changed || trimBlanks(str(rt, col::OBSPART)).empty()) && a[1].isText())
    set(rt, col::OBSPART, Value::chr(padRight(a[1].str(), 40).substr(0, 40)));
  // The partner's account when no document is named.
  if (changed && trimBlanks(str(rt, col::NRFAC)).empty()) {
    // A collection takes the account from a[13], a payment from a[14]. A blank one leaves CONTCR
    // as it was.
    const Value& account = collection(rt) ? a[13] : a[14];
    if (account.isText() && !trimBlanks(account.str()).empty()) {
      set(rt, col::CONTCR, Value::chr(padRight(account.str(), 11).substr(0, 11)));
      set(rt, "CONTIT", Value::chr(accountName(rt, account.str())));
    }
  }
  return "";
}

void loadDerived(Runtime& rt) {
  const double currency = number(rt, col::SUMAVAL);
  // The rate is worked back from the two amounts: 497.65 over 100.00 gives 4.976500. With no
  // currency amount there is nothing to divide by, and the day's rate is fetched only when CURS
  // holds no number yet.
  if (currency != 0)
    set(rt, col::CURS, Value::num(roundDecimal(h_Div(number(rt, col::SUMA), currency), 6), 12, 6));
  else if (!get(rt, col::CURS).isNum())
    set(rt, col::CURS, Value::num(rateOf(rt, str(rt, col::MONEDA), day(rt, col::DATA)), 12, 6));
  set(rt, "FL",
      Value::chr(balance(rt) ? ""
                             : rundata::typeFlags(rt, str(rt, col::NRJUR), str(rt, col::TIPDOC))));
  set(rt, "CONTIT", Value::chr(accountName(rt, str(rt, col::CONTCR))));
  // Only values that are not numbers become 0, so the rest of a running spread is kept for
  // incFields to see.
  for (const char* v : {"DE", "DEVAL", "DECURS", "FTVANEEX", "SUMAR", "SUMAR0", "SUMARV", "SRV0"})
    if (!get(rt, v).isNum()) set(rt, v, Value::num(0, 12, 2));
  if (!get(rt, "DEMONEDA").isText()) set(rt, "DEMONEDA", Value::chr(""));
}

std::vector<FormField> incFields(Runtime& rt, const FormMode& mode) {
  std::vector<FormField> out;
  // The next free line of the form. The blocks take it by reference and move it on, so the order
  // of the calls is the order on the screen.
  int r = 0;
  Row state{out, r++};
  state.add("Stare:", col::STARE, 3, Edit::Never);
  Row a{out, r++};
  a.add("JURNAL:", col::NRJUR, 5, Edit::Key).valid = [](Runtime& rt2, const Value& v) {
    return journalError(rt2, v.isText() ? v.str() : "");
  };
  out.back().help = "HLP_TJUR";
  a.add("Nr.fila:", col::NRFILA, 6, Edit::Key).valid = [](Runtime& rt2, const Value& v) {
    return sheetError(rt2, v.isText() ? v.str() : "");
  };
  out.back().helpRun = [](Runtime& rt2, int top, int left, int bottom) {
    (void)callByName(rt2, "HLP_INC",
                     {Value::num(top), Value::num(left), Value::num(bottom),
                      Value::chr(str(rt2, col::NRJUR)), Value::logical(true)});
  };
  a.add("Data :", col::DATA, 10, Edit::Key).valid = dateRule;
  out.back().refreshes = {col::CURS, col::SUMA};
  Row b{out, r++};
  b.add("DOCUMENT:", col::TIPDOC, 5, Edit::Never);
  b.add("", col::MODEL, 1, Edit::Model).valid = [](Runtime& rt2, const Value& v) {
    return modelError(rt2, v.isText() ? v.str() : "");
  };
  b.add("Nr.docum. :", col::NRDOC, 20, Edit::Key).valid = [mode](Runtime& rt2, const Value& v) {
    return numberError(rt2, v.isText() ? v.str() : "", mode.op == 'A');
  };
  b.add("Data :", col::DATADOC, 10, Edit::Key);
  // A balance row settles no document and has no partner, so its form ends after the head and one
  // line of amounts.
  if (balance(rt)) {
    amountsOfBalance(out, r);
    return out;
  }
  // Decided once for the whole form: the labels of the three blocks and the presence of the part
  // letter depend on it.
  const bool in = collection(rt);
  settledDocument(rt, out, r, in);
  Row e{out, r++};
  e.add("Explicatii:", col::OBS1FAC, 40, Edit::FreeDoc);
  Row f{out, r++};
  FormField& second = f.add("           ", col::OBS2FAC, 40, Edit::Free);
  second.help = "HLP_OBS2FAC";
  // With flag "c": a term of the kind's dictionary list.
  second.valid = [](Runtime& rt2, const Value& v) {
    const std::string rubric = explanationRubric(rt2);
    // Without a rubric the text is free, and a blank is accepted in either case.
    if (rubric.empty() || trimBlanks(v.isText() ? v.str() : "").empty()) return std::string();
    std::vector<Value> a{Value::chr(rubric + (v.isText() ? v.str() : "")), Value(), Value()};
    const std::optional<Value> ok = callWithRefs(rt2, "VF_DICT", a);
    return ok && !yes(ok) ? std::string(ui::text::kNotInDictionary) : std::string();
  };
  partnerBlock(mode, out, r, in);
  amountsOfRow(out, r, in);
  // While a spread runs (a rest before this row), also on the row that
  // takes the last of it.
  if (number(rt, "SUMAR") != 0 || number(rt, "SUMARV") != 0 || number(rt, "SRV0") != 0)
    restRow(out, r);
  return out;
}

void incFormKeys(Runtime& rt, ui::Window& form, const FormMode& mode) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || (mode.op != 'A' && mode.op != 'E') || balance(rt)) return;
  // The handler holds references to rt and form, so the key must not be used after either is gone.
  tk->setFuncKey(
      &form,
      {key::F2, "F2         - Lista facturilor", [&rt, &form](ui::Toolkit& k, const ui::KeyCall&) {
         // The document field's own list (its F1), from wherever the
         // cursor stands; beeps while the field is locked.
         const std::string name = "INC_NRFAC";
         ui::GetRef doc;
         if (std::vector<ui::FormItem>* items = ui::formItems(form))
           for (const ui::FormItem& item : *items)
             if (const ui::GetRef* g = std::get_if<ui::GetRef>(&item); g && (*g)->name() == name)
               doc = *g;
         // Covers a form without the document field, a field locked by its state and one that has
         // no list.
         if (!doc || doc->cargo.status == ui::kGetLocked || !doc->cargo.f1) {
           k.beepErr();
           return Value();
         }
         const ui::Get* active = ui::getActive(k);
         if (active && active->name() == name) {
           doc->cargo.f1(k, *doc);
           return Value();
         }
         // Leave the field the cursor is on for the document field,
         // then its list.
         (void)ui::setNextGet(k, doc);
         // The list belongs to the document field, so it can open only once the cursor is there.
         // The keys are queued for that: Up leaves the current field, and F1, read next, opens the
         // list. Without the hook no list opens.
         if (const CoreUiHooks& h = coreUiHooks(rt); h.stuffKeys) h.stuffKeys({key::Up, key::F1});
         return Value();
       }});
}

std::string incFormCheck(Runtime& rt, const FormMode& mode) {
  if (mode.op != 'A' && mode.op != 'E') return "";
  // The number checked once more against what the other fields became.
  if (!validated(rt)) {
    // The number is taken from the buffer, and a validated row is not tested, as its number is
    // locked.
    const std::string why = numberError(rt, str(rt, col::NRDOC), mode.op == 'A');
    if (!why.empty()) {
      rundata::sayError(rt, why);
      // The result is the name of the field at fault, not the message, which has already been
      // shown.
      return col::NRDOC;
    }
  }
  return "";
}

}  // namespace qv::cash
