// The exits' import from a package. See invoice_package.h.
//
// Layer: invoicing.
#include "invoicing/invoice_package.h"

#include <memory>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "entity/record/run_tables.h"
#include "entity/validation_steps.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_operations.h"
#include "invoicing/invoice_records.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_choice.h"
#include "invoicing/invoice_validation_setup.h"
#include "invoicing/lot_reads.h"
#include "invoicing/lot_walk.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/field_values.h"
#include "scripts/packages/goods_row.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_values.h"

namespace qv::invoicing {
namespace {

namespace pk = packages;
using rundata::area;
using rundata::lookUp;
using rundata::num;

// facImport hands this list to the importer whole, while kShared first goes through
// cataloguedOnly. The code here appends to fac and facr and reads lotm.
const std::vector<std::string> kLocked = {"fac", "facr", "lotm", "inc"};
const std::vector<std::string> kShared = {"tran", "tjur", "tdoc", "grm",  "nomm", "csch",
                                          "cf",   "funi", "icm",  "firm", "loc",  "tari",
                                          "jud",  "per",  "gest", "sect"};
// These names serve twice: as the first part of exitFields, and as the fields header() remembers
// so that row() can have later lines compared with them. A name added here therefore also becomes
// part of the header comparison.
const std::vector<std::string> kHeader = {
    "JRN_COD",    "JRN_NR",      "JRN_DATA",  "DOC_TIP",    "DOC_NR",   "DOC_NRRS",
    "DOC_MODEL",  "DOC_DATA",    "DOC_DSCAD", "PART_TIP",   "PART_COD", "DOC_NRCMD",
    "DOC_MONEDA", "DOC_CURSSCH", "DOC_VAL",   "DOC_VALTVA", "DOC_VALV"};
const std::vector<std::string> kRow = {"GEST",  "CODMAT", "DESCR", "CANT",   "PULIV",
                                       "PUVIN", "PUVINV", "CENT",  "CODPREL"};

constexpr char kNoNumber[] = "Numar doc.iesire vid (ultimul numar nu s-a putut incrementa) !";

// One state per import, shared by the header and row callbacks. header() refills the remembered
// fields for each document it accepts, and row() passes them on.
struct RunState {
  bool verifyHeader = true;   // VERIF_ANTETD "DA"
  std::vector<Value> header;  // the document's header fields as remembered
};

// The buffer is a set of runtime variables named after fac's fields, so col::DATAFAC lands in
// FAC_DATAFAC, the name headerValues reads back.
void setFac(Runtime& rt, const char* field, const Value& v) {
  rt.setVar(std::string("FAC_") + field, v);
}

// Reads the answer of an optional check: no answer at all counts as found, so a missing VF_PART
// refuses nobody. An answer that is not logical, or is false, counts as not found.
bool found(const std::optional<Value>& v) {
  return !v || (v->isLogical() && v->logical());
}

// The document's VAT operation: by the partner's status for a sales invoice
// whose type has "J" and allows VAT on collection, else the first exit one.
void chooseOperation(Runtime& rt, const std::string& journal) {
  // The journal is compared at its full width of five, blanks included. The flags come from the
  // buffer's FL, so this has to run after facInitialize. headerValues calls allowedOperations
  // again once the client is known.
  if (journal == "MVF  " && bufferText(rt, "FL").find('J') != std::string::npos &&
      typeHasCollectionVat(rt)) {
    (void)allowedOperations(rt);
    return;
  }
  // An answer that is missing or not text leaves the operation already in the buffer as it is.
  if (std::optional<Value> first = callByName(rt, "READ_1OPTVA", {Value::chr("E")});
      first && first->isText())
    setFac(rt, col::OPTVA, Value::chr(padRight(first->str(), 5)));
}

// tdoc on the type's row (order 1: journal + type + model) of the journal or
// of its nearest ancestor, as an add's choice leaves it for FAC_INIT.
bool positionType(Runtime& rt, const std::string& journal, const std::string& rest) {
  // The journal loses one character from its end per try. For "MVF  " with type "FACT " and model
  // "A" the keys are "MVF  FACT A", "MV   FACT A" and "M    FACT A", and the first live row wins.
  // A blank journal makes no try and gives false.
  table::Table* tdoc = area(rt, "tdoc");
  if (!tdoc) return false;
  const int order = tdoc->order();
  (void)tdoc->setOrder(1);
  const std::string j = trimBlanks(journal);
  bool found = false;
  for (std::size_t len = j.size(); len >= 1 && !found; --len)
    found =
        tdoc->seek(Value::chr(padRight(j.substr(0, len), 5) + rest), table::SeekMode::Exact).ok() &&
        tdoc->found() && !tdoc->deleted();
  (void)tdoc->setOrder(order);
  // The earlier order is put back by now, but tdoc stays on the row found; callers rely on that
  // position.
  return found;
}

// The header's dates, client and amounts into the buffer.
std::string headerValues(Runtime& rt, table::Table& fac) {
  // All package values are read and checked before the first of them is set, so a value that does
  // not fit returns before this function has changed the buffer.
  std::string why;
  Value day = pk::packageValue(rt, fac, col::DATAFAC, "DOC_DATA", &why);
  Value due = pk::packageValue(rt, fac, col::DSCAD, "DOC_DSCAD", &why);
  std::string kind = pk::packageCode(rt, fac, col::TIPBENEF, "PART_TIP", &why);
  const std::string client = pk::packageCode(rt, fac, col::CODBENEF, "PART_COD", &why);
  Value order = pk::packageValue(rt, fac, col::NRCMD, "DOC_NRCMD", &why);
  const std::string currency = pk::packageCode(rt, fac, col::MONEDA, "DOC_MONEDA", &why);
  Value rate = pk::packageValue(rt, fac, col::CURS, "DOC_CURSSCH", &why);
  Value total = pk::packageValue(rt, fac, col::VALINC, "DOC_VAL", &why);
  Value vat = pk::packageValue(rt, fac, col::TVAI, "DOC_VALTVA", &why);
  (void)pk::packageValue(rt, fac, col::DOLINC, "DOC_VALV", &why);
  if (!why.empty()) return why;
  if (pk::given(day)) setFac(rt, col::DATAFAC, day);
  // The date is read back from the buffer and not from the package, so a package without DOC_DATA
  // goes on with the date the defaults left there. Anything that is not a date becomes an empty
  // one, which is then put to the working month's rule.
  const Value start = rt.getVar("FAC_DATAFAC");
  const Date first = start.isDate() ? start.date() : Date{};
  // The document date follows the rule of the add: it lies in the working month.
  if (std::string refused = entity::workingMonthRefusal(rt, first); !refused.empty())
    return refused;
  // A due date equal to the document date is kept; only a missing or earlier one is replaced. With
  // a document of 10 March 2024, a due date of 1 March and a term of 30 days, the result is 9
  // April 2024. Without a numeric term it is the document date itself. The test for a given value
  // comes first because due.date() needs one.
  if (!pk::given(due) || due.date().day < first.day) {
    Date d = first;
    if (std::optional<Value> days = callByName(rt, "COFCT", {Value::chr("SCADENTA-C")});
        days && days->isNum() && !d.empty())
      d.day += static_cast<std::int32_t>(days->num());
    due = Value::date(d);
  }
  setFac(rt, col::DSCAD, due);
  // The default must be in place before the lookup, since the kind is the first part of the key
  // that VF_PART receives and of the refusal text.
  if (isBlank(kind)) kind = "F";
  if (!found(callByName(rt, "VF_PART", {Value::chr(kind + client)})))
    return "Client INEXISTENT: " + kind + "-" + trimBlanks(client);
  setFac(rt, col::TIPBENEF, Value::chr(kind));
  setFac(rt, col::CODBENEF, Value::chr(client));
  // readPartner gets nothing but the runtime, so the client's kind and code go into the buffer
  // before it, and the allowed operations are worked out after it. The order, currency, rate and
  // amounts are set later still, so the package's values stand whatever the partner's reading
  // left.
  readPartner(rt);
  (void)allowedOperations(rt);
  setFac(rt, col::NRCMD, order);
  setFac(rt, col::MONEDA, Value::chr(currency));
  setFac(rt, col::CURS, rate);
  setFac(rt, col::VALINC, total);
  setFac(rt, col::TVAI, vat);
  return "";
}

// Takes one document from its first line: journal, type, buffer defaults, number, values,
// uniqueness, and only then the record in fac. Every check that can be made on the buffer comes
// before the append. An empty result means accepted; any other text is the refusal.
std::string header(Runtime& rt, RunState& s) {
  table::Table* fac = area(rt, "fac");
  if (!fac) return "Fisierul fac nu este deschis !";
  std::string why;
  const std::string jrn = pk::packageCode(rt, *fac, col::NRJUR, "JRN_COD", &why);
  if (!why.empty()) return why;
  // The empty callback is enough, as only the existence of the journal matters here.
  if (!lookUp(rt, "tjur", jrn, [](table::Table&) {})) return "Tip jurnal inexistent: " + jrn + " !";
  const std::string type = pk::packageCode(rt, *fac, col::TIP, "DOC_TIP", &why);
  const std::string model = pk::packageCode(rt, *fac, col::MODEL, "DOC_MODEL", &why);
  if (!why.empty()) return why;
  const std::string typeKey = jrn + type + model;
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(typeKey)}).logical() ||
      !positionType(rt, jrn, type + model))
    return "Tip document INEXISTENT: " + typeKey;
  // A new document as an add makes it: defaults, number, the type's hooks.
  (void)callByNameRequired(rt, "FAC_INIT");
  // Set after FAC_INIT, which fills the buffer with defaults, and before facInitialize, which
  // works on the document's journal and type.
  setFac(rt, col::NRJUR, Value::chr(jrn));
  if (!facInitialize(rt)) return "Tip document INEXISTENT: " + typeKey;
  chooseOperation(rt, jrn);
  (void)facLotFilter(rt);
  // The package's number is the document's; the add's proposal serves only
  // a package that carries none.
  std::string number = bufferText(rt, col::NRFAC);
  if (pk::given(pk::readField(rt, "DOC_NR")))
    number = pk::packageCode(rt, *fac, col::NRFAC, "DOC_NR", &why);
  else if (isBlank(number))
    return kNoNumber;
  // One test of why below covers both this value and DOC_NR, so neither reaches the buffer when
  // either does not fit.
  Value special = pk::packageValue(rt, *fac, col::NRRS, "DOC_NRRS", &why);
  if (!why.empty()) return why;
  setFac(rt, col::NRFAC, Value::chr(padRight(number, 6)));
  if (pk::given(special)) {
    // Padding to the full 15 characters first keeps both cuts within the text, however short the
    // value is. "AB 123" gives the series "AB " and the number "123" with nine blanks after it;
    // "AB" gives "AB " and twelve blanks.
    const std::string whole = padRight(special.str(), kSeriesWidth + kSpecialWidth);
    setFac(rt, "INTRS", Value::chr(whole.substr(0, kSeriesWidth)));
    setFac(rt, col::NRRS, Value::chr(whole.substr(kSeriesWidth, kSpecialWidth)));
  }
  if (std::string refused = headerValues(rt, *fac); !refused.empty()) return refused;
  // Asked before the append, so the new document cannot be in fac yet and meet itself. The text
  // names the key that clashed, as in "Document EXISTENT: FACT 000500".
  switch (headerClash(rt, *fac, 0)) {
    case HeaderClash::TypeNumber:
      return "Document EXISTENT: " + trimBlanks(type) + " " + trimBlanks(number);
    case HeaderClash::JournalNumber:
      return "Document EXISTENT: " + trimBlanks(jrn) + " " + trimBlanks(number);
    case HeaderClash::Special:
      return "Numar regim special existent: " + trimBlanks(bufferText(rt, "INTRS")) + " " +
             trimBlanks(bufferText(rt, col::NRRS));
    case HeaderClash::None:
      break;
  }
  const std::string document = "factura " + trimBlanks(number);
  // The record is appended first because FAC_WRITE then fills it from the buffer. The append goes
  // through the run's journal.
  if (Status st = runJournal(rt).appendRecord(*fac, "fac"); !st.ok())
    return appendRefusedText(st, "fac", document);
  if (!callByNameRequired(rt, "FAC_WRITE").logical()) return "Eroare la scriere in fac !";
  if (Status st = fac->flush(); !st.ok())
    return diskFullOr(st, "Eroare la scriere in fac !", document);
  // Remembered only once the header is written; the rows that follow are held against this copy.
  s.header = pk::headerFields(rt, kHeader);
  return "";
}

