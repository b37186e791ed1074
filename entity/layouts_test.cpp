// The layouts of the table screen over tables with and without
// supplementary fields: a layout of supplementary fields is offered only
// when the table has some, drops the layout's columns in its order until
// they fit beside them (headed by their centred names), and narrows its
// name column (left out under 8);
// a layout may ask for a field the table has or lacks.
#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "entity/record/def_builders.h"
#include "entity/screen_parts.h"

namespace qv::entity {
namespace {

using namespace coretest;

table::FieldDesc field(const char* name, char type, int width, int dec = 0) {
  return {name, type, width, dec};
}

// The item-like definition: code, name, group, unit, two prices; layout 1
// every column, layout 2 the supplementary fields after them.
EntityRef itemLike() {
  auto d = std::make_shared<EntityDef>();
  d->alias = "art";
  d->columns = {
      columnOf("      Cod      ", "COD"), columnOf("Denumire                      ", "DENUM"),
      columnOf("Grupa ", "GRUPA"),        columnOf("U.M", "UM"),
      columnOf("Pret liv-lei", "PVIN"),   columnOf("Pret van-lei", "PVINA")};
  Layout suppl{"2. Campuri suplimentare", {0, 1, 2, 3, 4, 5}, true, {5, 4, 3, 2}, 1};
  Layout second{"3. Al doilea nume", {0, 1}};
  second.needs = "DEN2";
  Layout single{"4. Un nume", {0, 1}};
  single.needs = "!DEN2";
  d->layouts = {{"1. Toate", {0, 1, 2, 3, 4, 5}}, suppl, second, single};
  return d;
}

std::vector<std::string> headings(const std::vector<BrowseColumn>& cols) {
  std::vector<std::string> out;
  for (const BrowseColumn& c : cols) out.push_back(c.heading);
  return out;
}

TEST(Layouts, SupplementaryFieldsTakeTheRoomOfTheLayoutsColumnsInItsOrder) {
  struct Case {
    const char* what;
    table::Structure extra;  // after NB_UPD
    std::vector<std::string> want;
  };
  const std::string name14 = "Denumire      ", name19 = "Denumire           ";
  const std::vector<Case> cases = {
      {"one narrow field: everything stays, the name narrows to 14",
       {field("CULOARE", 'C', 10)},
       {"      Cod      ", name14, "Grupa ", "U.M", "Pret liv-lei", "Pret van-lei", " Culoare  "}},
      {"two fields: both prices go, the name takes 19",
       {field("OBSERVATII", 'C', 20), field("CULOARE", 'C', 10)},
       {"      Cod      ", name19, "Grupa ", "U.M", "     Observatii     ", " Culoare  "}},
      {"three wide fields: all four go and the name is left out",
       {field("OBS1", 'C', 20), field("OBS2", 'C', 20), field("OBS3", 'C', 20)},
       {"      Cod      ", "        Obs1        ", "        Obs2        ", "        Obs3        "}},
  };
  for (const Case& c : cases) {
    TempDir d;
    table::Structure s = {field("COD", 'C', 15),     field("DENUM", 'C', 30),
                          field("GRUPA", 'C', 6),    field("UM", 'C', 3),
                          field("PVIN", 'N', 12, 2), field("PVINA", 'N', 12, 2),
                          field("NB_UPD", 'N', 3)};
    s.insert(s.end(), c.extra.begin(), c.extra.end());
    makeTable(d.file("ART.DBF"), s, {});
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), d.file("ART.DBF"), {}, nullptr, &t).ok());
    EntityRef def = itemLike();
    EXPECT_TRUE(layoutOffered(*def, *t, 2)) << c.what;
    EXPECT_EQ(headings(layoutColumns(*def, *t, 2, 80)), c.want) << c.what;
    EXPECT_FALSE(layoutOffered(*def, *t, 3)) << c.what;  // no DEN2
    EXPECT_TRUE(layoutOffered(*def, *t, 4)) << c.what;
  }
}

TEST(Layouts, ATableWithoutSupplementaryFieldsIsNotOfferedTheirLayout) {
  TempDir d;
  makeTable(d.file("ART.DBF"),
            {field("COD", 'C', 15), field("DENUM", 'C', 30), field("DEN2", 'C', 30),
             field("NB_UPD", 'N', 3)},
            {});
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), d.file("ART.DBF"), {}, nullptr, &t).ok());
  EntityRef def = itemLike();
  EXPECT_TRUE(layoutOffered(*def, *t, 1));
  EXPECT_FALSE(layoutOffered(*def, *t, 2));
  EXPECT_TRUE(layoutOffered(*def, *t, 3));
  EXPECT_FALSE(layoutOffered(*def, *t, 4));
}

}  // namespace
}  // namespace qv::entity
