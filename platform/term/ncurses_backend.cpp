// The real-terminal backend over ncursesw (see ncurses_backend.h).
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/term/ncurses_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <ncursesw/curses.h>
#include <clocale>
#include <cstring>
#include <map>

#include "platform/term/cp852.h"
#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"

namespace qv::term {
namespace {

constexpr long kEscDelayMs = 40;
// Mouse reporting: any-motion tracking with SGR coordinates.
constexpr char kMouseOn[] = "\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l";

// What a signal handler needs to give the terminal back: plain data only.
struct SavedTerminal {
  bool active = false;
  int outFd = 1, inFd = 0;
  struct termios mode;
  char reset[128];
  std::size_t resetLen = 0;
} g_saved;

// Set by SIGWINCH; the read loop resizes between two polls.
volatile sig_atomic_t g_winch = 0;
void onWinch(int) {
  g_winch = 1;
}

// Set by SIGTERM, SIGHUP and SIGINT: the handler only notes the signal;
// the read loop hands it to the program, which ends in order (terminal
// given back, log record, locks released).
volatile sig_atomic_t g_stop = 0;

// A second ending signal while the first is still not taken (the program
// is busy away from its key reads): the terminal is given back here, with
// async-signal-safe calls only, and the signal ends the process.
void restoreFromSignal(int sig) {
  if (g_saved.active) {
    ssize_t n = ::write(g_saved.outFd, g_saved.reset, g_saved.resetLen);
    (void)n;
    ::tcsetattr(g_saved.inFd, TCSAFLUSH, &g_saved.mode);
    g_saved.active = false;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onStop(int sig) {
  if (g_stop) restoreFromSignal(sig);
  g_stop = sig;
}

// PC colour index to curses colour.
constexpr short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

struct NcursesBackend::Impl {
  SCREEN* screen = nullptr;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  std::map<int, short> pairs;
  short nextPair = 1;
  bool colours = false;
  bool bright16 = false;
};

std::unique_ptr<NcursesBackend> NcursesBackend::open(const NcursesOptions& opt, std::string* why) {
  auto fail = [&](const char* text) -> std::unique_ptr<NcursesBackend> {
    if (why) *why = text;
    return nullptr;
  };
  std::unique_ptr<NcursesBackend> b(new NcursesBackend());
  b->impl_ = std::make_unique<Impl>();
  if (!b->charset_.open(opt.charset)) return fail("set de caractere necunoscut");
  // Wide output needs a UTF-8 locale for a UTF-8 terminal.
  std::setlocale(LC_CTYPE, "");
  if (b->charset_.isUtf8() && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string term = opt.termName;
  if (term.empty()) {
    const char* t = std::getenv("TERM");
    term = t ? t : "";
  }
  if (term.empty()) return fail("TERM nu este definit");
  b->inFd_ = opt.inFd;
  b->impl_->out = opt.out ? opt.out : stdout;
  b->impl_->in = fdopen(dup(opt.inFd), "r");
  if (!b->impl_->in) return fail("intrarea terminalului nu poate fi deschisa");
  if (opt.signals && isatty(opt.inFd)) {
    ::tcgetattr(opt.inFd, &g_saved.mode);
  }
  b->impl_->screen = newterm(term.c_str(), b->impl_->out, b->impl_->in);
  if (!b->impl_->screen) {
    fclose(b->impl_->in);
    b->impl_->in = nullptr;
    return fail("terminal necunoscut");
  }
  set_term(b->impl_->screen);
  if (opt.rows > 0 && opt.cols > 0) resizeterm(opt.rows, opt.cols);
  b->rows_ = LINES;
  b->cols_ = COLS;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    b->impl_->colours = true;
    b->impl_->bright16 = COLORS >= 16;
  }
  if (isatty(opt.inFd)) {
    // No signal keys, no flow control, no literal-next: every key reaches us.
    struct termios t;
    if (::tcgetattr(opt.inFd, &t) == 0) {
      t.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN | ICANON | ECHO));
      t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR));
      ::tcsetattr(opt.inFd, TCSANOW, &t);
      def_prog_mode();
    }
  }
  b->decoder_ = KeyDecoder(
      term.rfind("linux", 0) == 0 ? KeyDecoder::Flavour::LinuxConsole : KeyDecoder::Flavour::Xterm,
      &b->charset_);
  b->learnSequences();
  bool console = term.rfind("linux", 0) == 0;
  b->mouse_ = opt.mouse && !console;
  if (opt.mouse && console) {
    // The console's mouse comes from gpm, which ncurses reaches itself:
    // input is then read through ncurses, its bytes still decoded here.
    mouseinterval(0);  // presses and releases as they come; we time clicks
    mmask_t got = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    b->gpm_ = got != 0 && has_mouse();
    if (b->gpm_) {
      keypad(stdscr, FALSE);
      b->mouse_ = true;
    } else {
      mousemask(0, nullptr);
    }
  }
  if (b->mouse_ && !b->gpm_) {
    std::fflush(b->impl_->out);
    std::fputs(kMouseOn, b->impl_->out);
    std::fflush(b->impl_->out);
  }
  if (b->rows_ < kMinRows || b->cols_ < kMinCols) {
    b->restore();
    return fail("terminalul trebuie sa aiba cel putin 80x25");
  }
  if (opt.signals) {
    g_saved.outFd = fileno(b->impl_->out);
    g_saved.inFd = opt.inFd;
    std::string reset = b->mouse_ && !b->gpm_ ? kMouseOff : "";
    const char* rmcup = tigetstr(const_cast<char*>("rmcup"));
    if (rmcup && rmcup != reinterpret_cast<char*>(-1)) reset += rmcup;
    reset += "\033[0m\033[?25h\r\n";
    g_saved.resetLen = std::min(reset.size(), sizeof g_saved.reset);
    std::memcpy(g_saved.reset, reset.data(), g_saved.resetLen);
    g_saved.active = isatty(opt.inFd);
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;  // no restart: the poll returns and the loop reports it
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &stop, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onWinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the poll returns and the loop resizes
    ::sigaction(SIGWINCH, &sa, nullptr);
  }
  b->termRows_ = b->rows_;
  b->termCols_ = b->cols_;
  clearok(stdscr, TRUE);
  return b;
}

