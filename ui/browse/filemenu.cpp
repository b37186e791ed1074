// The table screen.
//
// Layer: ui. See filemenu.h.
#include "ui/browse/filemenu.h"

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

// Shift-F1 of both windows: the exit keys, the bar's keys, the browse's
// keys and the function keys.
void tableScreenHelp(Toolkit& tk, Window& bar, Window& browse) {
  struct TableScreenHelp;
  // The local struct is just a type that identifies this help's remembered page. The reference
  // goes to pMessages along with the pages.
  int& lastPage = lastHelpPage<TableScreenHelp>(tk);
  // Enter opens the pull-down of a command that has one, else accepts it.
  std::vector<PCmd>* items = menuBarItems(bar, menuBarChoice(bar).first);
  bool pullDown = items && !items->empty();
  auto menuKeys =
      tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::string("Taste de navigare si selectare in meniu"), Value::chr(col::HELP),
                    {"Right, Left - comanda dreapta, stinga",
                     pullDown ? "Enter      - meniu" : "Enter      - acceptare comanda"});
  std::vector<WindowRef> pages{tk.hlpExitKeys(bar), menuKeys, browseKeysPage(tk, browse),
                               tk.hlpFuncKeys(browse)};
  tk.pMessages(pages, lastPage);
}

}  // namespace

// Bar and browse take turns as the active window. A key that ends one is stuffed back into the
// keyboard so that the other reads it next, until an exit key or a false value breaks the loop.
Value fileMenu(Toolkit& tk, const WindowRef& browse, const WindowRef& bar, const WindowRef& back) {
  std::string doc = tk.getVar("H_DOCOPEL").isText() ? tk.getVar("H_DOCOPEL").str() : "";
  // The variable keeps its value when it is already "uimprim" or when either window carries the K
  // flag.
  if (doc != "uimprim" && !browse->has('K') && !bar->has('K'))
    tk.setVar("H_DOCOPEL", Value::chr("filemenu"));
  WindowRef previous = tk.activeWindow();
  if (previous) tk.deactWindow();
  if (back) tk.createWindow(back);
  if (!browse->has('^') && !browse->has('*')) browse->flags += '*';
  // Weak references keep the key handler from owning the windows it is registered on. If either is
  // gone when the key arrives, the help does nothing.
  std::weak_ptr<Window> weakBar = bar, weakBrowse = browse;
  Key help{key::ShiftF1, ui::text::kShiftF1Help, [weakBar, weakBrowse](Toolkit& t, const KeyCall&) {
             auto b = weakBar.lock();
             auto f = weakBrowse.lock();
             if (b && f) tableScreenHelp(t, *b, *f);
             return Value();
           }};
  tk.setFuncKey(bar.get(), help);
  tk.setFuncKey(browse.get(), help);
  tk.createWindow(bar);
  setInTableScreen(*browse, true, bar);
  tk.createWindow(browse);
  // True as soon as one column has a match function; the bar receives it together with the browse.
  bool filters = false;
  if (auto* cols = browseColumns(*browse))
    for (const auto& c : *cols) filters = filters || static_cast<bool>(c.match);
  Value result;
  // The bound stops a bar and browse that keep handing keys to each other from looping forever.
  for (int guard = 0; guard < 100000; ++guard) {
    if (tk.activeWindow()) tk.deactWindow();
    tk.actWindow(bar);
    // While the bar waits, the browse applies the moves it still has queued.
    result = runMenuBar(tk, *bar,
                        BarBrowse{browse, filters, [&browse] { return browseStable(*browse); },
                                  [&] { hfStabilize(tk, *browse, true); }});
    int last = bar->lastKey;
    // A logical false ends the screen even when the key is not an exit key of the bar.
    if (tk.isExitKey(bar.get(), last) || (result.isLogical() && !result.logical())) break;
    if (last) tk.term().stuff(last);  // the browse's key
    tk.deactWindow();
    tk.actWindow(browse);
    runFileWindow(tk, *browse);
    last = browse->lastKey;
    // A click in the browse's "x" zone closes the screen like Esc, whether or not the click is an
    // exit key.
    bool escButton =
        (last == key::LeftDown || last == key::LeftDouble) && tk.mZone(browse.get(), "x");
    // Enter is excluded even if the browse lists it as an exit key, because here it means
    // accepting the bar's command and must travel back to the bar.
    if ((last != key::Enter && tk.isExitKey(browse.get(), last)) || escButton) {
      // Esc and the close button answer false, so a caller that repeats on other values stops.
      // Other exit keys keep the bar's last value.
      if (escButton || last == key::Esc) result = Value::logical(false);
      break;
    }
    if (last && last != key::Enter) tk.term().stuff(last);  // back to the bar
    if (last == key::Enter) tk.term().stuff(key::Enter);
  }
  // The link to the bar is removed while both windows still exist, before they are destroyed.
  setInTableScreen(*browse, false);
  if (tk.activeWindow()) tk.deactWindow();
  tk.destroyWindow(browse);
  tk.destroyWindow(bar);
  if (back) tk.destroyWindow(back);
  if (previous) tk.actWindow(previous);
  return result;
}

}  // namespace qv::ui
