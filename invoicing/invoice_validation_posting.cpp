// The posting step of the outgoing documents. See
// invoice_validation_posting.h.
//
// Layer: invoicing.
#include "invoicing/invoice_validation_posting.h"

#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/posting_walk.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_loaders.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using entity::postingAccepts;
using entity::postingNote;
using rundata::area;
using rundata::closeTables;
using rundata::date;
using rundata::num;
using rundata::openTables;
using rundata::text;

constexpr const char* kTitle = "Contare iesiri";

// Leaves the table in the given order and, on a hit, on the found record, so callers that still
// need the former order or position put them back themselves. A deleted record counts as not
// found.
bool seekLiveRow(table::Table& t, int order, const std::string& key) {
  (void)t.setOrder(order);
  return t.seek(Value::chr(key), table::SeekMode::Exact).ok() && t.found() && !t.deleted();
}

// Holds the work for one document: sectionsOf chooses whose posting sections apply, and post runs
// them with the key it returned.
class Posting : public entity::PostingSections {
 public:
  using PostingSections::PostingSections;
  // The sections' key of the current document; "" when it has none.
  std::string sectionsOf(table::Table& fac) {
    std::string key =
        text(fac, col::NRJUR) + text(fac, col::TIP) + padRight(text(fac, col::MODEL), 1);
    // One of the three blocks is enough: a return with only "#RIND" of its own keeps its own key
    // and never looks at its invoice.
    auto any = [&](const std::string& k) {
      return hasBlock(k, "#INCEPUT") || hasBlock(k, "#RIND") || hasBlock(k, "#SFIRSIT");
    };
    if (any(key)) return key;
    if (text(fac, col::NRJUR) != "MVR  ") return "";
    // A return without posting sections of its own posts with its invoice's.
    const std::uint32_t here = fac.recNo();
    // The caller is walking fac with skip, so the look-up of the invoice must give back both order
    // and record, or the walk would go on from the invoice.
    const int order = fac.order();
    std::string ref;
    // With NRSEC "000100" the key sought is "MVF  000100"; on a hit fac stands on the invoice, so
    // the next line builds the key from the invoice's fields.
    if (seekLiveRow(fac, 5, "MVF  " + text(fac, col::NRSEC)))
      ref = text(fac, col::NRJUR) + text(fac, col::TIP) + padRight(text(fac, col::MODEL), 1);
    (void)fac.setOrder(order);
    (void)fac.goTo(here);
    return !ref.empty() && any(ref) ? ref : "";
  }
  void post(table::Table& fac, const std::string& key);
};

// Runs "#INCEPUT", then "#RIND" for each row whose lot and item are found, then "#SFIRSIT". fac is
// put back on the document before the header load, before the closing section and at the end,
// since the caller's walk continues from there.
void Posting::post(table::Table& fac, const std::string& key) {
  table::Table& rows = *area(rt_, "facr");
  table::Table& lots = *area(rt_, "lotm");
  table::Table* items = area(rt_, "nomm");
  const std::uint32_t record = fac.recNo();
  const std::string doc = text(fac, col::TIP) + text(fac, col::NRFAC);
  // The row numbers, in order 4; the first row's stored type and rate.
  std::vector<std::uint32_t> recnos;
  const int rowOrder = rows.order();
  (void)rows.setOrder(4);
  // The soft seek may land past the document when it has no rows; the key comparison then ends the
  // loop at once. Record numbers are collected first, so the later loop doesn't depend on the
  // order or position of facr while sections run.
  for ((void)rows.seek(Value::chr(doc), table::SeekMode::Soft);
       !rows.eof() && text(rows, col::TIP) + text(rows, col::NRFAC) == doc; (void)rows.skip(1))
    if (!rows.deleted()) recnos.push_back(rows.recNo());
  (void)rows.setOrder(rowOrder);
  Runtime::Frame frame(rt_, "FAC_CONTARE");
  declareInvoiceVars(rt_);
  // A missing or non-logical FACTVA counts as false, and the rate then goes to XF_ICM instead of
  // XF_TVA.
  const bool vatDoc = fac.fieldPos(col::FACTVA) && fac.get(fac.fieldPos(col::FACTVA)).isLogical() &&
                      fac.get(fac.fieldPos(col::FACTVA)).logical();
  std::string firstType = "   ";
  double firstRate = 0;
  if (!recnos.empty()) {
    (void)rows.goTo(recnos.front());
    firstType = text(rows, col::TVAPOZ);
    firstRate = num(rows, col::ICM);
  }
  rt_.setVar("XF_TIPTVA", Value::chr(firstType));
  rt_.setVar(vatDoc ? "XF_TVA" : "XF_ICM", Value::num(firstRate));
  (void)fac.goTo(record);
  loadInvoiceHeader(rt_, fac);
  const std::string docCentre = text(fac, col::CENTDOC);
  run(key, "#INCEPUT", "MV-I", docCentre);
  if (hasBlock(key, "#RIND"))
    for (std::uint32_t r : recnos) {
      (void)rows.goTo(r);
      const std::string nrtran = text(rows, col::NRTRAN), item = text(rows, col::CODMAT),
                        gest = text(rows, col::GEST);
      const int lotOrder = lots.order();
      // The lot's order is restored but its record is kept, so lotm stands on this row's lot while
      // "#RIND" runs.
      const bool lot = seekLiveRow(lots, 1, nrtran + item + gest);
      (void)lots.setOrder(lotOrder);
      // A missing lot or item costs only this row: it is noted and the remaining rows and
      // "#SFIRSIT" still run.
      if (!lot) {
        postingNote(rt_, "*** Lotul: " + nrtran + "/" + item + "/" + gest + " NU EXISTA !");
        continue;
      }
      bool known = false;
      if (items) {
        const int itemOrder = items->order();
        known = seekLiveRow(*items, 1, item);
        (void)items->setOrder(itemOrder);
      }
      if (!known) {
        postingNote(rt_, "*** Articolul: " + item + " NU EXISTA in Nomenclator !");
        continue;
      }
      (void)rows.goTo(r);
      loadInvoiceRow(rt_, rows, true);
      const std::string centre = text(rows, col::CENTLOT);
      // A blank CENTLOT falls back to the document's centre.
      run(key, "#RIND", "MV-R", trimBlanks(centre).empty() ? docCentre : centre);
    }
  (void)fac.goTo(record);
  endInvoice(rt_);
  run(key, "#SFIRSIT", "MV-S", docCentre);
  (void)fac.goTo(record);
}

}  // namespace

