// The external export of a definable file (see export_extern.h).
#include "definable/export_extern.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>

#include "core/company.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/paths.h"
#include "core/register_windows.h"
#include "core/shutdown.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/export_delimited.h"
#include "definable/export_xls.h"
#include "definable/field_codes.h"
#include "definable/fill.h"
#include "definable/list_print.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "output/xlsxml.h"
#include "platform/os/textfile.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// One text serves each refusal in targetOf: an unusable name, a device or folder at the target, or
// a path that belongs to a catalogued table.
constexpr const char* kBadName = "Parametrul nume fisier export eronat in OpExport() !";
constexpr const char* kBadList = "Parametrul cod lista cimpuri de export eronat in OpExport() !";

enum class Form { Txt, Dbf, Del, XlsXml, Xls, Bad };

// The argument must already be trimmed and in upper case, as x_Extern passes it. TXT and DBF must
// match whole, while the other forms match by prefix, so the rest of a "DEL..." text stays
// available to delimitedForm.
Form formOf(const std::string& f) {
  if (f == "TXT") return Form::Txt;
  if (f == "DBF") return Form::Dbf;
  if (f.compare(0, 3, "DEL") == 0) return Form::Del;
  // Tested before "XLS", which is a prefix of it; the other way round every XML export would be
  // taken for a workbook.
  if (f.compare(0, 6, "XLSXML") == 0) return Form::XlsXml;
  if (f.compare(0, 3, "XLS") == 0) return Form::Xls;
  return Form::Bad;
}

std::string extensionOf(Form form, const std::string& f) {
  if (form == Form::Del) return "TXT";
  if (form == Form::XlsXml) return "XML";
  if (form == Form::Xls) return "XLSX";
  // Reached for Txt and Dbf, which formOf matched whole, so the format text is itself the
  // extension. Callers refuse Bad earlier.
  return f;
}

// Gives a pointer into the registry itself, not a copy: catalogued recognises the outside entry by
// its address. Null when the entry is absent, removed, without a file, or names a folder (a
// trailing "/").
const CatalogueEntry* outsideEntry(Runtime& rt, const std::string& code) {
  const int slot = slotOf(rt, lowerAscii(code) + "x");
  const auto& reg = coreState(rt).registry;
  // Slots count from 1, so slot 1 is reg[0], and 0 or less means not found.
  if (slot <= 0 || slot > static_cast<int>(reg.size())) return nullptr;
  const CatalogueEntry& e = reg[static_cast<std::size_t>(slot - 1)];
  return e.removed || e.file.empty() || e.file.back() == '/' ? nullptr : &e;
}

// The files of every catalogued table but the outside file, resolved.
bool catalogued(Runtime& rt, const std::string& target, const CatalogueEntry& outside) {
  // Both sides are resolved and put in upper case, so two spellings of one path, or names that
  // differ only in case, still count as the same file.
  const std::string want = upperAscii(h_TruePath(target));
  for (const CatalogueEntry& e : coreState(rt).registry) {
    if (e.removed || &e == &outside || e.file.empty() || e.file.back() == '/') continue;
    const std::string base = upperAscii(h_TruePath(e.file));
    // The entry's file is a path without extension, so the data file and both kinds of memo file
    // are each tried on it.
    for (const char* ext : {".DBF", ".DBT", ".FPT"})
      if (want == base + ext) return true;
    // An index may be catalogued with or without its extension, so the name is compared as it
    // stands and with ".NTX" added.
    for (const std::string& x : e.indexes)
      if (!x.empty() &&
          (want == upperAscii(h_TruePath(x)) || want == upperAscii(h_TruePath(x)) + ".NTX"))
        return true;
  }
  return false;
}

// Whether a path climbs out of the folder it starts from: a ".." part.
bool climbs(const std::string& path) {
  // Compares whole parts between slashes: "a/../b" has the part ".." and climbs, while "a..b/c"
  // has only "a..b" and "c" and does not.
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    if (path.compare(from, slash == std::string::npos ? std::string::npos : slash - from, "..") ==
        0)
      return true;
    if (slash == std::string::npos) return false;
    from = slash + 1;
  }
}

