// The supplier and customer item lists over the demo database with a small
// firm table of the partners' shape: the twins' difference, a whole group,
// the item's group, and a firm deleted by another workstation before a save.
#include "reference/itemlists/item_lists.h"

#include <gtest/gtest.h>

#include "core/schema.h"
#include "entity/record/lookup.h"
#include "output/printer.h"
#include "platform/os/textfile.h"
#include "reference/reference_testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

class SupplierCustomerLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    addFirms();
    ws = std::make_unique<Workstation>(d.path);
    ASSERT_TRUE(ws->ok);
  }
  // Two firms of their own beside the demo's (the partners' table).
  void addFirms() {
    table::WorkAreas areas;
    areas.select(1);
    ASSERT_TRUE(areas.use(d.path + "/FIRM", "", {true, false}).ok());
    table::Table& firm = *areas.table();
    for (int i = 1; i <= 4; ++i)
      ASSERT_TRUE(firm.openIndex(d.path + "/FIRM" + std::to_string(i) + ".NTX").ok());
    for (const char* code : {"F1", "F2"}) {
      ASSERT_TRUE(firm.append().ok());
      ASSERT_TRUE(firm.put(firm.fieldPos("COD"), Value::chr(code)).ok());
      ASSERT_TRUE(
          firm.put(firm.fieldPos("INITIALE"), Value::chr(std::string("Firma ") + code)).ok());
      ASSERT_TRUE(firm.put(firm.fieldPos("NB_UPD"), Value::num(0)).ok());
    }
    ASSERT_TRUE(areas.close(1).ok());
  }
  Runtime& rt() { return ws->rt; }
  bool onFirm(const entity::EntityDef& def, const char* code) {
    return ws->find(def, [&](table::Table& t) {
      return t.get(1).str().substr(0, std::string(code).size()) == code;
    });
  }
  TempDir d;
  std::unique_ptr<Workstation> ws;
  entity::EntityRef suppliers = itemListEntity(false);
  entity::EntityRef customers = itemListEntity(true);
};

// The list names the firm, group and item as "code-name", each inside its
// column (a printer never goes back over a line), the notes one line over
// the other, and counts the rows.
TEST_F(SupplierCustomerLists, TheListKeepsEachNameInItsColumn) {
  ASSERT_TRUE(ws->add(*suppliers, {{"FURN", Value::chr("0001")},
                                   {"GRUPA", Value::chr("MARF")},
                                   {"VELTO", Value::chr("CALC01")},
                                   {"OBS1", Value::chr("Livrari lunare")},
                                   {"OBS2", Value::chr("contract anual")}})
                  .ok());
  // A firm whose code and name fill the column.
  ASSERT_TRUE(
      ws->add(*suppliers, {{"FURN", Value::chr("0004")}, {"GRUPA", Value::chr("MARF")}}).ok());
  for (const char* alias : {"firm", "grm", "nomm"}) ASSERT_NE(ws->open(alias), nullptr) << alias;
  table::Table& t = *ws->open("furn");
  ASSERT_TRUE(t.goTop().ok());
  output::JobSpec spec = itemListJob(rt(), t, false);
  spec.flags = "D";
  output::PrintJob job = output::newPrint(std::move(spec));
  job.atEnd = [&t] { return t.eof(); };
  output::PrintContext ctx;
  ctx.listDir = d.path + "/";
  output::Printer printer(ctx);
  ASSERT_TRUE(printer.begin(job) && printer.report(job, false) && printer.end(job));
  std::string l;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/FURN.LST", &l).ok());
  for (std::size_t at = l.find('\r'); at != std::string::npos; at = l.find('\r', at + 1))
    ASSERT_EQ(l.substr(at, 2), "\r\n") << "a line printed over at " << at << "\n" << l;
  for (const char* text :
       {"0001-ALFA COM SRL", "MARF-Marfuri", "CALC01-Calculator portabil", " TOTAL:    2"})
    EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
  // Each column stands apart from the next one.
  EXPECT_NE(l.find("0004-DELTA MARKET SRL MARF-Marfuri"), std::string::npos) << l;
  // The second line of notes under the first.
  const std::size_t first = l.find("Livrari lunare"), second = l.find("contract anual");
  ASSERT_NE(second, std::string::npos) << l;
  EXPECT_EQ(first - l.rfind('\n', first), second - l.rfind('\n', second)) << l;
  EXPECT_LT(first, second);
}

