// The settled document checked from the form (INC_VALFAC): an invoice's
// partner, explanation, account and open amounts into the buffer with the
// amount proposed, a reception's customs part, and the refusals (missing
// invoice, another currency, a lei-only part in a currency journal, a
// generated row of another partner); an emptied number clears the fields;
// an invoice without an account leaves the account to the user.
#include "cash/settled_document_check.h"

#include <gtest/gtest.h>

#include "cash/row_form.h"
#include "cash/row_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::n;
using testing::Valid;

class ValFac : public Valid {
 protected:
  // The buffer of a new row of the journal, of the kind and type given.
  void row(const char* journal, const char* currency, const char* type, const char* nrfac,
           const char* part = " ") {
    browse(journal, currency);
    ASSERT_TRUE(ws->rt.eval(std::string("INC_INIT('', '") + type + "', 'A')").logical());
    ws->rt.setVar("INC_NRFAC", c(nrfac));
    ws->rt.setVar("INC_TIPFACT", c(part));
  }
  bool check(std::string* message, bool generated = false) {
    return incValFac(ws->rt, {.generated = generated}, message);
  }
};

TEST_F(ValFac, AnInvoiceFillsTheRowAndProposesTheOpenAmount) {
  addInvoice({.optva = "Iz", .lei = 1190, .vat = 190, .paid = 190, .vatDue = 30.36});
  row("MIC  ", "", "CHIT", "000500");
  std::string said;
  ASSERT_TRUE(check(&said)) << said;
  EXPECT_EQ(var("PARTENER"), "0000001");
  EXPECT_EQ(var("TIPPART"), "F");
  EXPECT_EQ(trimBlanks(var("OBS1FAC")), "-05.03.2024");
  EXPECT_EQ(value("DE").num(), 1000);
  EXPECT_EQ(value("FTVANEEX").num(), 159.64);
  EXPECT_EQ(value("SUMA").num(), 1000);
  EXPECT_TRUE(ws->rt.getVar("INC_DOCFIX").logical());
  // The number emptied: partner, explanation, account and amounts cleared.
  ws->rt.setVar("INC_NRFAC", c("      "));
  ASSERT_TRUE(check(&said));
  EXPECT_EQ(var("PARTENER"), "       ");
  EXPECT_EQ(value("DE").num(), 0);
  EXPECT_FALSE(ws->rt.getVar("INC_DOCFIX").logical());
}

// The invoice's account comes with its name, shown after "CONT
// CORESPONDENT:" as when the account is typed; an emptied number clears
// both.
TEST_F(ValFac, TheInvoicesAccountComesWithItsName) {
  ws->rt.registry().addCallable("VF_CONT", [](Runtime&, Args& a) {
    const bool known = trimBlanks(a[0].str()) == "4111";
    if (known) a.setRef(1, Value::chr("Clienti                       "));
    return Value::logical(known);
  });
  addInvoice({.account = "4111", .lei = 100});
  ws->rt.setVar("INC_CONTIT", c("Cont vechi"));
  row("MIC  ", "", "CHIT", "000500");
  std::string said;
  ASSERT_TRUE(check(&said)) << said;
  EXPECT_EQ(trimBlanks(var("CONTCR")), "4111");
  EXPECT_EQ(var("CONTIT"), "Clienti");
  ws->rt.setVar("INC_NRFAC", c("      "));
  ASSERT_TRUE(check(&said));
  EXPECT_EQ(var("CONTIT"), "");
}

// The account is the document's and locked when the invoice gives one; an
// invoice without one leaves the account field to the user.
TEST_F(ValFac, TheAccountIsTypedWhenTheInvoiceGivesNone) {
  struct Case {
    const char *number, *account;
    int state;
  };
  for (const Case& k : {Case{"000500", "4111", entity::kLocked}, Case{"000501", "", 0}}) {
    SCOPED_TRACE(k.number);
    addInvoice({.number = k.number, .account = k.account, .lei = 119, .vat = 19});
    row("MIC  ", "", "CHIT", k.number);
    std::string said;
    ASSERT_TRUE(check(&said)) << said;
    EXPECT_EQ(trimBlanks(var("CONTCR")), k.account);
    const entity::FormMode add{.op = 'A'};
    for (const entity::FormField& f : incFields(ws->rt, add))
      if (f.field == "CONTCR") {
        EXPECT_EQ(f.stateOf(ws->rt, add), k.state ? k.state : entity::kEditable);
        EXPECT_EQ(f.when(ws->rt), k.state == 0);
      }
  }
}

TEST_F(ValFac, AReceptionsCustomsPartInLeiOnly) {
  row("MIC  ", "", "DISP", "240002", "V");
  std::string said;
  ASSERT_TRUE(check(&said)) << said;
  EXPECT_EQ(trimBlanks(var("PARTENER")), "0002");
  EXPECT_EQ(value("DE").num(), 377.72);
  EXPECT_EQ(value("SUMA").num(), 377.72);
  row("MIB  ", "EUR", "PLB", "240002", "V");
  EXPECT_FALSE(check(&said));
  EXPECT_EQ(said, "Moneda facturii # moneda jurnalului !");
}

TEST_F(ValFac, Refusals) {
  addInvoice({.currency = "EUR", .lei = 450, .currencyTotal = 100});
  std::string said;
  row("MIC  ", "", "CHIT", "000999");
  EXPECT_FALSE(check(&said));
  EXPECT_EQ(said, "Factura INEXISTENTA !");
  row("MIC  ", "", "CHIT", "000500");
  EXPECT_FALSE(check(&said));
  EXPECT_EQ(said, "Moneda facturii # moneda jurnalului !");
  row("MIB  ", "EUR", "INCB", "000500");
  ws->rt.setVar("INC_TIPPART", c("F"));
  ws->rt.setVar("INC_PARTENER", c("0000009"));
  EXPECT_FALSE(check(&said, true));
  EXPECT_EQ(said, "Partener factura # partener incasare !");
  ASSERT_TRUE(check(&said)) << said;
  EXPECT_EQ(value("SUMAVAL").num(), 100);
  EXPECT_EQ(value("DEVAL").num(), 100);
  EXPECT_EQ(value("DE").num(), 450);
}

}  // namespace
}  // namespace qv::cash
