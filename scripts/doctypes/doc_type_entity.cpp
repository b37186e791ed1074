// The document types over the entity template.
//
// Layer: scripts/doctypes. See entities.h.
#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "scripts/doctypes/editor_aids.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"
#include "scripts/doctypes/type_actions.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::doctypes {
namespace {

using entity::FormField;
using entity::FormMode;

// Reads one TDOC_ buffer variable as text. The helpers here work on this buffer, so the type they
// act on is whatever was last read or initialised into it.
std::string var(Runtime& rt, const char* field) {
  return rt.getVar(std::string("TDOC_") + field).str();
}

// The type key of the buffer with one field replaced by the value typed.
std::string bufferKey(Runtime& rt, const char* field, const std::string& typed) {
  // Every part gets its full width, because typeTaken compares the key with the stored fields
  // joined as they are. With COD typed as "FAC" on journal MV and model A, the parts give "MV
  // FAC  A": five, five and one characters.
  auto part = [&](const char* f, std::size_t width) {
    return padRight(std::string(f) == field ? typed : var(rt, f), width);
  };
  return padJournal(part(col::NRJUR, 5)) + part(col::COD, 5) + part(col::MODEL, 1);
}

// Tells whether a live row other than `self` already has this key. Passing 0 excludes no row,
// which suits the form's key fields since they are editable only while adding. If the table cannot
// be had, the key counts as free.
bool typeTaken(Runtime& rt, const std::string& key, std::uint32_t self) {
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  (void)t->seek(Value::chr(key), table::SeekMode::Exact);
  // One seek is not enough: the first match may be a deleted row or `self`, so the walk goes on
  // through the rows with an equal key and stops at the first different one.
  for (; t->found() && !t->eof() &&
         t->get(t->fieldPos(col::NRJUR)).str() + t->get(t->fieldPos(col::COD)).str() +
                 t->get(t->fieldPos(col::MODEL)).str() ==
             key;
       (void)t->skip(1))
    if (!t->deleted() && t->recNo() != self) return true;
  return false;
}

// A key field: editable only when adding; refuses a combination taken.
FormField keyField(const char* label, const char* field, const char* picture,
                   std::function<std::string(Runtime&, const std::string&)> own) {
  // `field` is kept as a bare pointer by the check below, so it must outlive the form; the callers
  // pass the column constants.
  FormField f{.label = label, .field = field, .picture = picture};
  f.state = [](const FormMode& m) { return m.op == 'A' ? entity::kEditable : entity::kLocked; };
  f.valid = [field, own](Runtime& rt, const Value& v) -> std::string {
    // Checked again because another key field changed: a field not filled
    // yet is left to its own entry, only the combination counts.
    ui::Toolkit* tk = ui::uiOf(rt);
    const bool again = tk && ui::refreshingDependents(*tk);
    // The field's own rule comes first, so an unknown journal or a bad model is reported as such
    // and not as a duplicate.
    std::string why = again && trimBlanks(v.str()).empty() ? "" : own(rt, v.str());
    if (!why.empty()) return why;
    // The value under check takes the place of its own field in the key, and the other two parts
    // come from the buffer. No record is left out.
    return typeTaken(rt, bufferKey(rt, field, v.str()), 0) ? text::kTypeExists : "";
  };
  return f;
}

// A partner type: empty or a term of the dictionary's "Tip partener".
FormField partnerType(const char* label, const char* field) {
  FormField f{.label = label, .field = field, .picture = "@!"};
  f.state = entity::editable;
  f.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (trimBlanks(v.str()).empty()) return "";
    // The dictionary is asked with the group name and the value joined directly, with no separator
    // and the value untrimmed.
    std::vector<Value> args{Value::chr("Tip partener" + v.str())};
    Value ok = rt.callFunction("VF_DICT", args);
    // An answer that is not logical counts as a refusal, the same as false.
    return ok.isLogical() && ok.logical() ? "" : text::kNoPartnerType;
  };
  return f;
}

