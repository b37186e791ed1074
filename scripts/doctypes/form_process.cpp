// The print form's entry points: the one-entry form cache and the render.
//
// Layer: scripts/doctypes. See process.h.
#include "core/shutdown.h"
#include "scripts/doctypes/print_form.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"

namespace qv::doctypes {
namespace {

// The compiled form and its state, held in the caller's cache.
struct FormObject : ObjectData {
  FormObject(std::shared_ptr<CompiledForm> f, FormState s)
      : form(std::move(f)), state(std::move(s)) {}
  std::string_view className() const override { return "TDOCFORM"; }
  std::shared_ptr<CompiledForm> form;
  FormState state;
};

// A hit needs an array of at least two items holding this exact key and a FormObject; anything
// else reads and compiles the type again. Null comes back when the type cannot be read, so both
// callers test for it.
std::shared_ptr<FormObject> formOf(Runtime& rt, const std::string& key, const Value& cache) {
  if (cache.isArray()) {
    const auto& items = cache.arrayRef()->items;
    if (items.size() >= 2 && items[0].str() == key && items[1].isObject())
      if (auto o = std::dynamic_pointer_cast<FormObject>(items[1].objectRef())) return o;
  }
  std::optional<TypeRecord> type = readType(rt, key);
  if (!type) {
    tell(rt, text::kNoType + key);
    return nullptr;
  }
  if (flagged(type->ok, kFields) || flagged(type->ok, kForm))
    h_End(rt, 1, text::kFlaggedForm + key);
  PageFormat page = readPageFormat(sectionOf(type->descr, kPageDescr));
  loadPageFormat(rt, page);
  FormError e;
  auto form = compileForm(sectionOf(type->descr, kForm), &e);
  if (!form)
    h_End(rt, 1,
          e.reason + " Tip doc:" + key + " pag:" + threePos(e.line / 100 + 1) +
              " linia:" + threePos(e.line % 100));
  Value fields = buildFieldList(rt, sectionOf(type->descr, kFields));
  // The running state starts fresh here and then lives in the cached object, so rows and page
  // numbers carry on from section to section while the caller passes the same cache.
  auto obj = std::make_shared<FormObject>(form, FormState(fields, page[2], page[3]));
  // Both items are replaced together, so another type's key drops the former form with its state.
  // Without an array nothing is kept.
  if (cache.isArray()) cache.arrayRef()->items = {Value::chr(key), Value::object(obj)};
  return obj;
}

}  // namespace

std::string frmProcess(Runtime& rt, const std::string& key, const std::string& section,
                       const std::string& footer, const std::string& header, const Value& cache) {
  std::shared_ptr<FormObject> f = formOf(rt, key, cache);
  if (!f) return "";
  return renderSection(rt, *f->form, f->state, section, footer, header);
}

bool frmExists(Runtime& rt, const std::string& key, const std::string& section, const Value& cache,
               int* rows, Value* state, int* need) {
  // Asking for a section may itself compile the type and fill the cache. If no form results, the
  // counts become 0 and `state` is left alone.
  std::shared_ptr<FormObject> f = formOf(rt, key, cache);
  const FormSection* s = f ? f->form->find(section) : nullptr;
  if (rows) *rows = s ? static_cast<int>(s->rows.size()) : 0;
  if (need) *need = s ? s->need : 0;
  if (state && f) *state = f->state.fcall;
  return s != nullptr;
}

}  // namespace qv::doctypes
