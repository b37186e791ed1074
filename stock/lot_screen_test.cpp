// The lots of a receipt on the headless terminal with scripted keys: a lot
// added through the lot window with its prices built up as the fields are
// typed, the fields each operation lets the user enter, the "!!!" mark of a
// stored lot, the refusals of a receipt changed elsewhere, delete and
// delete all, the refresh hook "RLOTM " and the key look-up VF_LOTM.
#include <gtest/gtest.h>

#include "business/register_business.h"
#include "core/journal.h"
#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "stock/lot_buffer.h"
#include "stock/lot_form.h"
#include "stock/lot_window.h"
#include "stock/stock_testkit.h"
#include "ui/form/form.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;

// Drives the lot window and the lot form with scripted input and checks what was shown, said and
// stored. Window tests queue their keys first; then the window is opened on a receipt and
// multiWindow reads the script until it closes. Form tests run no window: they set the receipt's
// variables, declare and fill the lot buffer, build the form and inspect its fields or call their
// handlers. Tables, runtime variables and the recording screen are shared through the fixture, so
// a test that loops over cases calls again() to start each one from a new state.
class LotScreens : public testing::Receipts {
 protected:
  void SetUp() override {
    // The base fixture goes first, since start() already needs its workspace and runtime.
    Receipts::SetUp();
    start();
  }
  void start() {
    parties::registerPartiesFunctions(ws->rt.registry());
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    ws->rt.setVar("X_OPER", Value::chr("E"));
  }
  void again() {
    // The screen was built on the present runtime, so it is dropped before fresh() and built anew
    // by start().
    screen.reset();
    fresh();
    start();
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  // Runs the lot window of the receipt as the receipt's screen does.
  void runWindow(const std::string& number) {
    // An ASSERT leaves this helper and not the test that called it, so the test's own checks still
    // run after a failure here.
    ASSERT_TRUE(ws->at(number));
    ui::WindowRef w = lotWindow(ws->rt, 8);
    ASSERT_TRUE(w);
    try {
      (void)screen->tk->multiWindow({w});
    } catch (const std::exception& e) {
      // When the window throws, the recorded screens go to stderr and the last one into the
      // failure text, which shows where the script and the window parted. The exception is then
      // thrown on, so the test ends there.
      for (auto& sc : screen->screens) std::cerr << sc << "\n=====\n";
      ADD_FAILURE() << e.what() << ": the window stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  // The live lots of a receipt: item code -> the record's field.
  std::map<std::string, table::Table*> lotsOf(const std::string& number) {
    // The map is keyed by trimmed item code, so its size counts the different items among the live
    // lots of the receipt.
    std::map<std::string, table::Table*> out;
    table::Table& t = ws->t("lotm");
    (void)t.setOrder(1);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (!t.deleted() && t.get(t.fieldPos("NRTRAN")).str() == number)
        out[trimBlanks(t.get(t.fieldPos("CODMAT")).str())] = &t;
    return out;
  }
  bool seekLot(const std::string& number, const std::string& item) {
    table::Table& t = ws->t("lotm");
    (void)t.setOrder(1);
    // The key is receipt number, item code padded to 15 and warehouse padded to 4; the warehouse
    // is fixed at 01. On success lotm stands on the lot, which lotField relies on.
    return t.seek(Value::chr(number + padRight(item, 15) + "01  "), table::SeekMode::Exact).ok() &&
           t.found();
  }
  double lotField(const char* field) { return ws->field("lotm", field).num(); }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(LotScreens, ALotAddedThroughTheWindowBuildsItsPricesAsTheFieldsAreTyped) {
  // The internal receipt (flags "CHc"): item, quantity, purchase price 100,
  // expenses 5 %, markup 30 %; the VAT of sugar is 9 %.
  keys().keys({key::alt('A')});
  // Text and keys are queued in the order the fields ask for them. A field added to, removed from
  // or moved in the form shifts what follows, so the script has to change with the form.
  keys().type("ZAH01");
  keys().keys({key::Enter});
  keys().type("10");
  keys().keys({key::Enter});
  keys().type("100");
  keys().keys({key::Enter, key::Enter});  // purchase price; the non-deductible VAT left at 0
  keys().type("5");
  keys().keys({key::Enter, key::Enter, key::Enter});  // expenses %; its amount; registration
  keys().type("30");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter});  // markup; finish; "Salvati ?" D
  keys().keys({key::Esc, key::Esc, key::Esc});            // the next lot's form; the window
  runWindow(kInternal);
  // An empty script shows that the window read all the keys and did not close early.
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("ADAUGARE LOT DE INTRARE/STOC"));
  // The registration price was on the screen before the save.
  EXPECT_TRUE(screen->shown("105.00")) << screen->screens.back();
  ASSERT_TRUE(seekLot(kInternal, "ZAH01"));
  EXPECT_EQ(lotField("STOCI"), 10);
  EXPECT_EQ(lotField("PACH"), 100);
  EXPECT_EQ(lotField("PCHELT"), 5);
  EXPECT_EQ(lotField("PINR"), 105);
  EXPECT_EQ(lotField("PINI"), 105);
  // 105 x 1.30 = 136.50; the 9 % VAT of 12.285 rounds to 12.29, which gives the 148.79 below.
  EXPECT_EQ(lotField("PLIV"), 136.5);
  EXPECT_EQ(lotField("PVIN"), 148.79);
  EXPECT_EQ(ws->field("lotm", "TIP").str(), "C");
  // The group was not typed: it arrives in the lot with its item, blanks included.
  EXPECT_EQ(ws->field("lotm", "GRUPA").str(), "ALIM  ");
  // The receipt already had one lot, and the added one makes two.
  EXPECT_EQ(lotsOf(kInternal).size(), 2u);
}

TEST_F(LotScreens, F1OnTheItemCodeTypesTheItemChosen) {
  // The items' pick list: the second item, sugar; 4 of it, no prices.
  keys().keys({key::alt('A'), key::F1, key::Down, key::Enter, key::Enter});
  keys().type("4");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::Esc, key::Esc, key::Esc});
  runWindow(kInternal);
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The code was not typed, so finding the lot under ZAH01 shows that the pick list handed its
  // second row to the field.
  ASSERT_TRUE(seekLot(kInternal, "ZAH01"));
  EXPECT_EQ(lotField("STOCI"), 4);
}

