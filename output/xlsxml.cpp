// Spreadsheet XML export: see xlsxml.h.
//
// Layer: output.
#include "output/xlsxml.h"

#include <algorithm>
#include <cmath>

#include "core/codepage.h"
#include "core/core_state.h"
#include "core/paths.h"
#include "platform/formula/runtime.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::output {

namespace {

// Exports table records as a workbook in spreadsheet XML. phase() is the step-by-step entry: "<"
// opens the file and writes its head, "-" adds a record, "[" and "]" bracket a group, "_" adds an
// empty row and ">" writes the tail; an empty phase does a whole table in one call, which is what
// exportTable() uses. Text gathers in buf_ and reaches the file through flush(). Row counters and
// a stack of open groups feed the subtotal formulas, and the row count in the head is filled in
// last. Steps return 0 or an error code, and a coded failure in phase() drops the whole export.
constexpr const char* kNl = "\n";
// Holds the place of the row count until close() overwrites it. It must stay seven characters
// long, the width close() pads the count to.
constexpr const char* kPlaceholder = "9999999";
// The tag is left open on purpose: users of it add further attributes or just the closing "/>".
constexpr const char* kFont =
    "<Font ss:FontName=\"Courier New\" x:CharSet=\"238\" x:Family=\"Modern\" ss:Color=\"#000000\"";

// CR LF counts as one break, a lone CR or LF as one each. The piece after the last break is kept
// too, so "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> lines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find_first_of("\r\n", start);
    out.emplace_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + (s.compare(at, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

std::string fixed2(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", d);
  return buf;
}

table::Table* selectedTable(Runtime& rt) {
  table::TableBinding* b = table::TableBinding::of(rt);
  return b ? b->areas().table() : nullptr;
}

// A memo text as spreadsheet lines: split at line ends and every 254
// characters, each right-trimmed.
std::vector<std::string> memoLines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& l : lines(text)) {
    // An empty line would give no piece in the loop below, so it is added here to keep its place.
    // A line of 600 characters gives pieces of 254, 254 and 92.
    if (l.empty()) {
      out.emplace_back();
      continue;
    }
    for (std::size_t at = 0; at < l.size(); at += 254)
      out.push_back(rtrimBlanks(l.substr(at, 254)));
  }
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

// A path the spreadsheet may be written to: any folder (the user chooses
// it), but the file's own name a plain one (no device, no control
// character, not "..", not over-long).
bool writablePath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return h_PathValid(path) &&
         isSafeFileName(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The worksheet's name: the file's name without its extension and blanks.
// Spreadsheet programs refuse a sheet name with any of []:*?/\ or longer
// than 31 characters: the file would not open.
std::string sheetName(const std::string& file) {
  // The extension goes first and the length limit is applied last: "Stock [1].xml" becomes
  // "Stock[1]" and then "Stock_1_".
  std::string sheet = h_FileName(file);
  std::size_t dot = sheet.find_last_of('.');
  if (dot != std::string::npos) sheet.resize(dot);
  sheet.erase(std::remove(sheet.begin(), sheet.end(), ' '), sheet.end());
  for (char& ch : sheet)
    if (std::string_view("[]:*?/\\").find(ch) != std::string_view::npos) ch = '_';
  if (sheet.size() > 31) sheet.resize(31);
  return sheet;
}

}  // namespace

// The code's range picks the wording: below 140 a bad argument or value, 140 to 199 a call out of
// order, 200 to 299 the file itself, 300 and up a failed write. A new code must be put in the
// matching range.
std::string xlsErrorText(int code, const std::string& fileName) {
  std::string s = "Cod:" + std::to_string(code);
  if (code < 140) return s + ".Erorare parametrii!";
  if (code < 200) return s + ".Erorare secventa de apel h_ExpXlsXml() !";
  if (code < 300) return s + ".Eroare fisier " + fileName + "!";
  return s + ".Eroare scriere in fisier " + fileName + "!";
}

XlsXmlExport::XlsXmlExport(Runtime& rt) : rt_(rt), env_(&runEnv(rt)) {}

// Text still in the buffer goes to the file, but the closing tags do not: only the ">" phase or an
// empty phase writes those.
XlsXmlExport::~XlsXmlExport() {
  flush();
}

std::string XlsXmlExport::errorText(int code) const {
  return xlsErrorText(code, fileName_);
}

// Ends an export, failed or finished, and returns the state to "nothing open". The flush must come
// before the file is released, as it needs file_. fileName_ is kept, so errorText() can still name
// the file.
void XlsXmlExport::abandon() {
  flush();
  file_.reset();
  last_.clear();
  titles_.clear();
  cols_.clear();
  groups_.clear();
  sums_.clear();
  grand_.assign(cols_.size(), 0);
  captionLines_ = frozen_ = totalRows_ = bodyRows_ = 0;
  rowCountPos_ = -1;
}

// Decides whether group and total rows exist at all: without a totalled column groupRow() writes
// nothing and close() adds no grand total.
bool XlsXmlExport::anyTotal() const {
  return std::any_of(cols_.begin(), cols_.end(),
                     [](const Col& c) { return c.numericTotal || !c.textTotal.empty(); });
}

std::string XlsXmlExport::text(std::string_view raw) const {
  // Control bytes other than the line feed have no place in XML text.
  std::string clean;
  for (char ch : raw) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u >= 32 || ch == '\n' || ch == '\t' || u == 21) clean += ch;
  }
  const CodePageTable* page = codePage(codePage_);
  static thread_local std::string pageName;
  static thread_local CharReplacements repl;
  // The replacement table is rebuilt only when the code page differs from the one last used on
  // this thread. With no table for the page, only the special characters are replaced.
  if (page && pageName != codePage_) {
    repl = htmlCodePage(*page);
    pageName = codePage_;
  }
  return cvHtml(clean, &htmlSpecials(), page ? &repl : nullptr);
}

