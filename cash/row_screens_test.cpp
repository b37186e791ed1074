// The cash and bank register's screens on the headless terminal with
// scripted keys: the journal choice, the window sets, the menus and keys,
// the sheet pick list and form, the cumulated sum; the add with its spread
// over open invoices and its settled document checked from the form.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "cash/cash_testkit.h"
#include "cash/register_sheets.h"
#include "cash/row_browse.h"
#include "cash/row_form.h"
#include "cash/row_screens.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

// Texts joined by the frame's vertical line, as menu bars separate them.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\xB3" : "") + parts[i];
  return out;
}

class IncScreens : public testing::Cash {
 protected:
  void SetUp() override {
    testing::Cash::SetUp();
    registerSheetFunctions(ws->rt.registry());
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    testing::Cash::TearDown();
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
  std::string last() const { return screen->screens.empty() ? "" : screen->screens.back(); }
  // Row n of the last screen a window waited on.
  std::string row(int r) const {
    const std::string s = last();
    std::size_t at = 0;
    for (int i = 0; i < r && at != std::string::npos; ++i) at = s.find('\n', at) + 1;
    return s.substr(at, s.find('\n', at) - at);
  }
  // A collection of the cash journal in sheet 240001.
  void collection(const char* number, double lei, const char* sheet = "240001", int day = 4) {
    addRow({{"NRJUR", c("MIC  ")},
            {"NRFILA", c(sheet)},
            {"DATA", d(day)},
            {"TIPIP", c("I")},
            {"TIPDOC", c("CHIT ")},
            {"MODEL", c("A")},
            {"NRDOC", c(number)},
            {"DATADOC", d(day)},
            {"SUMA", n(lei)}});
  }

  // What is typed into the rest without an open invoice: its explanation
  // and its account.
  struct RestTyped {
    std::string explanation, account;
  };

  // A validated, collectable ("F1") invoice of F-0001 of the day-th, of
  // which `collected` is collected.
  void addInvoice(const char* number, int day, double lei, double collected = 0) {
    ws->append("fac", {{"NRJUR", c("MVF  ")},
                       {"TIP", c("FTVA ")},
                       {"NRFAC", c(number)},
                       {"DATAFAC", d(day)},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c("0001")},
                       {"STARE", c("V  ")},
                       {"CODL", c("F1")},
                       {"CONT", c("4111")},
                       {"VALINC", n(lei)},
                       {"VALPLA", n(collected)},
                       {"NB_UPD", n(0)}});
  }

