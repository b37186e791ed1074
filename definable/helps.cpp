// The helps of the definable-file editors (see helps.h).
#include "definable/helps.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "definable/field_codes.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/viewer/textview.h"

namespace qv::definable {
namespace {

// How the field pick list hands its code back (nullopt: the trimmed code
// typed as it is).
struct CmpsPick {
  // With nullopt the choice goes to the keyboard as trimmed text; with a value it is handed back
  // to the field, and the value is passed along as the Enter flag.
  std::optional<bool> enter;
  // An empty code drops the file column and leaves the title without a file name.
  std::string code;
  bool allFiles = false;  // the file's column not filtered on the code
};

// The code as the calling field takes it typed: without the first
// characters its picture holds fixed (the file code of a field code), when
// the code begins with them.
std::string afterFixed(ui::Toolkit* tk, const std::string& code) {
  // With no active field there is no picture to respect, and the code stays whole.
  ui::Get* g = tk ? ui::getActive(*tk) : nullptr;
  if (!g) return code;
  std::size_t n = 0;
  while (n < g->buffer().size() && !g->picture().editable(n)) ++n;
  // If the picture fixes the first two characters and the buffer begins with C3, "C303  " becomes
  // "03  ". A code that begins otherwise is returned whole.
  return n > 0 && code.compare(0, n, g->buffer(), 0, n) == 0 ? code.substr(n) : code;
}

// The definition is built once and reused, so its functions read CmpsPick from the run each time
// they are called instead of capturing a code.
entity::EntityRef cmpsPicker() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "cmps";
  d->prefix = "CMPS";
  d->keyField = col::COMP;
  d->pickPlain = true;
  d->pickTitleOf = [](Runtime& rt) {
    const std::string code = rt.ext<CmpsPick>().code;
    std::string title = entity::titleOf(rt, "cmps", "Definitii cimpuri");
    if (code.empty()) return title;
    const Value plural = get_XFisObj(rt, code, kPlural);
    return title + " / " + (plural.isText() ? trimBlanks(plural.str()) : std::string());
  };
  d->pickColumnsOf = [](Runtime& rt, table::Table&, const Value&, int) {
    std::vector<entity::BrowseColumn> v;
    const std::string code = rt.ext<CmpsPick>().code;
    auto column = [](const char* heading, const char* field) {
      entity::BrowseColumn c;
      c.heading = heading;
      c.field = field;
      return c;
    };
    if (!code.empty()) {
      entity::BrowseColumn file = column("Fisier", "");
      // The file's code is the first two characters of the field code, padded to six: "C303  "
      // shows as "C3    ".
      file.data = [](Runtime&, table::Table& t) {
        return Value::chr(t.get(t.fieldPos(col::COMP)).str().substr(0, 2) + "    ");
      };
      file.order = 1;
      // With allFiles the column still appears, but rows of other files are not filtered out.
      if (!rt.ext<CmpsPick>().allFiles) file.filter = code;
      v.push_back(file);
    }
    entity::BrowseColumn field = column(" Cimp ", col::COMP);
    field.order = 1;
    v.push_back(field);
    entity::BrowseColumn name = column("Denumire                      ", col::DENUM);
    name.substring = true;
    v.push_back(name);
    v.push_back(column("T", col::TIP));
    entity::BrowseColumn open = column("D", "");
    open.data = [](Runtime&, table::Table& t) {
      // A value that is not logical shows as N, the same as false.
      const Value v = t.get(t.fieldPos(col::DESCH));
      return Value::chr(v.isLogical() && v.logical() ? "D" : "N");
    };
    v.push_back(open);
    return v;
  };
  // The list starts on the first field code of the text from the cursor on.
  d->pickPosition = [](Runtime& rt, table::Table& t, const std::string&) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    ui::Get* g = tk ? ui::getActive(*tk) : nullptr;
    // The cursor position is capped at the buffer's length, so substr cannot throw when the cursor
    // stands past the end.
    const std::string text = g ? g->buffer().substr(static_cast<std::size_t>(
                                     std::min<int>(g->pos(), static_cast<int>(g->buffer().size()))))
                               : entity::pickStartValue(*tk);
    // A field code found in the text wins over the file code the help was called with. The seek is
    // soft, so a file code alone, which need not match a whole key, still brings the list near
    // that file's fields.
    const std::string code = cmps_Id(rt, upperAscii(text));
    const std::string start = code.empty() ? rt.ext<CmpsPick>().code : code;
    if (start.empty()) return;
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(start), table::SeekMode::Soft);
  };
  d->pickChosen = [](Runtime& rt, const std::string& chosen) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    const std::optional<bool> enter = rt.ext<CmpsPick>().enter;
    // The fixed characters are dropped before either way of handing back, because the field
    // already holds them.
    const std::string code = afterFixed(tk, chosen);
    if (!enter)
      h_Keyboard(rt, Value::chr(trimBlanks(code)));
    else if (tk)
      ui::handBack(*tk, code, *enter);
  };
  return d;
}

