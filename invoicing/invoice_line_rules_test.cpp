// The row operations' rules: frozen documents, the edit's gate, the rows a
// group delete takes.
#include "invoicing/invoice_line_rules.h"

#include <gtest/gtest.h>

namespace qv::invoicing {
namespace {

// Checks the rule functions on literal values, with no table or runtime behind them. The refusals
// and the group delete run through tables of cases whose label is printed on failure, while the
// edit gate is checked by single calls. The group cases build their rows with a small helper, so a
// case spells out only what makes its rows differ.
TEST(InvoiceLineRules, FinalAndProformaRowsAreFrozenForEveryone) {
  const struct {
    const char* state;
    char op;
    const char* refusal;
  } cases[] = {{"   ", 'A', ""},
               {"C  ", 'D', ""},
               {"V  ", 'A', "Factura/doc.iesire validat ! Adaugare interzisa"},
               {"P  ", 'D', "Factura/doc.iesire validat ! Stergere interzisa"},
               {"V  ", 'd', "Factura/doc.iesire validat ! Stergere interzisa"}};
  for (const auto& c : cases)
    EXPECT_EQ(rowChangeRefusal(c.state, c.op), c.refusal) << c.state << c.op;
}

TEST(InvoiceLineRules, EditOnlyForCentresAfterTheArchiveDate) {
  const Date archive = Date::fromYmd(2024, 2, 29);
  EXPECT_FALSE(mayEditRow("lS", Date::fromYmd(2024, 3, 5), archive)) << "no c, no 2: only a beep";
  EXPECT_TRUE(mayEditRow("lc", Date::fromYmd(2024, 3, 5), archive));
  // Flag "2" is enough without "c", and an empty archive date leaves the date unchecked.
  EXPECT_TRUE(mayEditRow("L2", Date::fromYmd(2024, 3, 5), Date{}));
  // The same day as the archive date is refused: the comparison is strict.
  EXPECT_FALSE(mayEditRow("lc", Date::fromYmd(2024, 2, 29), archive));
}

TEST(InvoiceLineRules, AGroupDeleteTakesOnlyTheRestOfItsAllocation) {
  // Type and document number are fixed, so these cases never exercise a change of document. The
  // default kind "MR" is not a shop, so the price matters only where "MA" is given.
  auto row = [](const char* item, const char* gest, double sale = 10, const char* kind = "MR") {
    return GroupRow{"FTVA ", "000100", item, gest, kind, sale};
  };
  const struct {
    const char* name;
    std::vector<GroupRow> rows;
    std::size_t current;
    std::vector<std::size_t> want;
  } cases[] = {
      {"the following rows of the item",
       {row("A", "01"), row("A", "01"), row("A", "01")},
       0,
       {0, 1, 2}},
      {"not the rows before", {row("A", "01"), row("A", "01"), row("A", "01")}, 1, {1, 2}},
      {"another item stops it", {row("A", "01"), row("B", "01"), row("A", "01")}, 0, {0}},
      {"another warehouse stops it", {row("A", "01"), row("A", "02")}, 0, {0}},
      {"a shop's other sale price stops it",
       {row("A", "01", 10, "MA"), row("A", "01", 10, "MA"), row("A", "01", 12, "MA")},
       0,
       {0, 1}},
      {"other kinds ignore the sale price", {row("A", "01", 10), row("A", "01", 12)}, 0, {0, 1}},
      {"past the end", {row("A", "01")}, 3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(groupDelete(c.rows, c.current), c.want) << c.name;
}

}  // namespace
}  // namespace qv::invoicing