  // Collects 1000.00 on invoice 000201 of partner F-0001 with " Repartizare ",
  // each generated row continued (the rest, with an account typed,
  // validated); the rows of the spread.
  std::vector<std::string> spreadOver(std::vector<std::pair<const char*, double>> open,
                                      const std::optional<RestTyped>& rest = std::nullopt) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {"fac"}));
    int day = 1;
    for (auto [number, lei] : open) addInvoice(number, day++, lei);
    term::VirtualBackend& keys = this->keys();
    // The type list: the first type. The form: to the invoice, then the
    // amount.
    keys.keys({key::Enter});
    keys.keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
    // The invoice's check gives the partner, its explanation and account,
    // which are then passed over: the second explanation, the partner's
    // explanation and the centre are left to fill.
    keys.type("000201");
    for (int f = 0; f < 3; ++f) keys.keys({key::Enter});
    keys.type("1000");
    keys.keys({key::Enter});
    // " Repartizare "; each generated row: its 11 fields accepted (the
    // partner, explanation and account come locked from its document), the
    // rest without a document its 15 (those four open again), then the
    // menu's first entry.
    keys.keys({key::Enter});
    for (std::size_t i = 0; i < 3; ++i) {
      if (i < open.size() || !rest) {
        for (int f = 0; f < (i < open.size() ? 11 : 15); ++f) keys.keys({key::Enter});
      } else {
        // The rest: journal to invoice (7 fields), its explanation; the
        // second one, the partner's kind, code and name (4); its account;
        // the centre and the amount.
        for (int f = 0; f < 7; ++f) keys.keys({key::Enter});
        keys.type(rest->explanation);
        keys.keys({key::Enter});
        for (int f = 0; f < 4; ++f) keys.keys({key::Enter});
        keys.type(rest->account);
        keys.keys({key::Enter, key::Enter, key::Enter});
      }
      keys.keys({key::Enter});
    }
    (void)run("OP_INC('A')");
    EXPECT_EQ(keys.scriptLeft(), 0u);
    table::Table& t = inc();
    (void)t.setOrder(2);
    std::vector<std::string> rows;
    for ((void)t.seek(c("CHIT 240001/"), table::SeekMode::Soft);
         !t.eof() && rundata::text(t, "NRDOC").compare(0, 7, "240001/") == 0; (void)t.skip(1))
      rows.push_back(rundata::text(t, "NRDOC").substr(0, 9) + " " + rundata::text(t, "NRFAC") +
                     " " + std::to_string(rundata::num(t, "SUMA")).substr(0, 6));
    return rows;
  }

  // 1000.00 collected on invoice 000201's 600.00 with " Repartizare ": its
  // row validated, then the row of the rest (400.00, no document) left by
  // the keys given. The rest left must be told, and only the first row
  // saved.
  void leaveTheRest(const std::vector<int>& restKeys) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
    ws->append("fac", {{"NRJUR", c("MVF  ")},
                       {"TIP", c("FTVA ")},
                       {"NRFAC", c("000201")},
                       {"DATAFAC", d(1)},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c("0001")},
                       {"STARE", c("V  ")},
                       {"CODL", c("F1")},
                       {"CONT", c("4111")},
                       {"VALINC", n(600)},
                       {"NB_UPD", n(0)}});
    keys().keys({key::Enter});
    for (int f = 0; f < 6; ++f) keys().keys({key::Enter});
    keys().type("000201");
    for (int f = 0; f < 3; ++f) keys().keys({key::Enter});
    keys().type("1000");
    keys().keys({key::Enter, key::Enter});
    for (int f = 0; f < 11; ++f) keys().keys({key::Enter});
    keys().keys({key::Enter});
    for (int k : restKeys) keys().keys({k});
    keys().keys({key::Enter});  // " Terminare "
    (void)run("OP_INC('A')");
    EXPECT_EQ(keys().scriptLeft(), 0u);
    EXPECT_TRUE(shown("400.00 lei nu a fost repartizata !")) << last();
    table::Table& t = inc();
    (void)t.setOrder(2);
    std::vector<std::string> rows;
    for ((void)t.seek(c("CHIT 240001/"), table::SeekMode::Soft);
         !t.eof() && rundata::text(t, "NRDOC").compare(0, 7, "240001/") == 0; (void)t.skip(1))
      rows.push_back(rundata::text(t, "NRDOC").substr(0, 9));
    EXPECT_EQ(rows, std::vector<std::string>{"240001/01"});
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(IncScreens, EveryWindowSetHasItsCaptionAndColumnsAndFitsTheScreen) {
  entity::EntityDef def;
  attachIncBrowse(def);
  using H = std::vector<std::string>;
  const std::string sheet = "Nr.fil", kind = "/", type = "T.doc", number = "    Nr.document   ",
                    settled = "Re/Fac", lei = "  Suma lei  ", state = "St.";
  const std::vector<std::pair<std::string, H>> sets = {
      {"1. Documente (in lei)   ",
       {"Jurn.", sheet, " Data fil ", kind, type, "M", number, settled, lei, state}},
      {"2. Documente (in valuta)",
       {sheet, kind, type, number, settled, " Suma valuta", "Mon", lei, state}},
      {"3. Documente (TVA exig.)",
       {sheet, kind, type, number, settled, lei, " TVA exig.  ", state}},
      {"4. Reprezentind1..      ",
       {sheet, kind, type, number, settled, "     Explicatii rind 1     ", state}},
      {"5. Reprezentind2..      ",
       {sheet, kind, type, number, settled, "     Explicatii rind 2     ", state}},
      {"6. Parteneri            ",
       {sheet, number, "Partener ", "      Explicatii        ", lei, state}},
      {"7. Contabilitate        ",
       {sheet, kind, type, "M", number, settled, lei, "Cont coresp", state}},
      {"8. Centre               ",
       {sheet, kind, type, number, "  Centru   ", "Partener ", lei, state}},
      {"9. Comenzi              ",
       {sheet, kind, type, number, "Nr.comanda", "Partener ", lei, state}},
      {"10.Centre-Comenzi       ",
       {sheet, kind, type, number, "  Centru   ", "Nr.comanda", lei, state}},
  };
  ASSERT_EQ(def.layouts.size(), sets.size() + 1);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(def.layouts[i].caption, sets[i].first);
    H got;
    int width = 0;
    for (const entity::BrowseColumn& col :
         entity::layoutColumns(def, inc(), static_cast<int>(i + 1))) {
      got.push_back(col.heading);
      width += static_cast<int>(col.heading.size()) + 1;
    }
    EXPECT_EQ(got, sets[i].second) << sets[i].first;
    EXPECT_LE(width - 1, 78) << sets[i].first;
  }
  EXPECT_EQ(def.layouts.back().caption, "11.Campuri suplimentare ");
  EXPECT_FALSE(entity::layoutOffered(def, inc(), 11));
}

