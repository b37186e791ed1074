// Lot transfers: the quantities of both lots and the receipt's warehouse,
// a second transfer into the same target lot, every refusal with its text,
// the open lot, the whole lot that goes (or may not), a target lot that
// appears meanwhile, a refused log lock and a failed append that change
// nothing, the window driven by keys, and two workstations transferring
// from one lot to the same new warehouse at once as real processes.
#include "stock/lot_transfer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/journal.h"
#include "core/journal_binding.h"
#include "core/testing/other_station.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "stock/lot_transfer_testkit.h"

namespace qv::stock {
namespace {

using testing::kValidated;
using testing::LotStation;
using testing::LotTransfers;

bool logged(LotStation& w, const std::string& text) {
  EXPECT_TRUE(h_UseAlias(w.rt, {"hlog"}));
  table::Table& log = w.t("hlog");
  for ((void)log.goTop(); !log.eof(); (void)log.skip(1))
    for (int i = 1; i <= log.fieldCount(); ++i)
      if (log.get(i).isText() && log.get(i).str().find(text) != std::string::npos) return true;
  return false;
}

// The live lots of the receipt 240003: their count in a warehouse and the
// total quantity in.
struct ReceiptLots {
  int in02 = 0;
  double totalIn = 0;
};
ReceiptLots receiptLots(LotStation& w) {
  ReceiptLots r;
  table::Table& lots = w.t("lotm");
  (void)lots.setOrder(4);
  for ((void)lots.seek(Value::chr(kValidated), table::SeekMode::Soft);
       !lots.eof() && lots.get(lots.fieldPos("NRTRAN")).str() == kValidated; (void)lots.skip(1)) {
    if (lots.deleted()) continue;
    if (lots.get(lots.fieldPos("GEST")).str() == "02  ") ++r.in02;
    r.totalIn += lots.get(lots.fieldPos("STOCI")).num();
  }
  return r;
}

TEST_F(LotTransfers, TwoTransfersFillOneTargetLot) {
  ASSERT_TRUE(lots->transfer("01", "02", 4)) << ::testing::PrintToString(lots->messages);
  EXPECT_EQ(lots->lotNum("01", "STOCI"), 6);
  EXPECT_EQ(lots->lotNum("01", "IESIRI"), 3);
  EXPECT_EQ(lots->lotNum("01", "NB_UPD"), 1);
  ASSERT_TRUE(lots->lot("02"));
  EXPECT_EQ(lots->field("lotm", "STOCI").num(), 4);
  EXPECT_EQ(lots->field("lotm", "IESIRI").num(), 0);
  EXPECT_EQ(lots->field("lotm", "CIST").num(), 0);
  EXPECT_EQ(lots->field("lotm", "PCONT").num(), 2000);  // the source's prices
  EXPECT_EQ(lots->field("lotm", "CONT").str(), "371        ");
  EXPECT_EQ(lots->field("lotm", "NB_UPD").num(), 0);
  ASSERT_TRUE(lots->at(kValidated));
  EXPECT_EQ(lots->field("tran", "GEST").str(), "    ");
  EXPECT_EQ(lots->field("tran", "NB_UPD").num(), 1);
  EXPECT_TRUE(logged(*lots, "Transfer intre gestiuni"));

  ASSERT_TRUE(lots->transfer("01", "02", 2));
  EXPECT_EQ(lots->lotNum("01", "STOCI"), 4);
  EXPECT_EQ(lots->lotNum("02", "STOCI"), 6);
  EXPECT_EQ(lots->lotNum("02", "NB_UPD"), 1);
  EXPECT_EQ(receiptLots(*lots).in02, 1);
  EXPECT_EQ(receiptLots(*lots).totalIn, 10);
  EXPECT_FALSE(Env::posix().exists(runJournal(lots->rt).journalPath(kTransactionName)));
}

TEST_F(LotTransfers, RefusalsNameTheirReason) {
  struct Case {
    const char* target;
    double qty;
    std::string message;  // "" accepted
  } cases[] = {
      {"99", 1, "Gestiune INEXISTENTA !"},
      {"", 1, "Gestiune INEXISTENTA !"},
      {"01", 1, "Aceeasi gestiune !"},
      {"03", 1, "Conturile ar fi diferite in cele doua gestiuni !"},
      {"02", 8, "Cantitate prea mare !"},  // 7 free
      {"02", -1, "Cantitate eronata !"},
      {"02", 0, "Cantitate eronata !"},
      {"02", 7.0001, ""},  // 7.000 after rounding: the whole free stock
  };
  const std::string before = records("LOTM.DBF");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.qty));
    ASSERT_TRUE(lots->lot("01"));
    std::optional<LotTransfer> x = LotTransfer::fromCurrent(lots->rt);
    ASSERT_TRUE(x);
    std::string why = x->chooseTarget(c.target);
    if (why.empty()) why = x->chooseQuantity(c.qty);
    EXPECT_EQ(why, c.message);
  }
  EXPECT_EQ(records("LOTM.DBF"), before);
}

