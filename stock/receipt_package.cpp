// The receipts' packages (see receipt_package.h).
#include "stock/receipt_package.h"

#include <memory>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/validation_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/packages/field_values.h"
#include "scripts/packages/goods_row.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_values.h"
#include "stock/lot_buffer.h"
#include "stock/receipt_browse.h"
#include "stock/receipt_vat.h"

namespace qv::stock {

namespace {

namespace pk = packages;
using rundata::area;
using rundata::lookUp;

// The import hands these to the importer as its locked tables. The export doesn't use this list:
// it names tran as its main table and puts lotm with the shared ones.
const std::vector<std::string> kLocked = {"tran", "lotm", "inc"};
// The import passes this list through cataloguedOnly first, while the export takes it as it
// stands, after lotm.
const std::vector<std::string> kShared = {"nomm", "tjur", "tdoc", "csch", "cf",  "funi", "icm",
                                          "firm", "gest", "loc",  "tari", "jud", "per"};
// This one list serves three uses that must agree: the first part of receiptFields, the values
// remembered after a header is written, and the names goodsRow gets beside those values for each
// row.
const std::vector<std::string> kHeader = {
    "JRN_COD",   "JRN_NR",   "JRNDATA",  "DOC_TIP",   "DOC_NR",  "DOC_MODEL", "DOC_DATA",
    "DOC_DSCAD", "PART_TIP", "PART_COD", "DOC_NRCMD", "DOC_VAL", "DOC_VALTVA"};
const std::vector<std::string> kRow = {"GEST",  "CODMAT", "CANT",   "PUACH",
                                       "PULIV", "PUVIN",  "CODPREL"};

using pk::cataloguedOnly;
using pk::given;

// JRN_COD + " " + JRN_NR + "/" + JRNDATA + " " + DOC_NR + "/" + DOC_DATA + " ",
// each part only when its field holds a value of its kind.
std::string identification(Runtime& rt) {
  // A value of another kind gives an empty part, but the separators stay. With only JRN_COD "MR"
  // and JRN_NR "240101" filled, the text is "MR 240101/ / ".
  auto textPart = [&](const char* f) {
    Value v = pk::readField(rt, f);
    return v.isText() ? v.str() : std::string();
  };
  auto datePart = [&](const char* f) {
    Value v = pk::readField(rt, f);
    return v.isDate() && !v.date().empty() ? pk::dottedDate(v) : std::string();
  };
  return textPart("JRN_COD") + " " + textPart("JRN_NR") + "/" + datePart("JRNDATA") + " " +
         textPart("DOC_NR") + "/" + datePart("DOC_DATA") + " ";
}

// One import run has one RunState, shared by its three callbacks: takes reads the journal limit,
// header stores the values of the receipt it wrote, and row passes them on with the verification
// flag.
struct RunState {
  std::string journal;        // the journal limit ("" none)
  bool verifyHeader = true;   // VERIF_ANTETD "DA"
  std::vector<Value> header;  // the document's header fields as remembered
};

// The limit is a prefix, compared in upper case and without outer blanks: "m" takes journal "MR",
// and "MR" also takes a longer code that starts with it. An empty limit takes every package.
bool takes(Runtime& rt, const RunState& s) {
  if (s.journal.empty()) return true;
  return upperTrimmed(pk::fieldText(rt, "JRN_COD")).rfind(upperTrimmed(s.journal), 0) == 0;
}

// Only lookUp's found answer counts here, so the visitor does nothing.
bool receiptExists(Runtime& rt, const std::string& number) {
  return lookUp(rt, "tran", number, [](table::Table&) {});
}

// Fills the TRAN_ variables, not the table; writeBuffer carries them into the record at the end of
// header.
void setTran(Runtime& rt, const char* field, const Value& v) {
  rt.setVar(std::string("TRAN_") + field, v);
}

// Creates a receipt's header from the package and returns "" or the text of the refusal. The
// checks work on variables, and the record is appended only after the last of them, so a package
// refused by a check adds no row to tran. TRAN_INIT must run before the package's values are set,
// because it lays down the defaults they replace.
std::string header(Runtime& rt, RunState& s) {
  table::Table* tran = area(rt, "tran");
  if (!tran) return "Fisierul tran nu este deschis !";
  std::string why;
  const std::string jrn = pk::packageCode(rt, *tran, col::NRJUR, "JRN_COD", &why);
  if (!why.empty()) return why;
  std::string name;
  if (!lookUp(rt, "tjur", jrn, [&](table::Table& t) { name = rundata::text(t, col::DENUM); }))
    return "Tip jurnal inexistent: " + jrn + " !";
  rt.setVar("X_JUR", Value::chr(jrn));
  rt.setVar("X_JURDENUM", Value::chr(name));
  // Only a logical false refuses the journal; a missing or non-logical answer lets it pass. The
  // type check below is stricter: there, an answer other than logical true refuses.
  if (std::optional<Value> last = callByName(rt, "TJUR_UNIVEL", {Value::chr(jrn)});
      last && last->isLogical() && !last->logical())
    return jrn + " nu este de ultimul nivel !";
  const std::string type = pk::packageCode(rt, *tran, col::TIPDCM, "DOC_TIP", &why);
  const std::string model = pk::packageCode(rt, *tran, col::MODEL, "DOC_MODEL", &why);
  if (!why.empty()) return why;
  // Journal, type and model stand in the same order as in the key of the interactive add, which
  // pads them to 5, 5 and 1 characters.
  const std::string typeKey = jrn + type + model;
  if (std::optional<Value> found = callByName(rt, "SR_TDOC", {Value::chr(typeKey)});
      found && !(found->isLogical() && found->logical()))
    return "Tip document INEXISTENT: " + typeKey;
  // The new receipt's defaults and number, the type's initialisation.
  (void)callByNameRequired(rt, "TRAN_INIT", {Value::chr(jrn), Value::chr(type), Value::chr(model)});
  // Emptied before the type's initialisation, so that VAT operations left by an earlier receipt of
  // the same run can't mix with this type's. The result is copied to TRAN_LTVA straight after.
  rt.setVar("XR_LOPTVA", Value::array());
  (void)callByName(rt, "TDOC_INIPROCESS", {Value::chr(typeKey)});
  setTran(rt, "LTVA", rt.getVar("XR_LOPTVA"));
  if (std::optional<Value> first = callByName(rt, "READ_1OPTVA", {Value::chr("I")});
      first && first->isText())
    setTran(rt, col::OPTVA, Value::chr(padRight(first->str(), 5)));
  (void)vatOnReceipt(rt, false);
  // The number: the package's, else the journal's next.
  std::string number = rt.getVar("TRAN_NRTRAN").str();
  if (given(pk::readField(rt, "JRN_NR")))
    number = pk::packageCode(rt, *tran, col::NRTRAN, "JRN_NR", &why);
  if (!why.empty()) return why;
  if (isBlank(number)) return "Numar receptie vid (ultimul numar nu s-a putut incrementa) !";
  // The same question is asked again just before the append, because scripts and further checks
  // run in between.
  if (receiptExists(rt, number)) return "Receptie existenta: " + trimBlanks(number) + " !";
  setTran(rt, col::NRTRAN, Value::chr(number));
  // Dates and the supplier's document.
  Value entry = pk::packageValue(rt, *tran, col::DATAINT, "JRNDATA", &why);
  if (given(entry)) setTran(rt, col::DATAINT, entry);
  // The entry date follows the rule of the add: it lies in the working month.
  const Value day = rt.getVar("TRAN_DATAINT");
  if (std::string refused = entity::workingMonthRefusal(rt, day.isDate() ? day.date() : Date{});
      !refused.empty())
    return refused;
  Value doc = pk::packageValue(rt, *tran, col::NRDOC, "DOC_NR", &why);
  Value docDate = pk::packageValue(rt, *tran, col::DATADOC, "DOC_DATA", &why);
  Value due = pk::packageValue(rt, *tran, col::FDSCAD, "DOC_DSCAD", &why);
  if (!why.empty()) return why;
  setTran(rt, col::NRDOC, Value::chr(padRight(doc.str(), 20)));
  setTran(rt, col::DATADOC, docDate);
  const Date entryDay = rt.getVar("TRAN_DATAINT").date();
  // A due date that is missing or earlier than the entry date is replaced by the entry date plus
  // the days of SCADENTA-F; one equal to the entry date is kept. Entry 2024.05.02, due 2024.05.01
  // and 30 days give 2024.06.01. Without a numeric answer the receipt falls due on its entry date.
  if (!given(due) || due.date().day < entryDay.day) {
    Date d = entryDay;
    if (std::optional<Value> days = callByName(rt, "COFCT", {Value::chr("SCADENTA-F")});
        days && days->isNum())
      d.day += static_cast<std::int32_t>(days->num());
    due = Value::date(d);
  }
  setTran(rt, col::FDSCAD, due);
  // The supplier.
  std::string kind = pk::packageCode(rt, *tran, col::TIPFURN, "PART_TIP", &why);
  const std::string partner = pk::packageCode(rt, *tran, col::FURNIZOR, "PART_COD", &why);
  if (!why.empty()) return why;
  // The kind has to be settled before the search, since VF_PART gets kind and partner code joined
  // as one key.
  if (isBlank(kind)) kind = "F";
  if (std::optional<Value> found = callByName(rt, "VF_PART", {Value::chr(kind + partner)});
      found && !(found->isLogical() && found->logical()))
    return "Furnizor INEXISTENT: " + kind + "-" + trimBlanks(partner);
  setTran(rt, col::TIPFURN, Value::chr(kind));
  setTran(rt, col::FURNIZOR, Value::chr(partner));
  // The supplier's VAT-on-receipt status and the operations it allows; its
  // message is the form's warning, no refusal.
  (void)vatOnReceipt(rt, false);
  Value order = pk::packageValue(rt, *tran, col::NRCMD, "DOC_NRCMD", &why);
  Value total = pk::packageValue(rt, *tran, col::VAL, "DOC_VAL", &why);
  Value vat = pk::packageValue(rt, *tran, col::TVA, "DOC_VALTVA", &why);
  if (!why.empty()) return why;
  if (given(order)) setTran(rt, col::NRCMD, order);
  setTran(rt, col::VAL, total);
  // The test is on the raw package field, so a VAT that is present is written even when it is
  // zero, and an absent one leaves TRAN_TVA as it was.
  if (!pk::readField(rt, "DOC_VALTVA").isNil()) setTran(rt, col::TVA, vat);
  // The header written, its append journalled.
  if (receiptExists(rt, number)) return "Receptie existenta: " + trimBlanks(number) + " !";
  // The order matters: the append makes the row, writeBuffer fills it from the TRAN_ variables,
  // and the flush follows.
  if (Status st = runJournal(rt).appendRecord(*tran, "tran"); !st.ok())
    return appendRefusedText(st, "tran", "receptia " + trimBlanks(number));
  if (!entity::writeBuffer(rt, *receiptDefinition())) return "Eroare la scriere in tran !";
  if (Status st = tran->flush(); !st.ok())
    return diskFullOr(st, "Eroare la scriere in tran !", "receptia " + trimBlanks(number));
  // Remembered only once the flush has succeeded, so the values passed on with the rows are those
  // of a header that was written.
  s.header = pk::headerFields(rt, kHeader);
  return "";
}

std::string row(Runtime& rt, RunState& s) {
  return pk::goodsRow(rt, {s.verifyHeader, kHeader, s.header, identification},
                      [](Runtime& r) { return lotmCrRind(r); });
}

}  // namespace

// Derives the missing prices, zero meaning missing. A given pach or pliv is the net base: pach 100
// alone at 19 % gives pliv 100 and pvin 119. Prices already given stay, so pach 100 with pvin 150
// only gains pliv 100. Three zeros stay zeros, and three given prices pass unchanged. The fourth
// value returned is the final pach.
FilledPrices fillLotPrices(double pach, double pliv, double pvin, double rate) {
  auto withVat = [rate](double net) { return roundDecimal(net * (100 + rate) / 100, 2); };
  const int zeros = (pach == 0) + (pliv == 0) + (pvin == 0);
  if (zeros > 0 && zeros < 3) {
    if (pach != 0) {
      if (pliv == 0) pliv = pach;
      if (pvin == 0) pvin = withVat(pliv);
    } else if (pliv != 0) {
      pach = pliv;
      if (pvin == 0) pvin = withVat(pliv);
    } else {
      // Only pvin is known here, so the VAT is taken out of it: 100 at 19 % gives 84.03 for both
      // pliv and pach, while pvin stays 100.
      pliv = roundDecimal(pvin / (100 + rate) * 100, 2);
      pach = pliv;
    }
  }
  if (pliv == 0) pliv = pach;
  if (pvin == 0) pvin = withVat(pliv);
  return {pach, pliv, pvin, pach};
}

const std::vector<std::string>& receiptFields() {
  // Built on the first call and kept, so the reference returned stays valid for later callers.
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v = kHeader;
    v.insert(v.end(), kRow.begin(), kRow.end());
    return v;
  }();
  return f;
}