TEST_F(IncScreens, TheKindFilterSlashKeepsCollectionsAndPaymentsOnly) {
  entity::EntityDef def;
  attachIncBrowse(def);
  const auto kind =
      std::find_if(def.columns.begin(), def.columns.end(),
                   [](const entity::BrowseColumn& col) { return col.heading == "/"; });
  ASSERT_NE(kind, def.columns.end());
  ASSERT_TRUE(kind->matches);
  struct Case {
    const char *row, *filter;
    bool kept;
  };
  for (const Case& k : {Case{"I", "/", true}, Case{"P", "/", true}, Case{"S", "/", false},
                        Case{"I", "I", true}, Case{"P", "I", false}, Case{"S", "S", true}}) {
    addRow({{"NRJUR", c("MIC  ")}, {"NRFILA", c("240001")}, {"TIPIP", c(k.row)}});
    EXPECT_EQ(kind->matches(ws->rt, inc(), k.filter), k.kept) << k.row << " " << k.filter;
  }
}

TEST_F(IncScreens, TheCashJournalOpensOnItsLastRowWithTheWholeMenu) {
  collection("240001", 120);
  // The journal list (on "MIC"): Enter; the browse: Esc.
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_INC('')").logical());
  EXPECT_TRUE(shown("Selectare jurnal/familie de jurnale"));
  // At 80 columns the bar cannot hold its captions whole: three take short
  // forms, and no caption is cut in the middle of a word.
  EXPECT_NE(row(2).find(joined(
                {"Fereastra", "Vizual.", "Modif.", "Adaugare", "Inchid.", "Stergere", "Listare"})),
            std::string::npos)
      << row(2);
  EXPECT_NE(last().find("Incasari si plati / Casa"), std::string::npos) << last();
  EXPECT_NE(last().find("MIC   240001 2024.03.04 I CHIT  A 240001"), std::string::npos) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(IncScreens, ACurrencyJournalOpensOnTheCurrencySet) {
  browse("MIB  ", "EUR");
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_INC('')").logical());
  EXPECT_NE(last().find("Incasari si plati / Banca"), std::string::npos) << last();
  EXPECT_NE(
      last().find(joined({"Nr.fil", "/", "T.doc", "    Nr.document   ", "Re/Fac", " Suma valuta"})),
      std::string::npos)
      << last();
  EXPECT_NE(last().find("1000.00 EUR"), std::string::npos) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The sets keep their order: "Fereastra" lists the lei set first, the
  // currency set marked as the one shown.
  keys().keys({key::Enter, key::Home, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_INC('')").logical());
  std::string sets;
  for (const std::string& s : screen->screens)
    if (s.find("2. Documente (in valuta)") != std::string::npos) sets = s;
  ASSERT_FALSE(sets.empty()) << last();
  EXPECT_LT(sets.find("1. Documente (in lei)"), sets.find("2. Documente (in valuta)")) << sets;
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(IncScreens, F2SumsTheSubRowsOfADocumentAndBeepsOnAPlainRow) {
  collection("240005/01", 600);
  collection("240005/02", 300);
  collection("240005/03", 100, "240001", 5);  // another date: not counted
  collection("240006", 50);
  table::Table& t = inc();
  (void)t.setOrder(2);
  ASSERT_TRUE(t.seek(c("CHIT 240005/02"), table::SeekMode::Soft).ok());
  keys().keys({key::Enter});
  EXPECT_TRUE(showSubRowSum(ws->rt));
  EXPECT_TRUE(shown("Suma totala   : 900.00 lei"));
  EXPECT_TRUE(shown("in documentele: 240005/.."));
  EXPECT_TRUE(shown(" Revenire "));
  ASSERT_TRUE(t.seek(c("CHIT 240006"), table::SeekMode::Soft).ok());
  EXPECT_FALSE(showSubRowSum(ws->rt));
}

TEST_F(IncScreens, TheSheetListMarksTheFirstRowOfEachSheetAndTheFormHandsBackTheSheet) {
  collection("240001", 10);
  collection("240002", 20);
  collection("240003", 30, "240002", 6);
  table::Table& t = inc();
  (void)t.setOrder(1);
  std::vector<std::string> marks;
  for ((void)t.seek(c("MIC  "), table::SeekMode::Soft);
       !t.eof() && rundata::text(t, "NRJUR") == "MIC  "; (void)t.skip(1))
    marks.push_back(rundata::text(t, "NRFILA") + (firstOfSheet(t) ? "*" : " "));
  EXPECT_EQ(marks, (std::vector<std::string>{"240000*", "240001*", "240001 ", "240002*"}));
  // The form: F1 opens the list, Down to the next sheet, Enter hands it back.
  keys().keys({key::F1, key::Home, key::Down, key::Enter, key::Enter});
  std::optional<std::string> sheet = askSheet(ws->rt, "Inchidere FILA", "");
  EXPECT_TRUE(shown("Fila:"));
  EXPECT_TRUE(shown("File MIC"));
  EXPECT_EQ(sheet.value_or("?"), "240001");
  keys().keys({key::Esc});
  EXPECT_FALSE(askSheet(ws->rt, "Inchidere FILA", "240002").has_value());
  // A longer title whole, the field inside the frame under it.
  keys().keys({key::Esc});
  EXPECT_FALSE(askSheet(ws->rt, "Listare fila tip registru", "240002").has_value());
  const std::size_t title = last().find("Listare fila tip registru");
  ASSERT_NE(title, std::string::npos) << last();
  const std::size_t field = last().find("Fila: 240002");
  ASSERT_NE(field, std::string::npos) << last();
  EXPECT_EQ(last().rfind('\n', field) - last().rfind('\n', title), 2 * 81u) << last();
}

TEST_F(IncScreens, TheEditOfABalanceAndTheDeleteOfAValidatedRowAreRefused) {
  addRow({{"NRJUR", c("MIC  ")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("P")},
          {"TIPDOC", c("DISP ")},
          {"MODEL", c("A")},
          {"NRDOC", c("240007")},
          {"SUMA", n(20)},
          {"STARE", c("V  ")}});
  table::Table& t = inc();
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(c("MIC  240000S"), table::SeekMode::Soft).ok());
  keys().keys({key::Enter});
  (void)run("OP_INC('E')");
  EXPECT_TRUE(shown("Modificare sold INTERZISA !"));
  ASSERT_TRUE(t.seek(c("MIC  240001P"), table::SeekMode::Soft).ok());
  keys().keys({key::Enter});
  (void)run("OP_INC('D')");
  EXPECT_TRUE(shown("Plata validata, STERGERE INTERZISA !"));
  EXPECT_FALSE(t.deleted());
}

TEST_F(IncScreens, AnEmptyJournalsFirstRowIsItsOpeningBalance) {
  ws->append("tjur",
             {{"NRJUR", c("MIA  ")}, {"DENUM", c("Casa 2")}, {"APLIC", c("MC")}, {"NB_UPD", n(0)}});
  browse("MIA  ", "");
  // Journal, sheet, date, number, its date; the lei balance typed.
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("1234.56");
  keys().keys({key::Enter});
  (void)run("OP_INC('A')");
  EXPECT_TRUE(shown("ADAUGARE SOLD / ")) << last();
  table::Table& t = inc();
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(c("MIA  240000S"), table::SeekMode::Soft).ok());
  ASSERT_FALSE(t.eof());
  EXPECT_EQ(rundata::text(t, "NRJUR"), "MIA  ");
  EXPECT_EQ(rundata::text(t, "TIPDOC"), "SOLD ");
  EXPECT_EQ(rundata::num(t, "SUMA"), 1234.56);
  EXPECT_EQ(rundata::date(t, "DATADOC"), rundata::date(t, "DATA"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(IncScreens, ACollectionAboveItsInvoiceIsSpreadOverThePartnersOpenInvoices) {
  EXPECT_EQ(spreadOver({{"000201", 600}, {"000202", 300}, {"000203", 500}}),
            (std::vector<std::string>{"240001/01 000201 600.00", "240001/02 000202 300.00",
                                      "240001/03 000203 100.00"}));
  EXPECT_TRUE(shown("Diferenta:       400.00 lei")) << last();
  EXPECT_TRUE(shown("Repartizati diferenta pe facturile neincasate ale clientului: 0001 - "));
}

TEST_F(IncScreens, TheRestWithoutAnOpenInvoiceIsARowWithoutDocument) {
  EXPECT_EQ(spreadOver({{"000201", 600}, {"000202", 300}}),
            (std::vector<std::string>{"240001/01 000201 600.00", "240001/02 000202 300.00",
                                      "240001/03        100.00"}));
  EXPECT_FALSE(shown("nu a fost repartizata"));
  // The rest keeps the partner the form showed.
  table::Table& t = inc();
  (void)t.setOrder(2);
  ASSERT_TRUE(t.seek(c("CHIT 240001/03"), table::SeekMode::Soft).ok());
  ASSERT_FALSE(t.eof());
  EXPECT_EQ(rundata::text(t, "NRDOC").substr(0, 9), "240001/03");
  EXPECT_EQ(rundata::text(t, "TIPPART"), "F");
  EXPECT_EQ(rundata::text(t, "PARTENER"), "0001   ");
  EXPECT_EQ(rundata::text(t, "CONTCR"), std::string(11, ' '));
}

TEST_F(IncScreens, TheRestsFormShowsTheRestAndNoNameForItsBlankAccount) {
  (void)spreadOver({{"000201", 600}, {"000202", 300}});
  // The last form of the spread: the rest's row, which takes the last 100.00.
  std::string rest;
  for (const std::string& s : screen->screens)
    if (s.find("Nr.docum. : 240001/03") != std::string::npos) rest = s;
  ASSERT_FALSE(rest.empty()) << last();
  EXPECT_NE(rest.find("SUMA RAMASA:"), std::string::npos) << rest;
  // The account the invoices gave is gone, and its name with it.
  const std::size_t at = rest.find("CONT CORESPONDENT:");
  ASSERT_NE(at, std::string::npos) << rest;
  const std::string line = rest.substr(at, rest.find('\n', at) - at);
  EXPECT_EQ(line.find_first_not_of(" \xB3", 18), std::string::npos) << line;
}

TEST_F(IncScreens, ARestLeftByEscInItsFormIsToldAsNotSpread) {
  // The pause of "ESC apasat => Abandon" takes a key of its own.
  leaveTheRest({key::Esc, key::Esc});
}

TEST_F(IncScreens, ARestLeftByAbandonIsToldAsNotSpread) {
  // Its 15 fields, then "Abandon" (after "Continuare" and "Ignora ").
  std::vector<int> abandon(15, key::Enter);
  abandon.insert(abandon.end(), {key::Down, key::Down, key::Enter});
  leaveTheRest(abandon);
}

TEST_F(IncScreens, TheRestWithoutAnOpenInvoiceTakesATypedAccountAndExplanationWhole) {
  EXPECT_EQ(spreadOver({{"000201", 600}, {"000202", 300}}, RestTyped{"Avans client", "4111"}),
            (std::vector<std::string>{"240001/01 000201 600.00", "240001/02 000202 300.00",
                                      "240001/03        100.00"}));
  table::Table& t = inc();
  (void)t.setOrder(2);
  ASSERT_TRUE(t.seek(c("CHIT 240001/03"), table::SeekMode::Soft).ok());
  ASSERT_FALSE(t.eof());
  EXPECT_EQ(rundata::text(t, "OBS1FAC"), padRight("Avans client", 40));
  EXPECT_EQ(rundata::text(t, "CONTCR"), padRight("4111", 11));
  // With its account the rest was offered "Validare", and took it.
  EXPECT_EQ(rundata::text(t, "STARE"), "V  ");
}

TEST_F(IncScreens, APartLetterChangedUnderTheSameReceiptNumberChecksTheReceiptAgain) {
  // A reception of F-0001 (1000.00, account 401) whose customs part is owed
  // to F-0002 (200.00, account 446).
  ASSERT_TRUE(h_UseAlias(ws->rt, {"tran"}));
  ws->append("tran", {{"NRJUR", c("MR   ")},
                      {"NRTRAN", c("240009")},
                      {"TIPFURN", c("F")},
                      {"FURNIZOR", c("0001")},
                      {"NRDOC", c("F900")},
                      {"DATADOC", d(2)},
                      {"DATAINT", d(2)},
                      {"VAL", n(1000)},
                      {"CONT", c("401")},
                      {"FURVAMA", c("0002")},
                      {"NRVAMA", c("D900")},
                      {"DATAVAMA", d(3)},
                      {"VALVAMA", n(200)},
                      {"CONTVAMA", c("446")},
                      {"STARE", c("V")},
                      {"NB_UPD", n(0)}});
  // The second type (the payment DISP); journal to document date as
  // proposed; the part "F" kept, the receipt typed: its supplier part
  // fills the row. Back up to the letter, "V", and the number passed over
  // unchanged: the customs part fills it instead. The rest of the form as
  // it stands, then "Validare".
  keys().keys({key::Down, key::Enter});
  for (int f = 0; f < 7; ++f) keys().keys({key::Enter});
  keys().type("240009");
  keys().keys({key::Up, key::Up});
  keys().type("V");
  keys().keys({key::Enter});
  for (int f = 0; f < 4; ++f) keys().keys({key::Enter});
  keys().keys({key::Enter});
  (void)run("OP_INC('A')");
  EXPECT_TRUE(shown("ADAUGARE PLATA / ")) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& t = inc();
  (void)t.setOrder(3);
  ASSERT_TRUE(t.seek(c("240009V"), table::SeekMode::Exact).ok() && t.found());
  EXPECT_EQ(rundata::text(t, "TIPFACT"), "V");
  EXPECT_EQ(rundata::text(t, "PARTENER"), "0002   ");
  EXPECT_EQ(rundata::text(t, "CONTCR"), padRight("446", 11));
  EXPECT_EQ(rundata::text(t, "OBS1FAC").substr(0, 5), "D900-");
  EXPECT_EQ(rundata::num(t, "SUMA"), 200);
  EXPECT_EQ(rundata::text(t, "STARE"), "V  ");
  // The customs part is the one paid.
  table::Table& tran = ws->t("tran");
  (void)tran.setOrder(1);
  ASSERT_TRUE(tran.seek(c("240009"), table::SeekMode::Exact).ok() && tran.found());
  EXPECT_EQ(rundata::num(tran, "PLAVAMA"), 200);
  EXPECT_EQ(rundata::num(tran, "PLA"), 0);
}

TEST_F(IncScreens, ValidareFromTheAddAndEditMenusSettlesTheInvoiceAndInvalidareTakesItBack) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
  ws->append("fac", {{"NRJUR", c("MVF  ")},
                     {"TIP", c("FTVA ")},
                     {"NRFAC", c("000201")},
                     {"DATAFAC", d(1)},
                     {"TIPBENEF", c("F")},
                     {"CODBENEF", c("0001")},
                     {"STARE", c("V  ")},
                     {"CODL", c("F1")},
                     {"CONT", c("4111")},
                     {"VALINC", n(600)},
                     {"NB_UPD", n(0)}});
  table::Table& fac = ws->t("fac");
  auto paid = [&] {
    (void)fac.setOrder(1);
    EXPECT_TRUE(fac.seek(c("FTVA 000201"), table::SeekMode::Exact).ok() && fac.found());
    return rundata::num(fac, "VALPLA");
  };
  // The first type; the proposed journal, sheet, date, model, number and
  // its date; the invoice (its partner, explanation and account follow);
  // the other explanations and the centre; its whole open amount; then
  // "Validare" from the menu that follows the save.
  keys().keys({key::Enter});
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("000201");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().keys({key::Enter});
  (void)run("OP_INC('A')");
  EXPECT_TRUE(shown("VALIDARE/INVALIDARE")) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& t = inc();
  (void)t.setOrder(3);
  ASSERT_TRUE(t.seek(c("000201 "), table::SeekMode::Exact).ok() && t.found());
  EXPECT_EQ(rundata::text(t, "STARE"), "V  ");
  EXPECT_EQ(rundata::num(t, "SUMAFAC"), 600);
  EXPECT_EQ(rundata::text(t, "CONTCR").substr(0, 4), "4111");
  EXPECT_EQ(paid(), 600);
  // The edit of the validated row: saved as it is, then "Invalidare".
  ASSERT_TRUE(t.seek(c("000201 "), table::SeekMode::Exact).ok() && t.found());
  keys().keys({key::ctrl('W'), key::Enter});
  (void)run("OP_INC('E')");
  EXPECT_TRUE(shown("Invalidare")) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  (void)t.setOrder(3);
  ASSERT_TRUE(t.seek(c("000201 "), table::SeekMode::Exact).ok() && t.found());
  EXPECT_EQ(rundata::text(t, "STARE"), "   ");
  EXPECT_EQ(rundata::num(t, "SUMAFAC"), 0);
  EXPECT_EQ(paid(), 0);
  // And "Validare" from the edit's menu once more.
  keys().keys({key::ctrl('W'), key::Enter});
  (void)run("OP_INC('E')");
  EXPECT_TRUE(shown("Validare")) << last();
  (void)t.setOrder(3);
  ASSERT_TRUE(t.seek(c("000201 "), table::SeekMode::Exact).ok() && t.found());
  EXPECT_EQ(rundata::text(t, "STARE"), "V  ");
  EXPECT_EQ(paid(), 600);
}

TEST_F(IncScreens, ThePaymentFormHeadsItsAmountsAndOffersThePartLettersOfItsJournal) {
  struct Case {
    const char* journal;
    const char* currency;
    int downs;          // to its payment type: DISP; PLB (after INCB and OP)
    const char* codes;  // the message line on the part letter
  };
  for (const Case& k : {Case{"MIC  ", "", 1, "F-furnizor, V-vama, C-cheltuieli, ' '-spatiu"},
                        Case{"MIB  ", "EUR", 2, "F-furnizor, ' '-spatiu"}}) {
    SCOPED_TRACE(k.journal);
    browse(k.journal, k.currency);
    // The payment type; journal to document date as proposed; on the part
    // letter, Esc.
    for (int i = 0; i < k.downs; ++i) keys().keys({key::Down});
    keys().keys({key::Enter});
    for (int f = 0; f < 6; ++f) keys().keys({key::Enter});
    keys().keys({key::Esc});
    (void)run("OP_INC('A')");
    EXPECT_EQ(keys().scriptLeft(), 0u);
    // Each heading ends with its column: the currency amount, the lei
    // amount, the VAT share.
    std::string s;
    for (const std::string& x : screen->screens)
      if (x.find("ADAUGARE PLATA / ") != std::string::npos) s = x;
    ASSERT_FALSE(s.empty()) << last();
    EXPECT_TRUE(shown(k.codes)) << s;
    ASSERT_NE(s.find("\xB3 PLATIT:    "), std::string::npos) << s;
    const std::size_t paid = s.find("\xB3 PLATIT:    ") + 2;
    const std::size_t lineStart = s.rfind('\n', paid) + 1;
    const std::size_t col = paid - lineStart;
    const std::string amounts = s.substr(lineStart, s.find('\n', paid) - lineStart);
    // Two rows up: over the open amounts ("DE PLATIT:") stand the headings.
    std::size_t up = s.rfind('\n', lineStart - 2);
    up = s.rfind('\n', up - 1) + 1;
    const std::string headings = s.substr(up, s.find('\n', up) - up);
    EXPECT_EQ(headings.substr(col + 20, 4), "Suma") << headings;
    EXPECT_EQ(headings.substr(col + 45, 8), "Suma LEI") << headings;
    EXPECT_EQ(headings.substr(col + 71, 3), "TVA") << headings;
    for (std::size_t end : {col + 23, col + 52, col + 73})
      EXPECT_EQ(amounts.substr(end - 3, 4), "0.00") << amounts;
  }
}

TEST_F(IncScreens, F2FromAnyFieldOpensTheDocumentsListAndTheChoiceFillsTheRow) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
  ws->append("fac", {{"NRJUR", c("MVF  ")},
                     {"TIP", c("FTVA ")},
                     {"NRFAC", c("000201")},
                     {"DATAFAC", d(1)},
                     {"TIPBENEF", c("F")},
                     {"CODBENEF", c("0001")},
                     {"STARE", c("V  ")},
                     {"CODL", c("F1")},
                     {"CONT", c("4111")},
                     {"VALINC", n(600)},
                     {"NB_UPD", n(0)}});
  // The collection type; F2 on the journal field: the invoices' list, Enter
  // on its invoice; the number checked, the rest as it stands, saved.
  keys().keys({key::Enter, key::F2, key::Enter});
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().keys({key::Enter});
  (void)run("OP_INC('A')");
  EXPECT_TRUE(shown("Facturi/iesiri")) << last();
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& t = inc();
  (void)t.setOrder(3);
  ASSERT_TRUE(t.seek(c("000201 "), table::SeekMode::Exact).ok() && t.found()) << last();
  EXPECT_EQ(rundata::text(t, "PARTENER"), "0001   ");
  EXPECT_EQ(rundata::num(t, "SUMA"), 600);
}

TEST_F(IncScreens, F1OnACollectionsInvoiceListsThePartnersUnpaidInvoices) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
  int day = 1;
  for (auto [number, partner, lei] :
       {std::tuple{"000201", "0001", 600.0}, std::tuple{"000202", "0001", 300.0},
        std::tuple{"000203", "0002", 500.0}})
    ws->append("fac", {{"NRJUR", c("MVF  ")},
                       {"TIP", c("FTVA ")},
                       {"NRFAC", c(number)},
                       {"DATAFAC", d(day++)},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c(partner)},
                       {"STARE", c("V  ")},
                       {"CODL", c("F1")},
                       {"VALINC", n(lei)},
                       {"NB_UPD", n(0)}});
  // A collection of partner F-0001: F1 on its invoice field lists the
  // partner's two invoices; Enter on the second hands 000202 back.
  ws->rt.setVar("INC_TIPIP", c("I"));
  ws->rt.setVar("INC_FL", c("I+"));
  ws->rt.setVar("INC_TIPPART", c("F"));
  ws->rt.setVar("INC_PARTENER", c("0001   "));
  ws->rt.setVar("INC_MONEDA", c("   "));
  keys().keys({key::Home, key::Down, key::Enter});  // the total, then the newest
  EXPECT_TRUE(run("X_LISTA_FACTURI(3, 0, 20, .F.)").logical());
  EXPECT_TRUE(shown("Fact. neincasate: F-0001")) << last();
  EXPECT_TRUE(shown("000201")) << last();
  EXPECT_FALSE(shown("000203")) << last();
  std::vector<int> typed;
  while (auto k = screen->tk->term().peek()) {
    typed.push_back(*k);
    screen->tk->term().read(0);
  }
  EXPECT_EQ(typed, (std::vector<int>{key::CtrlY, '0', '0', '0', '2', '0', '2'}));
}

TEST_F(IncScreens, F1OnACollectionsInvoiceWithoutPartnerListsTheInvoicesToCollect) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
  addInvoice("000201", 1, 600, 600);
  addInvoice("000202", 2, 600);
  // A collection with no partner yet: 000201 is collected, 000202 is not.
  ws->rt.setVar("INC_TIPIP", c("I"));
  ws->rt.setVar("INC_FL", c("I+"));
  ws->rt.setVar("INC_TIPPART", c("F"));
  ws->rt.setVar("INC_PARTENER", c("       "));
  ws->rt.setVar("INC_MONEDA", c("   "));
  keys().keys({key::Esc});
  (void)run("X_LISTA_FACTURI(3, 0, 20, .F.)");
  EXPECT_TRUE(shown("Facturi/iesiri")) << last();
  EXPECT_TRUE(shown("000202")) << last();
  EXPECT_FALSE(shown("000201")) << last();
}

