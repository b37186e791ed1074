// The code dictionary over the entity template: its terms, their form and
// the refusals of reserved and foreign terms.
//
// Layer: reference. See dictionary.h.
#include "reference/dictionary/dictionary.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

// These values index the vector that columns() returns, and the layouts, the pick columns and the
// printed list name their columns by them. A column added or moved here must take the same place
// there.
enum Col {
  kHiddenRubric,
  kRubric,
  kTerm,
  kName,
  kName2,
  kOrd,
  kOfApplication,
  kWidth,
  kKind,
  kName1,
  kUsesWord
};

std::string yesNo(bool b) {
  return b ? "DA" : "NU";
}

// A width outside 1 to 30 counts as 30: 0 and 45 both give 30, while 12 stays 12. termPicture,
// termTaken and adjustCopy size strings by the result, so it must stay positive.
int width(Runtime& rt) {
  int n = static_cast<int>(rt.getVar("DICT_LUNG").num());
  return n < 1 ? 30 : n > 30 ? 30 : n;
}

// The term field: codes in upper case, as wide as the rubric's terms.
std::string termPicture(Runtime& rt) {
  // At width 5 a code gets the picture "!!!!!", which turns letters to upper case, and free text
  // gets "XXXXX", which takes them as typed.
  bool upper = rt.getVar("DICT_UPPER").logical();
  return std::string(static_cast<std::size_t>(width(rt)), upper ? '!' : 'X');
}

// The display lines of the form.
void showFlags(Runtime& rt) {
  // DICT_REZC and DICT_TIPC are derived from DICT_REZ and DICT_TIP, so code that changes either
  // source has to call this again before the form shows them.
  rt.setVar("DICT_REZC", Value::chr(yesNo(rt.getVar("DICT_REZ").logical())));
  rt.setVar("DICT_TIPC",
            Value::chr(yesNo(usesApplication(rt.getVar("DICT_TIP").str(), applicationCode(rt)))));
}

// Another live term of the rubric with the buffer's significant characters.
bool termTaken(Runtime& rt, std::uint32_t self) {
  // Both parts are brought to fixed lengths because strings of unequal length do not compare
  // equal. resize pads as well as cuts: at width 3, "AB" becomes "AB " and "ABCD" becomes "ABC".
  std::string rubric = rt.getVar("DICT_RUB").str();
  rubric.resize(12, ' ');
  std::string term = rt.getVar("DICT_TERM").str();
  term.resize(static_cast<std::size_t>(width(rt)), ' ');
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  const int rub = t->fieldPos(col::RUB);
  // The soft seek lands on the rubric's first row or beyond it, and the walk ends at the first row
  // of another rubric. It therefore depends on an order that keeps a rubric's rows together.
  for ((void)t->seek(Value::chr(rubric), table::SeekMode::Soft);
       !t->eof() && t->get(rub).str() == rubric; (void)t->skip(1)) {
    // Record numbers start at 1, so a self of 0 leaves out no row; a saved record passes its own
    // number and does not clash with itself.
    if (t->deleted() || t->recNo() == self) continue;
    // The row's term is cut to its own LUNG first, then fitted to the new term's width. Against a
    // new "ABC" of width 3, a row holding "ABCDE" is shortened to "ABC" and counts as taken.
    std::string key = termKey(*t).substr(12);
    key.resize(term.size(), ' ');
    if (key == term) return true;
  }
  return false;
}

// Edit and delete: never a reserved term, never another application's.
std::string mayOpen(Runtime& rt, char op) {
  // The reserved mark is tested before the application, so a reserved term of another application
  // is refused as reserved. An empty string lets the operation go on.
  if (rt.getVar("DICT_REZ").logical())
    return op == 'E' ? text::kReservedEdit : text::kReservedDelete;
  if (usesApplication(rt.getVar("DICT_TIP").str(), applicationCode(rt))) return "";
  return std::string(text::kNotOfApplication) + applicationName(rt) + "." +
         (op == 'E' ? text::kEditAbandoned : text::kDeleteAbandoned);
}