TEST_F(SupplierCustomerLists, OnlyACustomerRowKeepsItsFirmGroupAndItem) {
  for (const entity::FormMode& m :
       {entity::FormMode{'E'}, entity::FormMode{'A'}, entity::FormMode{'V'}}) {
    for (int i = 0; i < 3; ++i) {
      int supplier = suppliers->fields[static_cast<std::size_t>(i)].state(m);
      int customer = customers->fields[static_cast<std::size_t>(i)].state(m);
      EXPECT_EQ(supplier, m.op == 'V' ? entity::kLocked : entity::kEditable) << m.op;
      EXPECT_EQ(customer, m.op == 'A' ? entity::kEditable : entity::kLocked) << m.op;
    }
    // The notes stay editable in both.
    EXPECT_EQ(customers->fields[3].state(m), m.op == 'V' ? entity::kLocked : entity::kEditable);
  }
}

TEST_F(SupplierCustomerLists, AWholeGroupAnItemWithItsGroupAndUnknownReferences) {
  // A group and no item: the whole group.
  ASSERT_TRUE(
      ws->add(*suppliers, {{"FURN", Value::chr("F1")}, {"GRUPA", Value::chr("MARF")}}).ok());
  // An item brings its own group.
  Runtime::Frame f(rt(), "FORM");
  entity::declareBuffer(rt(), *customers);
  EXPECT_EQ(customers->fields[2].valid(rt(), Value::chr("ZAH01")), "");
  EXPECT_EQ(rt().getVar("CLIE_GRUPA").str(), "ALIM  ");
  EXPECT_EQ(customers->fields[2].valid(rt(), Value::chr("NIMIC")), "Articol INEXISTENT !");
  // A firm, group or item the tables lack is refused at the save.
  EXPECT_EQ(ws->add(*customers, {{"CLIE", Value::chr("F9")}}).message,
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  EXPECT_TRUE(entity::captureRelated(rt(), customers->related[0], "F9") == "Firma INEXISTENTA !");
  // The same firm, group and item twice is taken, as it always was.
  ASSERT_TRUE(
      ws->add(*suppliers, {{"FURN", Value::chr("F1")}, {"GRUPA", Value::chr("MARF")}}).ok());
  EXPECT_TRUE(rt().eval("VF_FURN('F1     MARF  ', @X_N, @X_U)").logical());
  EXPECT_FALSE(rt().eval("VF_FURN('F2', @X_N, @X_U)").logical());
}

TEST_F(SupplierCustomerLists, AFirmDeletedElsewhereRefusesTheEdit) {
  ASSERT_TRUE(
      ws->add(*suppliers, {{"FURN", Value::chr("F2")}, {"VELTO", Value::chr("CALC01")}}).ok());
  ASSERT_TRUE(onFirm(*suppliers, "F2"));
  Runtime::Frame f(rt(), "EDIT");
  rt().declarePrivate("X_OPER", Value::chr("E"));
  entity::declareBuffer(rt(), *suppliers);
  ASSERT_TRUE(entity::readBuffer(rt(), *suppliers));
  EXPECT_EQ(rt().getVar("FIRM_INITIALE").str().substr(0, 8), "Firma F2");
  // Another workstation deletes the firm before the save.
  EXPECT_EQ(otherWorkstation(d.path,
                             [](Workstation& b) {
                               table::Table* firm = b.open("firm");
                               if (!firm) return false;
                               (void)firm->seek(Value::chr("F2"), table::SeekMode::Exact);
                               return firm->found() && firm->lockRecord(firm->recNo()).ok() &&
                                      firm->deleteRecord().ok() && firm->flush().ok();
                             }),
            0);
  rt().setVar("FURN_OBS1", Value::chr("Livreaza lunar"));
  entity::Result r = entity::saveEdit(rt(), *suppliers);
  EXPECT_EQ(r.message, "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
  ASSERT_TRUE(onFirm(*suppliers, "F2"));
  EXPECT_EQ(ws->text(*ws->open("furn"), "OBS1").substr(0, 5), "     ");
}

}  // namespace
}  // namespace qv::reference
