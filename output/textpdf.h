// A PDF file of a monospaced text: the PDF destination of the list output
// dialog on Linux, where no PDF printer is installed.
//
// Layer: output. Pure: bytes in, bytes out. The text is in code page 852 as
// the lists are written: Romanian letters keep their glyphs (a font encoding
// of their own), box-drawing characters become "+", "-", "|", printer control
// characters (emphasis toggles, escape sequences) are left out. A form feed
// starts a new page, and so does a full page.
//
// Guarantees: the result is a complete PDF 1.4 document (header, objects,
// cross-reference table with exact offsets, trailer), with at least one page.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/env.h"

namespace qv::output {

struct PdfLayout {
  double fontSize = 10;    // points; Courier is 0.6 em wide
  int linesPerPage = 0;    // 0: as many as fit the page height
  double pageWidth = 595;  // A4 portrait, points
  double pageHeight = 842;
  double margin = 36;  // half an inch
};

std::string textToPdf(std::string_view text, PdfLayout layout = {});
// Writes the PDF of a text file to `pdfPath`; false with a message.
bool writeTextPdf(Env& env, const std::string& textPath, const std::string& pdfPath,
                  std::string* error, PdfLayout layout = {});

}  // namespace qv::output
