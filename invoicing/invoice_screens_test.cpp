// The outgoing documents' screens on the headless terminal with scripted
// keys: the window sets of the browse, its menus and keys, the dispatcher.
#include <gtest/gtest.h>

#include "core/journal_binding.h"
#include "core/submemo_port.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "invoicing/invoice_browse.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_operations.h"
#include "invoicing/invoice_testkit.h"
#include "invoicing/invoice_validation_totals.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::invoicing {
namespace {

// Texts joined by the frame's vertical line, as menu bars separate them.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\xB3" : "") + parts[i];
  return out;
}

class InvoiceScreens : public testing::Invoices {
 protected:
  void SetUp() override {
    testing::Invoices::SetUp();
    // The parameters as the program reads them (the holiday calendar).
    installParamContext(ws->rt);
    // Three documents; the latest by date is not the last by number.
    testing::addHeader(*ws, "MVF  ", "FACT ", "000101", "", "V  ",
                       {{"CODBENEF", Value::chr("0001")},
                        {"VALINC", Value::num(119)},
                        {"VALPLA", Value::num(19)},
                        {"CODL", Value::chr("F")},
                        {"DATAFAC", Value::date(Date::fromYmd(2024, 3, 12))}});
    testing::addHeader(
        *ws, "MVF  ", "FACT ", "000102", "", "   ",
        {{"CODBENEF", Value::chr("0002")}, {"DATAFAC", Value::date(Date::fromYmd(2024, 3, 5))}});
    testing::addHeader(*ws, "MVR  ", "RETUR", "000103", "", "   ",
                       {{"CODBENEF", Value::chr("0001")}, {"NRSEC", Value::chr("000101")}});
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    testing::Invoices::TearDown();
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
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
  // Records each call of a registry name with the current document's number.
  std::vector<std::string> calls;
  void record(const char* name) {
    ws->rt.registry().addCallable(name, [this, name](Runtime& rt, Args& a) {
      std::string c = std::string(name) + " " + rt.eval("FAC->NRFAC").str();
      if (a.count() && a[0].isText()) c += " " + a[0].str();
      calls.push_back(c);
      return Value::logical(true);
    });
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(InvoiceScreens, EveryWindowSetHasItsCaptionAndColumnsInOrder) {
  entity::EntityRef def = invoiceDefinition();
  entity::EntityDef d = *def;
  attachInvoiceBrowse(d);
  using H = std::vector<std::string>;
  const H head = {"Jurn.", "Tip  ", "M", "Nr.fac"};
  auto with = [&head](H more) {
    H h = head;
    h.insert(h.end(), more.begin(), more.end());
    return h;
  };
  const std::string total = " Total fact.", rest = "  De incasat";
  const std::vector<std::pair<std::string, H>> sets = {
      {" 1. Facturi-lei         ", with({"Data    ", "Client   ", total, rest, "ZInt", "Stare"})},
      {" 2. Facturi-valuta      ", with({"Data    ", "Client   ", "Mon", total, rest, "Stare"})},
      {" 3. Facturi-tva         ",
       with({"Data    ", "Client   ", "   Total TVA", "  TVA neexig", "Cod  ", "St."})},
      {" 4. Facturi-retururi    ", with({"Nr.ref", "Data    ", "Client   ", total, rest, "St."})},
      {" 5. Facturi-clienti     ",
       {"St.", "Tip  ", "Nr.fac", "Data    ", "Client   ", "Localitate ", "Jd", total, rest}},
      {" 6. Facturi-regim spec. ",
       with({"Regim spec     ", "Data    ", "Client   ", total, "Cod  ", "St."})},
      {" 7. Comenzi-clienti     ",
       {"St.", "Nr.comanda  ", "Data    ", "Client   ", "Localitate ", "Jd", total, rest}},
      {" 8. Operatii TVA        ",
       {"St.", "Jurn.", "Tip  ", "M", "OpTva", "Nr.fac", "Data    ", "Client   ", total, rest}},
      {" 9. Centre              ",
       {"St.", "Centru     ", "Data    ", "Client   ", "Localitate ", "Jd", total, rest}},
      {"10. Delegati            ", with({"Data    ", "Client   ", total, rest, "Deleg", "St."})},
      {"11. e-Facturi           ",
       with({"Data    ", "Client   ", "Id Incarcare", "Id Descarcare", "Tip", "EfSta"})},
      {"12. e-Transport         ",
       {"Tip  ", "Nr.fac", "Data    ", "Client   ", "MasaB BRFR", "Valoare BRFR", "Tip", "Faza",
        "EtSt", "FacSt"}},
  };
  ASSERT_EQ(d.layouts.size(), sets.size() + 1);
  table::Table& fac = ws->t("fac");
  for (std::size_t n = 1; n <= sets.size(); ++n) {
    EXPECT_EQ(d.layouts[n - 1].caption, sets[n - 1].first);
    H got;
    for (const entity::BrowseColumn& c : entity::layoutColumns(d, fac, static_cast<int>(n)))
      got.push_back(c.heading);
    EXPECT_EQ(got, sets[n - 1].second) << sets[n - 1].first;
  }
  // The state column of sets 5, 7, 8 and 9 starts filtered on "V".
  for (int n : {5, 7, 8, 9}) EXPECT_EQ(entity::layoutColumns(d, fac, n).front().filter, "V") << n;
  EXPECT_EQ(entity::layoutColumns(d, fac, 1).back().filter, "");
  // The supplementary fields' set only over a table that has some.
  EXPECT_EQ(d.layouts[12].caption, "12. Campuri suplimentare");
  EXPECT_FALSE(entity::layoutOffered(d, fac, 13));
}

TEST_F(InvoiceScreens, TheBrowseOpensOnTheLatestDocumentWithItsMenuAndLists) {
  for (const char* name : {"FAC_MODEL", "FAC_PRNEINC", "FAC_PRINT"}) record(name);
  // The "Listare" pull-down (the sixth entry), its first entry, then Esc
  // from the bar and from the browse.
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter, key::Enter,
               key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FAC('')").logical());
  EXPECT_TRUE(shown(joined({"Fereastra", "Vizualizare", "Modificare", "Adaugare", "Stergere",
                            "Listare", "Esc-revenire"})));
  EXPECT_TRUE(shown("Facturi/iesiri [ 1. Facturi-lei]"));
  // Each entry whose function is there, in order; the unpaid lists' pair.
  std::string menu;
  for (const std::string& s : screen->screens)
    if (s.find("Factura/doc.iesire ") != std::string::npos) menu = s;
  ASSERT_FALSE(menu.empty());
  std::size_t at = 0;
  for (const char* entry :
       {"Factura/doc.iesire ", "Trimitere email    ", "e-Factura          ", "e-Transport        ",
        "F.neincasate-lei   ", "F.neincasate-valuta", "F.scadente-lei     ", "F.scadente-valuta  ",
        "\xC4\xC4\xC4\xC4 Selectiv  \xC4\xC4\xC4\xC4", "Lista facturilor   ",
        "Liste utilizator   "}) {
    const std::size_t p = menu.find(entry, at);
    EXPECT_NE(p, std::string::npos) << entry << "\n" << menu;
    if (p != std::string::npos) at = p;
  }
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The menu's entry prints with no destination; Alt L on the browse's
  // cursor (the latest document by date, 000101 of the 12th) with "P".
  keys().keys({key::alt('L'), key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_EQ(calls, (std::vector<std::string>{"FAC_MODEL 000101", "FAC_MODEL 000101 P"}));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

// The validation's totals form ends with Ctrl W, as every form does, from
// any of its fields; the totals then hold what was typed.
TEST_F(InvoiceScreens, TheTotalsFormIsSavedWithCtrlW) {
  Runtime::Frame frame(ws->rt, "TEST_TOTALS");
  for (const char* v : {"XF_TOTLIV", "XF_TOTACZ", "XF_TOTTVA", "XF_TOTVINZ", "XF_TOTCONT"})
    ws->rt.declarePrivate(v, Value::num(100, 12, 2));
  ws->rt.declarePrivate("XF_FACTVA", Value::logical(true));
  keys().keys({key::Enter});
  keys().type("250");
  keys().keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(facImplget(ws->rt, false));
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_FALSE(shown("Cimpuri necompletate sau eronate !"));
  EXPECT_DOUBLE_EQ(ws->rt.getVar("XF_TOTACZ").num(), 250);
}

// FAC_GETS hands back the first row free below the header form, where the
// free text and the rows windows begin.
TEST_F(InvoiceScreens, TheHeaderFormGivesTheFirstRowFreeBelowIt) {
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(Value::chr("MVF  FACT A"), table::SeekMode::Exact).ok() && tdoc.found());
  ws->rt.setVar("X_OPER", Value::chr("A"));
  ASSERT_TRUE(ws->rt.eval("FAC_GCMD_BEGIN('<')").isLogical());
  ASSERT_TRUE(ws->rt.eval("FAC_INIT()").logical());
  ws->rt.declarePrivate("XROW", Value::num(0));
  const ui::WindowRef form = ui::windowOf(ws->rt.eval("FAC_GETS(@XROW)"));
  ASSERT_TRUE(form);
  EXPECT_GT(form->bottom, form->top);
  EXPECT_EQ(ws->rt.getVar("XROW").num(), form->bottom + 1);
}

// FAC_CUMP: the firm's card, its status checked at the document's date
// (HCIF_DATA, gone afterwards); the person's card; a beep for a partner
// not found.
TEST_F(InvoiceScreens, ThePartnersCardIsTheFirmsAtTheDocumentsDateOrThePersons) {
  std::vector<std::string> seen;
  for (const char* op : {"OP_FIRM", "OP_PER"})
    ws->rt.registry().addCallable(op, [&seen, op](Runtime& rt, Args&) {
      seen.push_back(std::string(op) + " " +
                     (rt.hasVar("HCIF_DATA") && rt.getVar("HCIF_DATA").isDate()
                          ? rt.eval("DTOS(HCIF_DATA)").str()
                          : "-"));
      return Value::logical(true);
    });
  Runtime::Frame frame(ws->rt, "TEST_FORM");
  ws->rt.declarePrivate("FAC_DATAFAC", Value::date(Date::fromYmd(2024, 3, 12)));
  ws->rt.declarePrivate("FAC_TIPBENEF", Value::chr("F"));
  ws->rt.declarePrivate("FAC_CODBENEF", Value::chr("0001   "));
  EXPECT_TRUE(ws->rt.eval("FAC_CUMP()").logical());
  EXPECT_FALSE(ws->rt.hasVar("HCIF_DATA") && ws->rt.getVar("HCIF_DATA").isDate());
  ws->rt.setVar("FAC_TIPBENEF", Value::chr("P"));
  ws->rt.setVar("FAC_CODBENEF", Value::chr("00001  "));
  EXPECT_TRUE(ws->rt.eval("FAC_CUMP()").logical());
  ws->rt.setVar("FAC_CODBENEF", Value::chr("99999  "));
  EXPECT_FALSE(ws->rt.eval("FAC_CUMP()").logical());
  EXPECT_EQ(seen, (std::vector<std::string>{"OP_FIRM 20240312", "OP_PER -"}));
}

// FAC_WTXT: the free text's window from the row given; a changed text is
// saved through X_NEWRUNMEMO when the window is left.
TEST_F(InvoiceScreens, TheFreeTextWindowSavesThroughItsHook) {
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(Value::chr("MVF  FACT A"), table::SeekMode::Exact).ok() && tdoc.found());
  ws->rt.setVar("X_OPER", Value::chr("A"));
  ASSERT_TRUE(ws->rt.eval("FAC_GCMD_BEGIN('<')").isLogical());
  ASSERT_TRUE(ws->rt.eval("FAC_INIT()").logical());
  record("X_NEWRUNMEMO");
  const ui::WindowRef w = ui::windowOf(run("FAC_WTXT(12)"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->top, 12);
  keys().type("Livrare urgenta");
  keys().keys({key::ctrl('W')});
  (void)screen->tk->multiWindow({w});
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_NE(ws->rt.getVar("FAC_TXTLIB").str().find("Livrare urgenta"), std::string::npos);
}

TEST_F(InvoiceScreens, TheKeysActOnTheDocumentUnderTheCursor) {
  record("HLP_FACNEIN");
  // F2 on 000101; Down to 000102 (order 1 after the opening); F2 again.
  keys().keys({key::F2, key::Down, key::F2, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_EQ(calls, (std::vector<std::string>{"HLP_FACNEIN 000101", "HLP_FACNEIN 000102"}));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(InvoiceScreens, AddOffersTheImportCommandsBesideTheDocument) {
  ws->rt.registry().addCallable("GCMD_LIST", [](Runtime&, Args& a) {
    std::vector<Value> out;
    if (a[0].isText() && a[0].str() == "DFAC_")
      out.push_back(Value::array({Value::chr("DFAC_CSV"), Value::chr("Import din CSV")}));
    return Value::array(std::move(out));
  });
  record("B_CBD");
  // "Adaugare" (fourth), its pull-down: the second entry.
  keys().keys(
      {key::Right, key::Right, key::Right, key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_TRUE(shown("Document"));
  EXPECT_TRUE(shown("Import din CSV"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].substr(calls[0].size() - 8), "DFAC_CSV");
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(InvoiceScreens, AnEmptyVatOperationTableEndsTheDispatcherSilently) {
  ws->rt.registry().addCallable("BLD_AVTVAI", [](Runtime&, Args&) { return Value::array(); });
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_FALSE(shown("Facturi/iesiri"));
}

TEST_F(InvoiceScreens, AnAddedDocumentIsSavedAndOffersItsValidation) {
  record("FAC_VALID");
  // "Adaugare"; the first type of the family (MV FAC); the number typed,
  // date, due date and model as proposed, the partner F-0001; Enter on the
  // last field saves and goes on to the rows, whose first entry adds a row:
  // Esc leaves the row form (and its notice) and the rows; "Calcul" from
  // the pull-down; Esc leaves the browse.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Home, key::Enter});
  keys().type("000300");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Enter, key::Esc, key::Esc, key::Esc});
  keys().keys({key::Down, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_TRUE(shown("ADAUGARE FACTURA/DOC.IESIRE"));
  EXPECT_TRUE(shown("Nr.fac:"));
  EXPECT_TRUE(shown("VALIDARE / ANULARE"));
  EXPECT_EQ(calls, std::vector<std::string>{"FAC_VALID 000300 C  "});
  EXPECT_EQ(keys().scriptLeft(), 0u);
  std::vector<std::string> added;
  table::Table& fac = ws->t("fac");
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1))
    if (rundata::text(fac, "NRFAC") == "000300")
      added.push_back(rundata::text(fac, "NRJUR") + rundata::text(fac, "TIP") +
                      rundata::text(fac, "TIPBENEF") + rundata::text(fac, "CODBENEF"));
  EXPECT_EQ(added, std::vector<std::string>{"MV   FAC  F0001   "});
}

TEST_F(InvoiceScreens, F1OnTheNumberListsTheRangesFreeNumbersAndTypesTheChosenOne) {
  // "Adaugare" of a FACT: Enter through the series and its special number
  // (no range holds the blank series the type's last document lends, so the
  // cursor stays on "Nr.fac"); a number taken typed over it; F1 there: the
  // demo range's free numbers, 000001 to 000100 below the documents' and
  // 000104 after them, the list on the last; Enter types it; Esc leaves.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Home, key::Down, key::Enter});
  keys().keys({key::Enter, key::Enter});
  keys().type("000102");
  keys().keys({key::F1, key::Enter, key::Esc, key::Esc, key::Esc});
  (void)run("OP_FAC()");
  std::vector<std::string> lists;
  for (const std::string& s : screen->screens)
    if (s.find("Numere libere") != std::string::npos) lists.push_back(s);
  ASSERT_FALSE(lists.empty());
  for (const char* n : {"\xB3"
                        "000100       \xB3",
                        "\xB3"
                        "000104       \xB3"})
    EXPECT_NE(lists.front().find(n), std::string::npos) << n;
  for (const char* n : {"000001 ", "000101", "000103 "})
    EXPECT_EQ(lists.front().find(n), std::string::npos) << n;
  bool typed = false;
  for (const std::string& s : screen->screens)
    typed = typed || (s.find("Nr.fac: 000104") != std::string::npos &&
                      s.find("Numere libere") == std::string::npos);
  EXPECT_TRUE(typed);
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(InvoiceScreens, F2OnThePartnerPicksItThenListsItsUnpaidInvoices) {
  std::vector<std::string> unpaid;
  ws->rt.registry().addCallable("HLP_FACNEIN", [&unpaid](Runtime&, Args& a) {
    unpaid.push_back(a[3].str() + "-" + a[4].str());
    return Value::logical(true);
  });
  // An add of MV FAC up to the partner's code; F2: the firms' list, Enter
  // on the first; its code is typed back, Enter saves; Esc leaves the rows'
  // first add (and its notice) and the rows; Esc, Esc.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Home, key::Enter});
  keys().type("000300");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter, key::F2, key::Enter, key::Enter,
               key::Esc, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  ASSERT_EQ(unpaid.size(), 1u);
  EXPECT_EQ(unpaid[0].substr(0, 2), "F-");
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& fac = ws->t("fac");
  (void)fac.setOrder(1);
  ASSERT_TRUE(fac.seek(Value::chr("FAC  000300"), table::SeekMode::Exact).ok());
  EXPECT_EQ(rundata::text(fac, "CODBENEF"), padRight(unpaid[0].substr(2), 7));
}

TEST_F(InvoiceScreens, TheFreeTextIsAPaneSavedWithTheHeader) {
  // The type MV FAC offers the free text ("x").
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(Value::chr("MV   FAC  A"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(tdoc.found());
  std::string descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
  ASSERT_TRUE(subMemoPut(descr, "MACHETA", "x"));
  ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  std::vector<std::string> viewed;
  ws->rt.registry().addCallable("OP_FIRM", [&viewed](Runtime& rt, Args& a) {
    viewed.push_back(a[0].str() + " " + rt.eval("FIRM->COD").str());
    return Value::logical(true);
  });
  // An add of MV FAC with the partner F-0001; Tab saves the header and goes
  // to the text: F10 views the partner, a line typed, Ctrl W ends (the text
  // saved); Esc the pull-down, Esc the browse.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Home, key::Enter});
  keys().type("000300");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  keys().type("0001");
  keys().keys({key::Tab, key::F10});
  keys().type("Livrare urgenta");
  keys().keys({key::ctrl('W'), key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_TRUE(shown("Text liber"));
  EXPECT_EQ(viewed, std::vector<std::string>{"V 0001   "});
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& fac = ws->t("fac");
  (void)fac.setOrder(1);
  ASSERT_TRUE(fac.seek(Value::chr("FAC  000300"), table::SeekMode::Exact).ok());
  EXPECT_EQ(rundata::text(fac, "TXTLIB"), "Livrare urgenta");
}

TEST_F(InvoiceScreens, AHeaderRefusedByACheckIsReadAgain) {
  // The number of a document the type has: refused, then another one.
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Home, key::Down, key::Enter,
               key::Enter});
  keys().type("000101");
  keys().keys({key::Enter});
  keys().type("000301");
  keys().keys({key::Enter, key::Esc, key::Esc, key::Esc, key::Esc});
  (void)run("OP_FAC()");
  EXPECT_TRUE(shown("Document EXISTENT !"));
}

TEST_F(InvoiceScreens, AnEditedValidatedDocumentOffersTheCancellationOnlyWhileKept) {
  record("FAC_VALID");
  // "Modificare" on 000101 (validated): the due date and the model as they
  // are; Enter on the last field saves and goes on to the rows, which Esc
  // leaves; "Anulare" is offered and chosen.
  keys().keys(
      {key::Right, key::Right, key::Enter, key::Enter, key::Enter, key::Esc, key::Enter, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_TRUE(shown("MODIFICARE FACTURA/DOC.IESIRE"));
  EXPECT_TRUE(shown("Anulare"));
  EXPECT_EQ(calls, std::vector<std::string>{"FAC_VALID 000101    "});
  EXPECT_EQ(keys().scriptLeft(), 0u);
  // The due date changed: saved, and no pull-down.
  calls.clear();
  keys().keys({key::Right, key::Right, key::Enter});
  keys().type("25032024");
  keys().keys({key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(run("OP_FAC()").logical());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  table::Table& fac = ws->t("fac");
  (void)fac.setOrder(1);
  ASSERT_TRUE(fac.seek(Value::chr("FACT 000101"), table::SeekMode::Exact).ok());
  EXPECT_EQ(rundata::date(fac, "DSCAD"), Date::fromYmd(2024, 3, 25));
}

TEST(InvoiceValidationMenu, OffersTheEntriesOfTheDocumentAndItsState) {
  struct Case {
    bool afterAdd;
    const char* journal;
    const char* state;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {true, "MVF  ", "   ", {"Validare finala  ", "Validare proforma", "Calcul           "}},
      {true, "MVI  ", "   ", {"Validare finala", "Calcul           "}},
      {false, "MVF  ", "   ", {"Validare finala  ", "Validare proforma", "Calcul           "}},
      {false, "MVF  ", "P  ", {"Validare finala", "Anulare        "}},
      {false, "MVR  ", "   ", {"Validare finala", "Calcul         "}},
      {false, "MVF  ", "V  ", {"Anulare"}},
      {false, "MVR  ", "V  ", {"Anulare"}},
      {false, "MVF  ", "X  ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const ValidationEntry& e : validationEntries(c.afterAdd, c.journal, c.state))
      got.push_back(e.caption);
    EXPECT_EQ(got, c.captions) << c.journal << "'" << c.state << "' " << c.afterAdd;
  }
  // The states the entries run.
  std::vector<std::string> states;
  for (const ValidationEntry& e : validationEntries(false, "MVF  ", "P  "))
    states.push_back(e.state);
  EXPECT_EQ(states, (std::vector<std::string>{"V  ", "   "}));
}

}  // namespace
}  // namespace qv::invoicing