// The target's path; "" after the message.
std::string targetOf(Runtime& rt, const CatalogueEntry& outside, const Value& name,
                     const std::string& ext) {
  std::string target;
  // Nil or a blank text takes the default name. A value of another type, such as a number, matches
  // neither branch, leaves target empty and is refused below.
  if (name.isNil() || (name.isText() && trimBlanks(name.str()).empty())) {
    target = outside.file + "." + ext;
  } else if (name.isText()) {
    // A name in the outside file's folder, or with a folder the user gives
    // (an absolute one as written, another below the outside file's
    // folder); never one that climbs out ("..") or whose own name is a
    // device's.
    std::string n = trimBlanks(name.str());
    const std::size_t slash = n.rfind('/');
    const std::string given = slash == std::string::npos ? n : n.substr(slash + 1);
    // Only the last part is tested as a file name, but the whole path is tested for climbing,
    // since ".." may stand in a folder part.
    const bool plain = isSafeFileName(given) && !climbs(n);
    if (h_FileExt(given).empty()) n += "." + ext;
    // Taken again because the extension may just have been added; the name that will really be
    // written is the one that must pass.
    const std::string own = slash == std::string::npos ? n : n.substr(slash + 1);
    // The folder and the name are joined without a separator, so outside.dir has to end in its own
    // "/".
    if (plain && isSafeFileName(own)) target = n[0] == '/' ? n : outside.dir + n;
  }
  // What stands there already must be a file: never a device, a pipe or a
  // folder.
  FileInfo there;
  // Clearing the target sends this case through the common refusal below. A failed stat or a
  // missing file leaves it alone, as a new file is the normal case.
  if (!target.empty() && runEnv(rt).stat(target, &there).ok() && there.kind != FileKind::Missing &&
      !there.isFile())
    target.clear();
  // The registry search comes last, so it runs only on a target that is not empty and has passed
  // the path checks.
  if (target.empty() || !h_PathValid(target) || h_FileName(target).empty() ||
      catalogued(rt, target, outside)) {
    showCoreMessage(rt, kBadName);
    return "";
  }
  return target;
}

