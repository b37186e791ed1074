// The forms of the definition editor (see definition_forms.h).
#include "definable/definition_forms.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/interaction.h"
#include "definable/definitions.h"
#include "definable/descriptors.h"
#include "definable/helps.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/browse_window_set.h"
#include "entity/record/def_builders.h"
#include "entity/screen_parts.h"
#include "output/listutility.h"
#include "output/printwindow.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using entity::FormField;
using entity::FormMode;

// maxCol() is the last column counted from 0, so one more gives the width: 79 gives 80. Without a
// toolkit the form is laid out for 80 columns.
int screenWidth(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  return tk ? tk->maxCol() + 1 : 80;
}

// A variable that holds no text reads as an empty string, so callers can take its size or first
// letter without a type check. Text comes back with its padding: trim it before testing for blank.
std::string tflVar(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("TFL_") + field);
  return v.isText() ? v.str() : "";
}

// Empties a text variable of the buffer (blanks of its width).
void blankOut(Runtime& rt, const char* field) {
  // The blanks are counted from the present value, so a 6-character text stays 6 wide.
  rt.setVar(std::string("TFL_") + field, Value::chr(std::string(tflVar(rt, field).size(), ' ')));
}

FormField at(const std::string& label, const std::string& field, int row, int col,
             const std::string& picture = "") {
  FormField f = entity::fieldOf(label, field, picture, entity::editable);
  f.row = row;
  f.col = col;
  return f;
}

// A line of text only.
FormField heading(const std::string& label, int row, int col = 1) {
  FormField f;
  f.label = label;
  // Built from the position, so headings that share a row still get distinct names: row 11 gives
  // "_11_34", "_11_43" and "_11_52".
  f.field = "_" + std::to_string(row) + "_" + std::to_string(col);
  f.row = row;
  f.col = col;
  f.shows = [](Runtime&) { return Value::chr(""); };
  return f;
}

// Blank text counts as compiling, which is what lets a formula field be left empty. The text is
// only compiled here, not run.
bool compiles(Runtime& rt, const std::string& text) {
  const std::string t = trimBlanks(text);
  return t.empty() || rt.compile(t) != nullptr;
}

// A formula field: scrolling within the screen, F1 the formula help. The
// form spans the screen, its client one column in from the frame: the
// field ends on the column before the right border.
FormField formula(Runtime& rt, const std::string& label, const std::string& field, int row, int col,
                  const char* sources = "cfa") {
  FormField f = at(label, field, row, col);
  const int valueCol = col + static_cast<int>(label.size()) + 1;
  const int screenCol = valueCol + 1;
  // With "Antet:" (6 characters) at column 1 the value starts at form column 8, screen column 9.
  // On 80 columns that leaves 80 - 1 - 9 = 70, so "@S70" fills columns 9 to 78, beside the border
  // on 79. The lower bound of 1 covers a label that leaves no room.
  f.picture = "@S" + std::to_string(std::max(1, screenWidth(rt) - 1 - screenCol));
  f.valid = [](Runtime& r, const Value& v) {
    return compiles(r, v.isText() ? v.str() : "") ? std::string()
                                                  : std::string("Formula eronata !");
  };
  // The closure keeps the pointer, not a copy of the letters, so pass a string that outlives the
  // form, such as a literal.
  f.helpRun = [sources](Runtime& r, int top, int left, int) {
    callByName(r, "HLP_FORMULE", {Value::num(top), Value::num(left), Value::chr(sources)});
  };
  return f;
}

// The prefix is tested before the lookup, so a field of another file is refused without a search.
// Under "C3", the code "C303" passes the first test and is then looked up padded to six
// characters.
bool ownField(Runtime& rt, const std::string& code) {
  return code.size() >= 2 && code.compare(0, 2, currentCode(rt)) == 0 &&
         vf_Cmps(rt, padRight(code, 6)).found;
}

