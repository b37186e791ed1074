// The colour table read through the table engine, read-only and shared.
#include "programs/startup/colour_table.h"

#include <memory>

#include "core/columns/columns.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::operations {
namespace {

// Turns the rows of a colour table into plain ColourRow records for the toolkit. The read opens
// the file read-only, looks its columns up by name once, then walks from top to end and trims the
// texts. The existence check builds its path from the same helper, but with no directory prefix.
std::string fileOf(const std::string& dir, const std::string& name) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  return d + name + ".DBF";
}

}  // namespace

bool DbfColourTable::existsLocal(const std::string& name) {
  return env_.exists(fileOf("", name));
}

std::optional<std::vector<ui::ColourRow>> DbfColourTable::read(const std::string& dir,
                                                               const std::string& name,
                                                               const std::string&) {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  // A table that does not open gives nullopt, while one that opens without rows gives an empty
  // vector.
  if (!table::Table::open(env_, fileOf(dir, name), m, nullptr, &t).ok()) return {};
  // The order here is the index into ColourRow's colour array, so moving a name moves its colour.
  static const char* const kCols[12] = {col::NORMAL,    col::SELECTED, col::UNSELECT, col::BRIGHT,
                                        col::LOCKED,    col::BLIND,    col::TITLE,    col::BORDER,
                                        col::ACTBORDER, col::HELP,     col::WARNING,  "ERROR"};
  // Position 0 stands for a column the table lacks; the row then keeps its default for it.
  int pGroup = t->fieldPos(col::GROUP), pActive = t->fieldPos(col::ACTIVE),
      pPalette = t->fieldPos(col::PALETTE);
  int pc[12];
  for (int i = 0; i < 12; ++i) pc[i] = t->fieldPos(kCols[i]);
  std::vector<ui::ColourRow> rows;
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
    ui::ColourRow r;
    if (pGroup) r.group = trimBlanks(t->get(pGroup).str());
    if (pActive) r.active = t->get(pActive).logical();
    if (pPalette) r.palette = trimBlanks(t->get(pPalette).str());
    for (int i = 0; i < 12; ++i)
      if (pc[i]) r.colour[static_cast<std::size_t>(i)] = trimBlanks(t->get(pc[i]).str());
    rows.push_back(std::move(r));
  }
  (void)t->close();
  return rows;
}

}  // namespace qv::operations