std::vector<entity::BrowseColumn> columns() {
  entity::BrowseColumn hidden = columnOf(col::RUB, col::RUB, 1);
  // The "N" flag marks a column that takes no room on the screen; the rubric is still there for
  // the browse to work with.
  hidden.flags = "N";
  entity::BrowseColumn name = columnOf("Denumire" + std::string(32, ' '), col::DEN);
  name.substring = true;
  // Copied once substring is set, so it searches as the first name column does and differs from it
  // by the heading alone.
  entity::BrowseColumn name1 = name;
  name1.heading = "Denumire 1" + std::string(30, ' ');
  entity::BrowseColumn name2 = columnOf("Denumire 2" + std::string(30, ' '), col::DEN2);
  name2.optional = true;
  name2.substring = true;
  entity::BrowseColumn mine = columnOf("Tip qVELTO ?", "");
  mine.data = [](Runtime& rt, table::Table& t) {
    bool uses = usesApplication(t.get(t.fieldPos(col::TIP)).str(), applicationCode(rt));
    return Value::chr(uses ? "D" : "N");
  };
  // Has to agree with the "D" that mine.data gives for a term of this application; a change of
  // that letter must be made in both places.
  mine.filter = "D";
  entity::BrowseColumn lung = columnOf("Latime", col::LUNG, 0, "", false, "99");
  entity::BrowseColumn kind = columnOf("Cod/Text", "");
  // "Cod " carries a trailing blank so that both words are four characters wide.
  kind.data = [](Runtime&, table::Table& t) {
    return Value::chr(t.get(t.fieldPos(col::UPPER)).logical() ? "Cod " : "Text");
  };
  // The lists say it in a word.
  entity::BrowseColumn usesWord = columnOf("Tip qVELTO ?", "");
  usesWord.data = [](Runtime& rt, table::Table& t) {
    bool uses = usesApplication(t.get(t.fieldPos(col::TIP)).str(), applicationCode(rt));
    return Value::chr(uses ? "Da" : "Nu");
  };
  return {hidden,
          columnOf("   Rubrica  ", col::RUB, 0, "HLP_DICTR"),
          columnOf("           Termen             ", col::TERM),
          name,
          name2,
          columnOf("Ord", col::ORD),
          mine,
          lung,
          kind,
          name1,
          usesWord};
}

std::vector<entity::FormField> termFields() {
  entity::FormField term = fieldOf("Termen    :", col::TERM);
  term.pictureOf = termPicture;
  term.state = [](const entity::FormMode& m) {
    return m.op == 'A' ? entity::kRequired : entity::kLocked;
  };
  // The value goes into DICT_TERM before the check because termTaken reads the term from there,
  // not from an argument. A new term has no record yet, hence the 0.
  term.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (rt.getVar("X_OPER").str() != "A") return "";
    rt.setVar("DICT_TERM", v);
    return termTaken(rt, 0) ? text::kTermExists : "";
  };
  entity::FormField name = fieldOf("Denumire  :", col::DEN);
  entity::FormField name2 = fieldOf("         2:", col::DEN2);
  name2.optional = true;
  entity::FormField ord = fieldOf("Nr.ordine :", col::ORD, "!!!");
  // REZC and TIPC are not entered by the user: showFlags fills their variables, and the locked
  // state keeps the cursor from changing them.
  auto display = [](const char* label, const char* field) {
    entity::FormField f = fieldOf(label, field);
    f.state = [](const entity::FormMode&) { return entity::kLocked; };
    return f;
  };
  return {term, name, name2, ord, display("Rezervat  :", "REZC"), display("Tip qVELTO:", "TIPC")};
}

// The fields for the table at hand: with a second name, "Denumire 1:" over
// "         2:"; without, "Denumire  :" alone.
std::vector<entity::FormField> withNames(Runtime& rt, std::vector<entity::FormField> fields) {
  auto& areas = coreState(rt).areas;
  table::Table* t = areas.table(areas.areaOf("dict"));
  // fieldPos gives 0 for a field the table lacks, so two is true just when DEN2 exists. Without an
  // open table the form falls back to the single name.
  const bool two = t && t->fieldPos(col::DEN2);
  std::vector<entity::FormField> out;
  for (entity::FormField& f : fields) {
    if (f.field == col::DEN2 && !two) continue;
    if (f.field == col::DEN && two) f.label = "Denumire 1:";
    // Moving out is harmless because fields was taken by value; the caller's vector keeps its
    // entries.
    out.push_back(std::move(f));
  }
  return out;
}

