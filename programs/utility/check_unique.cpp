// Phase 1, duplicate keys (see checks.h).
#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/run_tables.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

using rundata::date;
using rundata::text;

// The names are captured by value because the returned function is kept in the table long after
// this call ends. The values are joined without a separator: text keeps each field's blank
// padding, as the comparisons with "MVF  " below rely on, so the parts of a key stay in fixed
// columns.
std::function<std::string(table::Table&)> fields(std::vector<const char*> names) {
  return [names](table::Table& t) {
    std::string k;
    for (const char* n : names) k += text(t, n);
    return k;
  };
}

// Only the last 12 characters count in a longer value. With 15 characters the first 3 are ignored,
// so a value holding just those is no number and its record stays out of the check.
bool specialNumber(table::Table& t) {
  const std::string n = text(t, col::NRRS);
  return n.size() > 12 ? !isBlank(n.substr(n.size() - 12)) : !isBlank(n);
}

// The catalogue's title and file name of an alias.
std::string tableLine(Runtime& rt, const UniqueRow& row) {
  const int n = slotOf(rt, row.alias);
  // slotOf counts from 1, hence the n - 1 below; zero or less means no entry, and the bare alias
  // is shown instead.
  if (n <= 0) return row.alias;
  const CatalogueEntry& e = coreState(rt).registry[static_cast<std::size_t>(n - 1)];
  // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  const std::string file = e.file.substr(e.file.rfind('/') + 1);
  return e.title + " (" + file + ") ind:" + std::to_string(row.order);
}

}  // namespace

// Built once, on the first call, so the reference stays valid for the whole run. The order of the
// rows is the order of the findings in the report.
const std::vector<UniqueRow>& uniqueRows() {
  static const std::vector<UniqueRow> rows = {
      {"tran", "Numar receptie", 1, fields({col::NRTRAN}), {}},
      {"lotm", "Lot de stoc", 1, fields({col::NRTRAN, col::CODMAT, col::GEST}), {}},
      {"fac", "Tip si numar factura", 1, fields({col::TIP, col::NRFAC}), {}},
      {"fac", "Numar jurnal si numar factura", 5, fields({col::NRJUR, col::NRFAC}),
       [](table::Table& t) { return text(t, col::NRJUR) == "MVF  "; }},
      {"fac", "Numar regim special", 6, fields({col::NRRS}),
       [](table::Table& t) { return text(t, col::NRJUR) == "MVF  " && specialNumber(t); }},
      {"inc", "Tip si numar document", 2, fields({col::TIPDOC, col::NRDOC}),
       [](table::Table& t) {
         // A prefix test: any journal whose code starts with MIC is taken, while the invoice rows
         // above need the full padded code.
         return text(t, col::TIPIP) == "I" && text(t, col::NRJUR).rfind("MIC", 0) == 0;
       }},
      {"inc", "Sold fila jurnal", 1, fields({col::NRJUR, col::NRFILA}),
       [](table::Table& t) { return text(t, col::TIPIP) == "S"; }},
      {"nomm", "Cod articol", 1, fields({col::COD}), {}},
      {"grm", "Grupa de articole", 1, fields({col::COD}), {}},
      {"um", "Unitatea de masura", 1, fields({col::COD}), {}},
      {"firm", "Firma", 1, fields({col::COD}), {}},
      {"per", "Persoana", 1, fields({col::MARCA}), {}},
      {"gest", "Gestiunea", 1, fields({col::COD}), {}},
      {"sect", "Sectia", 1, fields({col::COD}), {}},
      {"cnts", "Functia de conturi", 1, fields({col::GEST, col::GRUPA}), {}},
      {"csch",
       "Cursul de schimb",
       1,
       [](table::Table& t) { return text(t, col::MONEDA) + dtos(date(t, col::DATAC)); },
       {}},
      {"loc", "Localitatea", 1, fields({col::DENUM}), {}},
      {"jud", "Judetul", 1, fields({col::COD}), {}},
      {"tari", "Tara", 1, fields({col::COD}), {}},
      {"dict", "Termen dictionar", 1, fields({col::RUB, col::ORD, col::TERM}), {}},
      {"tjur", "Tip jurnal", 1, fields({col::NRJUR}), {}},
      {"tdoc", "Tip document", 1, fields({col::NRJUR, col::COD, col::MODEL}), {}},
      {"acc", "Pozitia acciza", 1, fields({col::ACCPOZ}),
       [](table::Table& t) { return trimBlanks(text(t, col::ACCPOZ)) != "***"; }},
      {"icm",
       "Pozitia T.V.A.",
       1,
       [](table::Table& t) {
         return text(t, col::ICMPOZ) + dtocFormat(date(t, col::DATA), "yyyy.mm.dd");
       },
       {}},
      {"vama", "Pozitia vamala", 1, fields({col::VAMAPOZ}), {}},
  };
  return rows;
}

// The participle agrees with the label's first word: "Grupa de articole" gives "multipla", "Lot de
// stoc" gives "multiplu". A label of one word is taken whole.
std::string duplicateText(const std::string& label, const std::string& key) {
  const std::string first = label.substr(0, label.find(' '));
  const char ending = !first.empty() && first.back() == 'a' ? 'a' : 'u';
  return label + ": " + key + " este multipl" + ending + " !";
}

// A duplicate by itself does not make the result false; a table that does not open, an interrupted
// scan or a refused report line does.
bool checkUniqueRow(Runtime& rt, const UniqueRow& row) {
  CheckTables tables(rt);
  if (!tables.open({row.alias})) return false;
  table::Table& t = tables[row.alias];
  checkSays(rt, tableLine(rt, row));
  // The keys in natural order, then sorted: equal keys side by side even
  // where the index is damaged or orders otherwise.
  std::vector<std::string> keys;
  if (!eachRecord(
          rt, t,
          [&] {
            // Records outside the condition and blank keys are passed over, so two records without
            // a code are not duplicates of each other.
            if (row.only && !row.only(t)) return true;
            std::string k = row.key(t);
            if (!isBlank(k)) keys.push_back(std::move(k));
            return true;
          },
          row.label)) {
    (void)checkReportsInterruption(
        rt, "           Verificare unicitate " + row.label + " intrerupta !");
    return false;
  }
  std::stable_sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Reports a repeated key once, at its second copy. For A A A, i = 1 reports and i = 2 is
    // skipped because keys[0] equals keys[2].
    if (keys[i] != keys[i - 1] || (i >= 2 && keys[i - 2] == keys[i])) continue;
    if (!checkReportsError(rt, duplicateText(row.label, keys[i]))) return false;
  }
  return true;
}

bool checkUniqueCodes(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare coerenta unicitate",
                   "Sfarsit verificare unicitate coduri.",
                   "      Verificare coerenta unicitate coduri intrerupta !",
                   {"                 VERIFICARE UNICITATE CODURI",
                    " Se verifica unicitatea codurilor din fisierele bazei de date."}};
  return runCheck(rt, alone, texts, [&rt] {
    for (const UniqueRow& row : uniqueRows()) {
      // A table this installation does not catalogue has nothing to check.
      if (!rundata::catalogued(rt, row.alias)) continue;
      // Unlike an uncatalogued table, a catalogued one that cannot be opened ends the whole phase.
      if (!checkUniqueRow(rt, row)) return false;
    }
    return true;
  });
}

}  // namespace qv::utility
