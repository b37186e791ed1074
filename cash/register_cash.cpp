// The cash and bank register's functions as formulas and scripts call them.
// See register_cash.h.
//
// Layer: cash.
#include "cash/register_cash.h"

#include "cash/collection_window.h"
#include "cash/row_import.h"

#include <algorithm>

#include "cash/register_row_screens.h"
#include "cash/register_valid.h"
#include "cash/row_arithmetic.h"
#include "cash/row_defaults.h"
#include "cash/row_entity.h"
#include "cash/sheet_numbers.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/register_entity.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "scripts/packages/package_export.h"

namespace qv::cash {
namespace {

std::string textArg(const Value& v) {
  return v.isText() ? v.str() : "";
}
double numArg(const Value& v) {
  return v.isNum() ? v.num() : 0;
}
Value buffer(Runtime& rt, const char* field) {
  return rt.getVar(std::string("INC_") + field);
}
std::string bufferText(Runtime& rt, const char* field) {
  return textArg(buffer(rt, field));
}
Date bufferDate(Runtime& rt, const char* field) {
  Value v = buffer(rt, field);
  return v.isDate() ? v.date() : Date{};
}

// The browsed journal, X_JUR; "" without one.
std::string browsedJournal(Runtime& rt) {
  return textArg(rt.getVar("X_JUR"));
}

// INC_INIT(cKind, cType, cModel): the buffer of a new row of X_JUR; kind
// "S" the journal's opening balance. The type defaults to the buffer's.
void registerDefaults(Registry& reg, const entity::EntityRef& def) {
  reg.addCallable("INC_INIT", [def](Runtime& rt, Args& a) {
    table::Table* inc = rundata::area(rt, "inc");
    entity::initBuffer(rt, *def);
    if (!inc) return Value::logical(true);
    const std::string kind = textArg(a[0]);
    std::string type = textArg(a[1]);
    std::string model = textArg(a[2]);
    if (type.empty()) type = bufferText(rt, col::TIPDOC);
    if (model.empty()) model = "A";
    const std::uint32_t current = inc->eof() ? 0 : inc->recNo();
    fillBuffer(rt, proposeRow(rt, *inc, browsedJournal(rt), kind, type, model, current));
    return Value::logical(true);
  });
}

void registerSheets(Registry& reg) {
  // INC_EXSOLD(cJournal, cSheet) / INC_EXURMSOLD(cJournal, cSheet)
  reg.add(
      "INC_EXSOLD",
      +[](Runtime& rt, Args& a) {
        table::Table* inc = rundata::area(rt, "inc");
        return Value::logical(inc && sheetClosed(*inc, textArg(a[0]), textArg(a[1])));
      },
      2, 2);
  reg.add(
      "INC_EXURMSOLD",
      +[](Runtime& rt, Args& a) {
        table::Table* inc = rundata::area(rt, "inc");
        return Value::logical(inc && nextSheetClosed(*inc, textArg(a[0]), textArg(a[1])));
      },
      2, 2);
  // INC_UNRDOC(lAdd, cTypeNumber): true when the buffer's number may be
  // used; the row of an edit is the current inc record.
  reg.add(
      "INC_UNRDOC",
      +[](Runtime& rt, Args& a) {
        table::Table* inc = rundata::area(rt, "inc");
        if (!inc) return Value::logical(true);
        NumberCheck c;
        c.add = !a[0].isLogical() || a[0].logical();
        const std::string key = textArg(a[1]);
        c.type = key.substr(0, std::min<std::size_t>(5, key.size()));
        c.number = key.size() > 5 ? key.substr(5) : "";
        c.journal = bufferText(rt, col::NRJUR);
        c.sheet = bufferText(rt, col::NRFILA);
        c.kind = bufferText(rt, col::TIPIP);
        c.day = bufferDate(rt, col::DATA);
        c.documentDay = bufferDate(rt, col::DATADOC);
        c.self = c.add || inc->eof() ? 0 : inc->recNo();
        return Value::logical(!numberTaken(*inc, c));
      },
      2, 2);
}

void registerArithmetic(Registry& reg) {
  // DIP(nAmount, cFlags)
  reg.add(
      "DIP",
      +[](Runtime&, Args& a) { return Value::logical(isOpenAmount(numArg(a[0]), textArg(a[1]))); },
      1, 2);
  // DEPCUMVAL(nCumulative, nTotal)
  reg.add(
      "DEPCUMVAL",
      +[](Runtime&, Args& a) { return Value::logical(exceedsTotal(numArg(a[0]), numArg(a[1]))); },
      2, 2);
  // CALC_TVAIP(cState, cOperation, lFlag, nTotal, nPaid, nVat, nVatDue,
  // nAmount, @nShare)
  reg.add(
      "CALC_TVAIP",
      +[](Runtime&, Args& a) {
        VatShareCase c;
        c.state = textArg(a[0]);
        c.operation = textArg(a[1]);
        c.flag = !a[2].isLogical() || a[2].logical();
        c.total = numArg(a[3]);
        c.paid = numArg(a[4]);
        c.vatTotal = numArg(a[5]);
        c.vatDue = numArg(a[6]);
        c.amount = numArg(a[7]);
        a.setRef(8, Value::num(vatShare(c), 12, 2));
        return Value::logical(true);
      },
      9, 9);
}

}  // namespace

void registerCashFunctions(Registry& reg) {
  // INC_EXPORT(code, journal): the cash documents through the generic
  // exporter, limited to the journals beginning with the code given.
  reg.add(
         "INC_EXPORT",
         +[](Runtime& rt, Args& a) {
           return Value::logical(
               packages::documentExport(rt, a[0].str(),
                                        {"inc",
                                         {"tjur", "tdoc", "dict", "cont", "firm", "loc", "tari",
                                          "jud", "per", "fac", "tran", "csch"}},
                                        a[1].isText() ? a[1].str() : "")
                   .ok);
         },
         1, 2)
      .scriptsOnly();
  // INC_JIMPORT(code, journal) / INC_IMPORT(code): rows of inc from a package.
  reg.add(
         "INC_JIMPORT",
         +[](Runtime& rt, Args& a) {
           return Value::logical(incImport(rt, a[0].str(), a[1].isText() ? a[1].str() : "").ok);
         },
         1, 2)
      .scriptsOnly();
  reg.add(
         "INC_IMPORT",
         +[](Runtime& rt, Args& a) { return Value::logical(incImport(rt, a[0].str(), "").ok); }, 1,
         1)
      .scriptsOnly();
  registerCollectionSpread(reg);
  entity::EntityRef def = incDefinition();
  attachIncScreens(def);
  entity::registerEntity(reg, def);
  registerRowScreenFunctions(reg, def);
  registerDefaults(reg, def);
  registerSheets(reg);
  registerArithmetic(reg);
  registerValidationFunctions(reg);
  // The sheet closing, the generated rows and the lists register here too.
}

}  // namespace qv::cash
