// A PDF file of a monospaced text: see textpdf.h.
//
// Layer: output.
#include "output/textpdf.h"

#include <algorithm>
#include <cstdio>

#include <sstream>
#include <vector>

#include "core/codepage_tables.h"
#include "platform/os/textfile.h"

namespace qv::output {

namespace {

// Glyph names of the standard Courier font for the letters of code page 852
// that Romanian and Hungarian texts use.
struct Glyph {
  // The Unicode code point, matched against the code page table's entry for a byte.
  std::uint32_t cp;
  const char* name;
};
constexpr Glyph kGlyphs[] = {
    {0x0102, "Abreve"},        {0x0103, "abreve"},      {0x00C2, "Acircumflex"},
    {0x00E2, "acircumflex"},   {0x00CE, "Icircumflex"}, {0x00EE, "icircumflex"},
    {0x015E, "Scedilla"},      {0x015F, "scedilla"},    {0x0162, "Tcommaaccent"},
    {0x0163, "tcommaaccent"},  {0x00C1, "Aacute"},      {0x00E1, "aacute"},
    {0x00C9, "Eacute"},        {0x00E9, "eacute"},      {0x00CD, "Iacute"},
    {0x00ED, "iacute"},        {0x00D3, "Oacute"},      {0x00F3, "oacute"},
    {0x00D6, "Odieresis"},     {0x00F6, "odieresis"},   {0x0150, "Ohungarumlaut"},
    {0x0151, "ohungarumlaut"}, {0x00DA, "Uacute"},      {0x00FA, "uacute"},
    {0x00DC, "Udieresis"},     {0x00FC, "udieresis"},   {0x0170, "Uhungarumlaut"},
    {0x0171, "uhungarumlaut"}, {0x00C4, "Adieresis"},   {0x00E4, "adieresis"},
};

// Null means the character has no glyph of its own here, and pdfChar falls back to a plain
// substitute.
const char* glyphOf(std::uint32_t cp) {
  for (const Glyph& g : kGlyphs)
    if (g.cp == cp) return g.name;
  return nullptr;
}

// One byte of the list as a byte of the PDF string ("" = left out).
std::string pdfChar(unsigned char b) {
  if (b >= 128) {
    std::uint32_t cp = kCp852.unicode[b - 128];
    if (glyphOf(cp)) {
      char buf[8];
      // The byte value is kept, as an octal escape: 173 becomes \255. The font's /Differences
      // array, built from the same glyph table, gives that code its letter.
      std::snprintf(buf, sizeof buf, "\\%03o", b);
      return buf;
    }
    if (cp >= 0x2500 && cp < 0x2580) {  // box drawing
      bool horiz = cp == 0x2500 || cp == 0x2550;
      bool vert = cp == 0x2502 || cp == 0x2551;
      return horiz ? "-" : vert ? "|" : "+";
    }
    char a = kCp852.ascii[b - 128];
    // A byte without a plain equivalent becomes a space rather than nothing, so the columns after
    // it stay aligned.
    return a && a != ' ' ? std::string(1, a) : std::string(" ");
  }
  // Parentheses delimit a PDF string and the backslash escapes, so all three need a backslash.
  if (b == '(' || b == ')' || b == '\\') return std::string("\\") + static_cast<char>(b);
  if (b < 32 || b == 127) return {};
  return std::string(1, static_cast<char>(b));
}

// Splits the text into pages of lines, taking out escape pairs and font choices; the other control
// bytes stay in the lines until pdfChar drops them.
std::vector<std::vector<std::string>> splitPages(std::string_view text, int perPage) {
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  bool esc = false;
  auto endLine = [&] {
    // A new page opens only when another line arrives, so a text that exactly fills a page adds no
    // empty one. With two lines a page, five lines give pages of 2, 2 and 1.
    if (perPage > 0 && static_cast<int>(pages.back().size()) >= perPage) pages.emplace_back();
    pages.back().push_back(line);
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (esc) {  // an escape sequence: the escape and the byte after it
      esc = false;
      continue;
    }
    if (c == 27) {
      esc = true;
    } else if (c == '\r') {
      // CR LF is one line end; a CR alone ends a line too.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endLine();
    } else if (c == '\n') {
      endLine();
    } else if (c == '\f') {
      // An unfinished line before the form feed belongs to the page being closed.
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else if (c == 21 && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '4') {
      ++i;  // a font choice
    } else {
      line += static_cast<char>(c);
    }
  }
  // The last line may lack a line end.
  if (!line.empty()) endLine();
  while (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace

// Objects 1 to 3 are the catalogue, the page tree and the font; each page then adds its content
// stream and its page object, so n pages make 3 + 2n objects. The references are written as fixed
// or computed numbers, so the order of the push_back calls must not change.
std::string textToPdf(std::string_view text, PdfLayout layout) {
  // The widest line decides the font size, so a wide list fits the page.
  std::size_t widest = 1;
  {
    std::size_t cur = 0;
    for (char c : text) {
      if (c == '\r' || c == '\n' || c == '\f') {
        widest = std::max(widest, cur);
        cur = 0;
      } else if (static_cast<unsigned char>(c) >= 32) {
        ++cur;
      }
    }
    widest = std::max(widest, cur);
  }
  // `layout` is a copy, so turning the page does not touch the caller's values.
  if (widest > 80 && layout.pageWidth < layout.pageHeight)  // wide lists: landscape
    std::swap(layout.pageWidth, layout.pageHeight);
  double usable = layout.pageWidth - 2 * layout.margin;
  // 200 columns on landscape A4 leave 842 - 72 = 770 points, and 770 / (0.6 * 200) gives about
  // 6.42. The floor of 4 points below wins over fitting, which starts above 320 columns.
  double size = std::min(layout.fontSize, usable / (0.6 * static_cast<double>(widest)));
  size = std::max(size, 4.0);
  double leading = size * 1.15;
  // At 10 points the leading is 11.5, so portrait A4 holds 770 / 11.5, cut to 66 lines; at least
  // one line is always allowed.
  int fit = std::max(1, static_cast<int>((layout.pageHeight - 2 * layout.margin) / leading));
  int perPage = layout.linesPerPage > 0 ? layout.linesPerPage : fit;
  if (perPage > fit) {  // a longer page shrinks the lines to fit it
    // For 80 lines a page the leading becomes 770 / 80 = 9.625 and the size at most 9.17.
    leading = (layout.pageHeight - 2 * layout.margin) / perPage;
    size = std::min(size, leading / 1.05);
  }
  auto pages = splitPages(text, perPage);

  std::vector<std::string> objs;  // object i + 1
  std::string diffs;
  for (int b = 128; b < 256; ++b)
    if (const char* g = glyphOf(kCp852.unicode[b - 128]))
      diffs += std::to_string(b) + " /" + g + " ";
  objs.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  // The place is reserved now because pages name object 2 as their parent, while its list of kids
  // is known only after the loop.
  objs.push_back("");  // the page tree, filled below
  objs.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Type /Encoding "
      "/BaseEncoding /WinAnsiEncoding /Differences [" +
      diffs + "] >> >>");
  std::string kids;
  char num[64];
  for (const auto& page : pages) {
    std::ostringstream content;
    std::snprintf(num, sizeof num, "%.2f", size);
    content << "BT /F1 " << num << " Tf ";
    std::snprintf(num, sizeof num, "%.2f", leading);
    content << num << " TL ";
    // The first baseline lies one font size below the top margin: 842 - 36 - 10 = 796.
    std::snprintf(num, sizeof num, "%.2f %.2f", layout.margin,
                  layout.pageHeight - layout.margin - size);
    content << num << " Td\n";
    for (const std::string& line : page) {
      // T* moves down by the TL leading even after an empty string, so blank lines keep their
      // height.
      content << "(";
      for (char c : line) content << pdfChar(static_cast<unsigned char>(c));
      content << ") Tj T*\n";
    }
    content << "ET\n";
    std::string body = content.str();
    objs.push_back("<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
                   "endstream");
    // Taken right after the push, the size is the stream's own object number: 4 for the first
    // page, whose page object is then 5.
    int contentObj = static_cast<int>(objs.size());
    std::snprintf(num, sizeof num, "%.0f %.0f", layout.pageWidth, layout.pageHeight);
    objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(num) +
                   "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                   std::to_string(contentObj) + " 0 R >>");
    kids += std::to_string(objs.size()) + " 0 R ";
  }
  objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  // The comment line of bytes above 127 marks the file as binary for programs that transfer it.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objs.size(); ++i) {
    // The offset must be taken before the object is appended, as it points at the object's number.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    // Each entry must be exactly 20 bytes, the blank before the line end included, because readers
    // find entries by multiplication.
    std::snprintf(num, sizeof num, "%010zu 00000 n \n", off);
    out += num;
  }
  out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// The text is read before anything is written, so a missing list leaves an existing PDF alone.
// `error` may be null.
bool writeTextPdf(Env& env, const std::string& textPath, const std::string& pdfPath,
                  std::string* error, PdfLayout layout) {
  std::string text;
  if (!readWholeFile(env, textPath, &text).ok()) {
    if (error) *error = "Fisier inexistent: " + textPath + " !";
    return false;
  }
  // Written beside and renamed over: a disk that cannot take the whole PDF
  // leaves the one that was there (or none) and no half-written file.
  if (!replaceFile(env, pdfPath, textToPdf(text, layout)).ok()) {
    if (error) *error = "Eroare scriere fisier: " + pdfPath;
    return false;
  }
  return true;
}

}  // namespace qv::output
