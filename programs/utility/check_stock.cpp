// Phases 2 and 3: stock lots and output lines (see checks.h).
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/journal_binding.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

using Clock = std::chrono::steady_clock;

// The shared transaction's state: a journal left by a crash (true), one
// being written by another workstation (nullopt), none (false). Without a
// journal file there is neither (a look at the directory, once per lot).
std::optional<bool> transactionState(Runtime& rt, Journal& j) {
  if (!runEnv(rt).exists(j.journalPath(kTransactionName))) return false;
  TransactionInfo info;
  return j.exists(kTransactionName, &info);
}

// One lot's outputs as read in one pass.
struct LotPass {
  // Sum of CANT over the lines whose invoice is validated; lines of other invoices are left out
  // without spoiling the judgement.
  double sum = 0;
  bool judged = true;  // no output line without its invoice
  // One invoice key, TIP and NRFAC, for each orphan line, so the same key can appear more than
  // once.
  std::vector<std::string> missing;
};

}  // namespace

bool checkStockLots(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare Stocuri",
                   "Sfarsit verificare stocuri",
                   "           Verificare stocuri intrerupta !",
                   {"                    VERIFICARE STOCURI",
                    " Se compara iesirile fiecarui lot de stoc cu suma loturilor de iesire",
                    " din documentele validate."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    if (!tables.open({"tran", "lotm", "fac", "facr"})) return false;
    table::Table &lotm = tables["lotm"], &facr = tables["facr"], &fac = tables["fac"],
                 &tran = tables["tran"];
    Fields lot(lotm), line(facr), doc(fac), rec(tran);
    Journal journal(journalConfigFor(rt));
    // Reads the lot's output lines through facr and their invoices through fac, leaving lotm where
    // it is. Nothing is reported from here, because the caller may throw the pass away and read
    // again; reporting at once would repeat the errors.
    auto readLines = [&](const std::string& lotKey) {
      LotPass p;
      (void)eachWithKey(facr, 2, lotKey, [&] {
        const std::string key = line.text(col::TIP) + line.text(col::NRFAC);
        if (!seekLive(fac, 1, key)) {
          p.judged = false;
          p.missing.push_back(key);
        } else if (validatedState(doc.text(col::STARE))) {
          p.sum += line.num(col::CANT);
        }
        return true;
      });
      return p;
    };
    return eachRecord(rt, lotm, [&] {
      // The record number is kept because the loop goes back to the lot by it before and after
      // each reading of the lines.
      const std::uint32_t at = lotm.recNo();
      const std::string lotText = "Lotul: " + lot.text(col::NRTRAN) + " " + lot.text(col::GEST) +
                                  " " + lot.text(col::CODMAT);
      // Another workstation's transaction is waited for (re-reading the lot
      // after it), at most kStockWait seconds; a journal left by a crash
      // ends the check at once.
      const Clock::time_point deadline =
          Clock::now() + std::chrono::milliseconds(static_cast<int>(kStockWait * 1000));
      int repeats = 0;
      LotPass pass;
      double issued = 0;
      // A reading is accepted only if no transaction was there before it or after it, and the
      // lot's IESIRI and NB_UPD are still the same. Otherwise lines from before an update could be
      // summed against a total from after it.
      for (;;) {
        std::optional<bool> busy = transactionState(rt, journal);
        // The state has three values: an engaged true ends the check, an empty one means wait, and
        // an engaged false lets the reading start.
        if (busy && *busy) return false;
        if (!busy) {
          if (Clock::now() >= deadline) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        if (!lotm.goTo(at).ok()) return false;
        issued = lot.num(col::IESIRI);
        const double counter = lot.num(col::NB_UPD);
        pass = readLines(lot.text(col::CODMAT) + lot.text(col::GEST) + lot.text(col::NRTRAN));
        busy = transactionState(rt, journal);
        if (busy && *busy) return false;
        // Going back to the record fetches the lot again for the comparison with the values kept
        // before the lines were read.
        if (!lotm.goTo(at).ok()) return false;
        const bool changed = lot.num(col::IESIRI) != issued || lot.num(col::NB_UPD) != counter;
        // True has already returned above, so `busy` being engaged here can only mean false, that
        // is, no transaction.
        if (busy && !changed) break;
        if (Clock::now() >= deadline) return false;
        // The first repeat shows "reluare !" and later ones "reluare ?". This is also where Esc
        // can end a lot that keeps changing.
        if (!checkShowsWhere(rt, ++repeats == 1 ? "reluare !" : "reluare ?")) return false;
      }
      for (const std::string& key : pass.missing)
        if (!checkReportsError(rt, lotText + " --> Factura:" + key + " lipseste")) return false;
      // An orphan line makes the sum incomplete, so the totals are compared only when every line
      // had its invoice. Three decimals count: 10.0004 against 10 passes, 12.5 against 12 is
      // reported.
      if (pass.judged && roundDecimal(pass.sum, 3) != roundDecimal(issued, 3)) {
        if (!checkReportsError(rt, lotText + " --> iesiri in lot:" + amount(issued, 12, 3),
                               std::string(39, ' ') + "suma iesiri  :" + amount(pass.sum, 12, 3)))
          return false;
      }
      // A successful seek leaves tran on the lot's receipt, which is what `rec` reads in the
      // branch below.
      if (!seekLive(tran, 1, lot.text(col::NRTRAN))) {
        if (!checkReportsError(rt, lotText + " --> Lipseste receptia:" + lot.text(col::NRTRAN)))
          return false;
      } else if (lot.text(col::MONEDA) != rec.text(col::MONEDA)) {
        if (!checkReportsError(rt, "Lotul: " + lot.text(col::NRTRAN) + " " + lot.text(col::GEST) +
                                       " " + lot.text(col::CODMAT) + " " + lot.text(col::MONEDA) +
                                       " --> nu are moneda receptiei:" + rec.text(col::MONEDA)))
          return false;
      }
      // The walk goes on only if the lot can be reached again; otherwise the check ends.
      return lotm.goTo(at).ok();
    });
  });
}