TEST_F(IncScreens, F1OnThePartnersCodeListsThePartnersOfItsKind) {
  // The payer's code of a collection: F1 lists the firms, Enter types the
  // code chosen without the kind's "F-".
  parties::registerPartiesFunctions(ws->rt.registry());
  ws->rt.setVar("INC_TIPIP", c("I"));
  ws->rt.setVar("INC_TIPPART", c("F"));
  const entity::FormMode add{.op = 'A'};
  bool offered = false;
  for (const entity::FormField& f : incFields(ws->rt, add))
    if (f.field == "PARTENER" && f.helpRun) {
      offered = true;
      keys().keys({key::Enter});
      f.helpRun(ws->rt, 3, 0, 20);
    }
  ASSERT_TRUE(offered);
  EXPECT_TRUE(shown("Firme")) << last();
  std::string typed;
  while (auto k = screen->tk->term().peek()) {
    typed += *k == key::CtrlY ? '^' : static_cast<char>(*k);
    screen->tk->term().read(0);
  }
  EXPECT_EQ(typed, "^0001");
}

TEST_F(IncScreens, TheExplanationListsComeFromTheDictionary) {
  const Value ok = run("INC_LOBSFAC()");
  EXPECT_TRUE(ok.isLogical() && ok.logical());
  ws->rt.declarePrivate("N", n(0));
  ws->rt.declarePrivate("U", Value::logical(false));
  EXPECT_TRUE(run("INC_LOBSFAC('P', @N, @U)").logical());
  EXPECT_EQ(ws->rt.getVar("N").num(), 3);
  EXPECT_TRUE(ws->rt.getVar("U").logical());
}

}  // namespace
}  // namespace qv::cash
