// The outgoing documents' tables.
//
// Layer: core. See schema_invoices.h.
#include "core/schema_invoices.h"

#include "core/schema_fields.h"

namespace qv::schema {

void appendInvoiceTables(std::vector<TableSchema>& v) {
  // Headers: the journal tells the kind; totals, settlement and revaluation
  // amounts in lei and in the currency; the e-invoice and e-transport state;
  // UPD_ID the audit identifier of the last validation or cancellation.
  v.push_back({.alias = "fac",
               .name = "FAC",
               .title = "Facturi/iesiri",
               .titleOne = "Factura",
               .key = "TIP+NRFAC",
               .fields = {C("NRJUR", 5),      C("TIP", 5),         C("MODEL", 1),
                          C("NRFAC", 6),      C("NRRS", 15),       C("NRSEC", 6),
                          L("FACTVA"),        D("DATAFAC"),        D("DSCAD"),
                          D("DSCADTVA"),      C("TIPBENEF", 1),    C("CODBENEF", 7),
                          C("TVAIBENEF", 1),  C("STARE", 3),       C("NRCMD", 12),
                          C("CENTDOC", 11),   N("VALINC", 12, 2),  N("DOLINC", 12, 2),
                          N("VALVIN", 12, 2), N("VALLIV", 12, 2),  N("DOLLIV", 12, 2),
                          C("MONEDA", 3),     N("CURS", 9, 6),     N("VALPLA", 12, 2),
                          N("DOLPLA", 12, 2), N("INCCURS", 12, 2), N("VALINR", 12, 2),
                          N("VALICM", 12, 2), N("VALACC", 12, 2),  N("TVAI", 12, 2),
                          N("VALREV", 12, 2), N("VALREV2", 12, 2), N("VALPRV2", 12, 2),
                          C("DELEG", 5),      M("TXTLIB"),         C("CONT", 11),
                          C("CODL", 5),       C("OPTVA", 5),       C("ID_INC", 20),
                          C("ID_DES", 20),    C("EF_TIP", 2),      C("EF_STA", 2),
                          C("ET_TIP", 2),     N("ETMASA", 10, 2),  N("ETVLIV", 12, 2),
                          C("UPD_ID", 50),    C("CIF", 20),        C("COD_PRV", 5),
                          nbUpd()},
               .indexes = {{"FAC1", "TIP+NRFAC"},
                           {"FAC2", "DTOS(DATAFAC)"},
                           {"FAC3", "TIPBENEF+\"-\"+CODBENEF+DTOS(DATAFAC)"},
                           {"FAC4", "NRSEC"},
                           {"FAC5", "NRJUR+NRFAC"},
                           {"FAC6", "NRRS"}}});
  // Lines: one exit lot each (receipt, item, warehouse of a lotm row); the
  // quantity is negative on returns; PUCONT is the lot's book price, later
  // the month's weighted average.
  v.push_back({.alias = "facr",
               .name = "FACR",
               .title = "Loturi de iesire",
               .titleOne = "Lot de iesire",
               .key = "TIP+NRFAC",
               .fields = {C("TIP", 5),         C("NRFAC", 6),      C("GRUPA", 6),
                          C("CODMAT", 15),     C("GEST", 4),       C("NRTRAN", 6),
                          C("CENT", 4),        C("CENTLOT", 11),   C("DESCR", 100),
                          N("CANT", 12, 3),    N("PUCONT", 12, 2), N("PUINI", 12, 2),
                          N("PULIV", 12, 2),   N("PUVIN", 12, 2),  N("PUDOL", 14, 4),
                          N("TVAN", 3),        N("ICM", 3),        C("TVAPOZ", 3),
                          N("ACC", 3),         N("VBAZA", 12, 2),  N("VTVA", 12, 2),
                          C("OBS1", 30),       C("OBS2", 30),      C("OBS3", 30),
                          nbUpd()},
               .indexes = {{"FACR1", "TIP+NRFAC"},
                           {"FACR2", "CODMAT+GEST+NRTRAN"},
                           {"FACR3", "NRTRAN"},
                           {"FACR4", "TIP+NRFAC+CODMAT+GEST"}}});
}

}  // namespace qv::schema