// Both entities start from this definition and then add their own form, so a change here reaches
// the term form and the rubric form alike.
void baseDefinition(entity::EntityDef& d) {
  d.alias = "dict";
  d.title = "Dictionar";
  d.noun = "termen";
  d.keyField = col::RUB;
  d.columns = columns();
  // With a second name the "Fereastra" menu shows one name or the other.
  auto layout = [](const char* caption, int name, const char* needs, const char* title) {
    return entity::Layout{
        caption, {kHiddenRubric, kRubric, kTerm, name, kOrd, kOfApplication}, false, {}, -1, needs,
        title};
  };
  // The conditions exclude each other: "!DEN2" keeps the first layout for tables without a second
  // name, and the other two need that field.
  d.layouts = {layout("", kName, "!DEN2", ""),
               layout("01 Denumire 1", kName1, col::DEN2, "Dictionar / Denumire 1"),
               layout("02 Denumire 2", kName2, col::DEN2, "Dictionar / Denumire 2")};
  d.pickColumns = {kHiddenRubric, kTerm, kName, kOrd};
  d.menu.view = "Vizualizare";
  d.menu.edit = "Modificare";
  d.menu.create = "Termen";
  d.menu.copy = "Adaugare prin copiere";
  d.menu.remove = "Stergere";
  d.menu.lists = "Listare selectiva";
  d.menu.back = "Esc-revenire";
  // With a second name the "Fereastra" entry takes room: the lists shorten.
  d.menuFor = [menu = d.menu](const table::Table& t) {
    // The captions were copied into the lambda when it was created, so a caption changed in d.menu
    // after that point does not show up here.
    entity::MenuCaptions m = menu;
    if (t.fieldPos(col::DEN2)) m.lists = "Listare sel.";
    return m;
  };
  d.addEntries = {{"Rubrica", "DICT_ADDR"}, {std::string(21, '\xC4'), ""}};
  d.lists = {{"Listare selectiva",
              "DICT",
              "Dictionar",
              {kRubric, kOrd, kTerm, kName, kName2, kWidth, kKind, kUsesWord}}};
  d.lists[0].under = {{kName2, kName}};
  // The same search as the term field's check, but with the record at hand left out, so that
  // saving an unchanged term is not refused as a duplicate of itself.
  d.keyTaken = [](Runtime& rt, table::Table&, std::uint32_t self) { return termTaken(rt, self); };
  d.mayOpen = mayOpen;
  d.afterRead = showFlags;
  // A new term takes the rubric, width, kind and applications of the term
  // the browse stands on.
  d.afterInit = [](Runtime& rt) {
    auto& areas = coreState(rt).areas;
    if (table::Table* t = areas.table(areas.areaOf("dict")); t && !t->eof()) {
      // The values come from the row the table stands on, so this must run before anything moves
      // it. On an empty table the initialised values stay.
      for (const char* f : {col::RUB, col::LUNG, col::UPPER, col::TIP})
        rt.setVar(std::string("DICT_") + f, t->get(t->fieldPos(f)));
    }
    rt.setVar("DICT_REZ", Value::logical(false));
    // Comes last because it turns the final DICT_REZ and DICT_TIP into their display words; called
    // earlier, it would show the values from before the copy.
    showFlags(rt);
  };
  // A copy keeps the names, cuts the term to the width and is not reserved.
  d.adjustCopy = [](Runtime& rt) {
    // The tail is blanked, not removed, so the string keeps its length: at width 3, "ABCDE"
    // becomes "ABC" followed by two blanks.
    std::string term = rt.getVar("DICT_TERM").str();
    if (term.size() > static_cast<std::size_t>(width(rt)))
      term.replace(static_cast<std::size_t>(width(rt)), std::string::npos,
                   term.size() - static_cast<std::size_t>(width(rt)), ' ');
    rt.setVar("DICT_TERM", Value::chr(term));
    rt.setVar("DICT_REZ", Value::logical(false));
    showFlags(rt);
  };
}

}  // namespace

