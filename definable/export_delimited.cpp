// The delimited text form of the external export (see export_delimited.h).
#include "definable/export_delimited.h"

#include "core/params.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

struct Key {
  const char* name;
  const char* dflt;
  const char* label;
};

constexpr const char* kText = " '\"'+STRTRAN(RTRIM(ValCimp),'\"','\"\"')+'\"'";
// The fifth character of each TIP_ name is the column type it serves, and delimitedForm takes it
// from there, so a new entry must keep that shape.
const Key kKeys[] = {{"SEP_CIMP", "\",\"", "Separator cimp:"},
                     {"TIP_C", kText, "Cimp caracter:"},
                     {"TIP_T", kText, "Cimp text:"},
                     {"TIP_N", "LTRIM(STR(ValCimp,LgCimp,ZecCimp))", "Cimp numeric:"},
                     {"TIP_D", "IIF(EMPTY(ValCimp),\"\",DTOS(ValCimp))", "Cimp data calend.:"},
                     {"TIP_L", "IIF(ValCimp,\"T\",\"F\")", "Cimp logic:"},
                     {"TIP_M", "NIL", "Cimp memo:"},
                     {"SF_FIS", "CHR(26)", "Sir sf.fisier:"}};

constexpr const char* kSyntax = " eroare de sintaxa in definitii formule de export";

}  // namespace

std::optional<DelimitedForm> delimitedForm(Runtime& rt, const std::string& format,
                                           const std::vector<DelimitedColumn>& columns,
                                           std::string* fault) {
  ParamPairs pairs;
  // The defaults go in before the section is read into the same pairs.
  for (const Key& k : kKeys) pairs.push_back({k.name, Value::chr(k.dflt)});
  (void)xparam_Sct(rt, kParamSubMemo, "EXPORT_" + format, pairs);
  DelimitedForm form;
  for (const Key& k : kKeys) {
    Value v;
    (void)xparam_Gv(pairs, k.name, &v);
    const std::string text = v.isText() ? trimBlanks(v.str()) : "";
    // These two are compiled as they stand and give their text when run. The others are wrapped in
    // a block, so running them gives the block itself, to be called later with each value.
    const bool plain = std::string(k.name) == "SEP_CIMP" || std::string(k.name) == "SF_FIS";
    CompileError err;
    // An empty or non-text definition is not compiled and ends in the same syntax message as a
    // formula that fails to compile.
    FormulaRef f = text.empty()
                       ? nullptr
                       : rt.compile(plain ? text : "{|ValCimp,LgCimp,ZecCimp| " + text + "}",
                                    Reach::Formula, &err);
    if (!f) {
      *fault = std::string(k.label) + kSyntax;
      return std::nullopt;
    }
    const Value r = f->run(rt);
    if (std::string(k.name) == "SEP_CIMP") {
      if (!r.isText()) {
        *fault = " separator de cimpuri incorect !";
        return std::nullopt;
      }
      form.separator = r.str();
    } else if (std::string(k.name) == "SF_FIS") {
      if (!r.isText()) {
        *fault = " sir sf.fisier incorect !";
        return std::nullopt;
      }
      form.end = r.str();
    } else {
      form.byType[k.name[4]] = r;
    }
  }
  // This check lets delimitedLine look up a column's type with at() without testing for it.
  for (const DelimitedColumn& c : columns)
    if (!form.byType.count(c.type)) {
      *fault = "nu exista formula de traducere. Cimp: " + trimBlanks(c.code) +
               ", tip: " + std::string(1, c.type);
      return std::nullopt;
    }
  return form;
}

// Values must run parallel to columns, and the form must have been made for these columns. With
// the default formulas, a text a"b and the number 5 give "a""b",5.
std::optional<std::string> delimitedLine(Runtime& rt, const DelimitedForm& form,
                                         const std::vector<DelimitedColumn>& columns,
                                         const std::vector<Value>& values, std::string* fault) {
  std::string line;
  bool first = true;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const DelimitedColumn& c = columns[i];
    // Set before the call so that a formula can read which column it is translating.
    rt.setVar("CODCIMP", Value::chr(c.code));
    rt.setVar("DENUMIRECIMP", Value::chr(c.name));
    const Value r =
        rt.callBlock(form.byType.at(c.type), {values[i], Value::num(c.width), Value::num(c.dec)});
    // A nil result leaves out the column together with its separator, so no empty place marks it
    // in the line.
    if (r.isNil()) continue;
    if (!r.isText()) {
      *fault =
          "valoarea tradusa pentru cimpul " + std::string(1, c.type) + " nu este de tip caracter !";
      return std::nullopt;
    }
    // The flag, not the index, decides on the separator: when the first column is left out, the
    // second must still begin the line without one.
    if (!first) line += form.separator;
    line += r.str();
    first = false;
  }
  return line;
}

}  // namespace qv::definable
