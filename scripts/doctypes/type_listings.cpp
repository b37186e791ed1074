// The listings of the document types.
//
// Layer: scripts/doctypes. See type_listings.h.
#include "scripts/doctypes/type_listings.h"

#include <algorithm>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "scripts/doctypes/type_actions.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::doctypes {
namespace {

// Builds the two listings of document types and prints them. A record becomes a TypeText, its
// sections become a list of ListingParts, and runParts hands these to the list driver, whose body
// is printParts. Building the parts needs neither table nor printer. The print form is the one
// kind of part that changes the job's margins, and printParts puts them back before titled text
// goes on.
constexpr char kPostingsCode[] = "FORMULE DE CONTARE";
constexpr char kPostingsName[] = "Formule de contare";
constexpr int kPostingsWidth = 244;

// The physical lines of a section (CR LF or LF), without a last empty one.
std::vector<std::string> linesOf(const std::string& text) {
  // Trailing blanks are dropped so that padding alone cannot carry a line over to a further row.
  std::vector<std::string> out = physicalLines(text);
  for (std::string& l : out) l = rtrimBlanks(l);
  return out;
}

// A heading, a blank line and the section, when the section has text.
void addSection(std::vector<ListingPart>& parts, const char* heading, const std::string& text) {
  // A blank section adds no part at all. typeListing relies on this when it compares the number of
  // parts before and after a call.
  if (trimBlanks(text).empty()) return;
  ListingPart part;
  part.lines = {heading, ""};
  for (std::string& l : linesOf(text)) part.lines.push_back(std::move(l));
  // The closing empty line separates this section from the next one on the same page.
  part.lines.emplace_back();
  parts.push_back(std::move(part));
}

std::vector<std::string> pageFormatLines(const PageFormat& p) {
  // Pads the three positions of threePos to a column under the "Pg.impare Pg.pare" heading: 12 at
  // width 9 becomes seven blanks and "12". The width must be at least the length of the number's
  // text.
  auto col = [](int n, std::size_t width) {
    std::string s = threePos(n);
    return std::string(width - s.size(), ' ') + s;
  };
  // The indexes follow the order of PageFormat, not the order of printing: 4 and 5 are top and
  // bottom, 6 and 7 the left margins for odd and even pages, 8 and 9 the right ones.
  return {"FORMAT PAGINA:",
          "",
          "Pagina:  - lungime: " + threePos(p[0]) + "   - latime:  " + threePos(p[1]),
          "Text:    - lungime: " + threePos(p[2]) + "   - latime:  " + threePos(p[3]),
          std::string(23, ' ') + "              Pg.impare Pg.pare",
          "Margini: - sus:     " + threePos(p[4]) + "   - stinga:  " + col(p[6], 9) + col(p[7], 8),
          "         - jos:     " + threePos(p[5]) + "   - dreapta: " + col(p[8], 9) + col(p[9], 8),
          ""};
}

// Copies the fields of the record the table stands on, so the result stays usable after the table
// moves.
TypeText typeOfRecord(table::Table& t) {
  TypeText x;
  x.journal = t.get(t.fieldPos(col::NRJUR)).str();
  x.code = t.get(t.fieldPos(col::COD)).str();
  x.model = t.get(t.fieldPos(col::MODEL)).str();
  x.name = t.get(t.fieldPos(col::DENUM)).str();
  x.descr = t.get(t.fieldPos(col::DESCR)).str();
  // A type without a page section gives "", which is neither 33 nor 30 characters long, so the
  // default page is used.
  x.page = readPageFormat(sectionOf(x.descr, kPageDescr));
  return x;
}

// Prints one line at the next row, a new page first when the page is full;
// a line wider than `width` goes on over further lines.
void printLine(output::Printer& p, output::PrintJob& job, std::string line, int width,
               bool titles) {
  // The test stands at the end so that an empty line still takes up one row.
  do {
    (void)p.newPage(job, 1, titles, titles ? "CDP" : "");
    p.devPos(p.row() + 1, output::Printer::pageOffset(job));
    p.devOut(line.substr(0, static_cast<std::size_t>(width)));
    // Keeps what did not fit for the next row. With width 40, a line of 52 characters prints as 40
    // and then 12.
    line = static_cast<int>(line.size()) > width ? line.substr(static_cast<std::size_t>(width))
                                                 : std::string();
  } while (!line.empty());
}

bool runParts(Runtime& rt, output::JobSpec spec, int width, std::vector<ListingPart> parts,
              const PageFormat& formPage) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  output::PrintJob job = output::newPrint(std::move(spec));
  // Set on the finished job because printParts reads its wrapping width from there, and limits the
  // form's width by it.
  job.lineWidth = width;
  output::OutputHost host = output::hostFromRuntime(rt);
  // The body holds references to the parts and the page, both of which must outlive the call; they
  // belong to this function and its caller.
  return output::runList(*tk, host, job,
                         [&parts, &formPage](output::Printer& p, output::PrintJob& j) {
                           return printParts(p, j, parts, formPage);
                         })
      .printed;
}

}  // namespace

