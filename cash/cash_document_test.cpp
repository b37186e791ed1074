// The print of one cash row: the rows it refuses, each with its message.
#include <gtest/gtest.h>

#include "cash/cash_document.h"
#include "cash/cash_testkit.h"
#include "core/submemo_port.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

// Tests which rows may be printed and what a print form makes of a row, on the tables of the
// shared cash fixture. Setup opens fac and tran and adds one invoice, 000201, so a case can settle
// an existing document or a missing one. The refusal cases call documentRefusal directly; the
// rendering test goes through the formula INC_2STR, so it covers the registration and the
// reference argument too.
class CashDocument : public testing::Cash {
 protected:
  void SetUp() override {
    testing::Cash::SetUp();
    ASSERT_TRUE(h_UseAlias(ws->rt, {"fac", "tran"}));
    ws->append(
        "fac",
        {{"NRJUR", c("MVF  ")}, {"TIP", c("FTVA ")}, {"NRFAC", c("000201")}, {"NB_UPD", n(0)}});
  }
  // The refusal for a row written directly.
  std::string refusal(const char* kind, const char* type, const char* settled,
                      const char* state = "   ") {
    addRow({{"NRJUR", c("MIC  ")},
            {"NRFILA", c("240001")},
            {"DATA", d(5)},
            {"TIPIP", c(kind)},
            {"TIPDOC", c(type)},
            {"MODEL", c("A")},
            {"NRDOC", c("1")},
            {"NRFAC", c(settled)},
            {"STARE", c(state)}});
    return documentRefusal(ws->rt, inc());
  }
};

TEST_F(CashDocument, ARowIsPrintedOnlyWithItsDocumentAndType) {
  struct Case {
    const char *kind, *type, *settled, *state;
    std::string message;
  };
  // Each case passes the checks that come before the one it targets: the incomplete row settles
  // the existing invoice 000201, and the unknown type settles nothing. The last case passes them
  // all and expects an empty message.
  const std::vector<Case> cases = {
      {"I", "CHIT ", "000999", "   ", "Factura INEXISTENTA !"},
      {"P", "DISP ", "999999", "   ", "Receptie INEXISTENTA !"},
      {"I", "CHIT ", "000201", "X  ", "Document inc/plata incomplet. Nu poate fi listat !"},
      {"I", "XXXX ", "", "   ", "Tip document: MIC  XXXX A INEXISTENT !"},
      {"I", "CHIT ", "000201", "V  ", ""},
  };
  for (const Case& k : cases)
    EXPECT_EQ(refusal(k.kind, k.type, k.settled, k.state), k.message) << k.type << k.settled;
}

// The text of a row through its type's print form: "#INCEPUT" with the
// row's variables before the end flag is set, then the end sections with it.
TEST_F(CashDocument, TheFormRendersTheRowThenItsEndSections) {
  std::string descr;
  // The placeholders are as wide as their fields: {DOC      } takes 11 characters for C11 and
  // {SUMA   } takes 9 for N9.2.
  ASSERT_TRUE(subMemoPut(descr, "MODEL",
                         "#INCEPUT\r\n{DOC      } {SUMA   } {SF}\r\n"
                         "#SFIRSIT\r\nsfirsit {SF} ex.{EX}\r\n"));
  ASSERT_TRUE(subMemoPut(descr, "FORMULE",
                         "DOC;;XI_TIPDOC+XI_NRDOC;C11\r\nSUMA;;XI_SUMA;N9.2\r\n"
                         "SF;;IIF(XI_SF,'DA','NU');C2\r\nEX;;XI_NREX;N1\r\n"));
  ws->append("tdoc", {{"NRJUR", c("MIC  ")},
                      {"COD", c("TST  ")},
                      {"MODEL", c("A")},
                      {"DENUM", c("Chitanta tiparita")},
                      {"DESCH", Value::logical(true)},
                      {"DESCR", Value::memo(descr)},
                      {"NB_UPD", n(0)}});
  addRow({{"NRJUR", c("MIC  ")},
          {"NRFILA", c("240001")},
          {"DATA", d(5)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("TST  ")},
          {"MODEL", c("A")},
          {"NRDOC", c("240007")},
          {"SUMA", n(125.5)}});
  // INC_2STR does not set the copy number itself, only printCopies does, so the test supplies it.
  ws->rt.declarePublic("XI_NREX", n(2));
  // Starts false so that the true checked at the end can only come from the call.
  ws->rt.declarePublic("OK", Value::logical(false));
  // "TST  " + "240007" fills the 11 characters, and 125.5 becomes "   125.50". In the end section
  // DA is followed by three blanks: two fill the four characters of {SF} and one belongs to the
  // form.
  EXPECT_EQ(ws->rt.eval("INC_2STR(@OK)", Reach::Script).str(),
            "TST  240007    125.50 NU\r\nsfirsit DA   ex.2\r\n\r\n");
  EXPECT_TRUE(ws->rt.getVar("OK").logical());
}

}  // namespace
}  // namespace qv::cash
