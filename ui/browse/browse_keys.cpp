// The keys of browse windows: what a key does to a running scan, the keys
// that only queue a move, the key action of the window's or the global
// table, the loop's next key, and the key help pages.
//
// Layer: ui. See browse_state.h.
#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "ui/browse/browse_state.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace browse_detail {
namespace {

// ---- Keys during a scan -------------------------------------------------------

// Whether key k, read during a scan, needs the scan's result no longer.
bool abortsScan(BrowseState& s, int k) {
  if (k == key::Home) return s.jump != -1;
  if (k == key::End) return s.jump != 1;
  if (k == key::PgDn || k == key::PgUp || k == key::ctrl('L')) return true;
  if (s.tk->isExitKey(s.win, k)) return true;
  if (s.inMenu && (k == key::Left || k == key::Right)) return true;
  if (wider(s) && (k == key::Left || k == key::Right || k == key::CtrlLeft || k == key::CtrlRight))
    return true;  // a pan
  FColumn* act = activeColumn(s);
  if (!s.filters || !act) return false;
  if (k == key::CtrlLeft || k == key::CtrlRight) return true;
  if ((k == key::CtrlY || k == key::Backspace) && !act->filter.empty()) return true;
  return appendable(s, k);
}

// What a key does to a scan. Returns false when the key is kept for later
// (a key read before the scan that neither queues nor interrupts, unless
// the scan lock is on).
bool keyDuringScan(BrowseState& s, int k, bool keepOthers) {
  if (k == key::MouseMove || k == key::LeftDown || k == key::LeftDouble || k == key::LeftUp)
    return !keepOthers;  // ignored
  if (k == key::ctrl('N')) {
    s.scanLock = !s.scanLock;
    return true;
  }
  if (s.scanLock) {  // only Esc interrupts; every other key beeps
    if (k == key::Esc) throw ScanAbort{k};
    s.tk->beepKey();
    return true;
  }
  if (k == key::Up || k == key::WheelForward) {
    --s.lines;
    return true;
  }
  if (k == key::Down || k == key::WheelBack) {
    ++s.lines;
    return true;
  }
  if (abortsScan(s, k)) throw ScanAbort{k};
  if (keepOthers) return false;
  s.tk->beepKey();
  return true;
}

}  // namespace

// Called for every record a scan tests.
void watchKeys(BrowseState& s) {
  if (!s.watch || ++s.scanned < kWatchAfter || s.scanned % kWatchEvery) return;
  if (int k = s.pendingKey) {
    s.pendingKey = 0;
    if (!keyDuringScan(s, k, true)) s.pendingKey = k;
  }
  auto e = s.tk->term().read(0);
  if (e) keyDuringScan(s, e->code, false);
}

bool queueKey(BrowseState& s, int k) {
  switch (k) {
    case key::Home:
      if (s.jump == -1) return false;
      queueJump(s, -1);
      return true;
    case key::End:
      if (s.jump == 1) return false;
      queueJump(s, 1);
      return true;
    case key::PgDn:
      ++s.pages;
      return true;
    case key::PgUp:
      --s.pages;
      return true;
    case key::Up:
    case key::WheelForward:
      --s.lines;
      return true;
    case key::Down:
    case key::WheelBack:
      ++s.lines;
      return true;
    case key::ctrl('L'):
      s.dirty = true;
      return true;
    case key::ctrl('N'):
      s.scanLock = !s.scanLock;
      return true;
    default:
      return false;
  }
}

}  // namespace browse_detail

using namespace browse_detail;

WindowRef browseKeysPage(Toolkit& tk, const Window& w) {
  auto s = stateOf(&w);
  std::vector<std::string> lines{"\x18, \x19       - linie  sus, jos",
                                 "Home, End  - prima, ultima linie", "PgUp, PgDn - pagina sus, jos",
                                 "Ctrl L     - rescriere ecran"};
  if (s && wider(*s)) lines.push_back("\x1B, \x1A       - coloane ascunse stinga, dreapta");
  if (s && s->filters)
    lines.insert(
        lines.end(),
        {"", "F1         - ajutor completare filtru", "Ctrl \x1A     - coloana dreapta",
         "Ctrl \x1B     - coloana stinga", "caracter   - adaugare caracter la filtru",
         "BackSpace  - stergere ult. caracter din filtru", "Ctrl Y     - stergere filtru",
         "Ctrl T     - insumare coloana selectata", "Alt T      - continut coloana selectata"});
  auto keys = tk.newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::string(text::kBrowseKeysTitle), Value::chr(col::HELP), lines);
  tk.setFuncKey(keys.get(), Key{key::ShiftF1, "", nullptr});
  return keys;
}

void browseKeyHelp(Toolkit& tk, Window& w) {
  struct BrowseHelp;
  int& lastPage = lastHelpPage<BrowseHelp>(tk);
  std::vector<WindowRef> pages{tk.hlpExitKeys(w), browseKeysPage(tk, w), tk.hlpFuncKeys(w)};
  tk.pMessages(pages, lastPage);
}

}  // namespace qv::ui
