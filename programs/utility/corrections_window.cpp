// The corrections' screens. See corrections_window.h.
//
// Layer: maintenance utility.
#include "programs/utility/corrections_window.h"

#include <array>
#include <memory>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/log_pair.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "platform/term/terminal.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/corrections.h"
#include "scripts/store/command_store.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

// The closing line of a frame that did not finish, and the error shown by the recoding when its
// result carries no text of its own.
constexpr const char* kInterrupted = "           Modificare intrerupta !";

// The console of a correction: lines written one below the other on a
// cleared screen, the bottom row left to the messages.
class Console {
 public:
  // A resized screen gets the console's lines again (the windows under
  // it are drawn anew by the resize).
  Console(Runtime& rt, ui::Toolkit& tk) : rt_(rt), tk_(tk), keep_(tk, [this] { redraw(); }) {}
  // The area ends one row above the bottom, where the messages are. The remembered lines go too,
  // otherwise a resize would bring the old ones back.
  void clear() {
    tk_.term().clear(0, 0, tk_.maxRow() - 1, tk_.maxCol());
    row_ = 0;
    rows_.clear();
  }
  void line(const std::string& s) {
    // With maxRow 24, lines fill rows 0 to 21. The next one scrolls rows 0 to 22 up by one and is
    // written on row 21 again. The first remembered line is dropped at the same time, to keep
    // rows_ in step with the screen.
    if (row_ >= tk_.maxRow() - 2) {
      tk_.term().scroll(0, 0, tk_.maxRow() - 2, tk_.maxCol(), 1);
      row_ = tk_.maxRow() - 3;
      if (!rows_.empty()) rows_.erase(rows_.begin());
    }
    put(row_++, s);
  }
  // A line, then a key.
  int lineAndWait(const std::string& s) {
    line(s + "...");
    // Keys pressed while the work ran are dropped, so none of them can dismiss the line before it
    // is read.
    tk_.term().clearKeys();
    return tk_.inkey(0);
  }
  void progress(const std::string& label, double percent) {
    const std::string p = formatNumber(percent, 7, 1) + "%";
    // The row does not advance, so each percentage overwrites the one before, and the next line()
    // takes the same row. The fixed width of 7 lets 9.5 cover 10.0 without leftovers.
    put(row_, label + " " + p);
  }
  // The message line given back to the bar's help once the work is done
  // (no "Asteptati !" left while a key is awaited).
  void quiet() { tk_.mesHlp(""); }
  // EXECUTATI, the utility's question; "Executati? [D/N] : " when the
  // program did not give its own.
  bool execute() {
    // An answer that is not a logical counts as a refusal: the work starts on a clear yes alone.
    if (std::optional<Value> v = callByName(rt_, "EXECUTATI"))
      return v->isLogical() && v->logical();
    std::string answer = "D";
    const bool asked = tk_.mesQry("Executati? [D/N] : ", "DN", answer);
    tk_.mesHlp("");
    // Leaving the question without an answer refuses too, although the text still holds the preset
    // "D".
    return asked && answer == "D";
  }
  // A coherence error as the checks report it (XU_MESERR); false: Esc.
  bool error(const std::string& text) {
    // The opposite default of execute(): just an explicit false stops the work, any other answer
    // lets it go on.
    if (std::optional<Value> v = callByName(rt_, "XU_MESERR", {Value::chr(text)}))
      return !(v->isLogical() && !v->logical());
    // Without that function the error is shown on the console itself, and 27 is the code of Esc.
    return lineAndWait(text) != 27;
  }

