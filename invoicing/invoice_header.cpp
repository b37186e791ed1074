// The invoice header's buffer. See invoice_header.h.
//
// Layer: invoicing.
#include "invoicing/invoice_header.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/submemo_port.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "invoicing/invoice_records.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// Fills and empties the FAC_ variables behind the invoice form: defaults for a new document,
// derived values after a stored one is read, and the joined special number before a write. The
// definition built at the end hooks these steps into the entity's life, initHeader after the
// initial fill and readHeader after a read. Type facts come from tdoc, partner and centre names
// from functions looked up by name, with blanks when those are absent. The special number is the
// shared state to watch: it is stored as one text but edited as series and number, so splitting
// and joining must alternate.
std::string field(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).str() : std::string();
}

// A variable that does not hold a number counts as 0, so sums over the buffer need no check of
// their own.
double number(Runtime& rt, const char* name) {
  const Value v = rt.getVar(std::string("FAC_") + name);
  return v.isNum() ? v.num() : 0;
}

void set(Runtime& rt, const char* name, Value v) {
  rt.setVar(std::string("FAC_") + name, std::move(v));
}

Value blanks(std::size_t n) {
  return Value::chr(std::string(n, ' '));
}

// The text width of a page format (the fourth number of three positions);
// 33 or 30 characters, else the default.
int textWidthOf(const std::string& page) {
  // The width is taken from positions 10 to 12. Only digits get as far as stoi, at most three of
  // them, so the conversion can neither throw nor overflow; " 80" gives 80, and "8 0" gives the
  // default.
  if (page.size() != 33 && page.size() != 30) return kDefaultTextWidth;
  const std::string w = trimBlanks(page.substr(9, 3));
  if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos) return kDefaultTextWidth;
  return std::stoi(w);
}

// A row marked deleted counts as no row.
bool seekType(table::Table& tdoc, const std::string& key) {
  return tdoc.seek(Value::chr(key), table::SeekMode::Exact).ok() && tdoc.found() && !tdoc.deleted();
}

// The flag-driven variables of the buffer from the type's facts.
void applyType(Runtime& rt, const TypeFacts& f) {
  set(rt, "FL", Value::chr(f.flags));
  set(rt, col::FACTVA, Value::logical(f.flags.find('T') != std::string::npos));
  set(rt, "MODRS", Value::logical(f.flags.find('#') != std::string::npos));
  set(rt, "LATXT", Value::num(f.textWidth, 3, 0));
}

// The profit centre's name under the invoices' centre kind.
void readCentre(Runtime& rt) {
  rt.setVar("CENTD_DENUM", centreName(rt, "V", bufferText(rt, col::CENTDOC)));
}

}  // namespace

bool referenceHasRows(Runtime& rt) {
  const std::string ref = bufferText(rt, col::NRSEC);
  // A blank reference ends here, before any table is opened.
  if (trimBlanks(ref).empty()) return false;
  std::string type;
  {
    // Order 5 is searched by journal and number, always in the sales journal MVF. The type is
    // copied out before the scope closes, because the rows in facr are keyed by type and number.
    entity::TableScope fac(rt, "fac", 5);
    table::Table* t = fac.table();
    if (!t || !t->seek(Value::chr("MVF  " + padRight(ref, 6)), table::SeekMode::Exact).ok() ||
        !t->found())
      return false;
    type = field(*t, col::TIP);
  }
  entity::TableScope rows(rt, "facr", 1);
  table::Table* r = rows.table();
  // The type keeps its column's padding, so the key lines up: "FACT " and "000101" give "FACT
  // 000101".
  return r && r->seek(Value::chr(type + padRight(ref, 6)), table::SeekMode::Exact).ok() &&
         r->found();
}

// Gives an empty text for a variable that holds no text, so callers can pad or trim without a
// check.
std::string bufferText(Runtime& rt, const std::string& name) {
  const Value v = rt.getVar("FAC_" + name);
  return v.isText() ? v.str() : std::string();
}

void readPartner(Runtime& rt) {
  const std::string code = bufferText(rt, col::TIPBENEF) + bufferText(rt, col::CODBENEF);
  // Sized once, because the pointers collected below point into it and would dangle if it grew.
  std::vector<Value> out(15);
  out[0] = Value::chr(code);
  out[3] = blanks(11);  // the kind's whole name
  bool found = false;
  // The first character is the kind, so only the rest decides whether a partner was entered: "F"
  // with a blank code makes no call and leaves found false.
  if (!trimBlanks(code.size() > 1 ? code.substr(1) : "").empty() && rt.registry().find("VF_PART")) {
    std::vector<Value*> refs;
    for (Value& v : out) refs.push_back(&v);
    Args a(out.data(), refs.data(), static_cast<int>(out.size()));
    found = rt.registry().find("VF_PART")->call(rt, a).logical();
  }
  // Falls back to blanks of the given width when the partner was not found or the slot holds no
  // text. The variables below are thus rewritten every time, and nothing of an earlier partner
  // remains.
  auto textOr = [&](int i, std::size_t width) {
    return found && out[static_cast<std::size_t>(i)].isText() ? out[static_cast<std::size_t>(i)]
                                                              : blanks(width);
  };
  rt.setVar("PART_INITIALE", textOr(1, 30));
  rt.setVar("PART_NB_UPD", Value::num(found && out[2].isNum() ? out[2].num() : 0, 3, 0));
  rt.setVar("PART_LOC", textOr(5, 20));
  rt.setVar("FIRM_BANCA", textOr(9, 35));
  rt.setVar("FIRM_CONT", textOr(10, 20));
  rt.setVar("PART_CODFIS", textOr(11, 15));
}

