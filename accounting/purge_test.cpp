// The purge of old documents over documents written directly before the
// demo's own: the cut-off is exclusive, the stages in order with their
// coherence messages, documents with collections left alone by stage 1, a
// return blocking its invoice, a table held elsewhere ending the purge
// before any change, and the marks of SETX.
#include "accounting/purge.h"

#include <gtest/gtest.h>

#include "accounting/register_postings.h"
#include "core/interaction.h"
#include "core/testing/other_station.h"
#include "entity/record/run_tables.h"
#include "invoicing/register_invoicing.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "stock/stock_testkit.h"

namespace qv::accounting {
namespace {

using stock::testing::Workstation;

TEST(PurgeMarks, SetXMarksOnce) {
  EXPECT_EQ(setX("V  "), "VX ");
  EXPECT_EQ(setX("   "), "X  ");
  EXPECT_EQ(setX("X  "), "X  ");
  EXPECT_EQ(setX(setX("P  ")), "PX ");
  EXPECT_TRUE(isX("VX "));
  EXPECT_FALSE(isX("V  "));
}

// A workstation with the documents' rests (receipts and invoices) and the
// purge's functions.
struct PurgeStation : Workstation {
  explicit PurgeStation(const std::string& dir) : Workstation(dir) {
    invoicing::registerInvoicingFunctions(rt.registry());
    registerPostingFunctions(rt.registry());
  }
};

class PurgeTest : public stock::testing::Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    ws.reset();
    ws = std::make_unique<PurgeStation>(path);
    ASSERT_TRUE(ws->ok);
  }
  void receipt(const char* nr, Date day, const char* state, double val, double pla) {
    ws->append("tran", {{"NRJUR", Value::chr("MR")},
                        {"NRTRAN", Value::chr(nr)},
                        {"TIPDCM", Value::chr("NIR")},
                        {"DATAINT", Value::date(day)},
                        {"STARE", Value::chr(state)},
                        {"CODL", Value::chr("F")},
                        {"VAL", Value::num(val)},
                        {"PLA", Value::num(pla)}});
  }
  void lot(const char* nr, const char* item, double in, double out) {
    ws->append("lotm", {{"NRTRAN", Value::chr(nr)},
                        {"CODMAT", Value::chr(item)},
                        {"GEST", Value::chr("01")},
                        {"STOCI", Value::num(in)},
                        {"IESIRI", Value::num(out)}});
  }
  void invoice(const char* nr, Date day, const char* state, double val, double pla,
               const char* journal = "MVF", const char* returned = "") {
    ws->append("fac", {{"NRJUR", Value::chr(journal)},
                       {"TIP", Value::chr("FAC")},
                       {"NRFAC", Value::chr(nr)},
                       {"DATAFAC", Value::date(day)},
                       {"STARE", Value::chr(state)},
                       {"CODL", Value::chr("F")},
                       {"VALINC", Value::num(val)},
                       {"VALPLA", Value::num(pla)},
                       {"NRSEC", Value::chr(returned)}});
  }
  void line(const char* nr, const char* lotNr, const char* item, double qty) {
    ws->append("facr", {{"TIP", Value::chr("FAC")},
                        {"NRFAC", Value::chr(nr)},
                        {"CODMAT", Value::chr(item)},
                        {"GEST", Value::chr("01")},
                        {"NRTRAN", Value::chr(lotNr)},
                        {"CANT", Value::num(qty)}});
  }
  void cash(const char* sheet, Date day, const char* doc, const char* kind, double sum,
            const char* state = "V  ", const char* tipip = "I") {
    ws->append("inc", {{"NRJUR", Value::chr("MIC")},
                       {"NRFILA", Value::chr(sheet)},
                       {"DATA", Value::date(day)},
                       {"STARE", Value::chr(state)},
                       {"NRFAC", Value::chr(doc)},
                       {"TIPFACT", Value::chr(kind)},
                       {"SUMAFAC", Value::num(sum)},
                       {"TIPIP", Value::chr(tipip)}});
  }
  // The live rows of a table whose field `key` begins with `prefix`, as
  // "key/STARE".
  std::vector<std::string> live(const char* alias, const char* key, const std::string& prefix) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {alias}));
    table::Table& t = ws->t(alias);
    (void)t.setOrder(0);
    std::vector<std::string> out;
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      const std::string k = rundata::text(t, key);
      if (!t.deleted() && k.compare(0, prefix.size(), prefix) == 0)
        out.push_back(trimBlanks(k) + "/" + trimBlanks(rundata::text(t, "STARE")));
    }
    return out;
  }
  PurgeResult purge(std::optional<double> wait = 0) {
    PurgeUi ui;
    ui.error = [this](const std::string& m) { errors.push_back(m); };
    return runPurge(ws->rt, {kCutoff, false, false, wait}, ui);
  }
  static inline const Date kCutoff = Date::fromYmd(2020, 1, 1);
  std::vector<std::string> errors;
};

