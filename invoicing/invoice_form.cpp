// The header form of an outgoing document. See invoice_form.h.
//
// Layer: invoicing.
#include "invoicing/invoice_form.h"

#include <algorithm>
#include <memory>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "entity/record/vat_rules.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/validation_steps.h"
#include "invoicing/invoice_flags.h"
#include "invoicing/invoice_form_keys.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_rules.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/form/form.h"

namespace qv::invoicing {
namespace {

using entity::FormField;
using entity::FormMode;
using rundata::callWithRefs;
using rundata::sayWarning;

// ---- The buffer ------------------------------------------------------------

std::string str(Runtime& rt, const std::string& f) {
  return bufferText(rt, f);
}
// A missing or non-date value comes back as the empty Date, so callers test empty() and need not
// look at the value's type.
Date day(Runtime& rt, const std::string& f) {
  const Value v = rt.getVar("FAC_" + f);
  return v.isDate() ? v.date() : Date{};
}
// Takes the field name without its prefix: set(rt, "INTRS", v) writes FAC_INTRS.
void set(Runtime& rt, const std::string& f, Value v) {
  rt.setVar("FAC_" + f, std::move(v));
}
// The letters are parsed again on each call, so an answer follows the type flags the buffer holds
// at that moment.
TypeFlags flags(Runtime& rt) {
  return typeFlagsOf(str(rt, "FL"));
}
// Padded to five characters because the callers compare it with literals such as "MVF  ", whose
// trailing blanks count.
std::string journal(Runtime& rt) {
  return padRight(str(rt, col::NRJUR), 5);
}
// A blank state means open. This is what lets the date, the delegate and the VAT operation still
// be edited after the document was added.
bool isOpen(Runtime& rt) {
  return trimBlanks(str(rt, col::STARE)).empty();
}
// Not the reverse of isOpen: a state holding other letters than V or P is neither open nor
// validated.
bool validated(Runtime& rt) {
  const std::string s = str(rt, col::STARE);
  return hasLetter(s, 'V') || hasLetter(s, 'P');
}

// A look-up by registry name: whether it finds the key (true when the
// program lacks the function: nothing to check against).
bool found(Runtime& rt, const char* fn, const std::string& key) {
  // The second and third slots are there for values the function may hand back; they are dropped
  // here. A result that is not logical counts as not found.
  std::vector<Value> args{Value::chr(key), Value(), Value()};
  std::optional<Value> r = callWithRefs(rt, fn, args);
  return !r || (r->isLogical() && r->logical());
}

// Whether the document in the buffer has rows (facr order 1).
bool hasRows(Runtime& rt) {
  // Without a number there is no key to look for, so a document still being numbered counts as
  // having no rows.
  if (trimBlanks(str(rt, col::NRFAC)).empty()) return false;
  entity::TableScope rows(rt, "facr", 1);
  table::Table* t = rows.table();
  // The key is the type padded to 5 and the number padded to 6: type "AB" with number "12" is
  // looked up as "AB   12    ".
  return t &&
         t->seek(Value::chr(padRight(str(rt, col::TIP), 5) + padRight(str(rt, col::NRFAC), 6)),
                 table::SeekMode::Exact)
             .ok() &&
         t->found();
}

// The limit is inclusive: a document dated on the archive date itself is archived. If either date
// is missing, it is not.
bool archived(Runtime& rt) {
  const Value a = rt.getVar("DATAARHIVA");
  const Date d = day(rt, col::DATAFAC);
  return a.isDate() && !a.date().empty() && !d.empty() && d <= a.date();
}

// The rate of a currency at a day (VF_CSCHD), 0 for lei.
double rateAt(Runtime& rt, const std::string& currency, Date d) {
  if (trimBlanks(currency).empty()) return 0;
  std::optional<Value> r = callByName(rt, "VF_CSCHD", {Value::chr(currency), Value::date(d)});
  // A missing function or a result that is not a number also gives 0, so a caller can't tell "no
  // rate" from "no currency".
  return r && r->isNum() ? r->num() : 0;
}

// The VAT operations allowed again (FAC_LOPTVA) after the date or the
// partner changed.
void allowedOperationsAgain(Runtime& rt) {
  (void)callByName(rt, "FAC_LOPTVA");
}

// ---- Field states ----------------------------------------------------------

enum class Edit {
  // The kind of each field that editOf does not list: shown on the form, locked in every mode.
  Never,
  // The one kind that fieldState reports as required instead of merely editable.
  Key,
  Series,
  Special,
  Reference,
  Partner,
  Date,
  Model,
  Due,
  Order,
  Delegate,
  Vat,
  Currency,
  Progress,
  Centre
};

// Maps a field to the rule that opens it. Fields sharing a kind open and lock together, such as
// MONEDA with CURS, or TIPBENEF with CODBENEF.
Edit editOf(const std::string& field) {
  static const std::vector<std::pair<const char*, Edit>> kinds = {
      {"NRFAC", Edit::Key},       {"INTRS", Edit::Series},     {"NRRS", Edit::Special},
      {"NRSEC", Edit::Reference}, {"TIPBENEF", Edit::Partner}, {"CODBENEF", Edit::Partner},
      {"DATAFAC", Edit::Date},    {"MODEL", Edit::Model},      {"DSCAD", Edit::Due},
      {"NRCMD", Edit::Order},     {"DELEG", Edit::Delegate},   {"OPTVA", Edit::Vat},
      {"MONEDA", Edit::Currency}, {"CURS", Edit::Currency},    {"INCCURS", Edit::Progress},
      {"CENTDOC", Edit::Centre}};
  for (const auto& [name, e] : kinds)
    if (field == name) return e;
  // DSCADTVA, CODL, TIP and the totals end here, which is what keeps them display fields. A new
  // enterable field has to be added to the table above.
  return Edit::Never;
}

// Decides from the buffer as it is now, so the answer can change while the form is in use, for
// instance once the document gets rows. Expects op to be 'A' or 'E'; fieldState turns other modes
// away first.
bool opened(Runtime& rt, Edit e, char op) {
  const bool add = op == 'A';
  const TypeFlags f = flags(rt);
  const bool isReturn = journal(rt) == "MVR  ";
  switch (e) {
    case Edit::Key:
    case Edit::Series:
      return add;
    case Edit::Special:
      return add && rt.getVar("FAC_MODRS").isLogical() && rt.getVar("FAC_MODRS").logical();
    case Edit::Reference:
      // Locked once rows exist, because the return's rows are picked from the referenced invoice
      // and would no longer belong to a new one.
      return add && isReturn && !hasRows(rt);
    case Edit::Partner:
      // A return gets its partner from the invoice it refers to, copied in by referenceRule.
      return add && !isReturn;
    case Edit::Date:
      // An export document with rows keeps its date: dateRule reads the exchange rate again for
      // the new date, which would change the rate under rows already entered.
      return (add || isOpen(rt)) && !(f.exportDocument() && hasRows(rt));
    case Edit::Model:
      return true;
    case Edit::Due:
      return !f.dueLocked();
    case Edit::Order:
      return f.orderOpen();
    case Edit::Delegate:
      return f.delegate() && (add || isOpen(rt));
    case Edit::Vat:
      return journal(rt) == "MVF  " && f.vatOnCollection() && (add || isOpen(rt));
    case Edit::Currency:
      // The rate is locked together with the currency, for the same reason as the date above:
      // existing rows rest on it.
      return f.exportDocument() && !validated(rt) && !hasRows(rt);
    case Edit::Progress:
      return f.collectionsInProgress();
    case Edit::Centre:
      return f.headerCentre() && !archived(rt);
    case Edit::Never:
      break;
  }
  return false;
}

// Keeps its own copy of the name, so the state can be asked for long after the form was built and
// is worked out afresh each time.
std::function<int(Runtime&, const FormMode&)> stateFor(const std::string& field) {
  return [field](Runtime& rt, const FormMode& m) { return fieldState(rt, field, m); };
}

// ---- Rows ------------------------------------------------------------------

// Fields placed one after the other on a row of the form.
struct Row {
  // The caller's list is held by reference; a Row must not outlive it.
  std::vector<FormField>& out;
  int row;
  int col = 1;
  // The reference returned points into the vector, and the next add or show may move its elements.
  // Finish setting up one field before placing the next.
  FormField& add(const std::string& label, const std::string& field, int width,
                 const std::string& picture = "") {
    FormField f = entity::fieldOf(label, field, picture);
    f.row = row;
    f.col = col;
    f.stateOf = stateFor(field);
    // The label, a blank, the field and a blank: "Data:" with width 10 placed at column 1 puts the
    // next field at column 18 (1 + 5 + 1 + 10 + 1).
    col += static_cast<int>(label.size()) + 1 + width + 1;
    out.push_back(std::move(f));
    return out.back();
  }
  // A text shown after the fields (never entered).
  void show(const std::string& name, std::function<Value(Runtime&)> text, int width) {
    FormField f;
    f.field = name;
    f.row = row;
    f.col = col;
    f.shows = std::move(text);
    col += width + 1;
    out.push_back(std::move(f));
  }
};

constexpr int kDate = 10, kAmountWidth = 12;

// ---- Field rules -----------------------------------------------------------

constexpr char kBadReference[] =
    "Fact.referita nu este finala/nu exista/este cu TVA la inc./este reevaluata ...";

// The reference of a return: a final "MVF  " invoice, not revalued, whose
// VAT is due; its partner, order number, operation, currency, rate and VAT
// kind come over.
std::string referenceRule(Runtime& rt, const Value& v) {
  const std::string number = padRight(v.isText() ? v.str() : "", 6);
  // Values are gathered while the table is in scope and written to the buffer after the tests have
  // passed, so a refused reference leaves the document as it was.
  std::vector<std::pair<std::string, Value>> copied;
  bool ok = false;
  {
    entity::TableScope scope(rt, "fac", 5);
    table::Table* t = scope.table();
    if (t && t->seek(Value::chr("MVF  " + number), table::SeekMode::Exact).ok() && t->found() &&
        !t->deleted()) {
      // All three must hold: a V in the state, a zero revaluation amount, and no "z" in the VAT
      // operation.
      ok = hasLetter(rundata::text(*t, col::STARE), 'V') && rundata::num(*t, col::VALREV) == 0 &&
           !hasLetter(rundata::text(*t, col::OPTVA), 'z');
      // A column the table lacks is skipped, and the buffer then keeps its own value for it.
      for (const char* f : {col::TIPBENEF, col::CODBENEF, col::NRCMD, col::OPTVA, col::MONEDA,
                            col::CURS, col::FACTVA})
        if (t->fieldPos(f)) copied.emplace_back(f, t->get(t->fieldPos(f)));
    }
  }
  if (!ok) return kBadReference;
  for (auto& [f, value] : copied) set(rt, f, value);
  set(rt, col::NRSEC, Value::chr(number));
  // Its rows are what the return's rows are picked from.
  set(rt, col::REF, Value::logical(referenceHasRows(rt)));
  // Must follow the copying above, since the partner is read for the kind and code now in the
  // buffer.
  readPartner(rt);
  return "";
}

// Gives out numbers again only when the series really changed. It returns an empty text on every
// path, so it refuses nothing.
std::string seriesRule(Runtime& rt, const Value& v, const std::shared_ptr<std::string>& before) {
  const std::string series = padRight(v.isText() ? v.str() : "", kSeriesWidth);
  // Passing over an untouched series must not run the numbering again and replace the numbers
  // already in the form.
  if (series == *before) return "";
  *before = series;
  set(rt, "INTRS", Value::chr(series));
  // The two numbering ways differ in how they get the series: valIntrsg takes it as an argument,
  // valIntrs is left with what was just put in the buffer.
  if (numberingMode(rt))
    valIntrsg(rt, true, series);
  else
    valIntrs(rt, true);
  return "";
}

// Looks at the last character alone: "AB12" passes, "12A" is refused. With a blank series or a
// blank special number there is nothing to check.
std::string specialRule(Runtime& rt, const Value& v) {
  const std::string special = rtrimBlanks(v.isText() ? v.str() : "");
  if (trimBlanks(str(rt, "INTRS")).empty() || special.empty()) return "";
  // back() needs a non-empty string, which the test above ensures; trailing blanks are already
  // off, so they don't count as the last character.
  const char last = special.back();
  return last >= '0' && last <= '9' ? "" : "Nr.regim special eronat !";
}

// Runs from the cheapest test to the number ranges, and the first refusal ends it. The duplicate
// and range checks belong to adding alone.
std::string numberRule(Runtime& rt, const Value& v, const FormMode& m) {
  const std::string number = padRight(v.isText() ? v.str() : "", 6);
  if (trimBlanks(number).empty()) return "Nr. document vid !";
  // On edit the document is already stored, and the look-ups below would find the document itself.
  if (m.op != 'A') return "";
  std::vector<Value> a{Value::chr(padRight(str(rt, col::TIP), 5) + number), Value(), Value()};
  if (std::optional<Value> r = callWithRefs(rt, "VF_FAC", a); r && r->isLogical() && r->logical())
    return "Document EXISTENT !";
  // In a sales journal the number must also be free across the types: the second look-up uses the
  // journal in place of the type.
  if (isSalesJournal(journal(rt))) {
    std::vector<Value> b{Value::chr(journal(rt) + number), Value(), Value()};
    if (std::optional<Value> r = callWithRefs(rt, "VF_FAC5", b);
        r && r->isLogical() && r->logical())
      return "Factura EXISTENTA !";
  }
  // The number ranges: a number outside refused or only warned.
  set(rt, col::NRFAC, Value::chr(number));
  // rangeCheck is not handed the number, so the buffer has to hold the new one before the call.
  bool refuse = false;
  const std::string why = rangeCheck(rt, &refuse);
  // A non-empty text alone is not a refusal: without the flag it is shown as a warning and the
  // number is accepted.
  if (refuse) return why;
  if (!why.empty()) sayWarning(rt, why, 3);
  return "";
}

// REFR_DSCAD: the due date the document's date and the constant
// "SCADENTA-C" give.
void refreshDueDate(Runtime& rt) {
  // Without a document date the due date is left as it stands.
  const Date now = day(rt, col::DATAFAC);
  if (now.empty()) return;
  // A missing or non-numeric constant leaves 0 days, making the due date equal to the document
  // date. With 30, a document of 10 January falls due on 9 February.
  long days = 0;
  if (std::optional<Value> c = callByName(rt, "COFCT", {Value::chr("SCADENTA-C")}); c && c->isNum())
    days = static_cast<long>(c->num());
  set(rt, col::DSCAD, Value::date(Date{static_cast<std::int32_t>(now.day + days)}));
}

// The refusals come first and touch nothing. Once the date is accepted, what depends on it is
// renewed in the buffer: VAT operations, exchange rate, due date. `before` holds the last accepted
// date and is shared by the copies of the field's check.
std::string dateRule(Runtime& rt, const Value& v, const FormMode& m,
                     const std::shared_ptr<Date>& before) {
  const Date now = v.isDate() ? v.date() : Date{};
  if (now.empty()) return "Data document necompletata!";
  // On edit the rows already carry VAT worked out for the old date, so a date with other rates or
  // kinds for them is refused.
  if (m.op == 'E' && !before->empty() && *before != now && dateChangesVat(rt, *before, now))
    return "Modificare data factura implica cote TVA diferite !";
  // Only a logical false refuses; a missing function or another kind of result lets the date
  // through.
  if (std::optional<Value> ok = callByName(rt, "VALIDLUNA", {Value::date(now)});
      ok && ok->isLogical() && !ok->logical())
    return entity::kNotInWorkingMonth;
  set(rt, col::DATAFAC, v);
  // Called without arguments, so the new date has to be in the buffer by now.
  allowedOperationsAgain(rt);
  if (!trimBlanks(str(rt, col::MONEDA)).empty())
    set(rt, col::CURS, Value::num(rateAt(rt, str(rt, col::MONEDA), now), 9, 6));
  // A due date typed by hand survives leaving the field with the same date; a new document date
  // replaces it. The comparison needs the old value, so `before` is updated afterwards.
  if (*before != now || day(rt, col::DSCAD).empty()) refreshDueDate(rt);
  *before = now;
  return "";
}

// A due date equal to the document date is accepted, and nothing is compared while either date is
// empty.
std::string dueRule(Runtime& rt, const Value& v) {
  const Date due = v.isDate() ? v.date() : Date{};
  const Date doc = day(rt, col::DATAFAC);
  return !due.empty() && !doc.empty() && due < doc ? "Data scadenta < data document !" : "";
}

std::string modelRule(Runtime& rt, const Value& v) {
  const std::string model = v.isText() ? v.str() : "";
  if (trimBlanks(model).empty()) return "Cod model absent !";
  // Journal, type and model in widths 5, 5 and 1, an 11-character key.
  const std::string key = journal(rt) + padRight(str(rt, col::TIP), 5) + padRight(model, 1);
  std::optional<Value> r = callByName(rt, "SR_TDOC", {Value::chr(key)});
  // Without SR_TDOC any non-blank model is accepted; with it, anything but a logical true refuses.
  return r && !(r->isLogical() && r->logical()) ? "Tip document INEXISTENT !" : "";
}

// The delegate is optional: a blank passes without a look-up.
std::string delegateRule(Runtime& rt, const Value& v) {
  if (!v.isText() || trimBlanks(v.str()).empty() || found(rt, "VF_PER", v.str())) return "";
  return "Persoana (Delegat) INEXISTENTA !";
}

// With "=" on add: the free text of the partner's latest document of the
// same journal and type among its last 5 (fac order 3).
void copyFreeText(Runtime& rt) {
  // Kind, dash and code in fixed widths, 9 characters in all: kind "F" with code "123" gives
  // "F-123    ". The blanks keep code "123" from matching "1234".
  const std::string key =
      padRight(str(rt, col::TIPBENEF), 1) + "-" + padRight(str(rt, col::CODBENEF), 7);
  entity::TableScope scope(rt, "fac", 3);
  table::Table* t = scope.table();
  if (!t) return;
  (void)t->seek(Value::chr(key + "\xFF"), table::SeekMode::Soft);
  // The \xFF makes the soft seek land just past the partner's last entry, so one step back reaches
  // it. When nothing sorts after the key the seek ends at end of file, and the last record is the
  // one to start from.
  if (t->eof())
    (void)t->goBottom();
  else
    (void)t->skip(-1);
  // The step back is in the loop header, so the continue below still moves on.
  for (int seen = 0; seen < 5 && !t->bof() && !t->eof(); (void)t->skip(-1)) {
    std::string k;
    // The walk ends at the first entry of another partner, which may come before five documents
    // were seen.
    if (!t->orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    // Deleted documents are passed over without counting towards the five.
    if (t->deleted()) continue;
    ++seen;
    // The five are counted before journal and type are compared, so documents of other types use
    // up the count. If none matches, the free text stays as it is.
    if (padRight(rundata::text(*t, col::NRJUR), 5) == journal(rt) &&
        padRight(rundata::text(*t, col::TIP), 5) == padRight(str(rt, col::TIP), 5)) {
      set(rt, col::TXTLIB, Value::chr(rundata::text(*t, col::TXTLIB)));
      return;
    }
  }
}

// Checks the partner, loads its data and, when it differs from the last accepted one, renews what
// depends on it. `before` holds kind and code together, so the same code under another kind counts
// as a change.
std::string partnerRule(Runtime& rt, const Value& v, const FormMode& m,
                        const std::shared_ptr<std::string>& before) {
  const std::string code = v.isText() ? v.str() : "";
  if (trimBlanks(code).empty() || !found(rt, "VF_PART", str(rt, col::TIPBENEF) + code))
    return "Client INEXISTENT !";
  set(rt, col::CODBENEF, v);
  // The code must already be in the buffer, because readPartner is given nothing else to find the
  // partner by.
  readPartner(rt);
  // For kind "F" the fiscal code is checked as well. A failure is shown as a warning with the
  // message handed back in the second slot; the partner is still accepted.
  if (trimBlanks(str(rt, col::TIPBENEF)) == "F") {
    std::vector<Value> a{Value::chr(code), Value()};
    std::optional<Value> ok = callWithRefs(rt, "FIRM_VALCIF", a);
    if (ok && ok->isLogical() && !ok->logical() && a[1].isText() && !a[1].str().empty())
      sayWarning(rt, a[1].str(), 5);
  }
  const std::string now = str(rt, col::TIPBENEF) + code;
  // Keeps a second pass over an unchanged partner from copying the free text again over what the
  // user has since typed.
  if (now != *before) {
    *before = now;
    allowedOperationsAgain(rt);
    if (m.op == 'A' && flags(rt).copyFreeText()) copyFreeText(rt);
  }
  return "";
}

// Depends on the partner's VAT status and the document date in the buffer, which is why those two
// fields refresh the operation when they change.
std::string vatRule(Runtime& rt, const Value& v) {
  return rundata::vatOperationRefusal(
      rt, v, {"E", "MV", "XF_LOPTVA", str(rt, col::TVAIBENEF), day(rt, col::DATAFAC)});
}

std::string currencyRule(Runtime& rt, const Value& v) {
  const std::string currency = v.isText() ? v.str() : "";
  // No currency means lei, so the rate is cleared instead of keeping that of the former currency.
  if (trimBlanks(currency).empty()) {
    set(rt, col::CURS, Value::num(0, 9, 6));
    return "";
  }
  // Dictionary keys start with the rubric in 12 characters, so "Moneda" carries six blanks before
  // the currency code.
  if (!found(rt, "VF_DICT", "Moneda      " + currency)) return "Moneda INEXISTENTA !";
  set(rt, col::CURS, Value::num(rateAt(rt, currency, day(rt, col::DATAFAC)), 9, 6));
  return "";
}

// Padded to the 12-character rubric width; empty when the function gives no text, and then
// centreRule has no list to check against and accepts any entry.
std::string centreRubric(Runtime& rt) {
  std::optional<Value> r = callByName(rt, "GET_CENTRU", {Value::chr("V")});
  return r && r->isText() ? padRight(r->str(), 12) : "";
}
std::string centreRule(Runtime& rt, const Value& v) {
  const std::string rubric = centreRubric(rt);
  if (!v.isText() || trimBlanks(v.str()).empty() || trimBlanks(rubric).empty()) return "";
  return ui::dictionaryHas(rt, rubric, v) ? "" : "Termen INEXISTENT !";
}

// ---- The rows of the form --------------------------------------------------

// The fields a change shows again, with the VAT operation while it is open
// (a locked one is not checked again).
std::vector<std::string> withVat(Runtime& rt, const FormMode& mode, std::vector<std::string> v) {
  // Asked while the form is being built, so the list follows the state the operation has at that
  // point.
  if (fieldState(rt, col::OPTVA, mode) != entity::kLocked) v.push_back(col::OPTVA);
  return v;
}

// The three lambdas each place a group of fields; the order in which they are called below is the
// order on screen. They hold locals by reference and must not be kept beyond this call, unlike the
// field checks, which own copies of what they need.
void numbersRow(Runtime& rt, const FormMode& mode, std::vector<FormField>& out) {
  Row r{out, 0};
  const std::string jur = journal(rt);
  auto series = [&] {
    // Starts from the series already in the buffer, so leaving the field untouched the first time
    // is not taken for a change.
    auto before = std::make_shared<std::string>(padRight(str(rt, "INTRS"), kSeriesWidth));
    FormField& s = r.add("Nr.regim sp.:", "INTRS", 3, "@!");
    s.valid = [before](Runtime& x, const Value& v) { return seriesRule(x, v, before); };
    s.refreshes = {col::NRRS, col::NRFAC};
    s.helpRun = seriesHelp();
    FormField& n = r.add("-", col::NRRS, 12);
    n.valid = specialRule;
    n.helpRun = seriesHelp();
  };
  auto number = [&] {
    FormField& n = r.add("Nr.fac:", col::NRFAC, 6);
    n.valid = [mode](Runtime& x, const Value& v) { return numberRule(x, v, mode); };
    n.helpRun = numberHelp();
  };
  auto order = [&] {
    FormField& o = r.add("Nr.cmd:", col::NRCMD, orderNumberWidth(rt));
    orderNumberField(rt, o);
  };
  if (jur == "MVF  ") {
    series();
    number();
    order();
  } else if (jur == "MVR  ") {
    FormField& ref = r.add("Fac.referita:", col::NRSEC, 6);
    ref.valid = referenceRule;
    // The fields referenceRule fills from the invoice, shown again after it accepts.
    ref.refreshes = withVat(rt, mode, {"TIPBENEF", "CODBENEF", "CLIENT", "MONEDA", "CURS"});
    series();
    number();
  } else {
    number();
    order();
  }
}

void partnerRows(Runtime& rt, const FormMode& mode, std::vector<FormField>& out, int& row) {
  Row a{out, row++};
  auto dateBefore = std::make_shared<Date>(day(rt, col::DATAFAC));
  FormField& d = a.add("Data:", col::DATAFAC, kDate);
  // The shared pointer lets copies of this check work on one remembered date; a plain captured
  // value would be separate in each copy.
  d.valid = [mode, dateBefore](Runtime& x, const Value& v) {
    return dateRule(x, v, mode, dateBefore);
  };
  d.refreshes = withVat(rt, mode, {col::DSCAD, col::CURS});
  FormField& due = a.add(flags(rt).dueCaption() ? "Scadent:" : "Scad.:", col::DSCAD, kDate);
  due.valid = dueRule;
  // The window opens up and left of the field, held on screen: top 5 and left 30 give row 1 and
  // column 10.
  due.helpRun = [](Runtime& x, int top, int left, int) {
    (void)callByName(
        x, "CALC_SCADENTA",
        {Value::chr("F"), Value::date(day(x, col::DATAFAC)), Value::date(day(x, col::DSCAD)),
         Value::num(std::max(1, top - 12)), Value::num(std::max(0, left - 20))});
  };
  a.add("Tip:", col::TIP, 5);
  a.add("/", col::MODEL, 1).valid = modelRule;
  // The flag is not enough: the field appears only if the open fac table has the column.
  if (flags(rt).delegate() && rundata::area(rt, "fac") &&
      rundata::area(rt, "fac")->fieldPos(col::DELEG))
    a.add("Delegat:", col::DELEG, 5).valid = delegateRule;

  Row b{out, row++};
  b.add("Client:", col::TIPBENEF, 1, "!");
  auto partnerBefore =
      std::make_shared<std::string>(str(rt, col::TIPBENEF) + str(rt, col::CODBENEF));
  FormField& p = b.add("-", col::CODBENEF, 7, "@!");
  p.valid = [mode, partnerBefore](Runtime& x, const Value& v) {
    return partnerRule(x, v, mode, partnerBefore);
  };
  p.refreshes = withVat(rt, mode, {"CLIENT", "TVAIBENEF"});
  p.helpRun = entity::partnerHelp("FAC_TIPBENEF", "FAC_DATAFAC");
  b.show(
      "CLIENT",
      [](Runtime& x) {
        auto var = [&](const char* n) {
          const Value v = x.getVar(n);
          return v.isText() ? rtrimBlanks(v.str()) : std::string();
        };
        std::string s =
            "- " + var("PART_INITIALE") + "/" + var("PART_LOC") + "/cf:" + var("PART_CODFIS");
        // Padded and cut to exactly the 58 columns that show reserves.
        return Value::chr(padRight(s, 58).substr(0, 58));
      },
      58);

  Row c{out, row++};
  c.add("RTVAI:", col::TVAIBENEF, 1);
  FormField& op = c.add("Op.TVA:", col::OPTVA, 5);
  op.valid = vatRule;
  op.helpRun = [](Runtime& x, int, int, int) {
    (void)callByName(x, "HLP_OPTVA", {Value::chr("E"), Value::chr(str(x, col::OPTVA))});
  };
  c.add("Exigibil:", col::DSCADTVA, kDate);
  c.show(
      col::CONT, [](Runtime& x) { return Value::chr("Cont: " + str(x, col::CONT)); }, 17);
}

void totalsRows(Runtime& rt, std::vector<FormField>& out, int& row) {
  Row a{out, row++};
  if (flags(rt).exportDocument()) {
    a.add("Total doc.:", col::DOLINC, kAmountWidth, "999999999.99");
    a.add("Moneda:", col::MONEDA, 3, "@!").valid = currencyRule;
    // back() is the currency field just added; this line has to stay ahead of the next add.
    out.back().refreshes = {col::CURS};
    a.add("Curs sch.:", col::CURS, 9, "99.999999");
  } else {
    a.add("Total document:", col::VALINC, kAmountWidth, "999999999.99");
    a.add(flags(rt).vat() ? "Din care TVA:" : "Din care ICM:", col::VALICM, kAmountWidth,
          "999999999.99");
  }
  a.add("Cod:", col::CODL, 5);
  // Takes the row number without advancing it, because both fields on this row are optional.
  Row b{out, row};
  table::Table* fac = rundata::area(rt, "fac");
  if (flags(rt).collectionsInProgress() && fac && fac->fieldPos(col::INCCURS))
    b.add("Inc. in curs:", col::INCCURS, kAmountWidth, "999999999.99");
  if (flags(rt).headerCentre()) {
    FormField& c = b.add("Centru:", col::CENTDOC, 11);
    c.valid = centreRule;
    c.note = [](Runtime& x) {
      const Value v = x.getVar("CENTD_DENUM");
      return "--> " + (v.isText() ? rtrimBlanks(v.str()) : std::string());
    };
    if (const std::string rubric = centreRubric(rt); !trimBlanks(rubric).empty())
      c.helpRun = entity::dictionaryHelp(rubric);
  }
  // The column still at 1 means nothing was placed, and the row is left free for the supplementary
  // fields that follow.
  if (b.col > 1) ++row;
}

// The form open for the numbering's refresh.
struct NumbersForm {
  // Not owned. It has to be set back to null before the window goes away, since refreshNumbers
  // follows the pointer.
  ui::Window* form = nullptr;
};

}  // namespace

int fieldState(Runtime& rt, const std::string& field, const FormMode& mode) {
  // Any operation other than add or edit locks the form before the field is looked at.
  if (mode.op != 'A' && mode.op != 'E') return entity::kLocked;
  const Edit e = editOf(field);
  if (!opened(rt, e, mode.op)) return entity::kLocked;
  return e == Edit::Key ? entity::kRequired : entity::kEditable;
}

std::vector<FormField> invoiceFields(Runtime& rt, const FormMode& mode) {
  std::vector<FormField> out;
  numbersRow(rt, mode, out);
  // Row 0 belongs to numbersRow; from here each builder moves the number past the rows it used.
  int row = 1;
  partnerRows(rt, mode, out, row);
  totalsRows(rt, out, row);
  // With "p" the installation's own fields of fac, a row each.
  if (table::Table* fac = rundata::area(rt, "fac"); fac && flags(rt).supplementary())
    for (FormField& f : entity::supplementaryRows(rt, *fac, row)) out.push_back(std::move(f));
  return out;
}

void partnerClassWarning(Runtime& rt) {
  const std::string code = trimBlanks(str(rt, col::CODBENEF));
  const Date d = day(rt, col::DATAFAC);
  // Both are needed to ask for the class: without them the function would be called with an empty
  // partner or day.
  if (code.empty() || d.empty()) return;
  // TIP_PART394(partner, number, date, @name, ... @message): 18 slots.
  std::vector<Value> a(18);
  a[0] = Value::chr(trimBlanks(str(rt, col::TIPBENEF)) + code);
  a[2] = Value::date(d);
  const std::optional<Value> ok = rundata::callWithRefs(rt, "TIP_PART394", a);
  // No function, or a logical true, means there is nothing to tell.
  if (!ok || (ok->isLogical() && ok->logical())) return;
  if (a[17].isText() && !trimBlanks(a[17].str()).empty()) sayWarning(rt, a[17].str(), 3);
}

void registerInvoiceFormChecks(Registry& reg) {
  // A check over the buffer's value: the refusal told, false.
  auto told = [](Runtime& rt, const std::string& why) {
    // A refusal of a single blank fails the check without a message, the text being left out but
    // the result still false.
    if (!why.empty() && why != " ") rundata::sayError(rt, why);
    return Value::logical(why.empty());
  };
  reg.addCallable("VALID_NRSEC", [told](Runtime& rt, Args&) {
    return told(rt, referenceRule(rt, rt.getVar("FAC_NRSEC")));
  });
  reg.addCallable("VALID_BENEF", [told](Runtime& rt, Args&) {
    const Value op = rt.getVar("X_OPER");
    FormMode m;
    // Without an operation in X_OPER the check runs as for an edit.
    m.op = op.isText() && !op.str().empty() ? op.str()[0] : 'E';
    auto before = std::make_shared<std::string>(str(rt, col::TIPBENEF) + str(rt, col::CODBENEF));
    return told(rt, partnerRule(rt, rt.getVar("FAC_CODBENEF"), m, before));
  });
  reg.addCallable("VFAC_OPTVA", [told](Runtime& rt, Args&) {
    return told(rt, vatRule(rt, rt.getVar("FAC_OPTVA")));
  });
  // VAL_TVAI([cOp]): the VAT-on-collection rule alone for the operation
  // (the buffer's when none is given) at the document's date.
  reg.addCallable("VAL_TVAI", [told](Runtime& rt, Args& a) {
    const Value op = a[0].isText() ? a[0] : rt.getVar("FAC_OPTVA");
    return told(
        rt, rundata::vatOnCollectionRefusal(
                rt, op, {"E", "MV", "XF_LOPTVA", str(rt, col::TVAIBENEF), day(rt, col::DATAFAC)}));
  });
  // PTVAI_PART(): the partner's VAT-on-collection status at the document's
  // date into the buffer, and handed back.
  reg.addCallable("PTVAI_PART", [](Runtime& rt, Args&) {
    const Date d = day(rt, col::DATAFAC);
    // Padded to one character, so a partner without a status gives a blank and not an empty text.
    const Value status = Value::chr(padRight(
        rundata::partnerVatStatus(rt, str(rt, col::TIPBENEF), str(rt, col::CODBENEF), d, d), 1));
    set(rt, col::TVAIBENEF, status);
    return status;
  });
  // WHENEXT(): the VAT due date ("Exigibil:") is never typed: a final
  // validation gives it.
  reg.addCallable("WHENEXT", [](Runtime&, Args&) { return Value::logical(false); });
  reg.addCallable("REFR_DSCAD", [](Runtime& rt, Args&) {
    refreshDueDate(rt);
    return Value::logical(true);
  });
  // VAL_DATATVA24(dFrom, dTo): true when every row's VAT type keeps its
  // rate and kind between the two dates.
  reg.addCallable("VAL_DATATVA24", [](Runtime& rt, Args& a) {
    // Arguments that are not dates count as no change, so the caller is not stopped.
    if (!a[0].isDate() || !a[1].isDate()) return Value::logical(true);
    return Value::logical(!dateChangesVat(rt, a[0].date(), a[1].date()));
  });
}

void setNumbersForm(Runtime& rt, ui::Window* form) {
  rt.ext<NumbersForm>().form = form;
}

// Works on the fields of the form registered through setNumbersForm. Without a form, a toolkit or
// form items it does nothing, so the numbering may call it at any time.
void refreshNumbers(Runtime& rt) {
  ui::Window* form = rt.ext<NumbersForm>().form;
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!form || !tk) return;
  auto* items = ui::formItems(*form);
  if (!items) return;
  const Value modrs = rt.getVar("FAC_MODRS");
  for (ui::FormItem& item : *items) {
    // Form items come in several kinds; those that are not entry fields are passed over.
    auto* g = std::get_if<ui::GetRef>(&item);
    if (!g) continue;
    const std::string name = (*g)->name();
    if (name == "FAC_NRRS")
      (void)ui::setGetStatus(*tk, g->get(),
                             modrs.isLogical() && modrs.logical() ? ui::kGetValid : ui::kGetLocked);
    else if (name == "FAC_NRFAC" || name == "FAC_INTRS")
      (void)ui::setGetStatus(*tk, g->get(), (*g)->cargo.status);
  }
}

// Compares each live row's VAT type at both dates and stops at the first difference. dateRule uses
// it to refuse a date on edit, and VAL_DATATVA24 hands back its opposite.
bool dateChangesVat(Runtime& rt, Date from, Date to) {
  if (from.empty() || to.empty() || from == to) return false;
  const std::string key = padRight(str(rt, col::TIP), 5) + padRight(str(rt, col::NRFAC), 6);
  entity::TableScope rows(rt, "facr", 1);
  table::Table* t = rows.table();
  // Without GET_TVAC the rates can't be compared, and the dates are taken as equivalent.
  if (!t || !rt.registry().find("GET_TVAC")) return false;
  // The soft seek finds the first row at or after the key; the loop then runs while type and
  // number together still equal it. A document without rows ends at once with false.
  for ((void)t->seek(Value::chr(key), table::SeekMode::Soft);
       !t->eof() && rundata::text(*t, col::TIP) + rundata::text(*t, col::NRFAC) == key;
       (void)t->skip(1)) {
    if (t->deleted()) continue;
    const Value type = Value::chr(rundata::text(*t, col::TVAPOZ));
    auto at = [&](const char* fn, Date d) {
      return callByNameRequired(rt, fn, {Value::date(d), type});
    };
    if (at("GET_TVAC", from).num() != at("GET_TVAC", to).num()) return true;
    // The rate alone is not enough: two types may share a rate and differ in kind. This second
    // comparison is made only where GET_TVAT exists.
    if (rt.registry().find("GET_TVAT") && at("GET_TVAT", from).str() != at("GET_TVAT", to).str())
      return true;
  }
  return false;
}

}  // namespace qv::invoicing