TEST_F(LotTransfers, AnOpenLotGivesAnyQuantityAndStaysOpen) {
  lots.reset();
  ws = std::make_unique<testing::Workstation>(path);
  lotFigures(0, 5);
  station();
  ASSERT_TRUE(lots->transfer("01", "02", 25));
  EXPECT_EQ(lots->lotNum("01", "STOCI"), 0);
  EXPECT_EQ(lots->lotNum("01", "IESIRI"), 5);
  EXPECT_EQ(lots->lotNum("02", "STOCI"), 25);
}

TEST_F(LotTransfers, TheWholeLotWithoutExitsMovesAndTheSourceGoes) {
  lots.reset();
  ws = std::make_unique<testing::Workstation>(path);
  lotFigures(10, 0);
  station();
  ASSERT_TRUE(lots->transfer("01", "02", 10));
  EXPECT_FALSE(lots->lot("01"));
  EXPECT_EQ(lots->lotNum("02", "STOCI"), 10);
  EXPECT_EQ(receiptLots(*lots).totalIn, 10);
  for (int i = 0; i < lots->t("lotm").orderCount(); ++i) {
    EXPECT_TRUE(lots->t("lotm").verifyIndexes().ok());
  }
}

TEST_F(LotTransfers, TheWholeLotWithAnExitLineIsRefused) {
  lots.reset();
  ws = std::make_unique<testing::Workstation>(path);
  lotFigures(10, 0);
  // A line of a cancelled invoice still refers to the lot.
  ws->append("facr", {{"TIP", Value::chr("FACT")},
                      {"NRFAC", Value::chr("000001")},
                      {"CODMAT", Value::chr("CALC01")},
                      {"GEST", Value::chr("01")},
                      {"NRTRAN", Value::chr(kValidated)},
                      {"CANT", Value::num(1)}});
  station();
  ASSERT_TRUE(lots->lot("01"));
  std::optional<LotTransfer> x = LotTransfer::fromCurrent(lots->rt);
  ASSERT_TRUE(x && x->chooseTarget("02").empty());
  EXPECT_EQ(x->chooseQuantity(10), "Cantitate prea mare !");
  EXPECT_EQ(x->chooseQuantity(9.999), "");
  EXPECT_TRUE(x->save());
  EXPECT_EQ(lots->lotNum("01", "STOCI"), 0.001);
}

TEST_F(LotTransfers, ATargetLotThatAppearedMeanwhileAbandons) {
  ASSERT_TRUE(lots->lot("01"));
  std::optional<LotTransfer> x = LotTransfer::fromCurrent(lots->rt);
  ASSERT_TRUE(x && x->chooseTarget("02").empty() && x->chooseQuantity(4).empty());
  EXPECT_FALSE(x->targetExists());
  // Another workstation adds the lot of the same receipt and item in 02.
  const int other = coretest::inOtherStation<LotStation>(path, [](LotStation& w) {
    w.append("lotm", {{"NRTRAN", Value::chr(kValidated)},
                      {"CODMAT", Value::chr("CALC01")},
                      {"GEST", Value::chr("02")},
                      {"STOCI", Value::num(1)}});
    return true;
  });
  ASSERT_EQ(other, 0);
  const std::string before = records("LOTM.DBF");
  EXPECT_FALSE(x->save());
  EXPECT_TRUE(lots->heard("Modificari de alt utilizator. TRANSFER ABANDONAT !"));
  EXPECT_EQ(records("LOTM.DBF"), before);
  EXPECT_EQ(receiptLots(*lots).in02, 1);
}

TEST_F(LotTransfers, ARefusedLogLockChangesNothingAndBeginsNoTransaction) {
  OpLogConfig c = opLogConfigFor(lots->rt);
  c.retry = [](int) { return false; };
  OpLog log(c);
  log.state(true);
  useRunLog(lots->rt, log);
  const std::string tran = records("TRAN.DBF"), lotsBefore = records("LOTM.DBF");
  {
    coretest::FileLockHolder holder(path + "/HLOG.DBF");
    ASSERT_TRUE(holder.ready);
    EXPECT_FALSE(lots->transfer("01", "02", 4));
  }
  EXPECT_TRUE(lots->heard("Lista evenimente blocata de alt utilizator. TRANSFER ABANDONAT !"));
  EXPECT_EQ(records("TRAN.DBF"), tran);
  EXPECT_EQ(records("LOTM.DBF"), lotsBefore);
  EXPECT_FALSE(Env::posix().exists(runJournal(lots->rt).journalPath(kTransactionName)));
}