TEST_F(PurgeTest, TheStagesKeepTheDatabaseCoherent) {
  const Date old = Date::fromYmd(2019, 5, 10);
  // Receipts: 901 paid before the cut-off, 902 paid on it, 903 paid 100
  // but its register holds 90.
  receipt("900901", old, "V  ", 100, 100);
  cash("990001", Date::fromYmd(2019, 6, 1), "900901", "F", 100);
  receipt("900902", old, "V  ", 100, 100);
  cash("990002", kCutoff, "900902", "F", 100);
  receipt("900903", old, "V  ", 100, 100);
  cash("990003", Date::fromYmd(2019, 6, 1), "900903", "F", 90);
  // A lot issued 10, its validated exits 9.5: it stays; an exhausted lot
  // with one validated exit goes with it and marks its invoice.
  receipt("900904", old, "V  ", 0, 0);
  lot("900904", "ART1", 10, 10);
  invoice("900801", old, "V  ", 50, 0);
  line("900801", "900904", "ART1", 9.5);
  receipt("900905", old, "V  ", 0, 0);
  lot("900905", "ART2", 4, 4);
  invoice("900802", old, "V  ", 40, 40);
  line("900802", "900905", "ART2", 4);
  cash("990004", Date::fromYmd(2019, 7, 1), "900802", " ", 40);
  // Invoices never validated: 803 without collections loses its line, is
  // marked and goes; 804 was collected on and is left alone.
  invoice("900803", old, "   ", 30, 0);
  line("900803", "900904", "ART1", 1);
  invoice("900804", old, "   ", 30, 10);
  line("900804", "900904", "ART1", 2);
  // A collected invoice whose return is dated after the cut-off stays.
  invoice("900805", old, "V  ", 20, 20);
  cash("990005", Date::fromYmd(2019, 8, 1), "900805", " ", 20);
  invoice("900806", Date::fromYmd(2020, 2, 1), "V  ", -5, 0, "MVR", "900805");
  // Loose cash rows: not validated, settling nothing, a sheet balance.
  cash("990006", old, "", " ", 7, "   ");
  cash("990007", old, "", " ", 8);
  cash("990008", old, "900901", "F", 0, "V  ", "S");

  const PurgeResult r = purge();
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(live("tran", "NRTRAN", "9009"),
            (std::vector<std::string>{"900902/V", "900903/V", "900904/V"}));
  EXPECT_EQ(live("lotm", "NRTRAN", "9009"), (std::vector<std::string>{"900904/"}));
  EXPECT_EQ(live("fac", "NRFAC", "9008"),
            (std::vector<std::string>{"900801/V", "900804/", "900805/V", "900806/V"}));
  EXPECT_EQ(live("facr", "NRFAC", "9008"), (std::vector<std::string>{"900801/", "900804/"}));
  EXPECT_EQ(live("inc", "NRFILA", "9900"),
            (std::vector<std::string>{"990002/V", "990003/V", "990005/V"}));
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Eroare coerenta lot de stoc-iesiri:      10.000 #        9.500",
                        "Eroare coerenta receptie-plati:       100.00 #        90.00"}));
  EXPECT_EQ(r.counts[1], 2);  // 900901, 900905
  EXPECT_EQ(r.counts[2], 1);
  EXPECT_EQ(r.counts[3], 2);  // 900802, 900803
  EXPECT_EQ(r.counts[4], 2);
  EXPECT_EQ(r.counts[5], 5);
  EXPECT_TRUE(ws->logged(kPurgeTitle));
}

