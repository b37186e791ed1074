// The record operations of a receipt. See receipt_operations.h.
//
// Layer: stock.
#include "stock/receipt_operations.h"

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/buffer.h"
#include "entity/record/filter_off.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/value/text.h"
#include "stock/receipt_checks.h"
#include "stock/receipt_data.h"
#include "stock/receipt_form.h"
#include "stock/receipt_panes.h"
#include "stock/receipt_records.h"
#include "stock/receipt_vat.h"
#include "stock/texts.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

using entity::FormMode;

std::string var(Runtime& rt, const char* field) {
  return tranText(rt, field);
}
Date dateVar(Runtime& rt, const char* field) {
  return tranDate(rt, field);
}

std::string typeKey(Runtime& rt) {
  return padRight(var(rt, col::NRJUR), 5) + padRight(var(rt, col::TIPDCM), 5) +
         padRight(var(rt, col::MODEL), 1);
}

}  // namespace

// The type's "#INCEPUT" initialisation block, XR_LOPTVA empty before it.
bool initialiseReceipt(Runtime& rt) {
  rt.setVar("XR_LOPTVA", Value::array());
  std::optional<Value> found = callByName(rt, "SR_TDOC", {Value::chr(typeKey(rt))});
  if (found && !(found->isLogical() && found->logical())) {
    sayError(rt, msg::kNoType);
    return false;
  }
  (void)callByName(rt, "TDOC_INIPROCESS", {Value::chr(typeKey(rt))});
  // The type's allowed VAT operations, as its initialisation left them.
  rt.setVar("TRAN_LTVA", rt.getVar("XR_LOPTVA"));
  return true;
}

// A receipt whose header carries the supplier document's total (lot kinds
// "I" and "C") is validated final with that total empty only when the user
// says so: the total and its VAT are the supplier's figures, posted and
// listed as typed, and an empty one loses them without a word.
bool supplierTotalConfirmed(Runtime& rt, ui::Toolkit& tk) {
  const std::string flags = tranText(rt, "FL");
  if (flags.empty() || (flags[0] != 'I' && flags[0] != 'C')) return true;
  const Value total = rt.getVar("TRAN_VAL");
  if (total.isNum() && total.num() != 0) return true;
  std::string answer;
  return tk.mesQry(msg::kEmptySupplierTotal, "DN", answer) && answer == "D";
}

bool saveReceipt(Runtime& rt, const entity::EntityDef& def) {
  const Value op = rt.getVar("X_OPER");
  const bool add = op.isText() && op.str().rfind('A', 0) == 0;
  const entity::Result r = add ? entity::saveAdd(rt, def) : entity::saveEdit(rt, def);
  splitDocuments(rt);
  entity::tell(rt, r);
  return r.ok();
}

namespace {

// "VALIDARE / ANULARE": the actions a receipt in this state offers.
void validationMenu(Runtime& rt, bool cancel) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || !rt.registry().find("TRAN_VALID")) return;
  ui::PullDownSpec spec;
  spec.title = "VALIDARE / ANULARE";
  if (cancel)
    spec.items = {{"Anulare", 0}};
  else
    spec.items = {{"Validare finala  ", 0}, {"Calcul           ", 0}};
  tk->mesHlp("Enter      - Selectare optiune");
  const int choice = tk->pullDown(spec);
  if (choice == 0) return;
  if (!cancel && choice == 1 && !supplierTotalConfirmed(rt, *tk)) return;
  const std::string state = cancel ? "   " : choice == 1 ? "V  " : "C  ";
  (void)callByNameRequired(rt, "TRAN_VALID", {Value::chr(state)});
}

// The fields whose change takes the cancellation away from a validated
// receipt edited.
struct Kept {
  std::string model, fdoc, fvama, fchel, centre;
  Date fdue, vdue, cdue;
  static Kept of(Runtime& rt) {
    return {var(rt, col::MODEL),      var(rt, "FDOC"),         var(rt, "FVAMA"),
            var(rt, "FCHEL"),         var(rt, col::CENTDOC),   dateVar(rt, col::FDSCAD),
            dateVar(rt, col::VDSCAD), dateVar(rt, col::CDSCAD)};
  }
  bool operator==(const Kept&) const = default;
};

}  // namespace

