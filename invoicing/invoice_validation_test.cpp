// Invoice validation: stock out and back, the rows and header it writes, the
// negative-stock policies with their exact texts, the return that settles its
// invoice and gives back exactly that, the VAT due date before 2014, scripts
// that change the requested state, and refusals that leave every file as it
// was.
#include "invoicing/invoice_validation.h"

#include <gtest/gtest.h>

#include "core/journal.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Validations;

// Prints the caught messages or questions, so that a failed expectation shows what the validation
// told the user.
std::string said(const std::vector<std::string>& v) {
  return ::testing::PrintToString(v);
}

// One full cycle on one document: validate, check header, row and lot, then cancel and check that
// the state is blank and the lot's IESIRI is back at 0.
TEST_F(Validations, FinalValidationTakesStockAndCancellingGivesItBack) {
  addDoc({}, {{"240003", 1, 42.50, 19}});
  // at() does more than position fac: it loads FAC_STARE and FAC_NB_UPD as the form would. It has
  // to run again before each further validation, because the previous one raised the stored
  // counter and a stale FAC_NB_UPD is refused.
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "V  ");
  EXPECT_EQ(ws->field("fac", "VALLIV").num(), 42.50);
  // 19 % of 42.50 is 8.075, rounded up to 8.08; the total below is then 42.50 + 8.08 = 50.58.
  EXPECT_EQ(ws->field("fac", "VALICM").num(), 8.08) << "42.50 x 19 % on the decimal value";
  EXPECT_EQ(ws->field("fac", "VALINC").num(), 50.58);
  EXPECT_EQ(trimBlanks(ws->field("fac", "CODL").str()), "F1");
  EXPECT_EQ(ws->field("fac", "NB_UPD").num(), 1);
  EXPECT_EQ(ws->field("fac", "UPD_ID").str().substr(0, 7), "V     -");
  EXPECT_TRUE(ws->field("fac", "DSCADTVA").date().empty()) << "2024: no VAT due date";
  table::Table& rows = ws->t("facr");
  (void)rows.goTop();
  EXPECT_EQ(ws->field("facr", "VBAZA").num(), 42.50);
  EXPECT_EQ(ws->field("facr", "VTVA").num(), 8.08);
  EXPECT_EQ(ws->field("facr", "NB_UPD").num(), 1);
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 1);
  // A finished transaction must leave no journal file behind.
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));

  // A blank requested state means cancelling. The state "V  " and the counter 1 it starts from
  // were loaded by the at() that followed the validation.
  ASSERT_TRUE(facValid(ws->rt, "   ", false)) << said(ws->messages);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "   ");
  EXPECT_EQ(ws->field("fac", "EF_TIP").str(), "  ");
  EXPECT_EQ(ws->field("fac", "ET_TIP").str(), "  ");
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 0);
  EXPECT_EQ(ws->field("lotm", "NB_UPD").num(), 2);
}

// The two requests differ in what they keep: "C  " writes the totals, 100 + 19 = 119, but leaves
// STARE blank, while "P  " is stored as the state. IESIRI of the lot is still 0 after both.
TEST_F(Validations, ProformaAndCalculationLeaveTheStock) {
  addDoc({}, {{"240003", 1, 100, 19}});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "C  ", false));
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "   ");
  EXPECT_EQ(ws->field("fac", "VALINC").num(), 119);
  EXPECT_EQ(trimBlanks(ws->field("fac", "UPD_ID").str()), "") << "a calculation is not audited";
  ASSERT_TRUE(facValid(ws->rt, "P  ", false));
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "P  ");
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 0);
  // Proforma to final takes the stock.
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false));
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 1);
}

// The limit lies between -0.0009, which passes, and -0.001, which is too low. Emptying a lot
// exactly, {1, 0}, is allowed, and a lot whose first value is 0 passes even at -5. No database is
// needed, since the function works on the two numbers alone.
TEST(StockPolicy, RoundingNoisePassesAndEmptyLotsNeverAsk) {
  const struct {
    double stoci, after;
    bool tooLow;
  } cases[] = {{1, -0.0005, false}, {1, -0.0009, false}, {1, -0.001, true},
               {0, -5, false},      {1, 0, false},       {2, -1, true}};
  for (const auto& c : cases) EXPECT_EQ(stockTooLow(c.stoci, c.after), c.tooLow) << c.after;
}