// Creates one lot of the current receipt from the package's row and returns "" or the text of the
// refusal. The receipt comes from lotReceipt, so the header's variables must already be in place.
std::string lotmCrRind(Runtime& rt) {
  table::Table* lots = area(rt, "lotm");
  if (!lots) return "Fisierul lotm nu este deschis !";
  // The lot buffer is declared inside this frame and goes with it at each return, so one row's
  // values don't reach the next.
  Runtime::Frame frame(rt, "LOTM_CRRIND");
  declareLotBuffer(rt);
  const LotReceipt receipt = lotReceipt(rt);
  lotInit(rt, receipt);
  std::string why;
  const std::string gest = pk::packageCode(rt, *lots, col::GEST, col::GEST, &why);
  const std::string item = pk::packageCode(rt, *lots, col::CODMAT, col::CODMAT, &why);
  Value qty = pk::packageValue(rt, *lots, col::STOCI, col::CANT, &why);
  Value pach = pk::packageValue(rt, *lots, col::PACH, "PUACH", &why);
  Value pliv = pk::packageValue(rt, *lots, col::PLIV, col::PULIV, &why);
  Value pvin = pk::packageValue(rt, *lots, col::PVIN, col::PUVIN, &why);
  if (!why.empty()) return why;
  if (!lookUp(rt, "gest", gest, [](table::Table&) {})) return "Gestiune INEXISTENTA !";
  // Set before lotItem, which receives no item code as an argument.
  rt.setVar("LOTM_GEST", Value::chr(gest));
  rt.setVar("LOTM_CODMAT", Value::chr(item));
  if (!lotItem(rt, receipt, false))
    return "Articolul " + trimBlanks(item) + " nu exista in nomenclator !";
  // The item's group, which also chooses the stock accounts below.
  lookUp(rt, "nomm", item, [&](table::Table& t) {
    rt.setVar("LOTM_GRUPA", Value::chr(padRight(rundata::text(t, col::GRUPA), 6)));
  });
  // The key is receipt number, item and warehouse, so a receipt holds one lot per item and
  // warehouse; a second row with the same pair is refused, not added to the first.
  if (lookUp(rt, "lotm", padRight(receipt.number, 6) + item + gest, [](table::Table&) {}))
    return "Lot EXISTENT !";
  // The stock accounts of warehouse and group: the warehouse type, the account.
  const std::string group = rt.getVar("LOTM_GRUPA").str();
  const bool services = trimBlanks(rt.getVar("LOTM_TIP").str()) == "S";
  // The last two places are filled by the call: the warehouse type in a[2] and the stock account
  // in a[3].
  std::vector<Value> a = {Value::chr(gest), Value::chr(group), Value(), Value()};
  std::optional<Value> found = rundata::callWithRefs(rt, "CNTS_GETCONT", a);
  const bool accounts = found && found->isLogical() && found->logical() && !isBlank(a[3].str());
  // A missing account refuses the row only when CNTS_GETCONT gave an answer and the item is no
  // service ("S"). Otherwise the row goes on with the type and account the buffer already holds.
  if (accounts) {
    rt.setVar("LOTM_TIPGEST", Value::chr(padRight(a[2].str(), 2)));
    rt.setVar("LOTM_CONT", Value::chr(padRight(a[3].str(), 11)));
  } else if (found && !services) {
    return "Gest:" + gest + " grupa:" + group + " - Cont de stoc INEXISTENT !";
  }
  // The VAT rate: at the entry date for a sale-price warehouse, else the item's.
  double rate = rt.getVar("LOTM_TVA").num();
  if (trimBlanks(rt.getVar("LOTM_TIPGEST").str()) != "MA")
    lookUp(rt, "nomm", item, [&](table::Table& t) { rate = rundata::num(t, col::TVA); });
  const FilledPrices p = fillLotPrices(pach.num(), pliv.num(), pvin.num(), rate);
  rt.setVar("LOTM_STOCI", qty);
  for (auto [name, v] : {std::pair{col::PACH, p.pach},
                         {col::PLIV, p.pliv},
                         {col::PVIN, p.pvin},
                         {col::PINR, p.pinr}}) {
    // Checked before the append, because a price derived above may not fit its field even when the
    // package's own prices did; the row is then refused with no lot added.
    std::optional<Value> fits = pk::checkedValue(pk::tableField(*lots, name), Value::num(v));
    if (!fits) return pk::badValueMessage(name);
    rt.setVar(lotVar(name), *fits);
  }
  const std::string document = "receptia " + trimBlanks(rt.getVar("LOTM_NRTRAN").str());
  if (Status st = runJournal(rt).appendRecord(*lots, "lotm"); !st.ok())
    return appendRefusedText(st, "lotm", document);
  // lotFields collects the values from the buffer, so every LOTM_ variable has to be set before
  // this point.
  for (const auto& [f, v] : lotFields(rt))
    if (!rundata::put(*lots, f, v)) return pk::badValueMessage(f);
  if (Status st = lots->flush(); !st.ok())
    return diskFullOr(st, "Eroare la scriere in lotm !", document);
  return "";
}

