// The record form of an entity (<E>_GETS) and its read with the validation
// hook (X_READ).
//
// Layer: entity. See screens.h.
#include <algorithm>
#include <cctype>
#include <map>

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/command_hooks.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/lookup.h"
#include "entity/record/run_tables.h"
#include "entity/record/texts.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/form/form.h"
#include "ui/form/suppfields.h"

namespace qv::entity {
namespace {

constexpr char kEmptyKey[] = "Cod vid !";
constexpr char kKeyExists[] = "Cod EXISTENT !";
constexpr char kF10Record[] = "F10        - Operatii";
// The least height of a pick list called from a field (frame and headings
// take seven rows of it).
constexpr int kPickRows = 12;

// The definition's form fields, or one per field of the table before NB_UPD.
std::vector<FormField> formFields(const EntityDef& def, table::Table& t) {
  if (!def.fields.empty()) {
    std::vector<FormField> out;
    for (const FormField& f : def.fields)
      if (!f.optional || t.fieldPos(f.field)) out.push_back(f);
    return out;
  }
  std::vector<FormField> out;
  for (const table::FieldDesc& f : t.fields()) {
    if (f.name == col::NB_UPD) break;
    FormField ff;
    ff.label = f.name + ":";
    ff.field = f.name;
    out.push_back(std::move(ff));
  }
  return out;
}

int defaultState(const EntityDef& def, const FormField& f, const FormMode& m) {
  if (m.op == 'V' || m.op == 'D') return kLocked;
  if (f.field == def.keyField) return m.op == 'A' ? kRequired : kLocked;
  return kEditable;
}

// The key of an add: not blank, not a code the table has.
std::string keyCheck(Runtime& rt, const EntityDef& def, const Value& v) {
  std::string code = v.str();
  if (trimBlanks(code).empty()) return kEmptyKey;
  table::Table* t = entityTable(rt, def);
  if (t && lookupKey(rt, def, padKey(*t, def.keyField, code)).found) return kKeyExists;
  return "";
}

std::string modeTitle(const EntityDef& def, const FormMode& m, Runtime& rt) {
  const char* prefix = m.op == 'V'   ? text::kView
                       : m.op == 'E' ? text::kEdit
                       : m.op == 'A' ? text::kAdd
                                     : text::kDelete;
  std::string title = def.formTitleOf         ? def.formTitleOf(rt)
                      : def.formTitle.empty() ? upperAscii(titleOf(rt, def.alias, def.title))
                                              : def.formTitle;
  return prefix + title;
}

// A supplementary field on its own row: the label padded to 10 and ":" at
// column 1; a field named after a rubric of the dictionary is checked
// against it (when its width or case differs from the rubric's) and offers
// its terms on F1.
FormField supplementaryField(const ui::CsField& c, int row,
                             const std::function<int(const FormMode&)>& state) {
  FormField f;
  f.label = c.label;
  f.label.resize(std::max<std::size_t>(f.label.size(), 10), ' ');
  f.label += ":";
  f.field = c.name;
  f.picture = c.picture;
  f.state = state;
  f.row = row;
  f.col = 1;
  if (trimBlanks(c.term).empty()) return f;
  if (c.length != c.dictLength || c.upper)
    f.valid = [rubric = c.term](Runtime& rt, const Value& v) {
      return ui::dictionaryHas(rt, rubric, v) ? std::string() : ui::text::kNotInDictionary;
    };
  f.helpRun = dictionaryHelp(c.term);
  return f;
}

// The next read of the form starts on the field of variable `var`.
void againFrom(ui::Window& form, const std::string& var) {
  auto* items = ui::formItems(form);
  if (!items) return;
  for (std::size_t i = 0; i < items->size(); ++i)
    if (auto* g = std::get_if<ui::GetRef>(&(*items)[i]); g && (*g)->name() == var) {
      form.kindInOut = Value::array({Value::num(static_cast<double>(i + 1))});
      return;
    }
}

// A scrolling picture ("@S66", "@xS66") whose window is wider than the room
// left on its row takes the room; any other picture is kept.
std::string scrollWithin(const std::string& picture, int room) {
  if (picture.empty() || picture[0] != '@' || room < 1) return picture;
  const std::size_t end = std::min(picture.find(' '), picture.size());
  const std::size_t s = picture.find_first_of("Ss", 1);
  if (s == std::string::npos || s >= end) return picture;
  std::size_t digits = s + 1;
  while (digits < end && std::isdigit(static_cast<unsigned char>(picture[digits]))) ++digits;
  if (digits == s + 1 || std::stoi(picture.substr(s + 1, digits - s - 1)) <= room) return picture;
  return picture.substr(0, s + 1) + std::to_string(room) + picture.substr(digits);
}

// Where the form's pieces go: its width, the column of the values, the rows
// of the definition's fields and of the supplementary fields shown.
struct FormLayout {
  int cols = 0;      // the window's width
  int fieldCol = 0;  // the values' column, after the longest label
  int room = 0;      // the widest value a field of the table shows whole
  int lines = 0;     // the rows of the definition's fields
  int rows = 0;      // the window's height
  std::vector<ui::CsField> supp;
  int suppShown = 0;
};

FormLayout layOut(Runtime& rt, ui::Toolkit& tk, const EntityDef& def, const FormMode& mode,
                  table::Table* t, const std::vector<FormField>& fields) {
  FormLayout lay;
  int labelWidth = 0;
  for (const FormField& f : fields)
    labelWidth = std::max<int>(labelWidth, static_cast<int>(f.label.size()));
  const auto [formWidth, formHeight] = def.formSizeOf
                                           ? def.formSizeOf(rt, mode)
                                           : std::pair<int, int>(def.formWidth, def.formHeight);
  lay.cols = formWidth > 0 ? std::min(formWidth, tk.maxCol() + 1) : tk.maxCol() + 1;
  lay.fieldCol = labelWidth + 2;
  lay.room = lay.cols - lay.fieldCol - 4;
  // Fields placed by the definition set the height; the others take one
  // row each, but one placed beside the field before it.
  for (const FormField& f : fields) lay.lines += f.sameRow ? 0 : 1;
  if (std::any_of(fields.begin(), fields.end(), [](const FormField& f) { return f.row >= 0; })) {
    lay.lines = 0;
    for (const FormField& f : fields) lay.lines = std::max(lay.lines, f.row + 1);
  }
  // The supplementary fields take the rows after these, as many as the
  // screen has; a last row counts those left out.
  if (def.supplementaryState && t)
    if (auto cs = ui::supplementaryFields(rt, *t, lay.cols)) lay.supp = std::move(*cs);
  // The frame, the title and its separator take four rows.
  lay.rows = std::min<int>(std::max(formHeight, lay.lines + static_cast<int>(lay.supp.size()) + 4),
                           tk.maxRow() - 1);
  const int suppRoom = std::max(0, lay.rows - 4 - lay.lines);
  lay.suppShown = static_cast<int>(lay.supp.size()) <= suppRoom ? static_cast<int>(lay.supp.size())
                                                                : std::max(0, suppRoom - 1);
  return lay;
}

// The supplementary fields shown, after the definition's.
void addSupplementary(Runtime& rt, const EntityDef& def, const FormLayout& lay,
                      std::vector<FormField>& fields) {
  std::function<int(const FormMode&)> suppState = def.supplementaryState;
  if (def.supplementaryEditable && !def.supplementaryEditable(rt))
    suppState = [](const FormMode&) { return kLocked; };
  for (int i = 0; i < lay.suppShown; ++i)
    fields.push_back(
        supplementaryField(lay.supp[static_cast<std::size_t>(i)], lay.lines + i, suppState));
}

// The form's items, one field after another: its label, then the value it
// shows or the get that edits it (with its check, help and note).
class FormBuilder {
 public:
  FormBuilder(Runtime& rt, const EntityDef& def, const FormMode& mode, table::Table* t,
              const FormLayout& lay)
      : rt_(rt), tk_(*toolkitOf(rt)), def_(def), mode_(mode), t_(t), lay_(lay) {}

