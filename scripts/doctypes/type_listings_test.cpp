// The listings of the types: the parts of "Tip document" (sections in
// order, the page format, the form on its own pages) and of "Contare
// selectiv" (only types with posting formulas), and their print to a list
// file: titles on the titled pages, none over the form, the form cut to its
// text width, long lines carried on.
#include "scripts/doctypes/type_listings.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/submemo_port.h"
#include "platform/os/textfile.h"

namespace qv::doctypes {
namespace {

std::string listingContainer(std::initializer_list<std::pair<const char*, std::string>> parts) {
  std::string c;
  for (const auto& [name, text] : parts) EXPECT_TRUE(putSection(c, name, text));
  return c;
}

TypeText invoice() {
  TypeText t{.journal = "MV   ", .code = "FAC  ", .model = "A", .name = "Factura fiscala"};
  t.descr = listingContainer({{kInit, "# X:=1\r\n"},
                              {kValidation, "# X>0\r\n"},
                              {kForm, "#RIND\r\nFACTURA {NR   }\r\n"},
                              {kFields, "NR;;1;N5\r\n"},
                              {kPosting, "'MV';'FAC';'1';DATE();'x';'4111';'707';1\r\n"}});
  t.page = {20, 96, 10, 12, 2, 3, 12, 14, 6, 6, 1};
  return t;
}

TEST(TypeListing, SectionsPageFormatAndFormInOrder) {
  std::vector<ListingPart> parts = typeListing(invoice());
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0].lines[0], "FORMULE DE INITIALIZARE:");
  EXPECT_EQ(parts[0].lines[2], "# X:=1");
  EXPECT_EQ(parts[1].lines[0], "FORMULE DE VALIDARE:");
  EXPECT_TRUE(parts[2].newPage);
  std::vector<std::string> format(parts[2].lines.begin(), parts[2].lines.begin() + 7);
  EXPECT_EQ(format, (std::vector<std::string>{
                        "FORMAT PAGINA:", "", "Pagina:  - lungime:  20   - latime:   96",
                        "Text:    - lungime:  10   - latime:   12",
                        "                                     Pg.impare Pg.pare",
                        "Margini: - sus:       2   - stinga:         12      14",
                        "         - jos:       3   - dreapta:         6       6"}));
  EXPECT_TRUE(parts[3].form && parts[3].newPage);
  EXPECT_EQ(parts[3].lines[1], "FACTURA {NR   }");
  EXPECT_EQ(parts[4].lines[0], "FORMULE:");
  EXPECT_TRUE(parts[4].newPage);
  EXPECT_EQ(parts[5].lines[0], "FORMULE DE CONTARE:");
  EXPECT_EQ(typeTitle(invoice()), "JURNAL:MV    DOCUMENT:FAC  /A - Factura fiscala");

  // A posting-only type: its formulas alone, no page format.
  TypeText posting{.journal = "MI   ", .code = "CHIT ", .model = " "};
  posting.descr = listingContainer({{kPosting, "'MI';'CHIT';'1';DATE();'x';'5311';'411';1"}});
  parts = typeListing(posting);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].lines[0], "FORMULE DE CONTARE:");
}

TEST(PostingListing, OnlyTypesWithPostingFormulas) {
  TypeText empty{.journal = "MR   ", .code = "NIR  ", .model = "B", .name = "Fara"};
  std::vector<ListingPart> parts = postingListing({empty, invoice()});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].lines[0], "JURNAL:MV    DOCUMENT:FAC  /A - Factura fiscala");
  EXPECT_EQ(parts[0].lines[2], "'MV';'FAC';'1';DATE();'x';'4111';'707';1");
}

TEST(TypeListing, PrintsTitledPagesAndTheFormUntitled) {
  coretest::TempDir d;
  output::PrintContext c;
  c.listDir = d.path + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
  output::Printer p(c);
  TypeText t = invoice();
  t.descr = listingContainer({{kValidation, "# " + std::string(50, 'v') + "\r\n"},
                              {kForm, "#RIND\r\nFACTURA NR 12345678901234\r\n"}});
  output::JobSpec spec;
  spec.flags = "D";
  spec.code = "DCMFAC";
  spec.name = "Factura fiscala";
  spec.header = {typeTitle(t)};
  spec.pageLength = t.page[0];
  spec.leftOdd = spec.leftEven = 0;
  output::PrintJob job = output::newPrint(std::move(spec));
  job.lineWidth = 40;
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(printParts(p, job, typeListing(t), t.page));
  ASSERT_TRUE(p.end(job));
  std::string got;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/DCMFAC.LST", &got).ok());
  // The validation line carried on over two lines of the job's width.
  EXPECT_NE(got.find("# " + std::string(38, 'v') + "\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\r\n" + std::string(12, 'v') + "\r\n"), std::string::npos);
  // The form cut to the type's text width (12), on a page without titles.
  const std::size_t form = got.find("FACTURA NR 1");
  ASSERT_NE(form, std::string::npos);
  EXPECT_EQ(got.find("FACTURA NR 12"), std::string::npos);
  const std::size_t page = got.rfind('\f', form);
  ASSERT_NE(page, std::string::npos);
  EXPECT_EQ(got.substr(page, form - page).find("JURNAL:"), std::string::npos);
  EXPECT_NE(got.find("JURNAL:MV"), std::string::npos) << got;
}

}  // namespace
}  // namespace qv::doctypes
