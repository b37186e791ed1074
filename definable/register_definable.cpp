// Formula bindings of the definable-file engine (see register_definable.h).
#include "definable/register_definable.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/calc.h"
#include "definable/def_utils.h"
#include "definable/definition_editor.h"
#include "definable/definitions.h"
#include "definable/descriptors.h"
#include "definable/export_formula_pack.h"
#include "definable/export_operand_titles.h"
#include "definable/export_run.h"
#include "definable/ext_library.h"
#include "definable/extract_list.h"
#include "definable/field_checks.h"
#include "definable/field_code_words.h"
#include "definable/field_codes.h"
#include "definable/field_editor.h"
#include "definable/field_formula_editor.h"
#include "definable/field_formula_texts.h"
#include "definable/field_references.h"
#include "definable/field_vars.h"
#include "definable/file_library.h"
#include "definable/fill.h"
#include "definable/helps.h"
#include "definable/heritage_files.h"
#include "definable/heritage_terms.h"
#include "definable/heritage_utils.h"
#include "definable/impi.h"
#include "definable/inner_steps.h"
#include "definable/layout.h"
#include "definable/picture.h"
#include "definable/range_pick.h"
#include "definable/register_operations.h"
#include "definable/registry.h"
#include "definable/restructure.h"
#include "definable/user_groups.h"
#include "entity/record/table_scope.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Anything that is not text, a number included, reads as empty text here, so the bindings below
// pass arguments on without checking their type first.
std::string textArg(const Value& v) {
  return v.isText() ? v.str() : "";
}

// SAL_GETNAMEXFIS([bAccept])
Value getNames(Runtime& rt, Args& a) {
  Value accept = a[0];
  // Without a block, f stays an empty std::function and sal_GetNameXFis is called with no filter.
  // With one, the lambda refers to rt and accept by reference, so f must not be kept beyond this
  // call.
  std::function<bool(const Value&)> f;
  if (accept.isBlock())
    f = [&](const Value& entry) { return rt.callBlock(accept, {entry}).logical(); };
  return Value::logical(sal_GetNameXFis(rt, f));
}

// CMPS_BLDCMPLIST(): loads the current file's descriptors.
Value bldCmpList(Runtime& rt, Args&) {
  (void)cmps_BldCmpList(rt);
  // The formula gets nil whatever cmps_BldCmpList returned, since its result is dropped above.
  return Value();
}

// VF_CMPS(cCode, @cName, @nNbUpd)
Value vfCmps(Runtime& rt, Args& a) {
  // Reference slots count from 0, so slot 1 is @cName and slot 2 is @nNbUpd. Both are written
  // before the result is returned, found or not, so a caller's variables lose their old values
  // even when the answer is false.
  CmpsFound f = vf_Cmps(rt, textArg(a[0]));
  a.setRef(1, Value::chr(f.name));
  a.setRef(2, Value::num(f.counter, 3, 0));
  return Value::logical(f.found);
}

// BLDINDORD(): the key-order map of the current data file.
Value bldIndOrdFn(Runtime& rt, Args&) {
  const std::string code = currentCode(rt);
  // The eight entries stay empty when there is no current code, when the file has no slot or when
  // its table is not available. bldIndOrd is still called then, with eight empty keys.
  std::vector<std::string> keys(8);
  if (!code.empty() && slotOf(rt, lowerAscii(code)) > 0) {
    // The scope needs to last only while the keys are copied out. They are plain strings, so the
    // call to bldIndOrd further down no longer depends on the table.
    entity::TableScope s(rt, lowerAscii(code));
    // Index numbers run from 1 to 8 while the vector counts from 0, so the key of index 1 goes to
    // keys[0] and that of index 8 to keys[7].
    if (table::Table* t = s.table())
      for (int n = 1; n <= 8; ++n) keys[static_cast<std::size_t>(n - 1)] = t->indexKey(n);
  }
  std::vector<Value> out;
  // An empty entry becomes nil instead of being skipped, so that positions keep their meaning:
  // "A", "", "B" gives {"A", nil, "B"}, with "B" still third.
  for (const std::string& c : bldIndOrd(rt, code, keys))
    out.push_back(c.empty() ? Value() : Value::chr(c));
  return Value::array(std::move(out));
}

// BLDFVAL(cText, @cMarker): the compiled validation formula (nil without a
// join marker), translated for the current file's field variables.
Value bldFValFn(Runtime& rt, Args& a) {
  JoinedFormula j = bldFVal(textArg(a[0]));
  // The marker is handed back before the early return, so a caller that gets nil also finds its
  // variable set to the empty marker.
  a.setRef(1, Value::chr(j.marker));
  if (j.marker.empty()) return Value();
  // This works in two stages: cmps_Expr rewrites the joined formula, asking cvImpI for the
  // replacement of a code, and bldCb then turns the rewritten text into the value returned.
  return bldCb(rt, cmps_Expr(rt, j.formula, [&](const std::string& c) { return cvImpI(rt, c); }));
}

