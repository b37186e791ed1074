// qv_ui_demo: a small program of windows and messages on the real terminal,
// driven by the end-to-end test under tmux.
//
// Layer: ui (test program). It draws the desktop and a framed, titled window
// with Romanian text, shows each key it reads as its code, and on:
//   F2      the error message "Stoc insuficient" waiting for a key,
//   Esc     the query "Iesiti din program ? [D/N] : " (D ends with level 0),
//   x       a misuse of the window stack (ends with level 2 and its text).
#include <cstdio>
#include <string>

#include "platform/term/keys.h"
#include "ui/demo/demo_terminal.h"

int main() {
  using namespace qv;
  auto screen = demo::openDemoTerminal("qVELTO - test ecran");
  if (!screen) return 3;
  ui::Toolkit& tk = screen->tk;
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
  screen->terminal.restore();
  std::printf("Program terminat.\n");
  return 0;
}
