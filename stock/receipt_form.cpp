// The header form of a receipt. See receipt_form.h.
//
// Layer: stock.
#include "stock/receipt_form.h"

#include <cmath>

#include "core/rounding.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_checks.h"
#include "stock/receipt_data.h"
#include "stock/receipt_rules.h"
#include "stock/receipt_vat.h"

namespace qv::stock {

const std::vector<std::string> kBufferVars = {
    "FDOC", "FVAMA", "FCHEL", "CURS", "FL", "LATXT", "ADDRIND", "TOTINR", "TOTCONT", "CS", "LTVA"};

namespace {

using entity::FormField;
using entity::FormMode;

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
bool flag(Runtime& rt, const std::string& letters) {
  return str(rt, "FL").find(letters) != std::string::npos;
}
char kind(Runtime& rt) {
  std::string f = str(rt, "FL");
  return f.empty() ? ' ' : f[0];
}
bool open(Runtime& rt) {
  return trimBlanks(str(rt, "STARE")).empty();
}

// A look-up by registry name: whether `name` finds the key (true when this
// program lacks the function: nothing to check against); *name the name
// handed back.
bool found(Runtime& rt, const char* fn, const std::string& key, std::string* name = nullptr) {
  std::vector<Value> args{Value::chr(key), Value(), Value()};
  std::optional<Value> r = callWithRefs(rt, fn, args);
  if (!r) return true;
  if (name && args[1].isText()) *name = args[1].str();
  return r->isLogical() && r->logical();
}

// Whether the receipt being edited has lots.
bool hasLots(Runtime& rt) {
  entity::TableScope lots(rt, "lotm", 4);
  table::Table* t = lots.table();
  if (!t) return false;
  (void)t->seek(Value::chr(str(rt, "NRTRAN")), table::SeekMode::Exact);
  return t->found() && !t->eof();
}

// The rate of a currency at a day (VF_CSCHD), 0 for lei.
double rateAt(Runtime& rt, const std::string& currency, Date d) {
  if (trimBlanks(currency).empty()) return 0;
  std::optional<Value> r = callOptional(rt, "VF_CSCHD", {Value::chr(currency), Value::date(d)});
  return r && r->isNum() ? r->num() : 0;
}

void leiFromCurrency(Runtime& rt) {
  if (number(rt, "CURS") != 0)
    set(rt, "VAL", Value::num(roundDecimal(number(rt, "VALDOL") * number(rt, "CURS"), 2), 14, 2));
}

// ---- Field states ------------------------------------------------------------

enum class Edit { Never, Key, Main, Letter, Vat };

std::function<int(Runtime&, const FormMode&)> stateOf(Edit e) {
  return [e](Runtime& rt, const FormMode& m) {
    if (m.op == 'V' || m.op == 'D' || e == Edit::Never) return entity::kLocked;
    if (m.op == 'A')
      return e == Edit::Key   ? entity::kRequired
             : e == Edit::Vat ? (flag(rt, "J") ? entity::kEditable : entity::kLocked)
                              : entity::kEditable;
    switch (e) {
      case Edit::Letter:
        return entity::kEditable;
      case Edit::Main:
        return open(rt) ? entity::kEditable : entity::kLocked;
      case Edit::Vat:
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
  FormField& add(const std::string& label, const std::string& field, int width, Edit e,
                 const std::string& picture = "") {
    FormField f = entity::fieldOf(label, field, picture);
    f.row = row;
    f.col = col;
    f.stateOf = stateOf(e);
    col += static_cast<int>(label.size()) + 1 + width + 1;
    out.push_back(std::move(f));
    return out.back();
  }
};

constexpr int kDate = 10, kAmount = 14;

// ---- Field rules ---------------------------------------------------------------

std::string numberRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return "Nr.receptie vid !";
  if (found(rt, "VF_TRAN", v.str())) return "Receptie EXISTENTA !";
  return "";
}

std::string modelRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return "Cod model absent !";
  const std::string key =
      padRight(str(rt, "NRJUR"), 5) + padRight(str(rt, "TIPDCM"), 5) + padRight(v.str(), 1);
  std::optional<Value> r = callOptional(rt, "SR_TDOC", {Value::chr(key)});
  if (r && !(r->isLogical() && r->logical())) return "Tip document INEXISTENT !";
  return "";
}

std::string entryDateRule(Runtime& rt, const Value& v, const FormMode& m) {
  const Date now = v.isDate() ? v.date() : Date{};
  if (now.empty()) return "Data eronata ! ESC - abandon";
  if (m.op == 'E') {
    table::Table* t = area(rt, "tran");
    const Date before = t && !t->eof() ? date(*t, "DATAINT") : Date{};
    if (entryDateChangesVat(rt, str(rt, "NRTRAN"), before, now))
      return "Modificare data receptie implica cote TVA diferite !";
  }
  if (std::optional<Value> ok = callOptional(rt, "VALIDLUNA", {Value::date(now)});
      ok && ok->isLogical() && !ok->logical())
    return " ";  // VALIDLUNA told the user
  if (!trimBlanks(str(rt, "MONEDA")).empty()) {
    set(rt, "CURS", Value::num(rateAt(rt, str(rt, "MONEDA"), now), 12, 6));
    leiFromCurrency(rt);
  }
  if (m.op == 'A' || day(rt, "DATADOC").empty()) set(rt, "DATADOC", Value::date(now));
  if (kind(rt) == 'I' || kind(rt) == 'C') {
    set(rt, "DATAINT", v);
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
  if (!trimBlanks(str(rt, "FURNIZOR")).empty())
    (void)found(rt, "VF_PART", str(rt, "TIPFURN") + str(rt, "FURNIZOR"), &name);
  return name;
}

std::string supplierRule(Runtime& rt, const Value& v) {
  if (!found(rt, "VF_PART", str(rt, "TIPFURN") + v.str())) return "Partener INEXISTENT !";
  // Its status and the VAT operations it allows.
  set(rt, "FURNIZOR", v);
  return vatOnReceipt(rt, false);
}

std::string firmRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty() || found(rt, "VF_FIRM", v.str())) return "";
  return "Firma INEXISTENTA !";
}

// A document letter needs its creditor.
std::function<std::string(Runtime&, const Value&)> letterRule(const char* creditor,
                                                              const char* message) {
  return [creditor, message](Runtime& rt, const Value& v) {
    if (!trimBlanks(v.str()).empty() && trimBlanks(str(rt, creditor)).empty()) return message;
    return "";
  };
}

std::function<std::string(Runtime&, const Value&)> dueRule(char part, const char* creditor,
                                                           const char* document) {
  return [=](Runtime& rt, const Value& v) {
    DueCheck c{part, creditor ? str(rt, creditor) : "", day(rt, document),
               v.isDate() ? v.date() : Date{}, v.isDate() || v.isNil()};
    return dueDateError(c);
  };
}

// The customs total against its parts.
std::string customsRule(Runtime& rt) {
  return customsTotalError(number(rt, "VALVAMA"), number(rt, "TXVAMA"), number(rt, "ACC"),
                           number(rt, "TVAVAMA"));
}

std::string vatOperationRule(Runtime& rt, const Value& v) {
  Value allowed = rt.getVar("XR_LOPTVA");
  if (!allowed.isArray() || allowed.arrayRef()->items.empty()) return "";
  for (const Value& a : allowed.arrayRef()->items)
    if (a.isText() && trimBlanks(a.str()) == trimBlanks(v.str())) return "";
  return "Operatie TVA nepermisa !";
}

std::string delegateRule(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty() || found(rt, "VF_PER", v.str())) return "";
  return "Persoana (Delegat) INEXISTENTA !";
}

