// The validation functions as formulas and scripts call them. See
// register_valid.h.
//
// Layer: cash.
#include "cash/register_valid.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cash/generated_row.h"
#include "cash/generated_row_form.h"
#include "cash/row_formula_vars.h"
#include "cash/row_posting.h"
#include "cash/row_sums.h"
#include "cash/row_validation.h"
#include "cash/settled_document_check.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/shutdown.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

// Optional arguments go through here: nil, a number, a date or a logical reads as empty text. The
// functions that use it therefore cannot tell an omitted argument from an empty one, and a wrong
// type raises no error.
std::string validTextArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

// inc when it is the current work area, else null.
table::Table* currentInc(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf("inc");
  // The area number is tested first because 0 stands for "not open". Without that test, an
  // unopened inc would match if areas.current() were 0 too, and area 0 would be handed out as the
  // register.
  return a && areas.current() == a ? areas.table(a) : nullptr;
}

// XI_SUMAIP(kind, journal, date, partner, document, @count) and its forms
// without the kind; a bad argument stops the program.
Value sumIp(Runtime& rt, const char* name, const std::string& kind, Args& a, int first) {
  // The checks below do not return after calling this. They count on h_End not coming back, since
  // journal.str() is read next whatever the type was.
  auto stop = [&](const char* what) {
    h_End(rt, kExitFatal, std::string(name) + "() -parametru eronat " + what + " !");
  };
  const Value& journal = a[first];
  const Value& day = a[first + 1];
  const Value& partner = a[first + 2];
  const Value& document = a[first + 3];
  // The journal is the one argument that must be given as text. Date, partner and document may be
  // nil and then reach the filter as an empty date or empty text.
  if (!journal.isText()) stop("nrjur");
  if (!day.isNil() && !day.isDate()) stop("datafila");
  if (!partner.isNil() && !partner.isText()) stop("partener");
  if (!document.isNil() && !document.isText()) stop("nrdoc");
  IpFilter f{.kind = kind,
             .journal = rtrimBlanks(journal.str()),
             .partner = rtrimBlanks(validTextArg(partner)),
             .document = rtrimBlanks(validTextArg(document)),
             .upTo = day.isDate() ? day.date() : Date{}};
  table::Table* inc = rundata::area(rt, "inc");
  IpSum s;
  // Stays empty when inc was open already, because openTables is then not called. closeTables gets
  // the empty list and the caller's table stays open.
  std::vector<std::string> opened;
  if (!inc && rundata::openTables(rt, {"inc"}, &opened)) inc = rundata::area(rt, "inc");
  if (inc) s = sumValidated(*inc, f);
  rundata::closeTables(rt, opened);
  // The row count goes to the argument after the document: index 1 + 4 = 5 for XI_SUMAIP, 0 + 4 =
  // 4 for the forms without the kind.
  a.setRef(first + 4, Value::num(s.rows));
  return Value::num(s.lei, 14, 2);
}

// XI_SUMAMULTIIP(@base, @lei, x, @currency, @explanations)
Value sumMulti(Runtime& rt, Args& a) {
  // inc must be the selected work area here, not merely open. sumIp, by contrast, finds inc in any
  // area and opens it when needed.
  table::Table* inc = currentInc(rt);
  if (!inc) h_End(rt, kExitFatal, "xI_SumaMultiIP - fisierul activ nu este Incasari/Plati");
  const MultiSum m = sumSubRows(*inc);
  a.setRef(0, Value::chr(m.base));
  a.setRef(1, Value::num(m.lei, 14, 2));
  a.setRef(3, Value::num(m.currency, 14, 2));
  // One argument serves two purposes: the explanations on success, the reason on failure. The base
  // and both amounts are handed back in either case, so a caller has to look at the logical result
  // before using them.
  a.setRef(4, Value::chr(m.ok ? m.explanations : m.reason));
  return Value::logical(m.ok);
}