// The document's number and date as the header-differs message tells them.
std::string identification(Runtime& rt) {
  // Gives for example "000500/20240310". A number that is not text drops out together with its
  // slash, a real date is shown with dots, and a date still held as text is shown as it came.
  const Value nr = pk::readField(rt, "DOC_NR");
  const Value day = pk::readField(rt, "DOC_DATA");
  return (nr.isText() ? nr.str() + "/" : std::string()) + (day.isDate()   ? pk::dottedDate(day)
                                                           : day.isText() ? day.str()
                                                                          : std::string());
}

// goodsRow receives the remembered header and the switch for comparing it, and gets the stock part
// of the work, facrCrRind, as a callback.
std::string row(Runtime& rt, RunState& s) {
  return pk::goodsRow(rt, {s.verifyHeader, kHeader, s.header, identification},
                      [](Runtime& r) { return facrCrRind(r); });
}

// The item's values a row takes.
struct Item {
  bool found = false;
  std::string name, group, vatType;
  // facrCrRind stores acz as the row's ACC when the document carries VAT and acc when it does not;
  // icm is the rate used in the second case.
  double acz = 0, icm = 0, acc = 0;
};
Item itemOf(Runtime& rt, const std::string& code) {
  Item i;
  i.found = lookUp(rt, "nomm", code, [&](table::Table& n) {
    i.name = rundata::text(n, col::DENUM);
    i.group = rundata::text(n, col::GRUPA);
    i.vatType = rundata::text(n, col::TVAPOZ);
    i.acz = num(n, col::ACZ);
    i.icm = num(n, col::ICM);
    i.acc = num(n, col::ACC);
  });
  return i;
}