  // Every field that fits, in order.
  void place(const std::vector<FormField>& fields) {
    for (const FormField& f : fields) {
      const bool placed = f.row >= 0;
      const bool beside = !placed && f.sameRow && row_ > 0;
      if (beside) --row_;
      const int at = placed ? f.row : row_;
      if (at >= lay_.rows - 4) break;  // what does not fit stays out of the form
      const int labelCol = placed ? f.col : beside ? nextCol_ : 1;
      const int valueCol = placed   ? f.col + static_cast<int>(f.label.size()) + 1
                           : beside ? nextCol_ + static_cast<int>(f.label.size()) + 1
                                    : lay_.fieldCol;
      if (f.rule) {
        items_.push_back(
            ui::sayItem(at, 0, std::string(static_cast<std::size_t>(lay_.cols - 2), '\xC4')));
        if (!placed) ++row_;
        continue;
      }
      addLabel(f, at, labelCol);
      if (f.shows)
        addShown(f, at, valueCol);
      else
        addGet(f, at, valueCol);
      if (!placed) ++row_;
    }
  }

  // The fields a change refreshes.
  void linkRefreshes(const std::vector<FormField>& fields) {
    for (const FormField& f : fields) {
      auto it = gets_.find(f.field);
      if (it == gets_.end()) continue;
      for (const std::string& r : f.refreshes) {
        if (auto say = says_.find(r); say != says_.end()) {
          it->second->cargo.dependents.push_back([s = say->second] {
            return ui::Dependent{s, nullptr};
          });
          continue;
        }
        auto dep = gets_.find(r);
        if (dep == gets_.end()) continue;
        std::weak_ptr<ui::Get> weak = dep->second;
        // A field whose picture or label follows the buffer takes them again.
        auto target = std::find_if(fields.begin(), fields.end(),
                                   [&r](const FormField& x) { return x.field == r; });
        if (target != fields.end() && (target->pictureOf || target->labelOf)) {
          auto label = labels_.count(r) ? labels_[r] : nullptr;
          it->second->cargo.dependents.push_back([&rt = rt_, weak, of = target->pictureOf, label] {
            if (auto g = weak.lock(); g && of) g->setPicture(of(rt));
            return ui::Dependent{label, nullptr};
          });
        }
        it->second->cargo.dependents.push_back([weak] {
          return ui::Dependent{nullptr, weak.lock()};
        });
      }
    }
  }