// The run ends here, so the code after the checks in sal_GParam can rely on the argument types.
// "titlu" gives "parametru titlu, functia: sal_GParam()".
[[noreturn]] void badArgument(const char* what) {
  fatalExit(1, std::string("parametru ") + what + ", functia: sal_GParam()");
}

}  // namespace

bool hlp_Cmps(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
              std::optional<bool> enter, const std::string& code, bool allFiles) {
  static const entity::EntityRef picker = cmpsPicker();
  CmpsPick& p = rt.ext<CmpsPick>();
  // The settings live in the run, and a help opened from within another would overwrite them; the
  // outer ones are kept here.
  const CmpsPick outer = p;
  p = {enter, upperAscii(trimBlanks(code)), allFiles};
  // The destructor puts the outer settings back on every way out, an exception included.
  struct Back {
    CmpsPick& p;
    CmpsPick outer;
    ~Back() { p = outer; }
  } back{p, outer};
  // hlpEntity gets false for an unset enter; pickChosen still tells the two apart, since it reads
  // the optional in CmpsPick.
  return entity::hlpEntity(rt, *picker, top, left, bottom, enter.value_or(false));
}

// The list opens at the wanted row if twelve rows remain, else it moves up. With bottom 22, row 5
// stays 5 (17 rows left), while row 15 becomes 10; the result of moving up is never less than 1.
int pickListTop(int below, int bottom) {
  constexpr int kRows = 12;  // frame and headings take seven of them
  return bottom - below >= kRows ? below : std::max(1, bottom - kRows);
}

void fileFieldsHelp(Runtime& rt, int top, int left, int bottom) {
  // Passing false for enter, not leaving it out, makes the choice go back through the field and
  // not through the keyboard.
  callByName(rt, "HLP_CMPS",
             {Value::num(pickListTop(top, bottom)), Value::num(left), Value::num(bottom),
              Value::logical(false), Value::chr(currentCode(rt))});
}

