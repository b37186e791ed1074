// Formula bindings of the record windows of the definable files: SAL_VIEW,
// SAL_EDIT, SAL_ADD, SAL_DELETE, SAL_RELLOCK and its companions (see
// register_operations.h).
#include "definable/descriptors.h"
#include "definable/document_list.h"
#include "definable/field_vars.h"
#include "definable/file_pick.h"
#include "definable/fill.h"
#include "definable/list_columns.h"
#include "definable/list_print.h"
#include "definable/record_window.h"
#include "definable/record_window_form.h"
#include "definable/record_window_save.h"
#include "definable/register_operations.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// A window number as formulas give it: "05", "5" or 5.
std::string windowNumberArg(const Value& v) {
  std::string n = v.isText()  ? trimBlanks(v.str())
                  : v.isNum() ? std::to_string(static_cast<int>(v.num()))
                              : "";
  // A single character gets a leading zero, so 5 and " 5 " both become "05"; "12" and empty text
  // are left alone. windowFields, readDefinition and the window calls below are given the number
  // in this form.
  if (n.size() == 1) n = "0" + n;
  return n;
}

// Used for codes, keys and messages as well as titles. A number is not converted but reads as
// empty text; numbers that name windows go through windowNumberArg instead.
std::string titleArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

// The mode of a window: 2 (or true) a cycle, 1 (or false) one record.
bool cycleArg(const Value& v) {
  // A logical is taken as it is. A number is cut to its whole part and compared with 2, so 2.9 is
  // still a cycle, while 3, text and nil mean one record.
  return v.isLogical() ? v.logical() : v.isNum() && static_cast<int>(v.num()) == 2;
}

// Keeps "not given" apart from 0, which a plain default could not do.
std::optional<int> optionalNum(const Value& v) {
  if (!v.isNum()) return std::nullopt;
  return static_cast<int>(v.num());
}

// VF_SAL(code, key, @name, @counter, @messages): slot 1 of the message list
// gets the message.
Value vfSalFn(Runtime& rt, Args& a) {
  // The name, counter and message are handed back even when the result is false, so the message
  // can be read after a failed check.
  const VfSal r = vf_Sal(rt, titleArg(a[0]), titleArg(a[1]));
  a.setRef(2, Value::chr(r.name));
  a.setRef(3, Value::num(r.counter));
  if (a[4].isArray()) {
    // The caller's own array is changed in place through the shared reference. An empty one first
    // gets a slot, since items[0] must exist; entries after the first are kept.
    auto& items = a[4].arrayRef()->items;
    if (items.empty()) items.emplace_back();
    items[0] = Value::chr(r.message);
  } else {
    // When the argument holds no array, a new one with just the message is stored in the caller's
    // variable.
    a.setRef(4, Value::array({Value::chr(r.message)}));
  }
  return Value::logical(r.found);
}

// XTIPTOT(list kind, mark, field): the field as a descriptor index of the
// current file, a descriptor or a field code.
Value xTipTotFn(Runtime& rt, Args& a) {
  Value d = a[2];
  if (!d.isArray()) {
    const std::vector<Value>* all = descriptors(rt);
    if (!all) return Value();
    if (d.isNum()) {
      const int i = static_cast<int>(d.num());
      // Descriptor indexes count from 1, so with 12 descriptors 1 to 12 are accepted and 12 reads
      // entry 11 of the vector. The test must come before the access below.
      if (i < 1 || i > static_cast<int>(all->size())) return Value();
      d = (*all)[static_cast<std::size_t>(i - 1)];
    } else {
      const std::string code = padRight(upperAscii(trimBlanks(titleArg(d))), 6);
      // The code has already been taken from d, so d can be cleared now. It then stays nil when
      // nothing matches, which the test after the loop relies on.
      d = Value();
      for (const Value& one : *all)
        if (dtext(one, dCode) == code) d = one;
      if (d.isNil()) return Value();
    }
  }
  return xTipTot(titleArg(a[0]), titleArg(a[1]), d);
}

// The column of a field code of the current file (0 when none).
int columnOf(Runtime& rt, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  const std::string padded = padRight(upperAscii(trimBlanks(code)), 6);
  // A blank code is turned away explicitly: padded, it would be six blanks and could match a
  // descriptor whose code is blank. Column 0 therefore means "no such field", and callers test for
  // it before reading.
  if (all && !trimBlanks(code).empty())
    for (const Value& d : *all)
      if (dtext(d, dCode) == padded) return dnum(d, dColumn);
  return 0;
}

