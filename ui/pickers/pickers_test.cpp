#include "ui/pickers/pickers.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/form/form.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::fld;
using table::testing::TempDir;

// A code table (CODE C4, NAME C20, NB_UPD N3) open under `alias` in its own
// work area; rows LASR, MATR, LAS2 (deleted), EPSN.
struct CodeTable {
  explicit CodeTable(Runtime& rt, const std::string& alias) {
    std::string path = dir.file(alias == "paps" ? "PAPS.DBF" : "PRTS.DBF");
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path,
                             {fld("CODE", 'C', 4), fld("NAME", 'C', 20), fld("NB_UPD", 'N', 3)})
            .ok());
    CoreState& s = coreState(rt);
    s.areas.select(s.adHocBase() + (alias == "paps" ? 1 : 0));
    EXPECT_TRUE(s.areas.use(path, alias, {false, false}).ok());
    table::Table& t = *s.areas.table();
    int n = 0;
    for (const char* c : {"LASR", "MATR", "LAS2", "EPSN"}) {
      EXPECT_TRUE(t.append().ok());
      t.put(1, Value::chr(c));
      t.put(2, Value::chr(std::string("Imprimanta ") + c));
      t.put(3, Value::num(++n, 3, 0));
      if (std::string(c) == "LAS2") t.deleteRecord();
    }
    t.unlockAll();
    t.goTo(2);
    s.areas.select(1);
  }
  TempDir dir;
};

TEST(Pickers, CodeLookUpByPrefixSkipsDeletedAndKeepsTheArea) {
  Runtime rt;
  CodeTable prts(rt, "prts"), paps(rt, "paps");
  struct Case {
    std::string alias, code;
    bool found;
    std::string name;
    double upd;
  } cases[] = {
      {"prts", "MATR", true, "Imprimanta MATR", 2},  // the current record
      {"prts", "LA", true, "Imprimanta LASR", 1},    // first by prefix
      {"prts", "EP", true, "Imprimanta EPSN", 4},
      {"prts", "LAS2", false, "", 0},  // deleted
      {"prts", "ZZ", false, "", 0},
      {"paps", "LASR", true, "", 1},  // paper names are never given
      {"none", "LASR", false, "", 0},
  };
  for (const auto& c : cases) {
    CodeFound f = vfCode(rt, c.alias, c.code);
    EXPECT_EQ(f.found, c.found) << c.alias << " " << c.code;
    std::string name = f.name.substr(0, f.name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, c.name) << c.code;
    EXPECT_EQ(f.nbUpd, c.upd) << c.code;
    EXPECT_EQ(coreState(rt).areas.current(), 1);
  }
  // A failed search leaves the table where it was.
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("prts"));
  t->goTo(4);
  vfCode(rt, "prts", "QQ");
  EXPECT_EQ(t->recNo(), 4u);
}

struct PickKit : TestKit {
  PickKit() {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 2000) throw std::runtime_error("pick list never ended");
    };
  }
  int waits = 0;
};

std::vector<int> stuffed(PickKit& k) {
  std::vector<int> out;
  for (int i = 0; i < 10; ++i) {
    int c = k.tk.inkey(0.01);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// Enter hands back Ctrl-Y, the code and Enter only while CONFIRM is on; Esc
// hands nothing back.
TEST(Pickers, PickListHandsTheCodeBack) {
  Runtime rt;
  CodeTable prts(rt, "prts");
  {
    PickKit k;
    readConfirm(k.tk, true);  // CONFIRM is the run's own: set on this toolkit
    k.vb->push(term::Event{key::Enter});
    EXPECT_TRUE(hlpCode(rt, k.tk, "prts", 3, 10, 15, true, std::string("EP")));
    std::vector<int> want{key::CtrlY, 'E', 'P', 'S', 'N', key::Enter};
    EXPECT_EQ(stuffed(k), want);
  }
  {
    PickKit k;                         // a new run: CONFIRM off
    k.vb->push(term::Event{key::Up});  // from the table's current record, MATR
    k.vb->push(term::Event{key::Enter});
    EXPECT_TRUE(hlpCode(rt, k.tk, "prts", 3, 10, 15, true, std::nullopt));
    std::vector<int> want{key::CtrlY, 'L', 'A', 'S', 'R'};
    EXPECT_EQ(stuffed(k), want);
  }
  {
    PickKit k;
    k.vb->push(term::Event{key::Esc});
    EXPECT_FALSE(hlpCode(rt, k.tk, "prts", 3, 10, 15, true, std::nullopt));
    EXPECT_TRUE(stuffed(k).empty());
  }
  EXPECT_EQ(coreState(rt).areas.current(), 1);
}

}  // namespace
}  // namespace qv::ui
