// Formula evaluation speed: each formula is compiled once and evaluated N
// times over memory variables; prints one line per formula:
//   <formula> <nanoseconds per evaluation>
// Usage: bench_formulas [N]   (default 1000000; the AEVAL case runs N/100
// times since each evaluation calls the block 100 times)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/formula/runtime.h"

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (n < 1) n = 1;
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
  double sink = 0;
  for (const Case& c : cases) {
    qv::CompileError err;
    qv::FormulaRef f = rt.compile(c.text, qv::Reach::Formula, &err);
    if (!f) {
      std::fprintf(stderr, "%s: syntax error at %d: %s\n", c.text, err.position,
                   err.message.c_str());
      return 1;
    }
    for (int i = 0; i < 1000; ++i) f->run(rt);  // warm up
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < c.runs; ++i) {
      qv::Value v = f->run(rt);
      sink += v.isNum() ? v.num() : static_cast<double>(v.str().size());
    }
    auto t1 = std::chrono::steady_clock::now();
    double ns =
        std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(c.runs);
    std::printf("%s %.1f\n", c.text, ns);
  }
  if (sink == 42.4242) std::printf("\n");  // keeps the results alive
  return 0;
}
