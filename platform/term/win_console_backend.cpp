// The screen backend over the Windows console (see win_console_backend.h).
#include "platform/term/win_console_backend.h"

#include <windows.h>

#include <deque>
#include <vector>

#include "platform/term/console_input.h"
#include "platform/term/cp852.h"
#include "platform/term/stop_signals.h"

namespace qv::term {

// Shows the cells in the visible window of a Windows console and turns its input records into key
// and mouse events. open() saves the console's modes and cursor and checks the size before it
// switches the modes; restore() puts the saved state back once, and restored_ then stops further
// drawing. read() queues events in pending, because one record can give several, and waits in
// short slices to notice ending signals. It returns nothing when a stop or a resize is noted, and
// the caller fetches those through takeStop() and takeResize().
struct WinConsoleBackend::Impl {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  DWORD inMode = 0, outMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  MouseState mouse;
  std::deque<Event> pending;
};

namespace {

bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::unique_ptr<WinConsoleBackend> WinConsoleBackend::open(std::string* why) {
  std::unique_ptr<WinConsoleBackend> b(new WinConsoleBackend());
  b->impl_ = std::make_unique<Impl>();
  Impl& m = *b->impl_;
  m.in = ::GetStdHandle(STD_INPUT_HANDLE);
  m.out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // GetConsoleMode fails on a handle that is not a console, such as a redirected file or pipe, so
  // both input and output must pass.
  if (!::GetConsoleMode(m.in, &m.inMode) || !::GetConsoleMode(m.out, &m.outMode)) {
    fail(why, "programul trebuie pornit intr-o consola");
    // Keeps the destructor from writing back modes and a cursor that were not fully read.
    b->restored_ = true;
    return nullptr;
  }
  ::GetConsoleCursorInfo(m.out, &m.cursor);
  b->takeSize();
  if (b->rows_ < kMinRows || b->cols_ < kMinCols) {
    b->restore();
    fail(why, "consola trebuie sa aiba cel putin 80x25");
    return nullptr;
  }
  // Must be set before takeConsole(), which asks for mouse records only when mouse_ is true.
  b->mouse_ = ::GetSystemMetrics(SM_MOUSEPRESENT) != 0;
  b->takeConsole();
  catchStopSignals();
  return b;
}

WinConsoleBackend::~WinConsoleBackend() {
  restore();
}

// The visible window, not the scroll-back buffer behind it.
void WinConsoleBackend::takeSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(impl_->out, &info)) return;
  // The window's edges are inclusive, hence the + 1: Top 100 and Bottom 124 make 25 rows.
  rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
  cols_ = info.srWindow.Right - info.srWindow.Left + 1;
}

void WinConsoleBackend::present(const CellBuffer& cells, int curRow, int curCol, int shape) {
  if (restored_) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(impl_->out, &info);
  // The console counts from the start of its scroll-back buffer, the cells from the visible
  // window: with Top at 100, cell row 3 is written to buffer row 103.
  SHORT top = info.srWindow.Top, left = info.srWindow.Left;
  std::vector<CHAR_INFO> row;
  for (int r = 0; r < rows_ && r < cells.rows(); ++r) {
    Damage d = cells.damage(r);
    if (d.empty()) continue;
    // Cells and window can differ in width: with 100 columns of cells and 80 in the window, damage
    // from 70 to 99 is cut to 70 to 79.
    int last = std::min(d.last, std::min(cols_, cells.cols()) - 1);
    if (last < d.first) continue;
    row.assign(static_cast<std::size_t>(last - d.first + 1), CHAR_INFO{});
    for (int c = d.first; c <= last; ++c) {
      Cell cell = cells.at(r, c);
      CHAR_INFO& ci = row[static_cast<std::size_t>(c - d.first)];
      ci.Char.UnicodeChar = static_cast<WCHAR>(cp852::toUnicode(cell.ch));
      ci.Attributes = cell.attr;
    }
    COORD size{static_cast<SHORT>(row.size()), 1};
    SMALL_RECT to{static_cast<SHORT>(left + d.first), static_cast<SHORT>(top + r),
                  static_cast<SHORT>(left + last), static_cast<SHORT>(top + r)};
    ::WriteConsoleOutputW(impl_->out, row.data(), size, COORD{0, 0}, &to);
  }
  bool visible = shape != 0 && curRow >= 0 && curRow < rows_ && curCol >= 0 && curCol < cols_;
  // The size is the filled percentage of the character cell: shape 2 is a full block, other shapes
  // the lowest quarter.
  CONSOLE_CURSOR_INFO ci{shape == 2 ? 100u : 25u, visible ? TRUE : FALSE};
  ::SetConsoleCursorInfo(impl_->out, &ci);
  if (visible)
    ::SetConsoleCursorPosition(
        impl_->out, COORD{static_cast<SHORT>(left + curCol), static_cast<SHORT>(top + curRow)});
}

