// The accounting product's access over its stand-in database: chart flags
// and variants, the key look-up and units, CONTOP and its periods, the
// account functions with the netting rule, the entry sums and the errors.
#include "accounting/register_qkald.h"

#include <gtest/gtest.h>

#include "accounting/qkald_testkit.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::accounting {
namespace {

using namespace coretest;
using testing::Qkald;

// Runs the accounting functions as formulas over a demo database whose working month is June 2024,
// and checks both their values and the ways they refuse. The steps build on each other: start()
// creates the data and registers the functions, mapping makes the tables known, CONTOP('<') opens
// the balances and a period call sets the months that the sums cover. Refusals show up in three
// places: the fixture's messages, the text caught when a run ends, and the error stored for
// CNT_ERRM. The Balances tests share a fixture that is already mapped.
TEST_F(Qkald, ChartFlagsFollowTheVariants) {
  struct Case {
    schema::QkaldStandIn variant;
    bool x, i;
  } cases[] = {
      {{}, true, true}, {{.units = false}, false, true}, {{.destination = false}, true, false}};
  for (const Case& c : cases) {
    // The chart flags live in the runtime, so each variant gets a runtime and a directory of its
    // own.
    TempDir fresh;
    Runtime run;
    EndCatcher end{run};
    // The fixture's path points at the fresh directory while the case runs; the swap at the end of
    // the loop gives both TempDir objects their own paths back.
    d.path.swap(fresh.path);
    // Numbers the failing case by its flags: 3 for both, 2 without units, 1 without destination.
    SCOPED_TRACE(c.x + 2 * c.i);
    schema::QkaldStandIn v = c.variant;
    ASSERT_TRUE(schema::buildDemoDatabase(d.path, {.month = Date::fromYmd(2024, 6, 1)}).ok());
    std::string dir = d.path + "/" + schema::kQkaldDirectory;
    // The demo database comes with the default accounting directory, which has to go before the
    // variant is built in its place.
    ASSERT_TRUE(Env::posix().removeTree(dir).ok());
    ASSERT_TRUE(schema::buildQkaldStandIn(Env::posix(), dir, v).ok());
    ASSERT_EQ(beginRun(run, end, d.path, "M"), "");
    ownDataOwner(run);
    registerRecordFunctions(run.registry());
    registerQkaldFunctions(run.registry());
    ASSERT_TRUE(mapAll(run));
    EXPECT_TRUE(run.eval("QKALDVER()").logical());
    EXPECT_EQ(run.eval("X_INREGUM()").logical(), c.x);
    EXPECT_EQ(run.eval("X_OPTC('X')").logical(), c.x);
    EXPECT_EQ(run.eval("X_OPTC('I')").logical(), c.i);
    d.path.swap(fresh.path);
  }
}

TEST_F(Qkald, AnotherCompanyIsNotMapped) {
  start({.dataOwner = "ALTA FIRMA SRL"});
  // mapNow() and not map(), which would report the expected message as a test failure.
  EXPECT_FALSE(mapNow());
  EXPECT_EQ(messages, std::vector<std::string>{"Proprietar date diferit in qKALD si qVELTO"});
}

TEST_F(Qkald, UnitsCalledFirstEndTheRun) {
  start();
  // Only the level of the ended run is compared, not its text.
  EXPECT_EQ(catcher.end([&] { eval("X_INREGUM()"); }).substr(0, 2), "1:");
  ASSERT_TRUE(map());
  // Mapping alone doesn't open the chart, so CONT_UM ends the run on the missing alias.
  EXPECT_EQ(catcher.end([&] { eval("CONT_UM('301', 1)"); }),
            "1: EROARE: Fisierul \"cont\" nu este deschis !");
}

TEST_F(Qkald, ChartRoutinesAndKeyLookUp) {
  start();
  ASSERT_TRUE(map());
  EXPECT_EQ(eval("X_CONTINIT()").str(), std::string(11, ' '));
  EXPECT_EQ(eval("X_UMINIT()").str(), "   ");
  EXPECT_EQ(eval("X_CONTPICTURE()").str(), std::string(11, '!'));
  EXPECT_TRUE(eval("X_CONTEMPTY(X_CONTINIT())").logical());
  EXPECT_FALSE(eval("X_CONTEMPTY('4111')").logical());
  EXPECT_FALSE(eval("CONT_ADDIMPEX('4111', 'Clienti')").logical());
  rt.declarePrivate("T", Value());
  rt.declarePrivate("N", Value());
  // The key is the account padded to 11 characters followed by the unit: '371' and eight blanks,
  // then 'KG'. A shorter key such as '4111' also matches, since only the beginning is compared.
  EXPECT_TRUE(eval("VF_CONT('371        KG', @T, @N)").logical());
  EXPECT_EQ(rtrimBlanks(rt.getVar("T").str()), "Marfuri");
  EXPECT_TRUE(eval("VF_CONT('4111', @T)").logical());
  EXPECT_FALSE(eval("VF_CONT('9999', @T, @N)").logical());
  // The failed look-up has replaced the earlier title with 50 blanks.
  EXPECT_EQ(rt.getVar("T").str(), std::string(50, ' '));
  ASSERT_TRUE(eval("QKALDVER()").logical());
  Value saved = Value::array();
  // The unit functions read the chart through its alias, so cont is opened before they are called.
  ASSERT_TRUE(h_UseAlias(rt, {"cont"}, saved.arrayRef().get(), "SR"));
  // Account 301 has rows for KG and L after its first one, so n = 1 gives "KG " and n = 2 gives "L
  // ". Accounts without such rows, and unknown ones, give three blanks.
  EXPECT_EQ(eval("CONT_UM1('301')").str(), "KG ");
  EXPECT_EQ(eval("CONT_UM2('301')").str(), "L  ");
  EXPECT_EQ(eval("CONT_UM2('371')").str(), "KG ");
  EXPECT_EQ(eval("CONT_UM1('4111')").str(), "   ");
  EXPECT_EQ(eval("CONT_UM1('9999')").str(), "   ");
}

// A mapped database with DATAVELTO on 1 June 2024. The balances are still closed here, so each
// test opens them itself with the CONTOP arguments it needs.
class Balances : public Qkald {
 protected:
  void SetUp() override {
    start();
    ASSERT_TRUE(map());
    rt.declarePublic("DATAVELTO", Value::date(Date::fromYmd(2024, 6, 1)));
  }
};

TEST_F(Balances, NettingPeriodsAndErrors) {
  // The second argument .F. keeps closed accounts visible, which the checks on 461 and 462 below
  // rely on; the third, .T., picks the archive ainr.
  ASSERT_TRUE(eval("CONTOP('<', .F., .T.)").logical());
  // Whole year so far: 4111 (A) is in credit, 473 (B) too, 401 (P) in credit.
  ASSERT_TRUE(eval("CO_SETPERIOD(CTOD(''), CTOD(''))").isLogical());
  // An A account keeps its net on the debit side even when negative, so 4111 gives -500 for SFD
  // and 0 for SFC. A B account shows it on the side where it falls: 473 gives 0 and 500.
  struct Case {
    const char* formula;
    double value;
  } june[] = {
      {"SFD('4111')", -500}, {"SFC('4111')", 0},   {"SFD('473')", 0},     {"SFC('473')", 500},
      {"SFD('401')", 0},     {"SFC('401')", 2900}, {"SID('4111')", 1000}, {"RDB('5311')", 100},
      {"RPD('4111')", 1800}, {"SFA('4111')", 0},   {"SFP('4111')", 500},  {"SFD('371','KG')", 3400},
      {"SFD('462')", 0},
  };
  for (const Case& c : june) EXPECT_DOUBLE_EQ(num(c.formula), c.value) << c.formula;
  EXPECT_EQ(eval("CNT_ERRM()").str(), "");

  // A single day stands for the start of its month.
  ASSERT_TRUE(eval("CO_SETPERIOD(STOD('20240301'), STOD('20240301'))").logical());
  // Nothing is posted inside such a period, so the turnover to its end equals the turnover before
  // it, and the final balance equals the opening one, 1000.
  EXPECT_DOUBLE_EQ(num("RDB('4111')"), 0);
  EXPECT_DOUBLE_EQ(num("RFD('4111')"), num("RPD('4111')"));
  EXPECT_DOUBLE_EQ(num("SFD('4111')"), num("SPD('4111')"));
  EXPECT_DOUBLE_EQ(num("SPD('4111')"), 1000);
  // The turnover helper reads the balance row the last function reached.
  EXPECT_DOUBLE_EQ(num("X_RULAJF('DB', 1, 2)"), num("RPD('4111')"));
  EXPECT_DOUBLE_EQ(num("X_RULAJF('CR', 1, 2)"), num("RPC('4111')"));
  EXPECT_DOUBLE_EQ(num("X_RULAJF('XX', 1, 12)"), 0);
  // The netting rule by name.
  struct Net {
    // With debit 100 and credit 150, A nets to 100 - 150 = -50 on the debit side, B to 50 on the
    // credit side, and a blank function leaves both amounts as they are. P is the mirror of A:
    // debit 150 and credit 100 give -50 on the credit side.
    const char* formula;
    double value;
  } nets[] = {
      {"X_SLDDBCR('DB', 'A', 100, 150)", -50}, {"X_SLDDBCR('CR', 'A', 100, 150)", 0},
      {"X_SLDDBCR('DB', 'B', 100, 150)", 0},   {"X_SLDDBCR('CR', 'B', 100, 150)", 50},
      {"X_SLDDBCR('CR', 'P', 150, 100)", -50}, {"X_SLDDBCR('DB', ' ', 100, 150)", 100},
      {"X_SLDDBCR('CR', ' ', 100, 150)", 150},
  };
  for (const Net& c : nets) EXPECT_DOUBLE_EQ(num(c.formula), c.value) << c.formula;

  // A January start: nothing before it.
  ASSERT_TRUE(eval("CO_SETPERIOD(STOD('20240101'), STOD('20240331'))").logical());
  EXPECT_DOUBLE_EQ(num("RPD('4111')"), 0);
  EXPECT_DOUBLE_EQ(num("RPC('4111')"), 0);
  EXPECT_DOUBLE_EQ(num("RPR('401')"), 0);
  EXPECT_DOUBLE_EQ(num("SPD('4111')"), 1000);

  // Closed accounts: quiet without amounts, error 5 with any.
  EXPECT_DOUBLE_EQ(num("SFD('462')"), 0);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "");
  // The value is 0 here as well, so only the stored error tells a closed account with amounts from
  // one without.
  EXPECT_DOUBLE_EQ(num("SFD('461')"), 0);
  EXPECT_EQ(rt.getVar("XB_ERROR").num(), 5);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "461 -cont inchis");
  EXPECT_DOUBLE_EQ(num("SFD('999')"), 0);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "999 -cont inexistent");
  EXPECT_DOUBLE_EQ(num("SFD('4')"), 0);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "4 -cont fara functie");
  // Shown instead of stored.
  EXPECT_FALSE(eval("CNT_ERRMST(.T.)").logical());
  EXPECT_DOUBLE_EQ(num("SFD('999')"), 0);
  // back() on an empty vector is undefined, so the test stops here if no message came.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Cont inexistent: 999");
  EXPECT_TRUE(eval("CNT_ERRMST(.F.)").logical());
  EXPECT_EQ(catcher.end([&] { eval("CNT_ERRMST(1)"); }),
            "1: EROARE: cnt_errmst() - argument eronat !");
  EXPECT_TRUE(eval("CONTOP('>')").logical());
}