 private:
  // All console text is written through here, so that rows_ matches the screen and redraw() can
  // repeat it. The list grows first when the row lies beyond its end.
  void put(int row, const std::string& s) {
    if (static_cast<int>(rows_.size()) <= row) rows_.resize(static_cast<std::size_t>(row) + 1);
    rows_[static_cast<std::size_t>(row)] = s;
    tk_.term().say(row, 0, s);
  }
  void redraw() {
    tk_.term().clear(0, 0, tk_.maxRow() - 1, tk_.maxCol());
    // On a screen that became smaller, the lines that no longer fit are left out and the bottom
    // row stays free.
    for (std::size_t r = 0; r < rows_.size() && static_cast<int>(r) < tk_.maxRow(); ++r)
      tk_.term().say(static_cast<int>(r), 0, rows_[r]);
  }

  Runtime& rt_;
  ui::Toolkit& tk_;
  int row_ = 0;
  std::vector<std::string> rows_;  // what each row shows
  // Declared last, so it is built after rows_ and destroyed before it: its callback uses both row
  // list and toolkit and must find them alive.
  ui::Toolkit::LineKeeper keep_;
};

// The common frame of COR_IES and COR_CODECH.
struct FrameText {
  std::string title;
  std::vector<std::string> description;
  // logText is used twice, as the text of the log entry and as the label before the progress
  // percentage. endText is shown when the work finished, with "..." added by the console.
  std::string logText, logAlias, logTitle, endText;
};

// The screen as it was before a correction took it whole, given back
// when the correction ends however it ends (the menu it was chosen from
// is seen again as it was).
class ScreenKept {
 public:
  // Takes the whole screen with its bottom row, the cursor's place and its shape. The members are
  // initialised in the order they are declared, and the image needs t_, rows_ and cols_ before it.
  explicit ScreenKept(ui::Toolkit& tk)
      : tk_(tk),
        resizes_(tk.resizes()),
        t_(tk.term()),
        rows_(tk.maxRow()),
        cols_(tk.maxCol()),
        image_(t_.save(0, 0, rows_, cols_)),
        row_(t_.row()),
        col_(t_.col()),
        shape_(t_.shape()) {}
  ~ScreenKept() {
    // Resized meanwhile, the image no longer fits: the windows are drawn
    // again from what they are.
    if (tk_.resizes() != resizes_)
      tk_.redrawWindows();
    else
      t_.restore(0, 0, rows_, cols_, image_);
    // The cursor goes back in both cases, after the drawing, which may have moved it.
    t_.setPos(row_, col_);
    t_.setShape(shape_);
  }
  // A copy would put the screen back a second time, over whatever was drawn since.
  ScreenKept(const ScreenKept&) = delete;
  ScreenKept& operator=(const ScreenKept&) = delete;

 private:
  ui::Toolkit& tk_;
  int resizes_;
  term::Terminal& t_;
  int rows_, cols_;
  std::string image_;
  int row_, col_, shape_;
};

// Runs a correction from question to closing line: texts, consent, log, work, result. It returns
// true on every path, as the outcome is told on the screen and not by the value. Without a user
// interface nothing is done.
bool runFrame(Runtime& rt, const FrameText& f,
              const std::function<CorrectionResult(Console&, CorrectionUi&)>& work) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  rt.setVar("X_OPER", Value::chr("O"));
  // Declared before the console, so it is destroyed after it: the console stops redrawing its
  // lines before the old screen is put back.
  const ScreenKept kept(*tk);
  Console c(rt, *tk);
  c.clear();
  c.line(f.title);
  c.line("");
  for (const std::string& l : f.description) c.line(l);
  c.line("");
  // A refusal leaves here, before a log entry is opened or a row is read.
  if (!c.execute()) return true;
  CorrectionResult r;
  {
    // The pair lives in this block alone, so it is closed before the closing line waits for a key
    // and is not held while the operator is away.
    rundata::LogPair pair(rt, nullptr, f.logAlias, f.logTitle, 'O', f.logText);
    if (!pair.opened()) {
      (void)c.lineAndWait(kInterrupted);
      return true;
    }
    CorrectionUi ui;
    // The work knows nothing of the screen: it reports through these three callbacks. They refer
    // to the console and to f, which both outlive the call.
    ui.error = [&c](const std::string& t) { return c.error(t); };
    ui.progress = [&c, &f](double p) { c.progress(f.logText, p); };
    ui.message = [tk](const std::string& t) { tk->mesHlp(t); };
    r = work(c, ui);
  }
  c.line("");
  c.quiet();
  // The reason is told first, then the closing line. A run that stopped without a reason, by Esc
  // for example, shows just the line that it was interrupted.
  if (!r.finished && !r.error.empty()) rundata::sayError(rt, r.error);
  (void)c.lineAndWait(r.finished ? f.endText : kInterrupted);
  tk->term().clearKeys();
  return true;
}