packages::ImportOutcome tranImport(Runtime& rt, const std::string& command,
                                   const std::string& journal) {
  // Each callback holds its own share of the state, which therefore lives as long as the importer
  // keeps them.
  auto s = std::make_shared<RunState>();
  s->journal = trimBlanks(journal);
  s->verifyHeader = xparam_Gdanu(rt, "IMPORT", "VERIF_ANTETD", "DA");
  pk::Importer imp;
  imp.code = command;
  // Command "CMD" with journal "MR" is labelled "CMD/MR"; without a journal the label is the
  // command alone.
  imp.label = trimBlanks(command) + (s->journal.empty() ? "" : "/" + s->journal);
  imp.fields = receiptFields();
  imp.locked = kLocked;
  imp.shared = cataloguedOnly(rt, kShared);
  imp.takes = [s](Runtime& r) { return takes(r, *s); };
  imp.header = [s](Runtime& r) { return header(r, *s); };
  imp.row = [s](Runtime& r) { return row(r, *s); };
  return pk::runImport(rt, imp);
}

packages::ExportOutcome tranExport(Runtime& rt, const std::string& command,
                                   const std::string& journal) {
  std::vector<std::string> shared = {"lotm"};
  shared.insert(shared.end(), kShared.begin(), kShared.end());
  return packages::documentExport(rt, command, {"tran", shared}, journal);
}

}  // namespace qv::stock
