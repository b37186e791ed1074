// The receipts' packages: receipts exported through the generic exporter
// (TRAN_EXPORT) and imported from a package (TRAN_JIMPORT, TRAN_IMPORT),
// each document a receipt header in tran and each row a stock lot in lotm
// whose missing prices the package's fill (LOTM_CRRIND). Imported receipts
// stay open: nothing is validated, posted or priced further.
//
// Layer: stock, over scripts/packages and the receipts' buffers.
//
// Header of a document taken (each refusal rolls the document back):
//   JRN_COD   a journal of the last level ("Tip jurnal inexistent: " + code +
//             " !", code + " nu este de ultimul nivel !"); with a journal
//             limit only the documents of journals beginning with it are
//             taken, the others run DOC_URM alone;
//   DOC_TIP, DOC_MODEL  the document type ("Tip document INEXISTENT: " +
//             journal + type + model);
//   JRN_NR    the number, else the journal's next ("Numar receptie vid
//             (ultimul numar nu s-a putut incrementa) !", "Receptie
//             existenta: " + number + " !");
//   JRNDATA   the entry date, else the working day; DOC_NR the supplier
//             document (letter + number); DOC_DATA its date; DOC_DSCAD the
//             due date, entry date + "SCADENTA-F" when empty or earlier;
//   PART_TIP, PART_COD  the supplier ("Furnizor INEXISTENT: " + type + "-" +
//             code); DOC_NRCMD, DOC_VAL, DOC_VALTVA.
// With VERIF_ANTETD "DA" (section IMPORT of the parameters) every row repeats
// the header unchanged ("Antet diferit in cadrul documentului " + id + " !").
// Row: GEST a warehouse ("Gestiune INEXISTENTA !"), CODMAT an item
// ("Articolul " + code + " nu exista in nomenclator !"), one lot per item
// and warehouse ("Lot EXISTENT !"), the stock account of warehouse + group
// unless a services lot; CANT, PUACH, PULIV, PUVIN with the price fill
// (fillLotPrices). Every value must fit its field.
//
// Contents: FilledPrices, fillLotPrices, receiptFields, tranImport,
//           tranExport, lotmCrRind.
#pragma once

#include <string>
#include <vector>

#include "scripts/packages/package_export.h"
#include "scripts/packages/package_import.h"

namespace qv::stock {

// The lot's purchase, delivery, sale and registration prices from the ones a
// package gives and the VAT rate (%).
struct FilledPrices {
  double pach = 0, pliv = 0, pvin = 0, pinr = 0;
};
FilledPrices fillLotPrices(double pach, double pliv, double pvin, double rate);

const std::vector<std::string>& receiptFields();
// TRAN_JIMPORT (journal limit "" for none; TRAN_IMPORT passes none).
packages::ImportOutcome tranImport(Runtime& rt, const std::string& command,
                                   const std::string& journal);
// TRAN_EXPORT: limited to the journals beginning with `journal` when given.
packages::ExportOutcome tranExport(Runtime& rt, const std::string& command,
                                   const std::string& journal);
// LOTM_CRRIND: the lot of the current row of the package; "" or the refusal.
std::string lotmCrRind(Runtime& rt);

}  // namespace qv::stock