// Writes at an explicit offset: written_ is where the next block goes, which leaves close() free
// to write elsewhere in the file. Having no file or nothing buffered counts as success.
bool XlsXmlExport::flush() {
  if (!file_ || buf_.empty()) return true;
  bool ok = file_->writeAt(written_, buf_.data(), buf_.size()).ok();
  written_ += buf_.size();
  buf_.clear();
  return ok;
}

int XlsXmlExport::writeText(std::string_view text) {
  if (!file_) return 300;
  buf_.append(text);
  // The condition reads (small enough or flushed) ? 0 : 300, so the disk is touched only once 64
  // KiB have gathered.
  return buf_.size() < 64 * 1024 || flush() ? 0 : 300;
}

int XlsXmlExport::writeLine(const std::string& line) {
  if (!file_) return 300;
  if (writeText(line) || writeText(kNl)) return 300;
  return 0;
}

// Returns true on success; otherwise it returns false and puts the message in error, if given. Bad
// arguments caught by the first test leave a running export as it was, while the later failures
// end it.
bool XlsXmlExport::phase(const Value& ph, const Value& titles, const Value& columns,
                         const Value& fileName, std::string* error, const Value& codePage,
                         int argCount) {
  static const std::string kPhases[] = {"<", "-", "[", "]", "_", ">", ""};
  if (error) error->clear();
  // After this the file is closed and the state cleared, so the caller has to begin again with "<"
  // or an empty phase.
  auto fail = [&](int code) {
    if (error) *error = errorText(code);
    abandon();
    return false;
  };
  if (argCount < 5 || !ph.isChar() ||
      std::find(std::begin(kPhases), std::end(kPhases), ph.str()) == std::end(kPhases)) {
    if (error) *error = "Erorare Parametrii!!! Cod Eroare:100";
    return false;
  }
  const std::string& p = ph.str();
  // Phase order.
  bool isOpen = file_ != nullptr;
  // last_ holds the previous phase. A record may follow "<", "[" or another record, but not "]":
  // after a group's end comes another group mark, an empty row or the close. "_" and ">" need only
  // an open file.
  bool allowed = false;
  if (p == "<" || p.empty())
    allowed = !isOpen;
  else if (p == "-")
    allowed = isOpen && (last_ == "<" || last_ == "[" || last_ == "-");
  else if (p == "[")
    allowed = isOpen && (last_ == "<" || last_ == "[" || last_ == "]");
  else if (p == "]")
    allowed = isOpen && (last_ == "[" || last_ == "-" || last_ == "]");
  else
    allowed = isOpen;
  if (!allowed) return fail(140);

  if (p == "<" || p.empty()) {
    if (!fileName.isChar() || trimBlanks(fileName.str()).empty()) return fail(101);
    std::string name = trimBlanks(fileName.str());
    if (!writablePath(name)) {
      if (error) *error = "Erorare Parametrii h_ExpXlsXml(): Nume fisier eronat !";
      abandon();
      return false;
    }
    // The folder must exist already; it is not created here.
    std::string parent = h_CutSl(h_Path(h_AbsPath(name)));
    FileInfo dir;
    if (!(env_->stat(parent, &dir).ok() && dir.isDir())) {
      if (error) *error = "Nu exista catalogul: " + parent;
      abandon();
      return false;
    }
    // Set before begin(), so that an error while opening or writing can name the file.
    fileName_ = name;
    int code = begin(titles, columns, name, codePage);
    if (code) return fail(code);
    last_ = "<";
    if (p == "<") return true;
    table::Table* t = selectedTable(rt_);
    // The whole table is walked from its top, so the record number is kept and put back before the
    // result is looked at, even when a row failed.
    std::uint32_t keep = t ? t->recNo() : 0;
    if (t) t->goTop();
    while (t && !t->eof()) {
      code = row();
      if (code) break;
      t->skip(1);
    }
    if (t) t->goTo(keep);
    if (code) return fail(code);
    last_ = "-";
    code = close();
    if (code) return fail(code);
    return true;
  }
  int code = 0;
  if (p == "-")
    code = row();
  else if (p == "[")
    code = groupRow(false);
  else if (p == "]")
    code = groupRow(true);
  else if (p == "_") {
    code = writeLine("<Row/>");
    // The empty row must be counted in both: totalRows_ goes into the file's head, and bodyRows_
    // is the base of the subtotal ranges.
    if (!code) ++totalRows_, ++bodyRows_;
  } else if (p == ">") {
    code = close();
    if (code) return fail(code);
    return true;
  }
  if (code) return fail(code);
  // An empty row leaves last_ alone, so it does not change which phases may come next.
  if (p != "_") last_ = p;
  return true;
}