// The lot order and key of the package row: warehouse + item (order 2) when
// it names a warehouse, else the item (order 3).
struct LotKey {
  int order = 3;
  std::string key;
};
// The parts are simply joined, so both must come at their full field width, as packageCode gives
// them. Warehouse "01  " and item "CALC01" padded to 15 give order 2 with the warehouse first. The
// order and the key belong together and must change together.
LotKey lotKeyOf(const std::string& gest, const std::string& item) {
  if (isBlank(gest)) return {3, item};
  return {2, gest + item};
}

// Visits the item's lots in the key's order; lotm is left in that order,
// on the lot where the visit stopped, or at its end.
void eachLot(table::Table& lots, const LotKey& k, const std::function<bool(table::Table&)>& visit) {
  (void)lots.setOrder(k.order);
  // The soft seek lands on the first key at or after the one wanted, which may already belong to
  // another item; the prefix test in the loop decides.
  for ((void)lots.seek(Value::chr(k.key), table::SeekMode::Soft); !lots.eof(); (void)lots.skip(1)) {
    std::string key;
    // Past the item's last lot the table is moved to its end, so that another item's lot is not
    // left current and taken for a match.
    if (!lots.orderKey(&key).ok() || key.compare(0, k.key.size(), k.key) != 0) {
      (void)lots.goBottom();
      (void)lots.skip(1);
      break;
    }
    // Skipped lots still pass through the loop's skip(1). The key is tested before this, so a
    // deleted lot of another item ends the walk too.
    if (lots.deleted() || !lots.visible()) continue;
    if (!visit(lots)) break;
  }
}

