// Receipt validation: the outcomes of the state table, the lot prices and
// header fields written, the tolerance warnings at their edges, every
// refusal before and inside the transaction leaving the receipt and its lots
// byte for byte as they were, the nested run inside a caller's transaction,
// and two workstations on one receipt as real processes.
#include "stock/receipt_validation.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "core/journal.h"
#include "core/journal_binding.h"
#include "platform/value/text.h"
#include "scripts/interpreter/interpreter.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;
using testing::Receipts;
using testing::Workstation;

// Finds the lot through index order 4, keyed here by the receipt number, and leaves lotm on it, so
// the field reads that follow a true result see that lot. An error in the seek and a number
// without lots both give false.
bool lotOf(Workstation& w, const std::string& number) {
  table::Table& lots = w.t("lotm");
  (void)lots.setOrder(4);
  return lots.seek(Value::chr(number), table::SeekMode::Exact).ok() && lots.found();
}

// Every function the receipts offer to scripts answers to its own name.
TEST_F(Receipts, ScriptsFindEveryReceiptFunctionByItsName) {
  // EXPECT rather than ASSERT lets the loop go on after a missing name, so one run lists every
  // function that lost its registration.
  for (const char* name :
       {"TRAN_VALID",   "TRAN_INITIALIZARE", "TRAN_INCEPUT", "TRAN_RIND",  "TRAN_SFIRSIT",
        "XR_PLATAFURN", "XR_CONT",           "XR_UMAMB",     "XR_CANTAMB", "XR_VARIABILE",
        "TRAN_MODEL",   "TRAN_CONTARE",      "TRAN_VIEW",    "TRAN_EDIT",  "TRAN_ADD",
        "TRAN_DELETE",  "TRAN_INIT",         "TRAN_READ",    "TRAN_WRITE", "TRAN_GETS",
        "TRAN_RECOP",   "XR_SUMNEPLA",       "TRAN_PROV"})
    EXPECT_NE(ws->rt.registry().find(name), nullptr) << name;
}

TEST_F(Receipts, FinalValidationPricesTheLotsAndStampsTheHeader) {
  // tranValid takes no receipt number: it works on the current record of tran and the form read
  // from it, so at() has to come first. It is called again after the run so that the checks read
  // the stored record.
  ASSERT_TRUE(ws->at(kInternal));
  ASSERT_TRUE(tranValid(ws->rt, kValidate)) << ::testing::PrintToString(ws->messages);
  ASSERT_TRUE(ws->at(kInternal));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
  EXPECT_EQ(ws->field("tran", "CODL").str(), "F1   ");
  EXPECT_EQ(ws->field("tran", "CONT").str(), "401        ");
  EXPECT_EQ(ws->field("tran", "NB_UPD").num(), 1);
  const std::string id = ws->field("tran", "UPD_ID").str();
  // The audit id is compared by position. Characters 7 to 16 and 18 to 25 are left unchecked, and
  // the dash at 17 parts them.
  EXPECT_EQ(id.substr(0, 7), "R     -");
  EXPECT_EQ(id.substr(17, 1), "-");
  // The fixed tail starts at 26 and is 17 characters long, so the text ends at 43; the 7 blanks
  // after it prove that the id fills the whole 50-character field.
  EXPECT_EQ(id.substr(26), "-  -MR   -240001-" + std::string(50 - 43, ' '));
  ASSERT_TRUE(lotOf(*ws, kInternal));
  EXPECT_EQ(ws->field("lotm", "PCONT").num(), 2000);
  EXPECT_EQ(ws->field("lotm", "PINR").num(), 2000);
  EXPECT_EQ(ws->field("lotm", "CONT").str(), "371        ");
  EXPECT_EQ(ws->field("lotm", "NB_UPD").num(), 1);
  EXPECT_TRUE(ws->logged("Validare finala"));
  EXPECT_FALSE(ws->rt.hasVar("XR_NRREC"));  // private to the run
  // A journal still on disk would make the next start roll the finished validation back, so its
  // absence is part of the success.
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
}

