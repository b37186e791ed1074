// Formula bindings of the definable-file operations (see register_operations.h).
#include "definable/register_operations.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "definable/descriptors.h"
#include "definable/file_entry.h"
#include "definable/file_menus.h"
#include "definable/fill.h"
#include "definable/fis_maintenance.h"
#include "definable/operation_filter.h"
#include "definable/operation_run.h"
#include "definable/record_browse.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// XOP_BLD_OBJ("CR" | "DEL"): the field filter of the definition tfl is on.
Value bldObj(Runtime& rt, Args& a) {
  // The mode is trimmed and put in capitals, so " cr " counts as "CR". An argument that is not
  // text becomes an empty mode, which drops the filter.
  const std::string mode = upperAscii(a[0].isText() ? trimBlanks(a[0].str()) : "");
  // Every mode other than "CR" removes the filter, not just "DEL".
  if (mode != "CR") {
    dropOperationFilter(rt);
    return Value();
  }
  table::WorkAreas& areas = coreState(rt).areas;
  table::Table* tfl = areas.table(areas.areaOf("tfl"));
  // With tfl not open or past its last record there is no definition to build from. The filter is
  // dropped here too, so that the one of an earlier definition does not stay in force.
  if (!tfl || tfl->eof()) {
    dropOperationFilter(rt);
    return Value();
  }
  buildOperationFilter(rt, tfl->get(tfl->fieldPos(col::FILC)).str(),
                       tfl->get(tfl->fieldPos(col::FILV)).str());
  return Value();
}

// A number loses its fraction and gets no leading zero: 5.9 becomes "5". Values that are neither
// text nor number give empty text.
std::string textOrNumberArg(const Value& v) {
  return v.isText() ? v.str() : v.isNum() ? std::to_string(static_cast<int>(v.num())) : "";
}

// An operation number as formulas give it: "05", "5" or 5.
std::string numberArg(const Value& v) {
  std::string n = trimBlanks(textOrNumberArg(v));
  // Only a single character is padded: 5 and " 5 " become "05", while "05" and "12" stay as they
  // are. An empty number stays empty and does not turn into "0".
  if (n.size() == 1) n = "0" + n;
  return n;
}

// OP_SAL([cMode], [cNumber], [lNoQuestion], [cCode])
Value opSal(Runtime& rt, Args& a) {
  // Only a logical true suppresses the question; a left out argument or a number such as 1 counts
  // as false. The mode and the code go to op_Sal as they came, without conversion.
  return Value::logical(
      op_Sal(rt, a[0], numberArg(a[1]), a[2].isLogical() && a[2].logical(), a[3]));
}

// X_USE_X_FIS(aOpened, cMode)
Value useXFis(Runtime& rt, Args& a) {
  Value list = a[0];
  // An argument that is not an array is replaced by a new empty one, so that arrayRef() has
  // something to point to. Entries added to that replacement are not seen by the caller. The local
  // list keeps the array alive while x_UseXFis works with the raw pointer.
  if (!list.isArray()) list = Value::array(std::vector<Value>{});
  return Value::logical(
      x_UseXFis(rt, list.arrayRef().get(), upperAscii(trimBlanks(textOrNumberArg(a[1])))));
}

// SAL_CALCN(): the record pass of the running operation.
Value calcN(Runtime& rt, Args&) {
  const std::optional<Definition>& def = runningDefinition(rt);
  if (!def) return Value::logical(false);
  // The pass works on its own copy, because def refers to shared state: should the running
  // definition change or end during sal_CalcN, the pass still has the one it started with.
  const Definition copy = *def;
  return Value::logical(sal_CalcN(rt, copy, progressFields(rt)));
}

// SAL_CALCA(cNumber, [lWindowValues])
Value calcA(Runtime& rt, Args& a) {
  return Value::logical(sal_CalcA(rt, numberArg(a[0]), a[1].isLogical() && a[1].logical()));
}

// The descriptor of a field of the current file by code; nil when none.
Value descriptorOf(Runtime& rt, const Value& code) {
  const std::vector<Value>* all = descriptors(rt);
  // The code is brought to six characters in capitals before an exact comparison: "abc" is looked
  // up as "ABC" followed by three blanks. The first match is returned, and nil also when no
  // descriptors are available.
  const std::string c = padRight(upperAscii(trimBlanks(textOrNumberArg(code))), 6);
  if (all)
    for (const Value& d : *all)
      if (dtext(d, dCode) == c) return d;
  return Value();
}

// Strict on purpose of type: only a logical true counts, so nil, text and the number 1 all read as
// false.
bool flag(const Value& v) {
  return v.isLogical() && v.logical();
}

// The default is used for anything that is not a number, so a number given as text such as "7" is
// also replaced by it. Fractions are cut off.
int intArg(const Value& v, int dflt = 0) {
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

// Runs f on the current file's table, or returns nil without calling it when there is none. Since
// f returns a Value of its own, callers can tell "no file" (nil) from a false answer and decide
// what each means, as XOP_EOF and XOP_FILTER do below.
template <class F>
Value onCurrent(Runtime& rt, F&& f) {
  table::Table* t = currentFileTable(rt);
  return t ? f(*t) : Value();
}

}  // namespace

