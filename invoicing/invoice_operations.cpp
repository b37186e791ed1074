// The record operations of an outgoing document. See invoice_operations.h.
//
// Layer: invoicing.
#include "invoicing/invoice_operations.h"

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/buffer.h"
#include "entity/record/filter_off.h"
#include "entity/record/run_tables.h"
#include "entity/record/vat_rules.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_panes.h"
#include "invoicing/invoice_rules.h"
#include "platform/formula/error.h"
#include "platform/value/text.h"
#include "ui/toolkit/toolkit.h"

namespace qv::invoicing {
namespace {

using rundata::callWithRefs;

// Reads the buffer variable named FAC_ plus the field, so it sees unsaved edits and not the fac
// record. A variable that holds no date gives an empty Date, so callers get a value in either
// case.
Date bufferDate(Runtime& rt, const char* field) {
  const Value v = rt.getVar(std::string("FAC_") + field);
  return v.isDate() ? v.date() : Date{};
}

// The list may be one text or an array of texts; the letters match anywhere inside a text, with
// case respected. Array items that are not text are passed over, and a value of another type, NIL
// included, holds nothing.
bool listHas(const Value& list, const char* letters) {
  if (list.isText()) return list.str().find(letters) != std::string::npos;
  if (!list.isArray()) return false;
  for (const Value& v : list.arrayRef()->items)
    if (v.isText() && v.str().find(letters) != std::string::npos) return true;
  return false;
}

// The pull-down "VALIDARE / ANULARE" over the entries; the choice runs
// FAC_VALID.
void validationMenu(Runtime& rt, const std::vector<ValidationEntry>& entries) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  // Leaves quietly when there is nothing to offer, no screen to draw on or no FAC_VALID
  // registered, so the required call at the end is reached only when its name exists.
  if (entries.empty() || !tk || !rt.registry().find("FAC_VALID")) return;
  ui::PullDownSpec spec;
  spec.title = "VALIDARE / ANULARE";
  for (const ValidationEntry& e : entries) spec.items.push_back({e.caption, 0});
  tk->mesHlp("Enter      - Selectare optiune");
  const int choice = tk->pullDown(spec);
  // The choice counts from 1, so entry 2 of a sales invoice's first menu is index 1, "P  ". Zero
  // or less means nothing was picked, and the document keeps its state.
  if (choice <= 0 || choice > static_cast<int>(entries.size())) return;
  (void)callByNameRequired(rt, "FAC_VALID",
                           {Value::chr(entries[static_cast<std::size_t>(choice - 1)].state)});
}

// The fields whose change takes the validation menu away from a validated
// document edited (X_NRCMD, X_DSCAD, X_MODEL, X_INCCURS, X_CENTDOC).
struct Kept {
  std::string order, model, centre;
  Date due;
  double progress = 0;
  // Takes a snapshot of the buffer as it stands at the call, so the moment of calling decides
  // which version of the document is compared. A progress that is not a number counts as 0.
  static Kept of(Runtime& rt) {
    const Value p = rt.getVar("FAC_INCCURS");
    return {bufferText(rt, col::NRCMD), bufferText(rt, col::MODEL), bufferText(rt, col::CENTDOC),
            bufferDate(rt, col::DSCAD), p.isNum() ? p.num() : 0};
  }
  // Publishes the values as X_ variables for code reached by name; the comparison after an edit
  // uses the struct itself.
  void keep(Runtime& rt) const {
    rt.setVar("X_NRCMD", Value::chr(order));
    rt.setVar("X_DSCAD", Value::date(due));
    rt.setVar("X_MODEL", Value::chr(model));
    rt.setVar("X_INCCURS", Value::num(progress, 12, 2));
    rt.setVar("X_CENTDOC", Value::chr(centre));
  }
  // All five members must match, the progress exactly and the texts with their blanks.
  bool operator==(const Kept&) const = default;
};

// tdoc on the type a new document starts from: the current tdoc row when
// its journal begins "MV", else the current document's type.
void positionType(Runtime& rt) {
  table::Table* tdoc = rundata::area(rt, "tdoc");
  table::Table* fac = rundata::area(rt, "fac");
  if (!tdoc || (!tdoc->eof() && rundata::text(*tdoc, col::NRJUR).rfind("MV", 0) == 0)) return;
  // With no current document to take a type from, tdoc stays where it was.
  if (!fac || fac->eof()) return;
  rundata::standOnType(rt, rundata::text(*fac, col::NRJUR), rundata::text(*fac, col::TIP),
                       rundata::text(*fac, col::MODEL));
}

// The VAT operation of a new sales invoice.
void firstOperation(Runtime& rt) {
  if (padRight(bufferText(rt, col::NRJUR), 5) != "MVF  ") return;
  const Value list = rt.getVar("XF_LOPTVA0");
  // Such a type gets its operation from the partner's status, so the default sale operation is not
  // read. A reason of one blank is a refusal without text, and nothing is shown for it.
  if (listHas(list, "Iz") || listHas(list, "Ix")) {
    const std::string why = allowedOperations(rt);
    if (!why.empty() && why != " ") rundata::sayError(rt, why);
    return;
  }
  if (std::optional<Value> first = callByName(rt, "READ_1OPTVA", {Value::chr("E")});
      first && first->isText())
    rt.setVar("FAC_OPTVA", Value::chr(padRight(first->str(), 5)));
}

}  // namespace