// The list number: nil or 0 every field; a number or a two-character text.
bool listNumber(const Value& list, int* n) {
  *n = 0;
  if (list.isNil()) return true;
  // A fraction is cut off, so 5.7 means list 5; the result must lie in 0 to 99 to fit the two
  // digits of a list's key.
  if (list.isNum()) {
    *n = static_cast<int>(list.num());
    return *n >= 0 && *n <= 99;
  }
  if (!list.isText()) return false;
  const std::string t = trimBlanks(list.str());
  if (t.empty()) return true;
  // At most two characters, all of them digits: "5" and "05" both give 5, "-1" and "100" are
  // refused, and the conversion below cannot overflow.
  if (t.size() > 2 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  *n = std::atoi(t.c_str());
  return true;
}

// Pads to the two digits by which a list is looked up: 5 gives "05".
std::string two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// One exported field: its descriptor d, the part the delimited writer takes (c, with the 1-based
// table position) and its column name in the table.
struct Column {
  Value d;
  DelimitedColumn c;
  std::string column;  // "S" + code
};

// Collects the fields to export in descriptor order, which becomes the column order of every form.
// The result is empty when there are no descriptors.
std::vector<Column> columnsOf(Runtime& rt, table::Table& t, int list) {
  std::vector<Column> out;
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return out;
  for (const Value& d : *all) {
    const std::string name = rtrimBlanks(dtext(d, dName));
    // Leaves out fields that are not open, fields whose name starts with "<", and those without a
    // mark for this list. List 0 lets every open field through.
    if (!dslot(d, dOpen).logical() || (!name.empty() && name[0] == '<') || !inEList(d, list))
      continue;
    Column col;
    col.d = d;
    col.c.code = dtext(d, dCode);
    col.c.name = name;
    const std::string type = dtext(d, dType);
    // An empty type counts as character.
    col.c.type = type.empty() ? 'C' : type[0];
    col.c.width = dnum(d, dWidth);
    col.c.dec = dnum(d, dDec);
    col.column = cmps_Fld(col.c.code);
    col.c.pos = t.fieldPos(col.column);
    // A field that the table does not have (position 0) is dropped here, so the writers can use
    // pos - 1 as an index without testing it again.
    if (col.c.pos > 0) out.push_back(std::move(col));
  }
  return out;
}

// Walks the records of t passing the operation's field filter and the
// list's filter, from the top in the current order.
bool walk(Runtime& rt, table::Table& t, const std::string& listFilter,
          const std::function<bool()>& each) {
  // The filter is compiled once and run for each record. The callback sees t standing on the
  // accepted record; when it gives false the walk stops and gives false too.
  FormulaRef f;
  const std::string text =
      cmps_Expr(rt, listFilter, [](const std::string& c) { return cmps_Fld(c); });
  if (!trimBlanks(text).empty()) {
    f = rt.compile(text);
    // A filter that does not compile ends the export before any record is read, instead of letting
    // every record through.
    if (!f) {
      (void)rt.eval(text);  // the error of the formula, through the handler
      return false;
    }
  }
  for (Status s = t.goTop(); s.ok() && !t.eof(); s = t.skip(1)) {
    // Deleted records and those refused by the operation's filter go first, so the list's formula
    // runs only on the others.
    if (t.deleted() || !xop_Filter(rt, t, "")) continue;
    if (f) {
      const Value v = f->run(rt);
      // A result that is not a logical value counts as no match, so the record is skipped.
      if (!v.isLogical() || !v.logical()) continue;
    }
    if (!each()) return false;
  }
  return true;
}

// The content arrives complete in memory. When the write fails, whatever part of the file came
// into being is removed before the message.
bool writeOut(Runtime& rt, const std::string& target, const std::string& bytes) {
  if (writeWholeFile(runEnv(rt), target, bytes).ok()) return true;
  (void)runEnv(rt).remove(target);
  showCoreMessage(rt, "Eroare la scrierea fisierului " + target + " !");
  return false;
}

// Copies the raw bytes of each field from the record, so the columns keep their table widths:
// fields of 6 and 10 make lines of 16 characters plus the line end.
bool exportTxt(Runtime& rt, table::Table& t, const std::vector<Column>& cols,
               const std::string& filter, const std::string& target) {
  std::vector<const table::FieldDesc*> fields;
  for (const Column& c : cols) {
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(c.c.pos - 1)];
    // Memo fields are left out because the record holds only a reference to the memo file, not the
    // text.
    if (f.type != 'M') fields.push_back(&f);
  }
  if (fields.empty()) return true;
  std::string out;
  const bool ok = walk(rt, t, filter, [&] {
    const std::vector<char>& raw = t.rawRecord();
    for (const table::FieldDesc* f : fields)
      out.append(raw.data() + f->offset, static_cast<std::size_t>(f->width));
    out += "\r\n";
    return true;
  });
  // The DOS end-of-file character closes the text. It is added even after a failed walk, but then
  // nothing is written.
  out += '\x1A';
  return ok && writeOut(rt, target, out);
}

// Builds a new table from the definitions of the chosen fields and copies the values field by
// field. Column i of the new table is cols[i], so names, structure and values must keep the same
// order.
bool exportDbf(Runtime& rt, table::Table& t, const std::vector<Column>& cols,
               const std::string& filter, const std::string& target) {
  std::vector<std::string> names;
  for (const Column& c : cols) names.push_back(c.c.name);
  const std::vector<std::string> columns = dbfColumnNames(names);
  table::Structure s;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    // dbfColumnNames keeps an empty name in its place, so index i still points to the field to
    // report. This is tested before the table is created.
    if (columns[i].empty()) {
      showCoreMessage(rt, trimBlanks(cols[i].c.code) + " denumire cimp vid !");
      return false;
    }
    const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(cols[i].c.pos - 1)];
    s.push_back({columns[i], f.type, f.width, f.dec, 0});
  }
  if (s.empty()) return true;
  Env& env = runEnv(rt);
  std::unique_ptr<table::Table> man;
  if (!table::Table::create(env, target, s).ok() ||
      !table::Table::open(env, target, {.exclusive = true, .readOnly = false}, nullptr, &man)
           .ok()) {
    showCoreMessage(rt, "Fisier extern inaccesibil !");
    return false;
  }
  // Kept apart from ok: the walk also fails on a bad filter, which walk reports itself, and only a
  // failed write may show the write message.
  bool written = true;
  const bool ok = walk(rt, t, filter, [&] {
    written = man->append().ok();
    // The first value that cannot be put ends both this loop and, through the callback's result,
    // the walk.
    for (std::size_t i = 0; written && i < cols.size(); ++i)
      written = man->put(static_cast<int>(i) + 1, t.get(cols[i].c.pos)).ok();
    return written;
  });
  // The close stands first in the condition so that it runs even after a failed write; its own
  // failure counts as a failed write as well.
  written = man->close().ok() && written;
  if (!written) showCoreMessage(rt, "Eroare la scrierea fisierului " + target + " !");
  return ok && written;
}

