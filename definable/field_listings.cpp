// The field listings of the field editor (see field_listings.h).
#include "definable/field_listings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/access.h"
#include "core/columns/columns.h"
#include "definable/export_formula_pack.h"
#include "definable/export_operand_titles.h"
#include "definable/field_formula_texts.h"
#include "definable/registry.h"
#include "entity/entity_lists.h"
#include "entity/record/table_scope.h"
#include "output/box_columns.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The text comes back untrimmed, because exportFormulas compares whole fixed-width keys built from
// it. A missing column (position 0) or a value that is not text gives "", so callers can pad, cut
// and test the result without checking first.
std::string col(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isText() ? t.get(p).str() : "";
}

bool flag(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isLogical() && t.get(p).logical();
}
// The cast drops any fraction, and a missing column counts as 0.
int num(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? static_cast<int>(t.get(p).num()) : 0;
}
// Three is the least width, not a limit: 7 gives two blanks and "7", while 1000 keeps its four
// digits. The buffer holds any 32-bit int with its sign.
std::string width3(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}

std::string pluralOf(const Value& v) {
  return v.isText() ? trimBlanks(v.str()) : std::string();
}

// A field list's job, titled "Lista de cimpuri / " + the current file's
// plural + " / " + what it lists.
output::JobSpec fieldListSpec(Runtime& rt, const std::string& what) {
  const std::string title =
      "Lista de cimpuri / " + pluralOf(entrySlot(rt, currentIndex(rt), kPlural)) + " / " + what;
  output::JobSpec spec;
  spec.code = "CMPS";
  spec.name = title;
  spec.header = {title};
  return spec;
}

// A formula behind its label in lines of 50, the further ones behind 10 blanks.
void formulaLines(std::vector<std::string>& out, const std::string& label,
                  const std::string& text) {
  // Trailing blanks go first, so a blank-filled column makes no empty further lines. A text of 120
  // characters gives lines of 50, 50 and 20; an empty one still gives its label line. The 10
  // blanks match the labels passed in, which are 10 characters long.
  const std::string f = rtrimBlanks(text);
  out.push_back(label + f.substr(0, std::min<std::size_t>(50, f.size())));
  for (std::size_t at = 50; at < f.size(); at += 50)
    out.push_back(std::string(10, ' ') + f.substr(at, 50));
}

// The fields of the current file only (and, when given, those `more` admits).
std::function<void()> ownFields(Runtime& rt, table::Table* tp, std::function<bool()> more = {}) {
  // The file's code is read once, when the job is built, and kept by value, so the listing stays
  // with that file even if the current file changes while it runs.
  const std::string code = currentCode(rt);
  return [tp, code, more] {
    // A row that already qualifies is not left, so whoever wants the next one must skip first. The
    // end of the table is tested before any column is read, and `more` comes last because it may
    // search another table. A field belongs to the file when its code begins with the file's: C301
    // belongs to C3.
    while (!tp->eof() &&
           (tp->deleted() || col(*tp, col::COMP).compare(0, 2, code) != 0 || (more && !more())))
      (void)tp->skip(1);
  };
}

// The start does not skip, so the row the caller stands on is listed when it qualifies. Each later
// step moves one row on and then passes over deleted rows and rows of other files.
void walkWith(output::JobSpec& spec, table::Table* tp, const std::function<void()>& own) {
  spec.before = [own](output::PrintJob&) { own(); };
  spec.skip = [tp, own](output::PrintJob&) {
    (void)tp->skip(1);
    own();
  };
}

// A column of several caption lines over one value of several lines.
output::Column linesColumn(std::vector<std::string> caption, output::ValueFn value) {
  output::Column c =
      output::newColumnLines(std::move(caption), {std::move(value)}, {}, std::string(" "));
  // The single function returns the whole cell as one text with its own line breaks (see joined),
  // not one item of a list.
  c.valuesIsList = false;
  return c;
}

// Lines joined as a cell of several lines.
std::string joined(const std::vector<std::string>& lines) {
  // The break goes before every line but the first, so a cell has no empty line at its end and no
  // lines give "".
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

}  // namespace

