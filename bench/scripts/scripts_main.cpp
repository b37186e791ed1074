// Script interpreter speed: a generated script of 10,000 lines made of
// loops, branches, continued statements, comments and formula calls, run N
// times. Prints:
//   lines <n> loop-passes <k>
//   syntax-check <microseconds>
//   run <milliseconds per run>
// Usage: bench_scripts [N]   (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/formula/runtime.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/interpreter/interpreter.h"
#include "scripts/interpreter/script_syntax.h"

namespace {

// One block: 17 lines; the loop runs 20 passes of 10 statements.
const char* kBlock =
    "V1:=0\r\n"
    "#WHILE V1<20\r\n"
    "V1:=V1+1\r\n"
    "#IF MOD(V1,3)==0\r\n"
    "V2:=V2+ROUND(V1*1.19,2)\r\n"
    "#ELSEIF V1>15\r\n"
    "V3:=V3+LEN(STR(V1,10,2))\r\n"
    "#ELSE\r\n"
    "V4:=SUBSTR('abcdefgh',1,MOD(V1,6)+1)\r\n"
    "#ENDIF\r\n"
    "#IF V1==19\r\n"
    "#LOOP\r\n"
    "#ENDIF\r\n"
    "#ENDDO\r\n"
    "// one comment line per block\r\n"
    "N:=N+1; V5:=UPPER(V4)+;\r\n"
    "LTRIM(STR(N))\r\n";
constexpr int kBlockLines = 17;
constexpr int kLines = 10000;

}  // namespace

int main(int argc, char** argv) {
  long runs = argc > 1 ? std::atol(argv[1]) : 20;
  if (runs < 1) runs = 1;
  std::string text = "V2:=0; V3:=0; V4:=''\r\n";
  int lines = 1;
  while (lines + kBlockLines <= kLines) {
    text += kBlock;
    lines += kBlockLines;
  }
  for (; lines < kLines; ++lines) text += "N:=N+1\r\n";

  qv::Runtime rt;
  qv::scripts::registerScriptFunctions(rt);
  rt.declarePublic("N", qv::Value::num(0));

  auto t0 = std::chrono::steady_clock::now();
  auto err = qv::scripts::checkScriptSyntax(rt, text);
  auto t1 = std::chrono::steady_clock::now();
  if (err) {
    std::fprintf(stderr, "syntax: %s\n", err->message.c_str());
    return 1;
  }
  long blocks = (kLines - 1) / kBlockLines;
  std::printf("lines %d loop-passes %ld\n", kLines, blocks * 20);
  std::printf("syntax-check %.0f\n", std::chrono::duration<double, std::micro>(t1 - t0).count());

  (void)qv::scripts::prgExec(rt, text);  // warm up
  auto t2 = std::chrono::steady_clock::now();
  for (long i = 0; i < runs; ++i) {
    std::string end;
    if (!qv::scripts::prgExec(rt, text, &end)) {
      std::fprintf(stderr, "run ended with code %s\n", end.c_str());
      return 1;
    }
  }
  auto t3 = std::chrono::steady_clock::now();
  double ms =
      std::chrono::duration<double, std::milli>(t3 - t2).count() / static_cast<double>(runs);
  std::printf("run %.2f\n", ms);
  return 0;
}
