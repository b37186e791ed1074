// The listing of a definable file's definitions (see definition_listing.h).
#include "definable/definition_listing.h"

#include <algorithm>
#include <cstdio>

#include "core/columns/columns.h"
#include "definable/definitions.h"
#include "definable/registry.h"
#include "entity/entity_lists.h"
#include "output/box_columns.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// fieldPos() gives 0 for a column the table lacks; such a column, or one that holds no text, reads
// as empty. Padding is kept, so callers trim before testing for blank.
std::string textField(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isText() ? t.get(p).str() : "";
}
// A missing column counts as 0 and a fraction is cut off.
int intField(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? static_cast<int>(t.get(p).num()) : 0;
}
bool flag(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isLogical() && t.get(p).logical();
}
// Right-aligns in at least `w` characters: 12 in 4 gives "  12". A longer number is printed whole,
// and 16 bytes hold any 32-bit int.
std::string width(int n, int w) {
  char b[16];
  std::snprintf(b, sizeof b, "%*d", w, n);
  return b;
}

// Lines with a prefix each (the first's, then `more`), empty ones left out
// unless a later one of the group is not empty.
void keepOrdered(std::vector<std::string>& out, const std::string& first, const std::string& more,
                 const std::vector<std::string>& values, int pad) {
  // Finds the last non-blank value first, because an empty line is kept only if something follows
  // it. With values 1 and 3 filled, `last` is 2 and three lines come out, the middle one blank;
  // with none filled it stays -1 and nothing is added.
  int last = -1;
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
    if (!trimBlanks(values[static_cast<std::size_t>(i)]).empty()) last = i;
  for (int i = 0; i <= last; ++i)
    out.push_back(
        (i == 0 ? first : more) +
        padRight(rtrimBlanks(values[static_cast<std::size_t>(i)]), static_cast<std::size_t>(pad)));
}

// Both lines are printed even for a definition without a filter. Each is a 12-character prefix and
// 100 of text, which makes the 112 of the Expresii column.
void filterLines(std::vector<std::string>& out, table::Table& t) {
  out.push_back("FILT.-CIMP: " + padRight(rtrimBlanks(textField(t, col::FILC)) + " =", 100));
  out.push_back("     -VAL:  " + padRight(rtrimBlanks(textField(t, col::FILV)), 100));
}

// Inner widths of the columns Nr, Denumire and Expresii.
const std::vector<std::size_t> kBoxWidths = {3, 30, 112};

}  // namespace

// Reads the row the table stands on and does not move it. A kind without a branch here, such as
// "0" or "1", gives an empty list, so only its name appears in the column.
std::vector<std::string> caracteristici(table::Table& t) {
  const std::string kind = textField(t, col::ORD);
  std::vector<std::string> v;
  const std::string count = "Nr. cimpuri: " + width(intField(t, col::NCOL), 4);
  const std::string wide = "Latime:      " + width(intField(t, col::LAT), 4);
  if (kind == "2") {
    v = {count, wide};
    // Case matters: "H" gets the line, "h" does not.
    if (textField(t, col::TIPF).compare(0, 1, "H") == 0) v.push_back("Tip fer.:    Ajutor");
    if (intField(t, col::NFLUT) > 0)
      v.push_back("Col.inceput: " + width(intField(t, col::NFLUT), 1));
  } else if (kind == "3") {
    // The whole five-character field must be "D" and four blanks. The two openings share one
    // ending: "S" + "e utilizeaza" or "Nu s" + "e utilizeaza".
    v.push_back(std::string(textField(t, col::TIPF) == "D    " ? "S" : "Nu s") +
                "e utilizeaza in adaugare");
    if (textField(t, col::TIPL) == "m") v.push_back("Coloane:     mixte");
    v.push_back(count);
    v.push_back(wide);
  } else if (kind == "5") {
    const std::string l = textField(t, col::TIPL);
    v.push_back(l == "L"   ? "Lista"
                : l == "C" ? "Centralizator"
                : l == "E" ? "Extras"
                : l == "D" ? "Document"
                           : "?");
    if (l == "E") v.push_back("Nr.extras pe orizontala:" + width(intField(t, col::NFLUT), 3));
    if (!trimBlanks(textField(t, col::OPER2)).empty())
      v.push_back("Densitatea: " + trimBlanks(textField(t, col::OPER2)).substr(0, 1) + " LPI");
    for (int g = 1; g <= 3; ++g) {
      const std::string n = std::to_string(g);
      const std::string field = textField(t, ("GR" + n).c_str());
      // Skips the group instead of stopping, so a list with only GR1 and GR3 shows "Grupa1" and
      // "Grupa3" under their own numbers.
      if (trimBlanks(field).empty()) continue;
      v.push_back("Grupa" + n + ":  " + field +
                  " Salt de pg: " + (flag(t, ("FF" + n).c_str()) ? "Da" : "Nu"));
    }
    v.push_back(count);
    // The width is left out for extracts; the field count above is printed for them too.
    if (l != "E") v.push_back(wide);
  } else if (kind == "7") {
    const std::string l = textField(t, col::TIPL);
    v.push_back("Tip export: " + std::string(l == "C" ? "Cimp" : l == "A" ? "Articol" : ""));
  }
  for (std::string& s : v) s = padRight(s, 31);
  return v;
}