std::vector<std::string> cmpsFormulaLines(Runtime& rt, table::Table& t) {
  std::vector<std::string> out;
  const std::string code = trimBlanks(col(t, col::COMP)), init = rtrimBlanks(col(t, col::FINI));
  // This fully trimmed copy serves only the tests; the printed text keeps its leading blanks.
  const std::string lead = trimBlanks(init);
  // The empty test must come first, since the last one reads the first character. Further slices
  // start behind 33 blanks, the length of the label, so they stand under the first one: 100
  // characters print as 72 and 28.
  if (!lead.empty() && lead != code && lead[0] != '0')
    for (std::size_t at = 0; at < init.size(); at += 72)
      out.push_back(padRight(at == 0 ? "INITIALIZARE SPECIALA          = " : "", 33) +
                    init.substr(at, 72));
  const std::string marks = col(t, col::FG);
  // One mark at any position is enough, and several still give a single line.
  if (marks.find_first_of("MC") != std::string::npos) out.push_back("MODIFICABIL MANUAL");
  for (const std::string& l : cmpf_FPrint(rt, code)) out.push_back(rtrimBlanks(l));
  return out;
}

output::JobSpec cmpsFormulaListSpec(Runtime& rt, table::Table& t) {
  output::JobSpec spec = fieldListSpec(rt, "formule de calcul");
  // The column functions run when rows are printed, long after this call returns. They reach the
  // table and the runtime through plain pointers, so both must outlive the job, and the table's
  // position decides which field they show.
  table::Table* tp = &t;
  Runtime* r = &rt;
  spec.columns.push_back(
      linesColumn({" Cimp "}, [tp] { return Value::chr(padRight(col(*tp, col::COMP), 6)); }));
  spec.columns.push_back(linesColumn({"           Denumire           "}, [tp] {
    return Value::chr(padRight(col(*tp, col::DENUM), 30));
  }));
  // The two caption literals join into one caption line. The cell is as tall as the field's
  // formula lines.
  spec.columns.push_back(
      linesColumn({"            Conditie              "
                   "                              Formule                                   "},
                  [tp, r] { return Value::chr(joined(cmpsFormulaLines(*r, *tp))); }));
  walkWith(spec, tp, ownFields(rt, tp));
  return spec;
}

std::vector<std::string> cmpsCharacteristics(table::Table& t) {
  const std::string type = col(t, col::TIP);
  std::vector<std::string> v;
  // The type is compared untrimmed, and one outside the five named here, such as "M", prints as
  // "?".
  v.push_back(type == "C"   ? "Cod"
              : type == "T" ? "Text"
              : type == "F" ? "Cimp"
              : type == "N" ? "Numeric"
              : type == "D" ? "Data calendaristica"
                            : "?");
  // A numeric field of width 12 with 2 decimals reads "Latime.zecimale: 12.2"; the other types
  // show the width alone.
  v.push_back(type == "N" ? "Latime.zecimale:" + width3(num(t, col::LGE)) + "." +
                                std::to_string(num(t, col::LGZ))
                          : "Latime:" + width3(num(t, col::LGE)));
  if (!trimBlanks(col(t, col::COND)).empty()) v.push_back("Cimp conditie:  " + col(t, col::COND));
  // The rubric takes precedence: when both are filled in, the nomenclature file is not listed.
  if (!trimBlanks(col(t, col::RUBR)).empty())
    v.push_back("Rubrica:         " + col(t, col::RUBR));
  else if (!trimBlanks(col(t, col::FISN)).empty())
    v.push_back("Fis.nomenclator: " + col(t, col::FISN));
  v.push_back(flag(t, col::DESCH) ? "Deschis" : "Inchis");
  for (std::string& s : v) s = padRight(s, 31);
  return v;
}

