/*
 * Checks the filter help twice: the page functions are asked directly for titles and lines, then
 * one page is opened on a headless terminal from a column's help handler. The screens painted
 * meanwhile are the evidence for the second half.
 */
#include "ui/browse/filterhelp.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

TEST(FilterHelp, EveryPageHasItsTitleAndRule) {
  EXPECT_EQ(filterHelpTitle(FilterHelp::Num), "SELECTARE NUMAR");
  EXPECT_EQ(filterHelpTitle(FilterHelp::Car), "SELECTARE DUPA MODEL");
  EXPECT_NE(filterHelpLines(FilterHelp::Car)[1].find("* - inlocuieste orice caracter"),
            std::string::npos);
  for (auto kind : {FilterHelp::Dot, FilterHelp::Car, FilterHelp::Date, FilterHelp::Num,
                    FilterHelp::EqNe, FilterHelp::Code, FilterHelp::Name})
    EXPECT_FALSE(filterHelpLines(kind).empty());

  TestKit k;
  std::string shown;
  // Rows are collected at each key wait, while the page is still up.
  k.tk.hooks().idle = [&](std::string_view) {
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  FColumn c = newFColumn(
      "Nume      ", [] { return Value::chr("Pix rosu"); }, "", "", hFname);
  // Queued beforehand, so the wait inside the handler ends.
  k.vb->push(term::Event{key::Esc});
  hHname(k.tk, c);
  EXPECT_NE(shown.find("SELECTARE NUME"), std::string::npos);
  EXPECT_NE(shown.find("oriunde in coloana"), std::string::npos);
}

}  // namespace
}  // namespace qv::ui
