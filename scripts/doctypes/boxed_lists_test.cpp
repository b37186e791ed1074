// The boxed lists of the type tables printed to a file over the demo
// database: the box's edges around the captions and every row, the rows in
// their columns, and the count after the box.
#include "scripts/doctypes/boxed_lists.h"

#include <gtest/gtest.h>

#include "core/textutil.h"
#include "output/list_testkit.h"
#include "scripts/doctypes/doctypes_testkit.h"

namespace qv::doctypes {
namespace {

using testing::DocTypes;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    // Without the page's left margin.
    std::string line = text.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(trimBlanks(line));
  }
  return out;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DocTypes, TheTypeListsAreBoxedAndCounted) {
  const std::string V = "\xB3";
  struct Case {
    const char* alias;
    output::JobSpec (*make)(table::Table&);
    std::vector<std::string> shown;  // whole lines of the list
    int digits;                      // of the count
  } cases[] = {
      {"tdoc",
       typeContentsJob,
       {V + "Jurn." + V + " Tip " + V + "Model" + V + "           Denumire           " + V,
        V + "MIC  " + V + "CHIT " + V + "  A  " + V + "Chitanta                      " + V,
        V + "MVR  " + V + "RETUR" + V + "  A  " + V + "Retur de la client            " + V},
       3},
      {"tjur",
       journalListJob,
       {V + "Jurn." + V + "           Denumire           " + V + "          Cont Banca         " +
        V + "    Cont   " + V + "   Moneda  " + V + "Aplicatii " + V + "Rezervat" + V},
       5},
  };
  for (Case& c : cases) {
    table::Table* t = ws->open(c.alias);
    ASSERT_NE(t, nullptr) << c.alias;
    ASSERT_TRUE(t->setOrder(1).ok());
    (void)t->goTop();
    long live = 0;
    for (; !t->eof(); (void)t->skip(1)) live += t->deleted() ? 0 : 1;
    (void)t->goTop();
    const std::string text = output::testing::printToFile(
        d.path, c.make(*t), Date::fromYmd(2026, 12, 18), [t] { return t->eof(); });
    const std::vector<std::string> lines = linesOf(text);
    for (const std::string& s : c.shown) EXPECT_TRUE(hasLine(lines, s)) << s << "\n" << text;
    // The top edge, the rule under the captions, the bottom edge under the
    // last row, then the count.
    const auto bottom = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("\xC0"); });
    ASSERT_NE(bottom, lines.end()) << text;
    EXPECT_TRUE(bottom[-1].starts_with(V)) << text;
    ASSERT_NE(bottom + 1, lines.end());
    std::string count = std::to_string(live);
    count.insert(0, static_cast<std::size_t>(c.digits) - count.size(), ' ');
    EXPECT_EQ(bottom[1], trimBlanks("TOTAL:" + count)) << text;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("\xDA");
    })) << text;
  }
}

}  // namespace
}  // namespace qv::doctypes
