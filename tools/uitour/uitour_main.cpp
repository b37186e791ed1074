// qvuitour <dir>: a main menu over the toolkit's own tools, on the real
// terminal. "Fisier" offers editing NOTA.TXT (memo editor, Ctrl-W saves) and
// viewing RAPORT.TXT (text viewer); "Iesire" ends. Used by e2e.sh under tmux.
#include <cstdio>
#include <string>

#include "platform/term/keys.h"
#include "platform/term/ncurses_backend.h"
#include "platform/term/terminal.h"
#include "ui/memo/memoedit.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/toolkit.h"
#include "ui/viewer/textview.h"

using namespace qv;
using namespace qv::ui;

namespace {

// Every row is active and in the one group, so rows differ only by palette name and colours. Both
// arguments are taken by value and moved in, which lets main pass the same array again and again.
ColourRow row(std::string name, std::array<std::string, 12> c) {
  ColourRow r;
  r.group = "VGA-COLOR";
  r.active = true;
  r.palette = std::move(name);
  r.colour = std::move(c);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  std::string why;
  term::NcursesOptions opt;
  auto backend = term::NcursesBackend::open(opt, &why);
  // Without a backend there is no terminal to draw on, so the reason goes to stderr in plain text.
  if (!backend) {
    std::fprintf(stderr, "qvuitour: %s\n", why.c_str());
    return 2;
  }
  term::Terminal term{std::move(backend)};
  Toolkit tk(term);
  std::array<std::string, 12> normal{"w/b",   "n/w",  "gr+/b", "w+/b", "n/g",    "b/b",
                                     "gr+/r", "bg/b", "w+/bg", "n/bg", "gr+/rb", "w+/r"};
  // The toolkit is handed the address of this table, so it stays a local of main for as long as
  // the menu runs. It is set before loadColors asks for colours.
  FixedColourTable colours({row("BACKGROUND", normal), row("MENU", normal), row("HELP", normal),
                            row("WARNING", normal), row("ERROR", normal), row("GET", normal),
                            row("FILE", normal), row("", normal)});
  tk.setColourTable(&colours);
  tk.loadColors(dir, "CULORI");
  installMenuPullDown(tk);

  std::vector<BCmd> cmds{
      newBCmd("Fisier", {newPCmd("Editare nota", {}, 'E'), newPCmd("Vizualizare raport", {}, 'V')}),
      newBCmd("Iesire", {newPCmd("Terminare program", {}, 'T')})};
  auto bar = newMenuBar(tk, "O-", 1, 0, tk.maxCol(), std::string("qVELTO - instrumente"),
                        Value::chr("MENU"), cmds);
  // Enter on the bar runs this callback, whose true is the value tested after popupWindow; a false
  // there ends the loop.
  tk.setExitKey(bar.get(),
                Key{key::Enter, "", [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  for (;;) {
    // The same bar is opened again after each tool closes, so nothing is rebuilt between rounds.
    Value v = tk.popupWindow(bar);
    if (!v.logical()) break;
    // Both numbers count from 1 in the order of cmds: 1,2 is "Vizualizare raport". Reordering the
    // entries means changing the tests below.
    auto [c, i] = menuBarChoice(*bar);
    if (c == 1 && i == 1) editFile(tk, dir + "/NOTA.TXT", "Nota", 200, 66);
    if (c == 1 && i == 2) viewFile(tk, dir + "/RAPORT.TXT", "Raport", 200, 66);
    if (c == 2) break;
  }
  // Gives the terminal back before the process ends.
  term.restore();
  return 0;
}