// Rubric "TVA" with TERM "19XY" and LUNG 2 gives "TVA", nine blanks and "19". The first part is
// exactly 12 characters long, and callers rely on that when they take substr(12) as the term.
// Without a LUNG field, or with a LUNG beyond the term's length, the whole term counts.
std::string termKey(table::Table& t) {
  std::string k = t.get(t.fieldPos(col::RUB)).str();
  k.resize(12, ' ');
  std::string v = t.get(t.fieldPos(col::TERM)).str();
  int lung = t.fieldPos(col::LUNG);
  int n = lung ? static_cast<int>(t.get(lung).num()) : static_cast<int>(v.size());
  if (n >= 0 && static_cast<std::size_t>(n) < v.size()) v.resize(static_cast<std::size_t>(n));
  return k + v;
}

// An application is marked in TIP by one character, the first of its code: with code "C1", a TIP
// of "AC" matches. An empty code matches no term.
bool usesApplication(const std::string& tip, const std::string& code) {
  return !code.empty() && tip.find(code[0]) != std::string::npos;
}

// The flag lives in the runtime, starts off, and is returned by reference so that a caller can
// both read and set it.
bool& applicationFilter(Runtime& rt) {
  struct Flag {
    bool on = false;
  };
  return rt.ext<Flag>().on;
}

entity::EntityRef dictionaryEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  baseDefinition(*d);
  d->afterOpen = [](Runtime& rt) {
    // With the flag off the table opens unfiltered and the browse can show foreign terms too; the
    // column filter on "D" is then what narrows it.
    if (!applicationFilter(rt)) return true;
    auto& areas = coreState(rt).areas;
    table::Table* t = areas.table(areas.areaOf("dict"));
    if (!t) return false;
    const std::string code = applicationCode(rt);
    const int tip = t->fieldPos(col::TIP);
    // The code and the field position are captured by value because the filter goes on running
    // after this function has returned.
    t->setFilter(
        [t, tip, code] { return !t->deleted() && usesApplication(t->get(tip).str(), code); },
        col::TIP);
    (void)t->goTop();
    return true;
  };
  d->fields = termFields();
  // Whether DEN2 exists is known once a table is open, so the fields are worked out per form and
  // not when the definition is built.
  d->formFor = [](Runtime& rt, const entity::FormMode&) { return withNames(rt, termFields()); };
  d->formTitleOf = [](Runtime& rt) { return rtrimBlanks(rt.getVar("DICT_RUB").str()); };
  return d;
}

// Unlike dictionaryEntity, this sets no afterOpen, so applicationFilter does not narrow the table
// for the rubric form.
entity::EntityRef rubricEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  baseDefinition(*d);
  d->formTitle = "RUBRICA";
  entity::FormField rubric = fieldOf("Rubrica   :", col::RUB);
  rubric.state = [](const entity::FormMode&) { return entity::kRequired; };
  rubric.valid = [](Runtime& rt, const Value& v) {
    std::vector<Value> args{v};
    Value r = rt.callFunction("VALRUBR", args);
    // A check that returns something other than text counts as accepted, the same as an empty
    // string.
    return r.isText() ? r.str() : std::string();
  };
  rubric.help = "HLP_DICTR";
  rubric.refreshes = {"TIPCT", "LUNG", "TERM"};
  entity::FormField kind = fieldOf("Tip [C,T] :", "TIPCT", "!");
  kind.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (v.str() != "C" && v.str() != "T") return text::kCodeOrText;
    // TIPCT is an entry letter only; what termPicture reads is DICT_UPPER, so the answer is
    // carried over here, "C" as true and "T" as false.
    rt.setVar("DICT_UPPER", Value::logical(v.str() == "C"));
    return "";
  };
  // The term's picture depends on the kind just entered, "!" or "X", so the term has to be drawn
  // again.
  kind.refreshes = {col::TERM};
  entity::FormField lung = fieldOf("Latime    :", col::LUNG, "99");
  lung.valid = [](Runtime& rt, const Value& v) {
    std::vector<Value> args{v};
    Value r = rt.callFunction("VALLAT", args);
    return r.isText() ? r.str() : std::string();
  };
  lung.refreshes = {col::TERM};
  // The rubric's rows stand above a line, the first term's under it.
  entity::FormField line;
  line.field = "LINIE";
  line.rule = true;
  d->fields = {rubric, kind, lung, line};
  for (const entity::FormField& f : termFields()) d->fields.push_back(f);
  // fields is copied into the lambda at this point, so the term's fields must already have been
  // appended.
  d->formFor = [fields = d->fields](Runtime& rt, const entity::FormMode&) {
    return withNames(rt, fields);
  };
  return d;
}

}  // namespace qv::reference
