// Sheet closing: the revaluation of a currency sheet, the balance carried
// from sheet to sheet, the refusals that change nothing, two workstations
// closing one sheet.
#include "cash/sheet_closing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cash/sheet_testkit.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using testing::Row;
using testing::Station;

// Checks kind, amount, new balance and exact text together, over a gain, a loss, a zero
// difference, a rounding case and a negative balance. In the last, -200 x 4.975 is -995, which is
// 5 below -990, hence a loss.
TEST(Revaluation, GainAndLossWithTheirTexts) {
  struct Case {
    double currency, lei, rate;
    char kind;
    double amount, revalued;
    const char* text;
  } cases[] = {
      {1000, 4950, 4.975, 'I', 25, 4975, "= 1000.00 x 4.975000 - 4950.00"},
      {1000, 5000, 4.975, 'P', 25, 4975, "= 5000.00 - 1000.00 x 4.975000"},
      {1000, 4975, 4.975, 'I', 0, 4975, "= 1000.00 x 4.975000 - 4975.00"},
      // rate x currency rounds half away first: 4975.335 -> 4975.34
      {1000, 4975, 4.975335, 'I', 0.34, 4975.34, "= 1000.00 x 4.975335 - 4975.00"},
      {-200, -990, 4.975, 'P', 5, -995, "= -990.00 - -200.00 x 4.975000"},
  };
  for (const Case& c : cases) {
    const Revaluation r = revalue(c.currency, c.lei, c.rate);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(r.amount, c.amount) << c.text;
    EXPECT_DOUBLE_EQ(r.revalued, c.revalued) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
}

class SheetClosing : public testing::Sheets {};

TEST_F(SheetClosing, ACurrencySheetIsRevaluedAndClosed) {
  // The same 1000 EUR is closed from both sides of its value of 4975 lei, so the difference is 25
  // each time and only the kind and the text change.
  for (double lei : {4950.0, 5000.0}) {
    fresh();
    euroSheet(lei);
    // The journal is passed without its padding, which closeSheet has to add.
    const ClosingResult c = closeSheet(ws->rt, "MIB", "240001");
    ASSERT_TRUE(c.closed) << c.message;
    const bool gain = lei < 4975;
    // The kind is part of the key sought, so finding the row also proves that "I" or "P" was
    // written to it.
    ASSERT_TRUE(ws->row(std::string("MIB  240001") + (gain ? "I" : "P") + "20240331"));
    EXPECT_EQ(ws->str("TIPDOC"), "REEV ");
    EXPECT_EQ(ws->num("SUMA"), 25);
    EXPECT_EQ(ws->num("SUMAFAC"), 25);
    EXPECT_EQ(ws->num("SUMAVAL"), 0);
    EXPECT_EQ(trimBlanks(ws->str("OBS2FAC")),
              gain ? "= 1000.00 x 4.975000 - 4950.00" : "= 5000.00 - 1000.00 x 4.975000");
    ASSERT_TRUE(ws->row("MIB  240001S"));
    // Gain or loss, the balance row ends at the revalued 4975 lei, while the currency balance
    // stays 1000.
    EXPECT_EQ(ws->num("SUMA"), 4975);
    EXPECT_EQ(ws->num("SUMAVAL"), 1000);
    EXPECT_EQ(ws->str("MONEDA"), "EUR");
    EXPECT_EQ(ws->str("TIPDOC"), "SOLD ");
    EXPECT_EQ(ws->str("NRDOC"), std::string(20, '-'));
    EXPECT_EQ(ws->field("inc", "DATA").date(), Date::fromYmd(2024, 3, 31));
    EXPECT_EQ(ws->field("inc", "DATADOC").date(), Date::fromYmd(2024, 3, 31));
    EXPECT_TRUE(ws->logged("Inchidere fila"));
  }
}

// The first sheet gives 100 - 30 = 70, and the second opens from that: 70 - 80.5 = -10.5. A
// negative balance is carried like any other.
TEST_F(SheetClosing, TheFirstSheetStartsFromZeroAndTheNextFromItsBalance) {
  add({.lei = 100});
  add({.kind = "P", .day = 12, .lei = 30});
  ASSERT_TRUE(closeSheet(ws->rt, "MIC  ", "240001").closed);
  ASSERT_TRUE(ws->row("MIC  240001S"));
  EXPECT_EQ(ws->num("SUMA"), 70);
  // The balance row takes the date of the sheet's latest row, the 12th.
  EXPECT_EQ(ws->field("inc", "DATA").date(), Date::fromYmd(2024, 3, 12));
  add({.sheet = "240002", .kind = "P", .day = 14, .lei = 80.5});
  ASSERT_TRUE(closeSheet(ws->rt, "MIC  ", "240002").closed);
  ASSERT_TRUE(ws->row("MIC  240002S"));
  EXPECT_EQ(ws->num("SUMA"), -10.5);
}

TEST_F(SheetClosing, RefusalsLeaveTheRegisterAsItWas) {
  struct Case {
    const char* what;
    // Each builder fills a fresh register with just what leads to its refusal, and has to get past
    // the checks that come earlier in plan.
    void (*build)(SheetClosing&);
    const char *journal, *sheet, *message;
  } cases[] = {
      {"a rate of the previous month",
       [](SheetClosing& t) {
         // The balance row of the sheet before lets the walk start; without it the refusal would
         // still have to come from the rate, but the opening balance would be zero.
         t.add({.journal = "MIB  ",
                .sheet = "240000",
                .kind = "S",
                .type = "SOLD ",
                .day = -1,
                .money = "EUR"});
         t.add({.journal = "MIB  ", .day = -1, .currency = 10, .lei = 50, .money = "EUR"});
         // The expected text puts this row on 2 April, so the rate added for day 29 lies outside
         // its month.
         t.add({.journal = "MIB  ", .type = "REEV ", .day = -2, .money = "EUR"});
         t.rate(29, 4.975);
       },
       "MIB  ", "240001", "Lipsa curs reevaluare in luna curenta pentru data: 2024/04/02"},
      {"a sheet closed already",
       [](SheetClosing& t) {
         t.add({.lei = 5});
         t.add({.kind = "S", .type = "SOLD ", .lei = 5});
       },
       "MIC  ", "240001", "Fila este deja inchisa !"},
      {"a sheet whose next one is closed",
       [](SheetClosing& t) {
         // This sheet has no balance row of its own, yet the text expected is that of a closed
         // sheet: sheetClosed answers before nextSheetClosed is asked.
         t.add({.lei = 5});
         t.add({.sheet = "240002", .lei = 5});
         t.add({.sheet = "240002", .kind = "S", .type = "SOLD ", .lei = 10});
       },
       "MIC  ", "240001", "Fila este deja inchisa !"},
      {"a sheet of \"~\"", [](SheetClosing& t) { t.add({.sheet = "~24001", .lei = 5}); }, "MIC  ",
       "~24001", "Fila nu poate fi inchisa !"},
      {"a sheet without rows", [](SheetClosing& t) { t.add({.lei = 5}); }, "MIC  ", "240002",
       "Fila fara incasari/plati !"},
      {"an open previous sheet",
       [](SheetClosing& t) {
         // No balance row follows this one, so the row found just before sheet 240002 is an
         // ordinary one.
         t.add({.lei = 5});
         t.add({.sheet = "240002", .lei = 5});
       },
       "MIC  ", "240002", "Fila precedenta nu este inchisa !"},
      {"two currencies",
       [](SheetClosing& t) {
         // Two currencies in one sheet: whichever is taken as the journal's, one row differs from
         // it.
         t.add({.journal = "MIB  ", .currency = 1, .lei = 5, .money = "EUR"});
         t.add({.journal = "MIB  ", .currency = 1, .lei = 4, .money = "USD"});
       },
       "MIB  ", "240001", "Incasari/Plati in diverse monezi in acelasi jurnal !"},
  };
  for (const Case& c : cases) {
    fresh();
    c.build(*this);
    // The records are compared before and after, so a refusal that altered any value shown by
    // incRecords would fail here.
    const std::string before = incRecords();
    const ClosingResult r = closeSheet(ws->rt, c.journal, c.sheet);
    EXPECT_FALSE(r.closed) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(incRecords(), before) << c.what;
    // The refusal comes before the log's opening entry, so no trace of a closing is expected.
    EXPECT_FALSE(ws->logged("Inchidere fila")) << c.what;
  }
}

TEST_F(SheetClosing, TheMenuAsksTheSheetAndShowsARefusal) {
  add({.lei = 5});
  add({.kind = "S", .type = "SOLD ", .lei = 5});
  add({.sheet = "240002", .lei = 7});
  std::vector<std::string> asked;
  std::string answer = "240001";
  // Stands in for the question: it notes the prompt and the proposed sheet, then returns the
  // chosen sheet through its second argument.
  ws->rt.registry().addCallable("INC_GETFILA", [&](Runtime&, Args& a) {
    asked.push_back(a[0].str() + "|" + a[1].str());
    a.setRef(1, Value::chr(answer));
    return Value::logical(true);
  });
  ws->rt.setVar("X_JUR", Value::chr("MIC  "));
  // Standing on a row of 240002 makes that the sheet proposed, although the answer given first is
  // the closed 240001.
  ASSERT_TRUE(ws->row("MIC  240002"));
  const std::uint32_t at = ws->t("inc").recNo();
  EXPECT_TRUE(incInch(ws->rt));
  EXPECT_EQ(asked, std::vector<std::string>{"Inchidere FILA|240002"});
  EXPECT_TRUE(ws->heard("Fila este deja inchisa !"));
  // The browse is back on its record after the refusal.
  EXPECT_EQ(ws->t("inc").recNo(), at);
  answer = "240002";
  EXPECT_TRUE(incInch(ws->rt));
  ASSERT_TRUE(ws->row("MIC  240002S"));
  // The opening balance of 5 from the closed sheet plus the row of 7.
  EXPECT_EQ(ws->num("SUMA"), 12);
}

TEST_F(SheetClosing, TwoWorkstationsCloseOneSheet) {
  euroSheet(4950);
  // The parent's station is dropped before the forks so that the children do not inherit its open
  // tables; each opens its own.
  ws.reset();
  std::vector<pid_t> children;
  for (int s = 0; s < 2; ++s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // Exit codes carry the result to the parent: 0 closed, 1 refused as already closed, 2 any
      // other outcome, 3 when the station did not open.
      int code = 3;
      {
        // The inner block destroys the station before _exit, which runs no destructors.
        Station w(path);
        if (w.ok) {
          const ClosingResult c = closeSheet(w.rt, "MIB  ", "240001");
          code = c.closed ? 0 : c.message == "Fila este deja inchisa !" ? 1 : 2;
        }
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  int closed = 0, refused = 0;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Either child may win, so the outcomes are counted instead of being tied to a process.
    closed += WEXITSTATUS(status) == 0;
    refused += WEXITSTATUS(status) == 1;
  }
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(refused, 1);
  Station w(path);
  ASSERT_TRUE(w.ok);
  ASSERT_TRUE(w.row("MIB  240001S"));
  // 4950 lei plus the gain of 25, applied once.
  EXPECT_EQ(w.num("SUMA"), 4975);
  (void)w.t("inc").skip(1);
  // Nothing follows the balance row, so the second closing appended no other after it.
  EXPECT_TRUE(w.t("inc").eof());
}

}  // namespace
}  // namespace qv::cash