// ---- The blocks ------------------------------------------------------------------

void supplierBlock(Runtime& rt, std::vector<FormField>& out, int& r) {
  Row a{out, r++};
  a.add("FURNIZOR:", "TIPFURN", 1, Edit::Main);
  a.add("-", "FURNIZOR", 7, Edit::Main).valid = supplierRule;
  out.back().refreshes = {"NUMEFURN", "TVAIFURN", "OPTVA"};
  a.add("Doc:", "FDOC", 1, Edit::Letter);
  a.add("-", "NRDOC", 19, Edit::Main, "@S19");
  a.add("din", "DATADOC", kDate, Edit::Main);
  Row b{out, r++};
  b.add("RTVAI:", "TVAIFURN", 1, Edit::Never);
  b.add("OpTVA:", "OPTVA", 5, Edit::Vat).valid = vatOperationRule;
  if (flag(rt, "s"))
    b.add("Scadent:", "FDSCAD", kDate, flag(rt, "(s)") ? Edit::Main : Edit::Never).valid =
        dueRule('F', nullptr, "DATADOC");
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
  const char *label, *code, *letter, *number, *date, *due;
  char part;
  const char* missing;  // the letter typed without the creditor
};
Row creditorRows(std::vector<FormField>& out, int& r, const Creditor& c) {
  Row a{out, r++};
  a.add(c.label, c.code, 7, Edit::Main).valid = firmRule;
  a.add("Doc:", c.letter, 1, Edit::Letter).valid = letterRule(c.code, c.missing);
  a.add("-", c.number, 19, Edit::Main, "@S19");
  a.add("din", c.date, kDate, Edit::Main);
  Row b{out, r++};
  b.add("Scadent:", c.due, kDate, Edit::Main).valid = dueRule(c.part, c.code, c.date);
  return b;
}

