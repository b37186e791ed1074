// The buffer of an exit lot: a new row of the document, a row read with its
// lot's stock and prices, the key look-up, the row number and the item
// pick list's mode.
#include "invoicing/invoice_row_buffer.h"

#include <gtest/gtest.h>

#include "entity/record/buffer.h"
#include "invoicing/invoice_row_register.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Validations;

class RowBuffer : public Validations {
 protected:
  void SetUp() override {
    Validations::SetUp();
    entity::declareBuffer(ws->rt, *invoiceRowDefinition());
  }
  Value var(const char* name) { return ws->rt.getVar(name); }
};

TEST_F(RowBuffer, ANewRowBelongsToTheDocumentAndARowReadCarriesItsLot) {
  addDoc({}, {{"240001", 1.5, 100, 19}, {"240003", 1, 100, 19}});
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  EXPECT_EQ(ws->rt.eval("X_NRRIND()").num(), 3);
  (void)ws->rt.eval("FACR_INIT()");
  EXPECT_EQ(var("FACR_TIP").str(), "FTVA ");
  EXPECT_EQ(var("FACR_NRFAC").str(), "000100");
  EXPECT_EQ(var("FACR_CANT").num(), 0);

  // The first row: lot 240001 of CALC01 in 01 (free stock 2).
  table::Table& rows = ws->t("facr");
  (void)rows.setOrder(1);
  ASSERT_TRUE(rows.seek(Value::chr("FTVA 000100"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(ws->rt.eval("FACR_READ()").logical());
  EXPECT_EQ(var("FACR_NRTRAN").str(), "240001");
  EXPECT_EQ(var("FACR_STOC").num(), 2);
  EXPECT_EQ(var("FACR_VLIV").num(), 150);
  EXPECT_EQ(var("FACR_VVIN").num(), 178.5);
  EXPECT_FALSE(trimBlanks(var("NOMM_DENUM").str()).empty());

  // The key look-up finds the document's first row; another number none.
  EXPECT_TRUE(ws->rt.eval("VF_FACR('FTVA 000100')").logical());
  EXPECT_FALSE(ws->rt.eval("VF_FACR('FTVA 000999')").logical());
}

TEST_F(RowBuffer, TheItemPickListModeFollowsTheFlags) {
  const struct {
    const char* flags;
    const char* mode;
  } cases[] = {{"lSm", "v"}, {"ES", ""}, {"lS", "l"}, {"", "l"}, {"Em", "v"}};
  for (const auto& c : cases) EXPECT_EQ(itemPickMode(c.flags), c.mode) << c.flags;
}

TEST_F(RowBuffer, TheDocumentTellsAReturnWithReferencedRows) {
  addDoc({}, {{"240003", 1, 100, 19}});
  Doc ret;
  ret.journal = "MVR  ";
  ret.type = "RTVA ";
  ret.number = "000101";
  ret.nrsec = "000100";
  addDoc(ret, {});
  Doc bare = ret;
  bare.number = "000102";
  bare.nrsec = "000555";
  addDoc(bare, {});
  ASSERT_TRUE(ws->at("RTVA ", "000101"));
  EXPECT_TRUE(rowDocument(ws->rt).referencedReturn);
  ASSERT_TRUE(ws->at("RTVA ", "000102"));
  EXPECT_FALSE(rowDocument(ws->rt).referencedReturn);
  ASSERT_TRUE(ws->at("FTVA ", "000100"));
  const RowDocument d = rowDocument(ws->rt);
  EXPECT_FALSE(d.referencedReturn);
  EXPECT_EQ(d.flags, "lS");
  EXPECT_TRUE(d.open());
}

}  // namespace
}  // namespace qv::invoicing