  std::vector<ui::FormItem>& items() { return items_; }

 private:
  void addLabel(const FormField& f, int at, int labelCol) {
    if (f.labelOf && !f.shows) {
      // A label that follows the buffer keeps the width of its first text.
      auto label = std::make_shared<ui::SayItem>();
      label->row = at;
      label->col = labelCol;
      label->text = [&rt = rt_, of = f.labelOf, width = f.label.size()] {
        std::string text = of(rt);
        text.resize(width, ' ');
        return Value::chr(text);
      };
      labels_[f.field] = label;
      items_.push_back(label);
    } else if (!f.label.empty() || !f.shows) {
      items_.push_back(ui::sayItem(at, labelCol, f.label));
    }
  }

  // A value the form shows and does not edit.
  void addShown(const FormField& f, int at, int valueCol) {
    auto say = std::make_shared<ui::SayItem>();
    say->row = at;
    say->col = valueCol;
    // The line ends inside the frame (client columns 0 .. cols - 3).
    say->text = [&rt = rt_, shows = f.shows, room = std::max(0, lay_.cols - 2 - valueCol)] {
      Value v = shows(rt);
      if (!v.isText() || static_cast<int>(v.str().size()) <= room) return v;
      return Value::chr(v.str().substr(0, static_cast<std::size_t>(room)));
    };
    says_[f.field] = say;
    items_.push_back(say);
    nextCol_ = say->col + static_cast<int>(say->text().str().size()) + 2;
  }

  // The picture of a get: the definition's, or a scrolling one for a text
  // field wider than the room; within the frame either way.
  std::string pictureFor(const FormField& f, int valueCol) const {
    std::string picture = f.pictureOf ? f.pictureOf(rt_) : f.picture;
    if (picture.empty() && t_) {
      if (int pos = t_->fieldPos(f.field)) {
        const table::FieldDesc& d = t_->fields()[static_cast<std::size_t>(pos - 1)];
        if (d.type == 'C' && d.width > lay_.room) picture = "@S" + std::to_string(lay_.room);
      }
    }
    // The field ends inside the frame (client columns 0 .. cols - 3).
    return scrollWithin(picture, lay_.cols - 2 - valueCol);
  }