void importBlock(std::vector<FormField>& out, int& r) {
  Row a{out, r++};
  a.add("Valoare:", "VALDOL", kAmount, Edit::Main).valid = [](Runtime& rt, const Value&) {
    leiFromCurrency(rt);
    return "";
  };
  out.back().refreshes = {"VAL"};
  a.add("", "MONEDA", 3, Edit::Main).valid = [](Runtime& rt, const Value& v) {
    if (trimBlanks(v.str()).empty()) return std::string();
    std::string why;
    if (!found(rt, "VF_DICT", "Moneda      " + v.str())) return std::string("Moneda INEXISTENTA !");
    set(rt, "CURS", Value::num(rateAt(rt, v.str(), day(rt, "DATAINT")), 12, 6));
    leiFromCurrency(rt);
    return why;
  };
  out.back().refreshes = {"CURS", "VAL"};
  a.add("x", "CURS", 9, Edit::Main, "99.999999").valid = [](Runtime& rt, const Value&) {
    leiFromCurrency(rt);
    return "";
  };
  out.back().refreshes = {"VAL"};
  a.add("=", "VAL", kAmount, Edit::Main).valid = [](Runtime& rt, const Value& v) {
    // The lei value typed: the rate it implies.
    if (number(rt, "VALDOL") != 0)
      set(rt, "CURS", Value::num(roundDecimal(h_Div(v.num(), number(rt, "VALDOL")), 6), 12, 6));
    return "";
  };
  out.back().refreshes = {"CURS"};
  Row d = creditorRows(out, r,
                       {"VAMA:    F-", "FURVAMA", "FVAMA", "NRVAMA", "DATAVAMA", "VDSCAD", 'V',
                        "Furnizor vama necompletat !"});
  d.add("Total vama", "VALVAMA", kAmount, Edit::Main);
  Row e{out, r++};
  e.add("din care: taxa vamala", "TXVAMA", kAmount, Edit::Main);
  e.add("accize", "ACC", kAmount, Edit::Main);
  Row f{out, r++};
  f.add("          T.V.A.", "TVAVAMA", kAmount, Edit::Main).valid = [](Runtime& rt, const Value&) {
    return customsRule(rt);
  };
}

void totalBlock(Runtime& rt, std::vector<FormField>& out, int& r, bool withVat) {
  Row a{out, r++};
  const Edit e = withVat ? Edit::Main : Edit::Never;
  a.add("Total document furnizor", "VAL", kAmount, e);
  if (!withVat) return;
  a.add("din care: T.V.A.", "TVA", kAmount, Edit::Main).valid = [](Runtime& r2, const Value& v) {
    // A warning only: the form goes on.
    std::string w = totalBelowVat(number(r2, "VAL"), v.num());
    if (!w.empty()) sayWarning(r2, w, 5);
    return std::string();
  };
  (void)rt;
}

void expensesBlock(std::vector<FormField>& out, int& r) {
  Row b = creditorRows(out, r,
                       {"CHELT.:  F-", "FURCHEL", "FCHEL", "NRCHEL", "DATACHEL", "CDSCAD", 'C',
                        "Furnizor cheltuieli necompletat !"});
  b.add("Total cheltuieli", "VALCHEL", kAmount, Edit::Main);
  Row c{out, r++};
  c.add("din care: T.V.A.", "TVACHEL", kAmount, Edit::Main).valid =
      [](Runtime& rt, const Value& v) { return expensesBelowVat(number(rt, "VALCHEL"), v.num()); };
}

}  // namespace

