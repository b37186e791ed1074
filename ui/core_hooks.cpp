// The windows of the core's records layer (see core_hooks.h).
#include "ui/core_hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/register_records.h"
#include "ui/form.h"
#include "ui/memoedit.h"
#include "ui/optionbox.h"
#include "ui/toolkit.h"

namespace qv::ui {

// Runs a one-field form whose value lives in `entry`, shared between this function and the field,
// so the text can be read and then blanked after the window closes.
std::optional<std::string> passwordPrompt(Toolkit& tk, const PasswordPrompt& p) {
  int rows = std::max(p.rows, 3), cols = std::max(p.cols, p.width + 4);
  // Centres the box: 25 screen rows and a box of 3 give top 11. A box larger than the screen
  // starts at 0.
  int top = std::max(0, (tk.maxRow() + 1 - rows) / 2);
  int left = std::max(0, (tk.maxCol() + 1 - cols) / 2);
  auto entry =
      std::make_shared<Value>(Value::chr(std::string(static_cast<std::size_t>(p.width), ' ')));
  // The field begins one column after the text: a prompt of 6 characters puts it at column 7.
  GetRef field = newGet("PAROLA", bindValue(entry), 1, 1 + static_cast<int>(p.text.size()),
                        p.upper ? "@!" : "");
  field->cargo.blind = p.masked;
  WindowRef w = newGetWindow(tk, "", top, left, top + rows - 1, left + cols - 1, std::nullopt,
                             Value::chr(p.palette), {sayItem(1, 0, p.text), field});
  bool ok = tk.popupWindow(w).logical();
  std::string typed = entry->str();
  *entry = Value::chr(std::string(typed.size(), ' '));  // no copy stays in the form
  // Abandoning gives nullopt, while accepting an empty field gives "", so the caller can tell them
  // apart.
  if (!ok) return std::nullopt;
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  return typed;
}

// The hooks keep a plain pointer to `tk`, so the toolkit must live as long as they can be called.
void installCoreUiHooks(Runtime& rt, Toolkit& tk) {
  Toolkit* t = &tk;
  RecordsUiHooks h;
  h.message = [t](const std::string& m) { t->mesErr(m, 0); };
  h.warn = [t](const std::vector<std::string>& lines) {
    std::vector<std::string> body = lines;
    auto w = newOptions(*t, "OW", std::nullopt, std::nullopt, std::string(" Atentie ! "),
                        Value::chr("WARNING"), body, {" Continuare "}, 1);
    t->popupWindow(w);
  };
  h.refuse = [t](const std::vector<std::string>& lines) {
    auto w = newOptions(*t, "OE", std::nullopt, std::nullopt, std::string(kAccessRefused),
                        Value::chr("ERROR"), lines, {" Continuare "}, 1);
    t->popupWindow(w);
  };
  h.ask = [t](const PasswordPrompt& p) { return passwordPrompt(*t, p); };
  h.question = [t](const std::string& q) {
    auto w = newOptions(*t, "OW", std::nullopt, std::nullopt, std::nullopt, Value::chr("WARNING"),
                        {q}, {" Da ", " Nu "}, 1);
    Value v = t->popupWindow(w);
    // Both tests are needed: leaving the window without accepting counts as no, whatever button is
    // highlighted.
    return v.logical() && optionsChoice(*w) == 1;
  };
  h.memoWindow = [t](std::string& text, const std::string& title, bool view) -> char {
    MemoSettings ms;
    ms.mode = view ? 'V' : 'E';
    auto w = newMemo(*t, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, title, Value(),
                     text, ms);
    Value v = t->popupWindow(w);
    // The caller's text is replaced only on acceptance; 'x' leaves it untouched.
    if (!v.logical()) return 'x';
    text = memoText(*w);
    return 's';
  };
  setRecordsUiHooks(rt, std::move(h));
}

}  // namespace qv::ui
