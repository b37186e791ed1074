// The cash register's import from a package (INC_JIMPORT, INC_IMPORT): each
// record of the package one row of inc, created not validated (validating
// it is left to the command's sections).
//
// Layer: cash, over scripts/packages, the row's buffer (INC_INIT,
// INC_WRITE) and the form's checks.
//
// A record (PAC_RIND per record; each refusal rolls the row back):
//   JRN_COD   a journal ("Tip jurnal inexistent: " + code + " !"); with a
//             journal limit the records of journals not beginning with it
//             are passed over; the journal must have rows ("Jurnal vid: "
//             + code); its currency is its rows' (blank when none);
//   DOC_TIP, DOC_MODEL  the type ("Tip document INEXISTENT: " + journal +
//             type + model); the row's defaults as an add makes them;
//   JRN_NR, JRNDATA  the sheet and date when given; a closed sheet is
//             refused ("Fila este inchisa !");
//   DOC_NR    the number ("Nr.document absent !"), DOC_DATA, DOC_MONEDA;
//   NRFAC     a collection's invoice of "MVF  " ("Factura inexistenta " +
//             number + " !") or a payment's receipt ("Receptie inexistenta:
//             " + number + " !") with part TIPFACT "F", "V", "C" or " " ("Tip
//             factura diferita de "F","V","C" sau " " !"; "V" and "C" in lei
//             only, as the form): partner, explanation, account and open
//             amounts from the document; a currency that is not the
//             document's: "Moneda facturii # moneda jurnalului !";
//   PART_TIP, PART_COD  replace the partner (it must exist);
//   the number: with PAC_INCMULT true a number ending "/" + 2 digits must
//             be new for the type; else a cash collection's number follows
//             the form's rule ("Document existent: " + type + number + " !");
//   DOC_OBS1FAC, DOC_OBS2FAC, DOC_OBSPART explanations; DOC_VAL the lei
//             amount, DOC_VALV the currency amount.
// Every value must fit its field.
//
// Contents: cashFields, incImport.
#pragma once

#include <string>
#include <vector>

#include "scripts/packages/package_import.h"

namespace qv::cash {

const std::vector<std::string>& cashFields();
// INC_JIMPORT (journal limit "" for none; INC_IMPORT passes none).
packages::ImportOutcome incImport(Runtime& rt, const std::string& command,
                                  const std::string& journal);

}  // namespace qv::cash
