// The maintenance utility's formula functions (see register_utility.h).
#include "programs/utility/register_utility.h"

#include "accounting/purge.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"
#include "programs/utility/utility_menu.h"

namespace qv::utility {
namespace {

// Offers the checks, their messages and a few screen helpers to formulas by name.
// registerUtilityFunctions is the entry point: it adds the functions that need the toolkit, then
// calls registerChecks and registerMessages, whose functions work from the Runtime handed to them
// at call time. Arguments are read leniently throughout: one of the wrong type is replaced by a
// default such as an empty text, instead of raising an error here.
std::string textArg(Args& a, int i) {
  return a[i].isText() ? a[i].str() : std::string();
}

// An optional logical argument: its value, or `otherwise` when not given.
bool flagArg(Args& a, int i, bool otherwise) {
  // A value of another type counts as not given, so a number 0 passed for a flag that defaults to
  // true still yields true.
  return a[i].isLogical() ? a[i].logical() : otherwise;
}

void registerChecks(Registry& reg) {
  // The checks share one signature, so a single loop can register them. The lambda copies the
  // function pointer, because this array is gone once the function returns.
  const std::pair<const char*, bool (*)(Runtime&, bool)> checks[] = {
      {"VER_COERU", checkUniqueCodes},   {"VER_STOC", checkStockLots},
      {"VER_IES", checkOutputLines},     {"VER_INCPL", checkCashRecords},
      {"VER_PLA", checkReceiptPayments}, {"VER_INC", checkInvoiceCollections},
      {"VER_COERN", checkReferences}};
  for (const auto& [name, fn] : checks)
    reg.addCallable(
           name, [fn](Runtime& r, Args& a) { return Value::logical(fn(r, flagArg(a, 0, true))); })
        .argCount(0, 1);
  reg.addCallable(
         "VER_COER",
         [](Runtime& r, Args& a) { return Value::logical(runGlobalCheck(r, flagArg(a, 0, true))); })
      .argCount(0, 1);
  // VER_UNI(cAlias, cLabel, nOrder, bKey, [bFilter]): the blocks evaluated
  // on the table's current record.
  reg.addCallable("VER_UNI",
                  [](Runtime& r, Args& a) {
                    UniqueRow row;
                    // Lowered so that formulas may write the alias in either case.
                    row.alias = lowerAscii(textArg(a, 0));
                    row.label = textArg(a, 1);
                    // Any fraction is cut off, so 2.9 selects order 2; a missing or non-numeric
                    // argument selects order 1.
                    row.order = a[2].isNum() ? static_cast<int>(a[2].num()) : 1;
                    Runtime* rp = &r;
                    Value key = a[3];
                    Value only = a[4];
                    // The table parameter is ignored because the block reads the current record
                    // itself. A result that is not text becomes an empty key.
                    row.key = [rp, key](table::Table&) {
                      Value v = rp->callBlock(key, {});
                      return v.isText() ? v.str() : std::string();
                    };
                    // The filter stays unset when the fifth argument is absent, which is different
                    // from a filter that answers false. Once set, a block result that is not
                    // logical counts as false.
                    if (!only.isNil())
                      row.only = [rp, only](table::Table&) {
                        Value v = rp->callBlock(only, {});
                        return v.isLogical() && v.logical();
                      };
                    return Value::logical(checkUniqueRow(r, row));
                  })
      .argCount(4, 5);
  // INC_VERST(cKey, nPaidCur, cCurrency, nPaidLei, nReval, nVatOnReceipt,
  // [nValueCur], [nValueLei], [nVatTotal], [cVatOp]): one document's payments
  // against the totals given, its findings as the checks report them; false
  // when interrupted or when the cash table cannot be opened. With five
  // arguments or fewer it is the purge's inner step, which refuses.
  reg.addCallable("INC_VERST", [](Runtime& r, Args& a) {
    // The argument count alone separates the two uses, so this test must come before any argument
    // is read. Five arguments go to the refusal, six to the payment check.
    if (a.count() < 6) return Value::logical(accounting::refusePurgeStep(r, "INC_VERST"));
    auto num = [&a](int i) { return a[i].isNum() ? a[i].num() : 0.0; };
    PaidTotals d;
    d.key = textArg(a, 0);
    d.paidCur = num(1);
    d.currency = textArg(a, 2);
    d.paidLei = num(3);
    d.reval = num(4);
    d.vatOnReceipt = num(5);
    d.valueCur = num(6);
    d.valueLei = num(7);
    d.vatTotal = num(8);
    d.vatOp = textArg(a, 9);
    // Tells totals that were not given from totals that are zero. With six arguments it is false
    // and the three values read as 0; with seven it is true, even though valueLei and vatTotal
    // still default to 0.
    d.hasValues = a.count() > 6;
    // Declared before the return so that it outlives the check. The tables are opened first, and
    // the check is skipped when that fails.
    CheckTables tables(r);
    return Value::logical(tables.open({"inc", "fac"}) && checkDocumentPayments(r, d));
  });
  reg.addCallable(
         "VF_PARTU",
         [](Runtime& r, Args& a) { return Value::logical(partnerExists(r, textArg(a, 0))); })
      .argCount(1, 1);
  reg.addCallable("LST_COER",
                  [](Runtime& r, Args&) { return Value::logical(printGlobalCheckReport(r)); })
      .argCount(0, 0);
}

void registerMessages(Registry& reg) {
  reg.addCallable("X_SETMES", [](Runtime& r, Args&) { return Value::logical(xSetMes(r)); })
      .argCount(0, 0);
  reg.addCallable("XU_MES",
                  [](Runtime& r, Args& a) {
                    checkSays(r, textArg(a, 0));
                    return Value();
                  })
      .argCount(1, 1);
  reg.addCallable(
         "XU_MES0",
         [](Runtime& r, Args& a) { return Value::logical(checkSaysAndWaits(r, textArg(a, 0))); })
      .argCount(1, 1);
  reg.addCallable("XU_MESS",
                  [](Runtime& r, Args& a) {
                    checkAppendsToLine(r, textArg(a, 0));
                    return Value();
                  })
      .argCount(1, 1);
  reg.addCallable("XU_MESSB",
                  [](Runtime& r, Args& a) {
                    checkLabelsBottomRow(r, textArg(a, 0));
                    return Value();
                  })
      .argCount(1, 1);
  reg.addCallable("XU_MESW",
                  [](Runtime& r, Args& a) {
                    return Value::logical(checkShowsWhere(r, textArg(a, 0), textArg(a, 1)));
                  })
      .argCount(1, 2);
  reg.addCallable("XU_MESERR",
                  [](Runtime& r, Args& a) {
                    // The second text is optional and arrives as an empty string when left out.
                    return Value::logical(checkReportsError(r, textArg(a, 0), textArg(a, 1)));
                  })
      .argCount(1, 2);
  reg.addCallable("XU_MESERR0",
                  [](Runtime& r, Args& a) {
                    return Value::logical(checkReportsInterruption(r, textArg(a, 0)));
                  })
      .argCount(1, 1);
  reg.addCallable("ERR_NRRW",
                  [](Runtime& r, Args& a) {
                    // Only the letter D, in either case, gives true; another text or no argument
                    // gives false.
                    return Value::num(errNrrw(r, lowerAscii(textArg(a, 0)) == "d"));
                  })
      .argCount(0, 1);
  // X_MONITOR(cOp, [xLines], [n]): xLines a text or an array of texts.
  reg.addCallable("X_MONITOR",
                  [](Runtime& r, Args& a) {
                    std::vector<std::string> lines;
                    // A single text becomes one line, and any other type except an array leaves
                    // the list empty.
                    if (a[1].isText()) lines.push_back(a[1].str());
                    if (a[1].isArray())
                      for (const Value& v : a[1].arrayRef()->items)
                        lines.push_back(v.isText() ? v.str() : std::string());
                    xMonitor(r, textArg(a, 0), lines,
                             a[2].isNum() ? static_cast<int>(a[2].num()) : 0);
                    return Value();
                  })
      .argCount(1, 3);
}

}  // namespace

// The toolkit functions keep a pointer to tk, so it must outlive every call made through this
// registry.
void registerUtilityFunctions(Runtime& rt, ui::Toolkit& tk) {
  Registry& reg = rt.registry();
  ui::Toolkit* t = &tk;
  reg.addCallable(
         "MES_REC",
         [t](Runtime&, Args& a) {
           // Without a number the call uses 1, and a fraction is cut off.
           return Value::logical(mesRec(*t, a[0].isNum() ? static_cast<int>(a[0].num()) : 1));
         })
      .argCount(0, 1);
  reg.addCallable("EXECUTATI", [t](Runtime&, Args&) { return Value::logical(executati(*t)); })
      .argCount(0, 0);
  reg.addCallable(
         "MY_INKEY",
         [t](Runtime&, Args& a) { return Value::num(myInkey(*t, a[0].isNum() ? a[0].num() : 0)); })
      .argCount(0, 1);
  reg.addCallable("CB_UTIL",
                  [](Runtime& r, Args& a) {
                    cbUtil(r, a[0].isText() ? a[0].str() : "");
                    return Value();
                  })
      .argCount(1, 1);
  registerChecks(reg);
  registerMessages(reg);
}

}  // namespace qv::utility