// Where the lots and their receipts are filed is kept while an import
// runs, however the run ends.
class KeptFiling {
 public:
  // Keeping ends in the destructor, so it also ends when the import is left by an exception.
  explicit KeptFiling(LotReads& r) : r_(r) { r_.keep(true); }
  ~KeptFiling() { r_.keep(false); }
  // Copying is barred because the destructor of a copy would end the keeping while the import
  // still runs.
  KeptFiling(const KeptFiling&) = delete;
  KeptFiling& operator=(const KeptFiling&) = delete;

 private:
  LotReads& r_;
};

// The prices of a row: the package's, the currency's, the lot's and the
// VAT rate's (rate: the rate applied).
struct PackagePrices {
  double book = 0, initial = 0, delivery = 0, sale = 0, currency = 0;
};
// Works on the lot that is current, so rows cut from different lots can differ in price even
// within one package row.
PackagePrices pricesOf(const RowDocument& d, table::Table& lot, double delivery, double sale,
                       double saleInCurrency, double rate) {
  PackagePrices p;
  p.book = num(lot, col::PCONT);
  p.initial = num(lot, col::PINI);
  // A price in currency outranks the package's own sale price: 100 at rate 4.97 makes the sale
  // price 497.00. With only the sale price given, 497 / 4.97 gives 100.0000 in currency. The test
  // for a zero rate also guards that division. This comes before the step below, which may derive
  // the delivery price from the sale price found here.
  if (!isBlank(d.currency) && d.rate != 0) {
    if (saleInCurrency != 0) {
      sale = roundDecimal(d.rate * saleInCurrency, 2);
      p.currency = saleInCurrency;
    } else if (sale != 0) {
      p.currency = roundDecimal(sale / d.rate, 4);
    }
  }
  // Two given prices stay as they are. At rate 19, a sale price of 2975 gives a delivery price of
  // 2500, and the reverse. With neither given both become the lot's book price, with no VAT added.
  if (delivery == 0 && sale == 0) {
    delivery = sale = p.book;
  } else if (sale == 0) {
    sale = roundDecimal(delivery * (100 + rate) / 100, 2);
  } else if (delivery == 0) {
    delivery = roundDecimal(sale / (100 + rate) * 100, 2);
  }
  p.delivery = delivery;
  p.sale = sale;
  return p;
}

}  // namespace