void registerRun(Registry& reg) {
  // INC_VALID(cState): always true; the outcome shows in the row.
  reg.add(
      "INC_VALID",
      +[](Runtime& rt, Args& a) {
        (void)incValid(rt, a[0].isText() ? a[0].str() : kValidated);
        return Value::logical(true);
      },
      0, 1);
  // INC_INCEPUT / XI_VARIABILE: the XI_ variables of the current row of inc.
  for (const char* name : {"INC_INCEPUT", "XI_VARIABILE"})
    reg.add(
        name,
        +[](Runtime& rt, Args&) {
          // The selected inc is preferred, then an inc open in another area. With no table or at
          // end of file no variables are loaded, and the result is still true.
          table::Table* inc = currentInc(rt);
          if (!inc) inc = rundata::area(rt, "inc");
          if (inc && !inc->eof()) loadIncVars(rt, *inc);
          return Value::logical(true);
        },
        0, 0);
  reg.add(
      "INC_SFIRSIT", +[](Runtime&, Args&) { return Value::logical(true); }, 0, 0);
  // INC_INITIALIZARE: the type's initialisation of the buffer's row.
  reg.add(
      "INC_INITIALIZARE",
      +[](Runtime& rt, Args&) {
        auto buf = [&](const char* f) { return validTextArg(rt.getVar(std::string("INC_") + f)); };
        // Each part is padded to a fixed width so that it starts at a fixed place in the
        // 11-character key. Journal "MIC", type "CH" and an empty model give "MIC  CH    ". The
        // parts come from the INC_ variables, not from the table.
        const std::string key = padRight(buf(col::NRJUR), 5) + padRight(buf(col::TIPDOC), 5) +
                                padRight(buf(col::MODEL), 1);
        // The lookup has to succeed before TDOC_INIPROCESS runs with the same key. An unknown type
        // shows the message and returns false without any initialisation.
        if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(key)}).logical()) {
          rundata::sayError(rt, "Tip document inexistent ! Validare/anulare interzisa");
          return Value::logical(false);
        }
        return Value::logical(
            callByNameRequired(rt, "TDOC_INIPROCESS", {Value::chr(key)}).logical());
      },
      0, 0);
  // TJUR_CONT(cJournal)
  reg.add(
      "TJUR_CONT",
      +[](Runtime& rt, Args& a) {
        std::vector<std::string> opened;
        (void)rundata::openTables(rt, {"tjur"}, &opened);
        // The account is held as text of its own before the tables close, so the result does not
        // depend on tjur staying open. Only tables listed in opened are passed for closing.
        const std::string account = journalAccount(rt, validTextArg(a[0]));
        rundata::closeTables(rt, opened);
        return Value::chr(account);
      },
      1, 1);
}

void registerDocument(Registry& reg) {
  // INC_VALFAC(cMode, @cMessage, lKeepAmount)
  reg.add(
      "INC_VALFAC",
      +[](Runtime& rt, Args& a) {
        ValFacMode mode;
        // A lower-case "g" anywhere in the mode text switches this on; the other characters are
        // not looked at here. Keeping the amount needs a logical true, so nil or a number counts
        // as false.
        mode.generated = validTextArg(a[0]).find('g') != std::string::npos;
        mode.keepAmount = a[2].isLogical() && a[2].logical();
        std::string message;
        const bool ok = incValFac(rt, mode, &message);
        a.setRef(1, Value::chr(message));
        return Value::logical(ok);
      },
      0, 3);
  // INC_CONTARE(start of the period: a date or its DTOS text)
  reg.add(
      "INC_CONTARE",
      +[](Runtime& rt, Args& a) {
        // Stays empty for an empty date and for any type other than date or text, and postCash is
        // then called with the empty text. A date becomes eight digits, so 5 March 2024 gives
        // "20240305". Text is passed on unchanged, with no check of its form.
        std::string start;
        if (a[0].isDate() && !a[0].date().empty()) {
          const Date d = a[0].date();
          char b[16];
          std::snprintf(b, sizeof b, "%04d%02d%02d", d.year(), d.month(), d.dayOfMonth());
          start = b;
        } else if (a[0].isText()) {
          start = a[0].str();
        }
        return Value::logical(postCash(rt, start));
      },
      0, 1);
}

// The 15 arguments of the generated-row functions.
GeneratedRow generatedArgs(const Args& a) {
  // Anything but a date becomes the empty date, and below, an amount that is not a number becomes
  // 0. Argument 14 is not read because it is only an output, the message.
  auto day = [](const Value& v) { return v.isDate() ? v.date() : Date{}; };
  GeneratedRow g;
  g.journal = validTextArg(a[0]);
  g.sheet = validTextArg(a[1]);
  g.day = day(a[2]);
  g.type = validTextArg(a[3]);
  g.number = validTextArg(a[4]);
  g.documentDay = day(a[5]);
  g.settled = validTextArg(a[6]);
  g.settledKind = validTextArg(a[7]);
  g.explanation = validTextArg(a[8]);
  g.partnerKind = validTextArg(a[9]);
  g.partnerCode = validTextArg(a[10]);
  g.partnerName = validTextArg(a[11]);
  g.account = validTextArg(a[12]);
  g.amount = a[13].isNum() ? a[13].num() : 0;
  return g;
}
// Hands the row's values back to the arguments passed by reference.
void handBack(Args& a, const GeneratedRow& g) {
  // The indexes must match those of generatedArgs. Arguments 6 and 7, the settled document and its
  // kind, are left out, so the caller keeps its own values there.
  a.setRef(0, Value::chr(g.journal));
  a.setRef(1, Value::chr(g.sheet));
  a.setRef(2, Value::date(g.day));
  a.setRef(3, Value::chr(g.type));
  a.setRef(4, Value::chr(g.number));
  a.setRef(5, Value::date(g.documentDay));
  a.setRef(8, Value::chr(g.explanation));
  a.setRef(9, Value::chr(g.partnerKind));
  a.setRef(10, Value::chr(g.partnerCode));
  a.setRef(11, Value::chr(g.partnerName));
  a.setRef(12, Value::chr(g.account));
  a.setRef(13, Value::num(g.amount, 12, 2));
  a.setRef(14, Value::chr(g.message));
}

