// A toolkit over the headless terminal, for the toolkit's own tests and for
// the layers above: scripted keys, a virtual clock, a tone log, palettes from
// a fixture colour table and a fatal end that throws instead of exiting.
//
// Layer: ui (test support; header only).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

struct FatalExit : std::runtime_error {
  FatalExit(int l, const std::string& t) : std::runtime_error(t), level(l), text(t) {}
  int level;
  std::string text;
};

// Colour rows: every palette gets distinct colours so that tests can tell
// the slots apart by attribute.
inline ColourRow colourRow(std::string name, std::string group = "VGA-COLOR", bool active = true) {
  ColourRow r;
  r.group = std::move(group);
  r.active = active;
  r.palette = std::move(name);
  // slots 2..13 give attributes 17 70 1E 1F 20 11 4E 13 3F 30 5E 4F
  r.colour = {"w/b",   "n/w",  "gr+/b", "w+/b", "n/g",    "b/b",
              "gr+/r", "bg/b", "w+/bg", "n/bg", "gr+/rb", "w+/r"};
  return r;
}

inline std::vector<ColourRow> standardColourRows() {
  auto help = colourRow("HELP");
  help.colour[0] = "n/bg";
  return {colourRow("BACKGROUND"),
          help,
          colourRow("WARNING"),
          colourRow("ERROR"),
          colourRow(""),
          colourRow("MENU"),
          colourRow("")};
}

struct TestKit {
  explicit TestKit(bool mouse = false, int rows = 25, int cols = 80)
      : vb(new term::VirtualBackend(rows, cols, mouse)),
        term(std::unique_ptr<term::Backend>(vb)),
        colours(standardColourRows()),
        tk(term) {
    tk.hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk.setColourTable(&colours);
    tk.loadColors("/apl", "CULORI");
  }
  // Fills the screen with a pattern of distinct cells.
  void fillScreen() {
    for (int r = 0; r <= term.maxRow(); ++r)
      for (int c = 0; c <= term.maxCol(); ++c)
        term.putCell(r, c,
                     term::Cell{static_cast<std::uint8_t>('A' + (r * 3 + c) % 26),
                                static_cast<term::Attr>((r + c) % 128)});
  }
  std::string screen() const { return term.save(0, 0, term.maxRow(), term.maxCol()); }
  std::string rowText(int r) const { return term.cells().rowText(r); }

  term::VirtualBackend* vb;
  term::Terminal term;
  FixedColourTable colours;
  Toolkit tk;
};

}  // namespace qv::ui
