// Test support of the cash and bank register: the invoices' fixture (the
// demo database of March 2024, working day 15.03.2024, invoices written
// directly) with the register's functions registered, inc open, the buffer
// INC_ declared and X_JUR / X_MONEDA set to the browsed journal.
//
// Layer: cash (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cash/register_cash.h"
#include "cash/row_entity.h"
#include "entity/record/buffer.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/os/textfile.h"

namespace qv::cash::testing {

// A golden text of cash/testdata.
inline std::string golden(const char* name) {
  std::string text;
  (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/cash/testdata/" + name, &text);
  return text;
}

using Field = std::pair<const char*, Value>;

class Cash : public invoicing::testing::Validations {
 protected:
  void SetUp() override {
    Validations::SetUp();
    registerCashFunctions(ws->rt.registry());
    ASSERT_TRUE(h_UseAlias(ws->rt, {"tdoc", "tjur", "inc"}));
    frame = std::make_unique<Runtime::Frame>(ws->rt, "CASHTEST");
    entity::declareBuffer(ws->rt, *incDefinition());
    ws->rt.declarePrivate("X_JUR", Value::chr("MIC  "));
    ws->rt.declarePrivate("X_MONEDA", Value::chr(""));
  }
  void TearDown() override {
    frame.reset();
    Validations::TearDown();
  }
  void browse(const char* journal, const char* currency) {
    ws->rt.setVar("X_JUR", Value::chr(journal));
    ws->rt.setVar("X_MONEDA", Value::chr(currency));
  }
  table::Table& inc() { return ws->t("inc"); }
  // A row of the register written directly.
  void addRow(std::vector<Field> fields) {
    fields.emplace_back("NB_UPD", Value::num(0));
    ws->append("inc", fields);
  }
  std::string var(const char* field) { return ws->rt.getVar(std::string("INC_") + field).str(); }
  Value value(const char* field) { return ws->rt.getVar(std::string("INC_") + field); }

  std::unique_ptr<Runtime::Frame> frame;
};

inline Value c(const char* s) {
  return Value::chr(s);
}
inline Value n(double v) {
  return Value::num(v);
}
inline Value d(int day) {
  return Value::date(Date::fromYmd(2024, 3, day));
}

}  // namespace qv::cash::testing
