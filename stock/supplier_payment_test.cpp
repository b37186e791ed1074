// The supplier payment of a validation script (XR_PLATAFURN) against a
// stand-in of the cash register's generated-payment service: the arguments
// it is called with, the amount paid kept in PLA, a refusal rolling the
// validation or the cancellation back, and nothing without the service.
#include "stock/supplier_payment.h"

#include <gtest/gtest.h>

#include "platform/value/text.h"
#include "stock/receipt_validation.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kInternal;
using testing::kValidated;
using testing::Receipts;

// The script line that pays 100 from the cash journal "MIC" at the end of
// the validation (after the supplier's account is set).
constexpr char kPaying[] =
    "#SFIRSIT\r\n"
    "    # XR_CONTFURN:='401'\r\n"
    "    # F:=''; D:=CTOD(''); N:='CH7'; DD:=CTOD(''); XR_PLATAFURN('MIC  ',@F,@D,'CHIT ',@N,@DD,"
    "100)\r\n";

class SupplierPayment : public Receipts {
 protected:
  // The service stand-in: records its arguments and answers `answer`
  // (NIL: a journal that is not open) with the amount and message given.
  void service(const char* name, Value answer, double amount, const std::string& message = "") {
    ws->rt.registry().addCallable(name, [this, answer, amount, message](Runtime&, Args& a) {
      calls.emplace_back();
      for (int i = 0; i < a.count(); ++i) calls.back().push_back(a[i]);
      a.setRef(1, Value::chr("000012"));
      a.setRef(2, Value::date(Date::fromYmd(2024, 3, 2)));
      a.setRef(13, Value::num(amount));
      a.setRef(14, Value::chr(message));
      return answer;
    });
  }
  std::vector<std::vector<Value>> calls;
};

TEST_F(SupplierPayment, AFinalValidationPaysTheSupplierThroughTheService) {
  setSection("VALIDARE", std::string("#INCEPUT\r\n    # XR_CODLISTA:='F1'\r\n") + kPaying);
  service("INC_ADDEXT", Value::logical(true), 100);
  ASSERT_TRUE(ws->at(kInternal));
  ASSERT_TRUE(tranValid(ws->rt, kValidate)) << ::testing::PrintToString(ws->messages);
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<Value>& a = calls[0];
  ASSERT_EQ(a.size(), 15u);
  EXPECT_EQ(a[0].str(), "MIC  ");
  EXPECT_EQ(a[3].str(), "CHIT ");
  EXPECT_EQ(a[4].str(), padRight("CH7", 20));         // the number padded to 20
  EXPECT_EQ(a[5].date(), Date::fromYmd(2024, 3, 2));  // the supplier document's date
  EXPECT_EQ(a[6].str(), kInternal);                   // the receipt
  EXPECT_EQ(a[7].str(), "F");                         // its supplier part
  EXPECT_EQ(a[8].str(), "F1234-" + ws->rt.eval("DTOC(STOD('20240302'))").str());
  EXPECT_EQ(a[9].str(), "F");  // the supplier
  EXPECT_EQ(trimBlanks(a[10].str()), "0001");
  EXPECT_EQ(a[12].str(), "401");
  EXPECT_EQ(a[13].num(), 100);
  ASSERT_TRUE(ws->at(kInternal));
  EXPECT_EQ(ws->field("tran", "PLA").num(), 100);
  EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
}

TEST_F(SupplierPayment, ARefusedPaymentOrCancellationRollsBack) {
  struct Case {
    const char* name;
    const char* number;
    const char* requested;
    const char* service;
    std::string message;
  } cases[] = {
      {"a refused payment", kInternal, kValidate, "INC_ADDEXT",
       "Plata: fila MIC/000003 este inchisa ! Validare nereusita"},
      {"a refused cancellation", kValidated, kCancel, "INC_ANUEXT",
       "Plata: inregistrare nevalidata ! Anulare nereusita"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    calls.clear();
    setSection("VALIDARE", kPaying);
    service(c.service, Value::logical(false), 0,
            std::string(c.service) == "INC_ADDEXT" ? "fila MIC/000003 este inchisa"
                                                   : "inregistrare nevalidata");
    ASSERT_TRUE(ws->at(c.number));
    const std::string tran = records("TRAN.DBF"), lots = records("LOTM.DBF");
    EXPECT_FALSE(tranValid(ws->rt, c.requested));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(ws->heard(c.message)) << ::testing::PrintToString(ws->messages);
    EXPECT_EQ(records("TRAN.DBF"), tran);
    EXPECT_EQ(records("LOTM.DBF"), lots);
  }
}

TEST_F(SupplierPayment, ACancellationTakesTheCancelledAmountOffThePaid) {
  ASSERT_TRUE(ws->at(kValidated));
  ws->set("tran", {{"PLA", Value::num(250)}});
  setSection("VALIDARE", kPaying);
  service("INC_ANUEXT", Value::logical(true), 100);
  ASSERT_TRUE(ws->at(kValidated));
  ASSERT_TRUE(tranValid(ws->rt, kCancel)) << ::testing::PrintToString(ws->messages);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][6].str(), kValidated);
  ASSERT_TRUE(ws->at(kValidated));
  EXPECT_EQ(ws->field("tran", "PLA").num(), 150);
  EXPECT_EQ(ws->field("tran", "STARE").str(), "   ");
}

TEST_F(SupplierPayment, NothingIsPaidWithoutTheServiceAnOpenJournalOrAValidation) {
  // Without the cash register's functions, and with a journal that is not
  // open (no answer), the validation goes on and pays nothing.
  for (bool withService : {false, true}) {
    SCOPED_TRACE(withService);
    fresh();
    calls.clear();
    setSection("VALIDARE", kPaying);
    if (withService) service("INC_ADDEXT", Value(), 100);
    ASSERT_TRUE(ws->at(kInternal));
    ASSERT_TRUE(tranValid(ws->rt, kValidate)) << ::testing::PrintToString(ws->messages);
    ASSERT_TRUE(ws->at(kInternal));
    EXPECT_EQ(ws->field("tran", "PLA").num(), 0);
    EXPECT_EQ(ws->field("tran", "STARE").str(), "V  ");
  }
  // A calculation pays nothing; outside a validation nothing is done.
  fresh();
  calls.clear();
  setSection("VALIDARE", kPaying);
  service("INC_ADDEXT", Value::logical(true), 100);
  ASSERT_TRUE(ws->at(kInternal));
  ASSERT_TRUE(tranValid(ws->rt, kCalculate));
  EXPECT_FALSE(ws->rt.eval("XR_PLATAFURN('MIC  ')").logical());
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qv::stock
