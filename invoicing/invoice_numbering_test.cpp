// The numbering of new invoices and returns: the ranges' shared sequence,
// a range used only by a return, the kind "FA", the parameter VAL_NRDOC
// warning or refusing, the numbering scripts and their missing command; and
// eight workstations adding documents with the proposed numbers at once.
#include "invoicing/invoice_numbering.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <exception>

#include <set>

#include "core/number_text.h"
#include "core/testing/fixture_tables.h"
#include "invoicing/invoice_testkit.h"

namespace qv::invoicing {
namespace {

using stock::testing::Workstation;
using testing::addHeader;

Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

// The ranges of the family "MV": series ABC, special numbers from 000001,
// invoice numbers 000100 to 000999.
coretest::Fixture ranges(const char* kind = "  ") {
  using coretest::fld;
  return {"x2",
          "X2",
          {fld("SX2A1", 'D', 8), fld("SX2A2", 'D', 8), fld("SX2B1", 'C', 4), fld("SX2C0", 'C', 2),
           fld("SX2D0", 'C', 3), fld("SX2D1", 'C', 6), fld("SX2D2", 'C', 6), fld("SX2E1", 'C', 6),
           fld("SX2E2", 'C', 6), fld("SX2EPI", 'C', 1), fld("SX2O", 'C', 50)},
          {{{"SX2A1", day(2024, 1, 1)},
            {"SX2A2", Value::date(Date())},
            {"SX2B1", Value::chr("MV")},
            {"SX2C0", Value::chr(kind)},
            {"SX2D0", Value::chr("ABC")},
            {"SX2D1", Value::chr("000001")},
            {"SX2D2", Value::chr("")},
            {"SX2E1", Value::chr("000100")},
            {"SX2E2", Value::chr("000999")},
            {"SX2EPI", Value::chr(" ")}}},
          {"SX2B1+STR(YEAR(SX2A1),4)", "SX2B1", "SX2B1+SX2D0+SX2D1", "SX2B1+SX2E1"}};
}

// The numbering scripts: the series SCR, the number after the last one of
// either journal (a script of the user's own).
constexpr char kScripts[] =
    "#NRD_MVFR1\r\n"
    "FAC_INTRS := 'SCR'\r\n"
    "FAC_NRFAC := NRD_NEXT()\r\n"
    "#SFIRSIT_NRD_MVFR1\r\n"
    "#NRD_MVFR2\r\n"
    "#SFIRSIT_NRD_MVFR2\r\n"
    "#NRD_MVI\r\n"
    "FAC_NRFAC := '000007'\r\n"
    "#SFIRSIT_NRD_MVI\r\n";

// One workstation over a numbered directory: the parameter VAL_NRDOC as the
// test sets it (NIL: the scripts).
struct Station : Workstation {
  explicit Station(const std::string& dir, Value mode = Value::logical(true)) : Workstation(dir) {
    testing::equip(*this);
    rt.registry().addCallable("XPARAM_V", [mode](Runtime&, Args&) -> Value { return mode; });
    // The scripts' own next number: after the highest of either journal.
    rt.registry().addCallable("NRD_NEXT", [this](Runtime&, Args&) -> Value {
      table::Table& fac = t("fac");
      std::string high = "000099";
      const std::uint32_t at = fac.eof() ? 0 : fac.recNo();
      for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1))
        if (!fac.deleted()) high = std::max(high, fac.get(fac.fieldPos("NRFAC")).str());
      if (at) (void)fac.goTo(at);
      return Value::chr(h_IncNrDoc(high));
    });
    ok = ok && h_UseAlias(rt, {"x2"});
  }
  // FAC_INIT of a new document of the type, as an add begins it.
  void propose(const char* key) {
    table::Table& tdoc = t("tdoc");
    (void)tdoc.setOrder(1);
    ASSERT_TRUE(tdoc.seek(Value::chr(key), table::SeekMode::Exact).ok() && tdoc.found()) << key;
    rt.setVar("X_OPER", Value::chr("A"));
    ASSERT_TRUE(rt.eval("FAC_GCMD_BEGIN('<')").isLogical());
    ASSERT_TRUE(rt.eval("FAC_INIT()").logical());
  }
  std::string numbers() { return rt.eval("FAC_NRFAC+'|'+FAC_INTRS+'|'+FAC_NRRS").str(); }
};