TEST_F(Balances, EntrySums) {
  ASSERT_TRUE(eval("CONTOP('<', .F., .T.)").logical());  // the entries archive ainr
  EXPECT_DOUBLE_EQ(num("RUL('401')"), 0);                // nothing in June
  // Widens the period to January to June; the first argument of RUL then selects the debit account
  // and the second the credit account.
  ASSERT_TRUE(eval("CO_LSETPERIOD(1, 6)").logical());
  EXPECT_DOUBLE_EQ(num("RUL('401')"), 500);  // debit 401, any credit
  // The credit account '53' narrows the 500 to 300.
  EXPECT_DOUBLE_EQ(num("RUL('401', '53')"), 300);
  EXPECT_DOUBLE_EQ(num("RUL(, '401')"), 400);
  ASSERT_TRUE(eval("CO_LSETPERIOD(6, 6)").logical());
  // June has no entries for 401, so the sum before the period and the sum to its end are both 500.
  EXPECT_DOUBLE_EQ(num("RPR('401')"), 500);
  EXPECT_DOUBLE_EQ(num("RFN('401')"), 500);
  EXPECT_DOUBLE_EQ(num("RUL('401')"), 0);  // the period came back
  // Numbers in place of account codes give 0 and store error 17.
  EXPECT_DOUBLE_EQ(num("RUL(1, 2)"), 0);
  EXPECT_EQ(rt.getVar("XB_ERROR").num(), 17);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "RUL() -parametru eronat");
  // The caller's err list takes the pair instead.
  rt.declarePrivate("err", Value::array());
  // RFN() without an account is an error too, but with a list named err in scope the error is
  // added there and CNT_ERRM stays empty.
  EXPECT_DOUBLE_EQ(num("RFN()"), 0);
  EXPECT_EQ(rt.getVar("err").arrayRef()->items.size(), 1u);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "");
  ASSERT_TRUE(eval("CONTOP('>')").logical());
  ASSERT_TRUE(eval("CONTOP('<', .F., .F.)").logical());  // the general ledger acm
  ASSERT_TRUE(eval("CO_LSETPERIOD(1, 6)").logical());
  // The ledger holds 550 where the archive gave 500, which shows that the reopening really changed
  // the source.
  EXPECT_DOUBLE_EQ(num("RUL('401')"), 550);
  ASSERT_TRUE(eval("CONTOP('>')").logical());
  EXPECT_DOUBLE_EQ(num("RUL('401')"), 0);  // closed
}