// The field filter: a field of this file; emptied, its value goes too.
FormField filterField(const std::string& label, int row) {
  FormField f = at(label, col::FILC, row, 1, "!!!!!!");
  f.note = [](Runtime&) { return std::string("="); };
  f.valid = [](Runtime& rt, const Value& v) -> std::string {
    const std::string c = trimBlanks(v.isText() ? v.str() : "");
    if (c.empty()) {
      // Emptying the value belongs to this check: filterValue switches off once FILC is blank, so
      // a leftover could no longer be cleared by hand.
      blankOut(rt, col::FILV);
      return "";
    }
    return ownField(rt, upperAscii(c)) ? "" : "Cimp conditie inexistent !";
  };
  f.refreshes = {col::FILV};
  f.helpRun = fileFieldsHelp;
  return f;
}

FormField filterValue(Runtime& rt, const std::string& label, int row) {
  FormField f = formula(rt, label, col::FILV, row, 1);
  // Read from the buffer at each call, not captured when the form is built, so the field follows
  // what is typed in FILC.
  f.when = [](Runtime& r) { return !trimBlanks(tflVar(r, col::FILC)).empty(); };
  return f;
}

// The counts row (computed, never typed).
void counts(std::vector<FormField>& v, int row) {
  FormField n = at("Numar cimpuri:", col::NCOL, row, 1, "9999");
  n.state = entity::locked;
  FormField l = at("Latime:", col::LAT, row, 30, "9999");
  l.state = entity::locked;
  v.push_back(n);
  v.push_back(l);
}

// Formulas of the initial operations and operations from row `row` on.
void operationFormulas(Runtime& rt, std::vector<FormField>& v, int row) {
  // Takes seven rows, `row` to `row + 6`: from 6 it ends on 12 (kind "0"), from 11 on 17 (kind
  // "1"). OPER1 and OPER6 are the file formulas, OPER2 to OPER5 the lines of one article group.
  v.push_back(heading("Formule", row));
  v.push_back(formula(rt, "-fisier :", col::OPER1, row + 1, 1));
  v.push_back(formula(rt, "-articol:", col::OPER2, row + 2, 1));
  v.push_back(formula(rt, "         ", col::OPER3, row + 3, 1));
  v.push_back(formula(rt, "         ", col::OPER4, row + 4, 1));
  v.push_back(formula(rt, "         ", col::OPER5, row + 5, 1));
  v.push_back(formula(rt, "-fisier :", col::OPER6, row + 6, 1));
}

// Only the first character is judged, and case matters. Empty or non-text input counts as a blank,
// so it passes only where `allowed` holds a space. The result is empty on acceptance, which also
// makes this a plain test: oneOf(x, "E", "x") is "" for "E" and "x" otherwise.
std::string oneOf(const Value& v, const std::string& allowed, const std::string& refusal) {
  const std::string s = v.isText() && !v.str().empty() ? v.str().substr(0, 1) : " ";
  return allowed.find(s) != std::string::npos ? "" : refusal;
}

bool documentsOffered(Runtime& rt) {
  const Value v = rt.getVar("TDOC_MODE");
  return v.isLogical() && v.logical();
}

// Blank is accepted, so a group can be left unused. Existence is tested before ownership to give
// each failure its own message: under "C3" an unknown code gives "Cimp inexistent !", a known one
// of another file "Cimp eronat !".
FormField groupField(int col, const char* field) {
  FormField f = at("", field, 12, col, "@!");
  f.valid = [](Runtime& rt, const Value& v) -> std::string {
    const std::string c = upperAscii(trimBlanks(v.isText() ? v.str() : ""));
    if (c.empty()) return "";
    if (!vf_Cmps(rt, padRight(c, 6)).found) return "Cimp inexistent !";
    return c.compare(0, 2, currentCode(rt)) == 0 ? "" : "Cimp eronat !";
  };
  f.helpRun = fileFieldsHelp;
  return f;
}

// "DN" holds no blank, so an empty answer is refused too.
FormField pageBreak(int col, const char* field) {
  FormField f = at("", field, 13, col, "!");
  f.valid = [](Runtime&, const Value& v) {
    return oneOf(v, "DN", "Valoare eronata !  Introduceti: D sau N");
  };
  return f;
}

void popup(Runtime& rt, const std::string& title, const std::vector<std::string>& entries,
           int row = 5, int col = 10) {
  entity::letterHelp(title, entries)(rt, row, col, 0);
}

}  // namespace