// Takes an array of {text, alignment} pairs; it may be empty. Text of another type becomes an
// empty title, and an alignment other than "R" or "C" becomes 'L'. The letter later picks the
// Antet style, so it must be one that workbookHead() defines.
int XlsXmlExport::readTitles(const Value& titles) {
  if (!titles.isArray()) return 102;
  titles_.clear();
  for (const Value& t : titles.arrayRef()->items) {
    if (!t.isArray() || t.arrayRef()->items.size() < 2) return 103;
    Title tt;
    const Value& txt = t.arrayRef()->items[0];
    tt.text = txt.isText() ? txt.str() : "";
    const Value& al = t.arrayRef()->items[1];
    std::string a = al.isChar() ? upperTrimmed(al.str()) : "";
    tt.align = a == "R" || a == "C" ? a[0] : 'L';
    tt.lines = static_cast<int>(lines(tt.text).size());
    titles_.push_back(std::move(tt));
  }
  return 0;
}

// Nil or blank means "852"; apart from that only "852", "437" and "1250" are taken, and others
// give 113.
int XlsXmlExport::readCodePage(const Value& codePage) {
  if (codePage.isNil() || (codePage.isChar() && trimBlanks(codePage.str()).empty())) {
    codePage_ = "852";
  } else if (codePage.isChar() &&
             (trimBlanks(codePage.str()) == "852" || trimBlanks(codePage.str()) == "437" ||
              trimBlanks(codePage.str()) == "1250")) {
    codePage_ = trimBlanks(codePage.str());
  } else {
    return 113;
  }
  return 0;
}