std::vector<ValidationEntry> validationEntries(bool afterAdd, const std::string& journal,
                                               const std::string& state) {
  const bool sales = padRight(journal, 5) == "MVF  ";
  if (afterAdd) {
    if (sales)
      return {
          {"Validare finala  ", "V  "}, {"Validare proforma", "P  "}, {"Calcul           ", "C  "}};
    return {{"Validare finala", "V  "}, {"Calcul           ", "C  "}};
  }
  // Tested before the other states, so an "X" beside any other letter still leaves no menu.
  if (hasLetter(state, 'X')) return {};
  if (trimBlanks(state).empty()) {
    if (sales)
      return {
          {"Validare finala  ", "V  "}, {"Validare proforma", "P  "}, {"Calcul           ", "C  "}};
    return {{"Validare finala", "V  "}, {"Calcul         ", "C  "}};
  }
  // The proforma step exists for sales invoices only: "P  " in "MVF" offers final validation and
  // cancelling, while the same state in another journal falls through to "Anulare" alone.
  // Cancelling passes three blanks, the state of a document not yet validated.
  if (sales && hasLetter(state, 'P'))
    return {{"Validare finala", "V  "}, {"Anulare        ", "   "}};
  return {{"Anulare", "   "}};
}

// The type's lot filter (FAC_LOTMFILT) for the life of the object, taken
// back by FAC_TERMINARE however the scope ends.
class LotFilter {
 public:
  explicit LotFilter(Runtime& rt) : rt_(rt) { (void)callByName(rt_, "FAC_LOTMFILT"); }
  ~LotFilter() {
    // A destructor must not let an exception out: during unwinding from a script's error that
    // would end the program.
    try {
      (void)callByName(rt_, "FAC_TERMINARE");
    } catch (const FormulaError&) {
      // Already unwinding from an error, or nothing to put back.
    }
  }
  // A copy would run FAC_TERMINARE a second time for one FAC_LOTMFILT.
  LotFilter(const LotFilter&) = delete;
  LotFilter& operator=(const LotFilter&) = delete;

 private:
  Runtime& rt_;
};

std::uint32_t addInvoice(Runtime& rt, const entity::EntityDef& def) {
  entity::OperationScope op(rt, def, 'A');
  table::Table* t = rundata::area(rt, "fac");
  if (!t || !entity::toolkitOf(rt) || !x_AccesTest(rt, "A")) return 0;
  Runtime::Frame frame(rt, "FAC_ADD");
  // The filter is off while the document is added, and back however the
  // add ends (an error of the type's script unwinds through here).
  rundata::FilterOff filterOff(*t);
  // Must come before the type is chosen, since the list starts from the row tdoc stands on.
  positionType(rt);
  std::uint32_t added = 0;
  std::optional<Value> chosen =
      callByName(rt, "HLP_TDOCADD", {Value::num(5), Value(), Value(), Value::chr("MV")});
  table::Table* tdoc = rundata::area(rt, "tdoc");
  if (chosen && chosen->isLogical() && chosen->logical() && tdoc && !tdoc->eof()) {
    openNumbering(rt);
    entity::initBuffer(rt, def);
    // Runs before the first operation is picked because it leaves the XF_LOPTVA0 list which that
    // choice reads. A false result abandons the add, and 0 is returned.
    if (callByNameRequired(rt, "FAC_INITIALIZARE").logical()) {
      firstOperation(rt);
      // Lives to the end of this block, so the lot filter is still set while the validation menu
      // runs, and it is taken back before the browse's filter returns.
      LotFilter lots(rt);
      const InvoicePanes run = runInvoicePanes(rt, def, 'A');
      if (run.saved) {
        added = run.record;
        // The buffer is read again from the saved record, so the menu follows what was stored. If
        // that fails only the menu is lost; the record number is still returned.
        if (t->goTo(added).ok() && entity::readBuffer(rt, def))
          validationMenu(rt, validationEntries(true, bufferText(rt, col::NRJUR), ""));
      }
    }
  }
  // Stands on the new document again, whatever the validation did to the position, while the
  // browse's filter is still off.
  if (added) (void)t->goTo(added);
  return added;
}