std::string tflKindTitle(Runtime& rt, const std::string& kind) {
  // Blank, "0" and "1" share the operation title; a kind not listed still gets the neutral "TIP /
  // ".
  const char* t = kind == " " || kind == "0" || kind == "1" ? "TIP OPERATIE / "
                  : kind == "2"                             ? "TIP FEREASTRA FISIER / "
                  : kind == "3"                             ? "TIP FEREASTRA ARTICOL / "
                  : kind == "5"                             ? "TIP LISTA / "
                  : kind == "7"                             ? "TIP EXPORT / "
                                                            : "TIP / ";
  const Value plural = entrySlot(rt, currentIndex(rt), kPlural);
  return t + (plural.isText() ? trimBlanks(plural.str()) : std::string());
}

// The heights must hold the rows laid out by tflFormFields, including the one it adds for user
// groups: kind "5" ends on row 15, or 16 with groups, within its 22. Change both together.
int tflFormHeight(Runtime& rt, const std::string& kind) {
  const std::string k = kind.empty() ? " " : kind.substr(0, 1);
  if (k == " ") return 10;
  if (k == "0") return 19;
  if (k == "1") return 23;
  if (k == "2") return 16;
  if (k == "3") return 18;
  if (k == "5") return 22;
  if (k == "7") return 14;
  ui::Toolkit* tk = entity::toolkitOf(rt);
  return tk ? tk->maxRow() - 1 : 23;  // from row 1 to the row above the last
}