// ---- TRA_NOMM's form ---------------------------------------------------------

// The thirteen fields an item is compared by, as shown.
using ItemFields = std::array<std::string, 12>;

// The labels follow the order of the strings that readItem builds, and the form pairs them by
// index. A field added or moved in one must be changed in the other.
const std::array<const char*, 12>& itemLabels() {
  static const std::array<const char*, 12> l = {
      "Denum.:", "Descr.veche:", "UM:",         "Grupa:",    "Poz.vama:",     "% vama:",
      "TipTVA:", "% TVA:",       "Poz.accize:", "% accize:", "P.Liv.valuta:", "P.Liv. lei:"};
  return l;
}

// No value means that no item has this code. The code is brought to the 15 characters of the key
// first, so typed blanks around it do not matter.
std::optional<ItemFields> readItem(Runtime& rt, const std::string& code) {
  std::optional<ItemFields> out;
  (void)rundata::lookUp(rt, "nomm", padRight(trimBlanks(code), 15), [&](table::Table& t) {
    using rundata::num;
    using rundata::text;
    // Thirteen table fields make twelve strings, since the foreign price and its currency share
    // one. Numbers are compared as shown: duties of 19.01 and 19.04 both give 19.0 and do not
    // count as a difference.
    out = ItemFields{text(t, col::DENUM),
                     rtrimBlanks(text(t, col::DESCR)),
                     text(t, col::UM),
                     text(t, col::GRUPA),
                     text(t, col::VAMAPOZ),
                     formatNumber(num(t, col::VAMA), 5, 1),
                     text(t, col::TVAPOZ),
                     formatNumber(num(t, col::TVA), 3, 0),
                     text(t, col::ACCPOZ),
                     formatNumber(num(t, col::ACC), 3, 0),
                     formatNumber(num(t, col::PVINV), 12, 3) + " " + text(t, col::MONEDA),
                     formatNumber(num(t, col::PVIN), 12, 2)};
  });
  return out;
}

// Both sides start empty and therefore equal, so nothing differs until an item has been read.
struct Comparison {
  ItemFields before{}, after{};
  bool differ() const { return before != after; }
};

std::string cut(const std::string& s, std::size_t n) {
  // The result has exactly n characters: "BUC" cut to 5 is "BUC  ". The padding wipes what a
  // longer text left behind when the labels are redrawn.
  return padRight(s, n).substr(0, n);
}

bool askWarning(ui::Toolkit& tk, const std::vector<std::string>& lines,
                const std::vector<std::string>& buttons, int chosen) {
  auto w = ui::newOptions(tk, "W", std::nullopt, std::nullopt, std::nullopt,
                          Value::chr(col::WARNING), lines, buttons, chosen);
  const Value r = tk.popupWindow(w);
  // True needs both an accepted window and the first button, so the button that goes ahead must
  // come first in the list. Leaving the window counts as a no.
  return r.isLogical() && r.logical() && ui::optionsChoice(*w) == 1;
}

bool yesNo(const Value& v) {
  // Capital letters alone pass; the "!" picture of the fields turns typed letters into capitals. A
  // blank answer is refused.
  const std::string s = trimBlanks(v.isText() ? v.str() : "");
  return s == "D" || s == "N";
}

}  // namespace