// Built once, on the first call, and returned by reference; facImport copies it into its importer.
const std::vector<std::string>& exitFields() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v = kHeader;
    v.insert(v.end(), kRow.begin(), kRow.end());
    return v;
  }();
  return f;
}

// Turns one package row into one facr row per lot used. The values are checked against the fields
// they go to, the lots are read and shared out, and only when the whole quantity is placed does
// the writing begin. fac must stand on the document's header.
std::string facrCrRind(Runtime& rt) {
  table::Table* rows = area(rt, "facr");
  table::Table* lots = area(rt, "lotm");
  table::Table* fac = area(rt, "fac");
  if (!rows || !lots || !fac || fac->eof()) return "Fisierul facr nu este deschis !";
  std::string why;
  const std::string gest = pk::packageCode(rt, *lots, col::GEST, col::GEST, &why);
  const std::string code = pk::packageCode(rt, *lots, col::CODMAT, col::CODMAT, &why);
  const Value qty = pk::packageValue(rt, *rows, col::CANT, col::CANT, &why);
  const Value descr = pk::packageValue(rt, *rows, col::DESCR, col::DESCR, &why);
  const Value delivery = pk::packageValue(rt, *rows, col::PULIV, col::PULIV, &why);
  const Value sale = pk::packageValue(rt, *rows, col::PUVIN, col::PUVIN, &why);
  const Value inCurrency = pk::packageValue(rt, *rows, col::PUDOL, "PUVINV", &why);
  const std::string centre = pk::packageCode(rt, *rows, col::CENT, col::CENT, &why);
  if (!why.empty()) return why;
  // A zero quantity is accepted before the item is looked up, so such a row may even name an
  // unknown item. Its values have still been checked against their fields.
  if (qty.num() == 0) return "";
  const Item item = itemOf(rt, code);
  if (!item.found) return "Articolul " + trimBlanks(code) + " nu exista in nomenclator !";
  const LotKey k = lotKeyOf(gest, code);
  std::vector<WalkLot> filed;
  if (!rt.ext<LotReads>().read(*lots, area(rt, "tran"), k.order, k.key, &filed).ok())
    return "Eroare la citire in lotm !";
  std::vector<WalkRow> walked;
  // The walk's state lives in the runtime and outlasts this call, so a repeated row goes on where
  // the last one stopped. With lots of 10 and 5, two rows of 6 give 6 from the first lot, then 4
  // from the first and 2 from the second.
  if (!walkLots(rt.ext<WalkState>(), walkKey(gest, code, qty.num()), filed, qty.num(), &walked))
    return rtrimBlanks(code) + "-" + rtrimBlanks(item.name) + " s-a vindut, si nu exista in loturi";
  const RowDocument d = rowDocument(rt);
  // These are the values for a document without VAT: the item's own rate, a zero TVAN and a blank
  // position. With VAT, rowVat supplies all three.
  double tvan = 0, icm = item.icm, acc = item.acc;
  std::string position = "   ";
  if (d.vat) {
    const RowVat v = rowVat(rt, d, item.vatType);
    tvan = v.rate;
    icm = v.applied;
    position = v.type;
    acc = item.acz;
  }
  // The loop moves lotm from lot to lot, so its place is noted here and restored after the last
  // row.
  const std::uint32_t here = lots->recNo();
  for (const WalkRow& w : walked) {
    // The prices, warehouse and receipt below are taken from the current lot. A package row
    // without a warehouse thus gets the warehouse of each lot it draws on.
    if (!lots->goTo(w.rec).ok()) return "Eroare la citire in lotm !";
    const PackagePrices p = pricesOf(d, *lots, delivery.num(), sale.num(), inCurrency.num(), icm);
    // CANT is the share taken from this lot, not the package's quantity: 12 over lots of 10 and 5
    // is stored as 10 and 2. An empty DESCR falls back to the item's name.
    const std::vector<std::pair<const char*, Value>> fields = {
        {col::TIP, Value::chr(d.type)},
        {col::NRFAC, Value::chr(d.number)},
        {col::GRUPA, Value::chr(item.group)},
        {col::CODMAT, Value::chr(code)},
        {col::GEST, Value::chr(rundata::text(*lots, col::GEST))},
        {col::NRTRAN, Value::chr(rundata::text(*lots, col::NRTRAN))},
        {col::CENT, Value::chr(centre)},
        {col::DESCR, Value::chr(pk::given(descr) ? descr.str() : item.name)},
        {col::CANT, Value::num(w.quantity)},
        {col::PUCONT, Value::num(p.book)},
        {col::PUINI, Value::num(p.initial)},
        {col::PULIV, Value::num(p.delivery)},
        {col::PUVIN, Value::num(p.sale)},
        {col::PUDOL, Value::num(p.currency)},
        {col::TVAN, Value::num(tvan)},
        {col::ICM, Value::num(icm)},
        {col::TVAPOZ, Value::chr(position)},
        {col::ACC, Value::num(acc)},
        {col::NB_UPD, Value::num(0)}};
    const std::string document = "factura " + trimBlanks(d.number);
    // The puts that follow write to the current record, so the append must succeed first. A
    // refusal from here on can leave earlier rows of the same package row in facr; within an
    // import, the rollback of the document removes them.
    if (Status st = runJournal(rt).appendRecord(*rows, "facr"); !st.ok())
      return appendRefusedText(st, "facr", document);
    for (const auto& [f, v] : fields)
      if (std::string bad = pk::putChecked(*rows, f, v); !bad.empty()) return bad;
    if (Status st = rows->flush(); !st.ok())
      return diskFullOr(st, "Eroare la scriere in facr !", document);
  }
  (void)lots->goTo(here);
  return "";
}