std::uint32_t addReceipt(Runtime& rt, const entity::EntityDef& def) {
  entity::OperationScope op(rt, def, 'A');
  table::Table* t = area(rt, "tran");
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!t || !tk || !x_AccesTest(rt, "A")) return 0;
  Runtime::Frame frame(rt, "TRAN_ADD");
  rt.declarePrivate("XR_LOPTVA", Value::array());
  const Value journal = rt.getVar("X_JUR");
  const std::string jur = journal.isText() ? journal.str() : "MR";
  // The filter is off while the receipt is added, and back however the add
  // ends (an error of the type's script unwinds through here).
  rundata::FilterOff filterOff(*t);
  std::uint32_t added = 0;
  // The list starts on the current receipt's type.
  if (!t->eof() && !t->deleted())
    rundata::standOnType(rt, text(*t, col::NRJUR), text(*t, col::TIPDCM), text(*t, col::MODEL));
  std::optional<Value> chosen =
      callByName(rt, "HLP_TDOCADD", {Value::num(5), Value(), Value(), Value::chr(jur)});
  table::Table* tdoc = area(rt, "tdoc");
  if (chosen && chosen->isLogical() && chosen->logical() && tdoc && !tdoc->eof()) {
    (void)callByNameRequired(
        rt, "TRAN_INIT",
        {Value::chr(jur), Value::chr(text(*tdoc, col::COD)), Value::chr(text(*tdoc, col::MODEL))});
    const std::string exp = trimBlanks(text(*tdoc, col::EXP));
    rt.setVar("TRAN_TIPFURN", Value::chr(exp.empty() ? "F" : exp.substr(0, 1)));
    loadExtras(rt);
    const bool ready = initialiseReceipt(rt);
    if (ready) {
      // The first purchase VAT operation of the list the type's initialisation
      // left; with "J" the supplier's status chooses instead.
      if (std::optional<Value> first = callByName(rt, "READ_1OPTVA", {Value::chr("I")});
          first && first->isText())
        rt.setVar("TRAN_OPTVA", Value::chr(padRight(first->str(), 5)));
      const std::string why = vatOnReceipt(rt, false);
      if (!why.empty() && why != " ") sayError(rt, why);
    }
    const PanesRun run = ready ? runReceiptPanes(rt, def, 'A') : PanesRun{};
    if (run.saved) {
      added = run.record;
      if (t->goTo(added).ok() && entity::readBuffer(rt, def)) validationMenu(rt, false);
    }
  }
  if (added) (void)t->goTo(added);
  return added;
}

bool editReceipt(Runtime& rt, const entity::EntityDef& def) {
  table::Table* t = area(rt, "tran");
  if (!t || t->eof()) return false;
  Runtime::Frame frame(rt, "TRAN_EDIT");
  rt.declarePrivate("XR_LOPTVA", Value::array());
  if (!initialiseReceipt(rt)) return false;
  const Kept before = Kept::of(rt);
  const PanesRun run = runReceiptPanes(rt, def, 'E');
  if (!run.saved) return false;
  if (!t->goTo(run.record).ok() || !entity::readBuffer(rt, def)) return true;
  const std::string state = var(rt, col::STARE);
  if (state.find('X') != std::string::npos) return true;
  if (trimBlanks(state).empty())
    validationMenu(rt, false);
  else if (Kept::of(rt) == before)
    validationMenu(rt, true);
  return true;
}

bool removeReceipt(Runtime& rt, const entity::EntityDef& def) {
  entity::OperationScope op(rt, def, 'D');
  if (table::Table* t = area(rt, "tran"); !t || t->eof()) return false;
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk || !x_AccesTest(rt, "D") || !entity::readBuffer(rt, def)) return false;
  // What may not go is refused before the question.
  if (const std::string why = receiptDeleteRefusal(rt); !why.empty()) {
    sayError(rt, why);
    return false;
  }
  {
    ui::WindowRef form = entity::getsEntity(rt, def, {'D', false, 1, ""});
    ui::WindowScope shown(*tk, form);
    if (!entity::ask(rt, entity::text::kDeleteQuestion, "D")) return false;
  }
  bool deleted = false;
  Value counter = rt.getVar("TRAN_NB_UPD");
  (void)deleteReceipt(rt, counter.isNum() ? counter.num() : -1, &deleted);
  return deleted;
}

}  // namespace qv::stock
