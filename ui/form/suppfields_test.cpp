/*
 * Runs the supplementary-field functions on small tables made on disk: first the descriptors with
 * their labels and pictures, then the browse columns, then the form items. Each test makes its own
 * structure, takes the descriptors from csupl and hands them to the functions it checks. Where a
 * picture or a validation depends on the code dictionary, a lambda plays its part.
 */
#include "ui/form/suppfields.h"

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::fld;
using table::testing::TempDir;

// The file name is fixed, so a test that makes several tables gives each its own TempDir.
std::unique_ptr<table::Table> make(TempDir& d, const table::Structure& s) {
  std::string path = d.file("CLIE.DBF");
  EXPECT_TRUE(table::Table::create(Env::posix(), path, s).ok());
  std::unique_ptr<table::Table> t;
  EXPECT_TRUE(
      table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok());
  return t;
}

TEST(SuppFields, OnlyFieldsAfterTheCounterWithGroupLabels) {
  TempDir d;
  auto none = make(d, {fld("CODE", 'C', 6)});
  EXPECT_FALSE(csupl(*none).has_value());  // no NB_UPD: refused
  none->close();
  TempDir d2;
  auto bare = make(d2, {fld("CODE", 'C', 6), fld("NB_UPD", 'N', 3)});
  ASSERT_TRUE(csupl(*bare).has_value());
  EXPECT_TRUE(csupl(*bare)->empty());

  TempDir d3;
  // Eight fields follow the counter but six are described: L_ADRESA only opens the group of
  // L_STRADA and L_ORAS, and NOTE is a memo.
  auto t = make(d3, {fld("CODE", 'C', 6), fld("NB_UPD", 'N', 3), fld("L_ADRESA", 'L', 1),
                     fld("L_STRADA", 'C', 30), fld("L_ORAS", 'C', 20), fld("NOTE", 'M', 10),
                     fld("ZONA", 'C', 11), fld("PLAFON", 'N', 12, 2), fld("DATAC", 'D', 8),
                     fld("ACTIV", 'L', 1)});
  DictLookup dict = [](const std::string& n) -> std::optional<DictTerm> {
    if (n == "ZONA") return DictTerm{"ZONA", false, 3};
    return std::nullopt;
  };
  auto cs = *csupl(*t, 0, dict);
  ASSERT_EQ(cs.size(), 6u);
  EXPECT_EQ(cs[0].label, "Adresa  :Strada");
  EXPECT_EQ(cs[1].label, "         Oras");
  // Positions count the whole structure, including the group field L_ADRESA at 3.
  EXPECT_EQ(cs[1].position, 5);
  EXPECT_EQ(cs[2].name, "ZONA");  // the memo is skipped
  EXPECT_EQ(cs[2].picture, "@x XXX,XXX,XXX");
  EXPECT_EQ(cs[2].dictLength, 3);
  EXPECT_EQ(cs[3].picture, "999999999.99");
  EXPECT_EQ(cs[4].picture, "@D");
  EXPECT_EQ(cs[5].picture, "@L");
  EXPECT_EQ(cs[5].label, "Activ");
  // A long picture scrolls in a narrow form.
  EXPECT_EQ(csupl(*t, 40, dict)->at(0).picture, "@xS24 " + std::string(30, 'X'));

  EXPECT_EQ(csIndex(cs, "PLAFON"), 4);
  EXPECT_EQ(csIndex(cs, "plafon"), 0);
  EXPECT_TRUE(csWrite(cs, "L_ORAS", Value::chr("Cluj")));
  EXPECT_FALSE(csWrite(cs, "NIMIC", Value::chr("x")));
  EXPECT_EQ(csRead(cs, "L_ORAS").str(), "Cluj");
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(csWriteRecord(*t, cs));
  // A fresh list filled from the record shows that the value went through the table and not just
  // through cs.
  auto back = *csupl(*t);
  csReadRecord(*t, back);
  EXPECT_EQ(back[1].value.str().substr(0, 4), "Cluj");
}

