// The definable files' description tables and data-file layout.
//
// Layer: core (schema). See schema_definable.h.
#include "core/schema_definable.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/schema_fields.h"
#include "platform/value/text.h"

namespace qv::schema {
namespace {

// The demo's definable file N6 "Contracte": a contract's key code, partner,
// quantity and price, a value computed by the formula its calculation kind
// chooses, a date, a memo and an error field; file window 01, record window
// 01 (the value shown only) and list 01 (grouped by partner, the value
// totalled).
struct DemoField {
  const char* code;
  const char* name;
  char type;
  int width, dec;
  const char* fg;  // record-window 01 mark
  const char* ll;  // list 01 mark
  const char* cond = "";
  const char* fisn = "";
};

const std::vector<DemoField>& demoFields() {
  static const std::vector<DemoField> v = {
      {"N601  ", "Cod contract", 'C', 6, 0, "M", "X"},
      {"N602  ", "Partener", 'C', 7, 0, "M", "X", "", "firm"},
      {"N603  ", "Cantitate", 'N', 10, 2, "M", "X"},
      {"N604  ", "Pret", 'N', 12, 2, "M", "X"},
      {"N605  ", "Calcul N-net/B-brut", 'C', 1, 0, "M", " "},
      {"N606  ", "Valoare", 'N', 14, 2, "X", "T", "N605  "},
      {"N607  ", "Data", 'D', 8, 0, "M", "X"},
      {"N608  ", "Observatii", 'M', 40, 5, "M", " "},
      {"N6Z1  ", "Erori", 'C', 40, 0, " ", " "},
  };
  return v;
}

// The demo's definable file X2 "Numerotare documente": the document-number
// ranges of a journal (valid from/to, kind, special-regime series and
// numbers, invoice numbers, sub-range marker, explanation), every field in
// the file window and editable in the record window 01.
const std::vector<DemoField>& rangeFields() {
  static const std::vector<DemoField> v = {
      {"X2A1  ", "Valabil de la", 'D', 8, 0, "M", " "},
      {"X2A2  ", "Valabil pina la", 'D', 8, 0, "M", " "},
      {"X2B1  ", "Jurnal", 'C', 4, 0, "M", " "},
      {"X2C0  ", "Tip plaja", 'C', 2, 0, "M", " "},
      {"X2D0  ", "Serie regim special", 'C', 3, 0, "M", " "},
      {"X2D1  ", "Nr.reg.sp. de la", 'C', 6, 0, "M", " "},
      {"X2D2  ", "Nr.reg.sp. pina la", 'C', 6, 0, "M", " "},
      {"X2E1  ", "Nr.factura de la", 'C', 6, 0, "M", " "},
      {"X2E2  ", "Nr.factura pina la", 'C', 6, 0, "M", " "},
      {"X2EPI ", "Subplaja", 'C', 1, 0, "M", " "},
      {"X2O   ", "Explicatii", 'C', 50, 0, "M", " "},
  };
  return v;
}

// The demo's notes file J_ "Notite": a date and a line of text, in the file
// window and editable in the record window 01. Its record operation 01
// starts the screen recorder of the edition that has one. The database
// update notes its runs here (number, date, kind "UPG", title and the log
// as the memo): those fields are shown in the file window, not edited.
const std::vector<DemoField>& noteFields() {
  static const std::vector<DemoField> v = {
      {"J_    ", "Tip rind", 'C', 1, 0, " ", " "},     {"J_01  ", "Data", 'D', 8, 0, "M", " "},
      {"J_02  ", "Nota", 'T', 60, 0, "M", " "},        {"J_02A ", "Numar", 'C', 6, 0, " ", " "},
      {"J_02B ", "Data notarii", 'D', 8, 0, " ", " "}, {"J_02C ", "Tip", 'C', 3, 0, " ", " "},
      {"J_12  ", "Grupa", 'C', 4, 0, "M", " "},        {"J_A1  ", "Titlu", 'C', 60, 0, " ", " "},
      {"J_O   ", "Jurnal", 'M', 40, 5, " ", " "},
  };
  return v;
}

// The demo's heritage file G_ "Grupe de note": the groups a note's field of
// id "12" must name (F1 their pick list, a group in use kept from deletion).
// Its entry joins the registry through the start script 1_GRUP.
const std::vector<DemoField>& groupFields() {
  static const std::vector<DemoField> v = {
      {"G_    ", "Tip rind", 'C', 1, 0, " ", " "},
      {"G_12  ", "Cod grupa", 'C', 4, 0, "M", " "},
      {"G_121 ", "Denumire grupa", 'C', 30, 0, "M", " "},
  };
  return v;
}

std::vector<FieldDef> demoLayout(const std::vector<DemoField>& fields) {
  std::vector<FieldDef> defs;
  for (const DemoField& f : fields) defs.push_back({f.code, f.type, f.width, f.dec});
  return defs;
}

}  // namespace

void appendDefinableTables(std::vector<TableSchema>& v) {
  // Field definitions: one row per column of a definable data file.
  table::Structure cmps = {C("COMP", 6),   C("DENUM", 30), C("TIP", 1),   N("LGE", 3),
                           N("LGZ", 2),    C("COND", 6),   C("RUBR", 12), C("FISN", 4),
                           C("FVAL", 100), C("FINI", 100), C("FF", 20),   C("TF", 50),
                           C("FG", 20),    C("TG", 20),    C("LL", 15)};
  for (int i = 1; i <= 4; ++i) cmps.push_back(C(("TL" + std::to_string(i)).c_str(), 50));
  for (const char* e : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F",
                        "G", "H", "I", "J"})
    cmps.push_back(C((std::string("E") + e + "COND").c_str(), 6));
  for (const auto& f : {L("DESCH"), L("REZ"), L("REZL"), nbUpd()}) cmps.push_back(f);
  v.push_back({.alias = "cmps",
               .name = "CMPS",
               .title = "Descrieri cimpuri",
               .titleOne = "Descriere cimp",
               .key = "COMP",
               .fields = std::move(cmps),
               .indexes = {{"CMPS1", "COMP"}}});
  // Formulas of a field: calculation ("  ") or export ("E1".."EJ"), by the
  // value of the condition field (30 "~" = catch-all, sorting last).
  v.push_back(
      {.alias = "cmpf",
       .name = "CMPF",
       .title = "Formule cimpuri",
       .titleOne = "Formula",
       .key = "COMP+FEXP+TIPF",
       .fields = {C("COMP", 6), C("FEXP", 2), C("TIPF", 30), C("FCALC", kFormulaWidth), nbUpd()},
       .indexes = {{"CMPF1", "COMP+FEXP+TIPF"}}});
  // Operation, window, list and export definitions of the definable files.
  table::Structure tfl = {C("FIS", 2), C("ORD", 1), C("TIP", 8), C("NR", 2), C("DENUM", 30)};
  for (int i = 1; i <= 4; ++i) tfl.push_back(C(("EXPL" + std::to_string(i)).c_str(), 50));
  for (int i = 1; i <= 6; ++i) tfl.push_back(C(("OPER" + std::to_string(i)).c_str(), 100));
  for (const auto& f :
       {C("FILC", 6), C("FILV", 100), C("TIPF", 5), C("FILT", 100), C("GR1", 6), C("GR2", 6),
        C("GR3", 6), L("FF1"), L("FF2"), L("FF3"), C("TIPL", 1), N("NFLUT", 2), N("NCOL", 4),
        N("LAT", 5), C("GRUT_DA", 5), C("GRUT_NU", 5), nbUpd()})
    tfl.push_back(f);
  v.push_back({.alias = "tfl",
               .name = "TFL",
               .title = "Definitii fisiere",
               .titleOne = "Definitie",
               .key = "FIS+ORD+NR",
               .fields = std::move(tfl),
               .indexes = {{"TFL1", "FIS+ORD+NR"}}});
  v.push_back({.alias = "n6",
               .name = "CONTRACT",
               .title = "Contracte",
               .titleOne = "Contract",
               .key = "SN601",
               .fields = definableLayout(demoLayout(demoFields())),
               .indexes = {{"CONTRAC1", "SN601"}}});
  // The ranges by journal and start (the definable file's key: journal and
  // year first), by journal, by journal, series and special-regime number,
  // by journal and invoice number.
  v.push_back({.alias = "x2",
               .name = "X2",
               .title = "Numerotare documente",
               .titleOne = "Plaja de numere",
               .key = "SX2B1+DTOS(SX2A1)",
               .fields = definableLayout(demoLayout(rangeFields())),
               .indexes = {{"X21", "SX2B1+DTOS(SX2A1)"},
                           {"X22", "SX2B1"},
                           {"X23", "SX2B1+SX2D0+SX2D1"},
                           {"X24", "SX2B1+SX2E1"}}});
  // Its outside file: the external exports of N6 write CONTRX.<format>.
  v.push_back({.alias = "n6x", .name = "CONTRX", .title = "Export contracte"});
  v.push_back({.alias = "j_",
               .name = "NOTITE",
               .title = "Notite",
               .titleOne = "Notita",
               .key = "DTOS(SJ_01)",
               .fields = definableLayout(demoLayout(noteFields())),
               .indexes = {{"NOTITE1", "DTOS(SJ_01)"}}});
  v.push_back({.alias = "g_",
               .name = "GRUPE",
               .title = "Grupe de note",
               .titleOne = "Grupa de note",
               .key = "SG_12",
               .fields = definableLayout(demoLayout(groupFields())),
               .indexes = {{"GRUPE1", "SG_12"}}});
}

