// The record buffer of an exit lot. See invoice_row_buffer.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_buffer.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_line_rules.h"
#include "invoicing/price_chain.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::num;
using rundata::text;

using rundata::varText;

// The derived values of the buffer (each declared private with it).
const char* const kDerived[] = {
    "FACR_STOC",   "FACR_LPUINI", "FACR_LPULIV", "FACR_LPUVIN", "FACR_TIPL",    "FACR_TIPGEST",
    "FACR_UM",     "FACR_UM2",    "FACR_CENTST", "FACR_ADLIV",  "FACR_PUADLIV", "FACR_ADVIN",
    "FACR_PUICM",  "FACR_VLIV",   "FACR_VVIN",   "FACR_VDOL",   "FACR_RABAT",   "FACR_VRABAT",
    "FACR_OBS",    "FACR_DESC2",  "FACR_DESC3",  "FACR_DESC4",  "FACR_CS",      "CENT_DENUM",
    "CENTL_DENUM", "TRAN_NB_UPD"};

Value money(double v) {
  return Value::num(roundDecimal(v, 2), 14, 2);
}

// A document's referenced invoice ("MVF  " + NRSEC) has rows.
bool referencedHasRows(Runtime& rt, const std::string& nrsec) {
  // A blank NRSEC refers to no invoice, so neither table is touched.
  if (trimBlanks(nrsec).empty()) return false;
  table::Table* fac = area(rt, "fac");
  table::Table* rows = area(rt, "facr");
  if (!fac || !rows) return false;
  // Callers stand on this fac row, so its record and order are noted here and put back before the
  // result is used.
  const std::uint32_t here = fac->recNo();
  const int order = fac->order();
  std::string type;
  (void)fac->setOrder(5);
  // Order 5 finds the header by journal and number, but the rows of facr are keyed by type and
  // number. The header is therefore read first, just to learn its type; a deleted header counts as
  // absent.
  if (fac->seek(Value::chr("MVF  " + nrsec), table::SeekMode::Exact).ok() && fac->found() &&
      !fac->deleted())
    type = text(*fac, col::TIP);
  (void)fac->setOrder(order);
  (void)fac->goTo(here);
  if (type.empty()) return false;
  const std::uint32_t rowHere = rows->recNo();
  const int rowOrder = rows->order();
  bool any = false;
  (void)rows->setOrder(1);
  const std::string key = type + padRight(nrsec, 6);
  // The soft seek lands on the first row of the key or beyond it, and the key comparison ends the
  // walk at the next document. Deleted rows are stepped over; the first live one settles the
  // answer.
  for ((void)rows->seek(Value::chr(key), table::SeekMode::Soft);
       !any && !rows->eof() && text(*rows, col::TIP) + text(*rows, col::NRFAC) == key;
       (void)rows->skip(1))
    any = !rows->deleted();
  (void)rows->setOrder(rowOrder);
  (void)rows->goTo(rowHere);
  return any;
}

// A new row takes its type and number from the current document before the derived values are
// worked out; a row that is read already brings its own.
void afterInit(Runtime& rt) {
  const RowDocument d = rowDocument(rt);
  rt.setVar("FACR_TIP", Value::chr(d.type));
  rt.setVar("FACR_NRFAC", Value::chr(d.number));
  readRowDerived(rt);
}

}  // namespace

// Decides by the state alone and does not look at found, so a caller must check separately that
// there is a document.
bool RowDocument::open() const {
  return !rowsFrozen(state);
}

std::string RowDocument::flagsNoR() const {
  return flagsWithoutR(flags);
}