TEST_F(Balances, PeriodRefusals) {
  ASSERT_TRUE(eval("CONTOP('<')").logical());  // the defaults of section QKALD
  struct Case {
    const char* formula;
    const char* message;
  } cases[] = {
      {"CO_SETPERIOD(1, 2)", "co_SetPeriod() parametrul nu este de tip data calendaristica !"},
      {"CO_SETPERIOD(STOD('20231201'), STOD('20240101'))",
       "Eroare an data inceput != an data sfirsit !"},
      {"CO_SETPERIOD(STOD('20240301'), STOD('20240201'))", "Eroare: Data inceput > Data sfarsit !"},
      {"CO_SETPERIOD(STOD('20230101'), STOD('20230131'))",
       "Eroare: Anul curent din BD qKALD != anul din perioada curenta !"},
      {"CO_SETPERIOD(STOD('20240601'), STOD('20240701'))",
       "Eroare: Data inceput, Data sfarsit in afara perioadei qKALD !"},
      {"CO_LSETPERIOD('1', 2)", "co_LSetPeriod() -tip parametru eronat !"},
      {"CO_LSETPERIOD(0, 2)", "co_LSetPeriod() -valoare eronata nLuna1 sau nLuna2  !"},
      {"CO_LSETPERIOD(3, 2)", "co_LSetPeriod() -nLuna1 > nLuna2"},
  };
  // Clearing the messages first lets each case prove that its refusal reports exactly one.
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_FALSE(eval(c.formula).logical()) << c.formula;
    ASSERT_EQ(messages.size(), 1u) << c.formula;
    EXPECT_EQ(messages[0], c.message);
  }
  // The June period stayed.
  EXPECT_DOUBLE_EQ(num("RDB('5311')"), 100);
  // A wrong argument to CONTOP ends the run, whereas the wrong periods above only answer false and
  // leave the run going.
  EXPECT_EQ(catcher.end([&] { eval("CONTOP('x')"); }), "1: EROARE: argument Contop()");
  EXPECT_EQ(catcher.end([&] { eval("CONTOP('<', 1)"); }),
            "1: EROARE: parametru cont_desch, functia Contop() !");
}