output::JobSpec cmpsDescriptionListSpec(Runtime& rt, table::Table& t) {
  // The columns, the dashed lines and the bottom border all take these widths, so they must change
  // together with the captions and the cell order below.
  static const std::vector<std::size_t> widths = {6, 30, 28, 20, 60};
  output::JobSpec spec = fieldListSpec(rt, "descriere completa");
  table::Table* tp = &t;
  Runtime* r = &rt;
  // The first field listed; every later one starts with a dashed line.
  auto first = std::make_shared<std::uint32_t>(0);
  spec.columns = output::boxColumns(
      widths,
      {" Cimp ", "   Denumire/caracteristici    ", "       Ferestre/liste       ",
       "      Titluri       ", "                          Formule                           "},
      [tp, r, first] {
        // The name is the first line of its cell, with the characteristics beneath it.
        std::vector<std::string> name = {rtrimBlanks(col(*tp, col::DENUM))};
        for (const std::string& c : cmpsCharacteristics(*tp)) name.push_back(c);
        // Each label is 8 characters long, as is the blank start of the ruler line, so the digits
        // stand under the marks and a mark's position can be read off.
        std::vector<std::string> marks = {"Fisier :" + padRight(col(*tp, col::FF), 20),
                                          "Articol:" + padRight(col(*tp, col::FG), 20),
                                          "Liste  :" + padRight(col(*tp, col::LL), 20),
                                          std::string(8, ' ') + "12345678901234567890"};
        std::vector<std::string> titles;
        // Titles are cut to the column's 20 characters. Only blank ones at the end are then
        // dropped; a blank one between two others keeps its line, so the order still tells which
        // title is which.
        for (const char* f : {col::TF, col::TG, col::TL1, col::TL2, col::TL3, col::TL4})
          titles.push_back(col(*tp, f).substr(0, std::min<std::size_t>(20, col(*tp, f).size())));
        while (!titles.empty() && trimBlanks(titles.back()).empty()) titles.pop_back();
        std::vector<std::string> formulas;
        formulaLines(formulas, "FORM:INI: ", col(*tp, col::FINI));
        formulaLines(formulas, "     VAL: ", col(*tp, col::FVAL));
        for (const std::string& l : cmpf_Print(*r, trimBlanks(col(*tp, col::COMP))))
          formulas.push_back(l);
        std::vector<std::vector<std::string>> cells = {
            {col(*tp, col::COMP)}, name, marks, titles, formulas};
        // 0 means that no row has been seen yet, as record numbers begin at 1. Comparing record
        // numbers rather than counting calls gives the same cells however often a row is asked
        // for. The number is shared, so copies of this function agree on it.
        if (*first == 0) *first = tp->recNo();
        if (*first != tp->recNo()) {
          // Every cell gets its dashes as a new first line, so all five stay level.
          const std::vector<std::string> dashes = output::boxDashes(widths);
          for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c].insert(cells[c].begin(), dashes[c]);
        }
        return cells;
      });
  spec.groups = {output::boxBottomGroup(widths)};
  walkWith(spec, tp, ownFields(rt, tp));
  return spec;
}

namespace {

// The text is still packed as stored; cmpsExportListSpec unpacks it when printing.
struct ExportFormula {
  std::string cond, text;
};

// The field's formulas of the export in key order.
std::vector<ExportFormula> exportFormulas(Runtime& rt, const std::string& field,
                                          const std::string& exportCode) {
  std::vector<ExportFormula> out;
  entity::TableScope s(rt, "cmpf", 1);
  // A selection set on the table must not hide formulas here.
  s.allRows();
  table::Table* t = s.table();
  if (!t) return out;
  // The key has the shape of the two columns joined: field " c301" with export "E1" gives "C301
  // E1". Without the padding to 6 no shorter code would match.
  const std::string key = padRight(upperAscii(trimBlanks(field)), 6) + exportCode;
  (void)t->seek(Value::chr(key), table::SeekMode::Soft);
  // The soft seek may stop on a later key when there is no exact one; the comparison then ends the
  // loop at once with an empty result. Rows of one key are adjacent, so the first different key
  // ends the run, while a deleted row is only passed over.
  for (; !t->eof() && col(*t, col::COMP) + col(*t, col::FEXP) == key; (void)t->skip(1))
    if (!t->deleted()) out.push_back({col(*t, col::TIPF), col(*t, col::FCALC)});
  return out;
}

}  // namespace