NcursesBackend::~NcursesBackend() {
  restore();
  if (impl_ && impl_->screen) delscreen(impl_->screen);
  if (impl_ && impl_->in) fclose(impl_->in);
}

void NcursesBackend::learnSequences() {
  auto learn = [&](const char* cap, int code) {
    const char* s = tigetstr(const_cast<char*>(cap));
    if (!s || s == reinterpret_cast<const char*>(-1) || s[0] != '\033' || !s[1]) return;
    decoder_.addSequence(s, code);
  };
  bool linux = false;
  if (const char* t = termname()) linux = std::strncmp(t, "linux", 5) == 0;
  for (int n = 1; n <= 12; ++n) learn(("kf" + std::to_string(n)).c_str(), key::fkey(n));
  if (linux) {
    // The console's default keymap: Shift-F1..F10 are F11..F20.
    for (int n = 1; n <= 10; ++n) learn(("kf" + std::to_string(n + 10)).c_str(), key::shiftF(n));
  } else {
    for (int n = 1; n <= 10; ++n) learn(("kf" + std::to_string(n + 12)).c_str(), key::shiftF(n));
    for (int n = 1; n <= 10; ++n) learn(("kf" + std::to_string(n + 24)).c_str(), key::ctrlF(n));
  }
  learn("kLFT5", key::CtrlLeft);
  learn("kRIT5", key::CtrlRight);
  learn("kUP5", key::CtrlUp);
  learn("kDN5", key::CtrlDown);
  learn("kHOM5", key::CtrlHome);
  learn("kEND5", key::CtrlEnd);
  learn("kPRV5", key::CtrlPgUp);
  learn("kNXT5", key::CtrlPgDn);
  learn("kLFT3", key::AltLeft);
  learn("kRIT3", key::AltRight);
  learn("kUP3", key::AltUp);
  learn("kDN3", key::AltDown);
  learn("kIC5", key::CtrlIns);
  learn("kDC5", key::CtrlDel);
  learn("kIC3", key::AltIns);
  learn("kcbt", key::ShiftTab);
  learn("kcuu1", key::Up);
  learn("kcud1", key::Down);
  learn("kcub1", key::Left);
  learn("kcuf1", key::Right);
  learn("khome", key::Home);
  learn("kend", key::End);
  learn("kich1", key::Ins);
  learn("kdch1", key::Del);
  learn("kpp", key::PgUp);
  learn("knp", key::PgDn);
}

