// The form of a record window (see record_window_form.h).
#include "definable/record_window_form.h"

#include <algorithm>
#include <map>
#include <memory>

#include "definable/calc.h"
#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "definable/file_menus.h"
#include "definable/fill.h"
#include "definable/heritage_files.h"
#include "definable/nomenclature_aliases.h"
#include "definable/operation_run.h"
#include "definable/picture.h"
#include "definable/record_browse.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/form/form.h"

namespace qv::definable {
namespace {

// Both offsets count from the label's column, so colons and inputs line up within a column
// whatever the label's length. In the first column, which starts at 1, the colon stands at 21 and
// the input at 23.
constexpr int kColonOffset = 20;
constexpr int kInputOffset = 22;

// Window numbers count from 1: number "02" on the marks "AX" gives 'X'. A number past the end of
// the marks, or one that atoi reads as 0, gives a blank, the same answer as an unmarked field.
char markAt(const Value& d, const std::string& number) {
  const std::string marks = dtext(d, dFormMarks);
  const int n = std::atoi(number.c_str());
  if (n < 1 || n > static_cast<int>(marks.size())) return ' ';
  return marks[static_cast<std::size_t>(n - 1)];
}

std::string typeOf(const Value& d) {
  const std::string t = dtext(d, dType);
  return t.empty() ? " " : t.substr(0, 1);
}

// The program runs in designer ("$") mode (X_OPTLOC, by name).
bool designer(Runtime& rt) {
  // Without this function in the registry the program counts as not in designer mode, which keeps
  // the "F" fields locked in sal_Gets.
  if (!rt.registry().find("X_OPTLOC")) return false;
  std::vector<Value> args{Value::chr("$")};
  const Value v = rt.callFunction("X_OPTLOC", args);
  return v.isLogical() && v.logical();
}

std::string modeWord(char mode) {
  switch (mode) {
    case 'E':
      return "MODIFICARE ";
    case 'A':
      return "ADAUGARE ";
    case 'D':
      return "STERGERE ";
    default:
      return "VIZUALIZARE ";
  }
}

constexpr int kTermWidth = 30;

// A value of a text field bound to a dictionary rubric: a term of it.
bool dictionaryTerm(Runtime& rt, const std::string& rubric, const Value& v) {
  // Nothing to look up counts as a pass: a value that is not text, a blank one, or a program
  // without VF_DICT.
  if (!v.isText() || trimBlanks(v.str()).empty() || !rt.registry().find("VF_DICT")) return true;
  // The rubric is filled to 12 characters so that the value starts at a fixed place in the
  // argument: a rubric of 3 letters is followed by 9 blanks, then the value without its trailing
  // blanks.
  std::vector<Value> args{Value::chr(padRight(rubric, 12) + rtrimBlanks(v.str()))};
  const Value r = rt.callFunction("VF_DICT", args);
  // Only a logical false refuses the value; a result of another type lets it through.
  return !(r.isLogical() && !r.logical());
}

// The built-in check of a field's value: "" when it holds, else the message.
std::string builtIn(Runtime& rt, const Value& d, const Value& v) {
  const std::string type = typeOf(d);
  if (type == "D" && !ui::valDate(v)) return ui::text::kBadDate;
  if (type != "C" && type != "T") return "";
  const std::string kind = dtext(d, dRefKind), ref = dtext(d, dRef);
  // A field with its own nomenclature reference skips this part and goes to the alias check below.
  if (trimBlanks(ref).empty() || kind != "N") {
    // The key fields of the heritage files, by their ids.
    if (const std::string own = heritageOwnKey(rt, d, v); !own.empty()) return own;
    // A heritage alias decides alone: its answer is returned even when empty, so a dictionary
    // rubric on the same field is not consulted.
    if (const std::string alias = heritageAlias(rt, d); !alias.empty())
      return aliasCheck(rt, alias, dnum(d, dWidth), v);
  }
  if (trimBlanks(ref).empty()) return "";
  if (kind == "D" && dnum(d, dWidth) <= kTermWidth && !dictionaryTerm(rt, ref, v))
    return "Termen INEXISTENT !";
  if (kind == "N") return aliasCheck(rt, ref, dnum(d, dWidth), v);
  return "";
}

// F1 of a text field bound to a rubric or a nomenclature alias.
std::function<void(ui::Toolkit&, ui::Get&)> referenceHelp(Runtime& rt, const Value& d) {
  // The sources are tried in the order builtIn checks them, heritage alias first, so that F1
  // offers values from the list the check uses; a change of order belongs in both. The returned
  // functions hold copies of the alias, rubric and width because they run after this call has
  // ended, while the runtime is held by reference.
  const std::string type = typeOf(d), kind = dtext(d, dRefKind), ref = dtext(d, dRef);
  if ((type == "C" || type == "T") && (trimBlanks(ref).empty() || kind != "N")) {
    if (const std::string alias = heritageAlias(rt, d); !alias.empty()) {
      const int width = dnum(d, dWidth);
      return [&rt, alias, width](ui::Toolkit& k, ui::Get& g) {
        (void)aliasHelp(rt, alias, width, g.row + 2, g.col, k.maxRow() - 2, false);
      };
    }
  }
  if ((type != "C" && type != "T") || trimBlanks(ref).empty()) return {};
  if (kind == "D")
    return [&rt, ref](ui::Toolkit& k, ui::Get& g) {
      entity::dictionaryHelp(ref)(rt, g.row + 2, g.col, k.maxRow() - 2);
    };
  if (kind == "N") {
    const int width = dnum(d, dWidth);
    return [&rt, ref, width](ui::Toolkit& k, ui::Get& g) {
      (void)aliasHelp(rt, ref, width, g.row + 2, g.col, k.maxRow() - 2, false);
    };
  }
  return {};
}

// The validation formula of the field on the value (true without one).
bool formulaHolds(Runtime& rt, const Value& d) {
  // The block gets no arguments, so the field's variable must already hold the value under test;
  // postValidate in sal_Gets sets it first.
  const Value& block = dslot(d, dValid);
  if (!block.isBlock()) return true;
  std::vector<Value> none;
  const Value r = rt.callBlock(block, none);
  return !(r.isLogical() && !r.logical());
}

// The built-in check joined to the validation formula by the join marker.
std::string joinedCheck(Runtime& rt, const Value& d, const Value& v) {
  // The side of the "~" tells when the formula's turn comes: ".AND.~" runs it after the built-in
  // check, and only if that passed, while "~.AND." runs it first. The order also picks the
  // message: when both fail, ".OR.~" returns the built-in text and "~.OR." the general one. With
  // any other marker the formula is not run and the built-in check stands alone.
  const std::string marker = upperAscii(dtext(d, dJoin));
  const std::string own = builtIn(rt, d, v);
  const char* bad = "Valoare eronata !";
  if (marker == ".AND.~") return !own.empty() ? own : formulaHolds(rt, d) ? "" : bad;
  if (marker == ".OR.~") return own.empty() || formulaHolds(rt, d) ? "" : own;
  if (marker == "~.AND.") return !formulaHolds(rt, d) ? bad : own;
  if (marker == "~.OR.") return formulaHolds(rt, d) || own.empty() ? "" : bad;
  return own;
}

}  // namespace

std::vector<Value> windowFields(Runtime& rt, const std::string& number) {
  std::vector<Value> out;
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return out;
  for (const Value& d : *all)
    if (dslot(d, dOpen).logical() && markAt(d, number) != ' ') out.push_back(d);
  return out;
}

// Only this first memo field gets a place on the screen; sal_Gets leaves every memo field out of
// the form.
Value memoField(Runtime& rt, const std::string& number) {
  for (const Value& d : windowFields(rt, number))
    if (typeOf(d) == "M") return d;
  return Value();
}

// Example: widths 10, 20, 10, 10 with 3 rows on 80 columns. The first three fill rows 0 to 2 at
// column 1; 20 is more than 40 - 25, so lastWide becomes 1. The fourth goes to column 40, at row 2
// when mixed and at row 0 otherwise.
std::vector<std::optional<FieldPlace>> formLayout(const std::vector<int>& widths, int rows,
                                                  int width, bool mixed) {
  std::vector<std::optional<FieldPlace>> out(widths.size());
  const int half = width / 2;
  // Starting lastWide at -1 lets a mixed second column begin at row 0 when no field is too wide.
  int row = 0, col = 1, column = 1, lastWide = -1;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (row >= rows) {
      if (column == 2) break;
      column = 2;
      col = half;
      row = mixed ? lastWide + 1 : 0;
      // A wide field on the last row leaves the second column no room; the remaining fields keep
      // nullopt.
      if (row >= rows) break;
    }
    // On 80 columns a width of 15 is the widest that passes: the input runs from column 23 to 37,
    // short of the second column at 40.
    if (column == 1 && widths[i] > half - 25) lastWide = row;
    out[i] = FieldPlace{row, col};
    ++row;
  }
  return out;
}