// Reads one column definition by position: 0 caption lines, 1 kind, 2 source, 3 type, 4 length, 5
// decimals, 6 format, 7 wrap, 8 total. Positions past the end read as nil, so the later ones may
// be left out. Returns 0 or the code of the first bad item.
int XlsXmlExport::readColumn(const std::vector<Value>& s, table::Table* t, Col& c) {
  auto slot = [&](std::size_t i) -> const Value& {
    static const Value none;
    return i < s.size() ? s[i] : none;
  };
  if (!slot(0).isArray()) return 106;
  int longest = 0;
  std::string cap;
  for (const Value& l : slot(0).arrayRef()->items) {
    if (!l.isText()) continue;
    // The count is tested before it goes up, so the first line gets no line feed in front.
    if (c.captionLines++) cap += "\n";
    cap += l.str();
    longest = std::max(longest, static_cast<int>(l.str().size()));
  }
  c.caption = cap;
  std::string kind = slot(1).isChar() ? upperTrimmed(slot(1).str()) : "";
  if (kind != "F" && kind != "E" && kind != "V") return 107;
  c.kind = kind[0];
  c.source = slot(2);
  // Field and expression columns need text that names their source; a 'V' column takes a value of
  // any type as long as it is not empty.
  if (c.kind != 'V' && (!c.source.isChar() || trimBlanks(c.source.str()).empty())) return 108;
  if (c.kind == 'V' && c.source.empty()) return 108;
  if (c.kind == 'F') {
    std::string want = upperTrimmed(c.source.str());
    const table::FieldDesc* fd = nullptr;
    if (t)
      for (const table::FieldDesc& f : t->fields())
        if (upperTrimmed(f.name) == want) fd = &f;
    if (!fd) return 112;
    c.fieldPos = t->fieldPos(fd->name);
    c.type = fd->type;
    // A given length wins, then 50 for a memo, then the field's width, and the longest caption
    // line is the floor: width 5 under a 9-character caption gives 9. Decimals given as 0, or
    // above the length, fall back to the field's own.
    int len = slot(4).isNum() && slot(4).num() > 0 ? static_cast<int>(slot(4).num())
                                                   : (fd->type == 'M' ? 50 : fd->width);
    c.length = std::max(len, longest);
    const Value& d = slot(5);
    c.decimals =
        d.isNum() && d.num() > 0 && d.num() <= c.length ? static_cast<int>(d.num()) : fd->dec;
  } else {
    // Without a table field there is nothing to fall back on, so type, length and decimals must
    // all be given and valid.
    std::string ty = slot(3).isChar() ? upperTrimmed(slot(3).str()) : "";
    if (ty.size() != 1 || std::string("DCNLM").find(ty[0]) == std::string::npos) return 109;
    c.type = ty[0];
    if (!slot(4).isNum() || slot(4).num() <= 0) return 110;
    c.length = static_cast<int>(slot(4).num());
    if (!slot(5).isNum() || slot(5).num() > c.length || slot(5).num() < 0) return 111;
    c.decimals = static_cast<int>(slot(5).num());
  }
  if (slot(6).isChar() && !trimBlanks(slot(6).str()).empty()) {
    c.format = slot(6).str();
  } else if (c.type == 'D') {
    c.format = "Short Date";
  } else if (c.type == 'N') {
    c.format = "#,##0";
    // With 2 decimals the format becomes "#,##0.00".
    if (c.decimals > 0) c.format += "." + std::string(static_cast<std::size_t>(c.decimals), '0');
  } else {
    c.format = "@";
  }
  c.wrap = (slot(7).isLogical() && slot(7).logical()) || c.type == 'M';
  // A caption character counts 8 and a data character 6.5: a 6-character caption over data of
  // length 10 gives max(48, 65) = 65.
  c.width = std::max(8.0 * longest, 6.5 * c.length);
  // Position 8 has two uses: true asks for a sum, on numeric columns only, while text is a label
  // to show in the group and total rows.
  if (slot(8).isLogical() && slot(8).logical() && c.type == 'N') c.numericTotal = true;
  if (slot(8).isChar() && !trimBlanks(slot(8).str()).empty()) c.textTotal = slot(8).str();
  return 0;
}

// Expects begin() to have checked that columns is an array. captionLines_ only grows here and
// relies on abandon() having set it to 0 after the export before.
int XlsXmlExport::readColumns(const Value& columns) {
  table::Table* t = selectedTable(rt_);
  cols_.clear();
  frozen_ = 0;
  int index = 0;
  for (const Value& def : columns.arrayRef()->items) {
    ++index;
    if (!def.isArray() || def.arrayRef()->items.size() < 8) return 105;
    const std::vector<Value>& s = def.arrayRef()->items;
    Col c;
    if (int code = readColumn(s, t, c)) return code;
    // Counted from 1, and the first marked column wins; 0 means that no columns are frozen.
    if (s.size() > 9 && s[9].isLogical() && s[9].logical() && frozen_ == 0) frozen_ = index;
    captionLines_ = std::max(captionLines_, c.captionLines);
    cols_.push_back(std::move(c));
  }
  return 0;
}

void XlsXmlExport::padToTitles() {
  double widest = 0, sum = 0;
  for (const Title& tt : titles_)
    for (const std::string& l : lines(tt.text))
      widest = std::max(widest, 6.5 * static_cast<double>(l.size()));
  for (const Col& c : cols_) sum += c.width;
  // Titles are merged across all columns, so a table narrower than its longest title line gets an
  // empty filler column. A 40-character title needs 260; columns adding up to 200 get a filler of
  // 60. Its type 'C' matches its empty text, which row() checks.
  if (sum < widest) {
    Col f;
    f.kind = 'V';
    f.source = Value::chr("");
    f.type = 'C';
    f.length = 1;
    f.format = "@";
    f.width = widest - sum;
    cols_.push_back(std::move(f));
  }
}