void registerGenerated(Registry& reg) {
  // INC_ADDEXT(journal, @sheet, @date, type, @number, @docDate, settled,
  // kind, explanation, partner kind, code, name, account, @amount, @message)
  reg.add(
      "INC_ADDEXT",
      +[](Runtime& rt, Args& a) {
        GeneratedRow g = generatedArgs(a);
        const std::optional<bool> done = addGenerated(rt, g);
        // INC_ADDEXT writes back a shorter list than handBack: journal, type, explanation, partner
        // and account stay as the caller passed them. The writing happens before the result is
        // examined, so the message arrives on failure too.
        a.setRef(1, Value::chr(g.sheet));
        a.setRef(2, Value::date(g.day));
        a.setRef(4, Value::chr(g.number));
        a.setRef(5, Value::date(g.documentDay));
        a.setRef(13, Value::num(g.amount, 12, 2));
        a.setRef(14, Value::chr(g.message));
        // There are three outcomes: true, false, and nil when addGenerated gives no answer. A
        // formula that tests the result as a logical has to allow for the nil.
        return done ? Value::logical(*done) : Value();
      },
      15, 15);
  reg.add(
      "INC_ANUEXT",
      +[](Runtime& rt, Args& a) {
        GeneratedRow g = generatedArgs(a);
        const bool done = cancelGenerated(rt, g);
        // Values and message go back whether or not the cancellation succeeded.
        handBack(a, g);
        return Value::logical(done);
      },
      15, 15);
  reg.add(
      "INC_CITEXT",
      +[](Runtime& rt, Args& a) {
        GeneratedRow g = generatedArgs(a);
        const bool found = readGenerated(rt, g);
        // When no row is found every argument keeps the caller's value, the message included.
        if (found) handBack(a, g);
        return Value::logical(found);
      },
      15, 15);
  // INC_GETCH(lFound, lClosed): the confirmation form over the buffer.
  reg.add(
      "INC_GETCH",
      +[](Runtime& rt, Args& a) {
        return Value::logical(
            incGetch(rt, a[0].isLogical() && a[0].logical(), a[1].isLogical() && a[1].logical()));
      },
      0, 2);
}

void registerSums(Registry& reg) {
  reg.add(
      "XI_SUMAIP",
      +[](Runtime& rt, Args& a) {
        // The kind is argument 0, so the common arguments start at 1. A kind that is not text
        // becomes empty rather than stopping the program, unlike the arguments sumIp checks
        // itself. The four forms below fix the kind as "I" or "P" and start at 0.
        return sumIp(rt, "XI_SUMAIP", rtrimBlanks(validTextArg(a[0])), a, 1);
      },
      2, 6);
  reg.add(
      "XF_SUMAINC", +[](Runtime& rt, Args& a) { return sumIp(rt, "XF_SUMAINC", "I", a, 0); }, 1, 5);
  reg.add(
      "XI_SUMAINC", +[](Runtime& rt, Args& a) { return sumIp(rt, "XI_SUMAINC", "I", a, 0); }, 1, 5);
  reg.add(
      "XR_SUMAPLA", +[](Runtime& rt, Args& a) { return sumIp(rt, "XR_SUMAPLA", "P", a, 0); }, 1, 5);
  reg.add(
      "XI_SUMAPLA", +[](Runtime& rt, Args& a) { return sumIp(rt, "XI_SUMAPLA", "P", a, 0); }, 1, 5);
  reg.add("XI_SUMAMULTIIP", &sumMulti, 0, 5);
  reg.add("INC_SUMAMULTIFACTURA", &sumMulti, 0, 5);
}

}  // namespace

void registerValidationFunctions(Registry& reg) {
  registerRun(reg);
  registerDocument(reg);
  registerGenerated(reg);
  registerSums(reg);
}

}  // namespace qv::cash
