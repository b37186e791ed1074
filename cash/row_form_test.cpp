// The checks of a cash row's form, the refusals of its edit and delete, the
// entries of its validation menu and the spreading over open documents.
#include <gtest/gtest.h>

#include "cash/cash_testkit.h"
#include "cash/row_form.h"
#include "cash/row_operations.h"
#include "cash/spread_shares.h"
#include "parties/register_parties.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

// Checks the cash row form against a small journal that is built anew for each test. SetUp stores
// the rows of two sheets and then fills an entry buffer; the form functions take the buffer from
// the INC_ variables of ws->rt and the stored rows from the tables. A test first brings the buffer
// into the state it needs, with buffer, at or setVar, and then compares the returned text, where
// an empty string means no objection. The variables outlive a single check, so the order of the
// checks inside a test matters.
class IncForm : public testing::Cash {
 protected:
  void SetUp() override {
    // The base SetUp comes first because everything after it already works on ws.
    testing::Cash::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
    // The cash journal: its opening balance (the demo's), a closed sheet
    // 240001, an open sheet 240002.
    row("240001", "I", "CHIT ", "240001", 100, "V  ");
    // A row of kind "S" is what closes a sheet: 240001 has one and is refused as closed, while
    // 240002 stays open until a test adds one.
    row("240001", "S", "SOLD ", std::string(20, '-'), 5100, "   ");
    row("240002", "I", "CHIT ", "240100", 50, "   ");
    row("240002", "P", "DISP ", "240200", 20, "V  ");
    // MIA gets a journal record but no row in the register, so it is refused for its absent
    // opening balance and not as an unknown journal.
    ws->append(
        "tjur",
        {{"NRJUR", c("MIA  ")}, {"DENUM", c("Casa valuta")}, {"APLIC", c("MC")}, {"NB_UPD", n(0)}});
    // Leaves the buffer on an unvalidated collection in the open sheet, the state from which the
    // field checks start.
    buffer("240002", "I", "CHIT ");
  }
  void row(const char* sheet, const char* kind, const char* type, const std::string& number,
           double lei, const char* state) {
    // Journal, model and both dates are fixed; the archive date check counts on day 5.
    addRow({{"NRJUR", c("MIC  ")},
            {"NRFILA", c(sheet)},
            {"DATA", d(5)},
            {"TIPIP", c(kind)},
            {"TIPDOC", c(type)},
            {"MODEL", c("A")},
            {"NRDOC", c(number.c_str())},
            {"DATADOC", d(5)},
            {"SUMA", n(lei)},
            {"STARE", c(state)}});
  }
  // The buffer of a row of the cash journal.
  void buffer(const char* sheet, const char* kind, const char* type) {
    ws->rt.setVar("INC_NRJUR", c("MIC  "));
    ws->rt.setVar("INC_NRFILA", c(sheet));
    ws->rt.setVar("INC_TIPIP", c(kind));
    ws->rt.setVar("INC_TIPDOC", c(type));
    ws->rt.setVar("INC_MODEL", c("A"));
    ws->rt.setVar("INC_MONEDA", c("   "));
    ws->rt.setVar("INC_STARE", c("   "));
    ws->rt.setVar("INC_DATA", d(5));
    ws->rt.setVar("INC_DATADOC", d(5));
    // The empty account and a flag text without "C" are the starting point of the validation menu
    // checks.
    ws->rt.setVar("INC_CONTCR", c(""));
    ws->rt.setVar("INC_FL", c("I+"));
  }
  // The buffer read from the row of the cash journal with this number.
  void at(const std::string& type, const std::string& number) {
    table::Table& t = inc();
    (void)t.setOrder(2);
    // The key is type followed by number, so the type must come padded to five characters ("CHIT "
    // + "240100"). A soft seek stops at the next greater key when there is no exact one. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(t.seek(c((type + number).c_str()), table::SeekMode::Soft).ok());
    ASSERT_FALSE(t.eof());
    for (const char* f : {"NRJUR", "NRFILA", "TIPIP", "TIPDOC", "NRDOC", "STARE", "MONEDA"})
      ws->rt.setVar(std::string("INC_") + f, t.get(t.fieldPos(f)));
    ws->rt.setVar("INC_DATA", t.get(t.fieldPos("DATA")));
  }
  void invoice(const char* number, int day, double lei, const char* partner = "0000001",
               const char* state = "V  ", const char* currency = "") {
    // The defaults describe an invoice that the spreading accepts: validated, in lei, with nothing
    // paid (VALPLA 0), so the whole amount is open. Changing one argument is enough to have it
    // passed over.
    ws->append("fac", {{"NRJUR", c("MVF  ")},
                       {"TIP", c("FTVA ")},
                       {"MODEL", c("A")},
                       {"NRFAC", c(number)},
                       {"DATAFAC", d(day)},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c(partner)},
                       {"STARE", c(state)},
                       {"CODL", c("F1")},
                       {"MONEDA", c(currency)},
                       {"VALINC", n(lei)},
                       {"VALPLA", n(0)},
                       {"NB_UPD", n(0)}});
  }
  std::string sheetOf(const std::string& s) { return sheetError(ws->rt, s); }
};

