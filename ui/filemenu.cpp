// The table screen.
//
// Layer: ui. See filemenu.h.
#include "ui/filemenu.h"

#include "platform/term/keys.h"
#include "ui/browse.h"
#include "ui/menu.h"

namespace qv::ui {

// Runs the bar and the browse in turn until one of them ends the screen, handing the key that left
// one over to the other. Returns the bar's last result, or false when the browse is left by Esc or
// its close button.
Value fileMenu(Toolkit& tk, const WindowRef& browse, const WindowRef& bar, const WindowRef& back) {
  std::string doc = tk.getVar("H_DOCOPEL").isText() ? tk.getVar("H_DOCOPEL").str() : "";
  if (doc != "uimprim" && !browse->has('K') && !bar->has('K'))
    tk.setVar("H_DOCOPEL", Value::chr("filemenu"));
  WindowRef previous = tk.activeWindow();
  if (previous) tk.deactWindow();
  if (back) tk.createWindow(back);
  // The flag is added to the caller's own window object and is not taken off again here.
  if (!browse->has('^') && !browse->has('*')) browse->flags += '*';
  tk.createWindow(bar);
  setInTableScreen(*browse, true);
  tk.createWindow(browse);
  bool filters = false;
  // One column with a match function is enough to tell the bar that filters exist.
  if (auto* cols = browseColumns(*browse))
    for (const auto& c : *cols) filters = filters || static_cast<bool>(c.match);
  Value result;
  for (int guard = 0; guard < 100000; ++guard) {
    if (tk.activeWindow()) tk.deactWindow();
    tk.actWindow(bar);
    result = runMenuBar(tk, *bar, BarBrowse{browse, filters, {}, {}});
    int last = bar->lastKey;
    if (tk.isExitKey(bar.get(), last) || (result.isLogical() && !result.logical())) break;
    if (last) tk.term().stuff(last);  // the browse's key
    tk.deactWindow();
    tk.actWindow(browse);
    runFileWindow(tk, *browse);
    last = browse->lastKey;
    bool escButton =
        (last == key::LeftDown || last == key::LeftDouble) && tk.mZone(browse.get(), "x");
    // Enter is kept out of the exit test because in the browse it means "back to the bar", where
    // it is stuffed again below.
    if ((last != key::Enter && tk.isExitKey(browse.get(), last)) || escButton) {
      if (escButton || last == key::Esc) result = Value::logical(false);
      break;
    }
    if (last && last != key::Enter) tk.term().stuff(last);  // back to the bar
    if (last == key::Enter) tk.term().stuff(key::Enter);
  }
  setInTableScreen(*browse, false);
  if (tk.activeWindow()) tk.deactWindow();
  tk.destroyWindow(browse);
  tk.destroyWindow(bar);
  if (back) tk.destroyWindow(back);
  if (previous) tk.actWindow(previous);
  return result;
}

}  // namespace qv::ui