class Numbering : public ::testing::Test {
 protected:
  void build(const char* kind = "  ", bool scripts = false) {
    ASSERT_TRUE(schema::buildDemoDatabase(dir.path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
    coretest::addFixture(dir.path, ranges(kind));
    if (scripts) {
      Workstation w(dir.path);
      w.append("gcmd", {{"COD", Value::chr("NRD_MV")},
                        {"NUME", Value::chr("Numerotare facturi")},
                        {"DESCH", Value::logical(true)},
                        {"CMD", Value::memo(kScripts)}});
    }
  }
  void open(Value mode = Value::logical(true)) {
    ws = std::make_unique<Station>(dir.path, mode);
    ASSERT_TRUE(ws->ok);
  }
  coretest::TempDir dir;
  std::unique_ptr<Station> ws;
};

TEST_F(Numbering, InvoicesAndReturnsShareTheRangesSequence) {
  build();
  open();
  addHeader(*ws, "MVF", "FACT", "000100", "ABC000001");
  addHeader(*ws, "MVR", "RETUR", "000101");
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000102|ABC|000002      ");
  ws->propose("MVR  RETURA");
  EXPECT_EQ(ws->numbers(), "000102|   |            ");
}

TEST_F(Numbering, ARangeHeldOnlyByAReturnIsInUse) {
  build();
  open();
  addHeader(*ws, "MVR", "RETUR", "000100");
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000101|   |            ");
}

TEST_F(Numbering, AnUnusedRangeGivesItsFirstNumbersAndFaNoSpecialOne) {
  build();
  open();
  addHeader(*ws, "MVF", "FACT", "000050", "ABC");  // below the range: lends its series
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000100|ABC|000001      ");
  ws->set("x2", {{"SX2C0", Value::chr("FA")}});
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000100|ABC|            ");
}

// The free numbers of the range 000100-000999: the gaps below the highest
// number held by an invoice or a return, then the one after it; a limit
// keeps the one after; once the range's highest is held (or the limit is
// spent on gaps), the gaps only; no range at the date, nothing.
TEST_F(Numbering, TheFreeNumbersOfTheRangeAreItsGapsAndTheNextOne) {
  build();
  open();
  auto free = [&](std::size_t limit) {
    ws->propose("MVF  FACT A");
    std::string out;
    for (const std::string& n : freeNumbers(ws->rt, limit)) out += (out.empty() ? "" : ",") + n;
    return out;
  };
  EXPECT_EQ(free(10), "000100");
  addHeader(*ws, "MVF", "FACT", "000050", "ABC");  // below the range
  addHeader(*ws, "MVF", "FACT", "000100", "ABC000001");
  addHeader(*ws, "MVR", "RETUR", "000103");
  addHeader(*ws, "MVF", "FACT", "000105", "ABC000002");
  addHeader(*ws, "MVF", "FACT", "000101", "ABC000003", "", {{"DATAFAC", day(2024, 3, 11)}});
  {  // a deleted document frees its number
    table::Table& fac = ws->t("fac");
    ASSERT_TRUE(fac.lockRecord().ok() && fac.deleteRecord().ok() && fac.flush().ok());
    ASSERT_TRUE(fac.unlockAll().ok());
  }
  EXPECT_EQ(free(10), "000101,000102,000104,000106");
  EXPECT_EQ(free(2), "000101,000106");
  addHeader(*ws, "MVF", "FACT", "000999", "ABC000004");
  EXPECT_EQ(free(10), "000101,000102,000104,000106,000107,000108,000109,000110,000111");
  ws->set("x2", {{"SX2E2", Value::chr("000105")}});
  EXPECT_EQ(free(10), "000101,000102,000104");
  ws->set("x2", {{"SX2A1", day(2024, 4, 1)}});
  EXPECT_EQ(free(10), "");
}

TEST_F(Numbering, ANumberOutsideItsRangeWarnsOrRefuses) {
  build();
  for (bool strict : {false, true}) {
    open(Value::logical(strict));
    ws->propose("MVF  FACT A");
    ws->rt.setVar("FAC_INTRS", Value::chr("ABC"));
    ws->rt.setVar("FAC_NRRS", Value::chr("000001"));
    ws->rt.setVar("FAC_NRFAC", Value::chr("001500"));
    ws->messages.clear();
    EXPECT_EQ(ws->rt.eval("VAL_X2()").logical(), !strict);
    ASSERT_EQ(ws->messages.size(), 1u);
    EXPECT_EQ(ws->messages[0], "Nr.fac.in afara intervalului!");
    ws->rt.setVar("FAC_NRFAC", Value::chr("000500"));
    EXPECT_TRUE(ws->rt.eval("VAL_X2()").logical());
    ws.reset();
  }
}

TEST_F(Numbering, ScriptsNumberAndAMissingCommandEndsTheRun) {
  build("  ", true);
  open(Value());
  addHeader(*ws, "MVF", "FACT", "000100", "SCR000000000041");
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000101|SCR|000000000042");
  // Another journal: its own section; a number the type has is cleared.
  ws->append("tdoc", {{"NRJUR", Value::chr("MVI")},
                      {"COD", Value::chr("BC")},
                      {"MODEL", Value::chr("A")},
                      {"DENUM", Value::chr("Bon de consum")}});
  ws->propose("MVI  BC   A");
  EXPECT_EQ(ws->rt.eval("FAC_NRFAC").str(), "000007");
  addHeader(*ws, "MVI", "BC", "000007");
  ws->propose("MVI  BC   A");
  EXPECT_EQ(ws->rt.eval("FAC_NRFAC").str(), "      ");
  ws.reset();

  coretest::TempDir bare;
  ASSERT_TRUE(schema::buildDemoDatabase(bare.path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
  coretest::addFixture(bare.path, ranges());
  Station w(bare.path, Value());
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.catcher.end([&] { w.propose("MVF  FACT A"); }),
            "1: EROARE: NRD_MV -comanda generala inexistenta!");
}

// The demo database's own range: a first invoice takes its first number;
// the series typed, its first special number; saved with the numbers in
// force (a number outside a range would be refused); the return after it
// the next invoice number, and the next invoice its series again.
TEST_F(Numbering, TheDemoRangeNumbersAnInvoiceThenAReturn) {
  ASSERT_TRUE(schema::buildDemoDatabase(dir.path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
  open();
  // The first invoice of all takes the series of the range the journal
  // holds at its date, and the range's first numbers.
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000001|QVA|000001      ");
  EXPECT_TRUE(ws->rt.eval("VAL_X2()").logical());
  ASSERT_TRUE(ws->rt.eval("FAC_RECOP()").logical());
  ws->propose("MVR  RETURA");
  ws->rt.setVar("FAC_INTRS", Value::chr("QVA"));
  EXPECT_TRUE(ws->rt.eval("VAL_INTRSG(.F., 'QVA')").logical());
  EXPECT_EQ(ws->numbers(), "000002|QVA|000002      ");
  EXPECT_TRUE(ws->rt.eval("VAL_X2()").logical());
  ASSERT_TRUE(ws->rt.eval("FAC_RECOP()").logical());
  ws->propose("MVF  FACT A");
  EXPECT_EQ(ws->numbers(), "000003|QVA|000003      ");
}

// The first return after invoices of the range: its type has no document
// yet, so it takes the series of the range in force and the next numbers,
// and the range check lets it be saved.
TEST_F(Numbering, TheFirstReturnAfterInvoicesTakesTheRangesSeries) {
  ASSERT_TRUE(schema::buildDemoDatabase(dir.path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
  open();
  ws->propose("MVF  FACT A");
  ASSERT_TRUE(ws->rt.eval("FAC_RECOP()").logical());
  ws->propose("MVR  RETURA");
  EXPECT_EQ(ws->numbers(), "000002|QVA|000002      ");
  ws->messages.clear();
  EXPECT_TRUE(ws->rt.eval("VAL_X2()").logical());
  EXPECT_EQ(ws->messages, std::vector<std::string>{});
}

// Eight workstations each add 50 documents (invoices and returns in turn)
// with the numbers proposed, proposing again after a refusal; the ranges,
// then the scripts.
TEST_F(Numbering, EightWorkstationsNeverShareANumber) {
  const int each = std::getenv("QV_CI") ? 12 : 50;
  for (bool scripts : {false, true}) {
    ws.reset();
    dir = coretest::TempDir();
    build("  ", scripts);
    {
      Station first(dir.path);
      addHeader(first, "MVF", "FACT", "000099", scripts ? "SCR000000000001" : "ABC000000");
    }
    std::vector<pid_t> pids;
    for (int s = 0; s < 8; ++s) {
      pid_t pid = ::fork();
      if (pid == 0) {
        // Whatever happens, the workstation ends here: an exception left to
        // the test framework would run the rest of the test, and the
        // fixture's clean-up, in the child too.
        int code = 2;
        try {
          Station w(dir.path, scripts ? Value() : Value::logical(true));
          if (w.ok) {
            code = 0;
            for (int i = 0; i < each && code == 0; ++i) {
              int tries = 0;
              for (;;) {
                w.propose(i % 2 ? "MVR  RETURA" : "MVF  FACT A");
                if (w.rt.eval("FAC_RECOP()").logical()) break;
                if (++tries > 200) {
                  code = 1;
                  break;
                }
              }
            }
          }
        } catch (const std::exception& e) {
          std::fprintf(stderr, "workstation %d: %s\n", s, e.what());
          code = 3;
        } catch (...) {
          std::fprintf(stderr, "workstation %d: an exception\n", s);
          code = 3;
        }
        ::_exit(code);
      }
      pids.push_back(pid);
    }
    for (pid_t p : pids) {
      int status = 0;
      ::waitpid(p, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    open();
    table::Table& fac = ws->t("fac");
    std::set<std::string> types, journals, specials;
    int live = 0;
    for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
      if (fac.deleted()) continue;
      ++live;
      auto f = [&](const char* n) { return fac.get(fac.fieldPos(n)).str(); };
      EXPECT_TRUE(types.insert(f("TIP") + f("NRFAC")).second) << f("TIP") << f("NRFAC");
      EXPECT_TRUE(journals.insert(f("NRJUR") + f("NRFAC")).second) << f("NRJUR") << f("NRFAC");
      if (!trimBlanks(f("NRRS")).empty()) {
        EXPECT_TRUE(specials.insert(f("NRRS")).second) << f("NRRS");
      }
    }
    EXPECT_EQ(live, 8 * each + 1) << (scripts ? "scripts" : "ranges");
  }
}

}  // namespace
}  // namespace qv::invoicing