TEST_F(LotScreens, TheFieldsEachOperationLetsTheUserEnter) {
  struct Case {
    const char* name;
    const char* number;
    char op;
    bool fromBrowse;
    const char* flags;  // TRAN_FL of the receipt's form
    // Names in entered must be unlocked and names in shown locked; both must exist on the form. A
    // field in neither list is not checked.
    std::vector<const char*> entered, shown;
  } cases[] = {
      {"view", kInternal, 'V', false, "CHc", {}, {"LOTM_CODMAT", "LOTM_PACH", "LOTM_PVIN"}},
      {"add",
       kInternal,
       'A',
       false,
       "CHc",
       {"LOTM_CODMAT", "LOTM_STOCI", "LOTM_PACH", "LOTM_ADCACH", "LOTM_PLIV", "LOTM_PVIN"},
       {"LOTM_GEST", "LOTM_UMAMB", "LOTM_DATAEXP", "LOTM_PTAXE"}},
      {"add without the receipt's warehouse",
       kInternal,
       'A',
       false,
       "CHc",
       {"LOTM_GEST", "LOTM_CODMAT"},
       {}},
      {"edit of an open receipt",
       kInternal,
       'E',
       false,
       "CHcuo",
       {"LOTM_STOCI", "LOTM_PACH", "LOTM_PVIN", "LOTM_UMAMB", "LOTM_FCTCV", "LOTM_DATAEXP",
        "LOTM_OBS"},
       {"LOTM_CODMAT", "LOTM_GEST"}},
      {"edit of a validated receipt",
       kValidated,
       'E',
       false,
       "CHc",
       {"LOTM_PLIV", "LOTM_PVIN", "LOTM_ADCVIN"},
       {"LOTM_STOCI", "LOTM_PACH", "LOTM_PINR"}},
      {"edit from a lot browse",
       kValidated,
       'E',
       true,
       "CHc",
       {"LOTM_DATAEXP", "LOTM_OBS"},
       {"LOTM_PACH"}},
      {"a lot kept at sale price, validated",
       kValidated,
       'E',
       false,
       "CHc",
       {},
       {"LOTM_PLIV", "LOTM_PVIN", "LOTM_PACH"}},
      {"import",
       kImport,
       'E',
       false,
       "IHcs",
       {"LOTM_PACHDOL", "LOTM_INVAMA", "LOTM_VAMA", "LOTM_ACCR", "LOTM_TAXE", "LOTM_PCHELT"},
       {"LOTM_PVAMA", "LOTM_FCVLEI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases change the receipt or the lot, so each one begins on a new workspace.
    again();
    ASSERT_TRUE(ws->at(c.number));
    // Extra preparation is chosen by the start of the case's name, so renaming such a case
    // silently drops its preparation.
    if (std::string(c.name).starts_with("add without")) ws->set("tran", {{"GEST", Value::chr("")}});
    if (std::string(c.name).starts_with("a lot kept")) {
      ASSERT_TRUE(seekLot(c.number, "CALC01"));
      // The validated lot is given another TIPGEST, which turns the sale-side fields that the
      // earlier validated case could enter into locked ones.
      ws->set("lotm", {{"TIPGEST", Value::chr("MA")}});
    }
    ASSERT_TRUE(ws->at(c.number));
    ws->rt.setVar("TRAN_FL", Value::chr(c.flags));
    Runtime::Frame frame(ws->rt, "TEST_FORM");
    declareLotBuffer(ws->rt);
    const LotReceipt r = lotReceipt(ws->rt);
    // An add has no stored lot and starts from lotInit; the other operations must stand on the lot
    // before lotRead. Either way the buffer is declared before and filled by the time lotForm is
    // built.
    if (c.op == 'A') {
      lotInit(ws->rt, r);
    } else {
      ASSERT_TRUE(seekLot(c.number, "CALC01"));
      lotRead(ws->rt, r);
    }
    ui::WindowRef w = lotForm(ws->rt, r, {c.op, c.fromBrowse});
    std::map<std::string, int> status;
    // The form is built but not run: the status each entry field got is read from its cargo, and
    // items of other kinds are passed over.
    for (const ui::FormItem& item : *ui::formItems(*w))
      if (const auto* g = std::get_if<ui::GetRef>(&item)) status[(*g)->name()] = (*g)->cargo.status;
    for (const char* v : c.entered) {
      // The name is looked up first because operator[] would add a missing one with status 0, and
      // the check below would then judge a field the form does not have.
      ASSERT_TRUE(status.count(v)) << v;
      EXPECT_NE(status[v], ui::kGetLocked) << v;
    }
    for (const char* v : c.shown) {
      ASSERT_TRUE(status.count(v)) << v;
      EXPECT_EQ(status[v], ui::kGetLocked) << v;
    }
  }
}

TEST_F(LotScreens, TheLotsCentreStartsAsTheReceiptsAndIsATermOfItsRubric) {
  // With the shared business functions the centre kinds are known by their
  // keys ("R" documents, "LR" lots), both the rubric "Centru" here.
  business::registerBusinessFunctions(ws->rt.registry());
  ws->append("dict", {{"RUB", Value::chr("Centru      ")},
                      {"TERM", Value::chr("C1")},
                      {"LUNG", Value::num(11)},
                      {"DEN", Value::chr("Centrul unu")}});
  ASSERT_TRUE(ws->at(kInternal));
  // The receipt's centre is stored before lotReceipt reads the receipt, so that lotInit can
  // propose it for the lot.
  ws->set("tran", {{"CENTDOC", Value::chr("C1")}});
  ASSERT_TRUE(ws->at(kInternal));
  ws->rt.setVar("TRAN_FL", Value::chr("CHc12"));
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  declareLotBuffer(ws->rt);
  const LotReceipt r = lotReceipt(ws->rt);
  lotInit(ws->rt, r);
  EXPECT_EQ(trimBlanks(ws->rt.getVar("LOTM_CENTLOT").str()), "C1");
  ui::WindowRef w = lotForm(ws->rt, r, {'A', false});
  ui::GetRef centre;
  for (const ui::FormItem& item : *ui::formItems(*w))
    if (const auto* g = std::get_if<ui::GetRef>(&item); g && (*g)->name() == "LOTM_CENTLOT")
      centre = *g;
  ASSERT_TRUE(centre);
  // C9 is not a term of the rubric and must be refused, while C1, added above, must pass. Both are
  // padded to 11, the LUNG of the term.
  ws->rt.setVar("LOTM_CENTLOT", Value::chr("C9         "));
  EXPECT_FALSE(centre->postValidate(*centre, true));
  ws->rt.setVar("LOTM_CENTLOT", Value::chr("C1         "));
  EXPECT_TRUE(centre->postValidate(*centre, true));
}

TEST_F(LotScreens, F1OnTheWarehouseListsTheStockAccountsOfTheItemsGroup) {
  std::vector<std::string> asked;
  // Both look-ups are replaced by stubs that note their name and sixth argument, or nothing when
  // there are fewer arguments. They answer false, so no choice is made.
  for (const char* name : {"HLP_CNTS", "HLP_GEST"})
    ws->rt.registry().addCallable(name, [&asked, name](Runtime&, Args& a) {
      asked.push_back(std::string(name) + " " + (a.count() > 5 ? a[5].str() : ""));
      return Value::logical(false);
    });
  ASSERT_TRUE(ws->at(kInternal));
  // Without a warehouse on the receipt the lot's own warehouse field can be entered, as the case
  // "add without the receipt's warehouse" checks.
  ws->set("tran", {{"GEST", Value::chr("")}});
  ASSERT_TRUE(ws->at(kInternal));
  ws->rt.setVar("TRAN_FL", Value::chr("CHc"));
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  declareLotBuffer(ws->rt);
  const LotReceipt r = lotReceipt(ws->rt);
  lotInit(ws->rt, r);
  ui::WindowRef w = lotForm(ws->rt, r, {'A', false});
  ui::GetRef gest;
  for (const ui::FormItem& item : *ui::formItems(*w))
    if (const auto* g = std::get_if<ui::GetRef>(&item); g && (*g)->name() == "LOTM_GEST") gest = *g;
  ASSERT_TRUE(gest && gest->cargo.f1);
  // No item yet: the warehouses; an item of group MARF: its accounts.
  gest->cargo.f1(*screen->tk, *gest);
  ws->rt.setVar("LOTM_GRUPA", Value::chr("MARF  "));
  gest->cargo.f1(*screen->tk, *gest);
  // The first call came without a group, hence the bare blank after the name; the second passes
  // the group without its trailing blanks.
  EXPECT_EQ(asked, (std::vector<std::string>{"HLP_GEST ", "HLP_CNTS MARF"}));
}

TEST_F(LotScreens, AStoredSalePriceThatDoesNotMatchIsMarked) {
  // The laptop at 19 %: 2485.00 gives 2957.15; 3000.00 gets the mark.
  for (double sale : {2957.15, 3000.0}) {
    SCOPED_TRACE(sale);
    again();
    ASSERT_TRUE(seekLot(kInternal, "CALC01"));
    ws->set("lotm", {{"PVIN", Value::num(sale)}});
    keys().keys({key::alt('V'), key::Esc, key::Esc});
    runWindow(kInternal);
    EXPECT_TRUE(screen->shown("VIZUALIZARE LOT DE INTRARE/STOC"));
    // From the sale side 3000.00 - 478.99 = 2521.01, which is not 2485.00 either, so both
    // directions fail. Comparing with the condition also requires that the mark is absent for
    // 2957.15.
    EXPECT_EQ(screen->shown("!!!"), sale == 3000.0);
  }
}

TEST_F(LotScreens, AReceiptChangedElsewhereRefusesTheLotOperations) {
  struct Case {
    int key;
    std::string message;
    const char* var;  // what the receipt's form holds that differs
    Value value;
  } cases[] = {
      {key::alt('A'), "Modificari de alt Utilizator. ADAUGARE NEPERMISA !", "TRAN_NB_UPD",
       Value::num(5)},
      {key::alt('M'), "Modificari de alt Utilizator. MODIFICARE NEPERMISA !", "TRAN_NB_UPD",
       Value::num(5)},
      {key::alt('S'), "Modificari de alt Utilizator. STERGERE NEPERMISA !", "TRAN_NB_UPD",
       Value::num(5)},
      // A new receipt not saved yet: no lot can be added to it.
      {key::alt('A'), "Modificari de alt Utilizator. ADAUGARE NEPERMISA !", "TRAN_NRTRAN",
       Value::chr("240009")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + c.var);
    again();
    ASSERT_TRUE(ws->at(kInternal));
    // The contents of the lot file are taken before the operation, so a refusal that still wrote
    // something is caught.
    const std::string lots = records("LOTM.DBF");
    // One variable is changed after at() has placed the receipt, so the form and the stored record
    // disagree. runWindow is not used here, because it would call at() again after this change.
    ws->rt.setVar(c.var, c.value);
    keys().keys({c.key, key::Esc});
    ui::WindowRef w = lotWindow(ws->rt, 8);
    (void)screen->tk->multiWindow({w});
    EXPECT_TRUE(ws->heard(c.message)) << ::testing::PrintToString(ws->messages);
    EXPECT_EQ(records("LOTM.DBF"), lots);
  }
}

TEST_F(LotScreens, DeleteAndDeleteAll) {
  // Two lots on the internal receipt; one deleted, then all.
  ws->append("lotm", {{"NRTRAN", Value::chr(kInternal)},
                      {"CODMAT", Value::chr("ZAH01")},
                      {"GEST", Value::chr("01")},
                      {"TIP", Value::chr("C")},
                      {"STOCI", Value::num(3)}});
  keys().keys({key::alt('S'), key::Enter, key::Esc});  // the first lot, "Stergeti ?" D
  runWindow(kInternal);
  // One of the two lots is left; the next append makes two again, so that delete all has more than
  // one to remove.
  EXPECT_EQ(lotsOf(kInternal).size(), 1u);
  ws->append("lotm", {{"NRTRAN", Value::chr(kInternal)},
                      {"CODMAT", Value::chr("ZAH02")},
                      {"GEST", Value::chr("01")},
                      {"TIP", Value::chr("C")},
                      {"STOCI", Value::num(1)}});
  // F10, "Stergere toate" (the fifth entry), its button " Stergere toate ".
  keys().keys({key::F10, key::Down, key::Down, key::Down, key::Down, key::Enter, key::Left,
               key::Enter, key::Esc});
  runWindow(kInternal);
  EXPECT_TRUE(screen->shown("Stergeti toate randurile documentului de intrare ?"));
  EXPECT_TRUE(lotsOf(kInternal).empty());
  EXPECT_EQ(lotsOf(kImport).size(), 1u);  // another receipt's lots stay
  // No journal file may remain once the deletion is over, since one left behind would stand for an
  // unfinished transaction.
  EXPECT_FALSE(Env::posix().exists(runJournal(ws->rt).journalPath(kTransactionName)));
  EXPECT_TRUE(ws->logged("lotm"));
}

TEST_F(LotScreens, TheRefreshHookRunsAfterEveryRecompute) {
  // The hook is a command record whose text runs in the lot form; it writes a remark that no key
  // in the script types.
  ws->append("gcmd", {{"COD", Value::chr("RLOTM")},
                      {"NUME", Value::chr("Reimprospatare lot")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("LOTM_OBS := 'DIN RLOTM'\r\n")}});
  keys().keys({key::alt('M')});
  keys().keys({key::Enter});  // the quantity, unchanged: no recompute
  keys().type("2100");
  keys().keys({key::Enter, key::ctrl('W'), key::Enter, key::Esc});
  runWindow(kInternal);
  ASSERT_TRUE(seekLot(kInternal, "CALC01"));
  EXPECT_EQ(lotField("PACH"), 2100);
  // The remark reached the stored lot, so the hook ran after the price 2100 was typed and before
  // the save.
  EXPECT_EQ(trimBlanks(ws->field("lotm", "OBS").str()), "DIN RLOTM");
}

TEST_F(LotScreens, TheLotKeyLookUp) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm"}));
  // The same layout as in seekLot: receipt, item padded to 15, warehouse padded to 4.
  const std::string key = std::string(kInternal) + padRight("CALC01", 15) + "01  ";
  ws->rt.setVar("K", Value::chr(key));
  // N and U are passed by reference and receive the results; N comes back holding the item code.
  EXPECT_TRUE(ws->rt.eval("VF_LOTM(K, @N, @U)").logical());
  EXPECT_EQ(trimBlanks(ws->rt.eval("N").str()), "CALC01");
  // An unknown key answers false and leaves U at 0, not at what the earlier call gave.
  EXPECT_FALSE(ws->rt.eval("VF_LOTM('999999', @N, @U)").logical());
  EXPECT_EQ(ws->rt.eval("U").num(), 0);
}

}  // namespace
}  // namespace qv::stock