TEST_F(Balances, ReadOnlyRunRefusesToOpen) {
  // Set after the mapping, so the refusal comes from CONTOP alone.
  coreState(rt).accessMode = "R";
  EXPECT_FALSE(eval("CONTOP('<')").logical());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Baza de date in regim de consultare. Operatii contabile nepermise!");
  // Closing still answers true, although nothing was opened.
  EXPECT_TRUE(eval("CONTOP('>')").logical());
}

TEST_F(Qkald, TheBalancesOfAnotherOwnersCompanyAreNotOpened) {
  start({.programOwner = "ALTA FIRMA SRL"});
  ASSERT_TRUE(map());  // the data owner is ours
  rt.declarePublic("DATAVELTO", Value::date(Date::fromYmd(2024, 6, 1)));
  // The mapping accepted this database; the program owner is compared only when the balances are
  // opened.
  EXPECT_FALSE(eval("CONTOP('<')").logical());
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Societatea proprietara program != Societatea din BD referita !"});
  EXPECT_DOUBLE_EQ(num("SFD('4111')"), 0);  // nothing was opened
}

// A row of the entries archive changed behind its index (the debit 401 of
// its first row now reads 999): the sum stops the run, the files untouched.
TEST_F(Balances, ADamagedEntriesIndexEndsTheRun) {
  const std::string dir = d.path + "/" + schema::kQkaldDirectory + "/";
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), dir + "AINR.DBF", {.exclusive = true}, nullptr, &t).ok());
    bool changed = false;
    // Records count from 1, so lastRec is included; the flag stops the loop after the first match,
    // leaving a single row out of step with the index.
    for (std::uint32_t r = 1; r <= t->lastRec() && !changed; ++r) {
      ASSERT_TRUE(t->goTo(r).ok());
      if (rtrimBlanks(t->get(t->fieldPos("CONTDB")).str()) != "401") continue;
      ASSERT_TRUE(t->put(t->fieldPos("CONTDB"), Value::chr("999")).ok());
      changed = true;
    }
    ASSERT_TRUE(changed);
    // The table was opened exclusively and has to be closed before CONTOP opens the same file.
    ASSERT_TRUE(t->close().ok());
  }
  auto bytes = [&](const char* file) {
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), dir + file, &text).ok());
    return text;
  };
  // Taken after the damage and before the balances are opened, so the comparison at the end shows
  // that the stopped sum neither rebuilt the index nor wrote to the table.
  const std::string dbf = bytes("AINR.DBF"), ntx = bytes("AINR2.NTX");
  ASSERT_TRUE(eval("CONTOP('<', .F., .T.)").logical());
  ASSERT_TRUE(eval("CO_LSETPERIOD(1, 6)").logical());
  // The index still leads to the row under 401 while the row itself says 999, and that mismatch is
  // what stops the sum.
  EXPECT_EQ(catcher.end([&] { eval("RUL('401')"); }),
            "1: EROARE: Indecsii fisierului Arhiva inregistrari contabile distrusi !");
  EXPECT_EQ(bytes("AINR.DBF"), dbf);
  EXPECT_EQ(bytes("AINR2.NTX"), ntx);
}

TEST_F(Balances, OpenAccountsOnly) {
  // With .T. as the second argument closed accounts are left out, so 461 is reported as
  // "inexistent" and not as "inchis", as it is when they are included.
  ASSERT_TRUE(eval("CONTOP('<', .T., .T.)").logical());
  EXPECT_DOUBLE_EQ(num("SFD('461')"), 0);
  EXPECT_EQ(eval("CNT_ERRM()").str(), "461 -cont inexistent");
}

}  // namespace
}  // namespace qv::accounting
