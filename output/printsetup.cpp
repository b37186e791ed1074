// Printer set-up: see printsetup.h.
//
// Layer: output.
#include "output/printsetup.h"

#include <algorithm>
#include <cmath>

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "output/table_rows.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Calls f on every usable row (USED contains "U").
template <class F>
void eachUsable(table::Table& t, F f) {
  // f takes no argument: it reads the row the table stands on. The letter may be anywhere in the
  // text, so "U1", "U U1" and "U1U2" all count as usable.
  forEachRow(t, [&] {
    if (rowText(t, col::USED).find('U') != std::string::npos) f();
  });
}

bool hasSeq(const std::string& s) {
  return !trimBlanks(s).empty();
}

// The class "U0".."U9" a USED text equals exactly, or "".
std::string exactClass(const std::string& used) {
  // A usage of several classes gives "": "U U2" and "U1U2" are four characters long. firstOfClass
  // finds nothing for "", so no partner is picked for such a row.
  std::string u = trimBlanks(used);
  return u.size() == 2 && u[0] == 'U' && u[1] >= '0' && u[1] <= '9' ? u : std::string();
}

// The densest character density a printer offers, as a line capacity.
int densestCapacity(const PrinterType& p, int width) {
  // The first sequence present decides, so the densest must be tested first. A printer with none
  // of the three holds the paper width itself, 80 characters on a width of 80.
  if (hasSeq(p.s20cpi)) return lineCapacity(width, 20);
  if (hasSeq(p.s17cpi)) return lineCapacity(width, 17);
  if (hasSeq(p.s12cpi)) return lineCapacity(width, 12);
  return width;
}

}  // namespace

std::vector<PrinterType> readPrinterTypes(table::Table& t) {
  std::vector<PrinterType> out;
  eachUsable(t, [&] {
    PrinterType p;
    p.code = rowText(t, col::CODE);
    p.used = rowText(t, col::USED);
    p.sini = rowText(t, col::SINI);
    p.s10cpi = rowText(t, col::S10CPI);
    p.s12cpi = rowText(t, col::S12CPI);
    p.s17cpi = rowText(t, col::S17CPI);
    p.s20cpi = rowText(t, col::S20CPI);
    p.s6lpi = rowText(t, col::S6LPI);
    p.s8lpi = rowText(t, col::S8LPI);
    // Index 0 to 3 stands for SF1 to SF4 and NF1 to NF4, so font n of the dialog is found at n -
    // 1.
    for (int i = 0; i < 4; ++i) {
      p.sf[i] = rowText(t, ("SF" + std::to_string(i + 1)).c_str());
      p.nf[i] = rowText(t, ("NF" + std::to_string(i + 1)).c_str());
    }
    p.sbld1 = rowText(t, col::SBLD1);
    p.sbld0 = rowText(t, col::SBLD0);
    p.sitl1 = rowText(t, col::SITL1);
    p.sitl0 = rowText(t, col::SITL0);
    p.sund1 = rowText(t, col::SUND1);
    p.sund0 = rowText(t, col::SUND0);
    p.cvtbl = rowText(t, col::CVTBL);
    out.push_back(std::move(p));
  });
  return out;
}

std::vector<PaperType> readPaperTypes(table::Table& t) {
  std::vector<PaperType> out;
  eachUsable(t, [&] {
    PaperType p;
    p.code = rowText(t, col::CODE);
    p.used = rowText(t, col::USED);
    p.width = rowNumber(t, col::WIDTH, 80);
    p.len = rowNumber(t, col::LEN, 72);
    int fb = t.fieldPos(col::FACEBACK);
    // Position 0, no such field, must be ruled out before get uses it. It leaves faceBack false,
    // and so does a value that is not logical.
    p.faceBack = fb && t.get(fb).isLogical() && t.get(fb).logical();
    out.push_back(std::move(p));
  });
  return out;
}

