// The listing of an annex directory (see annex.h).
#include "scripts/uitools/annex.h"

#include <algorithm>
#include <memory>

#include "core/core_state.h"
#include "core/files.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "output/listdriver.h"
#include "output/register_output.h"
#include "platform/table/table.h"

namespace qv::scripts {

namespace {

// Turns a directory into a printed list by way of a temporary table: the entries are read and
// sorted, stored one record each, then printed by closures that read the table's current record.
// That record position is shared state, moved on by the report itself, so the table must stand on
// its first record when printing begins and stay open until it ends. Fields are reached by
// position, so the structure, the filling and the columns must change together.
constexpr int kNameWidth = 100;
constexpr int kDirLineWidth = 120;
// 13 digits and 4 separators make 17 characters; annexReport pads "<DIR>" to the same 17 so that
// both end in the same place.
constexpr const char* kSizePicture = "9,999,999,999,999";

std::string tempDirectory(Runtime& rt) {
  int slot = slotOf(rt, "tmp");
  auto& reg = coreState(rt).registry;
  // Slots count from 1, so slot 1 is reg[0]; a slot outside the registry gives "", which
  // listAnnexes takes as having no temporary directory.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  return h_AddSl(reg[static_cast<std::size_t>(slot - 1)].dir);
}

}  // namespace

table::Structure annexStructure() {
  return {{"NUME", 'C', kNameWidth, 0, 0},
          {"DIMENSIUNE", 'N', 14, 0, 0},
          {"DATA", 'D', 8, 0, 0},
          {"ORA", 'C', 8, 0, 0},
          {"ATRIBUT", 'C', 1, 0, 0}};
}

bool fillAnnexTable(table::Table& t, const std::vector<ui::FileEntry>& entries) {
  for (const ui::FileEntry& e : entries) {
    // A failed append ends the filling at once; the records already added stay, and the caller
    // drops the whole table.
    if (!t.append().ok()) return false;
    t.put(1, Value::chr(e.name.substr(0, kNameWidth)));
    t.put(2, Value::num(static_cast<double>(e.folder() ? 0 : e.size), 14, 0));
    t.put(3, Value::date(e.date));
    t.put(4, Value::chr(e.time));
    t.put(5, Value::chr(e.folder() ? "D" : " "));
  }
  // The report prints from the current record on, so the table has to be rewound after the last
  // append.
  return t.flush().ok() && t.goTop().ok();
}

std::vector<ui::FileEntry> annexEntries(Env& env, const std::string& dir) {
  std::vector<ui::FileEntry> out;
  for (ui::FileEntry& e : ui::readEntries(env, h_AddSl(dir), "*"))
    if (e.name != "." && e.name != "..") out.push_back(std::move(e));
  // The sort is stable, so names that differ only in case, such as "a.txt" and "A.TXT", keep the
  // order in which they were read.
  std::stable_sort(out.begin(), out.end(), [](const ui::FileEntry& a, const ui::FileEntry& b) {
    if (a.folder() != b.folder()) return a.folder();
    return upperAscii(a.name) < upperAscii(b.name);
  });
  return out;
}

// The job holds a bare pointer to `t` and must not be used after the table is closed.
output::PrintJob annexReport(Runtime& rt, table::Table& t, const std::string& dir,
                             std::shared_ptr<int> printed) {
  output::JobSpec spec;
  spec.flags = "D";
  spec.code = "ANXLST";
  spec.name = "Continut catalog anexe";
  std::string line = "Catalog anexe: " + dir.substr(0, kDirLineWidth);
  // Each closure keeps its own copy of the string, because `line` and `spec` are gone when the
  // titles are printed.
  auto fixed = [](std::string t) { return [t] { return std::optional<std::string>(t); }; };
  spec.titles = {fixed(""), fixed(spec.name), fixed(line), fixed("")};
  table::Table* tp = &t;
  // A caption fixes its column's width: each one is as wide as its values
  // and a blank, so that the columns stand apart.
  spec.columns = {
      output::newColumn(h_PadR("Nume fisier/ catalog", kNameWidth + 1),
                        [tp] { return Value::chr(h_PadR(tp->get(1).str(), kNameWidth)); }),
      output::newColumn("       Dimensiune ",
                        [tp] {
                          if (tp->get(5).str() == "D") return Value::chr(h_PadL("<DIR>", 17));
                          return Value::chr(output::formatWithPicture(tp->get(2), kSizePicture));
                        }),
      output::newColumn("   Data    ", [tp] { return tp->get(3); }),
      output::newColumn("  Ora   ", [tp] { return tp->get(4); })};
  // The key is "*" for every record, so the whole listing is one group. The total is read from
  // `printed` when the closing line is made, not now, while it is still 0.
  spec.groups = {output::newGroup({}, {[printed](const Value&) {
                                    return std::optional<std::string>(
                                        "Nr.total fisiere/ cataloage: " + std::to_string(*printed));
                                  }},
                                  [] { return Value::chr("*"); }, false, {})};
  output::PrintJob job = output::newPrint(std::move(spec));
  // Counts the record being left, then moves on: after the fifth of five entries the count is 5
  // and the table is at its end.
  job.nextRecord = [tp, printed] {
    ++*printed;
    (void)tp->skip(1);
  };
  job.atEnd = [tp] { return tp->eof(); };
  // The company on the first line, as every list of the system has it.
  output::computeWidths(job);
  // The header is made for job.lineWidth, so the widths must be computed first.
  job.header = defaultHeader(rt, job.lineWidth);
  return job;
}

// `error` is written only on failure. The outcome of runList is not passed on: true means that the
// table was filled and handed to the list driver.
bool listAnnexes(Runtime& rt, ui::Toolkit& tk, const std::string& dir, std::string& error) {
  std::string where = trimBlanks(dir);
  Env& env = runEnv(rt);
  if (where.empty() || !h_IsDir(env, where)) {
    error = kAnnexDirMissing;
    return false;
  }
  std::vector<ui::FileEntry> entries = annexEntries(env, where);
  CoreState& cs = coreState(rt);
  const int previous = cs.areas.current();
  std::string tmp = tempDirectory(rt);
  if (tmp.empty()) {  // no temporary directory: nowhere of our own to write
    error = kAnnexTableFailed;
    return false;
  }
  std::string file = tmp + "ANXLST" + h_StatId() + ".DBF";
  // A table of the same name left by an earlier run is removed before the new one is created.
  if (h_FileEx(env, file)) (void)h_SafeErase(rt, file, 0);
  // Whatever happens from here on, the table goes and the caller's area
  // comes back.
  struct Cleanup {
    Runtime& rt;
    CoreState& cs;
    std::string file;
    int previous, area = 0;
    ~Cleanup() {
      // Area 0 means that none was taken yet. The table is closed before its file is erased, and
      // the caller's area is selected last.
      if (area) (void)cs.areas.close(area);
      (void)h_SafeErase(rt, file, 0);
      (void)cs.areas.select(previous);
    }
  } cleanup{rt, cs, file, previous};
  table::OpenMode exclusive;
  exclusive.exclusive = true;
  table::Table* t = nullptr;
  if (table::Table::create(cs.areas.env(), file, annexStructure()).ok()) {
    // Stored before the table is opened, so the area is also cleaned up when use() fails.
    cleanup.area = h_NewSelect(rt);
    if (cs.areas.use(file, "anexe", exclusive).ok()) t = cs.areas.table(cleanup.area);
  }
  if (!t || !fillAnnexTable(*t, entries)) {
    error = kAnnexTableFailed;
    return false;
  }
  auto printed = std::make_shared<int>(0);
  output::PrintJob job = annexReport(rt, *t, h_CutSl(where), printed);
  output::OutputHost host = output::hostFromRuntime(rt);
  (void)output::runList(tk, host, job);
  return true;
}

}  // namespace qv::scripts