ui::WindowRef sal_Gets(Runtime& rt, ui::Toolkit& tk, const FormSpec& spec) {
  const std::string code = currentCode(rt);
  const std::string singular = trimBlanks(get_XFisObj(rt, code, kSingular).str());
  const Value memo = memoField(rt, spec.number);
  // The same height as MemoPane computes, and the two must stay equal for the windows to meet.
  // With dDec 5 and maxRow 24 the memo takes 7 rows from row 17, and the form ends at row 16 with
  // 14 lines inside its frame.
  const int memoRows = memo.isNil() ? 0 : std::max(3, dnum(memo, dDec) + 2);
  const int top = 1;
  const int bottom = std::max(top + 3, tk.maxRow() - 1 - memoRows);
  const int rows = bottom - top - 1;
  const int width = tk.maxCol() + 1;
  std::vector<Value> fields;
  for (const Value& d : windowFields(rt, spec.number))
    if (typeOf(d) != "M") fields.push_back(d);
  std::vector<int> widths;
  for (const Value& d : fields) widths.push_back(dnum(d, dWidth));
  const std::vector<std::optional<FieldPlace>> places = formLayout(widths, rows, width, spec.mixed);
  const bool inDesigner = designer(rt);
  std::vector<ui::FormItem> items;
  std::map<std::string, std::string> extraHelp;  // field variable -> the file of its menu
  // Shared by the validations of all fields and filled as the loop goes, so that each one also
  // reaches the fields added after it. The pointers are plain because the window's items own the
  // fields; owning references here would form a cycle through postValidate.
  auto gets = std::make_shared<std::vector<ui::Get*>>();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!places[i]) continue;
    const Value& d = fields[i];
    const FieldPlace p = *places[i];
    const std::string var = varName(d);
    const std::string type = typeOf(d);
    items.push_back(ui::sayItem(p.row, p.col, trimBlanks(dtext(d, dFormLabel))));
    items.push_back(ui::sayItem(p.row, p.col + kColonOffset, ":"));
    std::string picture = sal_Picture(rt, d, "3", 0);
    const int col = p.col + kInputOffset;
    const int room = width - 2 - col;
    // An input too long for the line scrolls within the room left. At column 23 of 80 the room is
    // 55, so a field of 70 gets "@S55", or "@S55!" when its picture began with "@!"; the rest of
    // the picture is dropped.
    if ((type == "C" || type == "T" || type == "F") && dnum(d, dWidth) > room && room > 0)
      picture = "@S" + std::to_string(room) + (picture.rfind("@!", 0) == 0 ? "!" : "");
    ui::GetRef g = ui::newGet(
        var,
        [&rt, var](const std::optional<Value>& v) {
          if (v) rt.setVar(var, *v);
          return rt.getVar(var);
        },
        p.row, col, picture);
    const char mark = markAt(d, spec.number);
    // A locked field gets no validation and no F1 or F2 help, since the block below is skipped for
    // it.
    const bool shownOnly = spec.mode == 'V' || spec.mode == 'D' || mark == 'X' ||
                           (type == "F" && !inDesigner) ||
                           (spec.mode == 'E' && heritageFixedKey(rt, d));
    g->cargo.status = shownOnly          ? ui::kGetLocked
                      : spec.mode == 'A' ? ui::kGetUnfilled
                                         : ui::kGetValid;
    if (!shownOnly) {
      const char mode = spec.mode;
      g->postValidate = [&rt, &tk, d, var, mode, gets](ui::Get& get, bool changed) {
        const Value v = get.bufferValue();
        // The variable is set before anything else because the recalculation and the validation
        // formula read the variables, not the input buffer.
        rt.setVar(var, v);
        if (mode == 'A' || (mode == 'E' && changed)) {
          // The fields not typed by hand follow the one just entered, and
          // show their new values: in an add all of them, in an edit those
          // that read the field changed (a stored value stays true to it).
          if (mode == 'A') {
            std::vector<Value> none;
            (void)rt.callFunction("ART_RECALCUL", none);
          } else {
            recalculateReaders(rt, dtext(d, dCode));
          }
          for (const ui::Get* other : *gets)
            if (other != &get) other->display(tk.term());
        }
        // Checked after the recalculation, so the formula sees the other fields already brought up
        // to date.
        const std::string why = joinedCheck(rt, d, v);
        return ui::hValid(why.empty(), why);
      };
      if (auto help = referenceHelp(rt, d)) {
        g->cargo.f1 = std::move(help);
      } else if (type == "T") {
        g->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get&) {
          if (!rt.registry().find("H_ASCII_HELP")) return k.beepErr();
          std::vector<Value> none;
          (void)rt.callFunction("H_ASCII_HELP", none);
        };
      }
      const std::string menuFile = dtext(d, dRefKind) == "N" && !trimBlanks(dtext(d, dRef)).empty()
                                       ? upperAscii(trimBlanks(dtext(d, dRef)))
                                   : type == "C" || type == "T" ? heritageMenuFile(rt, d)
                                                                : std::string();
      // A file with a single help window offers no choice, so its field gets no F2 menu.
      if (!menuFile.empty() && helpWindows(rt, sal_FIndex(rt, menuFile)).size() > 1)
        extraHelp[var] = menuFile;
      if (type == "F") {
        const std::string id = dtext(d, dCode);
        const std::string letters =
            id.rfind("N8", 0) == 0 || id.rfind("T6", 0) == 0 ? "n" : "ctfap";
        g->cargo.f1 = [&rt, letters](ui::Toolkit& k, ui::Get& get) {
          if (!rt.registry().find("HLP_FORMULE")) {
            k.beepErr();
            return;
          }
          std::vector<Value> args{Value::num(get.row + 2), Value::num(get.col),
                                  Value::chr(letters)};
          (void)rt.callFunction("HLP_FORMULE", args);
        };
      }
    }
    // Locked fields are listed too, so that computed values shown there are redrawn after an
    // entry.
    gets->push_back(g.get());
    items.push_back(g);
  }
  std::string title = modeWord(spec.mode) + upperAscii(singular) + " / " + spec.title;
  auto w = ui::newGetWindow(tk, "", top, 0, bottom, tk.maxCol(), title, Value(), std::move(items));
  // F2: the help-window menu of the current field's file, when a field has one.
  if (!extraHelp.empty())
    tk.setFuncKey(w.get(), ui::Key{key::F2, "F2         - Ajutor suplimentar",
                                   [&rt, extraHelp](ui::Toolkit& k, const ui::KeyCall&) {
                                     const ui::Get* g = ui::getActive();
                                     // The active field is matched by the variable name it was
                                     // created with, the key under which extraHelp was filled.
                                     const auto at =
                                         g ? extraHelp.find(g->name()) : extraHelp.end();
                                     if (at == extraHelp.end() || !sal_HlpFme(rt, at->second))
                                       k.beepErr();
                                     return Value();
                                   }});
  // F10: the record operations a record window may run on its variables.
  tk.setFuncKey(
      w.get(),
      ui::Key{
          key::F10, "F10        - Operatii", [&rt, singular](ui::Toolkit& k, const ui::KeyCall&) {
            table::Table* t = currentFileTable(rt);
            const std::vector<Definition> ops =
                t ? recordOperations(rt, *t, true) : std::vector<Definition>{};
            // No current table and no fitting operation end the same way, with a beep and no menu.
            if (ops.empty()) {
              k.beepErr();
              return Value();
            }
            std::vector<std::string> names;
            for (const Definition& d : ops) names.push_back(d.number + " " + d.name);
            const int chosen =
                popupChoice(k, "Operatii / " + singular, names, "Enter      - Lansare operatie");
            // The choice counts from 1 in the order of ops, and 0 means nothing was chosen; names
            // must therefore keep the order of ops.
            if (chosen) (void)sal_CalcA(rt, ops[static_cast<std::size_t>(chosen - 1)].number, true);
            return Value();
          }});
  return w;
}

}  // namespace qv::definable