namespace {

// The printer or paper type of a code (blanks ignored); none for a blank code.
template <class Type>
const Type* byCode(const std::vector<Type>& v, std::string_view code) {
  // The pointer returned leads into the caller's vector, so it is good only while that vector
  // lives unchanged. An unknown code gives null, like a blank one.
  std::string c = trimBlanks(code);
  if (c.empty()) return nullptr;
  for (const Type& t : v)
    if (trimBlanks(t.code) == c) return &t;
  return nullptr;
}

// The first printer or paper type whose usage holds the class cls.
template <class Type>
const Type* firstOfClass(const std::vector<Type>& v, const std::string& cls) {
  if (cls.empty()) return nullptr;
  // The class may be one of several in the usage, "U1" in "U U1" or "U1U2". The first match in
  // vector order wins, so the order of the records sets the preference.
  for (const Type& t : v)
    if (t.used.find(cls) != std::string::npos) return &t;
  return nullptr;
}

}  // namespace

const PrinterType* findPrinterType(const std::vector<PrinterType>& v, std::string_view code) {
  return byCode(v, code);
}

const PaperType* findPaperType(const std::vector<PaperType>& v, std::string_view code) {
  return byCode(v, code);
}

namespace {

// The line density the printer can set nearest to the one asked: 6 or 8
// lines per inch, the other when it has no sequence for the one asked.
int usableLpi(const PrinterType& prt, int lpi) {
  bool six = hasSeq(prt.s6lpi), eight = hasSeq(prt.s8lpi);
  if (lpi == 6 && !six) return 8;
  if (lpi == 8 && !eight) return 6;
  if (lpi != 6 && lpi != 8) return six ? 6 : 8;
  return lpi;
}

}  // namespace

int paperLinesFor(const PrinterType& prt, const PaperType& pap, int lpi) {
  return paperLines(pap.len, usableLpi(prt, lpi));
}

AutoChoice autoChoose(const PrintJob& job, const std::vector<PrinterType>& printers,
                      const std::vector<PaperType>& papers) {
  AutoChoice a;
  bool havePrt = !trimBlanks(job.printerType).empty(), havePap = !trimBlanks(job.paperType).empty();
  if (havePrt && havePap) {
    a.printer = findPrinterType(printers, job.printerType);
    a.paper = findPaperType(papers, job.paperType);
    return a;
  }
  if (havePrt) {
    a.printer = findPrinterType(printers, job.printerType);
    // The printer's usage must be exactly one class, while the paper's need only contain it:
    // printer "U1" takes the first paper marked "U1" or "U U1". For printer "U1U2" the paper stays
    // null.
    if (a.printer) a.paper = firstOfClass(papers, exactClass(a.printer->used));
    return a;
  }
  if (havePap) {
    a.paper = findPaperType(papers, job.paperType);
    if (a.paper) a.printer = firstOfClass(printers, exactClass(a.paper->used));
    return a;
  }
  // Class "U0" is tried only for a job with a page length. A class without a printer ends the
  // search, one without a paper is passed over, so the printers' classes must follow on without a
  // gap to be reached.
  for (int k = job.pageLength > 0 ? 0 : 1; k <= 9; ++k) {
    std::string cls = "U" + std::to_string(k);
    const PaperType* pap = firstOfClass(papers, cls);
    const PrinterType* prt = firstOfClass(printers, cls);
    if (!prt) break;
    if (!pap) continue;
    int lines = paperLinesFor(*prt, *pap, job.lpi);
    if (densestCapacity(*prt, pap->width) >= printedWidth(job) && lines >= job.pageLength) {
      a.printer = prt;
      a.paper = pap;
      a.lpi = usableLpi(*prt, job.lpi);
      a.bothAutomatic = true;
      return a;
    }
  }
  return a;
}

