// The item lists printed to the screen destination over the demo catalogue:
// the headings, the group titles of the price catalogue in group order, the
// separator lines otherwise, and the final count.
#include "reference/items_lists.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/entity_lists.h"
#include "output/listdriver.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "reference/catalogues/catalogues.h"
#include "ui/toolkit/testkit.h"

namespace qv::reference {
namespace {

using namespace coretest;

// Prints lists over a demo database in a temporary directory and searches the resulting text. Two
// of the toScreen overloads choose the table, put it at its top and build the job. Both hand it to
// the third, which answers the print dialog with queued keys, runs the list and reads back the
// file whose name the view hook stored. Within one test the viewed name and the idle count carry
// over from list to list.
class ItemLists : public ::testing::Test, public ui::TestKit {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    ASSERT_TRUE(h_UseAlias(rt, {"grm", "nomm"}));
    host.station = "07";
    host.context.listDir = d.path + "/";
    host.context.station = "07";
    host.tables = [] {
      output::DialogTables t;
      output::PaperType a4;
      a4.code = "A4";
      a4.used = "U1";
      a4.width = 136;
      a4.len = 70;
      t.papers.push_back(a4);
      output::PrinterType p;
      p.code = "LASER";
      p.used = "U1";
      p.s10cpi = "1B,28,73,31,30,48";
      p.s17cpi = "1B,28,73,31,37,48";
      t.printers.push_back(p);
      return std::optional<output::DialogTables>(t);
    };
    host.view = [this](const std::string& f, const std::string&, int, int) { viewed = f; };
    // A dialog waiting for more keys than were queued would hang the run, so the 5001st idle call
    // throws. The count is not reset between two lists of one test.
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("the list dialog never ended");
    };
  }
  // List n to the screen destination; the text the viewer was given.
  std::string toScreen(int n, int order) {
    table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
    EXPECT_TRUE(t.setOrder(order).ok());
    (void)t.goTop();
    // The last argument is true only for order 3: that list prints group titles, while the list in
    // order 1 passes false and prints separator lines.
    output::PrintJob job = output::newPrint(itemListJob(rt, t, n, order == 3));
    job.atEnd = [&t] { return t.eof(); };
    return toScreen(job);
  }
  // The list of an entity definition over its table from the top.
  std::string toScreen(const entity::EntityDef& def) {
    // SetUp opens only grm and nomm, so the definition's table is opened here, before its area is
    // looked up.
    EXPECT_TRUE(h_UseAlias(rt, {def.alias}));
    table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf(def.alias));
    (void)t.goTop();
    output::PrintJob job = entity::entityListJob(rt, def, 1, t);
    return toScreen(job);
  }
  std::string toScreen(output::PrintJob& job) {
    job.flags = "D";
    // The keys are queued before runList, which has no other input to end its dialog.
    vb->push(term::Event{key::CtrlY});
    for (char c : std::string("ECRAN")) vb->push(term::Event{static_cast<unsigned char>(c)});
    vb->push(term::Event{key::Enter});
    // Cleared so that a list that never reaches the viewer cannot pass on the file of the list
    // before it.
    viewed.clear();
    EXPECT_TRUE(output::runList(tk, host, job).printed);
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), viewed, &text).ok()) << viewed;
    return text;
  }
  // Members are destroyed in reverse order, so the run ends before the directory that holds its
  // tables goes.
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  output::OutputHost host;
  std::string viewed;
  int waits = 0;
};

TEST_F(ItemLists, ThePriceCatalogueGroupsByItemGroupInGroupOrder) {
  std::string text = toScreen(3, 3);
  EXPECT_NE(text.find("Catalog de preturi"), std::string::npos);
  EXPECT_NE(text.find("Pret livrare"), std::string::npos);
  EXPECT_NE(text.find("(Moneda)"), std::string::npos);
  // Headings that would touch stand one blank apart.
  for (const char* apart : {"Pret livrare Mon", "(Moneda)     eda", "TVA Pret vinzare"})
    EXPECT_NE(text.find(apart), std::string::npos) << apart << "\n" << text;
  EXPECT_NE(text.find(" GRUPA:ALIM   -> Alimente"), std::string::npos) << text;
  EXPECT_NE(text.find(" GRUPA:MARF   -> Marfuri"), std::string::npos);
  // A missing MARF title would give npos, the largest value, and let this pass; the check before
  // it rules that out.
  EXPECT_LT(text.find("ALIM   ->"), text.find("MARF   ->"));
  EXPECT_NE(text.find("Calculator portabil"), std::string::npos);
  EXPECT_NE(text.find("4.970"), std::string::npos);  // the rate, "@Z 99999.999"
  EXPECT_NE(text.find(" TOTAL:    2"), std::string::npos);
}

TEST_F(ItemLists, TheCatalogueSeparatesEveryFifthRowAndCounts) {
  table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
  // Only the code is filled. With the two demo items this makes six rows, enough to pass a fifth
  // one.
  for (const char* code : {"A1", "A2", "A3", "A4"}) {
    ASSERT_TRUE(t.append().ok());
    ASSERT_TRUE(t.put(t.fieldPos("COD"), Value::chr(code)).ok());
  }
  ASSERT_TRUE(t.flush().ok());
  ASSERT_TRUE(t.unlockAll().ok());
  std::string text = toScreen(1, 1);
  EXPECT_NE(text.find("Nomenclator de articole"), std::string::npos);
  EXPECT_NE(text.find(" taxare inv. "), std::string::npos) << text;
  EXPECT_NE(text.find("TVA TipTVA Acciz Poz."), std::string::npos) << text;
  EXPECT_EQ(text.find(" GRUPA:"), std::string::npos);
  EXPECT_NE(text.find(" \xC4 \xC4 \xC4"), std::string::npos) << text;
  EXPECT_NE(text.find(" TOTAL:    6"), std::string::npos);
}

TEST_F(ItemLists, UnitsAndGroupsEndWithTheirCount) {
  std::string units = toScreen(*unitsEntity());
  EXPECT_NE(units.find("Num."), std::string::npos) << units;
  EXPECT_NE(units.find("KGM"), std::string::npos);
  // The count is one column narrower than in the item lists: three blanks before the digit here,
  // four there.
  EXPECT_NE(units.find("TOTAL:   4"), std::string::npos) << units;
  std::string groups = toScreen(*groupsEntity());
  EXPECT_NE(groups.find(" TOTAL:   2"), std::string::npos) << groups;
}

}  // namespace
}  // namespace qv::reference
