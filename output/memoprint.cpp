// Printing a free text through a print job: see memoprint.h.
//
// Layer: output.
#include "output/memoprint.h"

#include <algorithm>

#include "platform/os/textfile.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

std::string indentedToCentre(const std::string& s, int width) {
  int left = std::max(0, (width - static_cast<int>(s.size())) / 2);
  return std::string(static_cast<std::size_t>(left), ' ') + s;
}

}  // namespace

// Builds each row in line; flush trims the blanks at its right and stores it. Pieces cut for width
// are stored as they are, trailing blanks included.
std::vector<std::string> memoLines(std::string_view text, int tabSize, int width) {
  if (width <= 0 || width > 2048) width = 254;
  if (tabSize < 0) tabSize = 4;
  std::vector<std::string> out;
  std::string line;
  auto flush = [&] {
    out.push_back(rtrimBlanks(line, " \r"));
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A break byte and a line feed right after it count as one break, so "soft", 0x8D, line feed,
    // "line" gives two rows with no empty one between.
    if (c == '\r' || static_cast<unsigned char>(c) == 0x8D) {  // hard or soft break
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      flush();
      continue;
    }
    if (c == '\n') {
      flush();
      continue;
    }
    if (c == '\t') {
      // A tab fills up to the next multiple of tabSize: with 4, a row of 1 character gets 3 blanks
      // and a row of 4 gets 4. At 0 tabs vanish, and the test also keeps the remainder from
      // dividing by zero.
      int n = tabSize > 0 ? tabSize - static_cast<int>(line.size()) % tabSize : 0;
      line.append(static_cast<std::size_t>(n), ' ');
    } else {
      line += c;
    }
    // A row of exactly width characters stays whole, since the cut waits for one more: 25
    // characters at width 10 give 10, 10 and 5.
    while (static_cast<int>(line.size()) > width) {
      out.push_back(line.substr(0, static_cast<std::size_t>(width)));
      line.erase(0, static_cast<std::size_t>(width));
    }
  }
  if (!line.empty()) flush();
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Asks newPage for the bare page start and lays out the header, titles and footer itself. When
// newPage or a write throws PrintAbandoned, the result is true just when the job had reached its
// last page.
bool printMemo(Printer& p, PrintJob& job, std::string_view text, int tabSize, bool noPageNumber,
               int width) {
  std::vector<std::string> lines = memoLines(text, tabSize, width);
  int lineWidth = job.lineWidth > 0 ? job.lineWidth : 80;
  int pageLength = job.pageLength > 0 ? job.pageLength : 0;
  int usable = pageLength > 0 ? pageLength - job.bottomMargin : 0;
  std::size_t next = 0;
  bool singlePage = true;
  auto& ctx = p.context();
  try {
    // The body runs once even for an empty text, which therefore still gets a page with header and
    // titles.
    do {
      // The page start: eject, page number, null device before the range.
      p.newPage(job, 0, false, "");
      int left = Printer::pageOffset(job);
      std::string info =
          dtocFormat(job.date, ctx.dateFormat) + " Pag." + formatNumber(job.page, 3, 0);
      std::string head = job.name;
      int room = std::max(lineWidth - static_cast<int>(info.size()), 0);
      head = head.substr(0, std::min<std::size_t>(head.size(), static_cast<std::size_t>(room)));
      head.resize(static_cast<std::size_t>(room), ' ');
      p.devOut(head + info);
      // Starts at the second entry: the job's name stands where a report would print the first.
      for (std::size_t i = 1; i < job.header.size(); ++i) {
        p.devPos(p.row() + 1, left);
        p.devOut(job.header[i]);
      }
      for (const TextFn& t : job.titles) {
        if (!t) continue;
        auto s = t();
        if (!s) continue;
        p.devPos(p.row() + 1, left);
        p.devOut(indentedToCentre(*s, lineWidth));
      }
      while (next < lines.size()) {
        // Length 10 and margin 3 give usable 7: text stops at row 6, and row 7 is left for the
        // footer.
        if (usable > 0 && p.row() + 1 >= usable) break;
        if (ctx.escPressed && ctx.escPressed()) {
          p.devPos(p.row() + 2, left);
          p.devOut(kInterrupted);
          if (ctx.message) ctx.message(kInterrupted);
          return false;
        }
        p.devPos(p.row() + 1, left);
        p.devOut(lines[next++]);
      }
      // Once cleared this stays false, so the last page of a longer text has its number too.
      if (next < lines.size()) singlePage = false;
      if (!noPageNumber && pageLength > 0 && job.bottomMargin >= 3 && !singlePage) {
        std::string foot = "- " + std::to_string(job.page) + ". -";
        p.devPos(usable, left);
        p.devOut(indentedToCentre(foot, lineWidth));
      }
    } while (next < lines.size());
  } catch (const PrintAbandoned&) {
    // Passing the last page of the range ends the printing normally.
    return job.lastPage > 0 && job.page >= job.lastPage;
  }
  return true;
}

bool printTextFile(Printer& p, PrintJob& job, const std::string& file, std::string* error,
                   int tabSize, bool noPageNumber, int width) {
  std::string text;
  if (!readWholeFile(*p.context().env, file, &text).ok()) {
    if (error)
      *error = p.context().env->exists(file) ? "Eroare deschidere fisier: " + file
                                             : "Fisier inexistent: " + file + " !";
    return false;
  }
  return printMemo(p, job, text, tabSize, noPageNumber, width);
}

}  // namespace qv::output