// Takes a snapshot of the current fac row, then lets the header form's variables override the
// flags, the counter and the reference mark, but only when the form holds the same type and
// number. fac ends on the record it started from.
RowDocument rowDocument(Runtime& rt) {
  RowDocument d;
  table::Table* fac = area(rt, "fac");
  // Without a live current row the result keeps its defaults and found is not set.
  if (!fac || fac->eof() || fac->deleted()) return d;
  d.found = true;
  d.record = fac->recNo();
  d.journal = text(*fac, col::NRJUR);
  d.type = text(*fac, col::TIP);
  d.number = text(*fac, col::NRFAC);
  d.state = text(*fac, col::STARE);
  d.partnerKind = text(*fac, col::TIPBENEF);
  d.partner = text(*fac, col::CODBENEF);
  d.nrsec = text(*fac, col::NRSEC);
  d.currency = text(*fac, col::MONEDA);
  d.optva = text(*fac, col::OPTVA);
  d.date = rundata::date(*fac, col::DATAFAC);
  d.rate = num(*fac, col::CURS);
  d.counter = num(*fac, col::NB_UPD);
  // The header form of this very document: its flags and counter.
  const bool form = varText(rt, "FAC_TIP") == d.type && varText(rt, "FAC_NRFAC") == d.number;
  const Value fl = rt.getVar("FAC_FL");
  // FAC_FL may belong to another document left in the form, hence the match on type and number.
  // Otherwise the flags are looked up from the journal and type, and fac is put back on the record
  // afterwards.
  if (form && fl.isText()) {
    d.flags = fl.str();
  } else {
    d.flags = rundata::typeFlags(rt, d.journal, d.type);
    (void)fac->goTo(d.record);
  }
  const Value counter = rt.getVar("FAC_NB_UPD");
  // The form's counter replaces the one just read, which another workstation may have advanced.
  // With FAC_NB_UPD at 3 and NB_UPD at 4 on the row, the snapshot carries 3.
  if (form && counter.isNum()) d.counter = counter.num();
  // Depends on the flags, so it has to follow the choice made above.
  d.vat = d.has('T');
  const Value ref = rt.getVar("FAC_REF");
  // Only a return is examined. The open form's FAC_REF is taken when it is logical; otherwise the
  // rows of the referenced invoice are searched.
  d.referencedReturn =
      d.isReturn() && (form && ref.isLogical() ? ref.logical() : referencedHasRows(rt, d.nrsec));
  (void)fac->goTo(d.record);
  return d;
}

// The lot key is 25 characters: transaction 6, article 15, warehouse 4. Each part is padded
// because a short one would shift those after it.
bool lotOfBuffer(Runtime& rt, const std::function<void(table::Table&)>& use) {
  return rundata::lookUp(rt, "lotm",
                         padRight(varText(rt, "FACR_NRTRAN"), 6) +
                             padRight(varText(rt, "FACR_CODMAT"), 15) +
                             padRight(varText(rt, "FACR_GEST"), 4),
                         use);
}

