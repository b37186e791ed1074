// The receipt header's checks: amounts against their VAT, due dates, the
// warnings of a form left; one table of cases each, with the exact texts.
#include "stock/receipt_checks.h"

#include <gtest/gtest.h>

namespace qv::stock {
namespace {

Date d(int y, int m, int day) {
  return Date::fromYmd(y, m, day);
}

TEST(ReceiptHeaderChecks, AmountsAgainstTheirVat) {
  struct Case {
    double total, vat;
    std::string supplier, expenses;
  };
  const std::string low = "Total < T.V.A. !", lowExp = "Total cheltuieli < T.V.A. cheltuieli !";
  const std::vector<Case> cases = {
      {119, 19, "", ""},     {19, 19, "", ""},
      {10, 19, low, lowExp}, {-10, -19, low, lowExp},  // both negative: the same rule
      {-10, 19, "", lowExp},                           // opposite signs: only the expenses' rule
      {0, 19, "", lowExp},   {100, 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(totalBelowVat(c.total, c.vat), c.supplier) << c.total << " " << c.vat;
    EXPECT_EQ(expensesBelowVat(c.total, c.vat), c.expenses) << c.total << " " << c.vat;
  }
}

TEST(ReceiptHeaderChecks, DueDates) {
  const std::string customs = "Informatii vama incomplete. Nu poate avea o data de scadenta !";
  const std::string expenses =
      "Informatii cheltuieli incomplete. Nu poate avea o data de scadenta !";
  const std::string before = "Data scadenta < data document !";
  struct Case {
    DueCheck check;
    std::string want;
  };
  // Built by a function: braced DueChecks inside the table's initialiser
  // list make the optimiser warn about their strings.
  auto due = [](char part, const char* creditor, Date document, Date dueDate, bool valid = true) {
    DueCheck c;
    c.part = part;
    c.creditor = creditor;
    c.document = document;
    c.due = dueDate;
    c.valid = valid;
    return c;
  };
  const std::vector<Case> cases = {
      {due('F', "", d(2024, 3, 10), d(2024, 3, 10)), ""},
      {due('F', "", d(2024, 3, 10), d(2024, 3, 9)), before},
      {due('F', "", d(2024, 3, 10), Date{}), ""},
      {due('F', "", Date{}, Date{}, false), "Data eronata ! ESC - abandon"},
      {due('V', "0003", d(2024, 3, 10), d(2024, 4, 10)), ""},
      {due('V', "", d(2024, 3, 10), d(2024, 4, 10)), customs},
      {due('V', "0003", Date{}, d(2024, 4, 10)), customs},
      {due('V', "", Date{}, Date{}), ""},  // nothing typed: nothing to refuse
      {due('V', "0003", d(2024, 3, 10), d(2024, 3, 1)), before},
      {due('C', "0002", Date{}, d(2024, 4, 10)), expenses},
      {due('C', "0002", d(2024, 3, 10), Date{}, false), "Data eronata ! ESC - abandon"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(dueDateError(cases[i].check), cases[i].want) << "case " << i;
}

TEST(ReceiptHeaderChecks, WarningsWhenTheFormIsLeft) {
  struct Case {
    LeaveFacts facts;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {{d(2024, 3, 15), d(2024, 3, 1), Date{}, true}, {}},
      {{d(2024, 3, 15), Date{}, Date{}, true}, {"Data document necompletata!"}},
      {{d(2024, 3, 15), d(2024, 2, 28), d(2024, 1, 5), true},
       {"Luna receptiei (03.2024) # Luna document furnizor (02.2024)",
        "Luna receptiei (03.2024) # Luna document furnizor chelt. (01.2024)"}},
      // Without the expenses block its date is not looked at.
      {{d(2024, 3, 15), d(2024, 3, 2), d(2024, 1, 5), false}, {}},
      {{d(2024, 3, 15), d(2023, 3, 2), Date{}, false, true},
       {"Tip partener neinregistrat TVA si TVA # 0 !",
        "Luna receptiei (03.2024) # Luna document furnizor (03.2023)"}},
      // The letters not recommended come after the empty document date.
      {{d(2024, 3, 15),
        Date{},
        Date{},
        true,
        true,
        {"Tip document furnizor nerecomandat!", "Tip document vama nerecomandat!"}},
       {"Data document necompletata!", "Tip document furnizor nerecomandat!",
        "Tip document vama nerecomandat!", "Tip partener neinregistrat TVA si TVA # 0 !"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(leaveWarnings(cases[i].facts), cases[i].want) << "case " << i;
}

}  // namespace
}  // namespace qv::stock
