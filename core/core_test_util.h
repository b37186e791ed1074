// Helpers of the core's tests: fixture databases built through the table
// engine, environment variables for a scope, and a catcher that turns the
// end of the run (H_END) into an exception carrying the level and the
// console echo.
#pragma once

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "core/catalogue_schema.h"
#include "core/core_state.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::coretest {

using table::testing::fld;
using table::testing::TempDir;

struct EnvVars {
  explicit EnvVars(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto [k, v] : vars) set(k, v);
  }
  void set(const char* k, const char* v) {
    names.push_back(k);
    if (v)
      ::setenv(k, v, 1);
    else
      ::unsetenv(k);
  }
  ~EnvVars() {
    for (const auto& n : names) ::unsetenv(n.c_str());
  }
  std::vector<std::string> names;
};

using Row = std::map<std::string, Value>;

inline void makeTable(const std::string& path, const table::Structure& s,
                      const std::vector<Row>& rows) {
  ASSERT_TRUE(table::Table::create(Env::posix(), path, s).ok()) << path;
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), path, {true, false}, nullptr, &t).ok());
  for (const auto& r : rows) {
    ASSERT_TRUE(t->append().ok());
    for (const auto& [k, v] : r) ASSERT_TRUE(t->put(t->fieldPos(k), v).ok()) << k;
    ASSERT_TRUE(t->flush().ok());
  }
  ASSERT_TRUE(t->close().ok());
}

inline Row cat(const char* alias, const char* name, const char* path, const char* user = "",
               const char* open = "") {
  return {{"ALIAS", Value::chr(alias)},
          {"NAME", Value::chr(name)},
          {"PATH", Value::chr(path)},
          {"USER", Value::chr(user)},
          {"OPEN", Value::chr(open)}};
}

// The rows every start-up needs: comp, apl, lst, tmp.
inline std::vector<Row> baseCatalogue() {
  return {cat("comp", "COMP", "", "Societate"), cat("apl", "APL", "", "Aplicatii"),
          cat("lst", "", "lst", "Liste"), cat("tmp", "", "tmp", "Temporare")};
}

// A database directory: FILES.DBF with the rows, APL.DBF (application "I"),
// COMP.DBF, and the lst and tmp directories.
inline void buildDatabase(const std::string& dir, const std::vector<Row>& rows) {
  makeTable(dir + "/FILES.DBF", catalogueStructure(), rows);
  makeTable(
      dir + "/APL.DBF", {fld("CODE", 'C', 1), fld("NAME", 'C', 20), fld("COLOR", 'C', 10)},
      {{{"CODE", Value::chr("I")}, {"NAME", Value::chr("Operatii")}, {"COLOR", Value::chr("STD")}},
       {{"CODE", Value::chr("M")}, {"NAME", Value::chr("Alta")}, {"COLOR", Value::chr("STD")}},
       {{"CODE", Value::chr("U")},
        {"NAME", Value::chr("Utilitar")},
        {"COLOR", Value::chr("STD")}}});
  makeTable(dir + "/COMP.DBF", {fld("COD_FISCAL", 'C', 20)},
            {{{"COD_FISCAL", Value::chr("RO123")}}});
  ::mkdir((dir + "/lst").c_str(), 0775);
  ::mkdir((dir + "/tmp").c_str(), 0775);
}

struct Ended {
  int level;
  std::string text;  // the last console line
};

// While alive, the run's end throws Ended instead of leaving the process.
class EndCatcher {
 public:
  explicit EndCatcher(Runtime& rt) : rt_(rt) {
    CoreState& s = coreState(rt);
    s.console = [this](const std::string& l) {
      if (!l.empty()) last_ = l;
      lines.push_back(l);
    };
    s.endHook = [this](int level) {
      coreState(rt_).ending = false;
      throw Ended{level, last_};
    };
  }
  ~EndCatcher() { installFatalExit(nullptr); }
  // "level: text" of the end f caused, "" when f returned.
  template <class F>
  std::string end(F&& f) {
    last_.clear();
    try {
      f();
    } catch (const Ended& e) {
      return std::to_string(e.level) + ": " + e.text;
    }
    return "";
  }
  std::vector<std::string> lines;

 private:
  Runtime& rt_;
  std::string last_;
};

// Begins a run over dataPath as application applCode, without the splash:
// the end text as EndCatcher::end gives it ("" when the start went through).
inline std::string beginRun(Runtime& rt, EndCatcher& catcher, const std::string& dataPath,
                            const char* applCode) {
  rt.declarePublic("H_APPLCODE", Value::chr(applCode));
  BeginRequest r;
  r.dataPath = dataPath;
  r.splash = false;
  return catcher.end([&] { h_Begin(rt, r); });
}

}  // namespace qv::coretest
