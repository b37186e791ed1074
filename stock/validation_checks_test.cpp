// The checks of a final validation that ask other subsystems: the tax
// authority's status of the supplier (a loopback service of the test; a
// failure only warns) and, with the flag "J", the VAT operation against the
// table of the VAT operations for the company's and the document's status.
#include <gtest/gtest.h>

#include "business/register_business.h"
#include "parties/register_parties.h"
#include "parties/vatstatus/anaf_service.h"
#include "parties/vatstatus/vatstatus_testkit.h"
#include "platform/net/testing/loopback_server.h"
#include "platform/os/textfile.h"
#include "stock/receipt_validation.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using parties::testing::serviceAnswer;
using testing::kInternal;

// The demo receipts with the business functions and the parties' registered,
// the VAT-status service at the test's loopback server.
class ReceiptChecks : public testing::Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    withServices();
  }

 public:
  void withServices() {
    business::registerBusinessFunctions(ws->rt.registry());
    parties::registerPartiesFunctions(ws->rt.registry());
    Env& env = Env::posix();
    ASSERT_TRUE(env.makeDirs(path + "/E5P/D394").ok());
    ASSERT_TRUE(
        writeWholeFile(env, path + "/E5P/D394/D394.INI",
                       "[ANAFWS]\r\nURL = \"" + server.url("/tva") + "\"\r\nTIMEOUT = 2\r\n")
            .ok());
    parties::vatstatus::AnafRun& run = parties::vatstatus::anafRun(ws->rt);
    run = parties::vatstatus::AnafRun{};
    run.state = parties::vatstatus::AnafRun::State::Usable;
    run.url = server.url("/tva");
    run.timeoutSeconds = 2;
  }
  // The supplier of the internal receipt, F0001 (RO18547290), on the
  // receipt's document date.
  void serviceSays(bool inactive, bool onReceipt) {
    server.set("/tva", serviceAnswer({{.cui = "18547290",
                                       .data = "2024-03-02",
                                       .onReceipt = onReceipt,
                                       .inactive = inactive}}));
  }

  net::testing::LoopbackServer server;
};

TEST_F(ReceiptChecks, TheServicesAnswerWarnsAndAFailedQueryOnlyWarns) {
  struct Case {
    const char* name;
    std::function<void(ReceiptChecks&)> service;
    std::string warning;  // "" none of the status warnings
    bool byService;
  } cases[] = {
      {"an inactive partner", [](ReceiptChecks& t) { t.serviceSays(true, false); },
       "Partener inactiv !", true},
      {"VAT on receipt at the service, none on the document",
       [](ReceiptChecks& t) { t.serviceSays(false, true); },
       "RTVAI document ( ) # RTVAI ANAF (D) !", true},
      {"the service agrees", [](ReceiptChecks& t) { t.serviceSays(false, false); }, "", true},
      {"the service is down", [](ReceiptChecks& t) { t.server.set("/tva", "", 503); }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    withServices();
    server.clearRequests();
    c.service(*this);
    ASSERT_TRUE(ws->at(kInternal));
    ASSERT_TRUE(tranValid(ws->rt, kValidate)) << ::testing::PrintToString(ws->messages);
    EXPECT_EQ(server.received().size(), 1u);
    if (!c.warning.empty()) {
      EXPECT_TRUE(ws->heard(c.warning)) << ::testing::PrintToString(ws->messages);
    }
    for (const char* other : {"Partener inactiv !", "RTVAI document", "Partener cu TVA"}) {
      if (c.warning.empty() || !c.warning.starts_with(other)) {
        EXPECT_FALSE(ws->heard(other)) << other;
      }
    }
    // A query that failed said why, and the validation went on.
    if (!c.byService) {
      EXPECT_FALSE(ws->messages.empty());
    }
    EXPECT_EQ(ws->logged("Validare finala -cu consultare stare pe ANAF"), c.byService);
    ASSERT_TRUE(ws->at(kInternal));
    EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
  }
}

TEST_F(ReceiptChecks, TheFlagJChecksTheVatOperationForTheCompanyAndTheDocument) {
  // The demo company does not apply VAT on receipt ("N") in 2024.
  struct Case {
    const char* name;
    const char* optva;
    const char* status;  // the document's TVAIFURN
    Value typeList;      // XR_LOPTVA of the caller's form
    bool validates;
    std::string message;
  } cases[] = {
      {"Ix itself is not checked", "Ix", "?", Value(), true, ""},
      {"a code of Ix, no kind for the partner", "Ix3", "?", Value(), false,
       "OpTva eronat (TVAISoc: N, TVAIPart: ?)"},
      {"a code of Iz, the second kind: a warning", "Iz3", "N", Value(), true,
       "OpTva Iz (TVAISoc: N, TVAIPart: N)"},
      {"empty, the type offers no empty code", "", " ",
       Value::array({Value::chr("Ix"), Value::chr("Iz")}), false, "OpTva eronat (TVAISoc: N)"},
      {"empty, the type offers an empty code", "", " ",
       Value::array({Value::chr(""), Value::chr("Ix")}), true, ""},
      {"a code of neither kind", "Ia", "?", Value(), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    withServices();
    serviceSays(false, false);
    setSection("MACHETA", "CHJc");
    ASSERT_TRUE(ws->at(kInternal));
    ws->set("tran", {{"OPTVA", Value::chr(c.optva)}, {"TVAIFURN", Value::chr(c.status)}});
    ASSERT_TRUE(ws->at(kInternal));
    if (!c.typeList.isNil()) ws->rt.setVar("XR_LOPTVA", c.typeList);
    const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
    EXPECT_EQ(tranValid(ws->rt, kValidate), c.validates) << ::testing::PrintToString(ws->messages);
    if (!c.message.empty()) {
      EXPECT_TRUE(ws->heard(c.message)) << ::testing::PrintToString(ws->messages);
    }
    if (!c.validates) {
      EXPECT_EQ(records("TRAN.DBF"), tran);
      EXPECT_EQ(records("LOTM.DBF"), lots);
    }
  }
}

}  // namespace
}  // namespace qv::stock