// Only the name is trimmed. Journal and code keep their padding, as in "JURNAL:MV    DOCUMENT:FAC
// /A - Factura fiscala".
std::string typeTitle(const TypeText& t) {
  return "JURNAL:" + t.journal + " DOCUMENT:" + t.code + "/" + t.model + " - " +
         rtrimBlanks(t.name);
}

std::vector<ListingPart> typeListing(const TypeText& t) {
  std::vector<ListingPart> parts;
  addSection(parts, "FORMULE DE INITIALIZARE:", sectionOf(t.descr, kInit));
  addSection(parts, "FORMULE DE VALIDARE:", sectionOf(t.descr, kValidation));
  addSection(parts, "TEXT LIBER:", sectionOf(t.descr, kFreeText));
  // A posting-only type has model " " and gets neither page format nor form; an empty model is
  // treated the same way.
  if (t.model != " " && !t.model.empty()) {
    parts.push_back({.newPage = true, .lines = pageFormatLines(t.page)});
    std::vector<std::string> form = linesOf(sectionOf(t.descr, kForm));
    if (!form.empty()) parts.push_back({.newPage = true, .form = true, .lines = std::move(form)});
    // Remembers where the next part would land. The page format part is already in the list, so
    // next - 1 is a valid index here.
    const std::size_t next = parts.size();
    addSection(parts, "FORMULE:", sectionOf(t.descr, kFields));
    // After the form the titled pages begin again.
    if (parts.size() > next && parts[next - 1].form) parts[next].newPage = true;
  }
  // Measured again, since FORMULE may have been added. If it was, the part before is not the form
  // and the posting formulas go on under it on the same page.
  const std::size_t next = parts.size();
  addSection(parts, "FORMULE DE CONTARE:", sectionOf(t.descr, kPosting));
  // The test next > 0 is needed here: a type with model " " and no other section reaches this line
  // with an empty list.
  if (parts.size() > next && next > 0 && parts[next - 1].form) parts[next].newPage = true;
  return parts;
}

std::vector<ListingPart> postingListing(const std::vector<TypeText>& types) {
  std::vector<ListingPart> parts;
  for (const TypeText& t : types) {
    const std::string text = sectionOf(t.descr, kPosting);
    if (trimBlanks(text).empty()) continue;
    ListingPart part;
    // The type's title takes the place of a section heading, since one listing holds many types.
    part.lines = {typeTitle(t), ""};
    for (std::string& l : linesOf(text)) part.lines.push_back(std::move(l));
    part.lines.emplace_back();
    parts.push_back(std::move(part));
  }
  return parts;
}

