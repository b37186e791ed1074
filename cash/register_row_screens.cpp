// The cash and bank register's screens as formulas call them. See
// register_row_screens.h.
//
// Layer: cash.
#include "cash/register_row_screens.h"

#include "cash/cash_document.h"
#include "cash/cash_lists.h"
#include "cash/cash_print.h"
#include "cash/cash_sheets_print.h"
#include "cash/journal_balances.h"
#include "cash/row_browse.h"
#include "cash/row_form.h"
#include "cash/row_operations.h"
#include "cash/row_screens.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/toolkit/toolkit.h"

namespace qv::cash {
namespace {

std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}
std::string screenTextArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

}  // namespace

void attachIncScreens(const entity::EntityRef& def) {
  // A plain pointer back to the definition: the registry owns it.
  const entity::EntityDef* self = def.get();
  auto d = std::const_pointer_cast<entity::EntityDef>(def);
  attachIncBrowse(*d);
  d->formFor = incFields;
  d->formCheck = incFormCheck;
  d->formKeys = incFormKeys;
  d->afterRead = loadDerived;
  d->afterInit = loadDerived;
  d->mayOpen = incMayOpen;
  d->prepare = incPrepare;
  d->noSaveQuestion = true;
  // Rows have no unique key of their own (many rows per journal); a cash
  // collection's number is checked by the preparation of the save.
  d->keyTaken = [](Runtime&, table::Table&, std::uint32_t) { return false; };
  // Adds take the file lock (two workstations' numbers and sheets).
  d->lockFile = [](Runtime&, char op) { return op == 'A'; };
  // A balance row is written with its document date = its date, unvalidated.
  d->preWrite = [](Runtime& rt, char op) {
    const Value kind = rt.getVar("INC_TIPIP");
    if (op == 'A' && kind.isText() && kind.str() == "S") {
      rt.setVar("INC_DATADOC", rt.getVar("INC_DATA"));
      rt.setVar("INC_STARE", Value::chr("   "));
    }
    return true;
  };
  d->formTitleOf = [](Runtime& rt) {
    const Value kind = rt.getVar("INC_TIPIP");
    const std::string k = kind.isText() ? kind.str() : "";
    const Value name = rt.getVar("X_JURDENUM");
    return std::string(k == "I"   ? "INCASARE"
                       : k == "S" ? "SOLD"
                                  : "PLATA") +
           " / " + (name.isText() ? name.str() : "");
  };
  d->addOther = [self](Runtime& rt, const std::string&) { return addCash(rt, *self); };
  d->editOther = [self](Runtime& rt, const std::string&) { return editCash(rt, *self); };
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& arg) {
    if (op == "V")
      (void)entity::viewEntity(rt, *self, entity::currentBrowse(rt, *self), arg);
    else if (op == "A")
      (void)entity::addEntity(rt, *self, arg);
    else if (op == "E")
      (void)entity::editEntity(rt, *self, arg);
    else if (op == "D")
      (void)entity::deleteEntity(rt, *self);
    else
      (void)allCash(rt, *self, op);
  };
}