TEST(SuppFields, ColumnsFitAndDropByPriority) {
  TempDir d;
  auto t = make(d, {fld("CODE", 'C', 6), fld("NB_UPD", 'N', 3), fld("OBSERVATII", 'C', 60),
                    fld("DATAC", 'D', 8), fld("ACTIV", 'L', 1), fld("ZONA", 'C', 4)});
  auto cs = *csupl(*t);
  ASSERT_TRUE(t->append().ok());
  // CODE and NB_UPD take positions 1 and 2, so the supplementary fields start at 3.
  t->put(3, Value::chr("Client vechi din zona de nord"));
  t->put(4, Value::date(Date::fromYmd(2024, 3, 9)));
  t->put(5, Value::logical(true));
  auto cols = csFCol(*t, cs, 79);
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[0].heading.size(), 20u);  // character fields: at most 20 wide
  EXPECT_EQ(cols[0].data().str(), "Client vechi din zon");
  EXPECT_EQ(cols[1].data().str(), "2024.03.09");
  EXPECT_EQ(cols[2].data().str(), "D");
  EXPECT_TRUE(cols[0].match(cols[0].data(), "VECHI"));  // anywhere, any case
  EXPECT_FALSE(cols[0].match(cols[0].data(), "NORD"));  // past the column width
  EXPECT_TRUE(cols[1].match(cols[1].data(), "2024.03"));
  // The first column takes 21 with its gap; the date column would bring the total to 32, past 30.
  EXPECT_EQ(csFCol(*t, cs, 30, 0).size(), 1u);  // stops when the width is used up

  std::vector<FColumn> picked;
  // Names are given as csHCol compares them, in lower case without blanks. The two columns take 6
  // and 5 with their gaps.
  csHCol(*t, cs, {"activ", "zona"}, picked, 79);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].heading.find("Activ") != std::string::npos, true);

  std::vector<int> prio{2, 1, 3, 0};
  csDCol(cols, prio, 30);  // 21+11+6+5 = 43 > 31: drop priority 1, then 2
  // Without priority 1 the width is 32, still over 31, so priority 2 goes too and 11 remains. The
  // numbers 3 and 0 stay paired with Activ and Zona.
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(prio, (std::vector<int>{3, 0}));
}

TEST(SuppFields, FormItemsAndCompress) {
  TempDir d;
  auto t = make(d, {fld("CODE", 'C', 6), fld("NB_UPD", 'N', 3), fld("ZONA", 'C', 4),
                    fld("PLAFON", 'N', 8, 2)});
  DictLookup dict = [](const std::string& n) -> std::optional<DictTerm> {
    // The code is as long as the field, so it is the upper-case rule alone that attaches the
    // validation.
    if (n == "ZONA") return DictTerm{"ZONA", true, 4};
    return std::nullopt;
  };
  auto cs = *csupl(*t, 60, dict);
  std::vector<FormItem> items;
  int asked = 0;
  CsDictHooks hooks;
  hooks.exists = [&](const CsField&, const Value& v) { return ++asked, v.str() == "NORD"; };
  // Each call adds a label and then its field, so ZONA's field is items[1] and PLAFON's items[3];
  // csSayA adds the fifth item.
  csGetA(1, 2, kGetUnfilled, kGetValid, items, cs, hooks);
  csGetA(2, 3, kGetUnfilled, std::nullopt, items, cs, hooks);
  csSayA(3, 5, items);
  ASSERT_EQ(items.size(), 5u);
  auto zona = std::get<GetRef>(items[1]);
  EXPECT_EQ(zona->col, 13);
  EXPECT_EQ(zona->cargo.status, kGetValid);  // the dictionary status
  ASSERT_TRUE(zona->postValidate);           // upper-case rule: validated
  zona->varPut(Value::chr("SUD "));
  EXPECT_FALSE(zona->postValidate(*zona, true));
  zona->varPut(Value::chr("NORD"));
  EXPECT_TRUE(zona->postValidate(*zona, true));
  EXPECT_EQ(cs[0].value.str(), "NORD");  // bound to the descriptor
  EXPECT_EQ(std::get<GetRef>(items[3])->cargo.status, kGetUnfilled);
  EXPECT_EQ(std::get<std::shared_ptr<SayItem>>(items[4])->text().str(), "Campuri neafisate:  3");

  // Index 3, counted from 1, is the label of PLAFON: the label, its field and the hidden-fields
  // line move up, which takes PLAFON from row 3 to row 2.
  std::vector<int> pending{3};
  EXPECT_TRUE(csCompress(items, pending));
  EXPECT_EQ(std::get<GetRef>(items[3])->row, 2);
  EXPECT_EQ(std::get<GetRef>(items[1])->row, 2);  // before the pending index: unmoved
  EXPECT_TRUE(pending.empty());
  EXPECT_FALSE(csCompress(items, pending));
}

}  // namespace
}  // namespace qv::ui