TEST_F(IncForm, TheFieldsRefuseWithTheirMessages) {
  struct Case {
    const char* what;
    std::function<std::string()> check;
    std::string message;
  };
  Runtime& rt = ws->rt;
  // The lambdas run later, in list order, on one shared runtime. Those that change INC_MONEDA,
  // INC_TIPDOC or INC_TIPIP put the old value back before returning; otherwise the cases after
  // them would be refused for a reason that is not theirs.
  const std::vector<Case> cases = {
      {"unknown journal", [&] { return journalError(rt, "MIX"); }, "MIX   - tip jurnal eronat !"},
      {"not a cash journal", [&] { return journalError(rt, "MVF"); },
       "MVF   - tip jurnal eronat !"},
      {"a family", [&] { return journalError(rt, "MI"); }, "MI    - nu este de ultimul nivel !"},
      {"no opening balance", [&] { return journalError(rt, "MIA"); },
       "MIA   - fara sold inceput !"},
      {"currency",
       [&] {
         rt.setVar("INC_MONEDA", c("EUR"));
         std::string why = journalError(rt, "MIC");
         rt.setVar("INC_MONEDA", c("   "));
         return why;
       },
       "Moneda jurnalului # moneda inregistrarii !"},
      {"type of another journal",
       [&] {
         // The type has to be put back to "CHIT " because the valid journal case that follows
         // expects MIC to pass with it.
         rt.setVar("INC_TIPDOC", c("INCB "));
         std::string why = journalError(rt, "MIC");
         rt.setVar("INC_TIPDOC", c("CHIT "));
         return why;
       },
       "INCB  - tip document inaccesibil !"},
      {"valid journal", [&] { return journalError(rt, "MIC"); }, ""},
      {"no sheet", [&] { return sheetOf(""); }, "Nr.fila este vid !"},
      {"closed sheet", [&] { return sheetOf("240001"); }, "Fila este inchisa !"},
      {"opening sheet", [&] { return sheetOf("240000"); }, "Fila este inchisa !"},
      {"open sheet", [&] { return sheetOf("240002"); }, ""},
      {"no model", [&] { return modelError(rt, " "); }, "Cod model absent !"},
      {"unknown model", [&] { return modelError(rt, "Z"); }, "Tip document INEXISTENT !"},
      {"no number", [&] { return numberError(rt, "", true); }, "Nr.document absent !"},
      {"number used", [&] { return numberError(rt, "240100", true); }, "Numar document existent !"},
      {"sub-row of a used base", [&] { return numberError(rt, "240100/01", true); },
       "Numar document existent !"},
      {"new number", [&] { return numberError(rt, "240101", true); }, ""},
      {"lei part letter", [&] { return partLetterError(rt, "X"); }, "Tastati: F,V,C sau spatiu !"},
      {"customs in lei", [&] { return partLetterError(rt, "V"); }, ""},
      {"customs in a currency",
       [&] {
         // The same letter "V" passes in the case before, where the currency is blank; with EUR
         // set the message no longer offers V or C.
         rt.setVar("INC_MONEDA", c("EUR"));
         std::string why = partLetterError(rt, "V");
         rt.setVar("INC_MONEDA", c("   "));
         return why;
       },
       "Tastati: F sau spatiu !"},
      {"unknown payer",
       [&] {
         // INC_TIPPART stays "F" after this case and the next one relies on it. Which word the
         // message uses depends on INC_TIPIP: payer for "I", beneficiary for "P".
         rt.setVar("INC_TIPPART", c("F"));
         return partnerError(rt, "9999999");
       },
       "Platitor INEXISTENT !"},
      {"unknown beneficiary",
       [&] {
         rt.setVar("INC_TIPIP", c("P"));
         std::string why = partnerError(rt, "9999999");
         rt.setVar("INC_TIPIP", c("I"));
         return why;
       },
       "Beneficiar INEXISTENT !"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.check(), k.message) << k.what;
}

TEST_F(IncForm, EditAndDeleteRefuseBalancesClosedSheetsAndValidatedRows) {
  struct Case {
    const char* type;
    std::string number;
    char op;
    std::string message;
  };
  // The second case shows which refusal wins: receipt 240001 is both validated and in a closed
  // sheet, and the closed sheet is what gets reported. Receipt 240100 is neither, so both
  // operations are open to it.
  const std::vector<Case> cases = {
      {"SOLD ", std::string(20, '-'), 'E', "Modificare sold INTERZISA !"},
      {"CHIT ", "240001", 'D', "Fila este inchisa, STERGERE INTERZISA !"},
      {"DISP ", "240200", 'D', "Plata validata, STERGERE INTERZISA !"},
      {"CHIT ", "240101", 'D', "Incasare validata, STERGERE INTERZISA !"},
      {"CHIT ", "240100", 'D', ""},
      {"CHIT ", "240100", 'E', ""},
  };
  // A validated collection in the open sheet, so that the validation is the one reason left to
  // refuse its delete.
  row("240002", "I", "CHIT ", "240101", 30, "V  ");
  for (const Case& k : cases) {
    at(k.type, k.number);
    EXPECT_EQ(incMayOpen(ws->rt, k.op), k.message) << k.type << k.number << k.op;
  }
  // The balance of sheet 240001: the next sheet open; archived, refused.
  table::Table& t = inc();
  (void)t.setOrder(1);
  // Order 1 is keyed by journal, sheet and kind, so the final "S" picks the closing balance among
  // the rows of the sheet.
  ASSERT_TRUE(t.seek(c("MIC  240001S"), table::SeekMode::Soft).ok());
  for (const char* f : {"NRJUR", "NRFILA", "TIPIP", "STARE", "DATA"})
    ws->rt.setVar(std::string("INC_") + f, t.get(t.fieldPos(f)));
  // An empty archive date sets no limit, which lets the delete through here.
  ws->rt.declarePrivate("DATAARHIVA", Value::date(Date{}));
  EXPECT_EQ(incMayOpen(ws->rt, 'D'), "");
  // The row is dated day 5 as well, so this pins the limit as inclusive: a date equal to the
  // archive date is already refused.
  ws->rt.setVar("DATAARHIVA", d(5));
  EXPECT_EQ(incMayOpen(ws->rt, 'D'), "Data <= data arhiva. STERGERE INTERZISA !");
  // Sheet 240002 closed: the balance before it may no longer go.
  ws->rt.setVar("DATAARHIVA", Value::date(Date{}));
  // The archive date was emptied again just before, or its refusal could hide the one expected
  // here. This balance row closes 240002, and 240001 may then no longer be reopened by deleting
  // its own balance.
  row("240002", "S", "SOLD ", std::string(20, '-'), 5130, "   ");
  EXPECT_EQ(incMayOpen(ws->rt, 'D'), "Fila urmatoare este inchisa, STERGERE INTERZISA !");
  // A row of a closed sheet is not added or changed.
  buffer("240001", "I", "CHIT ");
  // incPrepare looks at the sheet again and words a closed one as a change by another user, unlike
  // sheetError. The two messages also differ in punctuation, which the comparison takes into
  // account.
  EXPECT_EQ(incPrepare(ws->rt, 'A'), "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  EXPECT_EQ(incPrepare(ws->rt, 'E'), "Modificari de alt utilizator, MODIFICARE ABANDONATA !");
}

TEST_F(IncForm, TheValidationMenuOffersWhatTheRowAllows) {
  using V = std::vector<std::string>;
  EXPECT_EQ(validationEntries(ws->rt, true, false), V{});  // no account, no "C"
  ws->rt.setVar("INC_CONTCR", c("4111"));
  EXPECT_EQ(validationEntries(ws->rt, true, false), (V{"Validare", "Abandon"}));
  // The last argument adds "Ignora " to the menu; its trailing blank is part of the expected text.
  EXPECT_EQ(validationEntries(ws->rt, true, true), (V{"Validare", "Ignora ", "Abandon"}));
  EXPECT_EQ(validationEntries(ws->rt, false, false), V{"Validare"});
  ws->rt.setVar("INC_CONTCR", c(""));
  // Without an account, and with no "C" in INC_FL, the first entry becomes "Continuare"; the same
  // buffer gave an empty menu when the last argument was false.
  EXPECT_EQ(validationEntries(ws->rt, true, true), (V{"Continuare", "Ignora ", "Abandon"}));
  // A "C" in INC_FL brings "Validare" back although the account is still empty.
  ws->rt.setVar("INC_FL", c("IC"));
  EXPECT_EQ(validationEntries(ws->rt, false, false), V{"Validare"});
  ws->rt.setVar("INC_STARE", c("V  "));
  EXPECT_EQ(validationEntries(ws->rt, false, false), V{"Invalidare"});
  // A row generated by a document has no menu.
  ws->rt.setVar("INC_STARE", c("VF "));
  EXPECT_EQ(validationEntries(ws->rt, false, false), V{});
}

TEST_F(IncForm, AnAmountSpreadsOverThePartnersOpenInvoicesByDateThenARest) {
  invoice("000201", 2, 600);
  invoice("000202", 3, 300);
  invoice("000203", 4, 0);                             // nothing open
  invoice("000204", 5, 200, "0000001", "   ");         // not validated
  invoice("000205", 6, 200, "0000002");                // another partner
  invoice("000206", 7, 200, "0000001", "V  ", "EUR");  // another currency
  invoice("000207", 8, 500);
  // The start names partner 0000001 of kind F, so of the seven invoices three remain: validated,
  // in lei, of this partner and with an amount still open.
  SpreadStart s;
  s.partnerKind = "F";
  s.partner = "0000001";
  s.number = "000201";
  std::vector<OpenDocument> docs = spreadDocuments(ws->rt, s);
  std::vector<std::string> numbers;
  for (const OpenDocument& doc : docs) numbers.push_back(doc.number);
  EXPECT_EQ(numbers, (std::vector<std::string>{"000201", "000202", "000207"}));
  // 1000.00: 600.00, 300.00, 100.00.
  double rest = 1000;
  std::vector<double> shares;
  for (const OpenDocument& doc : docs) {
    // Each share is the smaller of what is left and what the invoice has open. 000207 has 500 open
    // but only 1000 - 600 - 300 = 100 is left for it.
    const Share sh = shareOf(rest, 0, doc, 0, false);
    shares.push_back(sh.lei);
    rest -= sh.lei;
  }
  // Exact comparison works because whole amounts of this size have no rounding error in a double.
  EXPECT_EQ(shares, (std::vector<double>{600, 300, 100}));
  EXPECT_EQ(rest, 0);
  // In a currency: the currency share, lei at the rate.
  const Share eur = shareOf(0, 150, {"000206", " ", 995, 200}, 4.975, true);
  EXPECT_DOUBLE_EQ(eur.currency, 150);
  EXPECT_DOUBLE_EQ(eur.lei, 746.25);
}

}  // namespace
}  // namespace qv::cash
