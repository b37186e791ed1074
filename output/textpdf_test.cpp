/*
 * Checks the PDF writer by searching the bytes it produces for page counts, strings, glyph names
 * and sizes, without a PDF reader. A shared helper follows the cross-reference table back to the
 * objects, so a wrong offset fails even where the text looks right. The last test goes through
 * files, with an environment that limits writing, to see what a failed write leaves behind.
 */
#include "output/textpdf.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/fault_env.h"
#include "platform/os/textfile.h"
#include "platform/table/test_util.h"

namespace qv::output {
namespace {

// Every offset of the cross-reference table points at its object.
void expectConsistent(const std::string& pdf, int objects) {
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  std::size_t sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  // Skips the 10 characters of "startxref" and its line end.
  std::size_t xref = std::stoul(pdf.substr(sx + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::size_t p = pdf.find('\n', pdf.find('\n', xref) + 1) + 1;  // past "0 n" and the free entry
  p = pdf.find('\n', p) + 1;
  // Entries are 20 bytes long, the first ten being the offset.
  for (int i = 1; i <= objects; ++i, p += 20) {
    std::size_t off = std::stoul(pdf.substr(p, 10));
    std::string head = std::to_string(i) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(off, head.size(), head), 0) << "object " << i;
  }
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(TextPdf, PagesFollowFormFeedsAndFullPages) {
  std::string text = "Linia 1\r\nLinia 2\r\n\fPagina 2\r\n\f";
  std::string pdf = textToPdf(text);
  // The closing form feed opens a third page, which stays empty and is dropped.
  EXPECT_NE(pdf.find("/Count 2 "), std::string::npos);
  // Three fixed objects plus a content stream and a page object for each page.
  expectConsistent(pdf, 3 + 2 * 2);
  PdfLayout l;
  l.linesPerPage = 2;
  pdf = textToPdf("a\nb\nc\nd\ne\n", l);
  EXPECT_NE(pdf.find("/Count 3 "), std::string::npos);
  expectConsistent(pdf, 3 + 3 * 2);
  pdf = textToPdf("");
  EXPECT_NE(pdf.find("/Count 1 "), std::string::npos);
}

TEST(TextPdf, LettersKeepGlyphsControlsAreDroppedSpecialsEscaped) {
  // "Braşov (ţara)" in code page 852 with a bold toggle, an escape sequence
  // and a box-drawing frame.
  std::string text =
      "\x1B\x45"
      "Bra\xADov (\xEE"
      "ara)\x0F\\\r\n\xDA\xC4\xBF\r\n";
  std::string pdf = textToPdf(text);
  // 0xAD is octal 255 and 0xEE is octal 356; the escape pair and the 0x0F toggle leave no trace.
  EXPECT_NE(pdf.find("(Bra\\255ov \\(\\356ara\\)\\\\) Tj"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("(+-+) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("173 /scedilla"), std::string::npos);
  EXPECT_NE(pdf.find("238 /tcommaaccent"), std::string::npos);
  EXPECT_EQ(pdf.find("\x1B"), std::string::npos);
}

TEST(TextPdf, WideListsTurnToLandscapeAndShrink) {
  std::string pdf = textToPdf(std::string(200, 'x') + "\n");
  // 200 columns exceed the limit of 80, so width and height are swapped.
  EXPECT_NE(pdf.find("/MediaBox [0 0 842 595]"), std::string::npos);
  // The first match is the content stream's font operator, since the stream is written before the
  // page object that also names /F1.
  std::size_t at = pdf.find("/F1 ");
  ASSERT_NE(at, std::string::npos);
  double size = std::stod(pdf.substr(at + 4, pdf.find(' ', at + 4) - at - 4));
  // The size is printed with two decimals, so 6.4167 reads as 6.42 and gives 770.4; the extra
  // point allows for that.
  EXPECT_LE(size * 0.6 * 200, 842 - 72 + 1);
}

TEST(TextPdf, AFullDiskKeepsThePdfThatWasThere) {
  table::testing::TempDir d;
  Env& env = Env::posix();
  std::string text = d.file("LISTA.LST"), pdf = d.file("LISTA.PDF");
  ASSERT_TRUE(writeWholeFile(env, text, std::string(3000, 'x')).ok());
  ASSERT_TRUE(writeWholeFile(env, pdf, "the earlier PDF").ok());
  FaultEnv full(env);
  full.plan.writeBudget = 100;
  std::string error;
  // Only this call uses the limited environment; set-up and checks go through the real one.
  EXPECT_FALSE(writeTextPdf(full, text, pdf, &error));
  EXPECT_EQ(error, "Eroare scriere fisier: " + pdf);
  std::string kept;
  ASSERT_TRUE(readWholeFile(env, pdf, &kept).ok());
  EXPECT_EQ(kept, "the earlier PDF");
  std::vector<std::string> names;
  ASSERT_TRUE(env.listDir(d.path, &names).ok());
  // Just the list and the earlier PDF.
  EXPECT_EQ(names.size(), 2u);  // no half-written file beside them
  // With room the PDF is replaced whole.
  EXPECT_TRUE(writeTextPdf(env, text, pdf, &error)) << error;
  ASSERT_TRUE(readWholeFile(env, pdf, &kept).ok());
  EXPECT_EQ(kept.rfind("%PDF-1.4\n", 0), 0u);
}

}  // namespace
}  // namespace qv::output