// SAL_COPY(n): the fields marked "C" in record window n take the current
// record's values.
Value salCopyFn(Runtime& rt, Args& a) {
  const std::string number = windowNumberArg(a[0]);
  table::Table* t = currentFileTable(rt);
  const int n = std::atoi(number.c_str());
  // An empty or non-numeric window number becomes 0 through atoi and is refused here, which also
  // keeps the index n - 1 below from going negative.
  if (!t || t->eof() || n < 1) return Value::logical(false);
  for (const Value& d : windowFields(rt, number)) {
    const std::string marks = dtext(d, dFormMarks);
    const int col = dnum(d, dColumn);
    // Each window has its own position in the marks: for window "03" the third character,
    // marks[2], must be a capital C. Marks shorter than n count as unmarked, and fields without a
    // column are passed over. The value goes into the field's variable; the record itself is not
    // changed.
    if (col && n <= static_cast<int>(marks.size()) && marks[static_cast<std::size_t>(n - 1)] == 'C')
      rt.setVar(varName(d), t->get(col));
  }
  // True means that the copy could run, not that a field was marked for it.
  return Value::logical(true);
}

// SAL_GETS(n, title, kind): the form of record window n in the mode of
// X_OPER, not yet read (a window object).
Value salGetsFn(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // Without a user interface toolkit no form can be built, so the result is nil.
  if (!tk) return Value();
  FormSpec spec;
  spec.number = windowNumberArg(a[0]);
  spec.title = titleArg(a[1]);
  // Compared exactly: only a small "m" makes the form mixed.
  spec.mixed = titleArg(a[2]) == "m";
  const Value oper = rt.getVar("X_OPER");
  // The emptiness test must come before the first character is read. Only V, E, A or D is taken
  // over, so "EDIT" gives 'E'; any other value leaves spec.mode at the default FormSpec gives it.
  if (oper.isText() && !oper.str().empty() &&
      std::string("VEAD").find(oper.str()[0]) != std::string::npos)
    spec.mode = oper.str()[0];
  return ui::windowValue(sal_Gets(rt, *tk, spec));
}

}  // namespace

