// The listing of general commands (see print.h).
#include "scripts/cmdbrowse/print.h"

#include <memory>
#include <string>
#include <vector>

#include "core/columns/columns.h"
#include "output/printer.h"

namespace qv::scripts {

namespace {

// Box drawing of the list's code page.
constexpr char kV = '\xB3', kH = '\xC4', kTopLeft = '\xDA', kTopTee = '\xC2', kTopRight = '\xBF',
               kLeftTee = '\xC3', kCross = '\xC5', kRightTee = '\xB4', kBottomLeft = '\xC0',
               kBottomTee = '\xC1', kBottomRight = '\xD9';
constexpr int kLines = 4;  // one per explanation line

// The caption's length, blanks included, sets the width of the column: " Cod  " gives 6 characters
// of data. Adding or removing a blank in a caption therefore also moves the borders and the point
// where values are cut.
struct Spec {
  const char* caption;
  const char* field;  // "" for the explanations, "DESCH" for the open flag
};
constexpr Spec kColumns[] = {{" Cod  ", "COD"},
                             {"           Denumire           ", "NUME"},
                             {"Aplicatii ", "APLIC"},
                             {"                   Explicatii                     ", ""},
                             {"Desch?", "DESCH"}};

// The result is width + 1 characters long, because the corner takes the place of the cell's left
// bar; a column of 6 gets one corner and 6 dashes.
std::string rule(std::size_t width, char left) {
  return std::string(1, left) + std::string(width, kH);
}

// Stops when the skip fails as well, since a table that cannot move would otherwise stay on the
// same deleted record and loop forever.
void skipDeleted(table::Table& t) {
  while (!t.eof() && t.deleted())
    if (!t.skip(1).ok()) break;
}

// The returned walk holds a reference to the table, so the table must outlive it. Errors of the
// moves are ignored; being past the last record is what ends the walk.
CommandWalk everyLiveRecord(table::Table& t) {
  return [&t](bool first) {
    if (first)
      (void)t.goTop();
    else
      (void)t.skip(1);
    skipDeleted(t);
    return !t.eof();
  };
}

}  // namespace

// The job keeps a pointer to the table in its value functions, and the default walk a reference,
// so gcmd must outlive the returned job. Values are read from whatever record the table is on when
// they are called.
output::PrintJob commandListJob(table::Table& gcmd, CommandWalk walk) {
  output::JobSpec job;
  job.flags = "D";
  job.code = kCommandListCode;
  job.name = kCommandListName;
  job.header = {kCommandListName};
  job.leftOdd = job.leftEven = 10;
  table::Table* t = &gcmd;
  bool first = true;
  for (const Spec& s : kColumns) {
    std::size_t w = std::string(s.caption).size();
    // Three header lines per column: top edge, caption, and the line that joins the caption to the
    // data. Only the first column gets outer corners; the others get tees that meet the column
    // before.
    std::vector<std::string> caption{rule(w, first ? kTopLeft : kTopTee),
                                     std::string(1, kV) + s.caption,
                                     rule(w, first ? kLeftTee : kCross)};
    std::vector<output::ValueFn> values;
    std::string field = s.field;
    for (int line = 0; line < kLines; ++line) {
      values.push_back([t, field, line, w]() {
        std::string text;
        if (field.empty()) {
          text = t->get(t->fieldPos("EXPL" + std::to_string(line + 1))).str();
        } else if (line == 0) {
          int pos = t->fieldPos(field);
          text = field == col::DESCH ? (t->get(pos).logical() ? "  D" : "  N") : t->get(pos).str();
        }
        // Cuts a longer value and pads a shorter one, which keeps the bars aligned: "  D" in the 6
        // wide last column becomes "  D   ".
        text.resize(w, ' ');
        return Value::chr(std::string(1, kV) + text);
      });
    }
    job.columns.push_back(output::newColumnLines(std::move(caption), std::move(values)));
    first = false;
  }
  // The right edge of the box.
  std::vector<output::ValueFn> edge(kLines, [] { return Value::chr(std::string(1, kV)); });
  job.columns.push_back(output::newColumnLines(
      {std::string(1, kTopRight), std::string(1, kV), std::string(1, kRightTee)}, std::move(edge)));
  output::PrintJob j = output::newPrint(std::move(job));
  if (!walk) walk = everyLiveRecord(gcmd);
  // The three functions below are separate copies of their captures, so the end flag lives behind
  // a shared pointer for them to see the same value.
  auto ended = std::make_shared<bool>(false);
  j.nextRecord = [walk, ended] { *ended = !walk(false); };
  j.atEnd = [t, ended] { return *ended || t->eof(); };
  // Places the table on the first command and sets the flag at once when there is none, so an
  // empty list is at its end before a record is read.
  j.before = [walk, ended](output::PrintJob&) { *ended = !walk(true); };
  return j;
}

// Walking moves the table, so its record number is taken first and restored after the run, whether
// or not anything was printed.
bool listCommands(ui::Toolkit& tk, output::OutputHost& host, table::Table& gcmd, CommandWalk walk) {
  std::uint32_t keep = gcmd.recNo();
  output::PrintJob job = commandListJob(gcmd, std::move(walk));
  auto body = [](output::Printer& p, output::PrintJob& j) {
    bool ok = p.report(j, false);
    if (ok) {
      // The bottom edge of the box under the last command.
      std::string bottom;
      for (std::size_t i = 0; i < j.columns.size(); ++i) {
        // The corner counts as one of the column's characters, hence w - 1 dashes. The last column
        // is the right edge alone and gets just its corner.
        std::size_t w = static_cast<std::size_t>(j.columns[i].width);
        bool last = i + 1 == j.columns.size();
        bottom +=
            last ? std::string(1, kBottomRight) : rule(w - 1, i == 0 ? kBottomLeft : kBottomTee);
      }
      p.devPos(p.row() + 1, output::Printer::pageOffset(j));
      p.devOut(bottom);
    }
    return ok;
  };
  bool printed = output::runList(tk, host, job, body).printed;
  (void)gcmd.goTo(keep);
  return printed;
}

CommandListHooks& commandListHooks(Runtime& rt) {
  return rt.ext<CommandListHooks>();
}

bool listCommands(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, CommandWalk walk) {
  // An empty hook means the host is built from the runtime.
  auto& hook = commandListHooks(rt).host;
  output::OutputHost host = hook ? hook() : output::hostFromRuntime(rt);
  return listCommands(tk, host, gcmd, std::move(walk));
}

}  // namespace qv::scripts