// An existing file is removed first. The counters and sums start afresh here, and grand_ takes its
// size from cols_, so the columns, filler included, must be final by now.
int XlsXmlExport::openFile(const std::string& file) {
  if (env_->exists(file) && !env_->removeEntry(file).ok()) return 201;
  OpenOptions o;
  o.write = o.create = o.truncate = true;
  written_ = 0;
  buf_.clear();
  if (!env_->open(file, o, &file_).ok()) return 202;
  // Title rows and the one caption row count towards the file's total but not as body rows: two
  // titles with captions start at 3.
  totalRows_ = static_cast<int>(titles_.size()) + (captionLines_ > 0 ? 1 : 0);
  bodyRows_ = 0;
  groups_.clear();
  sums_.clear();
  grand_.assign(cols_.size(), 0);
  return 0;
}

std::vector<std::string> XlsXmlExport::workbookHead(const std::string& file) const {
  std::vector<std::string> out = {
      "<?xml version=\"1.0\"?>",
      "<?mso-application progid=\"Excel.Sheet\"?>",
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
      " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
      " xmlns:html=\"http://www.w3.org/TR/REC-html40\">",
      "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"/>",
      "<OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\"/>",
      "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"/>",
      "<Styles>",
      std::string("<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Horizontal=\"Center\" "
                  "ss:Vertical=\"Center\" ss:WrapText=\"0\"/>") +
          kFont + "/></Style>",
      std::string(
          "<Style ss:ID=\"captabel\"><Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\" "
          "ss:WrapText=\"1\"/>") +
          kFont + " ss:Bold=\"1\"/><Interior ss:Color=\"#9999FF\" ss:Pattern=\"Solid\"/></Style>",
      std::string(
          "<Style ss:ID=\"TotalS\"><Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\" "
          "ss:WrapText=\"0\"/>") +
          kFont + " ss:Bold=\"1\"/><NumberFormat ss:Format=\"@\"/></Style>",
  };
  if (!titles_.empty()) {
    for (const char* a : {"R", "L", "C"}) {
      std::string h = a[0] == 'R' ? "Right" : a[0] == 'L' ? "Left" : "Center";
      out.push_back(std::string("<Style ss:ID=\"Antet") + a + "\"><Alignment ss:Horizontal=\"" + h +
                    "\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>" + kFont +
                    " ss:Bold=\"1\"/><NumberFormat ss:Format=\"@\"/></Style>");
    }
  }
  // row() and groupRow() refer to these styles as "Column" plus the position from 1, so the
  // numbering must stay the same in all three places.
  for (std::size_t i = 0; i < cols_.size(); ++i) {
    const Col& c = cols_[i];
    std::string h = c.type == 'D' || c.type == 'N' ? "Right" : c.type == 'L' ? "Center" : "Left";
    out.push_back("<Style ss:ID=\"Column" + std::to_string(i + 1) +
                  "\"><Alignment ss:Horizontal=\"" + h + "\" ss:Vertical=\"Top\" ss:WrapText=\"" +
                  (c.wrap ? "1" : "0") + "\"/><NumberFormat ss:Format=\"" + text(c.format) +
                  "\"/></Style>");
  }
  out.push_back("</Styles>");
  out.push_back("<Worksheet ss:Name=\"" + text(sheetName(file)) + "\">");
  return out;
}

int XlsXmlExport::writeTableHead() {
  std::string table = "<Table ss:ExpandedColumnCount=\"" + std::to_string(cols_.size()) +
                      "\" ss:ExpandedRowCount=\"";
  if (writeText(table)) return 300;
  // The offset of the placeholder in the whole file, taken after the text before it and ahead of
  // the placeholder itself. Adding the buffered bytes makes it right whether or not writeText()
  // has just flushed.
  rowCountPos_ = static_cast<std::int64_t>(written_ + buf_.size());
  if (int code = writeLine(std::string(kPlaceholder) +
                           "\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultColumnWidth=\"50\" "
                           "ss:DefaultRowHeight=\"15\">"))
    return code;
  for (const Col& c : cols_)
    if (int code = writeLine("<Column ss:Width=\"" + fixed2(std::max(c.width, 10.0)) + "\"/>"))
      return code;
  for (const Title& tt : titles_) {
    std::string joined;
    std::vector<std::string> ls = lines(tt.text);
    // Rejoining the lines turns CR LF and lone CR into a single line feed.
    for (std::size_t i = 0; i < ls.size(); ++i) joined += (i ? "\n" : "") + ls[i];
    if (int code =
            writeLine("<Row ss:Height=\"" + std::to_string(std::max(15, 15 * tt.lines)) +
                      "\"><Cell ss:MergeAcross=\"" + std::to_string(cols_.size() - 1) +
                      "\" ss:StyleID=\"Antet" + std::string(1, tt.align) +
                      "\"><Data ss:Type=\"String\">" + text(joined) + "</Data></Cell></Row>"))
      return code;
  }
  if (captionLines_ > 0) {
    // Caption rows grow by 15 a line up to 75, which is five lines.
    std::string r = "<Row ss:Height=\"" + std::to_string(std::min(75, 15 * captionLines_)) + "\">";
    for (const Col& c : cols_)
      r += "<Cell ss:StyleID=\"captabel\"><Data ss:Type=\"String\">" + text(c.caption) +
           "</Data></Cell>";
    if (int code = writeLine(r + "</Row>")) return code;
  }
  return 0;
}