// Each letter adds at most one entry, in the order given. A letter that is unknown, or whose file
// or help is not there, adds nothing, so the menu holds only what can be run.
void hlp_Formule(Runtime& rt, int top, int left, const std::string& letters) {
  struct Entry {
    std::string caption;
    std::function<void()> run;
  };
  // The lists end two rows above the last screen row, or at row 22 when there is no toolkit.
  const int bottom = [&] {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    return tk ? tk->maxRow() - 2 : 22;
  }();
  std::vector<Entry> entries;
  for (char c : letters) {
    if (c == 'c') {
      // These functions capture the parameters and locals by reference; that holds because the
      // chosen one runs before hlp_Formule returns.
      entries.push_back({"Cimpuri", [&] {
                           // The letter t adds no entry of its own; wherever it stands in letters,
                           // it opens the field list over all files.
                           const bool all = letters.find('t') != std::string::npos;
                           (void)hlp_Cmps(rt, top, left, bottom, false, currentCode(rt), all);
                         }});
    } else if (c == 'f' && rt.registry().find("HLP_CF")) {
      entries.push_back({"Constante/functii - utilizator", [&] {
                           callByName(rt, "HLP_CF",
                                      {Value::num(top), Value::num(left), Value::num(bottom),
                                       Value::logical(false)});
                         }});
    } else if (c == 'p' && slotOf(rt, "cont") > 0 && rt.registry().find("HLP_CONT")) {
      entries.push_back({"Plan de cont", [&] {
                           callByName(rt, "HLP_CONT",
                                      {Value::num(top), Value::num(left), Value::num(bottom),
                                       Value::logical(false)});
                         }});
    } else if (c == 'a') {
      entries.push_back(
          {"                  - predefinite", [&] {
             const int slot = slotOf(rt, "cmps");
             ui::Toolkit* tk = entity::toolkitOf(rt);
             // slotOf counts from 1, with 0 or less for a file not registered, hence the minus one
             // when the registry is read below.
             if (slot <= 0 || !tk) return;
             const std::string dir = coreState(rt).registry[static_cast<std::size_t>(slot - 1)].dir;
             (void)ui::viewFile(*tk, dir + "FORMULE.HLP",
                                "Constante/functii predefinite (FORMULE.HLP)", 254, 0);
           }});
    } else if (c == 'n' && slotOf(rt, "n8") > 0 && rt.registry().find("HLP_N8")) {
      entries.push_back({entity::titleOf(rt, "n8", "N8"), [&] {
                           callByName(rt, "HLP_N8",
                                      {Value::num(top), Value::num(left), Value::num(bottom),
                                       Value::logical(false)});
                         }});
    }
  }
  // No empty menu is shown when every letter was dropped.
  if (entries.empty()) return;
  ChooserRequest req;
  req.row = top;
  req.col = left;
  req.title = "Ajutor formule";
  req.palette = col::HELP;
  for (const Entry& e : entries) req.entries.push_back(e.caption);
  req.keyHelp = {"Enter       - Executare operatie"};
  const CoreUiHooks& h = coreUiHooks(rt);
  if (!h.choose) return;
  // The chooser answers with a number from 1, or nothing when no entry was taken; entry 1 is
  // entries[0].
  const std::optional<int> chosen = h.choose(req);
  if (chosen && *chosen >= 1 && *chosen <= static_cast<int>(entries.size()))
    entries[static_cast<std::size_t>(*chosen - 1)].run();
}

