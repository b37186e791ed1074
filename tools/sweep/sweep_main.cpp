// qvsweep <QBRANI|QBRANU|QBRANO> <rows>x<cols>
//   walks every menu of the program on a fresh demo database and prints one
//   line per finding, their count and the run time; exits 1 on a finding.
// qvsweep --explore <program> <rows>x<cols> <key>...
//   shows the screen and the windows after each key (Esc, Enter, Right,
//   Left, Up, Down, Home, End, PgDn, PgUp, Fn or a character).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/term/keys.h"
#include "tools/sweep/menu_walk.h"
#include "tools/sweep/program_session.h"
#include "tools/sweep/screen_checks.h"
#include "tools/sweep/testing/sweep_env.h"

using namespace qv;
using namespace qv::sweep;

namespace {

// Names in the table win, then an F with more behind it is a function key, so "F3" gives fkey(3)
// while a lone "F" is the letter. For the rest the first byte alone counts; the cast keeps a byte
// such as 0x82 at 130 instead of a negative code.
int keyOf(const std::string& k) {
  static const std::map<std::string, int> named{{"Esc", key::Esc},
                                                {"Enter", key::Enter},
                                                {"Right", key::Right},
                                                {"Left", key::Left},
                                                {"Up", key::Up},
                                                {"Down", key::Down},
                                                {"Home", key::Home},
                                                {"End", key::End},
                                                {"PgDn", key::PgDn},
                                                {"PgUp", key::PgUp},
                                                {"CtrlRight", key::CtrlRight},
                                                {"CtrlLeft", key::CtrlLeft}};
  if (auto it = named.find(k); it != named.end()) return it->second;
  if (k.size() > 1 && k[0] == 'F') return key::fkey(std::atoi(k.c_str() + 1));
  return static_cast<unsigned char>(k[0]);
}

// Rows, windows and cursor are printed 0-based as the toolkit holds them; only the findings are
// told 1-based, so a finding at 6,11 lies on the row printed as 5.
void show(ProgramSession& s) {
  // One copy serves both the printed rows and the checks below, so a finding always refers to the
  // picture shown above it.
  term::CellBuffer b = s.cells();
  for (int r = 0; r < b.rows(); ++r) std::printf("%2d|%s|\n", r, b.rowText(r).c_str());
  for (const ui::WindowRef& w : s.tk().drawnWindows())
    std::printf("  window %s st%d [%d,%d]-[%d,%d]%s \"%s\"\n", w->flags.c_str(),
                static_cast<int>(w->state), w->top, w->left, w->bottom, w->right,
                w->framed() ? " framed" : "", w->title.value_or("").c_str());
  auto& t = s.tk().term();
  std::printf("  cursor %d,%d shape %d\n", t.row(), t.col(), t.shape());
  // A cursor of shape 0 is hidden, which tells the checks that no field or question waits there.
  for (const Finding& f : checkScreen(b, boxesOf(s.tk()), {t.row(), t.col(), t.shape() != 0}))
    std::printf("  finding: %s at %d,%d\n", f.what.c_str(), f.row + 1, f.col + 1);
}

// Writes *p only on a match; on false the caller's variable is left as it was and must not be
// read.
bool programOf(const std::string& name, Program* p) {
  for (Program q : {Program::Operations, Program::Utility, Program::Operator})
    if (name == programName(q)) {
      *p = q;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool explore = argc > 1 && std::strcmp(argv[1], "--explore") == 0;
  int first = explore ? 2 : 1;
  Program program;
  int rows = 0, cols = 0;
  // The count is tested first because the other two conditions read argv[first] and argv[first +
  // 1]. Both numbers must be read: "25x80" gives 2, "25" gives 1 and ends in the usage text.
  if (argc < first + 2 || !programOf(argv[first], &program) ||
      std::sscanf(argv[first + 1], "%dx%d", &rows, &cols) != 2) {
    std::fprintf(stderr, "usage: qvsweep [--explore] QBRANI|QBRANU|QBRANO <rows>x<cols> ...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  // This also moves the process into the database's working folder, so a relative path no longer
  // means what it did at the start.
  const std::string dir = testing::freshDemoDatabase();
  if (dir.empty()) {
    std::fprintf(stderr, "qvsweep: the demo database could not be built\n");
    return 2;
  }
  int code = 0;
  if (explore) {
    // The session lives in this block so that it is destroyed before the database under it is
    // removed.
    ProgramSession s(program, dir, rows, cols);
    if (s.start()) show(s);
    // Keys start after the program and the size, at argv[4]; those left once the run is over are
    // not sent.
    for (int i = first + 2; i < argc && !s.over(); ++i) {
      std::printf("== %s\n", argv[i]);
      if (s.press(keyOf(argv[i]))) show(s);
    }
    if (s.over()) std::printf("run over: %s\n", s.endText().c_str());
  } else {
    // Only a sweep sets the exit code; exploring ends with 0 even when findings were printed.
    code = sweepProgram(program, dir, rows, cols);
  }
  testing::removeDatabase(dir);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!explore)
    std::printf("run time %.1f s, the demo database built and removed included\n", took.count());
  // _Exit does not flush stdio, so without this the last lines could be lost when the output goes
  // to a pipe or a file.
  std::fflush(stdout);
  // Runs given up may still wait on their threads: end without unwinding them.
  std::_Exit(code);
}