// A guard of the documents of one journal family using a model "A" type.
entity::DeleteGuard documentsGuard(const char* alias, const char* family, const char* typeField,
                                   bool sameJournal, const char* progress, const char* message) {
  // `when` decides from the buffer whether the documents are looked in at all, and `verify` then
  // judges one document row at a time, answering true for a row that uses the type. The texts are
  // held as pointers, so they must be constants that outlive the definition.
  entity::DeleteGuard g;
  g.alias = alias;
  g.onlyIfCatalogued = true;
  g.progress = progress;
  g.message = message;
  // Only a model "A" type of the family looks in its documents.
  g.when = [family](Runtime& rt) {
    // The family is a prefix: "MV" also takes in the sub-journals such as MVF.
    return var(rt, col::MODEL) == "A" && var(rt, col::NRJUR).starts_with(family);
  };
  g.verify = [typeField, sameJournal](Runtime& rt, table::Table& t) {
    const int type = t.fieldPos(typeField), journal = t.fieldPos(col::NRJUR);
    // A table without the type column never matches. Both codes lose their trailing blanks, so the
    // two columns may differ in width.
    if (!type || rtrimBlanks(t.get(type).str()) != rtrimBlanks(var(rt, col::COD))) return false;
    // With sameJournal the row must also carry the type's journal, and a table without that column
    // then gives no match. Otherwise the code alone is enough.
    return !sameJournal ||
           (journal && padJournal(t.get(journal).str()) == padJournal(var(rt, col::NRJUR)));
  };
  return g;
}

}  // namespace

// Rebuilds DESCR in the buffer from the model and the page format held there, without writing the
// table. An empty model is treated as a blank one, so that model[0] is read only when it exists.
void applyTypeModelRule(Runtime& rt) {
  const std::string model = var(rt, col::MODEL);
  rt.setVar("TDOC_DESCR",
            Value::memo(applyModelRule(var(rt, col::DESCR), model.empty() ? ' ' : model[0],
                                       storedPageFormat(rt))));
}

// The rule has to run before the write, or sections the model does not keep, and an outdated page
// description, would reach the table.
bool writeDocType(Runtime& rt, const entity::EntityDef& def) {
  applyTypeModelRule(rt);
  return entity::writeBuffer(rt, def);
}