TEST_F(Validations, NegativeStockRefusedAskedOrAcceptedByPolicy) {
  // Lot 240003 holds 1.000; a row of 1.001 leaves -0.001.
  const std::string refused = "Velto:CALC01          stoc negativ:      -0.001 ABANDON !";
  const std::string question =
      "Velto:CALC01          stoc negativ:      -0.001 Acceptati ? [D,N] :";
  // The policy has three values: false, true and empty, where empty leaves the decision to the
  // user. The "N" must be queued, because the station answers "D" once its list runs out.
  const struct {
    const char* name;
    StockPolicy policy;
    std::vector<std::string> answers;
    bool stored;
  } cases[] = {{"false refuses", false, {}, false},
               {"nothing asks, N rolls back", std::nullopt, {"N"}, false},
               {"nothing asks, D accepts", std::nullopt, {"D", "D"}, true},
               {"true accepts", true, {}, true}};
  for (const auto& c : cases) {
    // Each case needs its own database and station: an accepted case leaves the lot overdrawn, and
    // questions or messages of an earlier case would satisfy the checks below.
    fresh();
    addDoc({}, {{"240003", 1.001, 100, 19}});
    const std::string before = records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF");
    ws->answers = c.answers;
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    (void)facValid(ws->rt, "V  ", c.policy);
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    EXPECT_EQ(ws->field("fac", "STARE").str(), c.stored ? "V  " : "   ") << c.name;
    if (!c.stored) {
      EXPECT_EQ(records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF"), before) << c.name;
    }
    // An empty policy does not equal false, so the refusal text is expected in the first case and
    // not in the ones that ask.
    if (c.policy == StockPolicy(false)) {
      EXPECT_TRUE(ws->heard(refused)) << said(ws->messages);
    }
    const bool asked =
        std::find(ws->questions.begin(), ws->questions.end(), question) != ws->questions.end();
    EXPECT_EQ(asked, !c.policy.has_value()) << c.name << said(ws->questions);
  }
  // A lot that never had stock does not ask.
  fresh();
  ASSERT_TRUE(ws->lot("240003"));
  // With STOCI at 0 even the refusing policy lets 3 pieces go out, and IESIRI rises to 3.
  ws->set("lotm", {{"STOCI", Value::num(0)}});
  addDoc({}, {{"240003", 3, 100, 19}});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 3);
}