output::JobSpec cmpsExportListSpec(Runtime& rt, table::Table& t, const std::string& exportCode) {
  output::JobSpec spec =
      fieldListSpec(rt, "formule de export: " + pluralOf(get_XFisObj(rt, exportCode, kPlural)));
  table::Table* tp = &t;
  Runtime* r = &rt;
  // The titles depend on the export alone, so they are fetched once and shared by the column
  // functions.
  const auto titles =
      std::make_shared<std::array<std::string, kOperands>>(cmpe_GetTitle(rt, exportCode, false));
  // Export "E1" has its condition field in column E1COND.
  const std::string condColumn = exportCode.size() == 2 ? exportCode + "COND" : "";
  // Per formula of the field: its condition column, its value and its
  // operand lines; the first two on the block's first line only.
  struct Blocks {
    // The three lists grow together, one entry per printed line. Their equal lengths keep the
    // three columns level.
    std::vector<std::string> cond, value, text;
  };
  // Each of the three columns calls this for itself on the current row. Nothing is kept between
  // rows, so no column can show an earlier field's formulas.
  auto blocks = [tp, r, titles, exportCode, condColumn] {
    Blocks b;
    const std::string condition = rtrimBlanks(col(*tp, condColumn.c_str())) + " =";
    for (const ExportFormula& f : exportFormulas(*r, col(*tp, col::COMP), exportCode)) {
      std::vector<std::string> lines = cmpf_EPrint(*titles, unpackExport(f.text));
      // A formula that prints no lines still takes one, or its condition value would vanish from
      // the list.
      if (lines.empty()) lines.push_back("");
      for (std::size_t i = 0; i < lines.size(); ++i) {
        b.cond.push_back(i == 0 ? padRight(condition, 8) : std::string(8, ' '));
        // The value is cut to 14 characters and padded to 15, so at least one blank follows it.
        b.value.push_back(i == 0 ? padRight(padRight(f.cond, 14).substr(0, 14), 15)
                                 : std::string(15, ' '));
        b.text.push_back(rtrimBlanks(lines[i]));
      }
    }
    return b;
  };
  spec.columns.push_back(
      linesColumn({" Cimp "}, [tp] { return Value::chr(padRight(col(*tp, col::COMP), 6)); }));
  spec.columns.push_back(linesColumn({"           Denumire           "}, [tp] {
    return Value::chr(padRight(col(*tp, col::DENUM), 30));
  }));
  spec.columns.push_back(
      linesColumn({" C.cond "}, [blocks] { return Value::chr(joined(blocks().cond)); }));
  spec.columns.push_back(
      linesColumn({" Val. conditie "}, [blocks] { return Value::chr(joined(blocks().value)); }));
  spec.columns.push_back(linesColumn({"        Titlu       "
                                      " "
                                      "             Formula 1              "
                                      " "
                                      "             Formula 2              "},
                                     [blocks] { return Value::chr(joined(blocks().text)); }));
  // X_SEARCHCMPF: on to the next field with formulas of the export.
  walkWith(spec, tp, ownFields(rt, tp, [tp, r, exportCode] {
             return !exportFormulas(*r, col(*tp, col::COMP), exportCode).empty();
           }));
  return spec;
}

bool cmps_CPrint(Runtime& rt) {
  return entity::printOverBrowse(rt, "cmps", "CMPS_CPRINT",
                                 [&rt](table::Table& t) { return cmpsDescriptionListSpec(rt, t); });
}

bool cmps_EPrint(Runtime& rt, const std::string& exportCode) {
  // Keys and column names are compared exactly, so " e1 " has to become "E1" before the job is
  // built.
  const std::string code = upperAscii(trimBlanks(exportCode));
  return entity::printOverBrowse(rt, "cmps", "CMPS_EPRINT", [&rt, code](table::Table& t) {
    return cmpsExportListSpec(rt, t, code);
  });
}

bool cmps_FPrint(Runtime& rt) {
  // A refused access right ends the call before the browse is used.
  if (!x_AccesTest(rt, "P")) return false;
  return entity::printOverBrowse(rt, "cmps", "CMPS_FPRINT",
                                 [&rt](table::Table& t) { return cmpsFormulaListSpec(rt, t); });
}

}  // namespace qv::definable