bool checkOutputLines(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare Iesiri si Preturi contabile",
                   "Sfarsit verificare iesiri",
                   "           Verificare iesiri intrerupta !",
                   {"              VERIFICARE IESIRI SI PRETURI CONTABILE",
                    " Se verifica existenta facturii si a lotului de intrare al fiecarei",
                    " iesiri, pretul contabil si grupa fata de lotul de intrare."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    if (!tables.open({"tran", "lotm", "fac", "facr"})) return false;
    table::Table &lotm = tables["lotm"], &facr = tables["facr"], &fac = tables["fac"];
    Fields lot(lotm), line(facr);
    return eachRecord(rt, facr, [&] {
      const std::string item = line.text(col::CODMAT), store = line.text(col::GEST),
                        receipt = line.text(col::NRTRAN);
      const std::string lineText =
          "Lotul de iesire: " + line.text(col::NRFAC) + " " + item + " " + store + " " + receipt;
      // A missing invoice does not end the record: the entry lot is still looked for, so one line
      // can give both errors.
      if (!seekLive(fac, 1, line.text(col::TIP) + line.text(col::NRFAC)) &&
          !checkReportsError(rt, lineText + " --> lipseste factura"))
        return false;
      // The key here is receipt, item, store, while the search in checkStockLots puts the receipt
      // last; each follows its own index. Without the lot there is nothing to compare, so the
      // record ends here.
      if (!seekLive(lotm, 1, receipt + item + store))
        return checkReportsError(rt, lineText + " --> lipseste intrarea");
      const std::string lotText = "Lotul de intrare:       " + item + " " + store + " " + receipt;
      // Lots with METSTOC "CMPL" are exempt from the price comparison but not from the group
      // comparison below. For the others the prices must agree to three decimals.
      if (trimBlanks(lot.text(col::METSTOC)) != "CMPL" &&
          roundDecimal(line.num(col::PUCONT), 3) != roundDecimal(lot.num(col::PCONT), 3) &&
          !checkReportsError(rt, lineText + " --> PU Cont=" + amount(line.num(col::PUCONT), 12, 3),
                             lotText + " --> PU Cont=" + amount(lot.num(col::PCONT), 12, 3)))
        return false;
      if (line.text(col::GRUPA) != lot.text(col::GRUPA) &&
          !checkReportsError(rt, lineText + " --> Grupa=" + line.text(col::GRUPA),
                             lotText + " --> Grupa=" + lot.text(col::GRUPA)))
        return false;
      return true;
    });
  });
}

}  // namespace qv::utility
