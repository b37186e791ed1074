// Small tools of record screens (see forms.h).
#include "scripts/uitools/forms.h"

#include "core/params.h"
#include "core/textutil.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/toolkit/palette.h"

namespace qv::scripts {

namespace {

// Marks a tool as running for the length of a call.
class Running {
 public:
  // entered_ is taken from the flag before the body sets it, so a second instance over the same
  // flag finds it true and counts as not entered.
  explicit Running(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Running() {
    // Only the instance that entered clears the flag. If a refused inner call cleared it, the
    // guard would open while the outer call was still running.
    if (entered_) flag_ = false;
  }
  bool entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// Which of the tools is running in a toolkit's run (its store).
struct FormToolsRunning {
  // Two separate flags: a redisplay may run inside a re-validation and the reverse, but neither
  // inside itself.
  bool revalidating = false;
  bool refreshing = false;
};

}  // namespace

// Elements that are not text are dropped, so positions may shift: {"Cod", 3, " Nume "} gives "cod"
// and "nume".
std::vector<std::string> helpColumnsOf(const Value& setting) {
  std::vector<std::string> out;
  if (!setting.isArray()) return out;
  for (const Value& v : setting.arrayRef()->items)
    if (v.isText()) out.push_back(h_UCars(v.str()));
  return out;
}

std::vector<std::string> readHelpColumns(Runtime& rt, const std::string& section,
                                         const std::string& name) {
  return helpColumnsOf(xparam_V(rt, section, name, Value::array()));
}

bool revalidateFields(ui::Toolkit& tk, const std::vector<ui::GetRef>& fields) {
  Running run(tk.ext<FormToolsRunning>().revalidating);
  if (!run.entered()) return false;
  for (const ui::GetRef& g : fields) {
    // Empty references are passed over too, so a list with gaps may be given.
    if (!g || g->cargo.status == ui::kGetUnfilled || g->cargo.status == ui::kGetLocked) continue;
    bool valid = true;
    if (g->postValidate) {
      // Cleared first, so that the text of an earlier failure does not outlast a validation that
      // now succeeds. A field with no validation skips this and counts as valid.
      g->cargo.error.reset();
      valid = ui::validateAsActive(tk, *g);
    }
    ui::setGetStatus(tk, g.get(), valid ? ui::kGetValid : ui::kGetInError);
  }
  // True says that the pass ran, not that the fields are valid; callers read that from each
  // field's status.
  return true;
}

bool refreshItems(ui::Toolkit& tk, const std::vector<ui::FormItem>& items) {
  Running run(tk.ext<FormToolsRunning>().refreshing);
  if (!run.entered()) return false;
  ui::WindowRef w = tk.activeWindow();
  for (const ui::FormItem& item : items) {
    if (const auto* label = std::get_if<std::shared_ptr<ui::SayItem>>(&item)) {
      const ui::SayItem& s = **label;
      // With no active window a label has no origin to be placed from and is skipped; the fields
      // are still handled.
      if (!w) continue;
      Value v = s.text ? s.text() : Value();
      // Text without a picture is drawn as it is; anything else goes through transform, so "Liber"
      // with "@!" shows as "LIBER".
      std::string text = s.picture.empty() && v.isText() ? v.str() : transform(v, s.picture);
      tk.term().sayAttr(w->clientRow + s.row, w->clientCol + s.col, text, tk.attrOf(ui::kNormal));
      continue;
    }
    const ui::GetRef& g = std::get<ui::GetRef>(item);
    if (!g) continue;
    if (g->cargo.computed) {
      g->varPut(g->cargo.computed());
      // A field with the focus also holds an edit buffer, which has to be reloaded before display
      // or the old value would be shown.
      if (g->hasFocus()) g->updateBuffer();
    }
    g->display(tk.term());
  }
  return true;
}

bool runMemoInGet(ui::Toolkit& tk, const ui::WindowRef& memo, std::string& flag,
                  const ui::GetRef& field) {
  // Done before the flag is looked at, so the field becomes valid even when no memo runs.
  if (field) ui::setGetStatus(tk, field.get(), ui::kGetValid);
  if (flag != "D") return true;
  if (memo) (void)tk.popupWindow(memo);
  flag.assign(1, 'N');  // not = "N": GCC 12 warns falsely at -O2
  if (field && tk.activeWindow()) (void)ui::setNextGet(tk, field);
  return true;
}

std::vector<ui::Toolkit::Button> recordWindowButtons(bool arrows) {
  if (arrows) return {{"f", "Fx"}, {"u", "<"}, {"d", ">"}, {"x", "Esc"}};
  return {{"f", "Fx"}, {"x", "Esc"}};
}

// Works in two stages: the window's zones are rebuilt with the given buttons, then keys are read
// until one is left for the caller. Without a window it is a plain wait for one key.
int readRecordWindowKey(ui::Toolkit& tk, const ui::WindowRef& w,
                        const std::vector<ui::Toolkit::Button>& buttons) {
  if (!w) return tk.inkey(0);
  std::vector<ui::MouseZone> zones;
  if (w->zones)
    for (const ui::MouseZone& z : *w->zones)
      if (!ui::Toolkit::isBottomButton(z, tk.maxRow())) zones.push_back(z);
  tk.bld24MZones(zones, buttons);
  w->zones = std::move(zones);
  tk.pMessMZone(*w->zones, w.get());
  for (;;) {
    int k = tk.inkey(0);
    if (k == key::MouseMove) {
      tk.pMessMZone(*w->zones, w.get());
      continue;
    }
    bool click = k == key::LeftDown || k == key::LeftDouble;
    if (click && tk.mZone(w.get(), "f")) {
      (void)tk.fx(w.get());
      continue;
    }
    // A drag needs the button still held over a window that is not part of a multi-window. A press
    // failing any of these is returned as an ordinary key.
    if (k == key::LeftDown && !tk.inMultiWindow(w.get()) && tk.mOverW(*w) && tk.term().leftHeld()) {
      (void)tk.moveWindow(w);
      continue;
    }
    return k;
  }
}

}  // namespace qv::scripts
