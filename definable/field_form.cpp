// The field form of the field editor (see field_form.h).
#include "definable/field_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "definable/definitions.h"
#include "definable/field_checks.h"
#include "definable/helps.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"

namespace qv::definable {

// The position of an entry matters: nomAliases inserts the definable files before index 7, "sect",
// so adding or removing one of the first seven means changing that number too. Names are padded to
// four characters because they are compared with padded aliases.
const std::vector<std::string> kNomenclatures = {
    "l_  ", "p_  ", "n_  ", "n1  ", "n2  ", "n8  ", "g_  ", "sect", "gest", "firm",
    "loc ", "jud ", "tari", "clas", "cor ", "cont", "nomm", "grm ", "icm ", "per "};

namespace {

using entity::FormField;
using entity::FormMode;

// The columns stored as logicals but held in the buffer as "D" or "N" text. cmps_Read converts
// them one way and fieldRowFromBuffer converts them back, so both walk this one list.
const char* const kFlags[] = {col::DESCH, col::REZ, col::REZL};

// A value that is not text reads as empty, so callers can compare the result without testing its
// kind.
std::string var(Runtime& rt, const std::string& field) {
  const Value v = rt.getVar("CMPS_" + field);
  return v.isText() ? v.str() : "";
}
// A value that is not a number reads as 0, and a fraction is cut off.
int num(Runtime& rt, const std::string& field) {
  const Value v = rt.getVar("CMPS_" + field);
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}
void set(Runtime& rt, const std::string& field, Value v) {
  rt.setVar("CMPS_" + field, std::move(v));
}
// Trimmed and in upper case, so that the rules can compare it with a single letter such as "C" or
// "N".
std::string type(Runtime& rt) {
  return upperAscii(trimBlanks(var(rt, col::TIP)));
}
std::string text(const Value& v) {
  return v.isText() ? v.str() : "";
}
// Looks at the first character alone: "D" and "d" mean yes, while "N", a blank or an empty text
// mean no.
bool yes(const std::string& s) {
  return !s.empty() && (s[0] == 'D' || s[0] == 'd');
}

// maxCol is the last column counted from 0, hence the + 1. Without a toolkit the width is taken as
// 80.
int screenWidth(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  return tk ? tk->maxCol() + 1 : 80;
}

// The rubric of the dictionary: whether it exists, its term width and
// whether it is a code rubric.
struct Rubric {
  bool found = false;
  // Stays 0 when the rubric is not found, and shape then passes 0 on as the term width.
  int width = 0;
  bool code = false;
};
// Looks the rubric up by its name padded or cut to 12 characters. A blank name, or a dictionary
// with no slot, answers "not found" rather than an error.
Rubric rubric(Runtime& rt, const std::string& name) {
  Rubric r;
  if (slotOf(rt, "dict") <= 0) return r;
  entity::TableScope s(rt, "dict", 1);
  table::Table* t = s.table();
  if (!t || trimBlanks(name).empty()) return r;
  const std::string key = padRight(name, 12).substr(0, 12);
  // A soft seek may stop on a neighbouring key, so the row counts only if its key is equal: a
  // search for "ABC" that stops at "ABCD" is refused.
  if (!t->seek(Value::chr(key), table::SeekMode::Soft).ok() || t->eof() ||
      t->get(t->fieldPos(col::RUB)).str() != key)
    return r;
  r.found = true;
  r.width = static_cast<int>(t->get(t->fieldPos(col::LUNG)).num());
  const Value up = t->get(t->fieldPos(col::UPPER));
  r.code = up.isLogical() && up.logical();
  return r;
}

// Gathers the buffer into the shape that the checks of type, width and decimals work on. A
// validator overwrites the member it is checking with the value just entered before it passes the
// shape on. The term width is filled in only when the source letter is "D".
FieldShape shape(Runtime& rt) {
  FieldShape f;
  f.type = type(rt);
  f.width = num(rt, col::LGE);
  f.dec = num(rt, col::LGZ);
  f.reservedWidth = yes(var(rt, col::REZL));
  if (var(rt, "LRN") == "D") f.termWidth = rubric(rt, var(rt, "RN")).width;
  return f;
}

FormField at(const std::string& label, const std::string& field, int row, int col,
             const std::string& picture = "") {
  FormField f;
  f.label = label;
  f.field = field;
  f.picture = picture;
  f.row = row;
  f.col = col;
  return f;
}

// A text computed from the buffer, never entered.
FormField shows(const std::string& name, int row, int col, std::function<std::string(Runtime&)> s) {
  FormField f;
  f.field = name;
  f.row = row;
  f.col = col - 1;  // the value follows an empty label
  f.shows = [s = std::move(s)](Runtime& rt) { return Value::chr(s(rt)); };
  return f;
}

// Compiles the text without running it. A blank text passes, so a formula can be left empty.
bool compiles(Runtime& rt, const std::string& t) {
  return trimBlanks(t).empty() || rt.compile(trimBlanks(t)) != nullptr;
}

// VAL_FVAL: empty, ".AND."/".OR." + a condition, or a condition + "AND."/".OR.".
std::string valFVal(Runtime& rt, const std::string& in) {
  // The test runs on a trimmed upper-case copy; the text in the buffer is not changed.
  const std::string f = upperAscii(trimBlanks(in));
  if (f.empty()) return "";
  auto starts = [&](const char* p) { return f.compare(0, std::strlen(p), p) == 0; };
  auto ends = [&](const char* p) {
    // The length test comes first because f.size() - n would wrap round for a text shorter than
    // the ending.
    const std::size_t n = std::strlen(p);
    return f.size() >= n && f.compare(f.size() - n, n, p) == 0;
  };
  // The formula is a fragment that begins or ends with an operator, so it cannot compile alone. A
  // constant .T. takes the place of the absent side: ".AND. X>0" is tried as ".T. .AND. X>0", and
  // "X>0 .AND." as "X>0 .AND. .T.".
  if ((starts(".AND.") || starts(".OR.")) && compiles(rt, ".T. " + f)) return "";
  if ((ends("AND.") || ends(".OR.")) && compiles(rt, f + " .T.")) return "";
  return "Formula eronata !";
}

// VAL_COND: empty or a code field of this file at most 30 wide.
std::string valCond(Runtime& rt, const std::string& in) {
  const std::string c = upperAscii(trimBlanks(in));
  if (c.empty()) return "";
  FieldRow row;
  // The file code is compared first, so a field of another file is refused without reading its
  // row.
  if (c.compare(0, 2, currentCode(rt)) != 0 || !readFieldRow(rt, c, &row))
    return "Cimp conditie inexistent !";
  if (text(row[col::TIP]) != "C") return "Cimp conditie trebuie sa fie de tip C !";
  // A width of 30 passes and 31 is refused.
  if (row[col::LGE].num() > 30) return "Lungime cimp conditie sa fie <= 30 !";
  return "";
}

// The rubric or nomenclature value after its letter (CMPS_VERDN's rules).
std::string valRn(Runtime& rt, const Value& v) {
  const std::string letter = var(rt, "LRN"), value = trimBlanks(text(v));
  if (letter == "N") return nomOk(rt, value) ? "" : "Fisier nomenclator inexistent !";
  if (letter != "D") return value.empty() ? "" : "Fisier/Rubrica nu este vid !";
  const Rubric r = rubric(rt, value);
  if (!r.found) return "Rubrica inexistenta !";
  const std::string t = type(rt);
  // A field of type C takes its values from a code rubric; the other types skip this test.
  if (t == "C" && !r.code) return "Rubrica trebuie sa fie de tip cod !";
  const int w = num(rt, col::LGE);
  if (yes(var(rt, col::REZL)) && ((t == "C" && w != r.width) || (t == "T" && w < r.width))) {
    char b[8];
    std::snprintf(b, sizeof b, "%3d", w);
    return std::string("Cimp cu lungime rezervata. Se admit rubrici cu latimea ") +
           (t == "C" ? "=" : ">=") + b + " !";
  }
  // A C field takes the rubric's exact width, while another type is only widened. With a rubric of
  // 30, a T field of 20 becomes 30 and one of 40 stays at 40. A reserved C field gets here only
  // when the widths are already equal, so nothing changes for it.
  if (t == "C" || w < r.width) set(rt, col::LGE, Value::num(r.width, 3, 0));
  return "";
}

// Marks: only the letters allowed, else the message.
std::function<std::string(Runtime&, const Value&)> marks(const std::string& allowed,
                                                         const std::string& refusal) {
  // Both strings are captured by copy, because the check is kept in the form field after this call
  // has returned.
  return [allowed, refusal](Runtime&, const Value& v) {
    // Blanks pass, as they stand for unmarked positions. The comparison is case-sensitive and
    // relies on the "@!" picture of the mark fields to give upper case.
    for (char c : text(v))
      if (c != ' ' && allowed.find(c) == std::string::npos) return refusal;
    return std::string();
  };
}

// F1 of a title: the name cut to the width (TF, TG) or word-wrapped into
// the four list titles (REFR_TL).
void titleFromName(Runtime& rt, const std::string& field) {
  const std::string name = rtrimBlanks(var(rt, col::DENUM));
  const int w = num(rt, col::LGE);
  // Leaves the title as it was when there is no name or no width. The wrapping below also relies
  // on this: with a room of at least 1, each cut takes at least one character off the rest.
  if (name.empty() || w <= 0) return;
  if (field != col::TL1) {
    // TG gets up to 20 characters whatever the field's width; the other title is held to the width
    // too. With a width of 8, TF gets the first 8 characters of the name, padded to 20.
    const std::size_t n = field == col::TG ? 20 : static_cast<std::size_t>(std::min(w, 20));
    set(rt, field, Value::chr(padRight(name.substr(0, std::min(n, name.size())), 20)));
    return;
  }
  const std::size_t room = static_cast<std::size_t>(std::min(w, 20));
  std::string rest = name;
  // Runs through all four lines even when the name is used up, so that old text in the later
  // titles is blanked. What is left after the fourth line is dropped.
  for (int i = 1; i <= 4; ++i) {
    std::string line;
    if (rest.size() <= room) {
      line = rest;
      rest.clear();
    } else {
      // Cuts after the last separator within the room, or at the full room if there is none. With
      // a room of 10, "Valoare totala" has its blank at index 7, so the cut is 8 and the lines are
      // "Valoare" and "totala". A punctuation mark stays at the end of its line.
      std::size_t cut = rest.find_last_of(" ;.,-", room - 1);
      cut = cut == std::string::npos ? room : cut + 1;
      line = rtrimBlanks(rest.substr(0, cut));
      rest = rest.substr(cut);
      while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    set(rt, "TL" + std::to_string(i), Value::chr(padRight(line, 20)));
  }
}

// F1 of a title: the value set, the field shows it.
void titleHelp(Runtime& rt, const std::string& field) {
  titleFromName(rt, field);
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (ui::Get* g = tk ? ui::getActive(*tk) : nullptr) {
    // The active field edits its own buffer, so the variable just set must be loaded into it
    // before it is drawn; otherwise the old title would stay on the screen.
    g->updateBuffer();
    g->display(tk->term());
  }
}

}  // namespace

std::string codePicture(const std::string& file) {
  std::string p;
  // A backslash makes the next character of the picture a literal: file "N6" gives "\N\6!!!!",
  // where the 6 is not read as part of a template.
  for (char c : file) p += std::string("\\") + c;
  return p + "!!!!";
}

void cmpsFieldHelps(ui::Window& form) {
  static const std::pair<const char*, const char*> kHelps[] = {
      {"CMPS_LRN", "D-rubrica de dictonar, N-nomenclator"},
      {"CMPS_FF", "X-vizualizare in fereastra"},
      {"CMPS_TF", "F1-completare cimp cf. denumirii"},
      {"CMPS_FG", "X-vizualizare, M-modificare, C-copiere si modificare"},
      {"CMPS_LL", "X-listare, =-cheie centralizare, T,U- totalizare, 1,2-coloane extras"}};
  std::vector<ui::FormItem>* items = ui::formItems(form);
  if (!items) return;
  // Items that are not entry fields, or hold none, are passed over. The match is on the full
  // variable name with its CMPS_ prefix, so renaming a form field without changing the table above
  // loses its help text.
  for (ui::FormItem& item : *items)
    if (auto* g = std::get_if<ui::GetRef>(&item); g && *g)
      for (const auto& [name, text] : kHelps)
        if ((*g)->name() == name) (*g)->cargo.help = text;
}

std::vector<std::string> nomAliases(Runtime& rt) {
  std::vector<std::string> out;
  auto defined = [&rt](const std::string& a) { return slotOf(rt, trimBlanks(a)) > 0; };
  // The heritage files first, then the files with a main help window, then
  // the master tables.
  for (std::size_t i = 0; i < kNomenclatures.size(); ++i) {
    // Index 7 is "sect", the first master table. The definable files go in just before it, which
    // gives the list its order.
    if (i == 7) {
      const Value defs = read_HlpDefinitions(rt, "");
      if (defs.isArray())
        for (const Value& d : defs.arrayRef()->items)
          if (d.isArray() && !d.arrayRef()->items.empty() && d.arrayRef()->items[0].isText()) {
            const std::string a = padRight(d.arrayRef()->items[0].str(), 4);
            // A linear search instead of a set keeps the order of first appearance while dropping
            // duplicates.
            if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
          }
    }
    const std::string& a = kNomenclatures[i];
    if (defined(a) && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  }
  return out;
}

bool nomOk(Runtime& rt, const std::string& aliasIn) {
  // The value comes from a field 12 wide and in any case, while the list holds lower-case names
  // padded to 4. "SECT" with its trailing blanks becomes "sect", and "L_" becomes "l_" with two
  // blanks.
  const std::string alias = padRight(lowerAscii(trimBlanks(aliasIn)), 4);
  const std::vector<std::string> all = nomAliases(rt);
  return std::find(all.begin(), all.end(), alias) != all.end();
}

void hlpRn(Runtime& rt, int top, int bottom) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return;
  const std::string letter = var(rt, "LRN");
  if (letter == "D") {
    // The rubrics of the running application.
    const Value mine = ui::nativeBlock(
        [](Runtime& r, std::vector<Value>&) {
          // The application is known by the first letter of H_APPLCODE in upper case, or "M" if
          // the variable is absent, blank or not text. With "sal" the letter is "S", so a rubric
          // whose TIP is "MS" is accepted and one whose TIP is "M" is not.
          const Value v = r.hasVar("H_APPLCODE") ? r.getVar("H_APPLCODE") : Value();
          const std::string app = v.isText() && !trimBlanks(v.str()).empty()
                                      ? upperAscii(trimBlanks(v.str())).substr(0, 1)
                                      : "M";
          table::WorkAreas& a = coreState(r).areas;
          table::Table* t = a.table(a.areaOf("dict"));
          // This TIP is the dictionary's column, not the type of the field being edited. Position
          // 0 means that the table or the column was not found, and the row is then refused.
          const int tip = t ? t->fieldPos(col::TIP) : 0;
          return Value::logical(tip && t->get(tip).str().find(app) != std::string::npos);
        },
        "{|| H_APPLCODE $ TIP}");
    callByName(rt, "HLP_DICTR",
               {Value::num(top), Value(), Value::num(bottom), Value::logical(false), mine});
    return;
  }
  if (letter != "N") return;
  std::vector<std::pair<std::string, std::string>> rows;  // alias, catalogue title
  for (const std::string& a : nomAliases(rt)) {
    // Slots count from 1 and the registry vector from 0, hence the - 1 below. An alias without a
    // valid slot is still listed, with an empty title.
    const int slot = slotOf(rt, trimBlanks(a));
    const auto& reg = coreState(rt).registry;
    rows.push_back({a, slot > 0 && slot <= static_cast<int>(reg.size())
                           ? reg[static_cast<std::size_t>(slot - 1)].title
                           : std::string()});
  }
  if (rows.empty()) {
    tk->beepErr();
    return;
  }
  // Centred: the value stands too far right for the list to open under it.
  auto list = ui::newListWindow(
      *tk, "", top, std::nullopt, bottom, std::nullopt, Value::chr(col::HELP),
      {ui::newLColumn(Value::chr("Alias"),
                      [&rows](int r) {
                        // List rows count from 1. The columns refer to the local rows vector,
                        // which works because the window is run and its choice read before this
                        // function returns.
                        return Value::chr(padRight(rows[static_cast<std::size_t>(r - 1)].first, 5));
                      }),
       ui::newLColumn(
           Value::chr(" Fisier nomenclator "),
           [&rows](int r) {
             // Padding and then cutting makes the title exactly 30 wide, whether it was shorter or
             // longer.
             return Value::chr(
                 padRight(rows[static_cast<std::size_t>(r - 1)].second, 30).substr(0, 30));
           })},
      static_cast<int>(rows.size()));
  tk->setExitKey(list.get(),
                 ui::Key{key::Enter, "Enter      - Revenire cu selectie",
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  tk->setExitKey(list.get(),
                 ui::Key{key::Esc, "Esc        - Revenire fara selectie",
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(false); }});
  const Value v = tk->popupWindow(list);
  const std::optional<int> row = ui::listChoice(*list);
  // The alias is typed back only if the list was left with Enter, which returns true, and a row
  // was chosen. Esc returns false and leaves the field as it was.
  if (v.isLogical() && v.logical() && row)
    ui::handBack(*tk, rows[static_cast<std::size_t>(*row - 1)].first, false);
}

// Starts a new field as type N, 12 wide with no decimals, its code holding the file's part and
// four blanks. TIPV starts equal to TIP, so the first change of type knows which type it came
// from. Marks and titles are not set here.
void cmps_Init(Runtime& rt) {
  set(rt, col::COMP, Value::chr(currentCode(rt) + "    "));
  set(rt, col::DENUM, Value::chr(std::string(30, ' ')));
  set(rt, col::TIP, Value::chr("N"));
  set(rt, "TIPV", Value::chr("N"));
  set(rt, col::LGE, Value::num(12, 3, 0));
  set(rt, col::LGZ, Value::num(0, 2, 0));
  for (const char* f : {col::FVAL, col::FINI}) set(rt, f, Value::chr(std::string(100, ' ')));
  set(rt, "LRN", Value::chr(" "));
  set(rt, "RN", Value::chr(std::string(12, ' ')));
  set(rt, col::DESCH, Value::chr("D"));
  set(rt, col::REZ, Value::chr("N"));
  set(rt, col::REZL, Value::chr("N"));
  set(rt, col::NB_UPD, Value::num(0, 3, 0));
}

// Run this once after each read of a row. The flags are converted in place from logicals, so a
// second run would find text, not a logical, and turn each "D" into "N".
void cmps_Read(Runtime& rt, bool copy) {
  for (const char* f : kFlags) {
    const Value v = rt.getVar(std::string("CMPS_") + f);
    set(rt, f, Value::chr(v.isLogical() && v.logical() ? "D" : "N"));
  }
  const std::string rubr = var(rt, col::RUBR), fisn = var(rt, col::FISN);
  // The rubric is tested first, so if a row holds both a rubric and a file, the form shows the
  // rubric.
  if (!trimBlanks(rubr).empty()) {
    set(rt, "LRN", Value::chr("D"));
    set(rt, "RN", Value::chr(padRight(rubr, 12)));
  } else if (!trimBlanks(fisn).empty()) {
    set(rt, "LRN", Value::chr("N"));
    set(rt, "RN", Value::chr(padRight(fisn, 12)));
  } else {
    set(rt, "LRN", Value::chr(" "));
    set(rt, "RN", Value::chr(std::string(12, ' ')));
  }
  set(rt, "TIPV", Value::chr(type(rt)));
  // A date is shown 10 wide, whatever width its description keeps.
  if (var(rt, col::TIP) == "D") set(rt, col::LGE, Value::num(10, 3, 0));
  // A copy starts as a field of its own: neither reservation flag is carried over, and NB_UPD
  // restarts at 0.
  if (copy) {
    set(rt, col::REZ, Value::chr("N"));
    set(rt, col::REZL, Value::chr("N"));
    set(rt, col::NB_UPD, Value::num(0, 3, 0));
  }
}

FieldRow fieldRowFromBuffer(Runtime& rt) {
  FieldRow row;
  entity::TableScope s(rt, "cmps");
  // The plain copy of the columns must come first, since the lines after it overwrite the ones
  // whose form differs between buffer and table. If the table cannot be had, the row holds just
  // those converted columns.
  if (table::Table* t = s.table())
    for (const table::FieldDesc& f : t->fields()) row[f.name] = rt.getVar("CMPS_" + f.name);
  for (const char* f : kFlags) row[f] = Value::logical(yes(var(rt, f)));
  const std::string letter = var(rt, "LRN"), rn = var(rt, "RN");
  // The letter decides which of the two columns receives the value; the other is stored blank, and
  // with a blank letter both are. This is the reverse of the choice made in cmps_Read.
  row[col::RUBR] = Value::chr(padRight(letter == "D" ? rn : "", 12).substr(0, 12));
  // A file alias takes 4 characters of the 12 in the buffer, so "sect" followed by eight blanks is
  // stored as "sect".
  row[col::FISN] = Value::chr(
      padRight(letter == "N" ? rn.substr(0, std::min<std::size_t>(4, rn.size())) : "", 4));
  row[col::COMP] = Value::chr(padRight(upperAscii(trimBlanks(var(rt, col::COMP))), 6));
  if (type(rt) == "D") row[col::LGE] = Value::num(10, 3, 0);
  return row;
}

std::string cmpsFormTitle(Runtime& rt, char op) {
  // Any operation other than 'V', 'E' or 'A' gets the heading for deletion.
  const char* prefix = op == 'V'   ? "     VIZUALIZARE CIMP / "
                       : op == 'E' ? "     MODIFICARE CIMP / "
                       : op == 'A' ? "     ADAUGARE CIMP / "
                                   : "     STERGERE CIMP / ";
  const Value plural = entrySlot(rt, currentIndex(rt), kPlural);
  std::string t = prefix + (plural.isText() ? trimBlanks(plural.str()) : std::string());
  // The prefix's five leading blanks count towards the length. The modify prefix has 23
  // characters, so a plural of 8 gives 31 and leaves 37 blanks: 18 on the left and 19 on the
  // right. A title of 68 or more is neither padded nor cut.
  if (t.size() < 68) {
    const std::size_t left = (68 - t.size()) / 2;
    t = std::string(left, ' ') + t + std::string(68 - t.size() - left, ' ');
  }
  return t + (yes(var(rt, col::DESCH)) ? "[Deschis]" : "[Inchis]");
}

namespace {

// Which fields the mode lets in, by kind: "key" the code and the type, "e" a
// plain edit's, "m" marks and titles, "x" an export edit's.
struct FieldStates {
  FormMode mode;
  bool attach = false;  // attaching the field to windows and lists
  bool exp = false;     // an export's edit
  std::function<int(const FormMode&)> operator()(const std::string& kind) const {
    // The mode and flags are captured by copy because the form fields outlive the FieldStates
    // object, which is local to cmpsFormFields. The rule uses this stored mode and ignores the
    // argument passed to it.
    return [mode = mode, attach = attach, exp = exp, kind](const FormMode&) {
      // The order of the tests matters. Viewing and deleting lock everything first, then adding
      // opens everything whatever the argument. Only an edit goes on to tell attaching, an export
      // and a plain edit apart. The name, of kind "x", is therefore editable in a plain or export
      // edit but locked while attaching.
      if (mode.op == 'V' || mode.op == 'D') return entity::kLocked;
      if (mode.op == 'A') return kind == "key" ? entity::kRequired : entity::kEditable;
      if (kind == "key") return entity::kLocked;
      if (attach) return kind == "m" ? entity::kEditable : entity::kLocked;
      if (exp) return kind == "m" || kind == "x" ? entity::kEditable : entity::kLocked;
      return entity::kEditable;
    };
  }
};

// The ruler over the formulas and the titles.
constexpr char kRuler[] = "12345678901234567890";

// Row 0: the field's code and name.
void keyFields(Runtime& rt, const FieldStates& state, std::vector<FormField>& v) {
  const std::string file = currentCode(rt);
  FormField code = at("Cimp          :", col::COMP, 0, 1, codePicture(file));
  code.state = state("key");
  // The code must be longer than the file's two characters, begin with them and not be in use yet:
  // for file "N6", a bare "N6" is refused as empty.
  code.valid = [file](Runtime& r, const Value& x) -> std::string {
    const std::string c = upperAscii(trimBlanks(text(x)));
    if (c.size() <= 2 || c.compare(0, 2, file) != 0) return "Cimp vid!";
    FieldRow row;
    return readFieldRow(r, c, &row) ? "Cimp EXISTENT !" : "";
  };
  code.helpRun = fileFieldsHelp;
  v.push_back(code);
  FormField name = at("Denumire cimp      :", col::DENUM, 0, 26);
  name.state = state("x");
  name.valid = [](Runtime&, const Value& x) {
    return trimBlanks(text(x)).empty() ? std::string(ui::text::kNoName) : std::string();
  };
  v.push_back(name);
}

// Row 1: the type, the width and the decimals.
void shapeFields(const FieldStates& state, std::vector<FormField>& v) {
  FormField tip = at("Tip           :", col::TIP, 1, 1, "!");
  tip.state = state("key");
  tip.valid = [](Runtime& r, const Value& x) -> std::string {
    const std::string t = upperAscii(trimBlanks(text(x)));
    if (const Verdict vd = val_Tip(t); !vd.ok()) return vd.message;
    // The type the form held before: the variable holds the new one already.
    FieldShape f = shape(r);
    // With an empty TIPV the new type stands for the old one too, so the entry does not count as a
    // change.
    const std::string was = var(r, "TIPV").empty() ? t : var(r, "TIPV");
    set(r, "TIPV", Value::chr(t));
    // Set explicitly so that typeChanged sees the normalised new type. It adjusts the width and
    // decimals in f, which must then be written back to the buffer.
    f.type = t;
    typeChanged(was, &f);
    set(r, col::LGE, Value::num(f.width, 3, 0));
    set(r, col::LGZ, Value::num(f.dec, 2, 0));
    // Type M closes the file-window marks and title, so what they held is blanked here; the user
    // could no longer reach those fields to clear them.
    if (t == "M" && was != "M") {
      set(r, col::FF, Value::chr(std::string(20, ' ')));
      set(r, col::TF, Value::chr(std::string(50, ' ')));
    }
    // The same two types that let the source letter be entered. For the others, a source left from
    // the earlier type would still be stored by fieldRowFromBuffer.
    if (t != "C" && t != "T") {
      set(r, "LRN", Value::chr(" "));
      set(r, "RN", Value::chr(std::string(12, ' ')));
    }
    return "";
  };
  // Besides the values changed above, this names the computed labels, whose wording depends on the
  // type and the source letter.
  tip.refreshes = {"LGE", "LGZ", "FF", "TF", "LRN", "RN", "_LAT", "_ZEC", "_RNL"};
  v.push_back(tip);
  v.push_back(shows("_LAT", 1, 26, [](Runtime& r) {
    return std::string(type(r) == "M" ? "Latime text        :" : "Latime cimp        :");
  }));
  FormField lge = at("", col::LGE, 1, 46, "999");
  lge.state = state("e");
  // A date has a fixed width, and a reserved width may not be changed.
  lge.when = [](Runtime& r) { return type(r) != "D" && !yes(var(r, col::REZL)); };
  lge.valid = [](Runtime& r, const Value& x) -> std::string {
    FieldShape f = shape(r);
    f.width = x.isNum() ? static_cast<int>(x.num()) : 0;
    const Verdict vd = cmps_VerLat(f);
    if (!vd.ok()) return vd.message;
    // A warning is shown but does not refuse the value. The decimals are then checked against the
    // new width, so a width can be refused because of the decimals already entered.
    if (!vd.warning.empty())
      if (ui::Toolkit* tk = entity::toolkitOf(r)) tk->mesWar(vd.warning);
    return val_Lgz(f).message;
  };
  v.push_back(lge);
  v.push_back(shows("_ZEC", 1, 55, [](Runtime& r) {
    return std::string(type(r) == "M" ? "Lung.fer.text:" : "     Zecimale:");
  }));
  FormField lgz = at("", col::LGZ, 1, 69, "99");
  lgz.state = state("e");
  lgz.when = [](Runtime& r) {
    // The reservation closes this field for type N but not for type M, where it holds another
    // measure, as its label shows.
    return (type(r) == "N" && !yes(var(r, col::REZL))) || type(r) == "M";
  };
  lgz.valid = [](Runtime& r, const Value& x) {
    FieldShape f = shape(r);
    f.dec = x.isNum() ? static_cast<int>(x.num()) : 0;
    return val_Lgz(f).message;
  };
  v.push_back(lgz);
}

// Row 2: the condition field and the dictionary rubric or file of the values.
void sourceFields(const FieldStates& state, const std::string& exportCode,
                  std::vector<FormField>& v) {
  if (exportCode.empty()) {
    FormField cond = at("Cimp conditie :", col::COND, 2, 1, "@!");
    cond.state = state("e");
    cond.valid = [](Runtime& r, const Value& x) { return valCond(r, text(x)); };
    cond.helpRun = fileFieldsHelp;
    v.push_back(cond);
  } else {
    // An export keeps a condition of its own in a column named after its code, such as E1COND for
    // "E1", so editing it leaves the field's general condition alone.
    FormField cond = at("Cimp conditie :", exportCode + "COND", 2, 1, "@!");
    cond.state = state("x");
    cond.optional = true;
    cond.valid = [exportCode](Runtime& r, const Value& x) -> std::string {
      const std::string c = upperAscii(trimBlanks(text(x)));
      if (c.empty()) return "";
      FieldRow row;
      // Unlike valCond, this accepts a field of any registered file and sets no limit on type or
      // width. The length test keeps a bare file code from passing as a field.
      return c.size() > 2 && registeredCode(r, c.substr(0, 2)) && readFieldRow(r, c, &row)
                 ? ""
                 : "Cimp conditie inexistent !";
    };
    cond.helpRun = fileFieldsHelp;
    v.push_back(cond);
  }
  FormField lrn = at("Dictionar/Nomenclat:", "LRN", 2, 26, "!");
  lrn.state = state("e");
  lrn.when = [](Runtime& r) { return type(r) == "C" || type(r) == "T"; };
  lrn.valid = [](Runtime& r, const Value& x) -> std::string {
    const std::string l = text(x).empty() ? " " : text(x).substr(0, 1);
    if (l != "D" && l != "N" && l != " ") return "Eroare, tastati: D sau N !";
    // A new letter makes the old value meaningless, since a rubric name is not a file alias.
    // Passing through the field without changing the letter keeps the value.
    if (ui::Toolkit* tk = entity::toolkitOf(r))
      if (ui::Get* g = ui::getActive(*tk); g && g->changed())
        set(r, "RN", Value::chr(std::string(12, ' ')));
    return "";
  };
  lrn.refreshes = {"RN", "_RNL"};
  v.push_back(lrn);
  v.push_back(shows("_RNL", 2, 55, [](Runtime& r) {
    const std::string l = var(r, "LRN");
    return std::string(l == "D" ? "Rubrica :" : l == "N" ? "Fisier  :" : "         ");
  }));
  FormField rn = at("", "RN", 2, 64, "@X");
  rn.state = state("e");
  rn.when = [](Runtime& r) { return var(r, "LRN") == "D" || var(r, "LRN") == "N"; };
  rn.valid = valRn;
  rn.helpRun = [](Runtime& r, int top, int, int bottom) { hlpRn(r, top, bottom); };
  // valRn may have changed the width to fit the rubric.
  rn.refreshes = {col::LGE};
  v.push_back(rn);
}

// Rows 3 to 5: the validation and initialisation formulas.
void formulaFields(Runtime& rt, const FieldStates& state, std::vector<FormField>& v) {
  const int sw = screenWidth(rt);
  // On 80 columns this gives "@XS52", a window of 52 columns in which the 100-character formula
  // scrolls. The width never goes below 10.
  const std::string scroll = "@XS" + std::to_string(std::max(10, sw - 2 - 26));
  FormField fval = at("Formula validare       :", col::FVAL, 3, 1, scroll);
  fval.state = state("e");
  fval.valid = [](Runtime& r, const Value& x) { return valFVal(r, text(x)); };
  fval.helpRun = [](Runtime& r, int top, int left, int) {
    callByName(r, "HLP_FORMULE", {Value::num(top), Value::num(left), Value::chr("ctfa")});
  };
  v.push_back(fval);
  FormField fini = at("Formula initializare   :", col::FINI, 4, 1, scroll);
  fini.state = state("e");
  // This is a whole expression, so it is compiled as it stands, without the .T. that valFVal adds.
  fini.valid = [](Runtime& r, const Value& x) {
    return compiles(r, text(x)) ? std::string() : std::string("Formula eronata !");
  };
  fini.helpRun = [](Runtime& r, int top, int left, int) {
    callByName(r, "HLP_FORMULE", {Value::num(top), Value::num(left), Value::chr("cfa")});
  };
  v.push_back(fini);
  // The rulers stand over the values of the rows below: the marks start at column 26 and the
  // titles at 57, which is column 50 plus the six characters of "Titlu:" and one gap.
  v.push_back(shows("_R1", 5, 26, [](Runtime&) { return std::string(kRuler); }));
  v.push_back(shows("_R2", 5, 57, [](Runtime&) { return std::string(kRuler); }));
}

// F1 on a marks field: the definitions of the kind, the one chosen marked
// (HLP_TFL in mark mode), under the field or higher.
std::function<void(Runtime&, int, int, int)> marksHelp(const char* kind) {
  // The pointer itself is captured, not the text, so pass a string literal or something else that
  // outlives the form.
  return [kind](Runtime& r, int top, int left, int bottom) {
    callByName(r, "HLP_TFL",
               {Value::num(pickListTop(top, bottom)), Value::num(left), Value::num(bottom),
                Value::logical(true), Value::chr(kind)});
  };
}

// Rows 6 to 9: the windows and lists that show the field, and its titles.
void markFields(const FieldStates& state, std::vector<FormField>& v) {
  FormField ff = at("Fereastra fisier       :", col::FF, 6, 1, "@!");
  ff.state = state("m");
  // Matches the type check, which blanks FF and TF on a change to M.
  ff.when = [](Runtime& r) { return type(r) != "M"; };
  ff.valid = marks("X", "Marcati ferestrele in care apare cu X !");
  ff.helpRun = marksHelp("2");
  v.push_back(ff);
  FormField tf = at("Titlu:", col::TF, 6, 50, "@xS20");
  tf.state = state("m");
  tf.when = [](Runtime& r) { return type(r) != "M"; };
  tf.helpRun = [](Runtime& r, int, int, int) { titleHelp(r, col::TF); };
  v.push_back(tf);
  FormField fg = at("Fereastra articol      :", col::FG, 7, 1, "@!");
  fg.state = state("m");
  fg.valid = marks("XMC", "Marcati ferestrele in care apare cu: X, M sau C !");
  fg.helpRun = marksHelp("3");
  v.push_back(fg);
  FormField tg = at("Titlu:", col::TG, 7, 50, "@xS20");
  tg.state = state("m");
  tg.helpRun = [](Runtime& r, int, int, int) { titleHelp(r, col::TG); };
  v.push_back(tg);
  FormField ll = at("Lista                  :", col::LL, 8, 1, "@!");
  ll.state = state("m");
  ll.valid = marks("XTU12=", "Marcati listele in care apare cu: X, =, T, U, 1 sau 2 !");
  ll.helpRun = marksHelp("5");
  v.push_back(ll);
  for (int i = 1; i <= 4; ++i) {
    FormField t =
        at(i == 1 ? "Titlu:" : "", "TL" + std::to_string(i), 7 + i, i == 1 ? 50 : 56, "@xS20");
    t.state = state("m");
    // Passes TL1 from any of the four lines: the name is wrapped over the whole set, so F1
    // rewrites them together.
    t.helpRun = [](Runtime& r, int, int, int) { titleHelp(r, col::TL1); };
    t.refreshes = {col::TL1, col::TL2, col::TL3, col::TL4};
    v.push_back(t);
  }
  v.push_back(shows("_R3", 9, 26, [](Runtime&) { return std::string(kRuler); }));
}

}  // namespace

std::vector<FormField> cmpsFormFields(Runtime& rt, const FormMode& mode) {
  const bool attach = mode.arg == "T";
  // Any two-character argument counts as an export code; "T" means attaching, and anything else
  // gives the plain form.
  const std::string exportCode = !attach && mode.arg.size() == 2 ? mode.arg : "";
  const FieldStates state{mode, attach, !exportCode.empty()};
  std::vector<FormField> v;
  keyFields(rt, state, v);
  shapeFields(state, v);
  sourceFields(state, exportCode, v);
  // Built for an export too, and then removed below with everything under row 2.
  formulaFields(rt, state, v);
  markFields(state, v);
  // Above an export's formulas the form keeps its first three rows.
  if (!exportCode.empty()) std::erase_if(v, [](const FormField& f) { return f.row > 2; });
  return v;
}

}  // namespace qv::definable
