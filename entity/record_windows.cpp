// The record windows of an entity: view with paging through the browse,
// edit, add (empty or by copy, continuous when the definition says so) and
// delete, each saving through the record protocol.
//
// Layer: entity. See screens.h.
#include "core/access.h"
#include "core/core_state.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "entity/record_window_kit.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"

namespace qv::entity {
namespace {

// Carries one record through its form: the buffer is filled from the table or initialised, shown
// in a form, and for an edit or add written back once the user agrees. Each standard path opens an
// OperationScope and tests access before it touches the buffer. The definition's hooks can refuse
// an operation, replace it or prepare its values. X_FLGECRAN chooses the form's layout, with 1
// used when it is not numeric.
int layoutOf(Runtime& rt) {
  Value v = rt.getVar("X_FLGECRAN");
  return v.isNum() ? static_cast<int>(v.num()) : 1;
}

// The definition's refusal before the form opens, told to the user.
bool refused(Runtime& rt, const EntityDef& def, char op) {
  // No hook, or an empty reason, lets the operation go on.
  if (!def.mayOpen) return false;
  std::string why = def.mayOpen(rt, op);
  if (why.empty()) return false;
  tell(rt, {Outcome::Refused, why});
  return true;
}

}  // namespace

bool viewEntity(Runtime& rt, const EntityDef& def, ui::Window* browse, const std::string& arg) {
  OperationScope op(rt, def, 'V');
  if (!x_AccesTest(rt, "V")) return false;
  // A false answer from viewOther falls through to the standard form.
  if (def.viewOther && def.viewOther(rt, arg)) return true;
  ui::Toolkit& tk = *toolkitOf(rt);
  table::Table* t = entityTable(rt, def);
  for (;;) {
    // The buffer is read on every pass, because paging has moved the table to another record.
    if (!t || t->eof() || !readBuffer(rt, def)) return false;
    int key = 0;
    {
      // The form lives only in this block, so it is closed before pageBrowse moves the browse
      // beneath it.
      FormScope form(tk, getsEntity(rt, def, {'V', false, layoutOf(rt), arg}));
      tk.mesHlp(browse ? kPagingHelp : ui::text::kAnyKey);
      key = tk.inkey(0);
      // F10 does not page, so once the user operations return, pageBrowse answers 0 and the view
      // ends.
      if (key == key::F10) userOperations(rt, def, 'A');
    }
    const std::uint32_t now = pageBrowse(tk, browse, key);
    if (!now) return true;
    (void)t->goTo(now);
  }
}

bool editEntity(Runtime& rt, const EntityDef& def, const std::string& arg) {
  OperationScope op(rt, def, 'E');
  // The order matters: the record is in the buffer before mayOpen is asked about it.
  if (!x_AccesTest(rt, "E") || !readBuffer(rt, def) || refused(rt, def, 'E')) return false;
  // An empty optional means the hook did not handle the edit, and the standard form follows.
  if (def.editOther)
    if (std::optional<bool> saved = def.editOther(rt, arg)) return *saved;
  ui::Toolkit& tk = *toolkitOf(rt);
  FormMode mode{'E', false, layoutOf(rt), arg};
  FormScope form(tk, getsEntity(rt, def, mode));
  if (!readWithHook(rt, def, *form.w, mode)) return false;
  if (!def.noSaveQuestion && !ask(rt, text::kSaveQuestion, "D")) return false;
  Result r = saveEdit(rt, def);
  tell(rt, r);
  return r.ok();
}

std::uint32_t addEntity(Runtime& rt, const EntityDef& def, const std::string& mode) {
  // This hook takes over the whole add, before the scope below is opened, so it must set up what
  // it needs itself.
  if (def.addOther) return def.addOther(rt, mode);
  OperationScope op(rt, def, 'A');
  if (!x_AccesTest(rt, "A")) return 0;
  table::Table* t = entityTable(rt, def);
  if (!t) return 0;
  ui::Toolkit& tk = *toolkitOf(rt);
  const bool copy = mode == "o";
  // The table's filter is off while the record is added.
  std::function<bool()> filter = t->filter();
  std::string filterText = t->filterText();
  t->clearFilter();
  std::uint32_t added = 0;
  bool first = true;
  // With continuousAdd the loop runs until the form or the question is declined. Two records saved
  // and a third abandoned answer the second one's number. Leave the loop by break, since a return
  // would skip restoring the filter.
  while (first || def.continuousAdd) {
    // Only the first pass copies the current record; later ones start from an initialised buffer.
    if (copy && first) {
      if (!readBuffer(rt, def)) break;
      if (def.adjustCopy) def.adjustCopy(rt);
    } else {
      initBuffer(rt, def);
      if (def.initAdd) def.initAdd(rt, mode);
    }
    first = false;
    FormMode formMode{'A', copy, layoutOf(rt), mode};
    FormScope form(tk, getsEntity(rt, def, formMode));
    if (!readWithHook(rt, def, *form.w, formMode)) break;
    if (!def.noSaveQuestion && !ask(rt, text::kSaveQuestion, "D")) break;
    Result r = saveAdd(rt, def);
    tell(rt, r);
    if (r.ok()) added = t->recNo();
  }
  if (filter) t->setFilter(filter, filterText);
  if (added) (void)t->goTo(added);
  return added;
}

bool deleteEntity(Runtime& rt, const EntityDef& def) {
  if (def.deleteOther) return def.deleteOther(rt);
  OperationScope op(rt, def, 'D');
  if (!x_AccesTest(rt, "D") || !readBuffer(rt, def) || refused(rt, def, 'D')) return false;
  ui::Toolkit& tk = *toolkitOf(rt);
  // The form is only displayed here, not read, so the user sees the record while answering.
  FormScope form(tk, getsEntity(rt, def, {'D', false, layoutOf(rt)}));
  if (!ask(rt, text::kDeleteQuestion, "D")) return false;
  // Messages from the deletion appear on the help line.
  Feedback fb{[&tk](const std::string& p) { tk.mesHlp(p); }};
  Result r = deleteCurrent(rt, def, fb);
  tell(rt, r);
  return r.ok();
}

}  // namespace qv::entity