// Most bindings here are thin: they turn loosely typed formula arguments into the types the window
// functions take, through the helpers above, and wrap the result. The numbers after each handler
// are the fewest and the most arguments accepted.
void registerRecordWindowFunctions(Registry& reg) {
  reg.add(
      "SAL_VIEW",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_View(rt, windowNumberArg(a[0]), titleArg(a[1])));
      },
      1, 2);
  reg.add(
      "SAL_EDIT",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Edit(rt, cycleArg(a[0]), windowNumberArg(a[1]), titleArg(a[2])));
      },
      2, 3);
  reg.add(
      "SAL_ADD",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Add(rt, cycleArg(a[0]), windowNumberArg(a[1]), titleArg(a[2])));
      },
      2, 3);
  reg.add(
      "SAL_DELETE",
      +[](Runtime& rt, Args& a) {
        return Value::logical(sal_Delete(rt, windowNumberArg(a[0]), titleArg(a[1])));
      },
      1, 2);
  reg.add(
      "SAL_RELLOCK", +[](Runtime& rt) { return sal_RelLock(rt); });
  reg.add(
      "SAL_RELUNLOCK", +[](Runtime& rt) { sal_RelUnlock(rt); });
  reg.add("VF_SAL", &vfSalFn, 2, 5);
  reg.add(
      "VF_SAL_N8",
      +[](Runtime& rt, Args& a) { return Value::logical(vf_SalN8(rt, titleArg(a[0]))); }, 1, 1);
  reg.add(
      "HLP_SAL",
      +[](Runtime& rt, Args& a) {
        const int top = a[1].isNum() ? static_cast<int>(a[1].num()) : 5;
        // Both optional numbers are passed as absent when not given. A last argument that is a
        // number becomes two-digit text, 7 giving "07", while any other value goes through
        // untouched.
        return Value::logical(hlp_Sal(rt, titleArg(a[0]), top, optionalNum(a[2]), optionalNum(a[3]),
                                      a[4].isLogical() && a[4].logical(),
                                      a[5].isNum() ? Value::chr(windowNumberArg(a[5])) : a[5]));
      },
      1, 6);
  reg.add(
      "HLP_SALC",
      +[](Runtime&, Args& a) {
        return pickLayoutValue(pickLayoutInit(a[0], a[1], a[2], a[3], a[4]));
      },
      0, 5);
  reg.add(
      "READ_TFL_HLPF",
      +[](Runtime& rt, Args& a) {
        // A nil argument is passed as empty text; a number or text is brought to the two-digit
        // form. When no layout comes back, the formula gets nil.
        const std::optional<PickLayout> l =
            read_TflHlpF(rt, a[0].isNil() ? std::string() : windowNumberArg(a[0]));
        return l ? pickLayoutValue(*l) : Value();
      },
      0, 1);
  reg.add(
      "SAL_X_F10",
      +[](Runtime& rt, Args& a) { return Value::logical(sal_X_F10(rt, titleArg(a[0]))); }, 0, 1);
  reg.add(
      "GATRIB", +[](Runtime&, Args& a) { return gAtrib(a[0], titleArg(a[1]), a[2]); }, 2, 3);
  reg.add(
      "ISFLD",
      +[](Runtime&, Args& a) { return Value::logical(isFld(titleArg(a[0]), titleArg(a[1]))); }, 2,
      2);
  reg.add("SAL_COPY", &salCopyFn, 1, 1);
  reg.add("SAL_GETS", &salGetsFn, 1, 3);
  // BCB_FLDPOS(code): a callback that reads the field's column on the
  // current record of the current file.
  reg.add(
      "BCB_FLDPOS",
      +[](Runtime& rt, Args& a) {
        const std::string code = titleArg(a[0]);
        // The block captures the code by value because it outlives this call. It looks the column
        // up again each time it runs, so it follows whichever file is current then; the FIELDGET
        // text beside it holds the column found at creation.
        return ui::nativeBlock(
            [code](Runtime& r, std::vector<Value>&) {
              const int col = columnOf(r, code);
              table::Table* t = currentFileTable(r);
              // Nil stands both for an unknown field and for no current file, so t is used only
              // after both tests.
              return col && t ? t->get(col) : Value();
            },
            "{|| FIELDGET(" + std::to_string(columnOf(rt, code)) + ")}");
      },
      1, 1);
  reg.add(
      "SAL_IFLD", +[](Runtime& rt, Args& a) { return Value::chr(sal_IFld(rt, titleArg(a[0]))); }, 1,
      1);
  reg.add("XTIPTOT", &xTipTotFn, 3, 3);
  reg.add(
      "SAL_PRINT", +[](Runtime& rt, Args& a) { return sal_Print(rt, windowNumberArg(a[0])); }, 1,
      3);
  reg.add(
      "SAL_PRINTP", +[](Runtime& rt, Args& a) { return sal_PrintP(rt, windowNumberArg(a[0])); }, 1,
      1);
  // A list printed as columns (a summary stays one) or as extracts,
  // whatever its kind.
  reg.add(
      "SAL_PRINTLC",
      +[](Runtime& rt, Args& a) { return sal_Print(rt, windowNumberArg(a[0]), ListAs::Columns); },
      1, 1);
  reg.add(
      "SAL_PRINTF",
      +[](Runtime& rt, Args& a) { return sal_Print(rt, windowNumberArg(a[0]), ListAs::Extracts); },
      1, 1);
  reg.add(
      "SAL_PRINTD",
      +[](Runtime& rt, Args& a) {
        const std::optional<Definition> def = readDefinition(rt, "5", windowNumberArg(a[0]));
        table::Table* t = currentFileTable(rt);
        // Both are needed before going on, since def and t are dereferenced in the next line.
        if (!def || !t) return Value::logical(false);
        return Value::logical(sal_PrintD(rt, *def, *t, listRows(rt, *t, *def)->recnos));
      },
      1, 1);
  reg.add(
      "SAL_CODJRN",
      +[](Runtime& rt, Args& a) {
        const std::optional<std::string> journal = sal_CodJrn(rt);
        // The caller's variable is written only when there is a journal; otherwise it keeps its
        // old value and the result is false.
        if (journal) a.setRef(0, Value::chr(*journal));
        return Value::logical(journal.has_value());
      },
      0, 1);
  reg.add(
      "SAL_BLDANTET",
      +[](Runtime& rt, Args& a) {
        std::vector<Value> lines;
        for (const std::string& l : sal_BldAntet(rt, titleArg(a[0])))
          lines.push_back(Value::chr(l));
        return Value::array(std::move(lines));
      },
      1, 1);
  reg.add(
      "XTRLASTC",
      +[](Runtime&, Args& a) {
        std::vector<std::string> in;
        // An argument that is not an array gives an empty list. Entries that are not text become
        // empty text instead of being dropped, so the input keeps its length.
        if (a[0].isArray())
          for (const Value& v : a[0].arrayRef()->items) in.push_back(titleArg(v));
        std::vector<Value> out;
        for (const std::string& s : xtrLastC(in, titleArg(a[1]), titleArg(a[2])))
          out.push_back(Value::chr(s));
        return Value::array(std::move(out));
      },
      3, 3);
  reg.add(
      "SAL_ADDVAL", +[] { return true; });
  reg.add(
      "SAL_RELUPD", +[] { return true; });
}

}  // namespace qv::definable