bool corIes(Runtime& rt, const std::string& what) {
  const std::optional<ExitField> field = exitFieldOf(what);
  // An unknown word ends the call before anything is drawn, and still answers true.
  if (!field) return true;
  const bool price = *field == ExitField::BookPrice;
  FrameText f;
  f.title = std::string("              CORECTIE ") + (price ? "PRETURI CONTABILE" : col::GRUPA) +
            " IN LOTURI DE IESIRE";
  f.description = {" Aceasta secventa parcurge toate loturile de iesire, modificind",
                   std::string("    ") + (price ? "pretul contabil" : "grupa") +
                       " cu cel din lotul de intrare corespunzator"};
  if (price)
    f.description.push_back("  Pretul contabil nu va fi modificat pentru loturile cu CMPL !");
  f.logText =
      std::string("Corectie ") + (price ? "Preturi contabile" : "Grupa") + " in loturi de iesire";
  f.logAlias = "facr";
  f.logTitle = "Loturi de iesire";
  f.endText =
      std::string("Sfirsit modificare ") + (price ? "preturi contabile" : "grupa") + " in iesiri";
  // The field is captured by value and the runtime by reference; runFrame calls the work before it
  // returns, so both are valid.
  return runFrame(
      rt, f, [&rt, field](Console&, CorrectionUi& ui) { return correctExitLots(rt, *field, ui); });
}

bool corCodEch(Runtime& rt) {
  FrameText f;
  f.title = "             Reordonare coduri echivalente";
  f.description = {" Aceasta secventa reordoneaza codurile echivalente din",
                   " Nomenclatorul de articole."};
  f.logText = "Reordonare coduri echivalente";
  f.logAlias = "nomm";
  f.logTitle = "Nomenclator articole";
  f.endText = "Sfirsit reordonare coduri echivalente";
  // The renumbering takes no choice from the operator beyond the question, so the frame's texts
  // and this call are all it needs.
  return runFrame(rt, f,
                  [&rt](Console&, CorrectionUi& ui) { return renumberEquivalences(rt, ui); });
}

// The outcome of the stored command is dropped: the caller gets true even when the command is
// missing, which is told on the screen.
bool correctionCommand(Runtime& rt, const std::string& code) {
  (void)scripts::gcmdExec(rt, code);
  return true;
}