// Gathers all lines in memory and writes them only after a complete walk, so a record that cannot
// be formatted leaves no partial file.
bool exportDel(Runtime& rt, table::Table& t, const std::vector<Column>& cols,
               const std::string& filter, const std::string& target, const DelimitedForm& form) {
  std::vector<DelimitedColumn> dc;
  for (const Column& c : cols) dc.push_back(c.c);
  std::string out, fault;
  // The values are read in the order of dc, since delimitedLine receives the two lists side by
  // side.
  const bool ok = walk(rt, t, filter, [&] {
    std::vector<Value> values;
    for (const Column& c : cols) values.push_back(t.get(c.c.pos));
    std::optional<std::string> line = delimitedLine(rt, form, dc, values, &fault);
    if (!line) return false;
    out += *line + "\r\n";
    return true;
  });
  // The text is empty when the walk stopped for another reason, such as a filter that does not
  // compile.
  if (!fault.empty()) h_End(rt, 1, fault);
  out += form.end;
  return ok && writeOut(rt, target, out);
}

// The list's name as its title (angle brackets around it dropped).
std::string listTitle(const Definition& def) {
  // A name such as "<Stoc>" becomes "Stoc"; a bracket on one side only stays.
  std::string title = trimBlanks(def.name);
  if (title.size() >= 2 && title.front() == '<' && title.back() == '>')
    title = title.substr(1, title.size() - 2);
  return title;
}