// The invoices' side: an exit lot whose document is gone keeps its lot; an
// invoice whose collections add up to another amount stays; a return dated
// before the cut-off that still holds an exit lot keeps its invoice.
TEST_F(PurgeTest, TheInvoicesCoherenceKeepsTheirDocuments) {
  const Date old = Date::fromYmd(2019, 5, 10);
  receipt("900907", old, "   ", 0, 0);
  lot("900907", "ART3", 2, 0);
  line("900899", "900907", "ART3", 2);
  invoice("900811", old, "V  ", 50, 50);
  cash("990011", Date::fromYmd(2019, 6, 1), "900811", " ", 45);
  receipt("900908", old, "V  ", 0, 0);
  lot("900908", "ART4", 10, 0);
  invoice("900812", old, "V  ", 20, 20);
  cash("990012", Date::fromYmd(2019, 6, 1), "900812", " ", 20);
  invoice("900813", Date::fromYmd(2019, 6, 2), "V  ", -5, 0, "MVR", "900812");
  line("900813", "900908", "ART4", -1);

  const PurgeResult r = purge();
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(errors, (std::vector<std::string>{
                        kExitLotWithoutDocument,
                        "Eroare coerenta factura-incasari:        50.00 #        45.00"}));
  EXPECT_EQ(live("lotm", "NRTRAN", "9009"), (std::vector<std::string>{"900907/", "900908/"}));
  EXPECT_EQ(live("facr", "NRFAC", "9008"), (std::vector<std::string>{"900899/", "900813/"}));
  EXPECT_EQ(live("fac", "NRFAC", "9008"),
            (std::vector<std::string>{"900811/V", "900812/V", "900813/V"}));
  EXPECT_EQ(live("inc", "NRFILA", "9900"), (std::vector<std::string>{"990011/V", "990012/V"}));
  EXPECT_EQ(r.counts[3], 0);
  EXPECT_EQ(r.counts[5], 0);
}

TEST_F(PurgeTest, StageOneMarksThenStageFourTakesTheDocument) {
  invoice("900803", Date::fromYmd(2019, 5, 10), "   ", 30, 0);
  line("900803", "900904", "ART1", 1);
  PurgeUi ui;
  ui.confirm = [](int stage) { return stage == 1; };
  ASSERT_TRUE(runPurge(ws->rt, {kCutoff, false, false, 0}, ui).started);
  EXPECT_EQ(live("fac", "NRFAC", "9008"), (std::vector<std::string>{"900803/X"}));
  EXPECT_TRUE(live("facr", "NRFAC", "9008").empty());
  // A second mark changes nothing; stage 4 takes it.
  ui.confirm = [](int stage) { return stage == 1 || stage == 4; };
  const PurgeResult r = runPurge(ws->rt, {kCutoff, false, false, 0}, ui);
  EXPECT_TRUE(live("fac", "NRFAC", "9008").empty());
  EXPECT_EQ(r.counts[3], 1);
}

TEST_F(PurgeTest, ATableHeldElsewhereEndsThePurgeBeforeAnyChange) {
  receipt("900901", Date::fromYmd(2019, 5, 10), "V  ", 0, 0);
  ws.reset();
  coretest::FileLockHolder other(path + "/INC.DBF");
  ASSERT_TRUE(other.ready);
  const std::string before = stock::testing::dbfRecords(path + "/TRAN.DBF");
  ws = std::make_unique<PurgeStation>(path);
  ASSERT_TRUE(ws->ok);
  rundata::closeTables(ws->rt, {"tran", "lotm"});
  const PurgeResult r = purge();
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(stock::testing::dbfRecords(path + "/TRAN.DBF"), before);
}

