// The VAT-status and declaration tables and their demo rows.
//
// Layer: core. See schema_vat.h.
#include "core/schema_vat.h"

#include "core/columns/columns.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {

void appendVatTables(std::vector<TableSchema>& v) {
  // The tax authority's register of firms applying VAT on receipt, as taken
  // over locally: one row per entry, "I" registration, "D" deregistration,
  // "E" correction of an error. Read only.
  v.push_back({.alias = "p2",
               .name = "RTVAI",
               .title = "Registru TVA la incasare",
               .key = "SP2A2",
               .fields = {C("SP2A2", 15), D("SP2F0"), N("SP2F1", 10), D("SP2F21"), D("SP2F22"),
                          D("SP2F31"), D("SP2F32"), C("SP2F4", 1)},
               .indexes = {{"RTVAI1", "SP2A2"}}});
  // The VAT correspondences of the 394 declaration: operation rows ("JC"
  // purchases, "JV" sales), correspondence rows ("A", "L") and document-type
  // rows ("DA"). Read only.
  v.push_back({.alias = "p1",
               .name = "CORTVA",
               .title = "Corespondente TVA",
               .fields = {C("SP1020", 2),  C("SP102A", 5),  C("SP102B", 5),  C("SP1CT", 10),
                          C("SP1DT", 10),  C("SP1FA1", 10), C("SP1FA2", 1),  C("SP1FA21", 1),
                          C("SP1FA22", 1), C("SP1FA6", 2),  C("SP1FB1", 5),  C("SP1FB3", 5),
                          C("SP1FB4", 5),  C("SP1FB5", 5),  C("SP1EA1", 10), C("SP1EA2", 1),
                          C("SP1EA21", 1), C("SP1EA22", 1), C("SP1EA6", 2),  C("SP1EB1", 5),
                          C("SP1EB3", 5),  C("SP1EB4", 5),  C("SP1EB5", 5),  C("SP1H2", 1),
                          C("SP1H21", 1),  C("SP1H6", 2),   C("SP1H61", 40), C("SP1H62", 40),
                          C("SP1H63", 3)}});
  // The folder of the declarations (its "D394/D394.INI" holds the settings
  // of the VAT-status service).
  v.push_back({.alias = "e5p", .path = "E5P", .title = "Declaratii"});
}

namespace {

// The firm check of F3 in the firm browse: the firm's status from the tax
// authority's service, its text on two pages.
constexpr char kFirmCheck[] =
    "// Verificare firma (F3): starea firmei la ANAF, pe doua pagini\r\n"
    "X_DATA := IIF(VALTYPE(HCIF_DATA) == \"D\" .AND. !EMPTY(HCIF_DATA), HCIF_DATA, DATE())\r\n"
    "X_RASP := NIL; X_MSG := \"\"\r\n"
    "#IF GET_CIFANAFWS(HCIF_CIF, X_DATA, @X_RASP, @X_MSG) .AND. VALTYPE(X_RASP) == \"H\"\r\n"
    "X_TEXT := GET_ANAFWSTEXT(X_RASP, @X_MSG)\r\n"
    "X_PAG := {{}, {}}; X_NR := 0; X_CRLF := CHR(13) + CHR(10)\r\n"
    "#WHILE AT(X_CRLF, X_TEXT) > 0\r\n"
    "X_NR := X_NR + 1\r\n"
    "AADD(X_PAG[IIF(X_NR <= 14, 1, 2)], LEFT(X_TEXT, AT(X_CRLF, X_TEXT) - 1))\r\n"
    "X_TEXT := SUBSTR(X_TEXT, AT(X_CRLF, X_TEXT) + 2)\r\n"
    "#ENDDO\r\n"
    "X_TITLU := \" Verificare firma \" + HCIF_CIF + \" \"; X_POZ := 1\r\n"
    "H_MESSAGES({H_NEWMESSAGE(\"\", , , , , X_TITLU, \"HELP\", X_PAG[1]), ;\r\n"
    "            H_NEWMESSAGE(\"\", , , , , X_TITLU, \"HELP\", X_PAG[2])}, @X_POZ)\r\n"
    "#ELSE\r\n"
    "H_MESERR(IIF(EMPTY(X_MSG), \"CIF \" + HCIF_CIF + \" negasit pe ANAF !\", X_MSG))\r\n"
    "#ENDIF\r\n";

}  // namespace

Status fillVatTables(Env& env, const std::string& dir) {
  QV_TRY(fillRows(env, dir, "gcmd",
                  {{{col::COD, txt("HCIF")},
                    {col::NUME, txt("Verificare firma la ANAF")},
                    {col::EXPL1, txt("Starea TVA a firmei din serviciul ANAF")},
                    {col::DESCH, Value::logical(true)},
                    {col::CMD, Value::memo(kFirmCheck)},
                    {col::NB_UPD, Value::num(0)}}}));
  auto d = [](int y, int m, int day) { return Value::date(Date::fromYmd(y, m, day)); };
  QV_TRY(fillRows(env, dir, "p2",
                  {{{col::SP2A2, txt("18547290")},
                    {col::SP2F0, d(2024, 1, 31)},
                    {col::SP2F1, Value::num(101)},
                    {col::SP2F21, d(2023, 1, 1)},
                    {col::SP2F31, d(2022, 12, 20)},
                    {col::SP2F4, txt("I")}}}));
  return fillRows(env, dir, "p1",
                  {{{col::SP1020, txt("JC")}, {col::SP102B, txt("A19")}, {col::SP1DT, txt("A")}},
                   {{col::SP1020, txt("A")},
                    {col::SP1FA1, txt("A")},
                    {col::SP1FA2, txt("1")},
                    {col::SP1FA21, txt("~")},
                    {col::SP1FA22, txt("~")},
                    {col::SP1FA6, txt("~~")},
                    {col::SP1FB1, txt("A")},
                    {col::SP1FB3, txt("19")}},
                   {{col::SP1020, txt("DA")},
                    {col::SP1H2, txt("1")},
                    {col::SP1H21, txt("J")},
                    {col::SP1H6, txt("FA")},
                    {col::SP1H61, txt("Factura")},
                    {col::SP1H62, txt("Factura fiscala")},
                    {col::SP1H63, txt("01")}}});
}

}  // namespace qv::schema
