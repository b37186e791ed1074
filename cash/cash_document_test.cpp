// The print of one cash row: the rows it refuses, each with its message.
#include <gtest/gtest.h>

#include "cash/cash_document.h"
#include "cash/cash_testkit.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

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

}  // namespace
}  // namespace qv::cash