void loadExtras(Runtime& rt) {
  splitDocuments(rt);
  const double valdol = number(rt, "VALDOL");
  set(rt, "CURS",
      Value::num(valdol == 0 ? 0 : roundDecimal(h_Div(number(rt, "VAL"), valdol), 6), 12, 6));
  set(rt, "FL", Value::chr(typeFlags(rt, str(rt, "NRJUR"), str(rt, "TIPDCM"))));
  set(rt, "LATXT", Value::num(254));
  set(rt, "ADDRIND", Value::logical(false));
  set(rt, "TOTINR", Value::num(0));
  set(rt, "TOTCONT", Value::num(0));
  Value text = get(rt, "TXTLIBER");
  if (text.isText()) set(rt, "TXTLIBER", Value::chr(trimBlanks(text.str())));
}

void splitDocuments(Runtime& rt) {
  for (auto [letter, number] :
       {std::pair{"FDOC", "NRDOC"}, {"FVAMA", "NRVAMA"}, {"FCHEL", "NRCHEL"}}) {
    std::string whole = padRight(str(rt, number), 20);
    set(rt, letter, Value::chr(whole.substr(0, 1)));
    set(rt, number, Value::chr(whole.substr(1)));
  }
}

void joinDocuments(Runtime& rt) {
  for (auto [letter, number] :
       {std::pair{"FDOC", "NRDOC"}, {"FVAMA", "NRVAMA"}, {"FCHEL", "NRCHEL"}}) {
    std::string l = padRight(str(rt, letter), 1).substr(0, 1);
    set(rt, number, Value::chr(l + padRight(str(rt, number), 19).substr(0, 19)));
  }
}

std::vector<FormField> receiptFields(Runtime& rt, const FormMode& mode) {
  std::vector<FormField> out;
  int r = 0;
  Row first{out, r++};
  first.add("RECEPTIE:Nr:", "NRTRAN", 6, Edit::Key).valid = numberRule;
  first.add("Tip:", "TIPDCM", 5, Edit::Never);
  first.add("/", "MODEL", 1, Edit::Letter).valid = modelRule;
  first.add("din", "DATAINT", kDate, Edit::Main).valid = [mode](Runtime& r2, const Value& v) {
    return entryDateRule(r2, v, mode);
  };
  out.back().refreshes = {"DATADOC", "CURS", "VAL", "TVAIFURN", "OPTVA"};
  out.back().when = [](Runtime& r2) { return kind(r2) != 'I' || !hasLots(r2); };
  first.add("Gestiunea:", "GEST", 4, Edit::Main).valid = warehouseRule;
  out.back().when = [](Runtime& r2) { return !hasLots(r2); };
  supplierBlock(rt, out, r);
  switch (kind(rt)) {
    case 'I':
      importBlock(out, r);
      break;
    case 'C':
      totalBlock(rt, out, r, true);
      break;
    default:
      totalBlock(rt, out, r, false);
  }
  if (flag(rt, "H")) expensesBlock(out, r);
  Row last{out, r++};
  if (flag(rt, "d") && area(rt, "tran") && area(rt, "tran")->fieldPos("DELEG"))
    last.add("Delegat:", "DELEG", 5, Edit::Main).valid = delegateRule;
  if (flag(rt, "N")) last.add("NUMAR COMANDA:", "NRCMD", 12, Edit::Main);
  if (flag(rt, "1")) last.add("CENTRU:", "CENTDOC", 11, Edit::Main);
  return out;
}

std::string receiptFormCheck(Runtime& rt, const FormMode& mode) {
  if (mode.op != 'A' && mode.op != 'E') return "";
  if (kind(rt) == 'I' && (number(rt, "VALVAMA") != 0 || number(rt, "TXVAMA") != 0 ||
                          number(rt, "ACC") != 0 || number(rt, "TVAVAMA") != 0)) {
    std::string why = customsRule(rt);
    if (!why.empty()) {
      sayError(rt, why);
      return "VALVAMA";
    }
  }
  return "";
}

}  // namespace qv::stock