// Drives the writer in three phases that must come in this order: "<" opens with titles and
// columns, "-" adds the current record, ">" finishes the file. The date line and the period are
// read from the current record, so they are taken before the walk moves it.
bool exportXlsXml(Runtime& rt, table::Table& t, const std::vector<Column>& cols,
                  const Definition& def, const std::string& target) {
  // Titles: the header lines, the export's date line, the list's name, the period.
  std::vector<std::string> header = sal_BldAntet(rt, def.oper[0]);
  // Without header lines the company's data stands in. One blank last line is dropped, but never
  // the only line.
  if (header.empty()) header.push_back(trimBlanks(x_SocData(rt)));
  if (header.size() > 1 && trimBlanks(header.back()).empty()) header.pop_back();
  std::string joined;
  for (const std::string& h : header) joined += (joined.empty() ? "" : "\r\n") + h;
  const std::string title = listTitle(def);
  auto row = [](const std::string& text, const char* align) {
    return Value::array({Value::chr(text), Value::chr(align)});
  };
  const Value titles = Value::array(
      {row(joined, "L"), row(dExtExp(rt), "L"), row(title, "C"), row(sPerioada(rt), "C")});
  // Columns: the four list titles (lines empty in every column dropped).
  int lines = 0;
  // Ends as the highest title row that some column fills: titles in rows 1 and 3 give 3 caption
  // rows, with the blank second row kept.
  for (const Column& c : cols)
    for (int i = 0; i < 4; ++i)
      if (!trimBlanks(dtext(c.d, dListTitle1 + i)).empty()) lines = std::max(lines, i + 1);
  bool anyTotal = false;
  for (const Column& c : cols) {
    const std::string m = dtext(c.d, dListMarks);
    // List numbers count from 1 and marks from 0, so list 5 reads m[4]. Number 0 wraps to a huge
    // index, which the size test turns into no total.
    const std::size_t at = static_cast<std::size_t>(std::atoi(def.number.c_str()) - 1);
    if (at < m.size() && m[at] == 'T') anyTotal = true;
  }
  std::vector<Value> columns;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const Column& c = cols[k];
    std::vector<Value> caption;
    for (int i = 0; i < lines; ++i)
      caption.push_back(Value::chr(rtrimBlanks(dtext(c.d, dListTitle1 + i))));
    const std::string m = dtext(c.d, dListMarks);
    const std::size_t at = static_cast<std::size_t>(std::atoi(def.number.c_str()) - 1);
    // A total needs both the "T" mark for this list and a numeric field.
    const bool total = at < m.size() && m[at] == 'T' && c.c.type == 'N';
    Value totalSlot = Value::logical(total);
    // The first column carries the label of the total row, unless it is totalled itself and needs
    // the place for its sum.
    if (k == 0 && anyTotal && !total) totalSlot = Value::chr("TOTAL:");
    // The writer reads a column by slot, so the nil values hold places: caption first, "F" second,
    // the column name third and the total ninth of ten.
    columns.push_back(
        Value::array({Value::array(std::move(caption)), Value::chr("F"), Value::chr(c.column),
                      Value(), Value(), Value(), Value(), Value(), totalSlot, Value()}));
  }
  if (columns.empty()) return true;
  output::XlsXmlExport x(rt);
  x.setEnv(runEnv(rt));
  std::string error;
  const Value file = Value::chr(target);
  if (!x.phase(Value::chr("<"), titles, Value::array(std::move(columns)), file, &error, Value())) {
    showCoreMessage(rt, error);
    return false;
  }
  const bool ok = walk(rt, t, def.filt, [&] {
    return x.phase(Value::chr("-"), Value(), Value(), file, &error, Value());
  });
  // The closing phase runs only when the walk went through without an error. A filter failure
  // leaves error empty, so no second message is shown for it.
  if (!error.empty() || !ok || !x.phase(Value::chr(">"), Value(), Value(), file, &error, Value())) {
    if (!error.empty()) showCoreMessage(rt, error);
    return false;
  }
  return true;
}

// Hands the sheet the headings, the columns and then one row per accepted record; save comes only
// after a complete walk. The headings are read before the walk, while the table still stands on
// the user's record.
bool exportXls(Runtime& rt, table::Table& t, const std::vector<Column>& cols, const Definition& def,
               const std::string& target) {
  if (cols.empty()) return true;
  XlsHeadings h;
  h.heading = sal_BldAntet(rt, def.oper[0]);
  h.company = x_SocData(rt);
  h.stamp = dExtExp(rt);
  h.title = listTitle(def);
  h.period = sPerioada(rt);
  std::vector<XlsColumn> columns;
  for (const Column& c : cols) {
    XlsColumn x{{}, c.c.type, c.c.dec};
    for (int i = 0; i < 4; ++i) x.titles.push_back(dtext(c.d, dListTitle1 + i));
    columns.push_back(std::move(x));
  }
  XlsSheet sheet(h, std::move(columns));
  const bool ok = walk(rt, t, def.filt, [&] {
    std::vector<Value> values;
    for (const Column& c : cols) values.push_back(t.get(c.c.pos));
    sheet.row(values);
    return true;
  });
  if (!ok) return false;
  if (const Status st = sheet.save(target); !st.ok()) {
    // The message depends on how the workbook is made: a plain write error when no application is
    // used, otherwise a missing application or the detail of the OLE error.
    if (!sheet::Workbook::byApplication())
      showCoreMessage(rt, "Eroare la scrierea fisierului " + target + " !");
    else if (st.code() == StatusCode::NotFound)
      showCoreMessage(rt, "EXCEL nu este eccesibil, operatia de export nu poate fi executata !");
    else
      showCoreMessage(rt, "Op.export nu poate fi excutata ! Eroare OLE: " + st.detail());
    return false;
  }
  return true;
}