std::vector<std::pair<const char*, std::vector<Row>>> definableDemoRows(Date month) {
  auto text = [](const std::string& s) { return Value::chr(s); };
  std::vector<Row> cmps, cmpf;
  std::vector<DemoField> all = demoFields();
  all.insert(all.end(), rangeFields().begin(), rangeFields().end());
  all.insert(all.end(), noteFields().begin(), noteFields().end());
  all.insert(all.end(), groupFields().begin(), groupFields().end());
  for (const DemoField& f : all) {
    const bool inWindow =
        std::string(f.code) != "N6Z1  " && f.type != 'M' && std::string(f.code).substr(2) != "    ";
    cmps.push_back({{col::COMP, text(f.code)},
                    {col::DENUM, text(f.name)},
                    {col::TIP, text(std::string(1, f.type))},
                    {col::LGE, Value::num(f.width, 3, 0)},
                    {col::LGZ, Value::num(f.dec, 2, 0)},
                    {col::COND, text(f.cond)},
                    {col::FISN, text(f.fisn)},
                    {col::FF, text(inWindow ? "X" : " ")},
                    {col::TF, text(f.name)},
                    {col::FG, text(f.fg)},
                    {col::TG, text(f.name)},
                    {col::LL, text(f.ll)},
                    {col::TL1, text(f.name)},
                    {col::DESCH, Value::logical(true)},
                    {col::NB_UPD, Value::num(0, 3, 0)}});
  }
  auto formula = [&](const char* code, const std::string& cond, const char* text) {
    cmpf.push_back({{col::COMP, Value::chr(code)},
                    {col::FEXP, Value::chr("  ")},
                    {col::TIPF, Value::chr(cond == "~" ? std::string(30, '~') : cond)},
                    {col::FCALC, Value::chr(text)},
                    {col::NB_UPD, Value::num(0, 3, 0)}});
  };
  formula("N606  ", "N", "ROUND(N603*N604, 2)");
  formula("N606  ", "B", "ROUND(N603*N604*1.19, 2)");
  formula("N6Z1  ", "~", "IIF(N603 <= 0, '*** Cantitate nula', '')");
  auto definition = [&](const char* ord, const char* tip, const char* name, Row more,
                        const char* fis = "N6") {
    Row r = {{col::FIS, Value::chr(fis)},    {col::ORD, Value::chr(ord)},
             {col::TIP, Value::chr(tip)},    {col::NR, Value::chr("01")},
             {col::DENUM, Value::chr(name)}, {col::NB_UPD, Value::num(0, 3, 0)}};
    for (auto& m : more) {
      auto at = std::find_if(r.begin(), r.end(), [&](const auto& c) { return c.first == m.first; });
      if (at != r.end())
        at->second = m.second;
      else
        r.push_back(m);
    }
    return r;
  };
  std::vector<Row> tfl = {
      definition("2", "FISIER  ", "Contracte", {}),
      definition("3", "ARTICOL ", "Contract", {{col::TIPF, Value::chr("VMAS")}}),
      definition("5", "LISTA   ", "Lista contractelor",
                 {{col::TIPL, Value::chr("L")}, {col::GR1, Value::chr("N602")}}),
      definition("2", "FISIER  ", "Numerotare documente", {}, "X2"),
      definition("3", "ARTICOL ", "Plaja", {{col::TIPF, Value::chr("VMAS")}}, "X2"),
      // An operation of N6 over every contract: the value and the error
      // field computed again (the question answered Da by default).
      definition("1", "OPERATIE", "Recalculare valori",
                 {{col::EXPL1, Value::chr("Valoarea si erorile fiecarui contract")},
                  {col::EXPL2, Value::chr("se calculeaza din nou.")},
                  {col::OPER2, Value::chr("ART_RECALCUL()")},
                  {col::TIPF, Value::chr("D")}}),
      definition("2", "FISIER  ", "Notite", {}, "J_"),
      definition("3", "ARTICOL ", "Notita", {{col::TIPF, Value::chr("VMAS")}}, "J_"),
      // On the current note only (F10), read only, without a question.
      definition("1", "OPERATIE", "Demonstratie ecrane (qSCRIVA)",
                 {{col::OPER2, Value::chr("H_DEMOSCREEN()")}, {col::TIPF, Value::chr("RA-")}},
                 "J_"),
      // The groups' own browse, from a note (the registry holds G_ when the
      // start script added it).
      definition("1", "OPERATIE", "Grupe de note",
                 {{col::NR, Value::chr("02")},
                  {col::OPER2, Value::chr("IIF(SAL_FINDEX('G_') > 0, (X_SETFIS(SAL_FINDEX('G_')), "
                                          "OP_SAL(), X_SETFIS(SAL_FINDEX('J_'))), .F.)")},
                  {col::TIPF, Value::chr("RA-")}},
                 "J_"),
      definition("2", "FISIER  ", "Grupe de note", {}, "G_"),
      definition("3", "ARTICOL ", "Grupa", {{col::TIPF, Value::chr("VMAS")}}, "G_")};
  // One range of the sales journals ("MV": invoices and returns share it)
  // from the first of the working year, open-ended: series QVA, special
  // numbers and invoice numbers from 000001.
  auto range = [&](const char* first, const char* explanation) {
    return Row{{col::SX2A1, Value::date(Date::fromYmd(month.year(), 1, 1))},
               {col::SX2A2, Value::date(Date())},
               {col::SX2B1, Value::chr("MV")},
               {col::SX2C0, Value::chr("  ")},
               {col::SX2D0, Value::chr("QVA")},
               {col::SX2D1, Value::chr(first)},
               {col::SX2D2, Value::chr("")},
               {col::SX2E1, Value::chr(first)},
               {col::SX2E2, Value::chr("")},
               {col::SX2EPI, Value::chr(" ")},
               {col::SX2O, Value::chr(explanation)},
               {col::NB_UPD, Value::num(0, 3, 0)}};
  };
  auto contract = [](const char* code, double qty, double price, const char* kind, int day) {
    const double value = qty * price * (std::string(kind) == "B" ? 1.19 : 1.0);
    return Row{
        {col::SN601, Value::chr(code)},
        {col::SN602, Value::chr("0001")},
        {col::SN603, Value::num(qty, 10, 2)},
        {col::SN604, Value::num(price, 12, 2)},
        {col::SN605, Value::chr(kind)},
        {col::SN606,
         Value::num(static_cast<double>(static_cast<long long>(value * 100 + 0.5)) / 100, 14, 2)},
        {col::SN607, Value::date(Date::fromYmd(2026, 1, day))},
        {col::NB_UPD, Value::num(0, 3, 0)}};
  };
  return {{"cmps", cmps},
          {"cmpf", cmpf},
          {"tfl", tfl},
          {"n6", {contract("C00001", 10, 25.5, "N", 5), contract("C00002", 4, 100, "B", 12)}},
          {"x2", {range("000001", "Facturi si retururi")}},
          {"j_",
           {{{col::SJ_01, Value::date(month)},
             {col::SJ_02, Value::chr("F10 - Demonstratie ecrane (qSCRIVA)")},
             {col::SJ_12, Value::chr("SERV")},
             {col::NB_UPD, Value::num(0, 3, 0)}}}},
          {"g_",
           {{{col::SG_12, Value::chr("PERS")},
             {col::SG_121, Value::chr("Personale")},
             {col::NB_UPD, Value::num(0, 3, 0)}},
            {{col::SG_12, Value::chr("SERV")},
             {col::SG_121, Value::chr("Serviciu")},
             {col::NB_UPD, Value::num(0, 3, 0)}}}}};
}

table::Structure definableLayout(std::vector<FieldDef> defs) {
  std::stable_sort(defs.begin(), defs.end(),
                   [](const FieldDef& a, const FieldDef& b) { return a.code < b.code; });
  table::Structure s;
  for (const FieldDef& d : defs) {
    std::string name = rtrimBlanks(upperAscii(d.code));
    if (name.empty()) continue;
    name = "S" + name;
    switch (d.type) {
      case 'N':
        if (d.width >= 1 && d.width <= 20 && d.dec >= 0 && (d.dec == 0 || d.dec <= d.width - 2))
          s.push_back(N(name.c_str(), d.width, d.dec));
        break;
      case 'D':
        s.push_back(D(name.c_str()));
        break;
      case 'M':
        s.push_back(M(name.c_str()));
        break;
      case 'C':
      case 'T':
      case 'F':
        if (d.width >= 1 && d.width <= 999) s.push_back(C(name.c_str(), d.width));
        break;
      default:
        break;
    }
  }
  s.push_back(nbUpd());
  (void)table::normalizeStructure(s);
  return s;
}

}  // namespace qv::schema
