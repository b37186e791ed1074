// The delete of a receipt and the append of a lot, each under the receipt's
// record lock: every refusal, a counter changed elsewhere, and a delete
// racing an append on another workstation (real processes) never leaving a
// lot without its receipt.
#include "stock/receipt_records.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;
using testing::Receipts;
using testing::Workstation;

std::vector<std::pair<std::string, Value>> lotOf(const char* item) {
  return {{"CODMAT", Value::chr(item)}, {"GEST", Value::chr("01")}, {"STOCI", Value::num(1)}};
}

void newReceipt(Workstation& w, const std::string& number) {
  w.append("tran", {{"NRJUR", Value::chr("MR")},
                    {"NRTRAN", Value::chr(number)},
                    {"TIPDCM", Value::chr("NIRC")},
                    {"MODEL", Value::chr("A")},
                    {"DATAINT", Value::date(Date::fromYmd(2024, 3, 10))},
                    {"NB_UPD", Value::num(0)}});
}

TEST_F(Receipts, DeleteRefusals) {
  newReceipt(*ws, "240010");
  ws->append("inc", {{"NRFAC", Value::chr("240010")}, {"TIPFACT", Value::chr("V")}});
  struct {
    const char* number;
    double counter;
    std::string message;
  } cases[] = {
      {kInternal, 0, "Documentul are rinduri. STERGERE ABANDONATA !"},
      {kValidated, 0, "Receptie validata ! STERGERE INTERZISA !"},
      {"240010", 0, "Receptie existenta in Incasari. STERGERE ABANDONATA !"},
      {"240010", 3, "Modificari de alt Utilizator. STERGERE ABANDONATA !"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ws->at(c.number));
    bool deleted = true;
    EXPECT_EQ(deleteReceipt(ws->rt, c.counter, &deleted), c.message);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(ws->at(c.number));
  }
  newReceipt(*ws, "240011");
  ASSERT_TRUE(ws->at("240011"));
  bool deleted = false;
  EXPECT_EQ(deleteReceipt(ws->rt, 0, &deleted), "");
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(ws->at("240011"));
}

TEST_F(Receipts, AppendingALotChecksTheReceiptAndTheKey) {
  ASSERT_TRUE(ws->at(kImport));
  bool added = false;
  EXPECT_EQ(appendLot(ws->rt, 0, lotOf("ZAH01"), &added), "");
  EXPECT_TRUE(added);
  EXPECT_EQ(appendLot(ws->rt, 0, lotOf("ZAH01"), &added),
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");  // the key exists
  EXPECT_FALSE(added);
  EXPECT_EQ(appendLot(ws->rt, 5, lotOf("ART01"), &added),
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");  // the receipt changed
  table::Table& lots = ws->t("lotm");
  (void)lots.setOrder(4);
  int live = 0;
  for ((void)lots.seek(Value::chr(kImport), table::SeekMode::Soft);
       !lots.eof() && lots.get(lots.fieldPos("NRTRAN")).str() == kImport; (void)lots.skip(1))
    ++live;
  EXPECT_EQ(live, 2);  // the demo's lot and the one added
}

// One workstation deletes a new receipt while another appends a lot to it,
// both started together: the receipt survives with its lot, or both are
// gone; never a lot without its receipt.
TEST_F(Receipts, ADeleteRacingALotAppendLeavesNoOrphan) {
  const int rounds = std::getenv("QV_CI") ? 6 : 30;
  int kept = 0, gone = 0;
  for (int r = 0; r < rounds; ++r) {
    const std::string number = std::to_string(240100 + r);
    newReceipt(*ws, number);
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    auto racer = [&](bool deleting) {
      pid_t pid = ::fork();
      if (pid != 0) return pid;
      int code = 3;
      {
        Workstation w(path);
        // Ready (or not) once open and on the receipt, then wait for the go.
        const bool on = w.ok && w.at(number);
        char b = on ? '1' : '0';
        const bool told = ::write(ready[1], &b, 1) == 1;
        ::close(ready[1]);
        if (told && on && ::read(go[0], &b, 1) == 1) {
          bool done = false;
          if (deleting)
            (void)deleteReceipt(w.rt, 0, &done);
          else
            (void)appendLot(w.rt, 0, lotOf("CALC01"), &done);
          code = 0;
        }
      }
      ::_exit(code);
    };
    pid_t a = racer(true), b = racer(false);
    ::close(ready[1]);  // a station that dies unready ends the wait
    // Both stations open before either starts (a slow start must not let
    // the delete run before the other station has found the receipt).
    std::string readiness;
    char c;
    while (readiness.size() < 2 && ::read(ready[0], &c, 1) == 1) readiness += c;
    EXPECT_EQ(readiness, "11");
    ASSERT_EQ(::write(go[1], "xx", 2), 2);
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    for (int fd : {go[0], go[1], ready[0]}) ::close(fd);
    EXPECT_EQ(WEXITSTATUS(sa), 0);
    EXPECT_EQ(WEXITSTATUS(sb), 0);
    const bool receipt = ws->at(number);
    table::Table& lots = ws->t("lotm");
    (void)lots.setOrder(4);
    const bool lot = lots.seek(Value::chr(number), table::SeekMode::Exact).ok() && lots.found();
    EXPECT_FALSE(lot && !receipt) << "orphan lot of " << number;
    (receipt ? kept : gone) += 1;
  }
  EXPECT_EQ(kept + gone, rounds);
}

}  // namespace
}  // namespace qv::stock