TEST_F(LotTransfers, AFailureInsideTheTransactionRollsBackTheReceiptToo) {
  // Whichever write fails, the receipt's warehouse (emptied first) and the
  // lots are as they were.
  for (const char* step : {"source", "target"}) {
    SCOPED_TRACE(step);
    const std::string tran = records("TRAN.DBF"), lotsBefore = records("LOTM.DBF");
    ASSERT_TRUE(lots->lot("01"));
    std::optional<LotTransfer> x = LotTransfer::fromCurrent(lots->rt);
    ASSERT_TRUE(x && x->chooseTarget("02").empty() && x->chooseQuantity(4).empty());
    x->failWhen([step](std::string_view s) { return s == step; });
    EXPECT_FALSE(x->save());
    EXPECT_TRUE(lots->heard("Eroare la scriere in Loturi. TRANSFER ABANDONAT !"));
    EXPECT_EQ(records("TRAN.DBF"), tran);
    EXPECT_EQ(records("LOTM.DBF"), lotsBefore);
    EXPECT_FALSE(Env::posix().exists(runJournal(lots->rt).journalPath(kTransactionName)));
    ASSERT_TRUE(lots->at(kValidated));
    EXPECT_EQ(lots->field("tran", "GEST").str(), "01  ");
  }
}

// The receipts' scripts ask the stock accounts of a warehouse and group
// under their own name, with the answers of the look-up behind it.
TEST_F(LotTransfers, ReceiptScriptsAskTheStockAccountsByTheirName) {
  Runtime& rt = lots->rt;
  EXPECT_TRUE(rt.eval("XR_CONT('02  ', 'GR1   ', @T, @S, @D)", Reach::Script).logical());
  EXPECT_EQ(trimBlanks(rt.eval("T", Reach::Script).str()), "MF");
  EXPECT_EQ(trimBlanks(rt.eval("S", Reach::Script).str()), "371");
  EXPECT_TRUE(rt.eval("XR_CONT('03', '', @T, @S)", Reach::Script).logical());
  EXPECT_EQ(trimBlanks(rt.eval("S", Reach::Script).str()), "372");
  EXPECT_FALSE(rt.eval("XR_CONT('77  ', '', @T, @S)", Reach::Script).logical());
}

TEST_F(LotTransfers, TheWindowTakesTargetAndQuantityThenAsks) {
  // A first transfer makes the target lot; the window finds it (V2 = 4).
  ASSERT_TRUE(lots->transfer("01", "02", 4));
  scripts::testing::RecordingScreen screen(lots->rt);
  ASSERT_TRUE(lots->lot("01"));
  lots->t("lotm").setFilter([] { return true; }, ".T.");
  screen.vb->type("02");
  screen.vb->keys({key::Enter});
  screen.vb->type("2");
  screen.vb->keys({key::Enter});
  screen.vb->type("D");
  screen.vb->keys({key::Enter});
  bool done = false;
  try {
    done = lotmTransf(lots->rt);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(screen.shown("TRANSFER LOT"));
  EXPECT_TRUE(screen.shown("DE LA Gestiunea: 01"));
  EXPECT_TRUE(screen.shown("DE LA Gestiunea: 01          Intrari:       6.000"));
  EXPECT_TRUE(screen.shown("       Iesiri:       3.000  Stoc:       3.000"));
  EXPECT_TRUE(screen.shown("LA    Gestiunea: 02          Intrari:       4.000"));
  // The quantity beside its label, both inside the frame (the title takes
  // the window's first two rows).
  EXPECT_TRUE(screen.shown("\xB3 SE TRANSFERA :          0.000"));
  EXPECT_EQ(lots->t("lotm").filterText(), ".T.");
  EXPECT_EQ(lots->lotNum("01", "STOCI"), 4);
  EXPECT_EQ(lots->lotNum("02", "STOCI"), 6);
  if (::testing::Test::HasFailure())
    for (const std::string& shot : screen.screens) std::cerr << shot;
}

TEST_F(LotTransfers, TwoWorkstationsTransferFromOneLotToTheSameNewWarehouse) {
  lots.reset();
  // Both read the lot and choose the target, then save at the same moment.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 2; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 3;
      {
        LotStation w(path);
        if (w.ok && w.lot("01")) {
          std::optional<LotTransfer> x = LotTransfer::fromCurrent(w.rt);
          if (x && x->chooseTarget("02").empty() && x->chooseQuantity(3).empty()) {
            char b = 0;
            (void)!::read(go[0], &b, 1);
            code = x->save() ? 0 : 1;
          }
        }
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  ASSERT_EQ(::write(go[1], "xx", 2), 2);
  int saved = 0;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_LE(WEXITSTATUS(status), 1);
    saved += WEXITSTATUS(status) == 0;
  }
  EXPECT_GE(saved, 1);
  LotStation w(path);
  ASSERT_TRUE(w.ok);
  const ReceiptLots r = receiptLots(w);
  EXPECT_EQ(r.in02, 1);  // never a duplicate key
  EXPECT_EQ(r.totalIn, 10);
  EXPECT_EQ(w.lotNum("02", "STOCI"), 3.0 * saved);
  EXPECT_TRUE(w.t("lotm").verifyIndexes().ok());
}

}  // namespace
}  // namespace qv::stock