// Combines two rows of the type: the flags and the free text come from model A whatever the model
// asked for, the destination and the text width from the model's own row. found tells of the
// second row only, so flags may be filled while found is false.
TypeFacts typeFacts(Runtime& rt, const std::string& journal, const std::string& type,
                    const std::string& model) {
  TypeFacts f;
  entity::TableScope scope(rt, "tdoc", 1);
  table::Table* tdoc = scope.table();
  if (!tdoc) return f;
  // Both parts are padded to 5, so the model is the eleventh character of the key, as in "MVF
  // FACT A".
  const std::string head = padRight(journal, 5) + padRight(type, 5);
  if (seekType(*tdoc, head + "A")) {
    const std::string descr = field(*tdoc, col::DESCR);
    f.flags = subMemoGet(descr, "MACHETA").value_or("");
    f.freeText = subMemoGet(descr, "TXTLIBER").value_or("");
  }
  if (seekType(*tdoc, head + padRight(model, 1))) {
    f.found = true;
    f.destination = field(*tdoc, col::DEST);
    f.textWidth = textWidthOf(subMemoGet(field(*tdoc, col::DESCR), "PgDescr:").value_or(""));
  }
  return f;
}

void splitSpecialNumber(Runtime& rt) {
  // Padding comes first so that a short or empty value still yields two parts of full width. After
  // this NRRS holds the number alone; a second split would cut the series out of the number.
  const std::string whole = padRight(bufferText(rt, col::NRRS), kSeriesWidth + kSpecialWidth);
  set(rt, "INTRS", Value::chr(whole.substr(0, kSeriesWidth)));
  set(rt, col::NRRS, Value::chr(whole.substr(kSeriesWidth, kSpecialWidth)));
}

void joinSpecialNumber(Runtime& rt) {
  set(rt, col::NRRS,
      Value::chr(padRight(bufferText(rt, "INTRS"), kSeriesWidth) +
                 padRight(bufferText(rt, col::NRRS), kSpecialWidth)));
}

// The buffer is split again whether or not the write succeeded, so the form keeps showing series
// and number apart after a failure.
bool writeHeader(Runtime& rt, const entity::EntityDef& def) {
  joinSpecialNumber(rt);
  const bool ok = entity::writeBuffer(rt, def);
  splitSpecialNumber(rt);
  return ok;
}

void initHeader(Runtime& rt) {
  std::string journal, type, model, destination;
  auto& areas = coreState(rt).areas;
  // The type is the row on which tdoc stands. If the table is not open or is at its end, journal,
  // type and model stay empty and are padded to blanks below.
  if (table::Table* tdoc = areas.areaOf("tdoc") ? areas.table(areas.areaOf("tdoc")) : nullptr;
      tdoc && !tdoc->eof()) {
    journal = field(*tdoc, col::NRJUR);
    type = field(*tdoc, col::COD);
    model = field(*tdoc, col::MODEL);
  }
  const TypeFacts f = typeFacts(rt, journal, type, model);
  set(rt, col::NRJUR, Value::chr(padRight(journal, 5)));
  set(rt, col::TIP, Value::chr(padRight(type, 5)));
  set(rt, col::MODEL, Value::chr(padRight(model, 1)));
  applyType(rt, f);
  set(rt, col::TXTLIB, Value::chr(f.freeText));
  // The partner's kind is the first character of the destination, or F when that is blank.
  const std::string dest = trimBlanks(f.destination);
  set(rt, col::TIPBENEF, Value::chr(dest.empty() ? "F" : dest.substr(0, 1)));
  set(rt, "INTRS", blanks(kSeriesWidth));
  set(rt, col::NRRS, blanks(kSpecialWidth));
  set(rt, col::STARE, blanks(3));
  const Value today = rt.getVar("DATACURENTA");
  // Without a current date the document date is empty, and the due date then stays empty too
  // instead of being counted from nothing.
  const Date day = today.isDate() ? today.date() : Date{};
  set(rt, col::DATAFAC, Value::date(day));
  // Stays 0 when COFCT is missing or gives no number, making the due date equal to the document
  // date. With 10 days, 10 March gives 20 March.
  long days = 0;
  if (std::optional<Value> c = callByName(rt, "COFCT", {Value::chr("SCADENTA-C")}); c && c->isNum())
    days = static_cast<long>(c->num());
  set(rt, col::DSCAD,
      Value::date(day.empty() ? day : Date{static_cast<std::int32_t>(day.day + days)}));
  set(rt, col::REF, Value::logical(false));
  set(rt, "VALRAB", Value::num(0, 12, 2));
  set(rt, "ADDRIND", Value::logical(true));
  for (const char* v :
       {"PART_INITIALE", "PART_LOC", "PART_CODFIS", "FIRM_BANCA", "FIRM_CONT", "CENTD_DENUM"})
    rt.setVar(v, Value::chr(""));
  rt.setVar("PART_NB_UPD", Value::num(0, 3, 0));
}