std::vector<std::string> frm_Flt(table::Table& t) {
  const std::string kind = textField(t, col::ORD);
  std::vector<std::string> v;
  if (kind == "0" || kind == "1") {
    if (kind == "1")
      keepOrdered(v, "EXPL:       ", std::string(12, ' '),
                  {textField(t, col::EXPL1), textField(t, col::EXPL2), textField(t, col::EXPL3),
                   textField(t, col::EXPL4)},
                  50);
    // Gathered apart from `v` so that whichever formula comes first can be given the "FORM." label
    // once the list is complete.
    std::vector<std::string> formulas;
    if (!trimBlanks(textField(t, col::OPER1)).empty())
      formulas.push_back("     -FIS1: " + rtrimBlanks(textField(t, col::OPER1)) + " ");
    std::vector<std::string> article;
    // The four article lines form one group: with OPER2 blank and OPER3 filled, the "-ART:" line
    // stays with no text and OPER3 follows under it. A pad of 0 adds no blanks.
    keepOrdered(article, "     -ART:  ", std::string(12, ' '),
                {textField(t, col::OPER2), textField(t, col::OPER3), textField(t, col::OPER4),
                 textField(t, col::OPER5)},
                0);
    for (std::string& a : article) formulas.push_back(a + " ");
    if (!trimBlanks(textField(t, col::OPER6)).empty())
      formulas.push_back("     -FIS2: " + rtrimBlanks(textField(t, col::OPER6)) + " ");
    // Each possible first line begins with five blanks, which "FORM." replaces one for one, so the
    // columns stay aligned: with only article formulas it reads "FORM.-ART:  ". Keep that margin
    // in a new prefix.
    if (!formulas.empty()) formulas.front().replace(0, 5, "FORM.");
    v.insert(v.end(), formulas.begin(), formulas.end());
  } else if (kind == "2") {
    filterLines(v, t);
    if (!trimBlanks(textField(t, col::OPER1)).empty())
      v.push_back("Cheie:      " + padRight(trimBlanks(textField(t, col::OPER1)), 100));
  } else if (kind == "3") {
    filterLines(v, t);
    if (!trimBlanks(textField(t, col::FILT)).empty())
      v.push_back("Cheie:      " + padRight(trimBlanks(textField(t, col::FILT)), 31));
  } else if (kind == "5" || kind == "7") {
    filterLines(v, t);
    v.push_back("FILT.-EXPR: " + rtrimBlanks(textField(t, col::FILT)));
  }
  return v;
}

// The closures built here hold a pointer to `t` and read its current row, so the table must stay
// open, and unmoved by others, until the job has ended.
output::JobSpec tflListSpec(Runtime& rt, table::Table& t) {
  const Value plural = entrySlot(rt, currentIndex(rt), kPlural);
  const std::string title =
      "Tipuri de ferestre/liste - " + (plural.isText() ? trimBlanks(plural.str()) : std::string());
  output::JobSpec spec;
  spec.code = "TFL";
  spec.name = title;
  spec.header = {title};
  table::Table* tp = &t;
  // The three boxed columns of a definition.
  spec.columns =
      output::boxColumns(kBoxWidths, {"Nr ", "           Denumire           ", "Expresii"}, [tp] {
        // One list per box column, in the order of kBoxWidths: the number, the name with its
        // characteristics below, the formulas. They may differ in length.
        std::vector<std::string> name = {rtrimBlanks(textField(*tp, col::DENUM))};
        for (const std::string& c : caracteristici(*tp)) name.push_back(c);
        return std::vector<std::vector<std::string>>{
            {" " + textField(*tp, col::NR)}, name, frm_Flt(*tp)};
      });
  const std::size_t inner = output::boxInnerWidth(kBoxWidths);
  // One run over every definition (the report's top level), closed by the
  // box's bottom edge; by kind inside, the kind's heading across the box.
  spec.groups = {output::boxBottomGroup(kBoxWidths),
                 output::newGroup(
                     {[tp, inner](bool, const Value&) -> std::optional<std::string> {
                       // The heading is padded to the box's full inner width, so its two bars meet
                       // the outer edges. The group's key is the kind, so rows must come sorted by
                       // kind or a heading would repeat.
                       return output::kBoxVBar +
                              padRight(" TIP:" + kindName(textField(*tp, col::ORD)), inner) +
                              output::kBoxVBar;
                     }},
                     {}, [tp] { return Value::chr(textField(*tp, col::ORD)); }, false, {}, 0)};
  // Definitions of the current file with a name only.
  const std::string code = currentCode(rt);
  // Moves on only while the current row does not qualify, so it stays put on a good row and stops
  // at the end of the table. Rows of other files are passed over, not taken as the end.
  auto named = [tp, code] {
    while (!tp->eof() && (tp->deleted() || textField(*tp, col::FIS) != code ||
                          trimBlanks(textField(*tp, col::DENUM)).empty()))
      (void)tp->skip(1);
  };
  // The row the caller starts on may itself be deleted or nameless, so it is checked before
  // anything is printed.
  spec.before = [named](output::PrintJob&) { named(); };
  // The plain step comes first: named() alone would stay on the row just printed and the report
  // would never advance.
  spec.skip = [tp, named](output::PrintJob&) {
    (void)tp->skip(1);
    named();
  };
  return spec;
}

// printOverBrowse supplies the table; the closure only turns it into a job for the current file.
bool tfl_Print(Runtime& rt) {
  return entity::printOverBrowse(rt, "tfl", "TFL_PRINT",
                                 [&rt](table::Table& t) { return tflListSpec(rt, t); });
}

}  // namespace qv::definable