TEST_F(PurgeTest, TheFormAsksEveryStageAndShowsTheCounters) {
  invoice("900803", Date::fromYmd(2019, 5, 10), "   ", 30, 0);
  line("900803", "900904", "ART1", 1);
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  scripts::testing::OpenAccess access{ws->rt};
  rundata::closeTables(ws->rt, {"tran", "lotm"});
  screen->vb->type("01012020");
  screen->vb->keys({key::ctrl('W')});
  // Stages 1 and 4 only; any key at the end.
  for (const char* answer : {"D", "N", "N", "D", "N"}) {
    screen->vb->type(answer);
    screen->vb->keys({key::Enter});
  }
  screen->vb->keys({key::Esc});
  EXPECT_TRUE(ws->rt.eval("DELVELTOM()").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("STERGERI DOCUMENTE"));
  EXPECT_TRUE(screen->shown("ETAPA 4. - Facturi/iesiri"));
  EXPECT_TRUE(screen->shown("Stergeti ? [D,N] :"));
  EXPECT_TRUE(screen->shown("Factura/doc.iesire :"));
  EXPECT_TRUE(live("fac", "NRFAC", "9008").empty());
}

// The purge's inner steps are known by name; a formula calling one outside a
// purge gets the refusal, its variable by reference stays and the tables too.
TEST_F(PurgeTest, ItsStepsCalledFromAFormulaRefuseAndChangeNothing) {
  receipt("900901", Date::fromYmd(2019, 5, 10), "V  ", 0, 0);
  lot("900901", "ART1", 1, 1);
  invoice("900803", Date::fromYmd(2019, 5, 10), "   ", 30, 0);
  line("900803", "900901", "ART1", 1);
  cash("000001", Date::fromYmd(2019, 5, 10), "", " ", 5, "   ");
  std::string said;  // the message shown
  CoreUiHooks hooks;
  hooks.message = [&said](std::string_view m) { said = m; };
  setCoreUiHooks(ws->rt, hooks);
  const char* files[] = {"TRAN", "LOTM", "FAC", "FACR", "INC"};
  std::vector<std::string> before;
  for (const char* f : files) before.push_back(stock::testing::dbfRecords(path + "/" + f + ".DBF"));
  const std::pair<const char*, const char*> calls[] = {
      {"ETAPA1", "ETAPA1()"},
      {"ETAPA2", "ETAPA2(.T., .T.)"},
      {"ETAPA3", "ETAPA3()"},
      {"ETAPA4", "ETAPA4()"},
      {"ETAPA5", "ETAPA5()"},
      {"FACR_VERST", "FACR_VERST('ART1      01900901', 1, @X_OK)"},
      {"INC_VERST", "INC_VERST('900901F', 0, '   ', 0, @X_OK)"},
      {"AFINR", "AFINR(1)"},
      {"DELINR", "DELINR(1)"},
      {"AFDEL", "AFDEL()"}};
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(call);
    ws->rt.setVar("X_OK", Value::logical(true));
    said.clear();
    const Value v = ws->rt.eval(call);
    EXPECT_TRUE(v.isLogical() && !v.logical());
    EXPECT_TRUE(ws->rt.getVar("X_OK").logical());
    EXPECT_EQ(said, std::string(name) + "() -se executa numai in cadrul stergerii documentelor !");
  }
  rundata::closeTables(ws->rt, {"tran", "lotm", "fac", "facr", "inc"});
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(stock::testing::dbfRecords(path + "/" + files[i] + ".DBF"), before[i]) << files[i];
}

}  // namespace
}  // namespace qv::accounting