short NcursesBackend::pairOf(int fg, int bg) {
  int id = fg * 16 + bg;
  auto it = impl_->pairs.find(id);
  if (it != impl_->pairs.end()) return it->second;
  if (impl_->nextPair >= COLOR_PAIRS) return 0;
  short p = impl_->nextPair++;
  init_pair(p, static_cast<short>(fg), static_cast<short>(bg));
  impl_->pairs[id] = p;
  return p;
}

void NcursesBackend::present(const CellBuffer& cells, int curRow, int curCol, int shape) {
  if (restored_ || suspended_) return;  // lent: drawn whole after resume()
  if (termRows_ < kMinRows || termCols_ < kMinCols) {
    // Too small for the screen: one clear line until the terminal grows.
    werase(stdscr);
    std::string line = tooSmallLine(termRows_, termCols_);
    line.resize(std::min(line.size(), static_cast<std::size_t>(std::max(termCols_, 0))));
    mvwaddstr(stdscr, 0, 0, line.c_str());
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  int rows = std::min(rows_, termRows_), cols = std::min(cols_, termCols_);
  for (int r = 0; r < rows && r < cells.rows(); ++r) {
    Damage d = cells.damage(r);
    if (d.empty()) continue;
    for (int c = d.first; c <= d.last && c < cols; ++c) {
      Cell cell = cells.at(r, c);
      int fg = cell.attr & 0x0F, bg = cell.attr >> 4;
      attr_t a = A_NORMAL;
      short pair = 0;
      if (impl_->colours) {
        int cf = kCurses[fg & 7], cb = kCurses[bg & 7];
        if (fg & 8) {
          if (impl_->bright16)
            cf += 8;
          else
            a |= A_BOLD;
        }
        if (bg & 8) {
          if (impl_->bright16)
            cb += 8;
          else
            a |= A_BLINK;
        }
        pair = pairOf(cf, cb);
      } else if (bg != 0) {
        a |= A_REVERSE;
      }
      cchar_t cc;
      if (charset_.isUtf8()) {
        wchar_t w[2] = {static_cast<wchar_t>(cp852::toUnicode(cell.ch)), 0};
        setcchar(&cc, w, a, pair, nullptr);
        mvwadd_wch(stdscr, r, c, &cc);
      } else {
        const std::string& enc = charset_.encode(cell.ch);
        mvwaddch(stdscr, r, c,
                 static_cast<chtype>(static_cast<unsigned char>(enc[0])) | a | COLOR_PAIR(pair));
      }
    }
  }
  bool visible = curRow < rows && curCol < cols;
  curs_set(shape == 0 || !visible ? 0 : shape == 2 ? 2 : 1);
  if (visible) wmove(stdscr, curRow, curCol);
  wnoutrefresh(stdscr);
  doupdate();
}

long NcursesBackend::now() const {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void NcursesBackend::sleep(long ms) {
  if (ms <= 0) return;
  struct timespec ts {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void NcursesBackend::onResize(int rows, int cols) {
  if (restored_ || rows <= 0 || cols <= 0) return;
  set_term(impl_->screen);
  resizeterm(rows, cols);
  termRows_ = rows;
  termCols_ = cols;
  // The screen follows a terminal of at least 80x25; a smaller one keeps
  // the last size and shows one line until it grows again.
  if (rows >= kMinRows && cols >= kMinCols) {
    rows_ = rows;
    cols_ = cols;
  }
  werase(stdscr);  // everything is drawn anew
  clearok(curscr, TRUE);
  resized_ = true;
}

bool NcursesBackend::takeResize() {
  bool r = resized_;
  resized_ = false;
  return r;
}

void NcursesBackend::checkWinch() {
  if (!g_winch) return;
  g_winch = 0;
  struct winsize ws {};
  int fd = fileno(impl_->out);
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    onResize(ws.ws_row, ws.ws_col);
}

std::vector<Event> NcursesBackend::gpmEvents(unsigned long bstate, int row, int col) {
  std::vector<Event> out;
  auto add = [&](int code) { out.push_back(Event{code, row, col}); };
  auto has = [&](mmask_t m) { return (bstate & m) != 0; };
  if (has(BUTTON1_PRESSED)) add(key::LeftDown);
  if (has(BUTTON1_RELEASED)) add(key::LeftUp);
  if (has(BUTTON1_CLICKED)) {
    add(key::LeftDown);
    add(key::LeftUp);
  }
  if (has(BUTTON1_DOUBLE_CLICKED)) add(key::LeftDouble);
  if (has(BUTTON3_PRESSED)) add(key::RightDown);
  if (has(BUTTON3_RELEASED)) add(key::RightUp);
  if (has(BUTTON3_CLICKED)) {
    add(key::RightDown);
    add(key::RightUp);
  }
  if (has(BUTTON3_DOUBLE_CLICKED)) add(key::RightDouble);
  if (has(BUTTON4_PRESSED)) add(key::WheelForward);
#ifdef BUTTON5_PRESSED
  if (has(BUTTON5_PRESSED)) add(key::WheelBack);
#endif
  if (out.empty() && has(REPORT_MOUSE_POSITION)) add(key::MouseMove);
  return out;
}

// The console with gpm: ncurses waits on the keyboard and the mouse at once.
std::optional<Event> NcursesBackend::readCurses(long deadline) {
  for (;;) {
    if (!pendingMouse_.empty()) {
      Event e = pendingMouse_.front();
      pendingMouse_.erase(pendingMouse_.begin());
      return e;
    }
    if (auto e = decoder_.pop(false)) return e;
    checkWinch();
    if (resized_) return std::nullopt;
    long wait = deadline < 0 ? -1 : std::max(0L, deadline - now());
    if (decoder_.pending()) wait = wait < 0 ? kEscDelayMs : std::min(wait, kEscDelayMs);
    wtimeout(stdscr, static_cast<int>(wait));
    int ch = wgetch(stdscr);
    if (ch == KEY_MOUSE) {
      MEVENT me;
      if (getmouse(&me) == OK) pendingMouse_ = gpmEvents(me.bstate, me.y, me.x);
      continue;
    }
    if (ch == KEY_RESIZE) continue;  // SIGWINCH: handled at the loop's top
    if (ch >= 0 && ch < 256) {
      char b = static_cast<char>(ch);
      decoder_.feed(std::string_view(&b, 1));
      continue;
    }
    if (decoder_.pending()) {
      if (auto e = decoder_.pop(true)) return e;
    }
    if (deadline >= 0 && now() >= deadline) return std::nullopt;
  }
}

int NcursesBackend::takeStop() {
  int sig = g_stop;
  g_stop = 0;
  return sig;
}

std::optional<Event> NcursesBackend::read(long timeoutMs) {
  long deadline = timeoutMs < 0 ? -1 : now() + timeoutMs;
  // A key asked for while the terminal is lent to a program the system
  // started (its output still on the screen): read as keys, without line
  // editing or echo, and the terminal's own modes put back after.
  struct Lent {
    int fd = -1;
    struct termios saved {};
    ~Lent() {
      if (fd >= 0) ::tcsetattr(fd, TCSANOW, &saved);
    }
  } lent;
  if (suspended_ && ::tcgetattr(inFd_, &lent.saved) == 0) {
    struct termios t = lent.saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(inFd_, TCSANOW, &t) == 0) lent.fd = inFd_;
  }
  if (gpm_ && !restored_ && !suspended_) return readCurses(deadline);
  for (;;) {
    if (auto e = decoder_.pop(false)) return e;
    if (g_stop) return std::nullopt;  // the program ends in order
    if (impl_ && impl_->screen) checkWinch();
    if (resized_) return std::nullopt;  // the terminal redraws, then reads on
    long wait = deadline < 0 ? -1 : std::max(0L, deadline - now());
    if (decoder_.pending()) wait = wait < 0 ? kEscDelayMs : std::min(wait, kEscDelayMs);
    struct pollfd p {
      inFd_, POLLIN, 0
    };
    int n = ::poll(&p, 1, static_cast<int>(wait));
    if (n < 0) continue;  // a signal (SIGWINCH): looked at above
    if (n > 0) {
      char buf[256];
      ssize_t got = ::read(inFd_, buf, sizeof buf);
      if (got > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)));
        continue;
      }
      if (got == 0 || (p.revents & (POLLHUP | POLLERR))) {
        // The terminal went away: end as on a hang-up (the terminal is
        // given back by the handler when it can be).
        g_stop = SIGHUP;
        return std::nullopt;
      }
      continue;
    }
    if (decoder_.pending()) {
      if (auto e = decoder_.pop(true)) return e;
    }
    if (deadline >= 0 && now() >= deadline) return std::nullopt;
  }
}

