// Units, groups, customs tariff and excise over the demo database: the
// delete guards, the customs levels, the excise rate kept as text, the key
// checks of an add.
#include "reference/catalogues/catalogues.h"

#include <gtest/gtest.h>

#include "core/textutil.h"
#include "entity/entity_lists.h"
#include "output/printjob.h"
#include "reference/items.h"
#include "reference/reference_testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

// Exercises the four catalogue definitions on a demo database through the workspace ws. Deletes
// and edits take no key, so each test first positions the table with onCode and then calls remove
// or edit on that row. Field validators are also called directly, outside any form, which is why
// those tests open a runtime frame and declare the variables the form would supply. Refusals are
// compared by their full message, since the message shows which check answered.
class Catalogues : public DemoDatabase {
 protected:
  // Compares with trailing blanks cut, so the code is passed unpadded: a stored "KG " matches
  // "KG". A code passed with trailing blanks would never match.
  bool onCode(const entity::EntityDef& def, const char* field, const char* code) {
    return ws->find(
        def, [&](table::Table& t) { return rtrimBlanks(ws->text(t, field)) == std::string(code); });
  }
  // Runs the same search as onCode, so position the table again if a remove is to follow on
  // another row.
  bool exists(const entity::EntityDef& def, const char* field, const char* code) {
    return onCode(def, field, code);
  }
};

TEST_F(Catalogues, AUnitUsedByALiveItemIsKept) {
  auto units = unitsEntity();
  auto items = itemsEntity();
  ASSERT_TRUE(onCode(*units, "COD", "KG"));
  EXPECT_EQ(ws->remove(*units).message,
            "Unitate de masura existenta in Nomenclator velturi. STERGERE ABANDONATA !");
  EXPECT_TRUE(exists(*units, "COD", "KG"));
  // Once its only item is deleted the unit goes.
  ASSERT_TRUE(onCode(*items, "COD", "ZAH01"));
  ASSERT_TRUE(ws->remove(*items).ok());
  // Taken again because remove works on the row the table stands on, and the item search and
  // deletion ran in between.
  ASSERT_TRUE(onCode(*units, "COD", "KG"));
  EXPECT_TRUE(ws->remove(*units).ok());
  EXPECT_FALSE(exists(*units, "COD", "KG"));
  // A code that exists is refused by the add form.
  Runtime::Frame f(rt(), "ADD");
  // The validator runs without its form here, so the operation is declared by hand as an add.
  rt().declarePrivate("X_OPER", Value::chr("A"));
  // Index 0 is the code field; the order of fields in unitsEntity matters to this test.
  auto check = units->fields[0].valid;
  EXPECT_EQ(check(rt(), Value::chr("BUC")), "Unitate de masura EXISTENTA !");
  EXPECT_EQ(check(rt(), Value::chr("   ")), "Cod vid !");
  // KG was deleted above, so its code is free again for an add, while BUC is still live and
  // refused.
  EXPECT_EQ(check(rt(), Value::chr("KG ")), "");
}

