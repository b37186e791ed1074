// The section editor's aids.
//
// Layer: scripts/doctypes. See editor_aids.h.
#include "scripts/doctypes/editor_aids.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/def_builders.h"
#include "platform/term/keys.h"
#include "scripts/doctypes/print_form.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/sections.h"
#include "scripts/store/command_store.h"
#include "scripts/store/hooks.h"
#include "ui/browse/browse.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::doctypes {
namespace {

constexpr char kF1Fields[] = "F1         - Lista cimpurilor";
constexpr char kF1Variables[] = "F1         - Variabile de validare, model si contare";
constexpr char kOutOfRange[] = "Valoare eronata !";

// Whether the run has TDOC_E, found once.
struct ExternalEditorRun {
  // Empty until the first question, then the answer for the rest of the run.
  std::optional<bool> exists;
};

std::string buffer(Runtime& rt, const char* field) {
  return rt.getVar(std::string("TDOC_") + field).str();
}
// A variable that is not a number counts as 0, and a fraction is cut off. The page sums below can
// therefore be worked out on a buffer that is not filled yet.
int number(Runtime& rt, const char* field) {
  Value v = rt.getVar(std::string("TDOC_") + field);
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

// The captions of the option window, as the sections menu names them.
std::string sectionCaption(const std::string& section) {
  // A section not in this list is captioned with its own name, so a new section still gets a
  // usable title.
  if (section == kMacheta) return "/ MACHETA/ Parametri";
  if (section == kFreeText) return "/ TXTLIBER/ Text liber";
  if (section == kInit) return "/ INITIALIZARE/ Formule";
  if (section == kValidation) return "/ VALIDARE/ Formule";
  if (section == kForm) return "/ MODEL/ Formular";
  if (section == kFields) return "/ MODEL/ Formule";
  if (section == kPosting) return "/ CONTARE/ Formule";
  return "/ " + section;
}

}  // namespace

// The slot counts from 1, hence the -1 into the registry. An alias without a slot gives an empty
// text, to which no slash is added; otherwise the result ends in a slash and a file name can be
// appended directly.
std::string catalogueDir(Runtime& rt, const char* alias) {
  const int slot = slotOf(rt, alias);
  std::string dir = slot > 0 ? coreState(rt).registry[static_cast<std::size_t>(slot - 1)].dir : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

namespace {

// "Lista de cimpuri": the chosen field typed as "{NAME    }".
void fieldListHelp(Runtime& rt, ui::Toolkit& tk, const std::string& fields) {
  const std::vector<FieldRow> rows = fieldRows(fields);
  // An empty list window would offer nothing to choose, so the key only beeps.
  if (rows.empty()) {
    tk.beepErr();
    return;
  }
  // The column callbacks hold `rows` by reference and count rows from 1. The window must therefore
  // be finished with before this function returns, as it is after popupWindow.
  std::vector<ui::LColumn> cols{
      ui::newLColumn(Value::chr("         Cod        "),
                     [&rows](int r) {
                       return Value::chr(padRight(rows[static_cast<std::size_t>(r - 1)].name, 20));
                     }),
      ui::newLColumn(Value::chr("           Denumire           "),
                     [&rows](int r) {
                       return Value::chr(
                           padRight(rows[static_cast<std::size_t>(r - 1)].description, 30));
                     }),
      ui::newLColumn(Value::chr("Lg.Cimp"), [&rows](int r) {
        return Value::chr(padLeft(std::to_string(rows[static_cast<std::size_t>(r - 1)].length), 7));
      })};
  auto w = ui::newListWindow(tk, "", std::nullopt, std::nullopt, std::nullopt,
                             std::string("Lista de cimpuri"), Value::chr(col::HELP),
                             std::move(cols), static_cast<int>(rows.size()));
  Value chosen = tk.popupWindow(w);
  std::optional<int> row = ui::listChoice(*w);
  // Both are needed: the window closed with a true answer and a row chosen. Otherwise nothing is
  // typed into the text.
  if (!chosen.isLogical() || !chosen.logical() || !row) return;
  const FieldRow& f = rows[static_cast<std::size_t>(*row - 1)];
  // The field's length includes the two braces, so the name is padded to length - 2: a length of 8
  // gives six characters between them. The lower bound of 0 keeps a length of 0 or 1 from turning
  // into a huge unsigned width.
  tk.term().stuffText("{" + padRight(f.name, static_cast<std::size_t>(std::max(0, f.length - 2))) +
                      "}");
  (void)rt;
}

// The variables list: X_1 names the file, the command RUND shows it.
void variablesHelp(Runtime& rt, ui::Toolkit& tk, const std::string& journal) {
  const std::string file = variablesFile(rt, journal);
  if (!runEnv(rt).exists(file)) {
    tk.beepErr();
    return;
  }
  // X_1 is declared private in this frame, so it is gone again when the list has been shown.
  Runtime::Frame frame(rt, "TDOC_VARIABILE");
  rt.declarePrivate("X_1", Value::chr(file));
  (void)scripts::gcmdExec(rt, "RUND");
}

// A number field of the page-format form within [low, high].
entity::FormField pageNumber(const char* label, const char* field, int low, int high,
                             std::vector<std::string> refreshes = {}) {
  // The picture follows the upper limit: three digits for 999, two for 99.
  entity::FormField f{.label = label, .field = field, .picture = high > 99 ? "999" : "99"};
  f.state = [](const entity::FormMode& m) {
    // The page format can be changed only when modifying a type; with every other operation its
    // numbers are just shown.
    return m.op == 'E' ? entity::kEditable : entity::kLocked;
  };
  f.valid = [low, high](Runtime&, const Value& v) {
    // A value that is not a number becomes -1, which is below every lower limit used here (0 or 1)
    // and so is refused.
    const double n = v.isNum() ? v.num() : -1;
    return n >= low && n <= high ? std::string() : std::string(kOutOfRange);
  };
  f.refreshes = std::move(refreshes);
  return f;
}

// A margin the form computes and shows.
entity::FormField computed(const char* label, const char* name, std::function<int(Runtime&)> of) {
  entity::FormField f{.label = label, .field = name};
  // Worked out from the buffer each time it is shown. The variable of the same name is set only by
  // pageFormatCheck.
  f.shows = [of](Runtime& rt) { return Value::chr(threePos(of(rt))); };
  return f;
}

// What is left of the page length below the text: 70 lines with a top margin of 3 and 60 lines of
// text leave 7. It may be negative while the form is being filled; pageFormatCheck refuses that.
int bottomMargin(Runtime& rt) {
  return number(rt, "LUPG") - number(rt, "MSUS") - number(rt, "LUTXT");
}
// The same sum across the page, for the left margin named: a width of 100 with a margin of 10 and
// a text of 80 leaves 10. Odd and even pages have separate left margins, so it is called once for
// each.
int rightMargin(Runtime& rt, const char* left) {
  return number(rt, "LAPG") - number(rt, left) - number(rt, "LATXT");
}

}  // namespace

// The width a field takes in the form. Without a type it is the name plus two braces, so "FAC"
// gives 5. With one, it is the digits after the type letter up to the first other character:
// "N12.2" gives 12, and a letter alone gives 0.
int printedLength(const std::string& typeLength, const std::string& name) {
  const std::string t = trimBlanks(typeLength);
  if (t.empty()) return static_cast<int>(trimBlanks(name).size()) + 2;
  int n = 0;
  // Starts at 1 to step over the type letter.
  for (std::size_t i = 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
    n = n * 10 + (t[i] - '0');
  return n;
}

// The label has the printed width of its field. A name that does not fit with both braces starts
// with "!" and is cut: "A" with 3 gives "{A}", while "TOTAL" with 5 gives "!TOT}".
std::string fieldLabel(const std::string& name, int length) {
  const std::string n = trimBlanks(name);
  std::string label = (static_cast<int>(n.size()) + 2 > length ? "!" : "{") + n;
  // Long fields are shortened to 15 characters, twelve of label and three dots, so the label no
  // longer shows their real width; externalEdit passes the length separately.
  if (length > 15) {
    label.resize(12, ' ');
    return label + "...";
  }
  // One place is left for the closing brace. A length of 0 would go negative here, so it is held
  // at 0 and the label is just "}".
  label.resize(static_cast<std::size_t>(std::max(0, length - 1)), ' ');
  return label + "}";
}

// One row per field text, in the order of the section. It reads up to p[5], so fieldTexts must
// give at least six parts for each field; the third part is not carried over.
std::vector<FieldRow> fieldRows(const std::string& fields) {
  std::vector<FieldRow> rows;
  for (std::vector<std::string>& p : fieldTexts(fields)) {
    FieldRow r{
        .name = p[0], .description = p[1], .typeLength = p[3], .picture = p[4], .separators = p[5]};
    r.length = printedLength(r.typeLength, r.name);
    rows.push_back(std::move(r));
  }
  return rows;
}

bool externalEditorExists(Runtime& rt) {
  ExternalEditorRun& run = rt.ext<ExternalEditorRun>();
  // The hook is looked up once per Runtime. One defined after the first call is not noticed in the
  // same run.
  if (!run.exists) run.exists = scripts::hookDefined(rt, scripts::kHookTdocE);
  return *run.exists;
}

// Every operation other than 'E' is named as viewing.
std::string sectionAction(char op, const std::string& section) {
  return std::string(op == 'E' ? "Modificare" : "Vizualizare") + sectionCaption(section);
}

bool chooseExternal(Runtime& rt, char op, const std::string& section) {
  OptionRequest r;
  r.kind = "O";
  r.palette = col::HELP;
  r.title = sectionAction(op, section);
  r.lines = {"Jurn:     " + buffer(rt, col::NRJUR), "Tip:      " + buffer(rt, col::COD),
             "Model:    " + buffer(rt, col::MODEL), "Denumire: " + buffer(rt, col::DENUM)};
  r.buttons = {" Editor intern ", " Editor extern "};
  // The buttons count from 1, so 2 is the external editor. Any other answer, not just the first
  // button, means the internal one.
  return coreScreen(rt).optionWindow(r) == 2;
}

// Hands the section to the TDOC_E hook through the array TDOC_PARAM and takes the changed text
// from the same array. The result is empty unless the hook marks the edit as done and leaves a
// text.
std::optional<std::string> externalEdit(Runtime& rt, char op, const std::string& section,
                                        const std::string& text, const std::string& fields) {
  const bool form = section == kForm;
  Value list = Value::chr(text);
  if (form) {
    std::vector<Value> records;
    for (const FieldRow& f : fieldRows(fields))
      records.push_back(
          Value::array({Value::chr(f.name), Value::chr(f.description),
                        Value::chr(fieldLabel(f.name, f.length)), Value::chr(f.typeLength),
                        Value::chr(f.picture), Value::chr(f.separators), Value::num(f.length)}));
    // For the form, the fourth slot carries the field records and no longer the text, which then
    // goes in the third.
    list = Value::array(std::move(records));
  }
  // The order of the slots is the agreement with the hook: operation, section, form text, field
  // list or plain text, done flag, variables file. The flag starts as false, so a hook that does
  // nothing counts as no edit.
  Value param = Value::array({Value::chr(std::string(1, op)), Value::chr(section),
                              Value::chr(form ? text : ""), list, Value::logical(false),
                              Value::chr(variablesFile(rt, buffer(rt, col::NRJUR)))});
  Runtime::Frame frame(rt, "TDOC_E");
  rt.declarePrivate("TDOC_PARAM", param);
  (void)scripts::gcmdExec(rt, std::string(scripts::kHookTdocE));
  // Read while the frame is still open, because the private variable ends with it. The hook may
  // have assigned something else to it, so its shape is checked before use.
  Value back = rt.getVar("TDOC_PARAM");
  if (!back.isArray()) return std::nullopt;
  const std::vector<Value>& slots = back.arrayRef()->items;
  // Five slots are enough: the done flag is the fifth, and the text comes from the third or the
  // fourth.
  if (slots.size() < 5 || !slots[4].isLogical() || !slots[4].logical()) return std::nullopt;
  const Value& out = slots[form ? 2 : 3];
  // An empty text is treated as no result, like an edit that was given up.
  if (!out.isText() || out.str().empty()) return std::nullopt;
  return out.str();
}

// Only the first two letters of the journal count, so MI and MIC share VAR_MI.TXT, in the
// directory of the journals table.
std::string variablesFile(Runtime& rt, const std::string& journal) {
  return catalogueDir(rt, "tjur") + "VAR_" + trimBlanks(journal).substr(0, 2) + ".TXT";
}

void installEditorF1(Runtime& rt, ui::Toolkit& tk, ui::Window& memo, const std::string& section,
                     const std::string& fields, const std::string& journal) {
  // In the form F1 offers the fields, in every other section the variables. The handlers run after
  // this function has returned, so `fields` and `journal` are copied into them, while the Runtime
  // is held by reference and must outlive the window.
  if (section == kForm) {
    tk.setFuncKey(&memo,
                  ui::Key{key::F1, kF1Fields, [&rt, fields](ui::Toolkit& k, const ui::KeyCall&) {
                            fieldListHelp(rt, k, fields);
                            return Value();
                          }});
    return;
  }
  tk.setFuncKey(&memo,
                ui::Key{key::F1, kF1Variables, [&rt, journal](ui::Toolkit& k, const ui::KeyCall&) {
                          variablesHelp(rt, k, journal);
                          return Value();
                        }});
}

std::vector<entity::FormField> pageFormatFields() {
  // The computed margins to show again when a number changes: vertical sizes affect the bottom
  // margin, horizontal ones both right margins. A size left without its list would leave an old
  // margin on the screen.
  const std::vector<std::string> down = {"MJOS"}, across = {"MDRI", "MDRP"};
  return {
      pageNumber("Numar exemplare:   ", "NREX", 1, 999),
      pageNumber("Lungime pagina:    ", "LUPG", 1, 999, down),
      pageNumber("Lungime text:      ", "LUTXT", 1, 999, down),
      pageNumber("Margine sus:       ", "MSUS", 0, 99, down),
      computed("Margine jos:       ", "MJOS", bottomMargin),
      pageNumber("Latime pagina:     ", "LAPG", 1, 999, across),
      pageNumber("Latime text:       ", "LATXT", 1, 999, across),
      pageNumber("Marg.stinga impar: ", "MSTI", 0, 99, across),
      pageNumber("Marg.stinga par:   ", "MSTP", 0, 99, across),
      computed("Marg.dreapta impar:", "MDRI", [](Runtime& rt) { return rightMargin(rt, "MSTI"); }),
      computed("Marg.dreapta par:  ", "MDRP", [](Runtime& rt) { return rightMargin(rt, "MSTP"); })};
}

// Checks the sizes against each other, which the single fields cannot do, and on success stores
// the computed margins. On a refusal `field` names the entry to return to, and the stored margins
// stay as they were.
std::string pageFormatCheck(Runtime& rt, std::string* field) {
  if (number(rt, "LUPG") < number(rt, "MSUS") + number(rt, "LUTXT")) {
    *field = "LUPG";
    return "Lungime Pagina < Margine Sus + Lungime Text";
  }
  // The wider of the two left margins decides, since the text must fit on odd and even pages
  // alike. With margins 10 and 11 and a text of 80, the page needs at least 91; exactly 91 is
  // accepted, with a right margin of 0.
  if (number(rt, "LAPG") < std::max(number(rt, "MSTI"), number(rt, "MSTP")) + number(rt, "LATXT")) {
    *field = "LAPG";
    return "Latime Pagina < Marginea Stinga + Latime Text";
  }
  // Set only after both checks, so none of the three can be negative. The form merely displays
  // these margins, and this is where they enter the buffer that is saved.
  rt.setVar("TDOC_MJOS", Value::num(bottomMargin(rt)));
  rt.setVar("TDOC_MDRI", Value::num(rightMargin(rt, "MSTI")));
  rt.setVar("TDOC_MDRP", Value::num(rightMargin(rt, "MSTP")));
  // The caller returns this name as the answer of the form check, so it must be empty for the form
  // to be accepted.
  field->clear();
  return "";
}

}  // namespace qv::doctypes