void readHeader(Runtime& rt) {
  // The stored number arrives joined and is split before the form uses it.
  splitSpecialNumber(rt);
  applyType(rt, typeFacts(rt, bufferText(rt, col::NRJUR), bufferText(rt, col::TIP),
                          bufferText(rt, col::MODEL)));
  set(rt, "VALRAB",
      Value::num(roundDecimal(number(rt, col::VALVIN) - number(rt, col::VALLIV), 2), 12, 2));
  set(rt, "ADDRIND", Value::logical(false));
  set(rt, col::REF, Value::logical(bufferText(rt, col::NRJUR) == "MVR  " && referenceHasRows(rt)));
  // Runs after the read has filled the partner's kind and code, from which the names are looked
  // up.
  readPartner(rt);
  readCentre(rt);
}

entity::EntityRef invoiceDefinition() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "fac";
  d->title = "Facturi/iesiri";
  d->prefix = "FAC";
  d->keyField = col::NRFAC;
  d->nameField = col::CODBENEF;
  d->formTitle = "FACTURA/DOC.IESIRE";
  d->noun = "factura";
  d->bufferVars = {"FAC_INTRS",  "FAC_FL",      "FAC_MODRS",     "FAC_REF",     "FAC_VALRAB",
                   "FAC_LATXT",  "FAC_ADDRIND", "PART_INITIALE", "PART_LOC",    "PART_CODFIS",
                   "FIRM_BANCA", "FIRM_CONT",   "PART_NB_UPD",   "CENTD_DENUM", "X_NRCMD",
                   "X_DSCAD",    "X_MODEL",     "X_INCCURS",     "X_CENTDOC",   "XF_LOPTVA",
                   "XF_LOPTVA0", "XF_FILTLOT",  "XF_FILTLOT0",   "XF_FILTLOT2"};
  d->afterInit = initHeader;
  d->afterRead = readHeader;
  // A deletion skips the join, since it has no use for the number's stored form.
  d->preWrite = [](Runtime& rt, char op) {
    if (op != 'D') joinSpecialNumber(rt);
    return true;
  };
  // The key is the type and the number (order 1).
  d->keyTaken = [](Runtime& rt, table::Table& t, std::uint32_t self) {
    const std::string key =
        padRight(bufferText(rt, col::TIP), 5) + padRight(bufferText(rt, col::NRFAC), 6);
    // The search moves the table, so its record and order are kept and put back. Record 0 stands
    // for the end of the table, where there is no row to return to.
    const std::uint32_t at = t.eof() ? 0 : t.recNo();
    const int order = t.order();
    (void)t.setOrder(1);
    bool taken = false;
    // A soft seek may stop on a later key, so the key is compared on every turn. All rows with the
    // same key are walked, because the first may be deleted or be the document being edited, and
    // neither makes the number taken.
    for ((void)t.seek(Value::chr(key), table::SeekMode::Soft);
         !t.eof() && field(t, col::TIP) + field(t, col::NRFAC) == key; (void)t.skip(1))
      if (t.recNo() != self && !t.deleted()) taken = true;
    (void)t.setOrder(order);
    if (at) (void)t.goTo(at);
    return taken;
  };
  addSaveRules(*d);
  return d;
}

Value centreName(Runtime& rt, const char* kindKey, const std::string& centre) {
  Value name = Value::chr(std::string(30, ' '));
  // The 30 blanks are also the answer for an empty centre or when the lookup is not registered.
  if (trimBlanks(centre).empty() || !rt.registry().find("VF_DICT")) return name;
  const std::optional<Value> kind = callByName(rt, "GET_CENTRU", {Value::chr(kindKey)});
  if (!kind || !kind->isText()) return name;
  // The dictionary key is the rubric padded to 12 and then the code: "Centru" and "C1" give
  // "Centru      C1". The name comes back in the second argument, through its pointer.
  std::vector<Value> args{Value::chr(padRight(kind->str(), 12) + centre), Value(), Value()};
  std::vector<Value*> refs{&args[0], &args[1], &args[2]};
  Args a(args.data(), refs.data(), 3);
  if (rt.registry().find("VF_DICT")->call(rt, a).logical() && args[1].isText()) name = args[1];
  return name;
}

}  // namespace qv::invoicing