bool editInvoice(Runtime& rt, const entity::EntityDef& def) {
  table::Table* t = rundata::area(rt, "fac");
  if (!t || t->eof()) return false;
  Runtime::Frame frame(rt, "FAC_EDIT");
  if (!callByNameRequired(rt, "FAC_INITIALIZARE").logical()) return false;
  // Taken after the type's opening script, so values the script sets do not count as changes made
  // by the user.
  const Kept before = Kept::of(rt);
  before.keep(rt);
  InvoicePanes run;
  {
    // The inner block ends the lot filter before the validation menu, unlike in the add.
    LotFilter lots(rt);
    run = runInvoicePanes(rt, def, 'E');
  }
  if (!run.saved) return false;
  // The document is already saved here, so a failed reread skips the menu but still reports
  // success.
  if (!t->goTo(run.record).ok() || !entity::readBuffer(rt, def)) return true;
  const std::string state = bufferText(rt, col::STARE);
  // An unvalidated document gets the menu whatever was changed. One in state "V  " whose due date
  // moved gets none, while one with only other fields changed is offered "Anulare".
  if (trimBlanks(state).empty() || Kept::of(rt) == before)
    validationMenu(rt, validationEntries(false, bufferText(rt, col::NRJUR), state));
  return true;
}

bool typeHasCollectionVat(Runtime& rt) {
  const Value typeList = rt.getVar("XF_LOPTVA0");
  return listHas(typeList, "Iz") || listHas(typeList, "Ix");
}

std::string allowedOperations(Runtime& rt) {
  // A type without collection VAT has nothing to restrict: it counts as done, and XF_LOPTVA is not
  // touched here.
  if (!typeHasCollectionVat(rt)) return "";
  const Value typeList = rt.getVar("XF_LOPTVA0");
  const Date day = bufferDate(rt, col::DATAFAC);
  return rundata::vatOnCollection(
      rt, {"FAC_", "MV   ", typeList, "XF_LOPTVA", "TVAIBENEF", day, bufferText(rt, col::TIPBENEF),
           bufferText(rt, col::CODBENEF), day, true});
}

void registerInvoiceOperations(Registry& reg) {
  reg.add(
      "FAC_LOPTVA",
      +[](Runtime& rt, Args&) {
        const std::string why = allowedOperations(rt);
        // A lone blank shows no message, yet the function still answers false, as only an empty
        // text means success.
        if (!why.empty() && why != " ") rundata::sayError(rt, why);
        return Value::logical(why.empty());
      },
      0, 0);
  reg.add(
      "FAC_TXTLIB",
      +[](Runtime& rt, Args& a) {
        // A missing or empty argument counts as 'V', and only the first letter of a longer one is
        // used.
        const std::string op = a[0].isText() ? a[0].str() : "V";
        return Value::logical(freeTextShown(rt, op.empty() ? 'V' : op[0]));
      },
      0, 1);
  reg.add(
      "LEN_TXTLIB", +[](Runtime& rt, Args&) { return Value::num(textWidth(rt), 5, 0); }, 0, 0);
  reg.add(
      "FAC_CUMP", +[](Runtime& rt, Args&) { return Value::logical(viewPartner(rt)); }, 0, 0);
}

}  // namespace qv::invoicing
