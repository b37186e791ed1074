// The print and the posting of receipts. See receipt_print.h.
//
// Layer: stock.
#include "stock/receipt_print.h"

#include <optional>
#include <vector>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/document_page.h"
#include "entity/posting_walk.h"
#include "output/listdriver.h"
#include "output/printer.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_vars.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

constexpr char kIncomplete[] = "Receptie incompleta. Nu poate fi listata !";
constexpr char kEscAbandon[] = "ESC apasat => Abandon";
// Declared private by printReceipt before TDOC_FRMEXISTS loads the page format, so that one type's
// margins and lengths end with the frame and do not reach the caller.
constexpr const char* kPageVars[] = {"TDOC_LUPG", "TDOC_LAPG", "TDOC_LUTXT", "TDOC_LATXT",
                                     "TDOC_MSUS", "TDOC_MJOS", "TDOC_MSTI",  "TDOC_MSTP",
                                     "TDOC_MDRI", "TDOC_MDRP", "TDOC_NREX"};

// nomm on the lot's item; null when it is missing.
table::Table* itemOf(Runtime& rt, table::Table& lot) {
  // Moves nomm itself and returns that shared table, so the result describes the item only until
  // the next call or another move of nomm.
  table::Table* items = area(rt, "nomm");
  if (!items) return nullptr;
  (void)items->setOrder(1);
  // A deleted item counts as missing, even though the seek may still find its key.
  const bool found = items->seek(Value::chr(text(lot, col::CODMAT)), table::SeekMode::Exact).ok() &&
                     items->found() && !items->deleted();
  return found ? items : nullptr;
}

// Prints the rendered text of a section line by line.
void printText(output::Printer& p, output::PrintJob& job, const std::string& rendered) {
  // A text ending in a line feed yields an empty last piece, which is dropped: "a", line feed,
  // "b", line feed prints two lines. Empty lines inside the text are kept, since they are part of
  // the layout.
  std::vector<std::string> lines = splitAt(rendered, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::string& line : lines) {
    // Sections with CR LF endings leave the CR on each piece; sent on, it would move the print
    // position back to the start of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    (void)p.newPage(job, 1, false, "");
    p.devPos(p.row() + 1, output::Printer::pageOffset(job));
    // Longer lines are cut, not wrapped. The lower bound of 1 matters because a negative width
    // cast to size_t would become huge and cut nothing.
    p.devOut(line.substr(0, static_cast<std::size_t>(std::max(1, job.lineWidth))));
  }
}

void note(Runtime& rt, const std::string& line) {
  entity::postingNote(rt, line);
}

// The two modes are used differently by postReceipts: a refusal in mode "D" ends the walk, one in
// the empty mode skips a single receipt.
bool accepted(Runtime& rt, const char* mode) {
  return entity::postingAccepts(rt, "TRAN_FILTER", mode);
}

}  // namespace