// Each call builds a separate definition. Its callbacks receive the Runtime as an argument and
// capture none, so the state of the current record stays in the Runtime's TDOC_ variables.
entity::EntityRef docTypeEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tdoc";
  d->title = "Tipuri de documente";
  d->formTitle = "TIP DOCUMENT";
  d->noun = "tip de document";
  d->keyField = col::NRJUR;
  d->opens = {"apl", "tjur", "dict"};
  d->opensIfCatalogued = {"tran", "fac", "inc"};
  d->menu.back = "Esc-revenire";
  // The page format as single variables. afterRead fills them from the page section of DESCR, and
  // the model rule writes them back into it as text.
  d->bufferVars = {"TDOC_LUPG", "TDOC_LAPG", "TDOC_LUTXT", "TDOC_LATXT", "TDOC_MSUS", "TDOC_MJOS",
                   "TDOC_MSTI", "TDOC_MSTP", "TDOC_MDRI",  "TDOC_MDRP",  "TDOC_NREX"};
  // Makes a column that shows "D" when the row's journal applies for the given letter and a blank
  // otherwise. It reads the row's own journal, not the buffer.
  auto journalFlag = [](const char* letter) {
    return [letter](Runtime& rt, table::Table& t) {
      return Value::chr(journalApplies(rt, t.get(t.fieldPos(col::NRJUR)).str(), letter) ? "D"
                                                                                        : " ");
    };
  };
  // The layouts and pickColumns below refer to these columns by position, counted from 0, so
  // inserting or moving one means changing those numbers too.
  d->columns = {{.heading = "Jurn.", .field = col::NRJUR, .order = 1, .help = "HLP_TJUR"},
                {.heading = " Tip ", .field = col::COD},
                {.heading = "Model", .field = col::MODEL},
                {.heading = "           Denumire           ", .field = col::DENUM},
                {.heading = kApplicationName, .data = journalFlag("")},
                {.heading = "QKALD", .data = journalFlag("C")},
                {.heading = "Exp", .field = col::EXP},
                {.heading = "Dest", .field = col::DEST},
                {.heading = "Desch", .data = [](Runtime&, table::Table& t) {
                   return Value::chr(t.get(t.fieldPos(col::DESCH)).logical() ? "D" : "N");
                 }}};
  d->layouts = {{"", {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
  d->pickColumns = {0, 1, 2, 3};
  // "Vizual." and "Modif." offer the record form and the sections of the
  // current type; "Export" and "Import" its sections as text files.
  d->menu.view = "";
  d->menu.edit = "";
  d->extraMenu = {{.caption = "Vizual.", .name = "TDOC_VIZUAL", .beforeAdd = true},
                  {.caption = "Modif.", .name = "TDOC_MODIF", .beforeAdd = true},
                  {.caption = "Export", .name = "TDOC_SECTX", .beforeDelete = true},
                  {.caption = "Import", .name = "TDOC_SECTI", .beforeDelete = true},
                  {.caption = "Desch/inch", .name = "TDOC_DESCHINCH", .beforeDelete = true}};
  d->menu.lists = "Listare";
  d->lists = {{.caption = "Tip document", .call = "TDOC_LISTTIP"},
              {.caption = "Cuprins selectiv", .call = "TDOC_CUPRINS"},
              {.caption = "Contare selectiv", .call = "TDOC_LISTCONT"}};

  FormField journal = keyField("Jurnal:", col::NRJUR, "@!", [](Runtime& rt, const std::string& v) {
    return journalExists(rt, v) ? std::string() : std::string(text::kNoJournal);
  });
  journal.help = "HLP_TJUR";
  FormField code = keyField("Tip document:", col::COD, "@!", [](Runtime&, const std::string& v) {
    return trimBlanks(v).empty() ? std::string(text::kEmptyType) : std::string();
  });
  // A blank model is valid and stands for a type without a print model; anything else must be a
  // capital letter from A to Z.
  FormField model = keyField("Cod model:", col::MODEL, "!", [](Runtime&, const std::string& v) {
    char c = v.empty() ? ' ' : v[0];
    return c == ' ' || (c >= 'A' && c <= 'Z') ? std::string() : std::string(text::kBadModel);
  });
  // Each key field checks the combination again when another changes: a
  // field refused before (a copy's own key) is accepted once the key is new.
  journal.refreshes = {col::COD, col::MODEL};
  code.refreshes = {col::NRJUR, col::MODEL};
  model.refreshes = {col::NRJUR, col::COD};
  FormField name{.label = "Denumire:", .field = col::DENUM};
  name.state = entity::editable;
  // The fields are copied into the list, so their help and refreshes must be set before this
  // point.
  d->fields = {journal,
               code,
               model,
               name,
               partnerType("Emitent:", col::EMIT),
               partnerType("Expeditor:", col::EXP),
               partnerType("Destinatar:", col::DEST)};

  // "Format pagina": the page format's own form over the same buffer.
  d->formFor = [fields = d->fields](Runtime&, const FormMode& m) {
    // The field list was captured by copy, so later changes to d->fields do not reach the form.
    // Capturing `d` instead would make the definition own itself and never be freed.
    return m.arg == kPageFormatArg ? pageFormatFields() : fields;
  };
  d->formCheck = [](Runtime& rt, const FormMode& m) -> std::string {
    if (m.arg != kPageFormatArg) return "";
    std::string field;
    const std::string why = pageFormatCheck(rt, &field);
    if (!why.empty()) tell(rt, why);
    // The name of the field to correct, or an empty text when the page format is accepted.
    return field;
  };
  d->related = {entity::relatedOf("tjur", col::NRJUR, col::NRJUR, col::DENUM, "TJUR_DENUM",
                                  "TJUR_NB_UPD", text::kNoJournal)};
  // Copy and delete act only on a type of a journal of this application.
  d->actsOn = [](Runtime& rt, char) { return typeOfThisApplication(rt); };
  // The empty field name replaces no part, so the key is the buffer's own. `self` keeps an
  // unchanged record from colliding with itself.
  d->keyTaken = [](Runtime& rt, table::Table&, std::uint32_t self) {
    return typeTaken(rt, bufferKey(rt, "", ""), self);
  };

  // A section of an unexpected length gives the default page, so the variables are filled in
  // either case.
  d->afterRead = [](Runtime& rt) {
    loadPageFormat(rt, readPageFormat(sectionOf(var(rt, col::DESCR), kPageDescr)));
  };
  // A new type starts open, with ten blank flags, no sections and the default page. Without the
  // last call the page variables would not be set to the defaults for the new type.
  d->afterInit = [](Runtime& rt) {
    rt.setVar("TDOC_DESCH", Value::logical(true));
    rt.setVar("TDOC_OK", Value::chr(std::string(10, ' ')));
    rt.setVar("TDOC_DESCR", Value::memo(""));
    loadPageFormat(rt, kDefaultPage);
  };
  // A delete leaves the sections alone. The answer is true in both cases, so this step never stops
  // a write.
  d->preWrite = [](Runtime& rt, char op) {
    if (op != 'D') applyTypeModelRule(rt);
    return true;
  };
  // Receipts and cash rows must match on journal and code, exits on the code alone: an exit with
  // TIP "TQ1" blocks the delete of type TQ1 of MVF, whatever journal the exit carries.
  d->guards = {
      documentsGuard("tran", "MR", col::TIPDCM, true, text::kReceiptsProgress, text::kInReceipts),
      documentsGuard("fac", "MV", col::TIP, false, text::kExitsProgress, text::kInExits),
      documentsGuard("inc", "MI", col::TIPDOC, true, text::kCashProgress, text::kInCash)};
  return d;
}

}  // namespace qv::doctypes
