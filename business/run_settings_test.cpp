// The run's settings: the operator edition's per-workstation limits (closed
// on every doubt, open for an empty list), the cost-centre kinds, the
// remembered cost centre, the fiscal-receipt type and the firm's VAT status
// kept per date.
#include "business/run_settings.h"

#include "business/business_testkit.h"

namespace qv::business {
namespace {

using coretest::EnvVars;

class Settings : public testing::BusinessRun {
 protected:
  void simplified(bool on) {
    rt.registry().addCallable("X_FSIMPL", [on](Runtime&, Args&) { return Value::logical(on); });
  }
};

TEST_F(Settings, WorkstationLimitsFailClosed) {
  EnvVars station{{"STATION", "07"}};
  params("[QBRANO]\r\nGESTIUNI_07={\"G1  \",\"G10\"}\r\nTDOC_07={\"FAC\",\"BON\"}\r\n");
  // Without simplified documents every store is allowed.
  EXPECT_TRUE(eval("H_GESTALLOWED('XX')").logical());
  simplified(true);
  struct Case {
    const char* formula;
    bool allowed;
  } cases[] = {
      {"H_GESTALLOWED('G1')", true},  {"H_GESTALLOWED('G1   ')", true},
      {"H_GESTALLOWED('G10')", true}, {"H_GESTALLOWED('G')", false},
      {"H_GESTALLOWED('')", false},   {"H_GESTALLOWED('   ')", false},
      {"H_GESTALLOWED(5)", false},    {"H_GESTALLOWED('G2')", false},
      {"H_TDOCALLOWED('FAC')", true}, {"H_TDOCALLOWED('FA')", false},
      {"H_TDOCALLOWED(NIL)", false},  {"H_TDOCALLOWED('BON  ')", true},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.formula).logical(), c.allowed) << c.formula;
}

TEST_F(Settings, EmptyListsAllowAndUnreadableSettingsRefuse) {
  simplified(true);
  {
    EnvVars none{{"STATION", ""}};
    params("[QBRANO]\r\nGESTIUNI_={\"G1\"}\r\n");
    EXPECT_TRUE(eval("H_GESTALLOWED('G7')").logical());
  }
  EnvVars station{{"STATION", "07"}};
  // A state table that cannot be read: refused with the reader's message,
  // and read again once it can be.
  screen();
  unreadableParams();
  EXPECT_FALSE(eval("H_TDOCALLOWED('FAC')").logical());
  EXPECT_NE(messageLine().find("parametru QBRANO/TDOC_07"), std::string::npos) << messageLine();
  params("[QBRANO]\r\nTDOC_07=\"FAC\"\r\n");
  EXPECT_FALSE(eval("H_TDOCALLOWED('FAC')").logical());  // not a list
  params("[QBRANO]\r\nTDOC_07={\"FAC\"}\r\nGESTIUNI_07={}\r\n");
  EXPECT_TRUE(eval("H_TDOCALLOWED('FAC')").logical());
  EXPECT_FALSE(eval("H_TDOCALLOWED('BON')").logical());
  // An empty list allows every store; the list is read once per run.
  EXPECT_TRUE(eval("H_GESTALLOWED('G7')").logical());
  params("[QBRANO]\r\nGESTIUNI_07={\"G1\"}\r\n");
  EXPECT_TRUE(eval("H_GESTALLOWED('G7')").logical());
}

TEST_F(Settings, CostCentresAndTheFiscalReceiptType) {
  EnvVars station{{"STATION", "07"}};
  EXPECT_EQ(eval("GET_CENTRU('V')").str(), "Centru      ");
  params("[CENTRE]\r\nCENTRU_V=\"CentruVanz\"\r\n[CASEMARCAT]\r\nTDOC_07=\"BF7\"\r\n");
  EXPECT_EQ(eval("GET_CENTRU('V')").str(), "Centru      ");  // kept for the run
  EXPECT_EQ(eval("GET_CENTRU('V', .T.)").str(), "CentruVanz  ");
  EXPECT_EQ(eval("GET_CENTRU('LR')").str(), "Centru      ");
  EXPECT_EQ(ends("GET_CENTRU('X')"), "1: EROARE: Centru inadmis: X");
  EXPECT_EQ(eval("GET_BONF()").str(), "BF7  ");
  params("");
  EXPECT_EQ(eval("GET_BONF()").str(), "BF7  ");
  EXPECT_EQ(eval("GET_BONF(.T.)").str(), "");
  EXPECT_EQ(eval("GET_BONF()").str(), "BONF ");
  // The remembered cost centre.
  EXPECT_EQ(eval("CENT_HLPKEY('V', '', 'q')").str(), "");
  EXPECT_TRUE(eval("CENT_HLPKEY('V', 'C01', 's')").logical());
  EXPECT_EQ(eval("CENT_HLPKEY('V', '', 'q')").str(), "C01");
  EXPECT_EQ(eval("CENT_HLPKEY('V', 'C02', 'q')").str(), "");
  EXPECT_EQ(eval("CENT_HLPKEY('R', '', 'q')").str(), "");
  EXPECT_TRUE(eval("CENT_HLPKEY(NIL, NIL, 's')").logical());
  EXPECT_EQ(eval("CENT_HLPKEY('V', '', 'q')").str(), "");
}

TEST_F(Settings, TheFirmStatusIsKeptPerDate) {
  int calls = 0;
  rt.registry().addCallable("GET_TVAISOC", [&calls](Runtime&, Args& a) {
    ++calls;
    a.setRef(1, Value::chr("calcul " + std::to_string(calls)));
    return Value::chr(calls == 3 ? "" : "D");
  });
  rt.declarePublic("CMSG", Value::chr(""));
  EXPECT_EQ(eval("GET_STVAISOC(STOD('20240105'), @CMSG)").str(), "D");
  EXPECT_EQ(eval("GET_STVAISOC(STOD('20240105'), @CMSG)").str(), "D");
  EXPECT_EQ(rt.getVar("CMSG").str(), "calcul 1");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(eval("GET_STVAISOC(STOD('20240106'), @CMSG)").str(), "D");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(eval("GET_STVAISOC(STOD('20240107'), @CMSG)").str(), "");
  EXPECT_EQ(eval("GET_STVAISOC(STOD('20240107'), @CMSG)").str(), "D");  // "" is computed again
  EXPECT_EQ(rt.getVar("CMSG").str(), "calcul 4");
}

}  // namespace
}  // namespace qv::business