// The edited text goes back through argument 0, by reference, and only when the window is
// confirmed. Otherwise the answer is false and the caller's variable keeps its value.
Value sal_GParam(Runtime& rt, Args& a) {
  // Title, help and validation may be nil; only the field label must be text.
  if (!a[1].isNil() && !a[1].isText()) badArgument("titlu");
  if (!a[2].isText()) badArgument("titlu cimp");
  if (!a[3].isNil() && !a[3].isText() && !a[3].isBlock()) badArgument("formula ajutor");
  if (!a[4].isNil() && !a[4].isText() && !a[4].isBlock()) badArgument("formula validare");
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return Value::logical(false);
  const std::string title = a[1].isText() ? trimBlanks(a[1].str()) : "";
  const std::string label = a[2].str();
  std::string start = a[0].isText() ? a[0].str() : "";
  // Shorter text is padded to 50 to leave room for typing. Longer text keeps its length and,
  // through the @S50 picture, scrolls within 50 columns.
  if (start.size() < 50) start.resize(50, ' ');
  // The field writes into this shared value, which is read again once the window closes.
  auto value = std::make_shared<Value>(Value::chr(start));
  // A title takes row 1 and moves the field to row 3, which makes the window two rows higher.
  const int rows = title.empty() ? 5 : 7;
  const int fieldRow = title.empty() ? 1 : 3;
  // A label of 20 characters gives a width of 75, capped at the screen's width.
  const int width = std::min(tk->maxCol() + 1, static_cast<int>(label.size()) + 50 + 5);
  const int top = tk->wTop(rows), left = tk->wLeft(width);
  auto g = ui::newGet("GPARAM", ui::bindValue(value), fieldRow, static_cast<int>(label.size()) + 2,
                      start.size() > 50 ? "@S50" : std::string());
  // The closures take copies of these values, so they do not depend on the argument list.
  const Value help = a[3], valid = a[4];
  if (!help.isNil())
    g->cargo.f1 = [&rt, help](ui::Toolkit&, ui::Get&) {
      // A block is called without arguments; text is evaluated as a formula, and blank text does
      // nothing.
      if (help.isBlock())
        (void)rt.callBlock(help, {});
      else if (!trimBlanks(help.str()).empty())
        (void)rt.eval(help.str());
    };
  if (!valid.isNil())
    g->postValidate = [&rt, valid](ui::Get& get, bool) {
      const Value v = get.bufferValue();
      Value ok;
      // A block receives the typed value as its argument; a text formula reads it under the name
      // GPARAM.
      if (valid.isBlock()) {
        ok = rt.callBlock(valid, {v});
      } else if (!trimBlanks(valid.str()).empty()) {
        // The frame confines the private GPARAM to this one evaluation, so a caller's variable of
        // the same name is not overwritten.
        Runtime::Frame frame(rt, "SAL_GPARAM");
        rt.declarePrivate("GPARAM", v);
        ok = rt.eval(valid.str());
      } else {
        // A blank validation text accepts whatever was typed.
        ok = Value::logical(true);
      }
      // Only a logical true lets the field go; a formula that yields a number or nil refuses the
      // value.
      return ui::hValid(ok.isLogical() && ok.logical(), "");
    };
  std::vector<ui::FormItem> items;
  // The title is centred inside the frame: with width 75 and 13 characters it starts at column 30,
  // and a long one starts at column 1 at the least.
  if (!title.empty())
    items.push_back(
        ui::sayItem(1, std::max(1, (width - 2 - static_cast<int>(title.size())) / 2), title));
  items.push_back(ui::sayItem(fieldRow, 1, label));
  items.push_back(g);
  auto w = ui::newGetWindow(*tk, "", top, left, top + rows - 1, left + width - 1, std::nullopt,
                            Value::chr("*"), std::move(items));
  const Value r = tk->popupWindow(w);
  // Any answer but a logical true counts as cancelled, and argument 0 is left alone.
  if (!r.isLogical() || !r.logical()) return Value::logical(false);
  // Trimming also takes off the blanks added to reach 50 characters.
  a.setRef(0, Value::chr(trimBlanks(value->isText() ? value->str() : "")));
  return Value::logical(true);
}

void registerHelps(Registry& reg) {
  reg.add(
      "HLP_CMPS",
      +[](Runtime& rt, Args& a) {
        const int top = a[0].isNum() ? static_cast<int>(a[0].num()) : 5;
        const std::optional<int> left =
            a[1].isNum() ? std::optional<int>(static_cast<int>(a[1].num())) : std::nullopt;
        const std::optional<int> bottom =
            a[2].isNum() ? std::optional<int>(static_cast<int>(a[2].num())) : std::nullopt;
        // A missing or non-logical argument stays nullopt, which selects the keyboard way, and is
        // not turned into false.
        const std::optional<bool> enter =
            a[3].isLogical() ? std::optional<bool>(a[3].logical()) : std::nullopt;
        return Value::logical(
            hlp_Cmps(rt, top, left, bottom, enter, a[4].isText() ? a[4].str() : ""));
      },
      0, 5);
  reg.add(
      "HLP_FORMULE",
      +[](Runtime& rt, Args& a) {
        // Called without arguments, the menu opens at row 5, column 10, with the fields, the
        // user's functions and the predefined ones.
        hlp_Formule(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 5,
                    a[1].isNum() ? static_cast<int>(a[1].num()) : 10,
                    a[2].isText() ? a[2].str() : "cfa");
        return Value();
      },
      0, 3);
  // At least three arguments are required because the label is the third; the help and validation
  // may be left out.
  reg.add("SAL_GPARAM", &sal_GParam, 3, 5);
}

}  // namespace qv::definable
