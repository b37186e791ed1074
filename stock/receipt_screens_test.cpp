// The receipts' screens on the headless terminal with scripted keys: the
// journal choice, the window sets of the browse, its menus and keys.
#include <gtest/gtest.h>

#include "business/register_business.h"
#include "entity/screen_parts.h"
#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "reference/reference_testkit.h"
#include "scripts/testing/test_screen.h"
#include "stock/lot_buffer.h"
#include "stock/lot_form.h"
#include "stock/receipt_browse.h"
#include "stock/receipt_form.h"
#include "stock/stock_testkit.h"
#include "ui/form/form.h"

namespace qv::stock {
namespace {

// Texts joined by the frame's vertical line, as menu bars and headings
// separate their parts.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\xB3" : "") + parts[i];
  return out;
}

class ReceiptScreens : public testing::Receipts {
 protected:
  void SetUp() override {
    testing::Receipts::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    testing::Receipts::TearDown();
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    screen->waits = 0;
    try {
      return ws->rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      ADD_FAILURE() << formula << " stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  // Row n of the last screen a window waited on.
  std::string row(int n) const {
    std::string s = screen->screens.empty() ? "" : screen->screens.back();
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) at = s.find('\n', at) + 1;
    return s.substr(at, s.find('\n', at) - at);
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(ReceiptScreens, EveryWindowSetHasItsColumnsInOrderAndFitsTheScreen) {
  entity::EntityRef def = receiptDefinition();
  using H = std::vector<std::string>;
  const std::vector<std::pair<std::string, H>> sets = {
      {" 1. Receptii",
       {"Jurn.", "Gest", "Nr.rec", "T.doc", "M", "Data rec. ", "Furnizor ", "   Val.furn.",
        "    De plata", "St."}},
      {" 2. Furnizori (in lei   )",
       {"Jurn.", "Nr.rec", "T.doc", "Furnizor ", "F", "Document furnizor", "     Valoare",
        "    De plata", "St."}},
      {" 3. Furnizori (in valuta)",
       {"Jurn.", "Nr.rec", "T.doc", "Furnizor ", "F", "Docum.furn. ", "Mon", "     Valoare",
        "    De plata", "St."}},
      {" 4. Furnizori - TVA",
       {"Jurn.", "Nr.rec", "T.doc", "Data rec. ", "Furnizor ", "F", "    TVA ded.", " TVA neexig.",
        "St."}},
      {" 5. Furnizori - comenzi",
       {"Jurn.", "Nr.rec", "T.doc", "Nr.comanda  ", "Furnizor ", "F", "Document furnizor",
        "     Valoare", "St."}},
      {" 6. Furnizori - centre",
       {"Jurn.", "Nr.rec", "T.doc", "Centru     ", "Furnizor ", "F", "Document furnizor",
        "     Valoare", "St."}},
      {" 7. Vama",
       {"Jurn.", "Nr.rec", "T.doc", "F.vama ", "Document vama      ", "   Val. vama",
        "    De plata", "St."}},
      {" 8. Cheltuieli",
       {"Jurn.", "Nr.rec", "T.doc", "F.chelt", "F", "Document cheltuieli", "  Val.chelt.",
        "    De plata", "St."}},
      {" 9. De plata",
       {"Jurn.", "Nr.rec", "Furnizor ", "    De plata", "F.vama ", "    De plata", "F.chelt",
        "    De plata"}},
      {"10. Operatii TVA",
       {"Jurn.", "Nr.rec", "T.doc", "OpTva", "Data rec. ", "Furnizor ", "   Val.furn.",
        "    De plata", "St."}},
      {"11. Delegati",
       {"Jurn.", "Nr.rec", "T.doc", "M", "Data rec. ", "Furnizor ", "   Val.furn.", "    De plata",
        "Deleg", "St."}},
      {"12. e-Transport",
       {"Jurn.", "T.doc", "Nr.rec", "Data rec. ", "Furnizor ", "MasaB BRFR", "Valoare BRFR", "Tip",
        "Faza", "EtSt"}},
  };
  ASSERT_EQ(def->layouts.size(), sets.size() + 1);
  table::Table& tran = ws->t("tran");
  for (std::size_t n = 1; n <= sets.size(); ++n) {
    EXPECT_EQ(def->layouts[n - 1].caption, sets[n - 1].first);
    H got;
    int width = 0;
    for (const entity::BrowseColumn& c : entity::layoutColumns(*def, tran, static_cast<int>(n)))
      got.push_back(c.heading), width += static_cast<int>(c.heading.size()) + 1;
    EXPECT_EQ(got, sets[n - 1].second) << sets[n - 1].first;
    EXPECT_LE(width - 1, 78) << sets[n - 1].first;  // inside the browse's frame
  }
  // The supplementary fields' set only over a table that has some.
  EXPECT_EQ(def->layouts[12].caption, "13. Campuri suplimentare");
  EXPECT_FALSE(entity::layoutOffered(*def, tran, 13));
}

TEST_F(ReceiptScreens, AJournalOpensOnItsLastReceiptWithTheWholeMenu) {
  // The journal list (on "MR"): Enter; the browse: set 2 chosen from
  // "Fereastra"; Esc.
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN('')").logical());
  EXPECT_TRUE(shown("Selectare jurnal/familie de jurnale"));
  EXPECT_NE(row(2).find(joined({"Fereastra", "Vizualizare", "Modificare", "Adaugare", "Stergere",
                                "Listare", "Esc-revenire"})),
            std::string::npos)
      << row(2);
  EXPECT_NE(row(7).find("Receptii [ 1. Receptii]"), std::string::npos) << row(7);
  // The last receipt under the two before it, all three in view.
  EXPECT_NE(row(11).find("240001"), std::string::npos) << row(11);
  EXPECT_NE(row(12).find("240002"), std::string::npos) << row(12);
  EXPECT_EQ(row(13), joined({"",
                             "MR    01   240003 NIRC  A 2024.03.01 F-0001         2380.00      "
                             "2380.00 V    ",
                             ""}));
  keys().keys({key::Enter, key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_NE(row(7).find("Receptii [ 2. Furnizori (in lei   )]"), std::string::npos) << row(7);
  EXPECT_NE(
      row(9).find(joined({"Jurn.", "Nr.rec", "T.doc", "Furnizor ", "F", "Document furnizor"})),
      std::string::npos)
      << row(9);
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReceiptScreens, AFamilyShowsTheReceiptsOfItsJournalsWithViewsAndListsOnly) {
  // A second journal makes "MR" a family; a receipt of it.
  ws->append("tjur", {{"NRJUR", Value::chr("MRA")},
                      {"DENUM", Value::chr("Receptii magazin")},
                      {"APLIC", Value::chr("MC")}});
  ws->append("tran", {{"NRJUR", Value::chr("MRA")},
                      {"NRTRAN", Value::chr("240009")},
                      {"TIPDCM", Value::chr("NIRC")},
                      {"MODEL", Value::chr("A")},
                      {"DATAINT", Value::date(Date::fromYmd(2024, 3, 20))},
                      {"TIPFURN", Value::chr("F")},
                      {"FURNIZOR", Value::chr("0001")}});
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_NE(row(2).find(joined({" Fereastra ", " Vizualizare ", " Listare ", " Esc-revenire "})),
            std::string::npos)
      << row(2);
  // On the latest entry date, the family's name in the title.
  EXPECT_NE(row(7).find("Receptii [ 1. Receptii]"), std::string::npos) << row(7);
  EXPECT_NE(row(11).find("240001"), std::string::npos) << row(11);
  EXPECT_EQ(row(14).substr(0, 26), "\xB3MRA        240009 NIRC  A");
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReceiptScreens, AltLPrintsAndF2ListsTheUnpaidOfTheReceiptUnderTheCursor) {
  std::vector<std::string> calls;
  for (const char* name : {"TRAN_MODEL", "HLP_TRANNEIN"})
    ws->rt.registry().addCallable(name, [&calls, name](Runtime& rt, Args&) {
      calls.push_back(std::string(name) + " " + rt.eval("TRAN->NRTRAN").str());
      return Value::logical(true);
    });
  keys().keys({key::Enter, key::alt('L'), key::F2, key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_EQ(calls, (std::vector<std::string>{"TRAN_MODEL 240003", "HLP_TRANNEIN 240003"}));
  // The print model is the first list of a journal.
  keys().keys({key::Enter, key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter,
               key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_TRUE(shown("Receptie / doc.intrare   "));
  EXPECT_TRUE(shown("e-Transport              "));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReceiptScreens, F2ListsTheSuppliersUnpaidWithTheDemosConstant) {
  // The demo names the number of documents F2 reads (NRFAC_PLA_F2): the
  // list opens without a word about a missing constant.
  ASSERT_TRUE(ws->at(testing::kValidated));
  ws->messages.clear();
  keys().keys({key::Esc});
  (void)run("HLP_TRANNEIN()");
  EXPECT_TRUE(shown("Fact. neplatite: ")) << screen->screens.back();
  EXPECT_EQ(ws->messages, std::vector<std::string>{});
}

TEST_F(ReceiptScreens, AnAddedReceiptIsSavedWithItsNumberAndValidatedFromThePullDown) {
  // The internal type (the second the journal offers); the number, model
  // and date as proposed; warehouse 01, supplier F-0001, invoice F 77 of
  // the 10th, its total and VAT left empty; Ctrl-W saves; "Validare
  // finala" asks first whether to validate without the supplier's total:
  // "N" leaves the receipt open, "D" validates it.
  const struct {
    const char *answer, *number, *state;
  } cases[] = {{"N", "240004", "   "}, {"D", "240005", "V  "}};
  for (const auto& c : cases) {
    keys().keys({key::Home, key::Down, key::Enter, key::Enter, key::Enter, key::Enter});
    keys().type("01");
    keys().keys({key::Enter, key::Enter});
    keys().type("0001");
    keys().keys({key::Enter});
    keys().type("F");  // a full field moves on
    keys().type("77");
    keys().keys({key::Enter});
    keys().type("10032024");
    // Tab saves and goes to the lot window, which opens on a new lot's form:
    // Esc, Esc leave it, Enter the window.
    keys().keys({key::Tab, key::Esc, key::Esc, key::Enter, key::Enter});
    keys().type(c.answer);
    keys().keys({key::Enter});
    EXPECT_TRUE(run("OP_TRAN('A')").logical()) << c.answer;
    EXPECT_TRUE(shown("LOT DE INTRARE/STOC"));
    EXPECT_TRUE(shown("ADAUGARE RECEPTIE"));
    EXPECT_TRUE(shown("Total document furnizor"));
    EXPECT_TRUE(shown("CHELT.:  F-"));  // the type's "H"
    EXPECT_TRUE(shown("VALIDARE / ANULARE"));
    EXPECT_TRUE(shown("Total document furnizor necompletat ! Validati ? [D/N] :")) << c.answer;
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.answer;
    ASSERT_TRUE(ws->at(c.number));
    EXPECT_EQ(ws->field("tran", "NRJUR").str(), "MR   ");
    EXPECT_EQ(ws->field("tran", "TIPDCM").str(), "NIRC ");
    EXPECT_EQ(ws->field("tran", "GEST").str(), "01  ");
    EXPECT_EQ(ws->field("tran", "TIPFURN").str() + ws->field("tran", "FURNIZOR").str(), "F0001   ");
    EXPECT_EQ(ws->field("tran", "NRDOC").str(), "F77                 ");
    EXPECT_EQ(ws->field("tran", "DATADOC").date(), Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(ws->field("tran", "STARE").str(), c.state) << c.answer;
    // The VAT operation the type allows (its initialisation's list).
    EXPECT_EQ(ws->field("tran", "OPTVA").str(), "1Ix  ") << c.answer;
  }
}

TEST_F(ReceiptScreens, TheAddsListOfTypesStartsOnTheCurrentReceiptsType) {
  // Enter takes the type the list starts on; Esc leaves the form.
  for (const char* number : {testing::kImport, testing::kInternal}) {
    ASSERT_TRUE(ws->at(number));
    const std::string type = trimBlanks(ws->field("tran", "TIPDCM").str());
    keys().keys({key::Enter, key::Esc, key::Esc});
    EXPECT_TRUE(run("OP_TRAN('A')").logical());
    EXPECT_TRUE(shown("Tip: " + type)) << number;
    EXPECT_EQ(keys().scriptLeft(), 0u);
  }
}

// A run-time error inside a command of the browse (a print function, the
// type's validation script) shows its message and leaves the user in the
// browse: the keys after it still reach the browse, which Esc leaves.
TEST_F(ReceiptScreens, AnErrorInACommandStaysInTheBrowse) {
  ws->rt.registry().addCallable(
      "TRAN_MODEL", [](Runtime& rt, Args&) { return rt.eval("XR_NEDECLARAT + 1", Reach::Script); });
  std::vector<std::string> told;
  ws->rt.registry().addCallable("H_MESERR", [&told](Runtime&, Args& a) {
    told.push_back(a[0].str());
    return Value::chr("");
  });
  auto toldOf = [&told](const std::string& name) {
    return std::any_of(told.begin(), told.end(),
                       [&](const std::string& t) { return t.find(name) != std::string::npos; });
  };
  keys().keys({key::Enter, key::alt('L'), key::alt('L'), key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_EQ(std::count_if(
                told.begin(), told.end(),
                [](const std::string& t) { return t.find("XR_NEDECLARAT") != std::string::npos; }),
            2);
  EXPECT_EQ(keys().scriptLeft(), 0u);

  // The validation script of the type refers to a variable nobody declared:
  // "Validare finala" tells it, the receipt stays open and whole.
  setSection("VALIDARE", "#INCEPUT\r\n    #DACA XR_CANTX<=0\r\n        #ABANDON\r\n");
  keys().keys({key::Enter, key::Right, key::Right, key::Right, key::Enter, key::Home, key::Down,
               key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("01");
  keys().keys({key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Enter});
  keys().type("F");
  keys().type("77");
  keys().keys({key::Enter});
  keys().type("10032024");
  // Its supplier total left empty: "D" validates all the same.
  keys().keys({key::Tab, key::Esc, key::Esc, key::Enter, key::Enter});
  keys().type("D");
  keys().keys({key::Enter, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_TRAN()").logical());
  EXPECT_TRUE(toldOf("XR_CANTX"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_TRUE(ws->at("240004"));
  EXPECT_EQ(ws->field("tran", "STARE").str(), "   ");
}

TEST_F(ReceiptScreens, TheHeaderTheFreeTextAndTheLotsAreOneMultiWindow) {
  // The internal type shows the free text ("x").
  setSection("MACHETA", "CHcx");
  std::vector<std::string> viewed;
  ws->rt.registry().addCallable("OP_FIRM", [&viewed](Runtime& rt, Args& a) {
    viewed.push_back(a[0].str() + " " + rt.eval("FIRM->COD").str());
    return Value::logical(true);
  });
  // The header as in an add: warehouse 01, supplier F-0001, invoice F 77 of
  // the 10th; Tab saves it and goes to the free text.
  keys().keys({key::Home, key::Down, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("01");
  keys().keys({key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Enter});
  keys().type("F77");
  keys().keys({key::Enter});
  keys().type("10032024");
  keys().keys({key::Tab});
  // The text: F10 views the supplier's record; a line typed; Shift Tab back
  // to the header (the text saved with it), Tab, Tab again to the lots,
  // which start adding a lot: Esc, Esc, Enter leave; no validation (Esc).
  keys().push(term::Event{key::F10}, 100);
  keys().keys({key::Enter});
  keys().type("Marfa sosita");
  keys().keys({key::ShiftTab, key::Tab, key::Tab, key::Esc, key::Esc, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN('A')").logical());
  EXPECT_TRUE(shown("Text liber"));
  // On 80x25 the lots cover the text's last rows; the text entered comes in
  // front of them, its bottom edge three rows below its title.
  bool textInFront = false;
  for (const std::string& sc : screen->screens) {
    std::vector<std::string> rows;
    for (std::size_t at = 0, nl; at < sc.size(); at = nl + 1) {
      nl = sc.find('\n', at);
      if (nl == std::string::npos) nl = sc.size();
      rows.push_back(sc.substr(at, nl - at));
    }
    for (std::size_t r = 0; r + 3 < rows.size(); ++r)
      if (rows[r].find("\xB3Text liber") == 0 && sc.find("Ctrl W-terminare") != std::string::npos &&
          rows[r + 3].find("\xC0\xC4") == 0)
        textInFront = true;
  }
  EXPECT_TRUE(textInFront);
  EXPECT_TRUE(shown("Furnizor   F-0001"));
  EXPECT_TRUE(shown("LOT DE INTRARE/STOC"));
  EXPECT_TRUE(shown("VALIDARE / ANULARE"));
  EXPECT_EQ(viewed, std::vector<std::string>{"V 0001   "});
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_TRUE(ws->at("240004"));
  EXPECT_EQ(ws->field("tran", "TXTLIBER").str(), "Marfa sosita");
  EXPECT_EQ(ws->field("tran", "NRDOC").str(), "F77                 ");
  EXPECT_EQ(ws->field("tran", "STARE").str(), "   ");
}

TEST_F(ReceiptScreens, ThePickListsShowTheReceiptsOfTheirKind) {
  // 240002 validated and payable with its customs part; 240003 with VAT on
  // payment not yet all exigible; 240001 with an e-transport type.
  ASSERT_TRUE(ws->at(testing::kImport));
  ws->set("tran", {{"STARE", Value::chr("V")}, {"CODL", Value::chr("F")}});
  ASSERT_TRUE(ws->at(testing::kValidated));
  ws->set("tran", {{"OPTVA", Value::chr("Iz")}, {"TVAP", Value::num(100)}});
  ASSERT_TRUE(ws->at(testing::kInternal));
  ws->set("tran", {{"ET_TIP", Value::chr("10")}});
  struct Case {
    const char* call;
    std::vector<std::string> headings, shown, hidden;
  };
  const std::vector<Case> cases = {
      {"HLP_TRAN(3, 0, 20, .T.)",
       {"Gest", "T.doc", "Cod lista", "Nr.rec", "Valoare lei", "St."},
       {"240002", "240003"},  // "Cod lista" starts filtered "F"
       {"240001"}},
      {"HLP_TRAN(3, 0, 20, .T., 'F')",
       {"Document furnizor", "De plata"},
       {"240002", "240003"},  // rest > 0: payable and validated
       {"240001"}},
      {"HLP_TRAN(3, 0, 20, .T., 'F', 'EUR', , .T.)",
       {"Data fur", "De plata"},
       {"240002", "400.00"},  // the currency's rest
       {"240003"}},
      {"HLP_TRAN(3, 0, 20, .T., 'V', , 'F-0002')",
       {"F.vama", "Document vama", "Data vam"},
       {"240002", "377.72"},
       {"240001", "240003"}},
      {"HLP_TRAN(3, 0, 20, .T., 'C')", {"F.chelt", "Data che"}, {}, {"240001", "240002"}},
      {"HLP_TRANET(3, 0, 20, .T.)", {"MasaB BRFR", "Faza", "RecSt"}, {"240001"}, {"240003"}},
      {"HLP_TRANTVAP(3, 0, 20, .T.)", {"OpTva", "TVA neexig."}, {"240003", "280.00"}, {"240001"}},
  };
  for (const Case& c : cases) {
    keys().keys({key::Esc});
    EXPECT_FALSE(run(c.call).logical()) << c.call;
    // The last screen the list waited on.
    std::string last;
    for (const std::string& sc : screen->screens)
      if (sc.find(c.headings.front()) != std::string::npos) last = sc;
    ASSERT_FALSE(last.empty()) << c.call;
    for (const std::string& h : c.headings) EXPECT_TRUE(shown(h)) << c.call << " " << h;
    for (const std::string& n : c.shown)
      EXPECT_NE(last.find(n), std::string::npos) << c.call << " " << n << "\n" << last;
    for (const std::string& n : c.hidden)
      EXPECT_EQ(last.find(n), std::string::npos) << c.call << " " << n << "\n" << last;
  }
  // Enter keys the number in; tran stands where it stood.
  ASSERT_TRUE(ws->at(testing::kInternal));
  keys().keys({key::Enter});
  EXPECT_TRUE(run("HLP_TRAN(3, 0, 20, .F., 'F')").logical());
  EXPECT_EQ(ws->field("tran", "NRTRAN").str(), testing::kInternal);
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReceiptScreens, TheTransportPickersTypeOffersTheInvoicesDocumentTypes) {
  ASSERT_TRUE(ws->at(testing::kInternal));
  ws->set("tran", {{"ET_TIP", Value::chr("10")}});
  // F1 on the type column (the first), Esc the types, Esc the list.
  keys().keys({key::F1, key::Esc, key::Esc});
  EXPECT_FALSE(run("HLP_TRANET(3, 0, 20, .T.)").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  std::string types;
  for (const std::string& sc : screen->screens)
    if (sc.find("Denumire") != std::string::npos && sc.find("Model") != std::string::npos)
      types = sc;
  ASSERT_FALSE(types.empty());
  // The family's types, none of the receipts'.
  for (const char* name : {"Factura fiscala cu TVA", "Retur de la client"})
    EXPECT_NE(types.find(name), std::string::npos) << name << "\n" << types;
  EXPECT_EQ(types.find("Nota de receptie"), std::string::npos) << types;
}

TEST_F(ReceiptScreens, TheInstallationsOwnFieldsShowWithTheFlagP) {
  // tran with a field of its own; lotm with more than a screen holds.
  screen.reset();
  ws.reset();
  reference::testing::restructure(path + "/TRAN.DBF", {{"CULOARE", 'C', 10, 0, 0}});
  table::Structure many;
  for (int i = 0; i < 25; ++i) many.push_back({"LOTX" + std::to_string(i), 'C', 5, 0, 0});
  reference::testing::restructure(path + "/LOTM.DBF", many);
  ws = std::make_unique<testing::Workstation>(path);
  ASSERT_TRUE(ws->ok);
  screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  ASSERT_TRUE(ws->at(testing::kInternal));
  auto header = [&](const char* flags, char op) {
    ws->rt.setVar("TRAN_FL", Value::chr(flags));
    for (const entity::FormField& f : receiptFields(ws->rt, {op, false, 1, ""}))
      if (f.field == "CULOARE") return f.stateOf(ws->rt, {op, false, 1, ""});
    return -1;
  };
  EXPECT_EQ(header("CHc", 'E'), -1);
  EXPECT_EQ(header("CHcp", 'E'), entity::kEditable);
  EXPECT_EQ(header("CHcp", 'V'), entity::kLocked);
  EXPECT_EQ(ws->rt.getVar("TRAN_CS").arrayRef()->items.size(), 1u);
  // The lot form cannot show 25: a warning, none of them.
  ws->rt.setVar("TRAN_FL", Value::chr("CHcp"));
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  declareLotBuffer(ws->rt);
  const LotReceipt r = lotReceipt(ws->rt);
  lotInit(ws->rt, r);
  ws->messages.clear();
  ui::WindowRef w = lotForm(ws->rt, r, {'A', false});
  EXPECT_EQ(ws->messages, std::vector<std::string>{
                              "Mariti fereastra, campurile suplimentare nu pot fi afisate!"});
  for (const ui::FormItem& item : *ui::formItems(*w)) {
    if (const auto* g = std::get_if<ui::GetRef>(&item)) {
      EXPECT_NE((*g)->name().rfind("LOTM_LOTX", 0), 0u) << (*g)->name();
    }
  }
  EXPECT_EQ(ws->rt.getVar("LOTM_CS").arrayRef()->items.size(), 25u);
}

TEST_F(ReceiptScreens, ALotsOwnFieldsAreEnteredOnAddAndEdit) {
  screen.reset();
  ws.reset();
  reference::testing::restructure(path + "/LOTM.DBF", {{"LOTOBS", 'C', 12, 0, 0}});
  ws = std::make_unique<testing::Workstation>(path);
  ASSERT_TRUE(ws->ok);
  screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  ASSERT_TRUE(ws->at(testing::kInternal));
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  declareLotBuffer(ws->rt);
  const LotReceipt r = lotReceipt(ws->rt);
  lotInit(ws->rt, r);
  auto status = [&](const char* flags, char op) {
    ws->rt.setVar("TRAN_FL", Value::chr(flags));
    ui::WindowRef w = lotForm(ws->rt, lotReceipt(ws->rt), {op, false});
    for (const ui::FormItem& item : *ui::formItems(*w))
      if (const auto* g = std::get_if<ui::GetRef>(&item); g && (*g)->name() == "LOTM_LOTOBS")
        return (*g)->cargo.status;
    return -1;
  };
  EXPECT_EQ(status("CHc", 'A'), -1);
  EXPECT_NE(status("CHcp", 'A'), -1);
  EXPECT_NE(status("CHcp", 'A'), ui::kGetLocked);
  EXPECT_EQ(status("CHcp", 'V'), ui::kGetLocked);
}

TEST_F(ReceiptScreens, F1OnADueDateOpensTheCalculatorFromTheDocumentsDate) {
  business::registerBusinessFunctions(ws->rt.registry());
  setSection("MACHETA", "CHcs(s)");
  const Value days = ws->rt.eval("COFCT('SCADENTA-F')");
  ASSERT_TRUE(days.isNum());
  // The header of an add up to the supplier's document of the 10th; on its
  // due date F1, 5 more days in the calculator, Ctrl W; Tab saves; the lot
  // window: Esc, Esc, Enter; no validation.
  keys().keys({key::Home, key::Down, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("01");
  keys().keys({key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Enter});
  keys().type("F77");
  keys().keys({key::Enter});
  keys().type("10032024");
  keys().keys({key::F1, key::Enter, key::ctrl('Y')});
  keys().type(std::to_string(static_cast<int>(days.num()) + 5));
  keys().keys({key::ctrl('W'), key::Tab, key::Esc, key::Esc, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN('A')").logical());
  EXPECT_TRUE(shown("Calculator scadenta"));
  ASSERT_TRUE(ws->at("240004"));
  EXPECT_EQ(ws->field("tran", "FDSCAD").date(),
            Date{Date::fromYmd(2024, 3, 10).day + static_cast<int>(days.num()) + 5});
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(ReceiptScreens, F1OnALetterAndOnTheVatOperationPickFromTheirLists) {
  // The creditor's class and the letters of its documents; the VAT
  // operation is typed with the flag "J".
  parties::registerPartiesFunctions(ws->rt.registry());
  business::registerBusinessFunctions(ws->rt.registry());
  setSection("MACHETA", "CHJ");
  setSection("INITIALIZARE", "");  // the type lists no VAT operation
  // The header of an add up to the supplier; on its letter F1 and the
  // letter offered; the document and its date; on the VAT operation F1, Esc,
  // then typed; Tab saves; the lot window: Esc, Esc, Enter; no validation.
  // Each list waits on the screen for its first key.
  keys().keys({key::Home, key::Down, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("01");
  keys().keys({key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Enter, key::F1});
  keys().push(term::Event{key::Enter}, 100);
  keys().keys({key::Enter});
  keys().type("77");
  keys().keys({key::Enter});
  keys().type("10032024");
  keys().keys({key::F1});
  keys().push(term::Event{key::Esc}, 100);
  keys().type("1Aa");
  keys().keys({key::Tab, key::Esc, key::Esc, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN('A')").logical());
  // F-0001's class and its letter; the VAT operations of purchases (the
  // type lists none: the dictionary's).
  EXPECT_TRUE(shown("Tipuri de documente furnizor. Tip part: 1/PJ"));
  EXPECT_TRUE(shown("F Factura"));
  EXPECT_TRUE(shown("Oper.TVA  /I"));
  EXPECT_TRUE(shown("Achizitie"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_TRUE(ws->at("240004"));
  EXPECT_EQ(ws->field("tran", "NRDOC").str(), "F77                 ");
  EXPECT_EQ(ws->field("tran", "DATADOC").date(), Date::fromYmd(2024, 3, 10));
  EXPECT_EQ(ws->field("tran", "OPTVA").str(), "1Aa  ");
}

TEST_F(ReceiptScreens, F1OnTheSupplierOpensThePartnersList) {
  // F1 on the supplier's code: the firms; Enter types the one chosen.
  parties::registerPartiesFunctions(ws->rt.registry());
  keys().keys({key::Home, key::Down, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("01");
  keys().keys({key::Enter, key::Enter, key::F1});
  keys().push(term::Event{key::Enter}, 100);
  keys().keys({key::Enter});  // the code chosen, accepted
  keys().type("F");
  keys().type("77");
  keys().keys({key::Enter});
  keys().type("10032024");
  keys().keys({key::Tab, key::Esc, key::Esc, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_TRAN('A')").logical());
  EXPECT_TRUE(shown("Firme"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_TRUE(ws->at("240004"));
  EXPECT_EQ(ws->field("tran", "FURNIZOR").str(), "0001   ");
  EXPECT_EQ(ws->field("tran", "NRDOC").str(), "F77                 ");
}

TEST_F(ReceiptScreens, TheDeleteRefusesWhatMayNotGoThenAsks) {
  struct Case {
    const char* number;
    std::string message;  // "" = deleted
  };
  const std::vector<Case> cases = {
      {testing::kValidated, "Receptie validata ! STERGERE INTERZISA !"},
      {testing::kInternal, "Documentul are rinduri. STERGERE ABANDONATA !"},
  };
  for (const Case& c : cases) {
    ws->messages.clear();
    ASSERT_TRUE(ws->at(c.number));
    // Refused before the question is asked.
    EXPECT_TRUE(run("TRAN_DELETE()").logical() == false) << c.number;
    EXPECT_FALSE(shown("Stergeti ? [D/N] :")) << c.number;
    EXPECT_EQ(ws->messages, std::vector<std::string>{c.message}) << c.number;
    ASSERT_TRUE(ws->at(c.number)) << "still there";
  }
  // An open receipt without lots goes; "N" keeps one.
  ws->append("tran", {{"NRJUR", Value::chr("MR")},
                      {"NRTRAN", Value::chr("240008")},
                      {"TIPDCM", Value::chr("NIRC")},
                      {"MODEL", Value::chr("A")}});
  ASSERT_TRUE(ws->at("240008"));
  keys().type("N");
  keys().keys({key::Enter});
  EXPECT_FALSE(run("TRAN_DELETE()").logical());
  ASSERT_TRUE(ws->at("240008"));
  keys().keys({key::Enter});
  EXPECT_TRUE(run("TRAN_DELETE()").logical());
  EXPECT_FALSE(ws->at("240008"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

}  // namespace
}  // namespace qv::stock