void NcursesBackend::flushInput() {
  if (restored_) return;
  while (decoder_.pop(true)) {
  }
  struct pollfd p {
    inFd_, POLLIN, 0
  };
  char buf[256];
  while (::poll(&p, 1, 0) > 0 && ::read(inFd_, buf, sizeof buf) > 0) {
  }
}

void NcursesBackend::tone(int /*hz*/, int ticks) {
  if (restored_) return;
  beep();
  sleep(ticks * 55L / 4);  // a short gap keeps two bells apart
}

void NcursesBackend::restore() {
  if (restored_ || !impl_ || !impl_->screen) return;
  restored_ = true;
  set_term(impl_->screen);
  if (gpm_) mousemask(0, nullptr);
  if (mouse_ && !gpm_) {
    std::fputs(kMouseOff, impl_->out);
    std::fflush(impl_->out);
  }
  curs_set(1);
  endwin();
  std::fputs("\033[?25h", impl_->out);  // a visible cursor whatever the program left
  std::fflush(impl_->out);
  g_saved.active = false;
}

void NcursesBackend::suspend() {
  if (restored_ || suspended_ || !impl_ || !impl_->screen) return;
  suspended_ = true;
  set_term(impl_->screen);
  if (gpm_) mousemask(0, nullptr);
  if (mouse_ && !gpm_) std::fputs(kMouseOff, impl_->out);
  curs_set(1);
  endwin();  // the terminal's own modes back for the program started
  std::fputs("\033[?25h", impl_->out);
  std::fflush(impl_->out);
}

void NcursesBackend::resume() {
  if (restored_ || !suspended_) return;
  suspended_ = false;
  set_term(impl_->screen);
  reset_prog_mode();
  if (gpm_) mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  if (mouse_ && !gpm_) {
    std::fputs(kMouseOn, impl_->out);
    std::fflush(impl_->out);
  }
  werase(stdscr);  // the program left its own output: everything is drawn anew
  clearok(curscr, TRUE);
  resized_ = true;
}

}  // namespace qv::term
