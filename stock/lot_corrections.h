// The bulk corrections of the stock browse, each over every lot the
// browse shows (lotm from its top, under its filter), under the lot file
// lock and one operations-log record pair:
//   LOTM_MODPVIN  the selective recalculation of the lots' delivery and
//                 sale prices by one of three methods, with its report
//                 "LOTFEX" + workstation + ".TXT" in the temporary directory;
//   LOTM_CONT     each lot's group from the item catalogue, its warehouse
//                 type and stock account from the account functions.
//
// Layer: stock, over the locks, the operations log and the tables by
// alias; CNTS_GETCONT and GET_TVAC by registry name. The windows that ask
// for the method and the confirmation are lotmModPvin and lotmCont.
//
// Guarantees:
//  1. Lots of warehouse type "MA" (goods kept at sale price) keep their
//     prices.
//  2. A lot that changes gets its update counter moved on; the others are
//     not written.
//  3. Nothing is written when the lot file or the log cannot be locked.
//
// Contents: PriceMethod, PriceRun, recalcPrices, reportPath, regroupLots,
//           lotmModPvin, lotmCont.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

enum class PriceMethod { Catalogue = 1, FromDelivery = 2, FromSale = 3 };

struct PriceRun {
  bool done = false;               // the lots were walked and written
  std::vector<std::string> lines;  // the report's lines after its header
  std::string report;              // the report file ("" when it could not be made)
};

// LOTM_MODPVIN's work for a method (no window).
PriceRun recalcPrices(Runtime& rt, PriceMethod method);
// The report's file: "LOTFEX" + workstation + ".TXT" in the temporary directory.
std::string reportPath(Runtime& rt);

// LOTM_CONT's work (no window): true when the lots were walked; the
// messages of unknown items and missing stock accounts are shown.
bool regroupLots(Runtime& rt);

// The windows: the method's buttons (then the report shown when any line
// was written), and the confirmation of the regrouping.
bool lotmModPvin(Runtime& rt);
bool lotmCont(Runtime& rt);

}  // namespace qv::stock