bool printReceipt(Runtime& rt, const std::string& mode) {
  (void)mode;
  table::Table* tran = area(rt, "tran");
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tran || tran->eof() || !tk) return false;
  // STARE may hold several letters, so the X is looked for anywhere in it.
  if (text(*tran, col::STARE).find('X') != std::string::npos) {
    sayError(rt, kIncomplete);
    return false;
  }
  std::vector<std::string> opened;
  if (!openTables(rt, {"lotm", "nomm", "tdoc", "tjur"}, &opened)) return false;
  // Everything declared private from here on lives until the function returns, which covers the
  // whole print job.
  Runtime::Frame frame(rt, "TRAN_MODEL");
  declareReceiptVars(rt);
  for (const char* v : kPageVars) rt.declarePrivate(v);
  // Kept because rendering the sections may move tran; each copy and the way out go back to this
  // record.
  const std::uint32_t record = tran->recNo();
  const std::string number = text(*tran, col::NRTRAN), type = text(*tran, col::TIPDCM);
  // The key has fixed parts, 5 for the journal, 5 for the type and 1 for the model: "MR", "MR" and
  // "1" give "MR   MR   1". Unpadded parts would shift and miss the type.
  const std::string key = padRight(text(*tran, col::NRJUR), 5) + padRight(type, 5) +
                          padRight(text(*tran, col::MODEL), 1);
  bool printed = false;
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(key)}).logical()) {
    sayError(rt, "Tip document: " + key + " INEXISTENT !");
  } else {
    // The form, compiled once for the job; it loads the type's page format.
    Value cache = Value::array(std::vector<Value>{});
    (void)callByNameRequired(rt, "TDOC_FRMEXISTS",
                             {Value::chr(key), Value::chr("#INCEPUT"), cache});
    output::JobSpec spec;
    spec.code = "R" + rtrimBlanks(number);
    spec.name = "Receptie: " + rtrimBlanks(type) + " " + rtrimBlanks(number);
    // Must follow the TDOC_FRMEXISTS call, since the job and the number of copies depend on the
    // page format loaded there.
    output::PrintJob job = entity::documentPrint(rt, std::move(spec));
    const int copies = entity::documentCopies(rt);
    table::Table& lots = *area(rt, "lotm");
    // The record numbers are collected once before printing, so the walk over the lots does not
    // depend on where a section leaves lotm, and each copy prints the same lots.
    const std::vector<std::uint32_t> lotRecords = receiptLots(lots, number);
    auto render = [&](const char* section) {
      return callByNameRequired(rt, "TDOC_FRMPROCESS",
                                {Value::chr(key),
                                 Value::array({Value::chr(section), Value::chr("#SFIRSITPAGINA"),
                                               Value::chr("#INCEPUTPAGINA")}),
                                 cache})
          .str();
    };
    output::OutputHost host = output::hostFromRuntime(rt);
    // The lambda captures locals by reference, so it may only run while runList is on the stack.
    printed = output::runList(*tk, host, job, [&](output::Printer& p, output::PrintJob& j) {
                try {
                  (void)p.newPage(j, 0, false, "");
                  for (int copy = 1; copy <= copies; ++copy) {
                    rt.setVar("XR_NREX", Value::num(copy));
                    // Reset for every copy, because the end of the previous copy has left it true.
                    rt.setVar("XR_SF", Value::logical(false));
                    (void)tran->goTo(record);
                    loadHeader(rt, *tran, false);
                    printText(p, j, render("#INCEPUT"));
                    for (std::uint32_t r : lotRecords) {
                      (void)lots.goTo(r);
                      // A lot whose item is missing is still printed, with a null item passed to
                      // loadLine; the posting skips such a lot instead.
                      loadLine(rt, lots, itemOf(rt, lots));
                      printText(p, j, render("#RIND"));
                    }
                    // Set before endHeader and the closing section, so that both already see the
                    // lots as finished.
                    rt.setVar("XR_SF", Value::logical(true));
                    endHeader(rt, *tran);
                    printText(p, j, render("#SFIRSIT"));
                  }
                } catch (const output::PrintAbandoned&) {
                  // Turns an abandoned print into an ordinary result, so the code after runList
                  // still restores the record and closes the tables.
                  return false;
                }
                return true;
              }).printed;
  }
  (void)tran->goTo(record);
  closeTables(rt, opened);
  return printed;
}