void registerRowScreenFunctions(Registry& reg, const entity::EntityRef& def) {
  registerCashLists(reg);
  registerCashPrint(reg);
  registerCashDocument(reg);
  registerSheetPrint(reg);
  registerJournalBalances(reg);
  // INC_VALJUR(cJournal): "" when valid, else the refusal.
  reg.add(
      "INC_VALJUR",
      +[](Runtime& rt, Args& a) { return Value::chr(journalError(rt, screenTextArg(a[0]))); }, 1,
      1);
  reg.addCallable("INC_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allCash(rt, *def, screenTextArg(a[0])));
  });
  // HLP_INC(top, left, bottom, cJournal, lEnter); the journal defaults to X_JUR.
  reg.add(
      "HLP_INC",
      +[](Runtime& rt, Args& a) {
        std::string journal = screenTextArg(a[3]);
        if (journal.empty()) journal = screenTextArg(rt.getVar("X_JUR"));
        return Value::logical(pickSheet(rt, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]),
                                        journal, !a[4].isLogical() || a[4].logical()));
      },
      0, 5);
  // HLP_TIPFACT(top, left, bottom)
  reg.add(
      "HLP_TIPFACT",
      +[](Runtime& rt, Args& a) {
        return Value::logical(
            pickPartLetter(rt, optInt(a[0]).value_or(7), optInt(a[1]).value_or(20)));
      },
      0, 3);
  // X_LISTA_FACTURI(top, left, bottom, lEnter): F1 of the document field:
  // for collections the partner's unpaid invoices (HLP_FACNEIN), without a
  // partner the invoices of "MVF  " in the journal's currency still to
  // collect (HLP_FAC, its rest filtered on ">0"),
  // for a VAT-only type ("T") the invoices with VAT on collection
  // (HLP_FACTVAI); for payments the receipts of the part letter, of the
  // row's partner when it has one.
  reg.add(
      "X_LISTA_FACTURI",
      +[](Runtime& rt, Args& a) {
        auto var = [&rt](const char* f) {
          return screenTextArg(rt.getVar(std::string("INC_") + f));
        };
        const std::string partner = var(col::PARTENER).find_first_not_of(' ') == std::string::npos
                                        ? ""
                                        : var(col::TIPPART) + var(col::PARTENER);
        std::vector<Value> args{a[0], a[1], a[2],
                                Value::logical(!a[3].isLogical() || a[3].logical())};
        if (var(col::TIPIP) == "I") {
          std::optional<Value> r;
          if (var("FL").find('T') != std::string::npos)
            r = callByName(rt, "HLP_FACTVAI", {Value::chr(var(col::NRFAC))});
          else if (!partner.empty())
            r = callByName(rt, "HLP_FACNEIN",
                           {a[0], a[1], a[2], Value::chr(var(col::TIPPART)),
                            Value::chr(trimBlanks(var(col::PARTENER))), args[3]});
          else
            r = callByName(rt, "HLP_FAC",
                           {a[0], a[1], a[2], args[3], Value::chr("MVF"), Value::chr(""),
                            Value::chr(""), Value::chr(var(col::MONEDA)), Value::chr(""),
                            Value::logical(false), Value::logical(true)});
          return r ? *r : Value::logical(false);
        }
        args.push_back(Value::chr(var(col::TIPFACT)));
        args.push_back(Value::chr(var(col::MONEDA)));
        args.push_back(Value::chr(partner));
        args.push_back(Value::logical(false));
        const std::optional<Value> r = callByName(rt, "HLP_TRAN", args);
        return r ? *r : Value::logical(false);
      },
      0, 4);
  // HLP_OBS2FAC(top, left, bottom): the terms of "Tip incasare" / "Tip
  // plata   " for a type with flag "c"; otherwise nothing to choose.
  reg.add(
      "HLP_OBS2FAC",
      +[](Runtime& rt, Args& a) {
        const std::string rubric = explanationRubric(rt);
        if (rubric.empty()) return Value::logical(false);
        entity::dictionaryHelp(rubric)(rt, optInt(a[0]).value_or(7), optInt(a[1]).value_or(20),
                                       optInt(a[2]).value_or(20));
        return Value::logical(true);
      },
      0, 3);
  // INC_GETFILA(cTitle, @cSheet)
  reg.add(
      "INC_GETFILA",
      +[](Runtime& rt, Args& a) {
        const std::optional<std::string> sheet =
            askSheet(rt, screenTextArg(a[0]), screenTextArg(a[1]));
        if (sheet) a.setRef(1, Value::chr(*sheet));
        return Value::logical(sheet.has_value());
      },
      0, 2);
  reg.add(
      "INC_SUM",
      +[](Runtime& rt, Args&) {
        const bool shown = showSubRowSum(rt);
        if (!shown)
          if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->beepErr();
        return Value::logical(shown);
      },
      0, 0);
  // INC_LOBSFAC(cKind, @nLength, @lUpper); without arguments it only tells
  // whether either list exists.
  reg.add(
      "INC_LOBSFAC",
      +[](Runtime& rt, Args& a) {
        const std::string kind = screenTextArg(a[0]);
        if (kind.empty())
          return Value::logical(explanationList(rt, "I").exists || explanationList(rt, "P").exists);
        const ExplanationList l = explanationList(rt, kind);
        a.setRef(1, Value::num(l.length));
        a.setRef(2, Value::logical(l.upper));
        return Value::logical(l.exists);
      },
      0, 3);
}

}  // namespace qv::cash