// Runs the same path as a final validation but with "C  ": the lot prices and the customs fields
// of the header are kept, while the state stays open.
TEST_F(Receipts, CalculationWritesPricesButNoStateNorAuditId) {
  ASSERT_TRUE(ws->at(kImport));
  ASSERT_TRUE(tranValid(ws->rt, kCalculate));
  ASSERT_TRUE(ws->at(kImport));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "   ");
  // The field is blank-padded to its width, so it is trimmed before being compared with the empty
  // text.
  EXPECT_EQ(trimBlanks(ws->field("tran", "UPD_ID").str()), "");
  EXPECT_EQ(ws->field("tran", "VALVAMA").num(), 377.72);  // duty + excise + VAT at customs
  EXPECT_EQ(ws->field("tran", "CONTVAMA").str(), "446        ");
  ASSERT_TRUE(lotOf(*ws, kImport));
  // 400 EUR at the implied rate 1988 / 400 = 4.97; no customs duty.
  EXPECT_EQ(ws->field("lotm", "PACH").num(), 1988);
  // With no duty to add, the purchase price of 1988 carries through unchanged to both of the other
  // prices.
  EXPECT_EQ(ws->field("lotm", "PINR").num(), 1988);
  EXPECT_EQ(ws->field("lotm", "PCONT").num(), 1988);
  EXPECT_TRUE(ws->logged("Calcul"));
}

// Needs a receipt that is already in state "V  ". Unlike a calculation, which also ends in a blank
// state, a cancellation stamps the audit id.
TEST_F(Receipts, CancellationReopensAValidatedReceipt) {
  ASSERT_TRUE(ws->at(kValidated));
  ASSERT_TRUE(tranValid(ws->rt, kCancel));
  ASSERT_TRUE(ws->at(kValidated));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "   ");
  EXPECT_EQ(ws->field("tran", "ET_TIP").str(), "  ");
  EXPECT_EQ(ws->field("tran", "UPD_ID").str().substr(0, 7), "R     -");
  EXPECT_TRUE(ws->logged("Anulare"));
}

TEST_F(Receipts, AReceiptWithoutLotsValidates) {
  // A header with a value of 500 and no lot under its number. Comparing it with a lot total of
  // zero would give a difference of 500, so the silence checked below shows that the comparison is
  // skipped.
  ws->append("tran", {{"NRJUR", Value::chr("MR")},
                      {"NRTRAN", Value::chr("240009")},
                      {"TIPDCM", Value::chr("NIRC")},
                      {"MODEL", Value::chr("A")},
                      {"DATAINT", Value::date(Date::fromYmd(2024, 3, 10))},
                      {"VAL", Value::num(500)},
                      {"NB_UPD", Value::num(0)}});
  ASSERT_TRUE(ws->at("240009"));
  ASSERT_TRUE(tranValid(ws->rt, kValidate));
  ASSERT_TRUE(ws->at("240009"));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
  EXPECT_FALSE(ws->heard("Diferenta"));  // no lots: no value check
}

// The lots come to 4000 plus 19 % VAT, 760, so 4760 in all. Headers of 4761 and 4759 differ by
// exactly 1 and warn, which shows that the limit is inclusive and holds in both directions;
// 4760.99 differs by 0.99 and stays silent.
TEST_F(Receipts, PurchaseValueWarningFromADifferenceOfExactlyOne) {
  struct {
    double total;
    bool warned;
  } cases[] = {{4761.00, true}, {4760.99, false}, {4759.00, true}, {4760.00, false}};
  for (const auto& c : cases) {
    // Without this the warning of the 4761.00 case would still be heard in the 4760.99 case.
    ws->messages.clear();
    ASSERT_TRUE(ws->at(kInternal));
    ws->set("tran", {{"VAL", Value::num(c.total)}});
    // The header was changed after the first at(), so the receipt is read again to bring the new
    // total into the form.
    ASSERT_TRUE(ws->at(kInternal));
    // A calculation leaves the receipt open, so the same one can serve all four totals; a final
    // validation would change its state in the first pass.
    ASSERT_TRUE(tranValid(ws->rt, kCalculate));
    EXPECT_EQ(ws->heard("Diferenta valoare cumparare document-rinduri = "), c.warned) << c.total;
    if (c.total == 4761.00) {
      // The difference is header minus lots, 4761 - 4760, printed right-aligned in ten characters.
      EXPECT_TRUE(ws->heard("Diferenta valoare cumparare document-rinduri =       1.00"));
    }
  }
}

