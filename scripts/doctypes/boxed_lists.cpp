// The boxed lists of the type tables.
//
// Layer: scripts/doctypes. See boxed_lists.h.
#include "scripts/doctypes/boxed_lists.h"

#include <memory>
#include <string>
#include <vector>

#include "core/columns/columns.h"
#include "entity/entity_lists.h"
#include "output/box_columns.h"

namespace qv::doctypes {
namespace {

// Builds the print jobs for the document types and the journal types, and starts them over a
// browse. Each job supplies its captions and a function that reads one row's cells;
// boxedCountedList turns these into columns, a row counter and the closing lines. Fields are
// looked up by name, and one the table lacks prints as empty text.
std::string textOf(table::Table& t, const char* field) {
  const int pos = t.fieldPos(field);
  return pos ? t.get(pos).str() : std::string();
}

using Cells = std::function<std::vector<std::string>(table::Table&)>;

// A box of `captions` (each as wide as its caption) over the rows of `t`,
// one line per row, closed by its bottom edge and " TOTAL:" with the count
// of the rows in `digits` positions.
output::JobSpec boxedCountedList(table::Table& t, const char* code, const char* name,
                                 const std::vector<std::string>& captions, Cells cells,
                                 int digits) {
  output::JobSpec spec;
  spec.code = code;
  spec.name = name;
  spec.header = {name};
  std::vector<std::size_t> widths;
  // The caption's length is the column's width, so the blanks padding a caption set the room for
  // its data.
  for (const std::string& c : captions) widths.push_back(c.size());
  // The callbacks keep this pointer after the function returns, so the table must outlive the job.
  table::Table* tp = &t;
  spec.columns = output::boxColumns(widths, captions, [tp, cells] {
    std::vector<std::vector<std::string>> out;
    // Each cell becomes a list of one line, which keeps a row one line high.
    for (std::string& s : cells(*tp)) out.push_back({std::move(s)});
    return out;
  });
  // Shared by the callbacks and the total's footer, so the count lives as long as the job does.
  auto rows = std::make_shared<long>(0);
  // Starts each print from 0, so a job printed twice does not add up its rows.
  spec.before = [rows](output::PrintJob&) { *rows = 0; };
  spec.skip = [rows, tp](output::PrintJob&) {
    // Counts the row before moving off it, so the total covers the rows passed, not the table's
    // size.
    ++*rows;
    (void)tp->skip(1);
  };
  const std::string bottom = output::boxBottomEdge(widths);
  const output::Group total = entity::countTotal(rows, " TOTAL:", digits);
  output::FooterFn count = total.footers.front();
  // The key is constant, so the group does not break between rows; its footers run in order, edge
  // first, then count.
  spec.groups.push_back(output::newGroup(
      {},
      {[bottom](const Value&) -> std::optional<std::string> { return bottom; }, std::move(count)},
      [] { return Value::logical(true); }, false, {}, 0));
  return spec;
}

}  // namespace

output::JobSpec typeContentsJob(table::Table& t) {
  return boxedCountedList(
      t, "TDOC", "Tipuri de documente",
      {"Jurn.", " Tip ", "Model", "           Denumire           "},
      [](table::Table& r) {
        // Cells must follow the captions' order; two blanks centre a one-letter model under
        // "Model".
        return std::vector<std::string>{textOf(r, col::NRJUR), textOf(r, col::COD),
                                        "  " + textOf(r, col::MODEL), textOf(r, col::DENUM)};
      },
      3);
}

output::JobSpec journalListJob(table::Table& t) {
  return boxedCountedList(
      t, "TJUR", "Tipuri de jurnale",
      {"Jurn.", "           Denumire           ", "          Cont Banca         ", "    Cont   ",
       "   Moneda  ", "Aplicatii ", "Rezervat"},
      [](table::Table& r) {
        // Only "D" in the last field shows DA; any other value, blank included, shows NU.
        return std::vector<std::string>{textOf(r, col::NRJUR),
                                        textOf(r, col::DENUM),
                                        textOf(r, col::CONTBANCA),
                                        textOf(r, col::CONT),
                                        textOf(r, col::MONEDA),
                                        textOf(r, col::APLIC),
                                        textOf(r, col::REZ) == "D" ? "   DA" : "   NU"};
      },
      5);
}

bool listTypeContents(Runtime& rt) {
  // Passes the builder, not a finished job, as only the table's alias is known here.
  return entity::printOverBrowse(rt, "tdoc", "TDOC_CUPRINS", typeContentsJob);
}

bool listJournals(Runtime& rt) {
  return entity::printOverBrowse(rt, "tjur", "TJUR_LISTA", journalListJob);
}

}  // namespace qv::doctypes