// Day, month and year in that order, padded with zeros to 2, 2 and 4 digits; an empty date gives
// an empty text.
std::string dayText(Date d) {
  if (d.empty()) return "";
  int y, m, day;
  d.toYmd(y, m, day);
  char b[48];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", day, m, y);
  return b;
}

// Reads a field of the current file at its current record. No table or no such field gives nil,
// which lets callers fall back on another source.
Value columnOf(Runtime& rt, const std::string& code) {
  table::Table* t = currentFileTable(rt);
  const int p = t ? t->fieldPos(cmps_Fld(code)) : 0;
  return p ? t->get(p) : Value();
}

}  // namespace

bool inEList(const Value& d, int n) {
  if (n == 0) return true;
  const std::string m = dtext(d, dListMarks);
  // Each list has one character in the marks, counted from 1, and any non-blank one means
  // membership. With "X T" the field is in lists 1 and 3, not in 2, and not in 4, which lies past
  // the end.
  return n <= static_cast<int>(m.size()) && m[static_cast<std::size_t>(n - 1)] != ' ';
}

std::vector<std::string> dbfColumnNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  std::set<std::string> taken;
  for (const std::string& raw : names) {
    std::string n = upperAscii(trimBlanks(raw));
    // The empty text holds the place, so the result has one entry for each name and callers can
    // pair them by index.
    if (n.empty()) {
      out.emplace_back();
      continue;
    }
    for (char& c : n)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
    // Done before the cut, so the added letter counts towards the ten characters: "1ABC" becomes
    // "C1ABC".
    if (!(n[0] >= 'A' && n[0] <= 'Z')) n = "C" + n;
    n.resize(std::min<std::size_t>(n.size(), 10));
    // The number replaces the end of a full name and is added to a short one. A repeated
    // "DENUMIREPR" gives "DENUMIREP2", then "DENUMIREP3". Each try starts from the previous one,
    // so a third "PRET" goes through "PRET2" and ends as "PRET23".
    for (int k = 2; taken.count(n); ++k) {
      const std::string tail = std::to_string(k);
      n = n.substr(0, std::min(n.size(), 10 - tail.size())) + tail;
    }
    taken.insert(n);
    out.push_back(n);
  }
  return out;
}

