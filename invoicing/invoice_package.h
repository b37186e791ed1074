// The exits' import from a package (FAC_IMPORT): each document a header of
// fac created open, numbered as an add numbers it, and each package row
// spread over the item's stock lots as rows of facr (FACR_CRRIND, the walk
// of lot_walk.h). Validating the documents is left to the command's
// sections (the validation then joins the import's transaction).
//
// Layer: invoicing, over scripts/packages, the header's buffer (FAC_INIT,
// FAC_INITIALIZARE, FAC_LOTMFILT, FAC_WRITE) and the numbering.
//
// Header of a document taken (each refusal rolls the document back):
//   JRN_COD   a journal ("Tip jurnal inexistent: " + code + " !");
//   DOC_TIP, DOC_MODEL  the type ("Tip document INEXISTENT: " + journal +
//             type + model); the buffer as an add makes it, its number
//             proposed ("Numar doc.iesire vid (ultimul numar nu s-a putut
//             incrementa) !" when none), the VAT operation (for "MVF  " with
//             flag "J" and "Iz"/"Ix" allowed, by the partner's status; else
//             the first exit operation), the type's lot filter;
//   DOC_NR    replaces the number; DOC_NRRS series (3) + special number (12);
//   DOC_DATA, DOC_DSCAD  the dates, the due date date + "SCADENTA-C" when
//             empty or earlier;
//   PART_TIP ("F" when empty), PART_COD  the client ("Client INEXISTENT: " +
//             kind + "-" + code);
//   DOC_NRCMD, DOC_MONEDA (3 blanks), DOC_CURSSCH (0), DOC_VAL, DOC_VALTVA;
//   uniqueness: "Document EXISTENT: " + type + " " + number, for invoices
//             and returns also journal + " " + number, "Numar regim special
//             existent: " + series + " " + number.
// With VERIF_ANTETD "DA" (section IMPORT) every row repeats the header
// unchanged ("Antet diferit in cadrul documentului " + number/date + " !").
// Row: CODMAT an item ("Articolul " + code + " nu exista in nomenclator !"),
// GEST a warehouse or empty, CANT (0: no row), DESCR, PULIV, PUVIN, PUVINV,
// CENT. No lot of a validated receipt: item + "-" + name + " s-a vindut, si
// nu exista in loturi". Every value must fit its field.
//
// Contents: exitFields, facImport, facrCrRind, findLot, newLotm,
//           registerInvoicePackage.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/registry.h"
#include "scripts/packages/package_import.h"

namespace qv::invoicing {

const std::vector<std::string>& exitFields();
// FAC_IMPORT.
packages::ImportOutcome facImport(Runtime& rt, const std::string& command);
// FACR_CRRIND: the rows of the package row over the lots; "" or the refusal.
std::string facrCrRind(Runtime& rt);
// FIND_LOT: lotm on the first lot of the package row's item (by warehouse +
// item when it names a warehouse); whether there is one.
bool findLot(Runtime& rt);
// NEW_LOTM: the next row starts its walk again.
void newLotm(Runtime& rt);

// FAC_IMPORT, FACR_CRRIND, FIND_LOT, NEW_LOTM.
void registerInvoicePackage(Registry& reg);

}  // namespace qv::invoicing
