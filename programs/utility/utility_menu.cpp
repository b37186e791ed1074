// The menu "Utilitar qVELTO" (see utility_menu.h).
#include "programs/utility/utility_menu.h"

#include <algorithm>

#include "core/by_name.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "programs/operations/definable_menus.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

using operations::MenuPad;
using operations::MenuRow;

// Both the pull-down's width and its rows are taken from this list, so the entry is measured for
// the same files it shows.
const std::vector<std::string> kInvoiceFiles = {"U3", "U4", "U5", "Q1"};

// The "UU" user commands: code and title.
std::vector<ui::Toolkit::HelpCommand> utilityCommands(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // Without a toolkit or its help command hook the list is empty, which gives " Utilitare " width
  // 0 and no rows.
  if (!tk || !tk->helpCommands) return {};
  return tk->helpCommands("UU");
}

bool separator(const MenuRow& r) {
  return r.function.empty() && !r.caption.empty() && r.caption[0] == '\xC4';
}

// The separators that would stand first, last or after another one once
// the absent rows are gone (a subsystem this program lacks) are left out.
std::vector<MenuRow> withoutLoneSeparators(Runtime& rt, std::vector<MenuRow> rows) {
  std::vector<MenuRow> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuRow& r = rows[i];
    // Only a row that names a function can be absent; rows with an empty name, such as the
    // recommendations and the user commands, stay.
    if (!r.function.empty() && !isRegistered(rt, r.function)) continue;
    if (separator(r)) {
      // The comparison is with the last row kept, not the last row read, so rows already dropped
      // between two separators do not hide that the two now touch.
      if (out.empty() || out.back().pad != r.pad || separator(out.back())) continue;
      bool more = false;
      // Looks ahead within the same entry for a row that will survive the registration test above;
      // without one the separator would end the pull-down. The rows of an entry must therefore
      // stand together in the list.
      for (std::size_t j = i + 1; j < rows.size() && rows[j].pad == r.pad && !more; ++j)
        more =
            !separator(rows[j]) && (rows[j].function.empty() || isRegistered(rt, rows[j].function));
      if (!more) continue;
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace

std::vector<MenuPad> utilityPads(Runtime& rt) {
  int commands = 0;
  for (const auto& c : utilityCommands(rt))
    commands = std::max(commands, static_cast<int>(c.description.size()));
  // The fixed widths are the lengths of the longest fixed captions: 37 for "- vizualizare ultima
  // coerenta globala", 23 for "- PU Contabil in iesiri" and 28 for "Recodificare coduri Articole".
  // A longer caption needs its number raised here.
  return {{" Verificari ", 37},
          {" Corectari ", 23},
          {" Ordine ", operations::calcWidth(rt, {"U1", "U2"}, 28)},
          {" e-Facturi ", operations::calcWidth(rt, kInvoiceFiles, 0)},
          {" Utilitare ", commands},
          {" Terminare ", 0, true}};
}

std::vector<MenuRow> utilityRows(Runtime& rt, const UtilityMenuHost& host) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // The actions run after this function has returned, so the toolkit pointer is captured by value;
  // when it is null the action does nothing.
  auto recommend = [tk](int n) {
    return [tk, n] {
      if (tk) mesRec(*tk, n);
    };
  };
  // A check run alone: the error counter cleared first.
  auto check = [&rt, host](const char* name) {
    // The caption stays empty here and is filled in by the loop over the checks. The host is
    // copied into the action, while rt is held by reference and must outlive the menu.
    return MenuRow{" Verificari ",
                   "",
                   0,
                   name,
                   [&rt, host, name] {
                     if (host.clearErrors) host.clearErrors();
                     (void)callByName(rt, name);
                   },
                   "V",
                   "",
                   ""};
  };
  auto named = [](const char* pad, const char* caption, const char* function,
                  std::function<void()> action, const char* op) {
    return MenuRow{pad, caption, 0, function, std::move(action), op, "", ""};
  };
  // Inside this function the name means this builder and hides the separator() test above, which
  // recognises these rows by their empty function and first line character.
  auto separator = [](const char* pad, int width) {
    return MenuRow{pad, operations::xLine(width), 0, "", [] {}, "", "", ""};
  };
  std::vector<MenuRow> rows;
  rows.push_back(named(" Verificari ", "- recomandari", "", recommend(1), ""));
  rows.push_back(named(
      " Verificari ", "- coerenta globala                   ", "VER_COER",
      [&rt, host] {
        if (host.clearErrors) host.clearErrors();
        std::optional<Value> done = callByName(rt, "VER_COER");
        // A missing function, or a result that is not a logical true, counts as false, so the
        // report is asked for only after a check that returned true.
        if (host.setViewed) host.setViewed(done && done->isLogical() && done->logical());
      },
      "V"));
  rows.push_back(named(
      " Verificari ", "- vizualizare ultima coerenta globala", "",
      [host] {
        if (host.setViewed) host.setViewed(true);
      },
      ""));
  rows.push_back(separator(" Verificari ", 37));
  const std::pair<const char*, const char*> checks[] = {
      {"- coerenta unicitate coduri ", "VER_COERU"}, {"- stocuri", "VER_STOC"},
      {"- iesiri (PU contabil)", "VER_IES"},         {"- incasari si plati", "VER_INCPL"},
      {"- solduri furnizori  (plati)", "VER_PLA"},   {"- solduri clienti (incasari)", "VER_INC"},
      {"- coerenta nomenclatoare    ", "VER_COERN"}};
  for (const auto& [caption, name] : checks) {
    MenuRow r = check(name);
    r.caption = caption;
    rows.push_back(std::move(r));
  }
  rows.push_back(named(" Corectari ", "- recomandari", "", recommend(2), ""));
  // An empty action leaves the menu to call the named function itself, without arguments.
  rows.push_back(named(" Corectari ", "- diferente stocuri    ", "COR_DIFSTOC", {}, "E"));
  // The action is written out because COR_IES needs an argument saying what to correct. The name
  // is still given, so this row and the next vanish together when COR_IES is not registered.
  rows.push_back(named(
      " Corectari ", "- PU Contabil in iesiri", "COR_IES",
      [&rt] { (void)callByName(rt, "COR_IES", {Value::chr("PUCONT")}); }, "E"));
  rows.push_back(named(
      " Corectari ", "- grupe in iesiri", "COR_IES",
      [&rt] { (void)callByName(rt, "COR_IES", {Value::chr("GRUPA")}); }, "E"));
  // The same call as in utilityPads, so the separator lines are as wide as the pull-down.
  const int order = operations::calcWidth(rt, {"U1", "U2"}, 28);
  rows.push_back(named(" Ordine ", "Recomandari", "", recommend(3), ""));
  rows.push_back(named(" Ordine ", "Recodificare coduri Articole", "TRA_NOMM", {}, "E"));
  for (MenuRow& r : operations::definableRows(rt, " Ordine ", {"U1"})) rows.push_back(std::move(r));
  rows.push_back(named(" Ordine ", "Reordonare coduri echiv.", "COR_CODECH", {}, "E"));
  rows.push_back(separator(" Ordine ", order));
  rows.push_back(named(" Ordine ", "Recodificare coduri Firme  ", "TRA_FIRM", {}, "E"));
  for (MenuRow& r : operations::definableRows(rt, " Ordine ", {"U2"})) rows.push_back(std::move(r));
  rows.push_back(separator(" Ordine ", order));
  rows.push_back(named(" Ordine ", "Modificare nr.receptii", "DELREC", {}, "E"));
  // The purge asks its own access ("O") and the special password.
  rows.push_back(named(" Ordine ", "Stergeri documente    ", "DELVELTOM", {}, ""));
  for (MenuRow& r : operations::definableRows(rt, " e-Facturi ", kInvoiceFiles))
    rows.push_back(std::move(r));
  // The code is copied into the action because the list it comes from is gone once the loop ends.
  for (const auto& c : utilityCommands(rt))
    rows.push_back(named(
        " Utilitare ", "", "", [&rt, code = c.code] { cbUtil(rt, code); }, ""));
  {
    // The captions of the commands (not literals: set after the table).
    std::size_t i = 0;
    const auto commands = utilityCommands(rt);
    // Captions are matched by position, the first " Utilitare " row taking the first description,
    // so no other kind of row may be added to that entry. The bound on i covers a second reading
    // that returns fewer commands.
    for (MenuRow& r : rows)
      if (r.pad == " Utilitare " && i < commands.size()) r.caption = commands[i++].description;
  }
  // This has to come last: whether a separator stays depends on the rows on both sides of it.
  return withoutLoneSeparators(rt, std::move(rows));
}

std::vector<std::string> mesRecLines(int n) {
  const char* reorganise = "- reorganizarea intregii baze de date (Reorganizare/Totala)";
  const char* reindex = "- sau macar reindexarea bazei de date (Indexare    /Totala)";
  if (n == 1) return {"", "Inainte de VERIFICARI executati cu qDRAX:", reorganise, reindex, ""};
  return {"",
          "Inainte de MODIFICARI/UPDATE executati cu qDRAX:",
          reorganise,
          reindex,
          "- si o copie de siguranta a bazei de date                  ",
          ""};
}

bool mesRec(ui::Toolkit& tk, int n) {
  auto w = tk.newMessage("W", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::string("RECOMANDARI"), Value(), mesRecLines(n));
  tk.popupWindow(w);
  return true;
}

bool executati(ui::Toolkit& tk) {
  std::string answer = "D";
  const bool asked = tk.mesQry(kExecutati, "DN", answer);
  // The answer starts as "D", so it cannot by itself show that the question was abandoned; the
  // result of mesQry is tested too.
  if (!asked || answer != "D") {
    tk.mesHlp("");
    return false;
  }
  return true;
}

int myInkey(ui::Toolkit& tk, double seconds) {
  // Each skipped mouse move starts a new wait of the full time, so the total wait can exceed
  // `seconds`.
  for (;;) {
    const int k = tk.inkey(seconds);
    if (k != key::MouseMove) return k;
  }
}

void cbUtil(Runtime& rt, const std::string& code) {
  std::optional<Value> active = callByName(
      rt, "GCMD_BEGIN",
      {Value::chr(code), Value(), Value(), Value(), Value::logical(true), Value::logical(true)});
  // Unless GCMD_BEGIN returns a logical true, neither GCMD_RUN nor GCMD_END is called.
  if (!active || !active->isLogical() || !active->logical()) return;
  (void)callByName(rt, "GCMD_RUN");
  (void)callByName(rt, "GCMD_END");
}

}  // namespace qv::utility