// CMPS_EXPR(cText, bTranslator | cFunctionName)
Value exprFn(Runtime& rt, Args& a) {
  Value tr = a[1];
  // The translator is chosen anew for each code: a block is called with the code, a text is taken
  // as the name of a registered function, and with anything else the code stands unchanged.
  return Value::chr(cmps_Expr(rt, textArg(a[0]), [&](const std::string& code) {
    Value r;
    if (tr.isBlock()) {
      r = rt.callBlock(tr, {Value::chr(code)});
    } else if (tr.isText()) {
      std::vector<Value> args{Value::chr(code)};
      // The name is trimmed and put in capitals before the call, so " cvimpi " reaches the
      // function registered as CVIMPI. The argument list is a named vector because callFunction is
      // given it as a variable, as with X_INFGEN below.
      r = rt.callFunction(upperAscii(trimBlanks(tr.str())), args);
    } else {
      return code;
    }
    // A translator that returns something other than text, nil for instance, leaves the code as it
    // was, so it can answer only for the codes it knows.
    return r.isText() ? r.str() : code;
  }));
}

// CMPS_BLDSTR(cCode): {{name, type, width, decimals}, ...}; nil when cmps
// cannot be opened.
Value bldStrFn(Runtime& rt, Args& a) {
  table::Structure s;
  if (!cmps_BldStr(rt, textArg(a[0]), &s)) return Value();
  std::vector<Value> out;
  // The field type is a single character, so it is wrapped in a one-character string to become a
  // text value.
  for (const table::FieldDesc& f : s)
    out.push_back(Value::array({Value::chr(f.name), Value::chr(std::string(1, f.type)),
                                Value::num(f.width), Value::num(f.dec)}));
  return Value::array(std::move(out));
}

// CMPS_SALSTR([cExtra]): the current file rebuilt from its field definitions.
Value salStrFn(Runtime& rt, Args& a) {
  return Value::logical(cmps_SalStr(rt, a[0].isText() ? a[0].str() : ""));
}

// SAL_PICTURE(aDescr, cMode, [nWidth])
Value pictureFn(Runtime& rt, Args& a) {
  // A width that is not a number is passed as 0, and a fraction is cut off: 12.7 becomes 12.
  return Value::chr(
      sal_Picture(rt, a[0], textArg(a[1]), a[2].isNum() ? static_cast<int>(a[2].num()) : 0));
}

// The current file's table (X_FIL), or null when it is not open.
table::Table* currentTable(Runtime& rt) {
  // X_FIL is the work area number. Zero or less gives null, so every caller must test the pointer
  // before using it.
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  return fil > 0 ? coreState(rt).areas.table(fil) : nullptr;
}

// SAL_READ() / SAL_WRITE(): the current record of the current file.
Value readFn(Runtime& rt, Args&) {
  table::Table* t = currentTable(rt);
  // The tests run from left to right: without a table, or past the last record, sal_Read is not
  // called and the formula gets false.
  return Value::logical(t && !t->eof() && sal_Read(rt, *t));
}
// Writing has the same guard as reading: at end of file there is no current record to write to, so
// the answer is false and sal_Write is not called.
Value writeFn(Runtime& rt, Args&) {
  table::Table* t = currentTable(rt);
  return Value::logical(t && !t->eof() && sal_Write(rt, *t));
}

// IMPI(cCode, cKey, cColumn)
Value impiFn(Runtime& rt, Args& a) {
  return impI(rt, textArg(a[0]), textArg(a[1]), textArg(a[2]));
}

// VF_TFL(cKey, @cName, @nNbUpd)
Value vfTfl(Runtime& rt, Args& a) {
  // This follows the pattern of VF_CMPS: the name and the counter are written back whether or not
  // the key was found, and only the result tells the two cases apart.
  TflFound f = vf_Tfl(rt, textArg(a[0]));
  a.setRef(1, Value::chr(f.name));
  a.setRef(2, Value::num(f.counter, 3, 0));
  return Value::logical(f.found);
}

