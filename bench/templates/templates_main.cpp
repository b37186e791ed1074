// Template engine speed over the demo database in a temporary directory:
//   - 10,000 documents of 5 lines posted by 6 alternating document types,
//     each with six posting lines of 12 expressions ("#RIND", once per line);
//     goal: over 20,000 posting rows a second, each type compiled once;
//   - a print form of 1,000 lines (two fields each) rendered; goal: under
//     0.2 s.
// Prints:
//   posting rows <n> seconds <s> rows/s <r> cached-types <k>
//   form lines <n> seconds <s>
// Usage: bench_templates [documents]   (default 10000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core_state.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/doctypes/sections.h"

namespace {

using namespace qv;

// Six posting lines of twelve expressions over the document's variables.
std::string postingSection(int type) {
  std::string s = "#RIND\r\n";
  for (int line = 1; line <= 6; ++line)
    s += "    X_JUR;X_TIP;X_NR;X_DATA;'Linie '+STR(X_LIN,2);'" +
         std::to_string(300 + type * 10 + line) + "';'401';ROUND(X_VAL*" + std::to_string(line) +
         ",2);'Titlu debit';'Titlu credit';X_CENT;''\r\n";
  return s;
}

// The names in braces must match the first column of the kFields text built in main. A \x escape
// takes in every hex digit after it, so a digit or a letter A to F placed directly after \xB3
// would change the character; here a brace, a space or \r always ends it.
std::string formSection(int lines) {
  std::string s = "#RIND\r\n";
  for (int i = 0; i < lines; ++i)
    s += "\xB3{NR   }\xB3 text fix de rind \xB3{DEN            }\xB3\r\n";
  return s;
}

// A steady clock is not moved by changes to the system time, so an interval cannot come out
// negative.
double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Fills the record buffer in the runtime's TDOC_ variables and saves it as a new record. The
// buffer is initialised first, so the four values set here go on top of that starting state. A
// refused save is printed with the code and returned as false, which ends the run.
bool addType(Runtime& rt, const entity::EntityDef& def, const std::string& code, char model,
             const std::string& descr) {
  entity::initBuffer(rt, def);
  rt.setVar("TDOC_NRJUR", Value::chr("MV"));
  rt.setVar("TDOC_COD", Value::chr(code));
  rt.setVar("TDOC_MODEL", Value::chr(std::string(1, model)));
  rt.setVar("TDOC_DESCR", Value::memo(descr));
  entity::Result r = entity::saveAdd(rt, def);
  if (!r.ok()) std::fprintf(stderr, "%s: %s\n", code.c_str(), r.message.c_str());
  return r.ok();
}

}  // namespace

int main(int argc, char** argv) {
  // atol gives 0 for text that is not a number, which the next line raises to 1, so at least one
  // document is posted.
  long documents = argc > 1 ? std::atol(argv[1]) : 10000;
  if (documents < 1) documents = 1;
  // mkdtemp writes the final name into this array, so it has to be writable. When it fails, dir
  // stays empty and the test below stops before a database is built under "/db".
  char tmpl[] = "/tmp/bench_templates_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "";
  const std::string data = dir + "/db";
  if (dir.empty() || !schema::buildDemoDatabase(data).ok()) {
    std::fprintf(stderr, "no demo database\n");
    return 1;
  }
  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  rt.declarePublic("X_OPER", Value::chr("A"));
  BeginRequest begin;
  begin.dataPath = data;
  begin.splash = false;
  h_Begin(rt, begin);
  registerRecordFunctions(rt.registry());
  doctypes::registerDocTypeFunctions(rt.registry());
  Runtime::Frame frame(rt, "BENCH");
  auto def = doctypes::docTypeEntity();
  entity::declareBuffer(rt, *def);
  auto& areas = coreState(rt).areas;
  areas.select(areas.firstFree());
  (void)h_UseAlias(rt, {"tjur"});
  (void)h_UseAlias(rt, {"tdoc"});
  for (int type = 1; type <= 6; ++type) {
    std::string c;
    (void)subMemoPut(c, doctypes::kPosting, postingSection(type));
    if (!addType(rt, *def, "P" + std::to_string(type), ' ', c)) return 1;
  }
  std::string form;
  (void)subMemoPut(form, doctypes::kForm, formSection(1000));
  (void)subMemoPut(form, doctypes::kFields,
                   "NR;;FCALL[1];N7\r\nDEN;;'Articol '+STR(FCALL[1],5);C17\r\n");
  if (!addType(rt, *def, "FRM", 'A', form)) return 1;

  // The posting work table, exclusive, as cexp1.
  const std::string work = dir + "/EXPMAN01.DBF";
  if (!table::Table::create(Env::posix(), work, schema::structureOf("cexp")).ok()) return 1;
  // The work table gets an area of its own under the alias cexp1; tdoc is then selected again, so
  // it is the current area when the processing starts.
  areas.select(areas.firstFree());
  if (!areas.use(work, "cexp1", {true, false}).ok()) return 1;
  areas.select(areas.areaOf("tdoc"));

  for (const char* v : {"X_JUR", "X_TIP", "X_NR", "X_DATA", "X_LIN", "X_VAL", "X_CENT", "X_SUBOP"})
    rt.declarePublic(v, Value());
  rt.setVar("X_SUBOP", Value::chr("MV-R"));
  rt.setVar("X_CENT", Value::chr(""));
  // One cache serves every call, and its length is printed as cached-types. Created inside the
  // loop, it would start empty for each document.
  Value cache = Value::array();
  long rows = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (long doc = 0; doc < documents; ++doc) {
    // Documents 0 to 5 use P1 to P6 and document 6 is P1 again, so a run of fewer than six
    // documents meets fewer types.
    const std::string type = "P" + std::to_string(doc % 6 + 1);
    rt.setVar("X_JUR", Value::chr("MV"));
    rt.setVar("X_TIP", Value::chr(type));
    rt.setVar("X_NR", Value::chr(std::to_string(doc + 1)));
    rt.setVar("X_DATA", Value::date(Date::fromYmd(2026, 12, 15)));
    for (int line = 1; line <= 5; ++line) {
      rt.setVar("X_LIN", Value::num(line));
      rt.setVar("X_VAL", Value::num(10.5 + line));
      // The key is two columns of five characters: "MV   " and "P1   ". The padding length is
      // unsigned, so a type code longer than five characters would wrap around to a huge count.
      rows += doctypes::cntProcess(rt, "MV   " + type + std::string(5 - type.size(), ' '), "#RIND",
                                   cache);
    }
  }
  const double posting = seconds(t0);
  std::printf("posting rows %ld seconds %.3f rows/s %.0f cached-types %zu\n", rows, posting,
              rows / posting, cache.arrayRef()->items.size());

  Value formCache = Value::array();
  auto t1 = std::chrono::steady_clock::now();
  // The same two padded columns followed by the model letter, "A", with which the FRM record was
  // added.
  std::string text = doctypes::frmProcess(rt, "MV   FRM  A", "#RIND", "", "", formCache);
  const double rendered = seconds(t1);
  std::size_t lines = 0;
  // Only complete CR LF pairs are counted, stepping past both characters each time; the rendering
  // time was taken before this, so the count does not add to it.
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
    ++lines;
  std::printf("form lines %zu seconds %.3f\n", lines, rendered);
  // The tables live inside the temporary directory, so they are closed before it is removed.
  areas.closeAll();
  (void)Env::posix().removeTree(dir);
  return 0;
}
