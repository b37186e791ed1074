// The list output dialog's rules: see listdialog.h.
//
// Layer: output.
#include "output/listdialog.h"

#include <algorithm>
#include <cmath>

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Turns printer and paper records and the user's choice into the settings of a print job. The path
// runs through applyDialog: the destination is resolved, the printer's sequences are decoded, then
// the paper's length sets page and feed, and its width sets density and margins. The other
// functions are calculations that share no state and can be called alone. afterList comes once the
// list is printed and needs the chosen destination to know which hook gets the file.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Any density other than 12, 17 or 20 yields the 10 cpi sequence. The reference points into `p`,
// which must outlive it.
const std::string& cpiSeq(const PrinterType& p, int cpi) {
  switch (cpi) {
    case 12:
      return p.s12cpi;
    case 17:
      return p.s17cpi;
    case 20:
      return p.s20cpi;
    default:
      return p.s10cpi;
  }
}

// A field holding nothing but blanks counts as a missing sequence.
bool empty(const std::string& s) {
  return trimBlanks(s).empty();
}

}  // namespace

std::string decodeSequence(std::string_view text) {
  std::string out;
  // Each step takes two digits and skips one separator, whatever that character is: "1B,70" is
  // read at 0 and 3. A lone last digit is dropped.
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    // Decoding ends at the first pair that is not hexadecimal and keeps the bytes before it, so
    // "1B,,70" gives the single byte 1B.
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Fractions of a character are cut off, and 17 stands for 16.67: a paper 80 wide holds 96, 133 or
// 160 characters at 12, 17 or 20 cpi.
int lineCapacity(int paperWidth, int cpi) {
  switch (cpi) {
    case 12:
      return static_cast<int>(std::floor(paperWidth * 12.0 / 10.0));
    case 17:
      return static_cast<int>(std::floor(paperWidth * 16.67 / 10.0));
    case 20:
      return static_cast<int>(std::floor(paperWidth * 20.0 / 10.0));
    default:
      return paperWidth;
  }
}

int paperLines(int paperLen, int lpi) {
  // The endless mark must pass unscaled: at 8 lpi it would become 13332 and feedPolicyFor would no
  // longer recognise it.
  if (paperLen == 9999) return 9999;
  return paperLen * lpi / 6;
}

// The order of the tests matters: an endless page gets line feeds even when the paper is endless
// too.
FeedPolicy feedPolicyFor(int pageLength, int lines) {
  if (pageLength == 9999) return FeedPolicy::lineFeeds(4);
  if (lines == 9999) return FeedPolicy::fill();
  // Fewer than two pages fit on the sheet: 60 lines on 72 leave 12. Refusing lengths of zero or
  // less also protects the division below.
  if (pageLength <= 0 || lines - pageLength < pageLength) return FeedPolicy::formFeed();
  // At least 2 here, so the item count stays positive. 24 lines on 72 give 3 pages: two fills,
  // then a form feed to leave the sheet.
  int perSheet = lines / pageLength;
  std::vector<Feed> items(static_cast<std::size_t>(perSheet - 1), Feed{Feed::Fill, 0});
  items.push_back({Feed::FormFeed, 0});
  return FeedPolicy::list(std::move(items));
}

// One density serves odd and even pages, so the wider pair decides: 70 with margins 10+0 and 4+4
// takes 80.
int printedWidth(const PrintJob& job) {
  return job.lineWidth + std::max(job.leftOdd + job.rightOdd, job.leftEven + job.rightEven);
}

bool chooseDensity(const PrinterType& prt, int paperWidth, int printedWidth, int* cpi,
                   std::string* error) {
  // Stays 0 when the printer has no sequence at all, and the message then reports 0.
  int last = 0;
  // From the widest characters to the densest, so the most readable density that fits wins. `cpi`
  // is written only on success.
  for (int c : {10, 12, 17, 20}) {
    if (empty(cpiSeq(prt, c))) continue;
    last = lineCapacity(paperWidth, c);
    if (last >= printedWidth) {
      *cpi = c;
      return true;
    }
  }
  // `last` is the capacity of the densest usable sequence, the best this printer can do on the
  // paper.
  if (error)
    *error = "Lat.pagina:" + std::to_string(printedWidth) +
             " > lat.hartie:" + std::to_string(last) + kWiderPaper;
  return false;
}

void balanceMargins(int capacity, int lineWidth, int* left, int* right) {
  int l = *left, r = *right;
  int slack = capacity - (lineWidth + l + r);
  // A zero margin would stay zero under the multiplication below, so each gets one column first,
  // the left before the right.
  if (slack >= 1 && l == 0) {
    l = 1;
    --slack;
  }
  if (slack >= 1 && r == 0) {
    r = 1;
    --slack;
  }
  if (l + r > 0 && slack > 0) {
    int ratio = static_cast<int>(std::lround(static_cast<double>(slack + l + r) / (l + r)));
    int newL = l * ratio;
    int ratio2 = static_cast<int>(std::lround(static_cast<double>(slack + newL + r) / (newL + r)));
    r = r * ratio2;
    l = newL;
  }
  // Rounding may miss the capacity. A surplus goes to the left margin; an excess comes off the
  // right one, or off the left when the right is too small. A line wider than the capacity can
  // push the left below zero, hence the clamp at the end.
  int diff = capacity - l - lineWidth - r;
  if (diff > 0) {
    l += diff;
  } else if (diff < 0) {
    if (r + diff >= 0)
      r += diff;
    else
      l += diff;
  }
  // Moves columns rightwards until the right margin is at least half the left or the left is down
  // to 14; the sum does not change.
  while (l > 14 && 2 * r < l) {
    --l;
    ++r;
  }
  *left = std::max(l, 0);
  *right = std::max(r, 0);
}

// Takes the densest printer and the widest paper separately, so they need not be used together.
// Width 136 at 16.67 gives 226; without printers or papers the result is 0.
int maxWidth(const std::vector<PrinterType>& printers, const std::vector<PaperType>& papers) {
  double density = 0;
  for (const PrinterType& p : printers) {
    if (!empty(p.s20cpi))
      density = std::max(density, 20.0);
    else if (!empty(p.s17cpi))
      density = std::max(density, 16.67);
    else if (!empty(p.s12cpi))
      density = std::max(density, 12.0);
    else
      density = std::max(density, 10.0);
  }
  int widest = 0;
  for (const PaperType& p : papers) widest = std::max(widest, p.width);
  return static_cast<int>(std::floor(widest * density / 10.0));
}

Destination validateDestination(std::string_view text, std::string_view listCode,
                                std::string_view station) {
  std::string t = trimBlanks(text);
  Destination d;
  // The user may type just the beginning of a name: "E" is enough for ECRAN. Blank text matches
  // nothing.
  auto starts = [&](std::string_view p) { return !t.empty() && p.starts_with(t); };
  if (t.rfind("TEXT", 0) == 0) {
    // The length is tested first so that t[4] exists. "TEXT3" at station "03" gives the code
    // "TEXT303 ".
    if (t.size() == 5 && t[4] >= '1' && t[4] <= '9') {
      d.kind = Destination::Text;
      d.flags = "D";
      d.code = padRight(t + std::string(station), 8);
    } else {
      // `kind` keeps its initial Invalid, which is what applyDialog tests.
      d.message = "Destinatie TEXT1,TEXT2,...,TEXT9 !";
    }
    return d;
  }
  if (starts("DISC")) {
    d.kind = Destination::Disc;
    d.flags = "D";
    d.code = padRight(std::string(listCode), 8);
  } else if (starts("IMPRIMANTA")) {
    d.kind = Destination::Printer;
    d.flags = "P";
    d.code = padRight(std::string(listCode), 8);
  } else if (starts("ECRAN")) {
    d.kind = Destination::Screen;
    d.flags = "D";
    d.code = padRight("ECRAN" + std::string(station), 8);
  } else {
    d.message = "Destinatie eronata !";
  }
  return d;
}

bool applyDialog(PrintJob& job, const DialogChoice& choice, const PrinterType* prt,
                 const PaperType* pap, std::string_view station, std::string* error) {
  Destination dest = validateDestination(choice.destination, trimBlanks(job.code), station);
  if (dest.kind == Destination::Invalid) {
    if (error) *error = dest.message;
    return false;
  }
  PrintJob j = job;  // applied only when everything fits
  int lpi = choice.lpi == 8 ? 8 : 6;
  if (prt) {
    j.printerType = prt->code;
    j.initSeq = decodeSequence(prt->sini);
    j.charTable = empty(prt->cvtbl) ? std::string() : decodeSequence(prt->cvtbl);
    for (int i = 0; i < 4; ++i) j.fontSeq[i] = decodeSequence(prt->sf[i]);
    j.font = std::clamp(choice.font, 1, 4);
    j.bold = {false, decodeSequence(prt->sbld1), decodeSequence(prt->sbld0)};
    j.italic = {false, decodeSequence(prt->sitl1), decodeSequence(prt->sitl0)};
    j.underline = {false, decodeSequence(prt->sund1), decodeSequence(prt->sund0)};
    // Falls back to the other line density when the printer lacks a sequence for the chosen one.
    // This must be settled before the paper's lines are counted below.
    if (lpi == 6 && empty(prt->s6lpi))
      lpi = 8;
    else if (lpi == 8 && empty(prt->s8lpi))
      lpi = 6;
    j.lpiSeq = decodeSequence(lpi == 8 ? prt->s8lpi : prt->s6lpi);
  }
  j.lpi = lpi;
  int width = printedWidth(j);
  if (pap) {
    j.paperType = pap->code;
    int lines = paperLines(pap->len, lpi);
    int pageLength = choice.pageLength > 0 ? choice.pageLength : lines;
    if (pageLength > lines) {
      if (error)
        *error = "Lg.pagina:" + formatNumber(pageLength, 4, 0) +
                 " > lg.hartie:" + formatNumber(lines, 4, 0);
      return false;
    }
    j.pageLength = pageLength;
    // A feed policy the job brought along is kept; only an empty one is derived from the paper.
    if (job.feed.empty()) j.feed = feedPolicyFor(pageLength, lines);
    // Without a printer the density stays 10 and the width is not checked.
    int cpi = 10;
    if (prt) {
      if (!chooseDensity(*prt, pap->width, width, &cpi, error)) return false;
      j.cpiSeq = decodeSequence(cpiSeq(*prt, cpi));
    }
    j.cpi = cpi;
    int capacity = lineCapacity(pap->width, cpi);
    balanceMargins(capacity, j.lineWidth, &j.leftOdd, &j.rightOdd);
    balanceMargins(capacity, j.lineWidth, &j.leftEven, &j.rightEven);
    // Double-sided paper needs mirrored margins: odd 20/10 gives even 10/20, unless the pairs
    // already lean outwards that way.
    if (pap->faceBack) {
      if (!(j.leftOdd >= j.rightOdd && j.leftEven <= j.rightEven)) {
        j.leftEven = j.rightOdd;
        j.rightEven = j.leftOdd;
      }
    } else {
      j.leftEven = j.leftOdd;
      j.rightEven = j.rightOdd;
    }
  } else if (choice.pageLength > 0) {
    j.pageLength = choice.pageLength;
  }
  j.flags = dest.flags;
  j.code = trimBlanks(dest.code);
  // Must follow the paper rules: page length and width check still come from the paper, while
  // sequences and margins are dropped from the text.
  if (dest.kind == Destination::Screen || dest.kind == Destination::Text) {
    j.printerType = std::string(10, ' ');
    j.initSeq.clear();
    for (std::string& s : j.fontSeq) s.clear();
    j.lpiSeq.clear();
    j.cpiSeq.clear();
    j.bold = j.italic = j.underline = Emphasis{};
    j.leftOdd = j.leftEven = j.rightOdd = j.rightEven = 0;
    // A plain count of line feeds, as for an endless page, survives; form feeds and lists become
    // fill.
    bool number = !j.feed.isList && !j.feed.empty() && j.feed.items.front().kind == Feed::Lines;
    if (!number) j.feed = FeedPolicy::fill();
  }
  j.firstPage = choice.firstPage;
  j.lastPage = choice.lastPage;
  if (job.summary && choice.summary) j.summary = choice.summary;
  job = std::move(j);
  return true;
}

void afterList(const PrintJob& job, const Destination& dest, const std::string& listDir,
               std::string_view station, const AfterListHooks& hooks) {
  if (dest.kind == Destination::Screen) {
    // The name must equal the code applyDialog gave the job, for example ECRAN03, since the engine
    // wrote the file under it.
    if (hooks.view)
      hooks.view(listDir + "ECRAN" + std::string(station) + ".LST", job.name, job.lineWidth + 2,
                 job.pageLength);
  } else if (dest.kind == Destination::Text) {
    if (hooks.runText) hooks.runText(listDir + trimBlanks(dest.code) + ".LST");
  }
}

}  // namespace qv::output