bool printParts(output::Printer& p, output::PrintJob& job, const std::vector<ListingPart>& parts,
                const PageFormat& formPage) {
  // The job belongs to the caller, so its margins are kept and put back on both ways out, finished
  // or abandoned.
  const int top = job.topMargin, bottom = job.bottomMargin;
  try {
    (void)p.newPage(job, 0, true);
    for (const ListingPart& part : parts) {
      if (part.form) {
        // The form on pages of its own: the type's margins, no titles.
        job.topMargin = formPage[4];
        // Top and bottom margins must be in place before the new page is started, as that page is
        // laid out for the form.
        job.bottomMargin = formPage[5];
        (void)p.newPage(job, 0, false, "");
        // The form's text width, limited by the job's and never below 1: a text width of 12 in a
        // job 40 wide gives 12.
        const int width = std::max(1, std::min(formPage[3], job.lineWidth));
        for (const std::string& line : part.lines) {
          (void)p.newPage(job, 1, false, "");
          p.devPos(p.row() + 1, output::Printer::pageOffset(job));
          // The rest of a longer line is cut off, not carried on as in printLine, so each form
          // line keeps to one row.
          p.devOut(line.substr(0, static_cast<std::size_t>(width)));
        }
        // Restored before the next part, which is titled text again; typeListing marks that part
        // to begin on a new page.
        job.topMargin = top;
        job.bottomMargin = bottom;
        continue;
      }
      if (part.newPage) (void)p.newPage(job, 0, true);
      for (const std::string& line : part.lines) printLine(p, job, line, job.lineWidth, true);
    }
  } catch (const output::PrintAbandoned&) {
    job.topMargin = top;
    job.bottomMargin = bottom;
    return false;
  }
  return true;
}

bool listType(Runtime& rt, const entity::EntityDef& def) {
  // Asked first, so a type of another application gets its beep before any operation or access
  // test begins.
  if (!actsHere(rt)) return false;
  entity::OperationScope op(rt, def, 'P');
  if (!x_AccesTest(rt, "P") || !entity::readBuffer(rt, def)) return false;
  table::Table* t = entity::entityTable(rt, def);
  if (!t) return false;
  // The record number is kept because the table may be moved while the list is printed.
  const std::uint32_t keep = t->recNo();
  TypeText type = typeOfRecord(*t);
  output::JobSpec spec;
  spec.code = "DCM" + rtrimBlanks(type.code);
  spec.name = rtrimBlanks(type.name);
  spec.header = {typeTitle(type)};
  spec.pageLength = type.page[0];
  spec.leftOdd = type.page[6];
  spec.leftEven = type.page[7];
  // Takes off the larger left margin so that lines fit on odd and even pages alike: margins of 12
  // and 14 leave 146 of 160 positions.
  const int width = 160 - std::max(type.page[6], type.page[7]);
  bool printed = runParts(rt, std::move(spec), width, typeListing(type), type.page);
  (void)t->goTo(keep);
  return printed;
}

bool listPostings(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  auto& areas = coreState(rt).areas;
  const int area = areas.areaOf("tdoc");
  // Area 0 means that tdoc is not open.
  if (!tk || !area) return false;
  Runtime::Frame frame(rt, "TDOC_LISTCONT");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  if (!x_AccesTest(rt, "P")) return false;
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  table::Table& t = *areas.table(area);
  const std::uint32_t keep = t.eof() ? 0 : t.recNo();
  // Starts at the browse's own record, which need not be the table's; without a browse the table's
  // current record serves. 0 means there is no record to go to.
  const std::uint32_t from = browse ? ui::browseInfo(*browse).record : keep;
  // All types are copied before printing starts, so the table can be put back on its record first
  // and the print never reads from it.
  std::vector<TypeText> types;
  {
    // The browse's order and filters, from its current row to the end.
    entity::AreaScope scope(rt, area);
    output::ListTableScope rows(rt, browse.get(), true);
    if (from) (void)t.goTo(from);
    for (; !t.eof(); (void)t.skip(1))
      if (!t.deleted()) types.push_back(typeOfRecord(t));
  }
  (void)t.goTo(keep);
  output::JobSpec spec;
  spec.code = kPostingsCode;
  spec.name = kPostingsName;
  spec.header = {kPostingsName};
  // The page is 244 wide: the line what the larger left margin leaves.
  const int width = kPostingsWidth - std::max(spec.leftOdd, spec.leftEven);
  // postingListing makes no form part, so the default page passed here does not affect the output.
  return runParts(rt, std::move(spec), width, postingListing(types), kDefaultPage);
}

}  // namespace qv::doctypes
