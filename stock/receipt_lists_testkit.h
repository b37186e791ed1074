// Test support of the receipts' lists: a list context over tran whose jobs
// print to a list file of the test's directory at a fixed hour, the text
// printed kept, and the golden files of stock/testdata.
//
// Layer: stock (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "output/printer.h"
#include "parties/register_parties.h"
#include "platform/os/textfile.h"
#include "stock/receipt_lists.h"
#include "stock/stock_testkit.h"

namespace qv::stock::testing {

inline std::string golden(const char* name) {
  std::string text;
  (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/stock/testdata/" + name, &text);
  return text;
}

class ReceiptLists : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
    ws->rt.setVar("H_APPLIDNT",
                  Value::array({Value::chr("I"), Value::chr("qVELTO"), Value::chr("1.0")}));
  }
  // A context over tran on `order` from its top; the jobs it prints land
  // in `printed` (nothing when `answer` is false: the dialog's Esc).
  ListContext context(int order, std::string filter = "") {
    table::Table& t = ws->t("tran");
    EXPECT_TRUE(t.setOrder(order).ok());
    (void)t.goTop();
    return ListContext{
        ws->rt, t, std::move(filter), [this](output::PrintJob& job) {
          if (!answer) return false;
          job.flags = "D";
          output::PrintContext c;
          c.listDir = path + "/";
          c.clock = [] { return output::Clock{Date::fromYmd(2024, 5, 31), 9, 30, 0}; };
          output::Printer p(c);
          EXPECT_TRUE(p.begin(job));
          EXPECT_TRUE(p.report(job, false));
          EXPECT_TRUE(p.end(job));
          printed.clear();
          EXPECT_TRUE(readWholeFile(Env::posix(), path + "/" + job.code + ".LST", &printed).ok());
          return true;
        }};
  }
  // Compares with a golden file; QV_GOLDEN=1 writes it instead.
  void matches(const char* name) {
    if (std::getenv("QV_GOLDEN")) {
      ASSERT_TRUE(writeWholeFile(Env::posix(),
                                 std::string(QV_SOURCE_DIR) + "/stock/testdata/" + name, printed)
                      .ok());
      return;
    }
    EXPECT_EQ(printed, golden(name)) << printed;
  }

  bool answer = true;
  std::string printed;
};

}  // namespace qv::stock::testing