// The "#RIND" script sets a price before "#SFIRSIT" empties the state, so the lots as well as the
// header have something to be restored. The run returns false although no step refused it.
TEST_F(Receipts, AScriptThatEmptiesTheStateLeavesEverythingAsItWas) {
  setSection("VALIDARE",
             "#RIND\r\n    # XR_PUCONT:=123.45\r\n#SFIRSIT\r\n    # XR_STAREREC:=''\r\n");
  const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
  ASSERT_TRUE(ws->at(kInternal));
  EXPECT_FALSE(tranValid(ws->rt, kValidate));
  EXPECT_EQ(records("TRAN.DBF"), tran);
  EXPECT_EQ(records("LOTM.DBF"), lots);
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
  // A cancellation whose script sets a state is rolled back the same way.
  setSection("VALIDARE", "#SFIRSIT\r\n    # XR_STAREREC:='V  '\r\n");
  // A new snapshot, since this half starts from the validated receipt and compares only its own
  // run.
  const std::string before = records("TRAN.DBF");
  ASSERT_TRUE(ws->at(kValidated));
  EXPECT_FALSE(tranValid(ws->rt, kCancel));
  EXPECT_EQ(records("TRAN.DBF"), before);
}

// Each case spoils one precondition, and the message heard tells which check stopped the run.
// Without the message a refusal for another reason would pass unnoticed.
TEST_F(Receipts, RefusalsBeforeTheTransactionChangeNothing) {
  struct Case {
    const char* name;
    const char* number;
    std::function<void(Workstation&)> arrange;  // after the form read the receipt
    std::string message;
  } cases[] = {
      {"no working month", kInternal,
       [](Workstation& w) { w.rt.setVar("DATAVELTO", Value::date(Date{})); },
       "Luna curenta nu este definita !"},
      {"no document type", kInternal,
       [](Workstation& w) {
         w.set("tran", {{"TIPDCM", Value::chr("XXX")}});
       },
       "Tip document inexistent ! Validare/anulare interzisa"},
      {"changed elsewhere", kInternal,
       [](Workstation& w) {
         // The form was read before this, so its counter no longer matches the 7 now stored, and
         // the run takes that as a change by another user.
         w.set("tran", {{"NB_UPD", Value::num(7)}});
       },
       "Modificari de alt utilizator ! VALIDARE/ANULARE ABANDONATA"},
      {"archived", kInternal,
       [](Workstation& w) { w.rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 3, 2))); },
       "Data <= data arhiva. Validare/anulare interzisa"},
      {"another month", kInternal,
       [](Workstation& w) { w.rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 4, 1))); },
       "Data nu este in Luna Curenta, F6 - modificare luna curenta"},
      {"a currency payment", kImport,
       [](Workstation& w) {
         // The payment is tied to the import receipt by NRFAC, and its presence in inc is enough
         // to refuse the validation.
         w.append("inc", {{"NRJUR", Value::chr("MIB")},
                          {"TIPIP", Value::chr("P")},
                          {"NRFAC", Value::chr(kImport)},
                          {"TIPFACT", Value::chr("F")},
                          {"STARE", Value::chr("V")},
                          {"SUMA", Value::num(10)}});
       },
       "Exista plati in valuta. Validare/anulare interzisa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from new data, so that a changed counter, date or payment does not reach
    // the next one.
    fresh();
    ASSERT_TRUE(ws->at(c.number));
    c.arrange(*ws);
    table::Table& t = ws->t("tran");
    // arrange may have moved the record pointer, so the receipt is found again with a plain seek.
    // Calling at() here would read the form anew and hide the "changed elsewhere" case.
    ASSERT_TRUE(t.seek(Value::chr(c.number), table::SeekMode::Exact).ok());
    // Taken after arrange, whose own edits must not count as changes made by the run.
    const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
    EXPECT_FALSE(tranValid(ws->rt, kValidate));
    EXPECT_TRUE(ws->heard(c.message)) << ::testing::PrintToString(ws->messages);
    EXPECT_EQ(records("TRAN.DBF"), tran);
    EXPECT_EQ(records("LOTM.DBF"), lots);
  }
}