// The arguments are read and checked before openFile(), so a bad definition leaves an existing
// file of that name in place. padToTitles() needs both titles and columns, and must run before the
// file's head is written.
int XlsXmlExport::begin(const Value& titles, const Value& columns, const std::string& file,
                        const Value& codePage) {
  if (int code = readTitles(titles)) return code;
  if (!columns.isArray() || columns.arrayRef()->items.empty()) return 104;
  if (int code = readCodePage(codePage)) return code;
  if (int code = readColumns(columns)) return code;
  padToTitles();
  if (int code = openFile(file)) return code;
  for (const std::string& l : workbookHead(file))
    if (int code = writeLine(l)) return code;
  return writeTableHead();
}

// Writes the selected table's current record; the caller moves the record pointer. Cells are
// gathered first and written as one line, so a value of the wrong type returns 130 with no part of
// the row written.
int XlsXmlExport::row() {
  table::Table* t = selectedTable(rt_);
  std::string cells;
  int height = 1;
  for (std::size_t i = 0; i < cols_.size(); ++i) {
    const Col& c = cols_[i];
    Value v;
    if (c.kind == 'F') {
      v = t ? t->get(c.fieldPos) : Value();
    } else if (c.kind == 'E') {
      v = rt_.eval(c.source.str());
    } else {
      v = c.source;
    }
    char vt = v.typeLetter();
    // The value must have the column's declared type, except that a memo column takes any text and
    // a 'C' column also takes a memo.
    bool ok = vt == c.type || (c.type == 'M' && v.isText()) || (c.type == 'C' && vt == 'M');
    if (!ok) return 130;
    std::string style = "Column" + std::to_string(i + 1);
    std::string type, data;
    if (c.type == 'M') {
      std::vector<std::string> ls = memoLines(v.str());
      height = std::max(height, static_cast<int>(ls.size()));
      for (std::size_t k = 0; k < ls.size(); ++k) data += (k ? "\n" : "") + ls[k];
      type = "String";
    } else if (v.isText()) {
      data = trimBlanks(v.str());
      type = "String";
    } else if (v.isNum()) {
      // Rounding comes before adding, so totals agree with the figures shown: at 0 decimals 1.4
      // and 1.4 show as 1 and 1 and add up to 2, not 3.
      double d = roundDecimal(v.num(), c.decimals);
      data = trimBlanks(formatNumber(d, 30, c.decimals));
      type = "Number";
      if (c.numericTotal) {
        if (grand_.size() < cols_.size()) grand_.resize(cols_.size(), 0);
        grand_[i] += d;
        // The value goes into all open groups at once, so an inner group has nothing to pass on to
        // the outer one when it ends.
        for (std::vector<double>& g : sums_) g[i] += d;
      }
    } else if (v.isDate()) {
      // An empty date leaves data empty and so becomes a cell with a style but no value, as blank
      // text does.
      if (v.date().day != 0) {
        int y = 0, m = 0, dd = 0;
        v.date().toYmd(y, m, dd);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00.000", y % 10000, m, dd);
        data = buf;
      }
      type = "DateTime";
    } else if (v.isLogical()) {
      data = v.logical() ? "1" : "0";
      type = "Boolean";
    }
    if (data.empty()) {
      cells += "<Cell ss:StyleID=\"" + style + "\"/>";
    } else {
      cells += "<Cell ss:StyleID=\"" + style + "\"><Data ss:Type=\"" + type + "\">" + text(data) +
               "</Data></Cell>";
    }
  }
  int code = writeLine("<Row ss:Height=\"" + std::to_string(std::min(15 * height, 75)) + "\">" +
                       cells + "</Row>");
  if (code) return code;
  ++totalRows_;
  ++bodyRows_;
  return 0;
}

