// qv_ui_demo: a small program of windows and messages on the real terminal,
// driven by the end-to-end test under tmux.
//
// Layer: ui (test program). It draws the desktop and a framed, titled window
// with Romanian text, shows each key it reads as its code, and on:
//   F2      the error message "Stoc insuficient" waiting for a key,
//   Esc     the query "Iesiti din program ? [D/N] : " (D ends with level 0),
//   x       a misuse of the window stack (ends with level 2 and its text).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/term/keys.h"
#include "platform/term/ncurses_backend.h"
#include "platform/term/terminal.h"
#include "ui/palette.h"
#include "ui/toolkit.h"

namespace {

qv::ui::ColourRow row(std::string name, std::array<std::string, 12> colours) {
  qv::ui::ColourRow r;
  r.group = "VGA-COLOR";
  r.active = true;
  r.palette = std::move(name);
  r.colour = std::move(colours);
  return r;
}

}  // namespace

int main() {
  using namespace qv;
  std::string why;
  term::NcursesOptions opt;
  auto backend = term::NcursesBackend::open(opt, &why);
  if (!backend) {
    std::fprintf(stderr, "Terminal indisponibil: %s\n", why.c_str());
    return 3;
  }
  term::Terminal terminal(std::move(backend));
  ui::FixedColourTable table({
      row("BACKGROUND", {"w/b", "n/w", "w+/b", "w+/b", "n/w", "b/b", "gr+/b", "w/b", "w+/b", "n/bg",
                         "gr+/rb", "w+/r"}),
      row("HELP", {"n/bg", "w+/b", "n/bg", "w+/bg", "n/bg", "bg/bg", "w+/bg", "n/bg", "w+/bg",
                   "n/bg", "gr+/rb", "w+/r"}),
      row("WARNING", {"w+/rb", "n/w", "w+/rb", "gr+/rb", "n/w", "rb/rb", "gr+/rb", "w/rb", "w+/rb",
                      "n/bg", "gr+/rb", "w+/r"}),
      row("ERROR", {"w+/r", "n/w", "w+/r", "gr+/r", "n/w", "r/r", "gr+/r", "w/r", "w+/r", "n/bg",
                    "gr+/rb", "w+/r"}),
      row("", {"n/w", "w+/b", "n/w", "w+/w", "n/w", "w/w", "b/w", "n/w", "b/w", "n/bg", "gr+/rb",
               "w+/r"}),
  });
  ui::Toolkit tk(terminal);
  tk.setColourTable(&table);
  tk.loadColors("", "CULORI");
  tk.setVar("H_MESWAIT", Value::chr("Asteptati !"));

  auto desk = tk.newScreen("", std::nullopt, std::nullopt, "qVELTO - test ecran",
                           Value::chr("BACKGROUND"), '\xB0');
  tk.createWindow(desk);
  // "Fereastră de test" and a line of Romanian letters, in code page 852.
  auto w = tk.newWindow("O", 5, 10, 15, 60, std::string("Fereastra de test"), Value::chr("*"));
  w->cursorShape = 1;
  tk.begWindow(w);
  tk.term().say(w->clientRow, w->clientCol + 1,
                "Litere: \xc7\x83\x8c\xad\xee \xc6\xb6\xd7\xb8\xdd");
  tk.term().say(w->clientRow + 2, w->clientCol + 1, "F2 eroare, Esc iesire, x secventa gresita");
  tk.mesHlp("Shift F1-ajutor, Esc-abandon");
  tk.term().say(w->clientRow + 4, w->clientCol + 1, "Tasta citita:");
  for (;;) {
    int k = tk.inkey(0);
    tk.term().say(w->clientRow + 4, w->clientCol + 1,
                  "Tasta citita: " + std::to_string(k) + "    ");
    tk.term().setPos(w->clientRow + 4, w->clientCol + 22);
    if (k == key::F2) {
      tk.mesErr("Stoc insuficient", 0);
    } else if (k == 'x') {
      auto other = tk.newWindow("", 2, 2, 4, 20);
      tk.endWindow(other);  // never begun: ends the program
    } else if (k == key::Esc) {
      std::string answer = "N";
      if (tk.mesQry("Iesiti din program ? [D/N] : ", "DN", answer) && answer == "D") break;
    }
  }
  tk.endWindow(w);
  terminal.restore();
  std::printf("Program terminat.\n");
  return 0;
}
