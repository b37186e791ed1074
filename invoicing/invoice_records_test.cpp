// The delete of an invoice header: each refusal, the special-regime series
// deleted from its end only, and a row added by another workstation after
// the checks on the buffer seen under the delete's lock.
#include "invoicing/invoice_records.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_header.h"
#include "invoicing/invoice_testkit.h"

namespace qv::invoicing {
namespace {

using testing::addHeader;
using testing::Invoices;

class Deletes : public Invoices {
 protected:
  // The document read into the buffer, as the delete's form reads it.
  void at(const char* number) {
    table::Table& fac = ws->t("fac");
    (void)fac.setOrder(1);
    ASSERT_TRUE(fac.seek(Value::chr(std::string("FACT ") + number), table::SeekMode::Exact).ok() &&
                fac.found())
        << number;
    ASSERT_TRUE(eval("FAC_READ()").logical());
  }
  std::string remove() { return deleteHeader(ws->rt, *invoiceDefinition()).message; }
  // The row of facr of a document moved to another number.
  void moveRow(const char* from, const char* to) {
    table::Table& rows = ws->t("facr");
    (void)rows.setOrder(1);
    ASSERT_TRUE(rows.seek(Value::chr(std::string("FACT ") + from), table::SeekMode::Exact).ok() &&
                rows.found());
    ws->set("facr", {{"NRFAC", Value::chr(to)}});
  }
  bool exists(const char* number) {
    return eval(std::string("VF_FAC('FACT ") + number + "')").logical();
  }
};

TEST_F(Deletes, EachRefusal) {
  addHeader(*ws, "MVF", "FACT", "000100", "ABC000000000001", "V  ");
  addHeader(*ws, "MVF", "FACT", "000101", "ABC000000000002", "P  ");
  addHeader(*ws, "MVF", "FACT", "000102", "ABC000000000003");
  addHeader(*ws, "MVF", "FACT", "000103", "ABC000000000004");
  addHeader(*ws, "MVF", "FACT", "000104");
  ws->append("facr", {{"TIP", Value::chr("FACT")}, {"NRFAC", Value::chr("000103")}});
  ws->append("inc", {{"NRFAC", Value::chr("000104")}, {"TIPFACT", Value::chr(" ")}});
  struct {
    const char* number;
    const char* message;
  } cases[] = {
      {"000100", delete_text::kValidatedNoDelete}, {"000101", delete_text::kValidatedNoDelete},
      {"000102", delete_text::kNotLastSpecial},  // 000103 holds the next special number
      {"000103", delete_text::kHasRows},           {"000104", delete_text::kInCash},
  };
  for (const auto& c : cases) {
    at(c.number);
    EXPECT_EQ(remove(), c.message) << c.number;
    EXPECT_TRUE(exists(c.number));
  }
  // The series is deleted from its end: 000103 without its row, then 000102.
  moveRow("000103", "000199");
  at("000103");
  EXPECT_EQ(deleteRefusal(ws->rt), "");
  EXPECT_EQ(remove(), "");
  at("000102");
  EXPECT_EQ(remove(), "");
  EXPECT_FALSE(exists("000102"));
}

// The checks on the buffer pass; a row added to the document by another
// workstation before the delete takes its lock is seen under the lock.
TEST_F(Deletes, ARowAddedAfterTheQuestionStopsTheDelete) {
  addHeader(*ws, "MVF", "FACT", "000100");
  at("000100");
  EXPECT_EQ(deleteRefusal(ws->rt), "");
  ASSERT_EQ(coretest::inOtherStation<stock::testing::Workstation>(
                path,
                [](stock::testing::Workstation& w) {
                  w.append("facr", {{"TIP", Value::chr("FACT")}, {"NRFAC", Value::chr("000100")}});
                  return true;
                }),
            0);
  EXPECT_EQ(remove(), delete_text::kHasRows);
  EXPECT_TRUE(exists("000100"));
  // A counter changed elsewhere.
  moveRow("000100", "000199");
  at("000100");
  ws->set("fac", {{"NB_UPD", Value::num(4)}});
  ws->rt.setVar("FAC_NB_UPD", Value::num(3));
  EXPECT_EQ(remove(), "Modificari de alt Utilizator. STERGERE ABANDONATA !");
}

}  // namespace
}  // namespace qv::invoicing