// Writes a group's opening or closing row. Opening pushes a row number and a set of zero sums;
// closing uses the top of both stacks and pops them, so groups nest. Closing with no group open
// gives 150.
int XlsXmlExport::groupRow(bool end) {
  if (!anyTotal()) return 0;
  if (end && groups_.empty()) return 150;
  // The distance from the closing row up to the group's opening row. If that opening row is body
  // row 1 and three records follow, bodyRows_ is 4 and k is 4: the closing row is row 5 and its
  // range covers rows 1 to 4. The opening row's cell in a summed column is empty and adds nothing.
  int k = end ? bodyRows_ + 1 - groups_.back() : 0;
  std::string r = "<Row ss:Height=\"15\">";
  for (std::size_t i = 0; i < cols_.size(); ++i) {
    const Col& c = cols_[i];
    std::string style = "Column" + std::to_string(i + 1);
    if (!c.textTotal.empty()) {
      std::string label = c.textTotal;
      // A label that evaluates to text as an expression is replaced by its result; otherwise it is
      // printed as written.
      if (rt_.typeOf(label) == "C") {
        Value v = rt_.eval(label);
        label = v.isText() ? v.str() : label;
      }
      r += "<Cell ss:StyleID=\"TotalS\"><Data ss:Type=\"String\">" + text(trimBlanks(label)) +
           "</Data></Cell>";
    } else if (end && c.numericTotal) {
      const double sum = sums_.empty() ? 0 : roundDecimal(sums_.back()[i], c.decimals);
      // SUBTOTAL skips other SUBTOTAL cells in its range, so inner groups are not counted twice in
      // an outer one. The number beside the formula is the sum kept by row().
      r += "<Cell ss:StyleID=\"" + style + "\" ss:Formula=\"=SUBTOTAL(9,R[-" + std::to_string(k) +
           "]C:R[-1]C)\"><Data ss:Type=\"Number\">" +
           trimBlanks(formatNumber(sum, 30, c.decimals)) + "</Data></Cell>";
    } else {
      r += "<Cell ss:StyleID=\"" + style + "\"/>";
    }
  }
  if (int code = writeLine(r + "</Row>")) return code;
  ++totalRows_;
  ++bodyRows_;
  if (end) {
    groups_.pop_back();
    if (!sums_.empty()) sums_.pop_back();
  } else {
    // Pushed after the counters went up, so it is the opening row's own number, which the distance
    // above depends on.
    groups_.push_back(bodyRows_);
    sums_.emplace_back(cols_.size(), 0);
  }
  return 0;
}

int XlsXmlExport::close() {
  if (anyTotal()) {
    // Totals cannot be closed over a group that is still open: each "[" needs its "]" first.
    if (!groups_.empty()) return 150;
    int before = bodyRows_;
    if (int code = writeLine("<Row/>")) return code;
    ++totalRows_;
    ++bodyRows_;
    // The grand total's range runs over every body row: groupRow() takes
    // k = body rows + 1 - the pushed row, so push the row that gives
    // k = the body rows before the empty row + 1.
    groups_.push_back(bodyRows_ - before);
    grand_.resize(cols_.size(), 0);
    // Puts the grand sums on top of the stack, where groupRow() looks for the sums of the group it
    // closes.
    sums_.push_back(grand_);
    if (int code = groupRow(true)) return code;
  }
  // Title and caption rows stay in view while the body scrolls. Frozen columns also split the
  // sheet vertically, which makes four panes instead of two.
  int split = static_cast<int>(titles_.size()) + (captionLines_ > 0 ? 1 : 0);
  std::vector<std::string> out = {
      "</Table>",
      "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">",
      "<Unsynced/>",
      "<Selected/>",
      "<FreezePanes/>",
      "<FrozenNoSplit/>",
      "<SplitHorizontal>" + std::to_string(split) + "</SplitHorizontal>",
      "<TopRowBottomPane>" + std::to_string(split) + "</TopRowBottomPane>"};
  if (frozen_) {
    out.push_back("<SplitVertical>" + std::to_string(frozen_) + "</SplitVertical>");
    out.push_back("<LeftColumnRightPane>" + std::to_string(frozen_) + "</LeftColumnRightPane>");
    out.push_back("<ActivePane>0</ActivePane>");
    out.push_back(
        "<Panes><Pane><Number>3</Number></Pane><Pane><Number>1</Number></Pane>"
        "<Pane><Number>2</Number></Pane><Pane><Number>0</Number></Pane></Panes>");
  } else {
    out.push_back("<ActivePane>2</ActivePane>");
    out.push_back("<Panes><Pane><Number>3</Number></Pane><Pane><Number>2</Number></Pane></Panes>");
  }
  out.push_back("</WorksheetOptions>");
  out.push_back("</Worksheet>");
  out.push_back("</Workbook>");
  for (const std::string& l : out)
    if (int code = writeLine(l)) return code;
  std::string count = std::to_string(totalRows_);
  // Blanks fill the count up to the placeholder's width: 42 becomes "42" and five blanks, so no
  // digit 9 is left behind and no following byte is touched.
  count.resize(7, ' ');
  // This must come before the count is written: the placeholder may still be in the buffer, and a
  // later flush would write it over the count.
  if (!flush()) return 300;
  bool counted =
      file_->writeAt(static_cast<std::uint64_t>(rowCountPos_), count.data(), count.size()).ok();
  file_.reset();
  if (!counted) return 203;
  abandon();
  return 0;
}