// Walks fac from the first key at or after start. Returns false when a required table can't be
// opened or ESC stops the run; documents skipped on the way don't change the result.
bool postInvoices(Runtime& rt, const std::string& start) {
  std::vector<std::string> opened;
  if (!openTables(rt, {"fac", "facr", "lotm", "nomm", "tdoc", "tjur"}, &opened)) return false;
  // These tables are optional: one not catalogued, or failing to open, doesn't stop the run.
  for (const char* a : {"tran", "grm", "um", "u3", "c5", "loc", "tari"})
    if (rundata::catalogued(rt, a)) (void)openTables(rt, {a}, &opened);
  table::Table& fac = *area(rt, "fac");
  entity::postingMonitor(rt, "<", Value::chr(kTitle));
  postingNote(rt, "");
  postingNote(rt, std::string(kTitle) + ":");
  Posting posting(rt);
  const int order = fac.order();
  (void)fac.setOrder(2);
  int notValidated = 0, posted = 0;
  bool abandoned = false;
  for ((void)fac.seek(Value::chr(start), table::SeekMode::Soft); !fac.eof(); (void)fac.skip(1)) {
    if (fac.deleted()) continue;
    // A refusal with "D" ends the whole walk, while the later one with "" passes over this
    // document only.
    if (!postingAccepts(rt, "FAC_FILTER", "D")) break;
    if (entity::postingEscPressed(rt)) {
      postingNote(rt, "*   ESC apasat => Abandon");
      abandoned = true;
      break;
    }
    if (!postingAccepts(rt, "FAC_FILTER", "")) continue;
    const std::string journal = text(fac, col::NRJUR), number = text(fac, col::NRFAC);
    entity::postingMonitor(
        rt, "-",
        Value::array({Value::chr(journal), Value::chr(text(fac, col::TIP)), Value::chr(number),
                      Value::date(date(fac, col::DATAFAC))}));
    const std::string state = text(fac, col::STARE);
    if (state.find('V') == std::string::npos && state.find('P') == std::string::npos) {
      postingNote(rt, "*   Factura/iesirea : " + journal + "/" + number + " nu este validata");
      ++notValidated;
      continue;
    }
    const std::string key = posting.sectionsOf(fac);
    // A document with no sections, its own or its invoice's, enters neither total.
    if (key.empty()) continue;
    posting.post(fac, key);
    ++posted;
  }
  if (!abandoned) {
    postingNote(rt,
                "*   Documente de iesire contate           :" + padLeft(std::to_string(posted), 3));
    postingNote(rt, "*   Documente de iesire nevalidate/anulate:" +
                        padLeft(std::to_string(notValidated), 3));
  }
  entity::postingMonitor(rt, ">", Value::chr(kTitle));
  (void)fac.setOrder(order);
  closeTables(rt, opened);
  return !abandoned;
}

}  // namespace qv::invoicing
