// The real terminal of the demo programs: the ncurses screen, the demo
// colour set and a toolkit over them, with the desk drawn under a title.
//
// Layer: ui (test programs). Shared by qv_ui_demo and qv_browse_demo, so
// the end-to-end runs of both see the same colours and desk.
// Guarantees:
//   1. openDemoTerminal() gives null, with "Terminal indisponibil: " and the
//      reason on stderr, when no terminal can be opened.
//   2. The members are built in place and never move: the toolkit keeps
//      references to the terminal and the colour table.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/term/ncurses_backend.h"
#include "platform/term/terminal.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/toolkit.h"

namespace qv::demo {

inline ui::ColourRow colourRow(std::string name, std::array<std::string, 12> colours) {
  ui::ColourRow r;
  r.group = "VGA-COLOR";
  r.active = true;
  r.palette = std::move(name);
  r.colour = std::move(colours);
  return r;
}

// BACKGROUND, HELP, WARNING and ERROR, then one anonymous palette for "*".
inline std::vector<ui::ColourRow> demoColours() {
  return {
      colourRow("BACKGROUND", {"w/b", "n/w", "w+/b", "w+/b", "n/w", "b/b", "gr+/b", "w/b", "w+/b",
                               "n/bg", "gr+/rb", "w+/r"}),
      colourRow("HELP", {"n/bg", "w+/b", "n/bg", "w+/bg", "n/bg", "bg/bg", "w+/bg", "n/bg", "w+/bg",
                         "n/bg", "gr+/rb", "w+/r"}),
      colourRow("WARNING", {"w+/rb", "n/w", "w+/rb", "gr+/rb", "n/w", "rb/rb", "gr+/rb", "w/rb",
                            "w+/rb", "n/bg", "gr+/rb", "w+/r"}),
      colourRow("ERROR", {"w+/r", "n/w", "w+/r", "gr+/r", "n/w", "r/r", "gr+/r", "w/r", "w+/r",
                          "n/bg", "gr+/rb", "w+/r"}),
      colourRow("", {"n/w", "w+/b", "n/w", "w+/w", "n/w", "w/w", "b/w", "n/w", "b/w", "n/bg",
                     "gr+/rb", "w+/r"}),
  };
}

struct DemoTerminal {
  explicit DemoTerminal(std::unique_ptr<term::Backend> backend)
      : terminal(std::move(backend)), colours(demoColours()), tk(terminal) {}
  term::Terminal terminal;
  ui::FixedColourTable colours;
  ui::Toolkit tk;
};

// Opens the terminal, loads the colours and draws the desk titled `title`.
inline std::unique_ptr<DemoTerminal> openDemoTerminal(const std::string& title) {
  std::string why;
  auto backend = term::NcursesBackend::open(term::NcursesOptions{}, &why);
  if (!backend) {
    std::fprintf(stderr, "Terminal indisponibil: %s\n", why.c_str());
    return nullptr;
  }
  auto d = std::make_unique<DemoTerminal>(std::move(backend));
  d->tk.setColourTable(&d->colours);
  d->tk.loadColors("", "CULORI");
  d->tk.setVar("H_MESWAIT", Value::chr("Asteptati !"));
  auto desk =
      d->tk.newScreen("", std::nullopt, std::nullopt, title, Value::chr("BACKGROUND"), '\xB0');
  d->tk.createWindow(desk);
  return d;
}

}  // namespace qv::demo