// The visitor answers false at once, which stops eachLot on the first live, visible lot and leaves
// lotm there. A code that does not fit its field gives false before lotm is moved.
bool findLot(Runtime& rt) {
  table::Table* lots = area(rt, "lotm");
  if (!lots) return false;
  std::string why;
  const std::string gest = pk::packageCode(rt, *lots, col::GEST, col::GEST, &why);
  const std::string code = pk::packageCode(rt, *lots, col::CODMAT, col::CODMAT, &why);
  if (!why.empty()) return false;
  bool any = false;
  eachLot(*lots, lotKeyOf(gest, code), [&](table::Table&) {
    any = true;
    return false;
  });
  return any;
}

// Only the key is cleared; no row's key matches it afterwards, so walkLots starts from the first
// lot again.
void newLotm(Runtime& rt) {
  rt.ext<WalkState>().key.clear();
}

// Sets up the callbacks and runs the whole package. The state is held by a shared pointer because
// both callbacks are stored in the importer and must see the same remembered header.
packages::ImportOutcome facImport(Runtime& rt, const std::string& command) {
  auto s = std::make_shared<RunState>();
  s->verifyHeader = xparam_Gdanu(rt, "IMPORT", "VERIF_ANTETD", "DA");
  // A walk left over from an earlier import or script must not be continued by the first row of
  // this one.
  rt.ext<WalkState>() = WalkState{};
  const KeptFiling kept(rt.ext<LotReads>());
  pk::Importer imp;
  imp.code = command;
  imp.fields = exitFields();
  imp.locked = kLocked;
  imp.shared = pk::cataloguedOnly(rt, kShared);
  imp.header = [s](Runtime& r) { return header(r, *s); };
  imp.row = [s](Runtime& r) { return row(r, *s); };
  // facTerminate runs both here and in abandoned, so the buffer is closed whether a document is
  // finished or given up. The empty text means no refusal.
  imp.finish = [](Runtime& r) {
    (void)facTerminate(r);
    return std::string();
  };
  imp.abandoned = [](Runtime& r) { (void)facTerminate(r); };
  // Numbering that the caller already has open is left open; only what was opened here is closed
  // after the run.
  const bool numbering = numberingOpen(rt);
  if (!numbering) openNumbering(rt);
  packages::ImportOutcome out = pk::runImport(rt, imp);
  if (!numbering) closeNumbering(rt);
  return out;
}

// FAC_IMPORT takes the command's code and gives scripts just the success flag. FACR_CRRIND gives
// the refusal text, empty when the row was taken, so scripts must test it the other way round from
// the logical functions.
void registerInvoicePackage(Registry& reg) {
  reg.add(
         "FAC_IMPORT",
         +[](Runtime& rt, Args& a) {
           Runtime::Frame f(rt, "FAC_IMPORT");
           return Value::logical(facImport(rt, a[0].str()).ok);
         },
         1, 1)
      .scriptsOnly();
  reg.add(
      "FACR_CRRIND", +[](Runtime& rt, Args&) { return Value::chr(facrCrRind(rt)); }, 0, 0);
  reg.add(
      "FIND_LOT", +[](Runtime& rt, Args&) { return Value::logical(findLot(rt)); }, 0, 0);
  reg.add(
      "NEW_LOTM",
      +[](Runtime& rt, Args&) {
        newLotm(rt);
        return Value::logical(true);
      },
      0, 0);
}

}  // namespace qv::invoicing