// Takes the tables exclusively, settles the stock cards and the access right once, then repeats
// the form until it is left. Each accepted round recodes at most one item, and the tables stay
// held between rounds.
bool traNomm(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  rt.setVar("X_OPER", Value::chr("O"));
  if (!holdRecodingTables(rt, std::nullopt)) {
    rundata::sayError(rt, "Fisierele nu pot fi deschise EXCLUSIV !");
    return true;
  }
  // Built after the hold succeeded, so every return below gives the tables back and the failed
  // hold above releases nothing.
  struct Release {
    Runtime& rt;
    ~Release() { releaseRecodingTables(rt); }
  } release{rt};
  // Keyed stock cards cannot follow the new code: they are emptied, or
  // nothing is done.
  table::Table& lotf = *rundata::area(rt, "lotf");
  // True when the cards can take the new code along; recodeItem gets this value in each round.
  // False means they have to be emptied here, after consent.
  const bool cards = !cardsKeyed(lotf);
  if (!cards) {
    if (!askWarning(*tk,
                    {"", "Continutul fisierului Fise de magazie va fi sters !", "", "Continuati ?"},
                    {" Continuare ", " Abandon "}, 1))
      return true;
    if (!lotf.zap().ok()) {
      rundata::sayError(rt, "Modificare nereusita: " + lotf.path());
      return true;
    }
  }
  {
    auto& areas = coreState(rt).areas;
    // The access test looks at the current area, so the item table is selected for it. The
    // caller's area is put back before the result is used, so that a refusal leaves it as it was.
    const int caller = areas.current();
    areas.select(areas.areaOf("nomm"));
    const bool allowed = x_AccesTest(rt, "E");
    areas.select(caller);
    if (!allowed) return true;
  }
  // The old code starts as the one used last.
  static std::string lastOld;
  for (;;) {
    // The values are shared pointers because the fields, their checks and the labels all hold
    // them. They are made anew in each round, so the new code starts blank and the answer "D".
    auto vOld = std::make_shared<Value>(Value::chr(cut(lastOld, 15)));
    auto vNew = std::make_shared<Value>(Value::chr(std::string(15, ' ')));
    auto vSure = std::make_shared<Value>(Value::chr("D"));
    auto cmp = std::make_shared<Comparison>();
    std::vector<ui::FormItem> items = {ui::sayItem(1, 24, "   V E C H I         N O U"),
                                       ui::sayItem(3, 1, "Cod articol:")};
    auto gOld = ui::newGet("COD_VECHI", ui::bindValue(vOld), 3, 27, "@!");
    auto gNew = ui::newGet("COD_NOU", ui::bindValue(vNew), 3, 45, "@!");
    auto gSure = ui::newGet("SIGUR", ui::bindValue(vSure), 18, 16, "!");
    for (const ui::GetRef& g : {gOld, gNew})
      g->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get& get) {
        entity::callHelp(rt, "HLP_NOMM", get.row + 1, get.col, k.maxRow() - 2, false);
      };
    // The comparison labels, redrawn as the codes change.
    std::vector<std::shared_ptr<ui::SayItem>> shown;
    // The text is a function called at each drawing, so a label follows cmp without being rebuilt.
    // The label goes into the form's items and also into the list that the code fields redraw.
    auto label = [&](int row, int col, std::function<std::string()> text) {
      auto s = std::make_shared<ui::SayItem>();
      s->row = row;
      s->col = col;
      s->text = [t = std::move(text)] { return Value::chr(t()); };
      shown.push_back(s);
      items.push_back(s);
    };
    // The comparison fills rows 4 to 17, the question the form's last row
    // (18): a question that decides a recoding across the database is
    // always in sight.
    label(4, 1, [] { return std::string(itemLabels()[0]); });
    label(4, 13, [cmp] { return cut(cmp->before[0], 30); });
    label(4, 45, [cmp] { return cut(cmp->after[0], 30); });
    label(5, 1, [] { return std::string("Descr.veche:"); });
    label(5, 14, [cmp] { return cut(cmp->before[1], 64); });
    label(6, 1, [] { return std::string("Descr.noua:"); });
    label(6, 14, [cmp] { return cut(cmp->after[1], 64); });
    // The first two fields have rows of their own above, being too long for two columns. From i =
    // 2 they take rows 8 to 17, the old value at column 27 and the new one at 45.
    for (std::size_t i = 2; i < itemLabels().size(); ++i) {
      const int row = 6 + static_cast<int>(i);
      label(row, 1, [i] { return std::string(itemLabels()[i]); });
      label(row, 27, [cmp, i] { return cut(cmp->before[i], 17); });
      label(row, 45, [cmp, i] { return cut(cmp->after[i], 17); });
    }
    items.push_back(ui::sayItem(18, 1, "Sigur ? [D/N]:"));
    // Copies the label list as it stands, so it has to come after the last label; one added later
    // would not be redrawn when a code changes.
    auto redraw = [shown] {
      std::vector<std::function<ui::Dependent()>> deps;
      for (const auto& s : shown) deps.push_back([s] { return ui::Dependent{s, nullptr}; });
      return deps;
    };
    gOld->cargo.dependents = redraw();
    gNew->cargo.dependents = redraw();
    gOld->postValidate = [&rt, cmp, vNew](ui::Get& g, bool) {
      const std::optional<ItemFields> item = readItem(rt, g.bufferValue().str());
      if (!item) return ui::hValid(false, kNoItem);
      cmp->before = *item;
      const std::optional<ItemFields> other = readItem(rt, vNew->str());
      // A new code that no item has yet shows the old item's data on both sides, since a plain
      // renaming changes none of it.
      cmp->after = other ? *other : *item;
      return true;
    };
    gNew->postValidate = [&rt, cmp, vOld](ui::Get& g, bool) {
      const std::string code = g.bufferValue().str();
      // Refuses equal codes, an empty code and a shared lot while the cursor is still in the
      // field, with the reason as message.
      const std::string why = checkRecoding(rt, vOld->str(), code);
      if (!why.empty()) return ui::hValid(false, why);
      const std::optional<ItemFields> item = readItem(rt, code);
      cmp->after = item ? *item : cmp->before;
      return true;
    };
    gSure->postValidate = [&rt, tk, cmp, vOld, vNew](ui::Get& g, bool) {
      if (!yesNo(g.bufferValue())) return ui::hValid(false, "Valoare eronata! Introduceti D sau N");
      // "N" passes without further checks: nothing will be recoded.
      if (trimBlanks(g.bufferValue().str()) != "D") return true;
      // Returns true although it refuses: the answer becomes "N" in the variable and in the field,
      // so the form can close and the next round begins without a recoding.
      auto refuse = [&g] {
        g.varPut(Value::chr("N"));
        g.updateBuffer();
        return true;
      };
      // Checked again because the old code can be changed after the new one was accepted: AAA to
      // BBB becomes BBB to BBB when the operator goes back.
      const std::string why = checkRecoding(rt, vOld->str(), vNew->str());
      if (!why.empty()) {
        tk->mesErr(why, 0);
        return refuse();
      }
      if (cmp->differ()) {
        tk->mesErr("Inform. din nomenclator nu sint identice!");
        // "NU" is preselected, so a hasty Enter keeps both items. With "DA" the old item's
        // differing data is given up in favour of the new code's.
        if (!askWarning(*tk,
                        {"Informatiile", "    din     ", "nomenclator ", "  difera !  ", "",
                         "Renuntati la", "vechiul cod?"},
                        {"DA", "NU"}, 2))
          return refuse();
      }
      return true;
    };
    items.push_back(gOld);
    items.push_back(gNew);
    items.push_back(gSure);
    // When the last old code still exists, its data is shown at once, on both sides until a new
    // code is given.
    if (const std::optional<ItemFields> item = readItem(rt, vOld->str()))
      cmp->before = cmp->after = *item;
    auto form = ui::newGetWindow(*tk, "", 1, 0, 23, 79,
                                 std::string("MODIFICARI CODURI NOMENCLATOR ARTICOLE"),
                                 Value::chr("GET"), items);
    const Value accepted = tk->popupWindow(form);
    if (!accepted.isLogical() || !accepted.logical()) return true;
    lastOld = vOld->str();
    if (trimBlanks(vSure->str()) != "D") continue;
    // Tested a last time on the stored values, right before the log is opened and rows are
    // changed. A failure here simply brings the form back.
    if (!checkRecoding(rt, vOld->str(), vNew->str()).empty()) continue;
    CorrectionResult r;
    {
      rundata::LogPair pair(rt, rundata::area(rt, "nomm"), "nomm", "Nomenclator articole", 'O',
                            "Traducere Cod articol");
      // Without the log nothing is recoded; the operator is told and can try again from the form.
      if (!pair.opened()) {
        rundata::sayError(rt, "Jurnalul operatiilor nu poate fi blocat !");
        continue;
      }
      CorrectionUi ui;
      ui.message = [tk](const std::string& t) { tk->mesHlp(t); };
      r = recodeItem(rt, vOld->str(), vNew->str(), cards, ui);
    }
    // The log pair is already closed here, so it is not held while the message is read.
    if (!r.finished) rundata::sayError(rt, r.error.empty() ? kInterrupted : r.error);
  }
}