void registerOperationFunctions(Registry& reg) {
  reg.add("OP_SAL", &opSal, 0, 4);
  reg.add("X_USE_X_FIS", &useXFis, 2, 2);
  reg.add("SAL_CALCN", &calcN, 0, 1);
  reg.add("SAL_CALCA", &calcA, 1, 2);
  reg.add(
      "SAL_ALL", +[](Runtime& rt) { return sal_All(rt); });
  // Calls the same bActF as BACTF further down, but takes a plain integer, while BACTF also
  // accepts the number as text.
  reg.add(
      "SAL_BLDCOLO", +[](Runtime& rt, int n) { return bActF(rt, n); });
  reg.add(
      "SAL_HLPF",
      +[](Runtime& rt, Args& a) {
        const Value d = descriptorOf(rt, a[0]);
        // The defaults 7, 20 and 22 apply one by one, so a caller may give only the first of the
        // three. An unknown field calls nothing, and the result is nil in both cases.
        if (!d.isNil()) sal_HlpF(rt, d, intArg(a[1], 7), intArg(a[2], 20), intArg(a[3], 22));
        return Value();
      },
      1, 4);
  reg.add(
      "SAL_HLPFM",
      +[](Runtime& rt, Args& a) {
        const Value d = descriptorOf(rt, a[0]);
        // The nil test comes first, so sal_HlpFm is never handed an empty descriptor; an unknown
        // field gives false.
        return Value::logical(!d.isNil() && sal_HlpFm(rt, d));
      },
      1, 1);
  reg.add(
      "SAL_HLPFME", +[](Runtime& rt, std::string code) { return sal_HlpFme(rt, code); });
  reg.add(
      "PULLDWNOP", +[](Runtime& rt, int n) { return pullDwnOp(rt, n); });
  reg.add(
      "BLDMENU", +[](Runtime& rt, Args& a) { return bldMenu(rt, a[0]); }, 1, 1);
  reg.add(
      "SAL_MENUACTIV",
      +[](Runtime& rt, Args& a) { return Value::logical(sal_MenuActiv(rt, intArg(a[0]), a[1])); },
      2, 2);
  reg.add(
      "SAL_MENU_CALC_WIDTH",
      +[](Runtime& rt, Args& a) { return Value::num(sal_MenuCalcWidth(rt, a[0], intArg(a[1]))); },
      1, 2);
  reg.add(
      "SAL_XFSCOUNT", +[](Runtime& rt, Args& a) { return Value::num(sal_XfsCount(rt, a[0])); }, 1,
      1);
  reg.add(
      "SAL_MENU_CLOSED", +[](std::string name) { return sal_MenuClosed(name); });
  reg.add(
      "BACTF",
      +[](Runtime& rt, Args& a) {
        // The argument goes through text so that "05", "5" and 5 all arrive as 5. An argument that
        // is neither text nor number ends as 0.
        return Value::logical(bActF(rt, std::atoi(numberArg(a[0]).c_str())));
      },
      1, 4);
  reg.add(
      "BACTV", +[](Runtime& rt, Args& a) { return Value::logical(bActV(rt, numberArg(a[0]))); }, 1,
      2);
  reg.add(
      "BACTE",
      +[](Runtime& rt, Args& a) { return Value::logical(bActE(rt, flag(a[0]), numberArg(a[1]))); },
      2, 3);
  reg.add(
      "BACTADD",
      +[](Runtime& rt, Args& a) {
        return Value::logical(bActAdd(rt, flag(a[0]), numberArg(a[1])));
      },
      2, 3);
  reg.add(
      "BACTL", +[](Runtime& rt, Args& a) { return Value::logical(bActL(rt, numberArg(a[0]))); }, 1,
      2);
  // The number comes first and the flag second here, the reverse of BACTE and BACTADD above.
  reg.add(
      "BACTO",
      +[](Runtime& rt, Args& a) { return Value::logical(bActO(rt, numberArg(a[0]), flag(a[1]))); },
      1, 2);
  reg.add("XOP_BLD_OBJ", &bldObj, 1, 1);
  // The inner lambda returns an empty Value only because onCurrent expects one. Without a current
  // file the call does nothing; XOP_SKIP behaves the same.
  reg.add(
      "XOP_GOTOP", +[](Runtime& rt) {
        (void)onCurrent(rt, [&](table::Table& t) {
          xop_GoTop(rt, t);
          return Value();
        });
      });
  reg.add(
      "XOP_SKIP", +[](Runtime& rt) {
        (void)onCurrent(rt, [&](table::Table& t) {
          xop_Skip(rt, t);
          return Value();
        });
      });
  reg.add(
      "XOP_EOF", +[](Runtime& rt) {
        const Value v =
            onCurrent(rt, [&](table::Table& t) { return Value::logical(xop_Eof(rt, t)); });
        // Nil, meaning no current file, is reported as end of file, so a formula loop that skips
        // until XOP_EOF stops instead of running on.
        return v.isNil() || v.logical();
      });
  reg.add(
      "XOP_FILTER", +[](Runtime& rt, std::string mode) {
        const Value v =
            onCurrent(rt, [&](table::Table& t) { return Value::logical(xop_Filter(rt, t, mode)); });
        // Here the missing file counts as false, the opposite choice to XOP_EOF: no table means no
        // record that could pass the filter.
        return v.isLogical() && v.logical();
      });
  reg.add(
      "FIS_STERGERE", +[](Runtime& rt) { return fis_Stergere(rt); });
  reg.add(
      "FIS_REORG", +[](Runtime& rt) { return fis_Reorg(rt, false); });
  // Runs the same fis_Reorg as FIS_REORG, differing only in the flag, which is true here.
  reg.add(
      "FIS_ZSTERGERE", +[](Runtime& rt) { return fis_Reorg(rt, true); });
  reg.add(
      "FIS_CENTRALIZARE",
      +[](Runtime& rt, Args& a) { return Value::logical(fis_Centralizare(rt, a[0])); }, 1, 1);
  registerRecordWindowFunctions(reg);
}

}  // namespace qv::definable