// The return of -1 x 100 at 0 % names invoice 000100 in its NRSEC. Validating it sets VALPLA to
// 100 on the invoice and to -100 on the return; cancelling takes the invoice back to 0.
TEST_F(Validations, AReturnSettlesItsInvoiceOnlyWithFAndCancellingGivesItBack) {
  addDoc({.state = "V  ", .codl = "F1"}, {{"240003", 1, 100, 0}});
  addDoc({.journal = "MVR  ", .type = "RTVA ", .number = "000101", .nrsec = "000100"},
         {{"240003", -1, 100, 0}});
  // Moves fac to the invoice and reloads FAC_STARE and FAC_NB_UPD from it, so the return must be
  // positioned again with at() before it is read or validated.
  auto invoicePaid = [&] {
    EXPECT_TRUE(ws->at("FTVA ", "000100"));
    return ws->field("fac", "VALPLA").num();
  };
  ASSERT_TRUE(ws->at("RTVA ", "000101"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
  EXPECT_EQ(invoicePaid(), 100);
  // fac still stands on the invoice here, so this is the invoice's own NRSEC, which addDoc left
  // blank and the settlement filled.
  EXPECT_EQ(ws->field("fac", "NRSEC").str(), "000100");
  ASSERT_TRUE(ws->at("RTVA ", "000101"));
  EXPECT_EQ(ws->field("fac", "VALPLA").num(), -100);
  EXPECT_EQ(ws->field("fac", "VALINC").num(), -100);
  ASSERT_TRUE(facValid(ws->rt, "   ", false)) << said(ws->messages);
  EXPECT_EQ(invoicePaid(), 0);

  // Without "F" in its list code a return settles nothing, either way.
  setSections("MVR  ", "RTVA ", "#SFIRSIT\r\n    # XF_CODLISTA:='T1'\r\n");
  ASSERT_TRUE(ws->at("RTVA ", "000101"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
  EXPECT_EQ(invoicePaid(), 0);
  ASSERT_TRUE(ws->at("RTVA ", "000101"));
  ASSERT_TRUE(facValid(ws->rt, "   ", false)) << said(ws->messages);
  EXPECT_EQ(invoicePaid(), 0);
}

// The return has no rows: its state "V  " and the invoice number in its NRSEC are enough to block
// the cancelling.
TEST_F(Validations, AnInvoiceWithAValidatedReturnIsNotCancelled) {
  addDoc({.state = "V  ", .codl = "F1"}, {{"240003", 1, 100, 19}});
  addDoc(
      {.journal = "MVR  ", .type = "RTVA ", .number = "000101", .state = "V  ", .nrsec = "000100"},
      {});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_FALSE(facValid(ws->rt, "   ", false));
  EXPECT_TRUE(ws->heard("Factura de retur atasata. Validare/anulare interzisa"));
}

TEST_F(Validations, VatDueDateOnlyForFinalValidationsBefore2014) {
  for (int year : {2013, 2014}) {
    fresh();
    // The working month and the archive date move with the year; otherwise the date checks would
    // refuse the January document.
    ws->rt.setVar("DATAVELTO", Value::date(Date::fromYmd(year, 1, 1)));
    ws->rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(year - 1, 1, 1)));
    // "Iz" needs a payable list code, which the default sections supply with "F1".
    addDoc({.optva = "Iz", .day = Date::fromYmd(year, 1, 20)}, {{"240003", 1, 100, 19}});
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
    ASSERT_TRUE(ws->at("FTVA ", "000100"));
    EXPECT_EQ(ws->field("fac", "STARE").str(), "V  ") << year;
    EXPECT_EQ(ws->field("fac", "DSCADTVA").date().empty(), year == 2014) << year;
  }
}

// Three scripts change the requested state: blank at the end is refused, "C  " at the start is
// followed, and "C  " at the end is refused. Both refusals must leave the records of the three
// tables unchanged.
TEST_F(Validations, ScriptsMaySwitchStatesButNeverCancelAState) {
  addDoc({}, {{"240003", 1, 100, 19}});
  const std::string before = records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF");
  // The default text ends inside #SFIRSIT, so the appended line runs in that last section, after
  // the rows.
  setSections("MVF  ", "FTVA ",
              std::string(testing::kInvoiceSections) + "    # XF_STAREFAC:='   '\r\n");
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_FALSE(facValid(ws->rt, "V  ", false));
  EXPECT_EQ(records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF"), before);

  // "C  " set at the start is obeyed: a calculation, no stock taken.
  setSections("MVF  ", "FTVA ", "#INCEPUT\r\n    # XF_STAREFAC:='C  '\r\n");
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << said(ws->messages);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->field("fac", "STARE").str(), "   ");
  ASSERT_TRUE(ws->lot("240003"));
  EXPECT_EQ(ws->field("lotm", "IESIRI").num(), 0);

  // Taking the "V" away after the rows took the stock rolls back.
  setSections("MVF  ", "FTVA ", "#SFIRSIT\r\n    # XF_STAREFAC:='C  '\r\n");
  // A new snapshot is needed because the calculation just before wrote its totals to the files.
  const std::string now = records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF");
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_FALSE(facValid(ws->rt, "V  ", false));
  EXPECT_EQ(records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF"), now);
}

// One snapshot serves all the cases, since none of them may change a record; a case that wrote
// something would also fail the ones after it.
TEST_F(Validations, RefusalsChangeNothing) {
  addDoc({}, {{"240003", 1, 100, 19}});
  addDoc({.number = "000102", .day = Date::fromYmd(2024, 4, 2)}, {});
  addDoc({.number = "000103"}, {{"249999", 1, 100, 19}});
  const std::string before = records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF");
  // prepare runs after at(), which reloads FAC_NB_UPD; in the other order the 7 that imitates
  // another user's change would be overwritten.
  const struct {
    const char* name;
    const char* number;
    std::function<void()> prepare;
    const char* message;
  } cases[] = {
      {"changed elsewhere", "000100", [&] { ws->rt.setVar("FAC_NB_UPD", Value::num(7)); },
       "Modificari de alt utilizator ! VALIDARE/ANULARE ABANDONATA"},
      {"outside the working month", "000102", [] {},
       "Data nu este in Luna Curenta, F6 - modificare luna curenta"},
      {"archived", "000100",
       [&] { ws->rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 3, 31))); },
       "Data <= data arhiva. Validare/anulare interzisa"},
      {"no lot", "000103", [] {}, "Lotul de stoc 249999 - CALC01          - 01   nu exista !"},
  };
  for (const auto& c : cases) {
    ws->messages.clear();
    // The archived case moves this date to 31 March. Without the reset, document 000103 of 10
    // March would be refused as archived and not for its missing lot.
    ws->rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 2, 29)));
    ASSERT_TRUE(ws->at("FTVA ", c.number));
    c.prepare();
    EXPECT_FALSE(facValid(ws->rt, "V  ", false)) << c.name;
    EXPECT_TRUE(ws->heard(c.message)) << c.name << said(ws->messages);
    EXPECT_EQ(records("FACR.DBF") + records("LOTM.DBF") + records("FAC.DBF"), before) << c.name;
  }
}

}  // namespace
}  // namespace qv::invoicing