// Rebuilds the derived variables from the buffer's keys, both for a new row and for one just read.
// The start values below stand wherever a lookup finds no row, so nothing is carried over from the
// previous lot.
void readRowDerived(Runtime& rt) {
  double stock = 0, pini = 0, pliv = 0, pvin = 0, factor = 0;
  std::string kind = " ", gestKind = "  ", centre(11, ' '), pack;
  (void)lotOfBuffer(rt, [&](table::Table& l) {
    // Rounding to three decimals removes the binary residue of the subtraction: 0.3 less 0.1 would
    // otherwise be 0.19999999999999998.
    stock = roundDecimal(num(l, col::STOCI) - num(l, col::IESIRI), 3);
    pini = num(l, col::PINI);
    pliv = num(l, col::PLIV);
    pvin = num(l, col::PVIN);
    kind = text(l, col::TIP);
    gestKind = text(l, col::TIPGEST);
    centre = text(l, col::CENTLOT);
    pack = trimBlanks(text(l, col::UMAMB));
    factor = num(l, col::FCTCV);
  });
  std::string unit = "   ";
  (void)rundata::lookUp(rt, "nomm", varText(rt, "FACR_CODMAT"),
                        [&](table::Table& n) { unit = text(n, col::UM); });
  rt.setVar("FACR_STOC", Value::num(stock, 14, 3));
  rt.setVar("FACR_LPUINI", money(pini));
  rt.setVar("FACR_LPULIV", money(pliv));
  rt.setVar("FACR_LPUVIN", money(pvin));
  // The provenance as its text ("INTERN      "), the letter without TRAN_PROV.
  const std::optional<Value> provenance = callByName(rt, "TRAN_PROV", {Value::chr(kind)});
  rt.setVar("FACR_TIPL", provenance && provenance->isText() ? *provenance : Value::chr(kind));
  rt.setVar("FACR_TIPGEST", Value::chr(gestKind));
  rt.setVar("FACR_CENTST", Value::chr(centre));
  // FACR_UM2 keeps the plain unit, while FACR_UM may show the package instead.
  rt.setVar("FACR_UM2", Value::chr(unit));
  // A lot kept in packages: "BAX=12.000 BUC" in place of the unit.
  const std::string packed =
      !pack.empty() && factor > 0
          ? pack + "=" + trimBlanks(formatNumber(factor, 10, 3)) + " " + trimBlanks(unit)
          : unit;
  // The padding and the cut together give exactly 20 characters: "BAX=12.000 BUC" has 14 and gets
  // six blanks, and a longer text loses its end.
  rt.setVar("FACR_UM", Value::chr(padRight(packed, 20).substr(0, 20)));
  std::string warehouseName;
  (void)rundata::lookUp(rt, "gest", varText(rt, "FACR_CENT"),
                        [&](table::Table& g) { warehouseName = text(g, col::DENUM); });
  rt.setVar("CENT_DENUM", Value::chr(padRight(warehouseName, 30)));
  rt.setVar("CENTL_DENUM", centreName(rt, "LV", varText(rt, "FACR_CENTLOT")));
  double tranCounter = 0;
  (void)rundata::lookUp(rt, "tran", varText(rt, "FACR_NRTRAN"),
                        [&](table::Table& t) { tranCounter = num(t, col::NB_UPD); });
  rt.setVar("TRAN_NB_UPD", Value::num(tranCounter, 3, 0));
  // The array is built anew on each call, so items do not pile up from row to row.
  Value obs = Value::array();
  for (const char* f : {"FACR_OBS1", "FACR_OBS2", "FACR_OBS3"})
    obs.arrayRef()->items.push_back(rt.getVar(f));
  rt.setVar("FACR_OBS", obs);
  // Only a variable that holds no text yet is set; an existing text survives. The numeric loop
  // below follows the same rule with 0.00.
  for (const char* f : {"FACR_DESC2", "FACR_DESC3", "FACR_DESC4"})
    if (!rt.getVar(f).isText()) rt.setVar(f, Value::chr(""));
  for (const char* f : {"FACR_ADLIV", "FACR_PUADLIV", "FACR_ADVIN", "FACR_PUICM", "FACR_VLIV",
                        "FACR_VVIN", "FACR_VDOL", "FACR_RABAT", "FACR_VRABAT"})
    if (!rt.getVar(f).isNum()) rt.setVar(f, money(0));
  // Kept last: by now the stock, the lot prices and the numeric variables have been set.
  facrCalcul(rt);
}

entity::EntityRef invoiceRowDefinition() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "facr";
  d->title = "Loturi de iesire";
  d->prefix = "FACR";
  d->keyField = col::NRFAC;
  d->formTitle = "LOT DE IESIRE";
  d->opens = {"grm", "fac", "nomm", "gest", "tran", "loc", "lotm", "tdoc", "tjur", "dict"};
  // A variable that readRowDerived sets must also be listed in kDerived, or it is not declared
  // private with the buffer.
  d->bufferVars.assign(std::begin(kDerived), std::end(kDerived));
  d->related = {entity::relatedOf("nomm", col::CODMAT, "NOMM", "Articol INEXISTENT !"),
                entity::relatedOf("grm", col::GRUPA, "GRM", "Grupa INEXISTENTA !"),
                entity::relatedOf("gest", col::GEST, col::GEST, "Gestiune INEXISTENTA !")};
  // afterInit ends by calling readRowDerived itself, so both ways into the buffer leave the same
  // derived variables filled.
  d->afterInit = afterInit;
  d->afterRead = readRowDerived;
  return d;
}

}  // namespace qv::invoicing