bool valLOper1(Runtime& rt, const std::string& text) {
  std::size_t at = 0;
  // `<=` also admits the empty piece of an empty text or after a final ";", which compiles()
  // accepts. The loop still ends: for "A;B" (size 3) the pieces start at 0 and 2, then `at`
  // becomes 4.
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    if (!compiles(rt, text.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

std::vector<FormField> tflFormFields(Runtime& rt, const FormMode& mode) {
  // The layout is fixed by the kind found here; a later change of TFL_ORD needs a new list of
  // fields. What can change during editing is left to the `when` and `valid` closures.
  const std::string kind = tflVar(rt, col::ORD).empty() ? " " : tflVar(rt, col::ORD).substr(0, 1);
  std::vector<FormField> v;
  FormField tip = at("Tip/nr. :", col::TIP, 0, 1);
  tip.state = entity::locked;
  v.push_back(tip);
  FormField nr = at("/", col::NR, 0, 20, "!!");
  // The number is part of the definition's key, so it can be typed only while adding.
  nr.state = [](const FormMode& m) { return m.op == 'A' ? entity::kRequired : entity::kLocked; };
  // `kind` and `adding` are copied because the closure outlives this call, while `mode` is only a
  // reference.
  nr.valid = [kind, adding = mode.op == 'A'](Runtime& r, const Value& value) -> std::string {
    if (!adding) return "";
    const std::string n = upperAscii(value.isText() ? value.str() : "");
    std::string refusal = numberRangeRefusal(kind, n);
    // Looked up only if the range check passed. The key is file, kind and number run together,
    // "C3" + "5" + "02" = "C3502", so the same number may exist under another kind.
    if (refusal.empty() && vf_Tfl(r, currentCode(r) + kind + n).found)
      refusal = trimBlanks(kindName(kind)) + " / " + n + " - existent !";
    return refusal;
  };
  v.push_back(nr);
  // The name whole, whatever the longest label of the kind's form.
  v.push_back(at("Denumire:", col::DENUM, 1, 1, "@S30"));
  if (kind == " ") {
    v.push_back(formula(rt, "Actiune:", col::OPER1, 3, 1));
  } else if (kind == "0" || kind == "1") {
    v.push_back(heading("Filtru tip cimp", 3));
    v.push_back(filterField(" cimp   :", 4));
    v.push_back(filterValue(rt, " valoare:", 5));
    if (kind == "0") {
      operationFormulas(rt, v, 6);
    } else {
      FormField ops = at("Operatii:", col::TIPF, 6, 1, "XXXXX");
      ops.valid = [](Runtime&, const Value& x) {
        return operationOptionsError(x.isText() ? x.str() : "");
      };
      ops.helpRun = [](Runtime& r, int, int, int) { x_HopO(r); };
      v.push_back(ops);
      for (int i = 1; i <= 4; ++i)
        v.push_back(at("Explic. :", "EXPL" + std::to_string(i), 6 + i, 1));
      // Row 11 because the four explanation lines take rows 7 to 10.
      operationFormulas(rt, v, 11);
    }
  } else if (kind == "2") {
    v.push_back(filterField("Filtru cimp    :", 3));
    v.push_back(filterValue(rt, "       valoare :", 4));
    FormField type = at("Tip fereastra  :", col::TIPF, 5, 1, "X");
    type.valid = [](Runtime& r, const Value& x) -> std::string {
      const std::string why = oneOf(x, " Hh", "Operatie eronata!");
      // The second oneOf() asks whether the accepted type is blank. Going from "H" to "h" keeps
      // the returned key, and a refused letter such as "Z" leaves it alone.
      if (why.empty() && oneOf(x, " ", "x").empty()) blankOut(r, col::OPER1);
      return why;
    };
    type.refreshes = {col::OPER1};
    type.helpRun = [](Runtime& r, int, int, int) { x_HopF(r); };
    v.push_back(type);
    v.push_back(at("Coloana inceput:", col::NFLUT, 6, 1, "@Z 9"));
    FormField key = formula(rt, "Cheie returnata:", col::OPER1, 7, 1);
    key.when = [](Runtime& r) {
      const std::string t = tflVar(r, col::TIPF);
      return !t.empty() && (t[0] == 'H' || t[0] == 'h');
    };
    v.push_back(key);
    counts(v, 9);
  } else if (kind == "3") {
    v.push_back(filterField("Filtru: cimp   :", 3));
    v.push_back(filterValue(rt, "        valoare:", 4));
    v.push_back(formula(rt, "Cheie ciclare  :", col::FILT, 5, 1, "ctfa"));
    FormField ops = at("Operatii:", col::TIPF, 7, 1, "XXXXX");
    ops.valid = [](Runtime&, const Value& x) {
      return windowOptionsError(x.isText() ? x.str() : "");
    };
    ops.helpRun = [](Runtime& r, int, int, int) { x_HopA(r); };
    v.push_back(ops);
    FormField cols = at("Coloane :", col::TIPL, 8, 1, "X");
    cols.valid = [](Runtime&, const Value& x) {
      return oneOf(x, " m",
                   "\" \"-coloane simple/duble in corespondenta cu inaltimea ferestrei, m-mixte");
    };
    cols.helpRun = [](Runtime& r, int, int, int) { x_HCol(r); };
    v.push_back(cols);
    v.push_back(formula(rt, "Actiune :", col::OPER1, 9, 1, "ctfa"));
    counts(v, 11);
  } else if (kind == "5") {
    FormField header = formula(rt, "Antet:", col::OPER1, 2, 1);
    // Replaces the check set by formula(), which would compile the whole text as one formula and
    // refuse several split by ";".
    header.valid = [](Runtime& r, const Value& x) {
      return valLOper1(r, x.isText() ? x.str() : "") ? std::string()
                                                     : std::string("Eroare de sintaxa !");
    };
    v.push_back(header);
    // Read once, so the label, the accepted letters and the refusal text agree for the life of the
    // form.
    const bool docs = documentsOffered(rt);
    FormField type = at(std::string("Lista, Centralizator, Extras, eXcel/openoffice") +
                            (docs ? ", Document" : "") + " sau Programat:",
                        col::TIPL, 4, 1, "!");
    type.valid = [docs](Runtime& r, const Value& x) -> std::string {
      // Without a name only a blank type passes, so emptying a definition means clearing its type
      // as well; with a name one of the letters is required.
      const std::string refusal =
          trimBlanks(tflVar(r, col::DENUM)).empty()
              ? oneOf(x, " ", "Valoare eronata !")
              : oneOf(x, docs ? "LCEXDP" : "LCEXP",
                      std::string("Valoare eronata !  Introduceti: L,C,E,X") + (docs ? ",D" : "") +
                          " sau P");
      // True for an accepted value other than "E". The count must be zeroed here, since `across`
      // below is then switched off and could not be cleared by hand.
      if (refusal.empty() && oneOf(x, "E", "x") != "") r.setVar("TFL_NFLUT", Value::num(0, 2, 0));
      return refusal;
    };
    type.refreshes = {col::NFLUT};
    v.push_back(type);
    FormField across = at("Numar extrase pe orizontala:", col::NFLUT, 5, 1, "99");
    across.when = [](Runtime& r) { return tflVar(r, col::TIPL) == "E"; };
    v.push_back(across);
    FormField density = at("Densitate (8/6 Lpi, necompletat=6 Lpi):", col::OPER2, 6, 1, "X");
    density.valid = [](Runtime&, const Value& x) {
      return oneOf(x, " 68", "Tastati 6, 8 sau \" \" !");
    };
    density.helpRun = [](Runtime& r, int, int, int) {
      if (ui::Toolkit* tk = entity::toolkitOf(r))
        output::pageFormatHelp(*tk, output::runListDir(r));
    };
    v.push_back(density);
    v.push_back(filterField("Filtru: cimp   :", 8));
    v.push_back(filterValue(rt, "        valoare:", 9));
    v.push_back(formula(rt, "Filtru expresie:", col::FILT, 10, 1));
    // An empty label still leaves one column before its value, so headings at 34, 43 and 52 stand
    // above the fields placed at 33, 42 and 51.
    v.push_back(heading("Grupa1", 11, 34));
    v.push_back(heading("Grupa2", 11, 43));
    v.push_back(heading("Grupa3", 11, 52));
    v.push_back(heading("Criteriu grupare  (cimpul)    :", 12));
    v.push_back(groupField(33, col::GR1));
    v.push_back(groupField(42, col::GR2));
    v.push_back(groupField(51, col::GR3));
    v.push_back(heading("Salt pagina dupa grupa ? [D,N]:", 13));
    v.push_back(pageBreak(33, col::FF1));
    v.push_back(pageBreak(42, col::FF2));
    v.push_back(pageBreak(51, col::FF3));
    counts(v, 15);
  } else if (kind == "7") {
    FormField type = at("Tip export ? [Articol, Cimp]:", col::TIPL, 3, 1, "!");
    type.valid = [](Runtime&, const Value& x) {
      return oneOf(x, "AC", "Valoare eronata !  Introduceti: \"A\" - articol, sau \"C\" - cimp");
    };
    v.push_back(type);
    v.push_back(filterField("Filtru: cimp   :", 5));
    v.push_back(filterValue(rt, "        valoare:", 6));
    v.push_back(formula(rt, "Filtru expresie:", col::FILT, 7, 1));
  }
  // The edition with user groups: the groups admitted and refused on row 2.
  if (userGroupsOn(rt) && (kind == "1" || kind == "2" || kind == "3" || kind == "5")) {
    // Frees row 2 by moving everything from there down one: the list header goes from 2 to 3. The
    // two group fields are added after the loop, or they would be moved too. Headings keep the
    // names made from their first row, which stay distinct.
    for (FormField& f : v)
      if (f.row >= 2) ++f.row;
    v.push_back(at("Grupe utilizator: DA:", col::GRUT_DA, 2, 1, "!!!!!"));
    v.push_back(at("NU:", col::GRUT_NU, 2, 31, "!!!!!"));
  }
  return v;
}

void x_HopF(Runtime& rt) {
  popup(rt, "TIP FEREASTRA",
        {"   - fereastra de fisier", "H  - fereastra de ajutor principala",
         "h  - fereastra ajutor de ajutor secundara"});
}

void x_HopA(Runtime& rt) {
  popup(rt, "TIP OPERATII",
        {"V  - Vizualizare", "M  - Modificare", "N  - Modificare (supervizor)",
         "m  - Modificare in ciclu", "A  - Adaugare", "a  - Adaugare in ciclu",
         "#  - Fara confirmare (adaugare, modificare)", "S  - Stergere"});
}

void x_HopO(Runtime& rt) {
  popup(rt, "TIP OPERATII",
        {"R  - numai citire (fara rescriere)", "F  - numai pe fisier", "A  - numai pe articol",
         "D  - implicit Da", "N  - implicit Nu", "-  - fara confirmare"});
}

void x_HCol(Runtime& rt) {
  popup(rt, "COLOANE",
        {"   - \" \"-coloane simple/duble in corespondenta cu inaltimea ferestrei", "m  - mixte"},
        6, 20);
}

}  // namespace qv::definable
