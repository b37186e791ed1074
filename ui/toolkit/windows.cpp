// The window life cycle: define, draw, activate, run, deactivate, destroy,
// the begin/end stack, pop-ups and the desktop.
//
// Layer: ui. States: 1 defined -> 3 drawn -> 2 active -> 3 -> 1. Every
// transition checks its state and ends the program (exit level 2) on misuse.
// Invariants: at most one window is active; the area under a drawn window
// is kept with the rectangle it was saved from and put back from there.
#include <algorithm>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// Builds the record only: nothing is drawn and the state stays Defined until createWindow(). Each
// window starts with an Esc exit key, a Shift-F1 help key and the default frame, which the caller
// may replace before drawing, as newScreen() does by clearing `frame`.
WindowRef Toolkit::newWindow(std::string flags, int top, int left, int bottom, int right,
                             std::optional<std::string> title, Value palette, Value kind12,
                             Value kind13, RunHook run) {
  auto w = std::make_shared<Window>();
  w->flags = std::move(flags);
  w->top = top;
  w->left = left;
  w->bottom = bottom;
  w->right = right;
  w->title = std::move(title);
  // The flags are tried in the order H, W, E, so "WE" takes the warning palette. With none of them
  // the palette stays empty and paintWindow() resolves it through paletteNumber().
  if (palette.isNil()) {
    if (w->has('H'))
      palette = Value::chr(col::HELP);
    else if (w->has('W'))
      palette = Value::chr(col::WARNING);
    else if (w->has('E'))
      palette = Value::chr("ERROR");
  }
  w->palette = std::move(palette);
  w->kindData = std::move(kind12);
  w->kindInOut = std::move(kind13);
  w->run = std::move(run);
  w->exitKeys.push_back(Key{key::Esc, text::kEscAbandon,
                            [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  w->funcKeys.push_back(Key{key::ShiftF1, text::kShiftF1Help, [](Toolkit& tk, const KeyCall& c) {
                              if (c.window) tk.showKeyHelp(*c.window);
                              return Value();
                            }});
  w->frame = [](Toolkit& tk, Window& win, std::string_view frame, std::string_view tees,
                std::string_view) { tk.drawDefaultFrame(win, frame, tees); };
  return w;
}

// With a title the text sits on row top + 1 and the rule on top + 2, so the tees that join rule
// and sides go on top + 2. For a window at top 5 that is row 7.
void Toolkit::drawDefaultFrame(Window& w, std::string_view frame, std::string_view tees) {
  term_.box(w.top, w.left, w.bottom, w.right, frame);
  if (w.title && !w.has('s') && tees.size() >= 4) {
    term_.sayAttr(w.top + 2, w.left, tees.substr(3, 1), term_.attr());
    term_.sayAttr(w.top + 2, w.right, tees.substr(1, 1), term_.attr());
  }
  // The mark fills columns right - 3 to right - 1 and leaves the corner itself intact.
  if (mExit(w)) term_.sayAttr(w.top, w.right - 3, " X ", term_.attr());
}

// The window is fitted before it is painted, because painting saves the area under the rectangle
// it has then. Appending to drawn_ keeps that list in drawing order, which keepAbove() relies on.
void Toolkit::createWindow(const WindowRef& wp) {
  if (wp->state != WindowState::Defined) fatal(2, text::kAlreadyCreated);
  fitToScreen(*wp);
  paintWindow(*wp);
  wp->state = WindowState::Drawn;
  drawn_.push_back(wp);
}

// Draws without changing w.state, which is left to the caller. Device, cursor shape, palette and
// colour slot are noted first and put back at the end, so the hooks may change them freely.
void Toolkit::paintWindow(Window& w) {
  Device prevDevice = setDevice(Device::Screen);
  term_.beginUpdate();
  int shape = term_.setShape(0);
  int curRow = term_.row(), curCol = term_.col();
  // deactWindow() with pop makes this window current again.
  w.parent = current_;
  w.lastKey = 0;
  w.funcKeysAllowed.reset();
  w.restoreDevice.reset();

  // A number is forced into 1..palette count: with 7 palettes, 0 gives 1 and 99 gives 7. The inner
  // max keeps the upper bound at 1 when no palettes are loaded, since clamp needs low <= high.
  w.paletteNo = w.palette.isNum() ? std::clamp(static_cast<int>(w.palette.num()), 1,
                                               std::max(1, static_cast<int>(palettes_.size())))
                                  : paletteNumber(w.palette);
  int prevPalette = setPalette(w.paletteNo);
  int prevSlot = setColor(2);

  // The layout hook may move or resize the window, so it has to run before the place is compared
  // and before the image is saved.
  if (w.layout) w.layout(*this, w);
  if (w.place() != w.given) w.home = w.place(), w.homeMaxRow = maxRow(), w.homeMaxCol = maxCol();
  w.given = w.place();

  w.imageTop = w.top;
  w.imageLeft = w.left;
  w.imageBottom = w.bottom;
  w.imageRight = w.right;
  // With 'O' one more column and row are saved for the margin, but only if a column is free on the
  // right. Rows 5-12 with right 40 save up to row 13, column 41; with right 79 on an 80-column
  // screen just the window is saved.
  if (w.has('O') && w.right <= maxCol() - 1) {
    w.imageBottom = std::min(w.bottom + 1, maxRow());
    w.imageRight = w.right + 1;
  }
  // Must come before the first clear or frame below, or the window's own drawing would be saved as
  // its background.
  w.image = term_.save(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight);

  if (!w.has('s')) {
    term_.clear(w.top, w.left, w.bottom, w.right);
    term_.setPos(w.top, w.left);
  }
  if (w.framed()) {
    setColor(kBorder);
    w.frame(*this, w, frames::kSingle, boxSD() ? frames::kTeesSD : frames::kTees, frames::kTees);
  }
  int originRow = w.framed() ? w.top + 1 : w.top;
  int originCol = w.framed() ? w.left + 1 : w.left;
  int lastCol = w.framed() ? w.right - 1 : w.right;
  // The title is cut to the inner width and centred on a full-width bar. For columns 10-40 with a
  // frame the width is 29, so "Stoc" gets a pad of (29 - 4) / 2 = 12 and starts at column 23.
  if (w.title) {
    int width = lastCol - originCol + 1;
    std::string t = w.title->substr(0, static_cast<std::size_t>(std::max(width, 0)));
    int pad = (width - static_cast<int>(t.size())) / 2;
    std::string bar(static_cast<std::size_t>(std::max(width, 0)), ' ');
    bar.replace(static_cast<std::size_t>(pad), t.size(), t);
    setColor(kTitle);
    term_.sayAttr(originRow, originCol, bar, term_.attr());
    // The title takes one row and, with a frame, the rule takes another. A framed, titled window
    // at top 5 therefore has its client area from row 8, an unframed one from row 6.
    ++originRow;
    if (w.framed()) {
      setColor(kBorder);
      term_.sayAttr(originRow, originCol,
                    std::string(static_cast<std::size_t>(std::max(width, 0)), frames::kHorizontal),
                    term_.attr());
      ++originRow;
    }
  }
  setColor(w.colourSlot);
  w.clientRow = originRow;
  w.clientCol = originCol;
  // Until a deactivation records a real cursor, the first activation with a visible cursor puts it
  // at the client origin.
  w.savedRow = originRow;
  w.savedCol = originCol;
  term_.setPos(originRow, originCol);

  if (w.postDraw) w.postDraw(*this, w);
  setPalette(prevPalette);
  setColor(prevSlot);
  term_.setShape(shape);
  // The old position matters only if the cursor was visible; otherwise it stays where the drawing
  // left it.
  if (shape != 0) term_.setPos(curRow, curCol);
  setDevice(prevDevice);
  term_.endUpdate();
}

// Chooses what the bottom row shows, first match winning: the mouse button bar, the row image
// saved at the last deactivation, then the help text. With none of these the row is left alone.
void Toolkit::bottomOnActivate(Window& w) {
  if (mPresent() && w.zones) {
    for (const auto& z : *w.zones)
      if (z.active && isBottomButton(z, maxRow())) {
        pMessMZone(*w.zones, &w);
        return;
      }
  }
  if (auto* saved = std::get_if<SavedRow>(&w.bottomLine)) {
    term_.restore(maxRow(), 0, maxRow(), maxCol(), saved->image);
  } else if (auto* help = std::get_if<std::string>(&w.bottomLine)) {
    mesHlp(*help);
  }
}

// Needs a drawn window while no other is active, so the caller deactivates the previous one first.
// The desktop flag is tested before the state, so a drawn desktop is refused too.
void Toolkit::actWindow(const WindowRef& wp) {
  Window& w = *wp;
  if (w.has('s')) fatal(2, text::kDesktop);
  if (w.state != WindowState::Drawn) fatal(2, text::kCannotActivate);
  if (active_) fatal(2, text::kAlreadyActive);
  term_.beginUpdate();
  active_ = wp;
  current_ = wp;
  w.state = WindowState::Active;
  Device prevDevice = setDevice(Device::Screen);
  setPalette(w.paletteNo);
  setColor(w.colourSlot);
  // Flag '-' leaves the frame as painted. Redrawing the frame could cut through windows drawn
  // later over this one, hence keepAbove().
  if (w.framed() && !w.has('-')) {
    int slot = setColor(kActBorder);
    keepAbove(w, [&] { w.frame(*this, w, frames::kSingle, frames::kTees, frames::kTees); });
    setColor(slot);
  }
  bottomOnActivate(w);
  if (w.onActivate) w.onActivate(*this, w);
  term_.setShape(w.cursorShape);
  // Shape 2 switches insert mode on and shape 1 switches it off; other shapes leave the mode as it
  // is.
  if (w.cursorShape == 2) term_.setInsertMode(true);
  if (w.cursorShape == 1) term_.setInsertMode(false);
  if (w.cursorShape != 0 && w.savedRow && w.savedCol) term_.setPos(*w.savedRow, *w.savedCol);
  term_.endUpdate();
  if (w.has('W')) beepWar();
  if (w.has('E')) beepErr();
  // The first activation after painting keeps the old device for the final pop and stays on the
  // screen device. A later activation finds it already set and goes back to the device in use just
  // before.
  if (!w.restoreDevice)
    w.restoreDevice = prevDevice;
  else
    setDevice(prevDevice);
}

Value Toolkit::runWindow() {
  Window& w = requireActive();
  if (!w.run) return Value();
  return w.run(*this, w);
}

// Returns null when nothing is active, so begWindow() and execWindow() can call it without asking
// first. Without pop the window remains current_ and can be activated again.
WindowRef Toolkit::deactWindow(bool pop, bool keepBottom) {
  if (!active_) return nullptr;
  WindowRef wp = active_;
  Window& w = *wp;
  if (w.has('s')) fatal(2, text::kDesktop);
  term_.beginUpdate();
  Device prevDevice = setDevice(Device::Screen);
  // The hook runs before colour, shape and cursor are recorded, so what it leaves behind is what
  // the next activation restores.
  if (w.onDeactivate) w.onDeactivate(*this, w);
  w.colourSlot = colourSlot_;
  w.cursorShape = term_.shape();
  w.savedRow = term_.row();
  w.savedCol = term_.col();
  if (w.framed() && !w.has('-')) {
    setColor(kBorder);
    keepAbove(w, [&] {
      w.frame(*this, w, frames::kSingle, boxSD() ? frames::kTeesSD : frames::kTees, frames::kTees);
    });
    setColor(w.colourSlot);
  }
  // Saved before the wait text goes over the same row; bottomOnActivate() puts it back.
  w.bottomLine = SavedRow{term_.save(maxRow(), 0, maxRow(), maxCol())};
  if (!keepBottom) {
    Value wait = getVar("H_MESWAIT");
    mesHlp(wait.isText() ? wait.str() : std::string(text::kWait));
  }
  w.state = WindowState::Drawn;
  active_.reset();
  if (pop) {
    if (w.restoreDevice) prevDevice = *w.restoreDevice;
    w.restoreDevice.reset();
    current_ = w.parent;
  }
  term_.setShape(0);
  setDevice(prevDevice);
  term_.endUpdate();
  return wp;
}

// A null argument means the current window. An active window must be deactivated first.
// Overlapping windows have to go in reverse order of drawing, because each image holds what lay
// beneath at drawing time and would overwrite a window drawn later.
void Toolkit::destroyWindow(WindowRef wp) {
  if (!wp) wp = current_.lock();
  if (!wp || wp->state != WindowState::Drawn) fatal(2, text::kCannotDestroy);
  Window& w = *wp;
  w.state = WindowState::Defined;
  // Entries whose window no longer exists are dropped in the same pass.
  std::erase_if(drawn_, [&w](const std::weak_ptr<Window>& d) {
    auto p = d.lock();
    return !p || p.get() == &w;
  });
  // The hook still finds the window on the screen and its image in place; the background returns
  // after it.
  if (w.onDestroy) w.onDestroy(*this, w);
  term_.restore(w.imageTop, w.imageLeft, w.imageBottom, w.imageRight, w.image);
  w.savedRow.reset();
  w.savedCol.reset();
  w.bottomLine = std::monostate{};
  w.image.clear();
  w.restoreDevice.reset();
}

std::vector<WindowRef> Toolkit::drawnWindows() const {
  std::vector<WindowRef> out;
  for (const auto& d : drawn_)
    if (auto p = d.lock(); p && p->state != WindowState::Defined) out.push_back(p);
  return out;
}

// Saves the later-drawn windows that overlap w, lets draw() paint over them, then puts them back.
// If w is not in the list, nothing counts as above it.
void Toolkit::keepAbove(const Window& w, const std::function<void()>& draw) {
  // The windows drawn after w that overlap it, as they look now.
  struct Face {
    int top, left, bottom, right;
    std::string image;
  };
  std::vector<Face> faces;
  bool above = false;
  for (const WindowRef& d : drawnWindows()) {
    if (d.get() == &w) {
      above = true;
      continue;
    }
    if (!above || d->has('s')) continue;
    // Edges are inclusive: a window ending on row 12 overlaps one starting on row 12, but not one
    // starting on row 13.
    if (d->bottom < w.top || d->top > w.bottom || d->right < w.left || d->left > w.right) continue;
    faces.push_back(
        {d->top, d->left, d->bottom, d->right, term_.save(d->top, d->left, d->bottom, d->right)});
  }
  draw();
  for (const Face& f : faces) term_.restore(f.top, f.left, f.bottom, f.right, f.image);
}

Value Toolkit::popupWindow(const WindowRef& w, const WindowRef& back) {
  WindowScope scope(*this, w, back);
  Value v = runWindow();
  // Ending here lets a misuse found by endWindow() surface from this call. The scope's destructor
  // does the work only if the run throws.
  scope.end();
  return v;
}

// Runs a window that is already drawn and leaves it drawn; popupWindow() also creates and destroys
// it.
Value Toolkit::execWindow(const WindowRef& w) {
  WindowRef prev = deactWindow();
  actWindow(w);
  Value v = runWindow();
  deactWindow(true);
  if (prev) actWindow(prev);
  return v;
}

void Toolkit::begWindow(const WindowRef& w, const WindowRef& back) {
  WindowRef prev = deactWindow();
  stack_.push_back({w, back, prev});
  // `back` is drawn first so that it lies under w. Without w nothing becomes active.
  if (back) createWindow(back);
  if (w) {
    createWindow(w);
    actWindow(w);
  }
}

// Pairs must close in reverse order of opening, with the same two windows. The state tests below
// let a run have deactivated or destroyed them already.
void Toolkit::endWindow(const WindowRef& w, const WindowRef& back) {
  if (stack_.empty() || stack_.back().w != w || stack_.back().back != back)
    fatal(2, text::kBadSequence);
  StackEntry e = stack_.back();
  stack_.pop_back();
  if (w) {
    if (active_ == w) deactWindow(true);
    if (w->state == WindowState::Drawn) destroyWindow(w);
  }
  if (back && back->state == WindowState::Drawn) destroyWindow(back);
  // The window active before begWindow() returns only if it is still drawn and no other has become
  // active.
  if (e.previous && !active_ && e.previous->state == WindowState::Drawn) actWindow(e.previous);
}

WindowScope::WindowScope(Toolkit& tk, WindowRef w, WindowRef back)
    : tk_(tk), w_(std::move(w)), back_(std::move(back)) {
  tk_.begWindow(w_, back_);
}

WindowScope::~WindowScope() {
  if (!open_) return;
  // Unwinding: an inner window may still be active; end ours all the same.
  if (tk_.activeWindow() && tk_.activeWindow() != w_) tk_.deactWindow(true, true);
  end();
}

void WindowScope::end() {
  if (!open_) return;
  // Cleared before the call, so an exception from endWindow() does not make the destructor end the
  // pair a second time.
  open_ = false;
  tk_.endWindow(w_, back_);
}

// A desktop: flag 's' bars it from activation and skips the clearing, so postDraw does the
// filling. By default it covers rows 1 to maxRow() - 1, leaving row 0 for the header and the last
// row for messages.
WindowRef Toolkit::newScreen(std::string flags, std::optional<int> top, std::optional<int> bottom,
                             std::string header, Value palette, char fill) {
  if (flags.find('s') == std::string::npos) flags += 's';
  auto w = newWindow(std::move(flags), top.value_or(1), 0, bottom.value_or(maxRow() - 1), maxCol(),
                     std::nullopt, std::move(palette),
                     Value::array({Value::chr(std::string(1, fill)), Value::chr(header)}));
  w->frame = nullptr;
  w->postDraw = [fill, header](Toolkit& tk, Window& win) {
    auto& t = tk.term();
    tk.setColor(kNormal);
    for (int r = win.top; r <= win.bottom; ++r)
      t.sayAttr(r, win.left, std::string(static_cast<std::size_t>(win.right - win.left + 1), fill),
                t.attr());
    if (!header.empty()) {
      // Header columns 20-59 lie outside the default rectangle, so the window's own image misses
      // them; what was there is kept in kindState. The header is cut to those 40 columns and
      // centred: "QVELTO" starts at 20 + 17 = 37.
      win.kindState = Value::array({Value::chr(t.save(0, 20, 0, 59))});
      std::string h = header.substr(0, 40);
      tk.setColor(kTitle);
      t.sayAttr(0, 20 + (40 - static_cast<int>(h.size())) / 2, h, t.attr());
    }
  };
  return w;
}

}  // namespace qv::ui
