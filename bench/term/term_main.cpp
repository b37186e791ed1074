// Bytes written to the terminal per screen update, through the real ncursesw
// backend writing into a file (TERM=xterm-256color, 80x25).
//
// Reported counters:
//   bytes_per_update   bytes written for one update
//   bytes_per_cell     the same per changed cell
//   flushes_per_update outputs per update (batched drawing: 1)
// Cases: a full redraw of an 80x25 window whose every cell changes, a
// one-cell change, and an update that changes nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/term/ncurses_backend.h"
#include "platform/term/terminal.h"

namespace {

struct Screen {
  Screen() {
    out = std::tmpfile();
    if (pipe(in) != 0) std::abort();
    qv::term::NcursesOptions opt;
    opt.out = out;
    opt.inFd = in[0];
    opt.termName = "xterm-256color";
    opt.rows = 25;
    opt.cols = 80;
    opt.mouse = false;
    opt.signals = false;
    std::string why;
    auto b = qv::term::NcursesBackend::open(opt, &why);
    if (!b) {
      std::fprintf(stderr, "backend: %s\n", why.c_str());
      std::abort();
    }
    term = std::make_unique<qv::term::Terminal>(std::move(b));
    term->flush();
  }
  ~Screen() {
    term.reset();
    std::fclose(out);
    close(in[0]);
    close(in[1]);
  }
  long written() {
    std::fflush(out);
    struct stat st;
    fstat(fileno(out), &st);
    return static_cast<long>(st.st_size);
  }
  // Draws the whole screen as one batched update in one of two patterns.
  void fullWindow(int pattern) {
    term->beginUpdate();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        term->putCell(r, c,
                      qv::term::Cell{static_cast<std::uint8_t>(pattern ? 0xB0 : 'A' + (r + c) % 26),
                                     static_cast<qv::term::Attr>(pattern ? 0x1F : 0x70)});
    term->endUpdate();
  }

  std::FILE* out;
  int in[2];
  std::unique_ptr<qv::term::Terminal> term;
};

void report(benchmark::State& state, long bytes, long flushes, long cells) {
  double n = static_cast<double>(state.iterations());
  state.counters["bytes_per_update"] = static_cast<double>(bytes) / n;
  state.counters["flushes_per_update"] = static_cast<double>(flushes) / n;
  if (cells > 0)
    state.counters["bytes_per_cell"] = static_cast<double>(bytes) / n / static_cast<double>(cells);
}

void FullRedraw(benchmark::State& state) {
  Screen s;
  int pattern = 0;
  s.fullWindow(pattern);
  long bytes0 = s.written(), flushes0 = s.term->flushCount();
  for (auto _ : state) s.fullWindow(pattern ^= 1);
  report(state, s.written() - bytes0, s.term->flushCount() - flushes0, 80 * 25);
}
BENCHMARK(FullRedraw);

void OneCell(benchmark::State& state) {
  Screen s;
  s.fullWindow(0);
  long bytes0 = s.written(), flushes0 = s.term->flushCount();
  int i = 0;
  for (auto _ : state) {
    ++i;
    s.term->putCell(12, 40, qv::term::Cell{static_cast<std::uint8_t>('a' + i % 2), 0x70});
  }
  report(state, s.written() - bytes0, s.term->flushCount() - flushes0, 1);
}
BENCHMARK(OneCell);

void NothingChanged(benchmark::State& state) {
  Screen s;
  s.fullWindow(0);
  long bytes0 = s.written(), flushes0 = s.term->flushCount();
  for (auto _ : state) s.fullWindow(0);
  report(state, s.written() - bytes0, s.term->flushCount() - flushes0, 0);
}
BENCHMARK(NothingChanged);

}  // namespace

BENCHMARK_MAIN();
