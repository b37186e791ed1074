// The printing and export functions that formulas and scripts call: see
// register_output.h.
//
// Layer: output.
#include "output/register_output.h"

#include <memory>

#include "output/frm.h"
#include "output/listdialog.h"
#include "output/printjob.h"
#include "output/xlsxml.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv {

namespace {

// The one spreadsheet export of a run, kept between its phases.
struct XlsState {
  std::unique_ptr<output::XlsXmlExport> exporter;
  output::XlsXmlExport& of(Runtime& rt) {
    if (!exporter) exporter = std::make_unique<output::XlsXmlExport>(rt);
    return *exporter;
  }
};

std::string xtr(const Value& v) {
  return output::xtr(v);
}
std::string nulPrn() {
  return "NUL";
}
std::string cvSecv(std::string text) {
  return output::decodeSequence(text);
}

Value strLine(Runtime&, Args& a) {
  std::string text = a[0].isText() ? a[0].str() : std::string();
  int width = a[1].isNum() ? static_cast<int>(a[1].num()) : 1;
  std::string seps = a[2].isChar() ? a[2].str() : std::string(" .,;");
  std::string line = output::strLine(text, width, seps);
  a.setRef(0, Value::chr(text));
  return Value::chr(line);
}

Value expXlsXml(Runtime& rt, Args& a) {
  std::string err;
  bool ok = rt.ext<XlsState>().of(rt).phase(a[0], a[1], a[2], a[3], &err, a[5], a.count());
  a.setRef(4, Value::chr(err));
  return Value::logical(ok);
}

Value dbf2XlsXml(Runtime& rt, Args& a) {
  std::string err;
  bool ok = rt.ext<XlsState>().of(rt).exportTable(a[0], a[1], a[2], &err, a[4], a.count());
  a.setRef(3, Value::chr(err));
  return Value::logical(ok);
}

}  // namespace

void registerOutputFunctions(Registry& reg) {
  reg.add("XTR", &xtr);
  reg.add("H_NULPRN", &nulPrn);
  reg.add("X_CVSECV", &cvSecv);
  reg.add("H_STRLINE", &strLine, 1, 3);
  reg.add("H_EXPXLSXML", &expXlsXml, 0, 6).scriptsOnly();
  reg.add("H_DBF2XLSXML", &dbf2XlsXml, 0, 5).scriptsOnly();
}

}  // namespace qv