// Repeats a form and a move until the form is left. It checks the date and the answer itself;
// whether the receipts exist is for moveReceipt to find out, and its error is shown before the
// form returns.
bool traNrtran(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  rt.setVar("X_OPER", Value::chr("O"));
  for (;;) {
    auto vFrom = std::make_shared<Value>(Value::date(Date{}));
    auto vItem = std::make_shared<Value>(Value::chr(std::string(15, ' ')));
    auto vOld = std::make_shared<Value>(Value::chr(std::string(6, ' ')));
    auto vNew = std::make_shared<Value>(Value::chr(std::string(6, ' ')));
    auto vSure = std::make_shared<Value>(Value::chr("D"));
    auto gFrom = ui::newGet(col::DATA, ui::bindValue(vFrom), 1, 27, "@D");
    auto gItem = ui::newGet(col::CODMAT, ui::bindValue(vItem), 3, 27, "@!");
    auto gOld = ui::newGet("NRVECHI", ui::bindValue(vOld), 6, 27, "@!");
    auto gNew = ui::newGet("NRNOU", ui::bindValue(vNew), 6, 38, "@!");
    auto gSure = ui::newGet("SIGUR", ui::bindValue(vSure), 9, 27, "!");
    // The date is required because it limits the move: without it there would be no first day to
    // take exit lots from.
    gFrom->postValidate = [](ui::Get& g, bool) {
      const Value v = g.bufferValue();
      return ui::hValid(v.isDate() && !v.date().empty(), "Data necompletata!");
    };
    gItem->cargo.f1 = [&rt](ui::Toolkit& k, ui::Get& get) {
      entity::callHelp(rt, "HLP_NOMM", get.row + 1, get.col, k.maxRow() - 2, false);
    };
    gSure->postValidate = [](ui::Get& g, bool) {
      return ui::hValid(yesNo(g.bufferValue()), "Valoare eronata! Introduceti D sau N");
    };
    std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "De la (inclusiv) :"),
                                       gFrom,
                                       ui::sayItem(3, 2, "Pentru codul (codurile) :"),
                                       gItem,
                                       ui::sayItem(5, 2, "Modificati "),
                                       ui::sayItem(6, 2, "numerele de receptii din:"),
                                       gOld,
                                       ui::sayItem(6, 34, "-->"),
                                       gNew,
                                       ui::sayItem(9, 2, "Sigur ? [D/N]:"),
                                       gSure};
    auto form =
        ui::newGetWindow(*tk, "", 5, 10, 18, 70, std::string("MODIFICARI NUMERE RECEPTII !"),
                         Value::chr("GET"), items);
    const Value accepted = tk->popupWindow(form);
    if (!accepted.isLogical() || !accepted.logical()) return true;
    // After "N", as after a move, the form comes back with blank fields; no entry is kept from the
    // round before.
    if (trimBlanks(vSure->str()) != "D") continue;
    ReceiptMove m;
    m.from = vFrom->isDate() ? vFrom->date() : Date{};
    m.items = vItem->str();
    m.oldNumber = vOld->str();
    m.newNumber = vNew->str();
    CorrectionUi ui;
    ui.message = [tk](const std::string& t) { tk->mesHlp(t); };
    const CorrectionResult r = moveReceipt(rt, m, ui, [tk](const std::string& line) {
      tk->mesHlp(line);
      // A key is read only when one is waiting, so the move does not pause at each line. Esc
      // returns false and asks the move to stop; other keys are swallowed and it goes on.
      return tk->term().keysWaiting() ? tk->inkey(0.01) != 27 : true;
    });
    // A move that stopped without an error text, as after Esc, gets no message here; the form just
    // opens again.
    if (!r.finished && !r.error.empty()) rundata::sayError(rt, r.error);
  }
}

}  // namespace qv::utility