AutoChoice proposeChoice(const PrintJob& job, const std::vector<PrinterType>& printers,
                         const std::vector<PaperType>& papers) {
  AutoChoice a = autoChoose(job, printers, papers);
  // A job that names a printer or a paper keeps what autoChoose found, even nothing: an unknown
  // code is not replaced by a proposal.
  if (a.printer || a.paper || !trimBlanks(job.printerType).empty() ||
      !trimBlanks(job.paperType).empty())
    return a;
  AutoChoice first;
  first.proposed = a.proposed = true;
  // Unlike in autoChoose, a class without a printer is passed over here. The earliest complete
  // pair is kept in first for the case that no class holds the page; lpi stays unset, so the job's
  // own density stands.
  for (int k = 1; k <= 9; ++k) {
    const std::string cls = "U" + std::to_string(k);
    const PrinterType* prt = firstOfClass(printers, cls);
    const PaperType* pap = firstOfClass(papers, cls);
    if (!prt || !pap) continue;
    if (!first.printer) {
      first.printer = prt;
      first.paper = pap;
    }
    // A class whose printer and paper hold the page, as autoChoose measures.
    if (densestCapacity(*prt, pap->width) >= printedWidth(job) &&
        paperLinesFor(*prt, *pap, job.lpi) >= job.pageLength) {
      a.printer = prt;
      a.paper = pap;
      return a;
    }
  }
  return first.printer ? first : AutoChoice{};
}

PrinterSetup applyPrinterType(const PrinterType* prt, int font, int lpi,
                              const std::vector<SystemPrinter>& system,
                              std::string_view destination) {
  PrinterSetup s;
  s.lpi = lpi;
  if (!prt) {
    if (s.lpi != 6 && s.lpi != 8) s.lpi = 6;
    s.route = x_SplitSIni("", "");
    return s;
  }
  s.fontName = prt->nf[std::clamp(font, 1, 4) - 1];
  if (s.lpi == 6 && !hasSeq(prt->s6lpi))
    s.lpi = 8;
  else if (s.lpi == 8 && !hasSeq(prt->s8lpi))
    s.lpi = 6;
  s.route = x_SplitSIni("", prt->sini);
  std::string kind = trimBlanks(s.route.kind), name = trimBlanks(s.route.name);
  // The choice needs system printers to choose from and a fitting prefix: "DOS" only with a
  // printer named in it, a kind beginning with "WI" with or without one.
  s.canChooseSystem =
      !system.empty() && ((kind == "DOS" && s.route.named) || kind.rfind("WI", 0) == 0);
  std::string dest = upperTrimmed(destination);
  if (s.canChooseSystem) {
    // The screen and text destinations use no system printer, so the name stays empty. Only the
    // beginning is compared, which lets "TEXT1" match too.
    if (dest.rfind("ECRAN", 0) == 0 || dest.rfind("TEXT", 0) == 0) return s;
    if (!name.empty()) {
      // The name need only be a part of the system's name, in any case: "laserjet" finds "HP
      // LaserJet Birou". The first match is taken; without one systemPrinter stays empty.
      for (const SystemPrinter& p : system)
        if (upperAscii(p.name).find(upperAscii(name)) != std::string::npos) {
          s.systemPrinter = p.name;
          break;
        }
    } else {
      for (const SystemPrinter& p : system)
        if (p.isDefault) s.systemPrinter = p.name;
    }
  } else {
    // With no choice to offer, the name in the prefix is kept as it stands and is not looked up in
    // the list.
    s.systemPrinter = name;
  }
  return s;
}

PrinterType withSystemPrinter(const PrinterType& prt, const std::string& systemPrinter) {
  PrinterType p = prt;
  SeqRoute r = x_SplitSIni("", prt.sini);
  // A sequence without a routing prefix has no place for a printer name and is returned unchanged.
  if (trimBlanks(r.kind).empty()) return p;
  r.name = systemPrinter;
  r.name.resize(std::max<std::size_t>(r.name.size(), 50), ' ');
  // A "DOS" prefix that named no printer becomes a named one once the user has chosen; a blank
  // choice leaves the flag as it was split.
  if (!trimBlanks(systemPrinter).empty() && trimBlanks(r.kind) == "DOS") r.named = true;
  p.sini = x_MergeSIni("", r);
  return p;
}

}  // namespace qv::output