TEST_F(Catalogues, AGroupIsKeptWhileItemsOrAccountFunctionsUseIt) {
  auto groups = groupsEntity();
  ASSERT_TRUE(ws->add(*groups, {{"COD", Value::chr("SERV")},
                                {"DENUM", Value::chr("Servicii")},
                                {"UM", Value::chr("BUC")}})
                  .ok());
  // The row in cnts is written straight into the table. SERV has no items, so only the scan of
  // account functions can refuse its deletion, and the next case, ALIM, is refused for its items.
  table::Table* cnts = ws->open("cnts");
  ASSERT_TRUE(cnts);
  ASSERT_TRUE(cnts->append().ok());
  ASSERT_TRUE(cnts->put(cnts->fieldPos("GEST"), Value::chr("01")).ok());
  ASSERT_TRUE(cnts->put(cnts->fieldPos("GRUPA"), Value::chr("SERV")).ok());
  ASSERT_TRUE(cnts->flush().ok());
  (void)cnts->unlockAll();
  ASSERT_TRUE(onCode(*groups, "COD", "SERV"));
  EXPECT_EQ(ws->remove(*groups).message,
            "Grupa existenta in Functii de conturi. STERGERE ABANDONATA !");
  ASSERT_TRUE(onCode(*groups, "COD", "ALIM"));
  EXPECT_EQ(ws->remove(*groups).message,
            "Grupa existenta in Nomenclatorul de articole. STERGERE ABANDONATA !");
  // A group nobody uses goes; the unit it names must exist.
  ASSERT_TRUE(ws->add(*groups, {{"COD", Value::chr("GOL")}, {"UM", Value::chr("BUC")}}).ok());
  ASSERT_TRUE(onCode(*groups, "COD", "GOL"));
  EXPECT_TRUE(ws->remove(*groups).ok());
  // Unit ZZZ is refused by the add itself, with the general message of an abandoned add rather
  // than the unknown-unit text used by the form.
  EXPECT_EQ(ws->add(*groups, {{"COD", Value::chr("XX")}, {"UM", Value::chr("ZZZ")}}).message,
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
}

TEST_F(Catalogues, CustomsChaptersAndGroupsHaveNoDuty) {
  auto customs = customsEntity();
  Runtime::Frame f(rt(), "FORM");
  // Creates the VAMA_ variables that checkCustomsLevel writes; it must come before the loop.
  entity::declareBuffer(rt(), *customs);
  struct Case {
    const char* level;
    const char* refusal;
    // The duty is what remains of a starting 12.5: X is refused before anything is written, a
    // blank level leaves it, G and C set it to 0.
    double duty;
  } cases[] = {{"X", "Nivel eronat !", 12.5}, {"G", "", 0}, {" ", "", 12.5}, {"C", "", 0}};
  for (const Case& c : cases) {
    // Set anew each round, because a G or C round leaves 0 behind.
    rt().setVar("VAMA_VAMA", Value::num(12.5, 5, 1));
    EXPECT_EQ(checkCustomsLevel(rt(), Value::chr(c.level)), c.refusal) << c.level;
    EXPECT_EQ(rt().getVar("VAMA_VAMA").num(), c.duty) << c.level;
  }
  // A new position starts in the group of the current one.
  ASSERT_TRUE(onCode(*customs, "VAMAPOZ", "8471300000"));
  // The browse row is 8471300000; the new position keeps its first six characters, 847130, and
  // four blanks fill it to ten.
  entity::initBuffer(rt(), *customs);
  EXPECT_EQ(rt().getVar("VAMA_VAMAPOZ").str(), "847130    ");
  // The key is given without its padding and is still found; the counter comes back through the
  // reference @X_N.
  EXPECT_TRUE(rt().eval("VF_VAMA('8471', @X_N)").logical());
  EXPECT_EQ(rt().getVar("X_N").num(), 0);
}

TEST_F(Catalogues, TheExciseRateIsTextReadByItsValue) {
  auto excise = exciseEntity();
  auto items = itemsEntity();
  ASSERT_TRUE(ws->add(*excise, {{"ACCPOZ", Value::chr("B2")},
                                {"DENUM", Value::chr("Tutun")},
                                {"ACC", Value::chr("5")}})
                  .ok());
  table::Table* acc = ws->open("acc");
  ASSERT_TRUE(onCode(*excise, "ACCPOZ", "B2"));
  // The rate field is three characters of text, so "5" is stored with two blanks after it.
  EXPECT_EQ(ws->text(*acc, "ACC"), "5  ");
  // The item form shows the position's rate as a number.
  ASSERT_TRUE(ws->open("nomm"));
  Runtime::Frame f(rt(), "ITEM");
  entity::declareBuffer(rt(), *items);
  // The field is looked up by name, so the test does not depend on its place in the item form.
  for (const entity::FormField& field : items->fields)
    if (field.field == "ACZPOZ") {
      EXPECT_EQ(field.valid(rt(), Value::chr("B2  ")), "");
    }
  // The validator has copied the rate into the item's buffer, turning the text "5  " into the
  // number 5.
  EXPECT_EQ(rt().getVar("NOMM_ACZ").num(), 5);
  // A position used by an item may be deleted: the item keeps the code.
  ASSERT_TRUE(onCode(*items, "COD", "ZAH01"));
  ASSERT_TRUE(ws->edit(*items, {{"ACZPOZ", Value::chr("B2")}}).ok());
  ASSERT_TRUE(onCode(*excise, "ACCPOZ", "B2"));
  EXPECT_TRUE(ws->remove(*excise).ok());
  ASSERT_TRUE(onCode(*items, "COD", "ZAH01"));
  EXPECT_EQ(ws->text(*ws->open("nomm"), "ACZPOZ"), "B2  ");
  // The add refuses with the general message; the text for an existing excise is given by the
  // form's key validation.
  EXPECT_EQ(ws->add(*excise, {{"ACCPOZ", Value::chr("A1")}}).message,
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
}

TEST_F(Catalogues, TheGroupAndCustomsListsHeadTheirColumnsAsTheirOwn) {
  // The mark-up columns are optional, so the fields are added to the file before the table is
  // first opened; without them the headings below would be missing.
  restructure(d.file("GRM.DBF"), {{"ADCG", 'N', 5, 1}, {"ADCD", 'N', 5, 1}});
  auto captions = [this](const entity::EntityDef& def, const char* alias) {
    table::Table* t = ws->open(alias);
    std::vector<std::string> out;
    // The job is built as for printing, and only the first caption line of each column is kept.
    // Leading blanks stay, hence " Taxa" below.
    output::PrintJob job = entity::entityListJob(rt(), def, 1, *t);
    for (const output::Column& c : job.columns)
      out.push_back(c.caption.empty() ? "" : rtrimBlanks(c.caption[0]));
    return out;
  };
  std::vector<std::string> groups = captions(*groupsEntity(), "grm");
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Ad.com.ridicata"), groups.end())
      << ::testing::PrintToString(groups);
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Ad.com.amanunt"), groups.end());
  auto customs = customsEntity();
  std::vector<std::string> duty = captions(*customs, "vama");
  EXPECT_NE(std::find(duty.begin(), duty.end(), " Taxa"), duty.end());
  // Column 4 is the computed duty of the printed list; column 3, the browse's own, has no percent
  // sign.
  EXPECT_EQ(customs->columns[4].picture, "999.9 %");
}

}  // namespace
}  // namespace qv::reference