// Exports one table in a single call, by describing its fields as columns and running the empty
// phase. Faults in its own arguments give codes 1 to 8; later ones carry the messages of phase().
// The selected area and the table's record number are put back whether or not the export worked.
bool XlsXmlExport::exportTable(const Value& fileName, const Value& tableArg, const Value& fields,
                               std::string* error, const Value& codePage, int argCount) {
  if (error) error->clear();
  auto fail = [&](int code) {
    if (error) *error = "Cod:" + std::to_string(code) + ".Erorare parametrii!";
    return false;
  };
  if (argCount < 4) return fail(1);
  if (!fileName.isChar() || !writablePath(trimBlanks(fileName.str()))) return fail(2);
  if (!tableArg.isChar() && !tableArg.isNum() && !tableArg.isNil()) return fail(3);
  table::TableBinding* b = table::TableBinding::of(rt_);
  if (!b) return fail(4);
  table::WorkAreas& areas = b->areas();
  int keepArea = areas.current();
  int area = keepArea;
  // The table may be given by name or by area number from 1 to 255; nil or blank text means the
  // current area.
  if (tableArg.isChar() && !trimBlanks(tableArg.str()).empty()) {
    area = areas.areaOf(trimBlanks(tableArg.str()));
    if (area == 0) return fail(4);
  } else if (tableArg.isNum()) {
    area = static_cast<int>(tableArg.num());
    if (area < 1 || area > 255 || !areas.used(area)) return fail(4);
  }
  if (!areas.used(area)) return fail(4);
  if (!fields.isArray()) return fail(5);
  table::Table* t = areas.table(area);
  std::vector<std::string> names;
  for (const Value& f : fields.arrayRef()->items) {
    if (!f.isChar() || trimBlanks(f.str()).empty()) return fail(6);
    // Names are compared without regard to case, and the table's own spelling is kept, as it
    // becomes the caption. An empty list means all fields.
    std::string want = upperTrimmed(f.str());
    bool found = false;
    for (const table::FieldDesc& fd : t->fields())
      if (upperTrimmed(fd.name) == want) {
        names.push_back(fd.name);
        found = true;
      }
    if (!found) return fail(7);
  }
  if (names.empty())
    for (const table::FieldDesc& fd : t->fields()) names.push_back(fd.name);
  // Checked here as well as in readCodePage(), so that a bad page is reported as 8 before the area
  // is switched or the file touched.
  if (!codePage.isNil() &&
      !(codePage.isChar() &&
        (trimBlanks(codePage.str()).empty() || trimBlanks(codePage.str()) == "852" ||
         trimBlanks(codePage.str()) == "437" || trimBlanks(codePage.str()) == "1250")))
    return fail(8);
  std::vector<Value> cols;
  for (const std::string& n : names)
    cols.push_back(Value::array({Value::array({Value::chr(n)}), Value::chr("F"), Value::chr(n),
                                 Value(), Value(), Value(), Value(), Value()}));
  // phase() works on the selected table, so the area must be switched before the call.
  areas.select(area);
  std::uint32_t keep = t->recNo();
  bool ok = phase(Value::chr(""), Value::array(), Value::array(std::move(cols)), fileName, error,
                  codePage, 6);
  t->goTo(keep);
  areas.select(keepArea);
  return ok;
}

}  // namespace qv::output
