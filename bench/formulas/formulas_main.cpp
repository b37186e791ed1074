// Formula evaluation speed beside Lua 5.4: each formula is compiled once and
// evaluated N times over memory variables; formulas.lua beside this file does
// the same five in Lua, run by the lua5.4 interpreter of the machine. Both
// sides are timed in CPU time (Lua's os.clock() is CPU time too), so a busy
// machine that takes the processor away from one side does not count against
// it; our wall time is printed beside. Each side runs RUNS times (default 5)
// and the medians are printed, one line per formula:
//   <formula> <qVELTO CPU ns> <qVELTO wall ns> <Lua CPU ns> <qVELTO/Lua CPU>
// ("-" in the Lua columns when lua5.4 is not installed).
// Usage: bench_formulas [N] [TEXT|-] [RUNS]   (N default 1000000; the AEVAL
// case runs N/100 times since each evaluation calls the block 100 times; with
// TEXT only the formulas containing it, and no Lua: for a profiler)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/clock.h"
#include "platform/formula/runtime.h"

extern char** environ;

namespace {

// Runs formulas.lua with the same N and reads its "<formula> <ns>" lines.
std::map<std::string, double> luaTimes(long n) {
  std::map<std::string, double> out;
  std::string script = std::string(QV_BENCH_DIR) + "/formulas.lua";
  std::string count = std::to_string(n);
  int fd[2];
  if (::pipe(fd) != 0) return out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd[1], 1);
  posix_spawn_file_actions_addclose(&fa, fd[0]);
  char* argv[] = {const_cast<char*>("lua5.4"), script.data(), count.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lua5.4", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fd[1]);
  if (rc != 0) {
    ::close(fd[0]);
    return out;
  }
  std::string text;
  char buf[4096];
  for (ssize_t k; (k = ::read(fd[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(k));
  ::close(fd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    std::size_t sp = line.rfind(' ');
    if (sp != std::string::npos) out[line.substr(0, sp)] = std::atof(line.c_str() + sp + 1);
    at = end + 1;
  }
  return out;
}

double cpuNow() {
  return qv::bench::cpuSeconds() * 1e9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (n < 1) n = 1;
  const char* only = argc > 2 && std::strcmp(argv[2], "-") != 0 ? argv[2] : nullptr;
  int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
  if (repeats < 1) repeats = 1;
  qv::Runtime rt;
  rt.setVar("QTY", qv::Value::num(12.5, 12, 3));
  rt.setVar("PRICE", qv::Value::num(7.35, 12, 2));
  rt.setVar("TVA", qv::Value::num(19, 5, 2));
  rt.setVar("COD", qv::Value::chr("A"));
  rt.setVar("DATA", qv::Value::date(qv::Date::fromYmd(2024, 3, 5)));
  rt.setVar("NUME", qv::Value::chr("Popescu Ion SRL Bucuresti"));
  std::vector<qv::Value> items;
  for (int i = 1; i <= 100; ++i) items.push_back(qv::Value::num(i, 0, 0));
  rt.setVar("A", qv::Value::array(std::move(items)));
  rt.setVar("S", qv::Value::num(0));

  struct Case {
    const char* text;
    long runs;
  } cases[] = {
      {"ROUND(QTY*PRICE*(1+TVA/100),2)", n},
      {"IIF(COD=\"A\",1,2)", n},
      {"DTOS(DATA)+COD", n},
      {"SUBSTR(NUME,1,10)+STR(QTY,12,3)", n},
      {"AEVAL(A,{|x| S+=x})", n / 100 > 0 ? n / 100 : 1},
  };
  std::map<std::string, std::vector<double>> ourCpu, ourWall, luaCpu;
  double sink = 0;
  std::vector<qv::FormulaRef> compiled;
  for (const Case& c : cases) {
    qv::CompileError err;
    qv::FormulaRef f = rt.compile(c.text, qv::Reach::Formula, &err);
    if (!f) {
      std::fprintf(stderr, "%s: syntax error at %d: %s\n", c.text, err.position,
                   err.message.c_str());
      return 1;
    }
    compiled.push_back(f);
  }
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      if (only && !std::strstr(c.text, only)) continue;
      const qv::FormulaRef& f = compiled[k];
      for (int i = 0; i < 1000; ++i) f->run(rt);  // warm up
      auto t0 = std::chrono::steady_clock::now();
      double c0 = cpuNow();
      for (long i = 0; i < c.runs; ++i) {
        qv::Value v = f->run(rt);
        sink += v.isNum() ? v.num() : static_cast<double>(v.str().size());
      }
      double c1 = cpuNow();
      auto t1 = std::chrono::steady_clock::now();
      double runs = static_cast<double>(c.runs);
      ourCpu[c.text].push_back((c1 - c0) / runs);
      ourWall[c.text].push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / runs);
    }
    if (!only)
      for (auto& [text, ns] : luaTimes(n)) luaCpu[text].push_back(ns);
  }
  std::printf("%-34s %10s %10s %10s %8s   (medians of %d runs)\n", "formula", "qVELTO cpu", "wall",
              "Lua cpu", "ratio", repeats);
  for (const Case& c : cases) {
    if (!ourCpu.count(c.text)) continue;
    double q = median(ourCpu[c.text]), w = median(ourWall[c.text]);
    double l = luaCpu.count(c.text) ? median(luaCpu[c.text]) : 0;
    if (l <= 0)
      std::printf("%-34s %10.1f %10.1f %10s %8s\n", c.text, q, w, "-", "-");
    else
      std::printf("%-34s %10.1f %10.1f %10.1f %8.2f\n", c.text, q, w, l, q / l);
  }
  if (sink == 42.4242) std::printf("\n");  // keeps the results alive
  return 0;
}