// Takes the line from two fields of the current record, the first a text or a date, and falls back
// on the clock when they give nothing.
std::string dExtExp(Runtime& rt) {
  const std::string code = currentCode(rt);
  std::string out;
  const Value v = columnOf(rt, code + "08E1");
  if (v.isText())
    out = rtrimBlanks(v.str());
  else if (v.isDate())
    out = dayText(v.date());
  const Value more = columnOf(rt, code + "08E2");
  // The second field only completes the first; alone it is ignored and the clock line is used.
  if (!out.empty() && more.isText() && !trimBlanks(more.str()).empty())
    out += " " + rtrimBlanks(more.str());
  if (!trimBlanks(out).empty()) return out;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The C library counts months from 0 and years from 1900, hence the two corrections below.
  char b[96];
  std::snprintf(b, sizeof b, "Exportat la: %02d/%02d/%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return b;
}

// A text in the record's own field wins over the variable; if neither holds a text the result is
// empty.
std::string sPerioada(Runtime& rt) {
  const Value v = columnOf(rt, currentCode(rt) + "01");
  if (v.isText() && !trimBlanks(v.str()).empty()) return rtrimBlanks(v.str());
  const Value p = rt.getVar("NUMEPERIOADA");
  return p.isText() ? rtrimBlanks(p.str()) : "";
}

// Settles format, target, list and delimited form first, and only then erases the old file and
// writes. A new check belongs before the removal, so that a refused call leaves the earlier export
// in place.
bool x_Extern(Runtime& rt, const std::string& formatArg, const Value& fileName, const Value& list) {
  const std::string code = currentCode(rt);
  table::Table* t = currentFileTable(rt);
  if (code.empty() || !t || !cmps_BldCmpList(rt)) return false;
  const CatalogueEntry* outside = outsideEntry(rt, code);
  if (!outside) {
    showCoreMessage(rt, "Fisierul extern " + lowerAscii(code) + "x este inaccesibil, " +
                            "nu poate fi generat ! ");
    return false;
  }
  const std::string format = upperAscii(trimBlanks(formatArg));
  const Form form = formOf(format);
  if (form == Form::Bad) {
    showCoreMessage(rt, formatArg + " - optiune incorecta/absenta in OpExport()");
    return false;
  }
  // Refused before the target is worked out. The product name in the message comes from the second
  // item of the application's identity array when there is one.
  if (form == Form::Xls && !windowsServicesOn(rt)) {
    const Value idnt = rt.getVar("H_APPLIDNT");
    const std::string product = idnt.isArray() && idnt.arrayRef()->items.size() >= 2
                                    ? trimBlanks(idnt.arrayRef()->items[1].str())
                                    : "qVELTO";
    showCoreMessage(rt, "Utilizati program " + product + " varianta Windows");
    return false;
  }
  const std::string target = targetOf(rt, *outside, fileName, extensionOf(form, format));
  // No message here, because targetOf has already shown its own.
  if (target.empty()) return false;
  int n = 0;
  if (!listNumber(list, &n)) {
    showCoreMessage(rt, kBadList);
    return false;
  }
  // Stays empty for list 0, which means every field and no list filter.
  std::optional<Definition> def;
  if (n > 0) {
    def = readDefinition(rt, "5", two(n));
    if (!def) {
      showCoreMessage(rt, "Lista " + two(n) + " referita din OpExport() nu este definita pentru " +
                              code + " !");
      return false;
    }
  }
  // Both spreadsheet forms take their titles and filter from the definition and dereference it
  // below, so list 0 is refused for them.
  if ((form == Form::XlsXml || form == Form::Xls) && !def) {
    showCoreMessage(rt, "Lista inexistenta: " + code + "5" + two(n));
    return false;
  }

  // The file's area, order and record come back at the end.
  table::WorkAreas& areas = coreState(rt).areas;
  entity::AreaScope here(rt, static_cast<int>(rt.getVar("X_FIL").num()));
  // Puts the record back on every return below. It is declared after the area scope and so
  // destroyed before it, while that scope is still in force. Record 0 stands for a table at its
  // end; that, or a number past the last record, goes to the top.
  struct Back {
    table::Table& t;
    std::uint32_t record;
    ~Back() {
      if (record && record <= t.lastRec())
        (void)t.goTo(record);
      else
        (void)t.goTop();
    }
  } back{*t, t->eof() ? 0u : t->recNo()};
  (void)areas;

  const std::vector<Column> cols = columnsOf(rt, *t, n);
  std::optional<DelimitedForm> del;
  // The form is built before the removal below, so a faulty section is found while the old file
  // still exists. The Del case dereferences del, so control must not go on from here without a
  // form.
  if (form == Form::Del) {
    std::vector<DelimitedColumn> dc;
    for (const Column& c : cols) dc.push_back(c.c);
    std::string fault;
    del = delimitedForm(rt, format, dc, &fault);
    if (!del) h_End(rt, 1, fault);
  }
  Env& env = runEnv(rt);
  if (env.exists(target) && !env.remove(target).ok()) return false;
  const std::string dir = h_Path(target);
  FileInfo fi;
  // An empty folder part needs no test; otherwise the folder must already exist, as none is
  // created here.
  if (!dir.empty() && !(env.stat(dir, &fi).ok() && fi.isDir())) {
    showCoreMessage(rt, "Nu exista catalogul: " + dir);
    return false;
  }
  const std::string filter = def ? def->filt : "";
  switch (form) {
    case Form::Txt:
      return exportTxt(rt, *t, cols, filter, target);
    case Form::Dbf:
      return exportDbf(rt, *t, cols, filter, target);
    case Form::Del:
      return exportDel(rt, *t, cols, filter, target, *del);
    case Form::XlsXml:
      return exportXlsXml(rt, *t, cols, *def, target);
    case Form::Xls:
      return exportXls(rt, *t, cols, *def, target);
    default:
      return false;
  }
}

}  // namespace qv::definable