  // The check of a field's value: the definition's, the key of an add, and
  // a related row's capture.
  std::function<std::string(Runtime&, const Value&)> checkFor(const FormField& f) const {
    auto check = f.valid;
    if (!check && f.field == def_.keyField && mode_.op == 'A')
      check = [&def = def_](Runtime& r, const Value& v) { return keyCheck(r, def, v); };
    // A related row's key captures its name and counter once accepted.
    for (const RelatedRow& rel : def_.related) {
      if (rel.keyField != f.field) continue;
      check = [own = check, &rel](Runtime& r, const Value& v) {
        std::string why = own ? own(r, v) : "";
        return why.empty() ? captureRelated(r, rel, v.str()) : why;
      };
    }
    return check;
  }

  // F1 on a field: the definition's help, or the pick list of its related row.
  void addHelp(ui::Get& g, const FormField& f) const {
    std::string help = f.help;
    for (const RelatedRow& rel : def_.related)
      if (help.empty() && rel.keyField == f.field) help = "HLP_" + upperAscii(rel.alias);
    if (f.helpRun)
      g.cargo.f1 = [&rt = rt_, run = f.helpRun](ui::Toolkit& k, ui::Get& get) {
        run(rt, get.row + 2, get.col, k.maxRow() - 2);
      };
    else if (!help.empty())
      g.cargo.f1 = [&rt = rt_, name = help](ui::Toolkit& k, ui::Get& get) {
        // Under the field when a list of some rows fits there, else higher.
        const int bottom = k.maxRow() - 2;
        const int top =
            bottom - (get.row + 2) >= kPickRows ? get.row + 2 : std::max(1, bottom - kPickRows);
        callHelp(rt, name, top, get.col, bottom, false);
      };
  }

  void addGet(const FormField& f, int at, int valueCol) {
    const std::string var = def_.var(f.field);
    ui::GetRef g = ui::newGet(
        var,
        [&rt = rt_, var](const std::optional<Value>& v) {
          if (v) rt.setVar(var, *v);
          return rt.getVar(var);
        },
        at, valueCol, pictureFor(f, valueCol));
    nextCol_ = valueCol + g->width() + 2;
    int state = f.stateOf ? f.stateOf(rt_, mode_)
                : f.state ? f.state(mode_)
                          : defaultState(def_, f, mode_);
    g->cargo.status = state == kLocked     ? ui::kGetLocked
                      : state == kRequired ? ui::kGetUnfilled
                                           : ui::kGetValid;
    auto check = checkFor(f);
    if (f.when) g->preValidate = [&rt = rt_, when = f.when](ui::Get&) { return when(rt); };
    if (check || f.onChange)
      g->postValidate = [&rt = rt_, &tk = tk_, check, change = f.onChange](ui::Get& get,
                                                                           bool changed) {
        // A field just left has assigned its value to the buffer variable; one
        // shown again by another field's change has it only there (its edit
        // buffer still holds what it showed when it was last entered).
        Value v = get.hasFocus() ? get.bufferValue() : get.varGet();
        std::string why = check ? check(rt, v) : "";
        if (why.empty() && change && changed && !ui::refreshingDependents(tk)) change(rt, v);
        return ui::hValid(why.empty(), why);
      };
    addHelp(*g, f);
    if (!f.hint.empty()) g->cargo.help = f.hint;
    gets_[f.field] = g;
    items_.push_back(g);
    if (f.note) addNote(f, *g, at, valueCol);
  }

  // The note after a get (a name looked up from its code).
  void addNote(const FormField& f, ui::Get& g, int at, int valueCol) {
    auto note = std::make_shared<ui::SayItem>();
    note->row = at;
    note->col = valueCol + g.width() + 1;
    // Padded to the longest text it has shown (within the frame), so a
    // shorter name drawn again hides a longer one, and a field further
    // on the row is left alone.
    const auto room = static_cast<std::size_t>(std::max(0, lay_.cols - 2 - note->col));
    auto widest = std::make_shared<std::size_t>(0);
    note->text = [&rt = rt_, text = f.note, room, widest] {
      std::string t = text(rt);
      *widest = std::min(room, std::max(*widest, t.size()));
      t.resize(*widest, ' ');
      return Value::chr(t);
    };
    items_.push_back(note);
    g.cargo.dependents.push_back([note] { return ui::Dependent{note, nullptr}; });
    nextCol_ = note->col + static_cast<int>(f.note(rt_).size()) + 1;
  }