bool postReceipts(Runtime& rt, const std::string& start) {
  table::Table* tran = area(rt, "tran");
  if (!tran) return false;
  std::vector<std::string> opened;
  if (!openTables(rt, {"lotm", "nomm", "tdoc", "tjur"}, &opened)) return false;
  entity::postingMonitor(rt, "<", Value::chr("Contare intrari"));
  // The log's heading of the family, as the invoices' and the cash's.
  note(rt, "");
  note(rt, "Contare intrari:");
  table::Table& lots = *area(rt, "lotm");
  // Order 2 follows the entry date, with start as yyyymmdd, for example 20240301; the caller's
  // order is put back at the end.
  const int order = tran->order();
  (void)tran->setOrder(2);
  // Made once for the run and outside the loop, so all receipts share the same sections object.
  entity::PostingSections sections(rt);
  int notValidated = 0, posted = 0;
  bool abandoned = false;
  for ((void)tran->seek(Value::chr(start), table::SeekMode::Soft); !tran->eof();
       (void)tran->skip(1)) {
    if (tran->deleted()) continue;
    // Ends the loop instead of skipping: in date order, the first receipt past the period means
    // the later ones are past it too.
    if (!accepted(rt, "D")) break;
    // Esc is looked at only between receipts, so an abandoned run does not leave one with half of
    // its blocks posted; the receipts before it stay posted.
    if (entity::postingEscPressed(rt)) {
      note(rt, kEscAbandon);
      abandoned = true;
      break;
    }
    if (!accepted(rt, "")) continue;
    const std::string journal = text(*tran, col::NRJUR), number = text(*tran, col::NRTRAN);
    entity::postingMonitor(
        rt, "-",
        Value::array({Value::chr(journal), Value::chr(text(*tran, col::TIPDCM)), Value::chr(number),
                      Value::date(date(*tran, col::DATAINT))}));
    // Only receipts that passed both filters get here, so the count of those not validated covers
    // the chosen ones and not the whole period.
    if (text(*tran, col::STARE).find('V') == std::string::npos) {
      note(rt, "*   Receptie/intrare:" + journal + "/" + number + " nu este validata");
      ++notValidated;
      continue;
    }
    // Journal and type only, 10 characters; unlike the print key it has no model.
    const std::string key = padRight(journal, 5) + padRight(text(*tran, col::TIPDCM), 5);
    auto has = [&](const char* block) { return sections.hasBlock(key, block); };
    const bool head = has("#INCEPUT"), line = has("#RIND"), end = has("#SFIRSIT");
    // A validated receipt whose type has no posting block enters neither of the two totals.
    if (!head && !line && !end) continue;
    auto run = [&](const char* block, const char* subop, const std::string& centre) {
      sections.run(key, block, subop, centre);
    };
    // The XR_ variables live for one receipt.
    Runtime::Frame frame(rt, "TRAN_CONTARE");
    declareReceiptVars(rt);
    // Blocks may move tran, so the record is restored before endHeader reads it and again before
    // the loop skips on; otherwise the walk would continue from the wrong receipt.
    const std::uint32_t record = tran->recNo();
    const std::string docCentre = text(*tran, col::CENTDOC);
    loadHeader(rt, *tran, false);
    run("#INCEPUT", "MR-I", docCentre);
    if (line)
      for (std::uint32_t r : receiptLots(lots, number)) {
        (void)lots.goTo(r);
        table::Table* item = itemOf(rt, lots);
        // The missing item costs only its own lot: the other lots and the closing block still run,
        // and the receipt counts as posted.
        if (!item) {
          note(rt, "*** Articolul: " + text(lots, col::CODMAT) + " NU EXISTA in Nomenclator !");
          continue;
        }
        loadLine(rt, lots, item);
        const std::string centre = text(lots, col::CENTLOT);
        // A lot without a centre is posted on the document's.
        run("#RIND", "MR-R", trimBlanks(centre).empty() ? docCentre : centre);
      }
    (void)tran->goTo(record);
    endHeader(rt, *tran);
    run("#SFIRSIT", "MR-S", docCentre);
    (void)tran->goTo(record);
    ++posted;
  }
  // An abandoned run logs no totals, since they would cover only part of the period; the monitor
  // is still closed below.
  if (!abandoned) {
    note(rt, "*   Documente de intrare contate           :" + padLeft(std::to_string(posted), 3));
    note(rt,
         "*   Documente de intrare nevalidate/anulate:" + padLeft(std::to_string(notValidated), 3));
  }
  entity::postingMonitor(rt, ">", Value::chr("Contare intrari"));
  (void)tran->setOrder(order);
  closeTables(rt, opened);
  return !abandoned;
}

}  // namespace qv::stock
