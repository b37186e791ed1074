// The deletes of exit lots: the allocation group of a type with "S" and no
// more, frozen documents refused whoever asks, rows and headers changed
// elsewhere, and the delete of all rows of one document.
#include "invoicing/invoice_line_delete.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Validations;

class RowDeletes : public Validations {
 protected:
  // The live rows of a document as item/receipt pairs, in record order.
  std::vector<std::string> rowsOf(const std::string& number) {
    std::vector<std::string> out;
    table::Table& r = ws->t("facr");
    (void)r.setOrder(0);
    for ((void)r.goTop(); !r.eof(); (void)r.skip(1))
      if (!r.deleted() && r.get(r.fieldPos("NRFAC")).str() == number)
        out.push_back(trimBlanks(r.get(r.fieldPos("CODMAT")).str()) + "/" +
                      r.get(r.fieldPos("NRTRAN")).str());
    return out;
  }
  // facr on the n-th record of the table (from 1).
  void onRow(std::uint32_t n) {
    ASSERT_TRUE(ws->t("facr").goTo(n).ok());
    ws->rt.setVar("FACR_NB_UPD", Value::num(0));
  }
  void renameItem(std::uint32_t n, const char* item) {
    onRow(n);
    ws->set("facr", {{"CODMAT", Value::chr(item)}});
  }
};

TEST_F(RowDeletes, AGroupDeleteTakesTheRestOfItsAllocationOnly) {
  addDoc({}, {{"240001", 1}, {"240003", 1}, {"240002", 1}});
  renameItem(3, "ZZZ01");  // another item after the two rows of CALC01
  const struct {
    std::uint32_t row;
    std::vector<std::string> left;
  } cases[] = {{2, {"CALC01/240001", "ZZZ01/240002"}}, {1, {"ZZZ01/240002"}}};
  for (const auto& c : cases) {
    onRow(c.row);
    int count = 0;
    EXPECT_EQ(deleteRows(ws->rt, 0, 0, &count), "");
    EXPECT_EQ(rowsOf("000100"), c.left) << "row " << c.row;
  }
}

TEST_F(RowDeletes, FrozenDocumentsAndChangesElsewhereDeleteNothing) {
  addType("MVF  ", "FFAR ", "l", testing::kInvoiceSections);
  addDoc({.state = "V  "}, {{"240001", 1}});
  addDoc({.type = "FFAR ", .number = "000101"}, {{"240001", 1}, {"240003", 1}});
  const struct {
    const char* name;
    std::uint32_t row;
    std::optional<double> header, rowCounter;
    const char* message;
  } cases[] = {
      {"final document", 1, 0, 0, "Factura/doc.iesire validat ! Stergere interzisa"},
      {"header changed", 2, 4, 0, "Modificari de alt Utilizator. STERGERE NEPERMISA !"},
      {"row changed", 2, 0, 4, "Modificari de alt Utilizator. STERGERE ABANDONATA !"},
  };
  for (const auto& c : cases) {
    ws->messages.clear();
    onRow(c.row);
    int count = 0;
    EXPECT_EQ(deleteRows(ws->rt, c.header, c.rowCounter, &count), c.message) << c.name;
    EXPECT_EQ(count, 0) << c.name;
  }
  EXPECT_EQ(rowsOf("000100").size(), 1u);
  EXPECT_EQ(rowsOf("000101").size(), 2u);
  // Without "S" one row goes, not its neighbour of the same item.
  onRow(2);
  int count = 0;
  EXPECT_EQ(deleteRows(ws->rt, 0, 0, &count), "");
  EXPECT_EQ(rowsOf("000101"), (std::vector<std::string>{"CALC01/240003"}));
  // Scripts meet the same refusal: the frozen document asks nothing.
  onRow(1);
  EXPECT_EQ(ws->rt.eval("FACR_DELETE()").num(), 0);
  EXPECT_TRUE(ws->questions.empty());
  EXPECT_TRUE(ws->heard("Factura/doc.iesire validat ! Stergere interzisa"));
}

TEST_F(RowDeletes, DeleteAllTakesEveryRowOfTheDocumentOnly) {
  addDoc({}, {{"240001", 1}, {"240003", 1}});
  addDoc({.number = "000101"}, {{"240001", 1}});
  addDoc({.number = "000102", .state = "P  "}, {{"240001", 1}});
  int count = 0;
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(deleteAllRows(ws->rt, 0, &count), "");
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(rowsOf("000100").empty());
  EXPECT_EQ(rowsOf("000101").size(), 1u);
  ASSERT_TRUE(ws->at("FTVA ", "000102"));
  EXPECT_EQ(deleteAllRows(ws->rt, 0, &count), "Factura/doc.iesire validat ! Stergere interzisa");
  EXPECT_EQ(rowsOf("000102").size(), 1u);
}

}  // namespace
}  // namespace qv::invoicing