// These refusals come after the journal has begun, so equal records here prove that the
// before-images were put back, not merely that nothing was written yet.
TEST_F(Receipts, RefusalsInsideTheTransactionRollBack) {
  struct Case {
    const char* name;
    std::function<void(Workstation&)> arrange;
    std::string message;
  } cases[] = {
      {"a missing item",
       [](Workstation& w) {
         // The lot joins those the receipt already has, and its item code is not in the catalogue,
         // so the pricing of the lots fails partway through the run.
         w.append("lotm", {{"NRTRAN", Value::chr(kInternal)},
                           {"CODMAT", Value::chr("NUEXISTA")},
                           {"GEST", Value::chr("01")},
                           {"STOCI", Value::num(1)}});
       },
       "Articolul NUEXISTA nu exista !"},
      {"VAT on payment with a customs creditor",
       [](Workstation& w) {
         ASSERT_TRUE(w.at(kInternal));
         // The same VAT option is used in the next case without FURVAMA; the customs creditor is
         // what brings this message instead of the other.
         w.set("tran", {{"OPTVA", Value::chr("Iz")}, {"FURVAMA", Value::chr("0002")}});
       },
       "Operatie TVA la plata, vama nu este permis  !"},
      {"VAT on payment on a document not payable",
       [](Workstation& w) {
         ASSERT_TRUE(w.at(kInternal));
         w.set("tran", {{"OPTVA", Value::chr("Iz")}});
       },
       "Operatia TVA la plata, documentul trebuie sa fie platibil  !"},
      {"payments with VAT on payment",
       [](Workstation& w) {
         // A validated payment that carries VAT of its own, TVAIP 19, against the receipt's
         // number. The receipt itself is left as it was.
         w.append("inc", {{"NRJUR", Value::chr("MIC")},
                          {"TIPIP", Value::chr("P")},
                          {"NRFAC", Value::chr(kInternal)},
                          {"TIPFACT", Value::chr("F")},
                          {"STARE", Value::chr("V")},
                          {"TVAIP", Value::num(19)}});
       },
       "Factura a fost cu TVA la plata, anulati platile aferente !"},
      {"#ABANDON in the line section", [](Workstation&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The script is chosen by the start of the case name, so renaming a case can silently drop its
    // script. The customs creditor case reads "VAT on payment with" and does not match.
    if (std::string(c.name).starts_with("VAT on payment on"))
      setSection("VALIDARE", "#INCEPUT\r\n    # XR_CODLISTA:=''\r\n");
    // The script sets a price before it abandons, so there is a pending change for the rollback to
    // discard.
    if (std::string(c.name).starts_with("#ABANDON"))
      setSection("VALIDARE", "#RIND\r\n    # XR_PUCONT:=1\r\n    #ABANDON\r\n");
    c.arrange(*ws);
    const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
    // Here at() follows arrange, the reverse of the test before: the form must agree with the
    // edited header, or the run could be refused before the transaction begins.
    ASSERT_TRUE(ws->at(kInternal));
    EXPECT_FALSE(tranValid(ws->rt, kValidate));
    if (!c.message.empty()) {
      EXPECT_TRUE(ws->heard(c.message)) << ::testing::PrintToString(ws->messages);
    }
    EXPECT_EQ(records("TRAN.DBF"), tran);
    EXPECT_EQ(records("LOTM.DBF"), lots);
    EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
  }
}

TEST_F(Receipts, TheLotsVatTotalTakesTheEntryDateWithoutADocumentDate) {
  // Flag "t" and a VAT operation with "x": the lots' VAT (19 % of 4000 =
  // 760) against the header's; the supplier document date is empty.
  setSection("MACHETA", "CHct");
  ASSERT_TRUE(ws->at(kInternal));
  // The header's VAT of 700 against the lots' 760 gives 700 - 760 = -60.00. The 19 % rate can only
  // have come from the entry date, as the document date is empty.
  ws->set("tran", {{"DATADOC", Value::date(Date{})}, {"TVA", Value::num(700)}});
  ASSERT_TRUE(ws->at(kInternal));
  ASSERT_TRUE(tranValid(ws->rt, kCalculate));
  EXPECT_TRUE(ws->heard("Diferenta valoare TVA document-rinduri =     -60.00"))
      << ::testing::PrintToString(ws->messages);
}

TEST_F(Receipts, ARefusedLogLockAtTheCommitRollsBack) {
  OpLogConfig c = opLogConfigFor(ws->rt);
  // Gives up at the first refusal, so the run fails at once instead of waiting for a lock that the
  // other process keeps.
  c.retry = [](int) { return false; };
  OpLog log(c);
  log.state(true);
  useRunLog(ws->rt, log);
  const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  const std::string dir = path;
  pid_t holder = ::fork();
  // The child locks the log's file, reports one byte through the pipe and then sleeps until it is
  // killed, which also frees its lock. It never returns into the test body.
  if (holder == 0) {
    std::unique_ptr<table::Table> h;
    bool ok =
        table::Table::open(Env::posix(), dir + "/HLOG.DBF", {false, false}, nullptr, &h).ok() &&
        h->lockFile().ok();
    char b = ok ? 1 : 0;
    (void)!::write(pipes[1], &b, 1);
    ::pause();
    ::_exit(0);
  }
  char ready = 0;
  // Blocks until the child has tried the lock; a byte of 0 means that it failed, and the test
  // stops there, since the run would meet no obstacle.
  ASSERT_EQ(::read(pipes[0], &ready, 1), 1);
  ASSERT_EQ(ready, 1);
  ASSERT_TRUE(ws->at(kInternal));
  // The log lock is needed only at the commit, so by then the whole validation has been worked out
  // and must be undone.
  EXPECT_FALSE(tranValid(ws->rt, kValidate));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(records("TRAN.DBF"), tran);
  EXPECT_EQ(records("LOTM.DBF"), lots);
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
}

TEST_F(Receipts, NestedInACallersTransactionItKeepsTheCallersLocks) {
  Journal& j = runJournal(ws->rt);
  // An active journal is what makes the validation treat itself as nested. The caller takes the
  // file locks below because a nested run takes none.
  ASSERT_TRUE(j.begin().value_or(false));
  ASSERT_TRUE(ws->at(kInternal));
  table::Table& tran = ws->t("tran");
  table::Table& lots = ws->t("lotm");
  ASSERT_TRUE(tran.lockFile().ok());
  ASSERT_TRUE(lots.lockFile().ok());
  ASSERT_TRUE(tranValid(ws->rt, kValidate));
  EXPECT_TRUE(tran.fileLocked());
  EXPECT_TRUE(lots.fileLocked());
  EXPECT_TRUE(j.active());  // the caller ends it
  j.end();
  ASSERT_TRUE(ws->at(kInternal));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
  // A failure inside the nested run abandons the caller's script with "A";
  // the caller's transaction, still open, rolls it back.
  ws->append("lotm", {{"NRTRAN", Value::chr(kImport)},
                      {"CODMAT", Value::chr("NUEXISTA")},
                      {"GEST", Value::chr("02")}});
  // Taken with the faulty lot already appended and before the second transaction begins, so the
  // rollback must bring back exactly this content, that lot included.
  const std::string lotsBefore = records("LOTM.DBF");
  ASSERT_TRUE(j.begin().value_or(false));
  ASSERT_TRUE(tran.lockFile().ok());
  ASSERT_TRUE(lots.lockFile().ok());
  ASSERT_TRUE(ws->at(kImport));
  std::string end;
  // The validation is called from a script this time, because its failure is passed on by ending
  // that script; the way it ended comes back in end.
  EXPECT_FALSE(scripts::prgExec(ws->rt, "TRAN_VALID('V  ')\r\n", &end));
  EXPECT_EQ(end, "A");
  EXPECT_TRUE(ws->heard("Articolul NUEXISTA nu exista !"));
  EXPECT_TRUE(j.active());
  EXPECT_TRUE(tran.fileLocked());
  // The nested run has left the journal open, so undoing its changes falls to the caller.
  EXPECT_TRUE(j.rollback().value_or(false));
  EXPECT_EQ(records("LOTM.DBF"), lotsBefore);
}

TEST_F(Receipts, TwoWorkstationsValidateTheSameReceipt) {
  // This workstation reads the receipt into its form; another validates it
  // first; this one is refused.
  ASSERT_TRUE(ws->at(kInternal));
  // The other station runs as a process of its own on the same directory, and a result of 0 means
  // that its validation succeeded. That raises the stored NB_UPD, while this form keeps the old
  // counter.
  const int other = coretest::inOtherStation<Workstation>(
      path, [](Workstation& w) { return w.at(kInternal) && tranValid(w.rt, kValidate); });
  ASSERT_EQ(other, 0);
  table::Table& t = ws->t("tran");
  // A plain seek moves to the stored record without refreshing the form; at() would pick up the
  // new counter and the conflict would go unseen.
  ASSERT_TRUE(t.seek(Value::chr(kInternal), table::SeekMode::Exact).ok());
  EXPECT_FALSE(tranValid(ws->rt, kValidate));
  EXPECT_TRUE(ws->heard("Modificari de alt utilizator ! VALIDARE/ANULARE ABANDONATA"));
}

}  // namespace
}  // namespace qv::stock
