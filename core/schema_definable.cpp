// The definable files' description tables and data-file layout.
//
// Layer: core (schema). See schema_definable.h.
#include "core/schema_definable.h"

#include <algorithm>

#include "core/schema_fields.h"
#include "platform/value/text.h"

namespace qv::schema {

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
  for (const auto& f : {C("FILC", 6), C("FILV", 100), C("TIPF", 5), C("FILT", 100), C("GR1", 6),
                        C("GR2", 6), C("GR3", 6), L("FF1"), L("FF2"), L("FF3"), C("TIPL", 1),
                        N("NFLUT", 2), N("NCOL", 4), N("LAT", 5), nbUpd()})
    tfl.push_back(f);
  v.push_back({.alias = "tfl",
               .name = "TFL",
               .title = "Definitii fisiere",
               .titleOne = "Definitie",
               .key = "FIS+ORD+NR",
               .fields = std::move(tfl),
               .indexes = {{"TFL1", "FIS+ORD+NR"}}});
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
