// The sales VAT journal (FAC_PRJUR): the validated or proforma documents of
// a month or a quarter whose CODL holds the journal's kind, in date order,
// one line each, its amounts classed by the VAT position of its rows
// (FAC_JURSKP) or, for a document without rows, by its header.
//
// Layer: invoicing, over fac, facr and icm (read only), the parameter
// section JURNAL_VINZARI of S_PARAM (written with its defaults when
// missing) and the print jobs of output/.
//
// Kinds: "1" the sales journal, "4" its special operations, "2" the
// borderou of deliveries without invoice.
//
// The classes of a document (classify):
//   1. Rows by the prefix of TVAPOZ: "AS"/"AR" into the standard/reduced
//      sums (into X_BA/X_TA with "a" in CODL; X_TAA takes the VAT with "b");
//      "C1".."C3" into X_BC1..X_BC3; "B.." into X_BC2, or with "s" in CODL
//      "B1 "/"B3 " into X_BE3 and "B2 "/"BR "/"BS " into X_BE2. Any other
//      position is an error and the row goes by its rate.
//   2. Checks against DIF_NESEMN (reported when the difference is at least
//      that): the rows' VAT against VALICM; all bases and VATs against
//      VALINC, whose difference, when reported, goes into X_BC1.
//   3. Without rows, from VALINC and VALICM: exempt when VALICM is 0; the
//      standard rate when its VAT fits within DIF_NESEMN and at least as
//      well as the reduced rate's; else the reduced when it fits; else an
//      error and the standard.
//
// Guarantees:
//  1. Inconsistencies never stop the journal: the line is printed with the
//     classes described and the error recorded (message, or the error file
//     "ERRJV" + station + ".txt" with LISTA_ERR "D", erased at the end of
//     every run, Esc and "N" included).
//  2. fac and facr come back on their order and record.
//
// Contents: SalesClasses, SalesRow, SalesDocument, classify, SalesSettings,
//           salesSettings, SalesRun, salesJournal, registerSalesJournal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entity/journal_kit.h"
#include "entity/list_kit.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

// The working values X_BAS ... X_TAA of one document.
struct SalesClasses {
  double standardBase = 0, standardVat = 0;  // X_BAS, X_TAS
  double reducedBase = 0, reducedVat = 0;    // X_BAR, X_TAR
  double asideBase = 0, asideVat = 0;        // X_BA, X_TA
  double be1 = 0, be2 = 0, be3 = 0;          // X_BE1..X_BE3
  double bc1 = 0, bc2 = 0, bc3 = 0;          // X_BC1..X_BC3
  double taa = 0;                            // X_TAA
};

struct SalesRow {
  std::string item, position;          // CODMAT, TVAPOZ
  double rate = 0, base = 0, vat = 0;  // ICM, VBAZA, VTVA
};

struct SalesDocument {
  std::string type, number, codl;
  bool currency = false;      // MONEDA not empty
  double total = 0, vat = 0;  // VALINC, VALICM
  std::vector<SalesRow> rows;
};

// FAC_JURSKP; `errors` receives the texts of the inconsistencies.
SalesClasses classify(const SalesDocument& d, double standardRate, double reducedRate,
                      double tolerance, std::vector<std::string>& errors);

struct SalesSettings : entity::JournalSettings {
  SalesSettings() { tolerance = 10; }
};
// The section JURNAL_VINZARI, written with its defaults when missing.
SalesSettings salesSettings(Runtime& rt);

// One run of the journal: its kind, how its error list is asked for.
struct SalesRun {
  std::string kind = "1";
  std::function<bool(const std::string& question)> ask;  // default: the message box
};
// FAC_PRJUR over the list's fac; false when nothing was printed.
bool salesJournal(entity::BrowseList& c, const SalesRun& run);

void registerSalesJournal(Registry& reg);

}  // namespace qv::invoicing