// VAL_NR(cKind, cNumber): a new definition's number of the current file;
// the refusal is shown.
Value valNr(Runtime& rt, Args& a) {
  // The kind is reduced to one character because it becomes part of the key below: "5A" counts as
  // "5", and an empty or non-text kind becomes one blank, which keeps its place in the key.
  const std::string kind = textArg(a[0]).empty() ? " " : textArg(a[0]).substr(0, 1);
  const std::string nr = upperAscii(textArg(a[1]));
  std::string refusal = numberRangeRefusal(kind, nr);
  // The lookup is made only when the range check had no objection, so the range refusal takes
  // precedence and at most one message is shown. The key is code, kind and number run together:
  // code "ABC", kind "5" and number "07" give "ABC507".
  if (refusal.empty() && vf_Tfl(rt, currentCode(rt) + kind + nr).found)
    refusal = trimBlanks(kindName(kind)) + " / " + nr + " - existent !";
  if (!refusal.empty()) showCoreMessage(rt, refusal);
  // True means that the number may be used: it passed the range check and no definition with that
  // key was found.
  return Value::logical(refusal.empty());
}

}  // namespace

// Names are bound in two ways. Handlers taking Args read their arguments themselves and are added
// with the fewest and the most arguments allowed. Typed lambdas carry no such counts, as their
// parameter list already states what they take. Order matters where a name is added twice, because
// the later binding replaces the earlier one.
void registerDefinableFunctions(Registry& reg) {
  // The editor's names first: the template's VF_TFL and HLP_TFL give way to
  // the ones below.
  registerDefinitionEditor(reg);
  registerHelps(reg);
  // The plus sign turns a lambda without captures into a plain function pointer, whose parameter
  // types are then visible to add. A lambda with captures could not be bound this way.
  reg.add(
      "X_SETFIS", +[](Runtime& rt, int n) { return x_SetFis(rt, n); });
  reg.add(
      "SAL_FINDEX", +[](Runtime& rt, std::string c) { return sal_FIndex(rt, c); });
  reg.add(
      "GET_XFISOBJ",
      +[](Runtime& rt, std::string c, int slot) { return get_XFisObj(rt, c, slot); });
  // The two numbers are the fewest and the most arguments: 0 and 1 here because the block is
  // optional. They must be kept in step with the slots the handler reads.
  reg.add("SAL_GETNAMEXFIS", &getNames, 0, 1);
  reg.add(
      "SAL_READNIVC", +[](Runtime& rt) { return sal_ReadNivC(rt); });
  reg.add("CMPS_BLDCMPLIST", &bldCmpList, 0, 0);
  reg.add("VF_CMPS", &vfCmps, 1, 3);
  reg.add(
      "H_MODCIMP", +[](Runtime& rt, std::string c) { return h_ModCimp(rt, c); });
  reg.add("BLDINDORD", &bldIndOrdFn, 0, 0);
  reg.add("BLDFVAL", &bldFValFn, 1, 2);
  reg.add(
      "CMPS_FLD", +[](std::string c) { return cmps_Fld(c); });
  reg.add(
      "CMPS_ID", +[](Runtime& rt, std::string t) { return cmps_Id(rt, t); });
  reg.add(
      "CMPTIP_CLIPTIP", +[](std::string t, std::string m) { return cmpTip_CliTip(t, m); });
  reg.add("CMPS_EXPR", &exprFn, 1, 2);
  reg.add(
      "CVIMPI", +[](Runtime& rt, std::string c) { return cvImpI(rt, c); });
  reg.add(
      "SAL_TRSFALIAS",
      +[](std::string k, std::string o, std::string c) { return sal_TrsfAlias(k, o, c); });
  reg.add(
      "CMPS_EXPRC",
      +[](std::string t, std::string o, std::string n) { return cmps_ExprC(t, o, n); });
  reg.add(
      "SAL_F2EXPR", +[](std::string c, std::string t) { return sal_F2Expr(c, t); });
  reg.add(
      "BLDCB", +[](Runtime& rt, std::string t) { return bldCb(rt, t); });
  reg.add("CMPS_BLDSTR", &bldStrFn, 1, 1);
  reg.add("CMPS_SALSTR", &salStrFn, 0, 1);
  registerFieldChecks(reg);
  registerDefUtils(reg);
  registerHeritageUtils(reg);
  registerHeritageFiles(reg);
  registerHeritageTerms(reg);
  registerExports(reg);
  registerUserGroups(reg);
  registerFieldReferences(reg);
  registerExportFormulaPack(reg);
  registerFieldEditor(reg);
  registerFieldFormulaEditor(reg);
  registerExportOperandTitles(reg);
  registerFieldFormulaTexts(reg);
  registerExtractParts(reg);
  registerInnerSteps(reg);
  registerRangePick(reg);
  reg.add(
      "CMPS_FLDINCL", +[](std::string t, std::string c) { return codeOccursInText(t, c); });
  reg.add(
      "CMPS_TRAN",
      +[](std::string t, std::string o, std::string n) { return renameCodeInText(t, o, n); });
  reg.add(
      "CMPS_ISIKEY", +[](Runtime& rt, std::string c) { return cmps_IsIKey(rt, c); });
  reg.add("SAL_PICTURE", &pictureFn, 2, 3);
  reg.add(
      "SAL_INIT", +[](Runtime& rt) { sal_Init(rt); });
  reg.add("SAL_READ", &readFn, 0, 0);
  reg.add("SAL_WRITE", &writeFn, 0, 0);
  // The mode is put in capitals here, so "c" and "C" do the same, while the field code is passed
  // as it was given.
  reg.add(
      "SAL_CALC1", +[](Runtime& rt, std::string mode, std::string code) {
        sal_Calc1(rt, upperAscii(mode), code);
      });
  reg.add(
      "ART_INIT", +[](Runtime& rt) { art_Init(rt); });
  // This is a shorthand for SAL_CALC1 with the mode fixed to "C". ART_RECALCUL below fixes it to
  // "R" and names no field.
  reg.add(
      "ART_CALCUL", +[](Runtime& rt, std::string code) { sal_Calc1(rt, "C", code); });
  reg.add(
      "ART_RECALCUL", +[](Runtime& rt) { sal_Calc1(rt, "R", ""); });
  // Equivalent to SAL_FLD_NO_FRM("GET", 0), kept under a name of its own that takes no arguments.
  reg.add(
      "ART_EROARE", +[](Runtime& rt) { return sal_FldNoFrm(rt, "GET", 0); });
  reg.add(
      "SAL_FLD_NO_FRM",
      +[](Runtime& rt, std::string action, int n) { return sal_FldNoFrm(rt, action, n); });
  reg.add(
      "MESAJEROARE", +[](Runtime& rt, bool all) { return mesajEroare(rt, all); });
  reg.add(
      "NIVEL_ERR", +[](int level, std::string text) { return nivelErr(level, text); });
  reg.add("IMPI", &impiFn, 3, 3);
  reg.add("EXT_CIT", &ext_Cit, 2, 4);
  reg.add("EXT_EXISTA", &ext_Exista, 2, 2);
  reg.add("EXT_SCR", &ext_Scr, 3, 4);
  reg.add("EXT_ADAUGA", &ext_Adauga, 2, 3);
  reg.add("EXT_STERGERE", &ext_Stergere, 1, 2);
  reg.add("EXT_FIS_ADAUGARE", &ext_FisAdaugare, 3, 4);
  reg.add("EXT_FIST_ADAUGARE", &ext_FistAdaugare, 3, 4);
  reg.add("TFLD", &tFld, 1, 3);
  // This must stay after registerDefinitionEditor, which binds the same name; moved before it,
  // formulas would reach the editor's version instead of vfTfl.
  reg.add("VF_TFL", &vfTfl, 1, 3);
  reg.add("VAL_NR", &valNr, 2, 2);
  reg.add(
      "TFL_VERO", +[](std::string l, std::string allowed) { return tfl_Vero(l, allowed); });
  reg.add(
      "TFL_REFR", +[](Runtime& rt) { return tfl_Refr(rt); });
  reg.add(
      "CMPS_OPER", +[](Runtime& rt, std::string op, std::string kind, std::string src,
                       std::string dst) { return cmps_Oper(rt, op, kind, src, dst); });
  reg.add("EXT_COPIERE", &ext_Copiere, 3, 4);
  reg.add("FIS_ADAUGARE", &fis_Adaugare, 1, 3);
  reg.add("FIS_VALSUC", &fis_ValSuc, 4, 4);
  reg.add("X_FADDSKIP", &x_FAddSkip, 0, 1);
  reg.add("CIMP_TOTAL", &cimp_Total, 3, 3);
  reg.add("CIMP_CIT", &cimp_Cit, 3, 3);
  reg.add(
      "READ_HLP_DEFINITIONS",
      +[](Runtime& rt, std::string mode) { return read_HlpDefinitions(rt, mode); });
  reg.add(
      "SCH_NUMEPER", +[](Runtime& rt, std::string name) {
        // The variable is declared only when it does not exist yet; later calls just replace its
        // value. It is set before the status line is drawn, so that X_INFGEN already finds the new
        // name.
        if (!rt.hasVar("NUMEPERIOADA")) rt.declarePublic("NUMEPERIOADA");
        rt.setVar("NUMEPERIOADA", Value::chr(name));
        // The program's top status line, drawn again (a program without one
        // has no X_INFGEN).
        if (rt.registry().find("X_INFGEN")) {
          std::vector<Value> none;
          (void)rt.callFunction("X_INFGEN", none);
        }
        // The result is true even in a program without X_INFGEN, since the name has been stored
        // either way.
        return true;
      });
  // This one call also brings in the record window functions, which registerOperationFunctions
  // adds as its last step.
  registerOperationFunctions(reg);
  reg.add(
      "VER_SALLIB", +[] { return std::string("3.1"); });
}

}  // namespace qv::definable
