// bench_viewer [lines] [dir]: the text viewer over a file of `lines` lines
// (1,000,000 by default), on the headless terminal. Prints "phase seconds"
// lines and the peak resident memory before and after:
//   first_screen  open the viewer and draw its first page
//   to_end        Ctrl-PgDn: the last page (every line is read once)
//   to_start      Ctrl-PgUp: the first page again
// then "rss_before_kb", "rss_peak_kb" and "file_kb": the peak stays near
// the starting footprint whatever the file size, because the viewer keeps
// only the visible lines and one read block.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "ui/toolkit/toolkit.h"
#include "ui/viewer/textview.h"

using namespace qv;

namespace {

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  std::string file = dir + "/qv_bench_viewer_" + std::to_string(::getpid()) + ".txt";
  {
    std::ofstream f(file, std::ios::binary);
    std::string line;
    for (long i = 1; i <= lines; ++i) {
      line = "Linia " + std::to_string(i) + " din raportul de proba, cu cateva coloane de text\r\n";
      f << line;
    }
  }
  long fileKb = static_cast<long>(std::filesystem::file_size(file) / 1024);
  long before = peakRssKb();

  auto* vb = new term::VirtualBackend(25, 80);
  term::Terminal term{std::unique_ptr<term::Backend>(vb)};
  ui::Toolkit tk(term);
  ui::ViewSettings s;
  s.wrap = false;
  auto t0 = std::chrono::steady_clock::now();
  auto w =
      ui::newTextWindow(tk, "", 1, 0, 23, 79, std::string("Raport"), Value(), "file:" + file, s);
  tk.begWindow(w);
  std::printf("first_screen %.4f\n", since(t0));

  auto run = [&](int key) {
    vb->keys({key, key::Esc});
    auto t = std::chrono::steady_clock::now();
    tk.runWindow();
    return since(t);
  };
  std::printf("to_end %.4f\n", run(key::CtrlPgDn));
  std::printf("last_line %ld\n", ui::viewPos(*w).firstLine + ui::viewPos(*w).cursorRow);
  std::printf("to_start %.4f\n", run(key::CtrlPgUp));
  tk.endWindow(w);
  std::printf("rss_before_kb %ld\nrss_peak_kb %ld\nfile_kb %ld\n", before, peakRssKb(), fileKb);
  std::filesystem::remove(file);
  return 0;
}