  Runtime& rt_;
  ui::Toolkit& tk_;
  const EntityDef& def_;
  const FormMode& mode_;
  table::Table* t_;
  const FormLayout& lay_;
  std::vector<ui::FormItem> items_;
  std::map<std::string, ui::GetRef> gets_;
  std::map<std::string, std::shared_ptr<ui::SayItem>> says_, labels_;
  int row_ = 0, nextCol_ = 0;
};

}  // namespace

ui::WindowRef getsEntity(Runtime& rt, const EntityDef& def, const FormMode& mode) {
  ui::Toolkit& tk = *toolkitOf(rt);
  table::Table* t = entityTable(rt, def);
  std::vector<FormField> fields = def.formFor ? def.formFor(rt, mode)
                                  : t         ? formFields(def, *t)
                                              : def.fields;
  const FormLayout lay = layOut(rt, tk, def, mode, t, fields);
  addSupplementary(rt, def, lay, fields);
  FormBuilder form(rt, def, mode, t, lay);
  form.place(fields);
  form.linkRefreshes(fields);
  std::vector<ui::FormItem>& items = form.items();
  if (lay.suppShown < static_cast<int>(lay.supp.size()))
    ui::csSayA(static_cast<int>(lay.supp.size()) - lay.suppShown, lay.lines + lay.suppShown, items);
  int top = def.formTopOf ? def.formTopOf(rt, mode) : -1;
  if (top < 0) top = std::max(1, tk.wTop(lay.rows));
  const int left = (tk.maxCol() + 1 - lay.cols) / 2;
  auto w = ui::newGetWindow(tk, "", top, left, top + lay.rows - 1, left + lay.cols - 1,
                            modeTitle(def, mode, rt), Value(), std::move(items));
  tk.setFuncKey(w.get(),
                ui::Key{key::F10, kF10Record, [&rt, &def](ui::Toolkit&, const ui::KeyCall&) {
                          userOperations(rt, def, 'A');
                          return Value();
                        }});
  if (def.formKeys) def.formKeys(rt, *w, mode);
  return w;
}

std::vector<FormField> supplementaryRows(Runtime& rt, table::Table& t, int firstRow,
                                         const std::string& namesVar) {
  ui::Toolkit* tk = toolkitOf(rt);
  if (!tk) return {};
  std::optional<std::vector<ui::CsField>> cs = ui::supplementaryFields(rt, t, tk->maxCol() + 1);
  if (!cs || cs->empty()) return {};
  if (!namesVar.empty()) {
    Value names = Value::array();
    for (const ui::CsField& f : *cs) names.arrayRef()->items.push_back(Value::chr(f.name));
    rt.setVar(namesVar, names);
  }
  if (firstRow + static_cast<int>(cs->size()) + 4 > tk->maxRow() - 1) {
    rundata::sayWarning(rt, "Mariti fereastra, campurile suplimentare nu pot fi afisate!", 2);
    return {};
  }
  std::vector<FormField> out;
  int row = firstRow;
  for (const ui::CsField& f : *cs) {
    out.push_back(supplementaryField(f, row++, editable));
    out.back().stateOf = [](Runtime&, const FormMode& m) { return editable(m); };
  }
  return out;
}

bool readWithHook(Runtime& rt, const EntityDef& def, ui::Window& form, const FormMode& mode) {
  ui::Toolkit& tk = *toolkitOf(rt);
  // Whether the hook exists is looked up once per run.
  struct HookKnown {
    std::map<std::string, bool> defined;
  };
  auto& known = rt.ext<HookKnown>().defined;
  auto it = known.find(def.hookName());
  if (it == known.end())
    it = known.emplace(def.hookName(), commandDefined(rt, def.hookName())).first;
  Runtime::Frame frame(rt, "X_READ");
  rt.declarePrivate("XRETURN", Value::logical(true));
  for (;;) {
    Value v = ui::readForm(tk, form);
    if (!v.isLogical() || !v.logical()) return false;
    if (def.formCheck) {
      std::string back = def.formCheck(rt, mode);
      if (!back.empty()) {
        againFrom(form, def.var(back));
        continue;
      }
    }
    if (!it->second || (def.hookWhen && !def.hookWhen(rt))) return true;
    rt.setVar("XRETURN", Value::logical(true));
    const output::CommandRun h = runCommand(rt, def.hookName());
    if ((!h.ran || h.ok) && rt.getVar("XRETURN").logical()) return true;
  }
}

}  // namespace qv::entity