std::optional<Event> WinConsoleBackend::read(long timeoutMs) {
  long deadline = timeoutMs < 0 ? -1 : now() + timeoutMs;
  for (;;) {
    if (!impl_->pending.empty()) {
      Event e = impl_->pending.front();
      impl_->pending.pop_front();
      return e;
    }
    // Tested after the queue, so events already decoded are delivered before a resize is reported.
    if (restored_ || resized_) return std::nullopt;
    long left = deadline < 0 ? -1 : deadline - now();
    if (deadline >= 0 && left <= 0) return std::nullopt;
    // A short slice, so an ending signal is seen between two waits.
    DWORD slice = left < 0 || left > 100 ? 100 : static_cast<DWORD>(left);
    if (::WaitForSingleObject(impl_->in, slice) != WAIT_OBJECT_0) {
      // Kept in stop_ because takeStopSignal() hands a signal out once, and the caller asks for it
      // only after this read has returned.
      if (!stop_) stop_ = takeStopSignal();
      if (stop_) return std::nullopt;  // the program ends in order
      continue;
    }
    INPUT_RECORD rec{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(impl_->in, &rec, 1, &got) || got == 0) continue;
    if (rec.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      int rows = rows_, cols = cols_;
      takeSize();
      // The record can also come when only the scroll-back buffer changed; just a new window size
      // counts as a resize.
      if (rows != rows_ || cols != cols_) resized_ = true;
    } else if (rec.EventType == KEY_EVENT && rec.Event.KeyEvent.bKeyDown) {
      const KEY_EVENT_RECORD& k = rec.Event.KeyEvent;
      int code = consoleKeyCode(k.wVirtualKeyCode, k.dwControlKeyState,
                                static_cast<char32_t>(k.uChar.UnicodeChar));
      // A held key may arrive as one record with a repeat count, which becomes that many events; a
      // count of 0 is treated as 1, and code 0 queues nothing.
      for (WORD i = 0; code != 0 && i < std::max<WORD>(k.wRepeatCount, 1); ++i)
        impl_->pending.push_back(Event{code});
    } else if (rec.EventType == MOUSE_EVENT) {
      const MOUSE_EVENT_RECORD& mr = rec.Event.MouseEvent;
      CONSOLE_SCREEN_BUFFER_INFO info{};
      ::GetConsoleScreenBufferInfo(impl_->out, &info);
      int row = mr.dwMousePosition.Y - info.srWindow.Top;
      int col = mr.dwMousePosition.X - info.srWindow.Left;
      // The high half of dwButtonState is the signed wheel movement, so 0xFF88 becomes -120; the
      // low half, masked below, holds the buttons.
      int wheel = static_cast<SHORT>(HIWORD(mr.dwButtonState));
      for (int code :
           consoleMouseCodes(impl_->mouse, mr.dwButtonState & 0xFFFF, mr.dwEventFlags, wheel))
        impl_->pending.push_back(Event{code, row, col});
    }
  }
}

void WinConsoleBackend::flushInput() {
  impl_->pending.clear();
  ::FlushConsoleInputBuffer(impl_->in);
}

long WinConsoleBackend::now() const {
  return static_cast<long>(::GetTickCount64());
}

void WinConsoleBackend::sleep(long ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

void WinConsoleBackend::tone(int hz, int ticks) {
  if (restored_) return;
  // A tick is counted as 55 ms, so 18 ticks last 990 ms.
  DWORD ms = static_cast<DWORD>(ticks * 55L);
  // Beep accepts only 37 to 32767 Hz; other values get the system's default sound, which ignores
  // the length.
  if (hz >= 37 && hz <= 32767)
    ::Beep(static_cast<DWORD>(hz), ms);
  else
    ::MessageBeep(MB_OK);
}

bool WinConsoleBackend::takeResize() {
  bool r = resized_;
  resized_ = false;
  return r;
}

int WinConsoleBackend::takeStop() {
  // A signal that read() has already taken goes first; otherwise the source is asked directly, so
  // one that came while input kept arriving is seen too.
  int sig = stop_ ? stop_ : takeStopSignal();
  stop_ = 0;
  return sig;
}

// Keys as records (no line editing, no echo, Ctrl-C a key like the
// others), the mouse's records, no quick edit, no wrap at the last column.
void WinConsoleBackend::takeConsole() {
  // Giving the extended flag without the quick-edit one is what turns quick edit off; left on, the
  // console would use the mouse to select text.
  DWORD inMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  if (mouse_) inMode |= ENABLE_MOUSE_INPUT;
  ::SetConsoleMode(impl_->in, inMode);
  ::SetConsoleMode(impl_->out, impl_->outMode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
}

void WinConsoleBackend::giveConsole() {
  ::SetConsoleMode(impl_->in, impl_->inMode);
  ::SetConsoleMode(impl_->out, impl_->outMode);
  ::SetConsoleCursorInfo(impl_->out, &impl_->cursor);
}

void WinConsoleBackend::restore() {
  if (restored_ || !impl_) return;
  restored_ = true;
  giveConsole();
}

void WinConsoleBackend::suspend() {
  // restored_ stays false here, unlike in restore(), so that resume() can take the console again.
  if (!restored_) giveConsole();
}

void WinConsoleBackend::resume() {
  if (restored_) return;
  takeConsole();
  // The window may have changed size while the console was lent out, so it is measured again.
  takeSize();
  resized_ = true;  // everything is drawn again
}

}  // namespace qv::term