namespace qv::invoicing {
namespace {

// Each section appends a letter to its variable, E for e-Factura and T for e-transport, so the
// final texts show which sections ran and how often.
TEST_F(Validations, EDocumentSectionsRunOnlyForWhatIsStored) {
  ws->append("gcmd", {{"COD", Value::chr("FAC_ES")},
                      {"NUME", Value::chr("e-Factura")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("#SECTIUNE_EF_VALID\r\nEF:=EF+'E'\r\n#SFIRSIT_\r\n"
                                          "#SECTIUNE_ET_VALID\r\nET:=ET+'T'\r\n#SFIRSIT_\r\n")}});
  // Both variables must exist before the sections run, because each one reads its old value to
  // append to it.
  ws->rt.declarePrivate("EF", Value::chr(""));
  ws->rt.declarePrivate("ET", Value::chr(""));
  addDoc({}, {{"240003", 1, 100, 19}});
  // A refusal of the last checks (VAT on collection without a payable list
  // code) sends nothing.
  addDoc({.number = "000101", .optva = "Iz"}, {{"240003", 1, 100, 19}});
  // The blank list code now applies to both documents of the type. It stops 000101, whose OPTVA is
  // "Iz", while 000100 has no OPTVA and still validates.
  setSections("MVF  ", "FTVA ", "#SFIRSIT\r\n    # XF_CODLISTA:='  '\r\n");
  ASSERT_TRUE(ws->at("FTVA ", "000101"));
  EXPECT_FALSE(facValid(ws->rt, "V  ", false));
  EXPECT_TRUE(ws->heard("Operatia TVA la incasare, documentul trebuie sa fie incasabil !"));
  EXPECT_EQ(ws->rt.getVar("EF").str() + "|" + ws->rt.getVar("ET").str(), "|");
  // Final: both sections; cancelling: the e-transport one only.
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "V  ", false)) << ::testing::PrintToString(ws->messages);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  ASSERT_TRUE(facValid(ws->rt, "   ", false)) << ::testing::PrintToString(ws->messages);
  // Validation gives "E|T" and cancelling adds one more T, hence "E|TT"; an E from the cancelling
  // would show as "EE".
  EXPECT_EQ(ws->rt.getVar("EF").str() + "|" + ws->rt.getVar("ET").str(), "E|TT");
}

}  // namespace
}  // namespace qv::invoicing
