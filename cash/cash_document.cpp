// The print of one cash row. See cash_document.h.
//
// Layer: cash.
#include "cash/cash_document.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/station.h"
#include "entity/document_page.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::cash {
namespace {

using rundata::area;
using rundata::text;

// Prints one row of inc through the print form of its document type, behind formula functions.
// INC_PMODEL checks the row with documentRefusal, loads the type's format, then prints at once or
// hands over to a general command. INC_PRINTD runs the print job, whose callback renders each copy
// through renderDocument. The steps talk through runtime variables: PRT_DEST picks the
// destination, TDOC_NREX the number of copies, and the XI_ variables carry the copy number, the
// end flag and the text so far.
Value chr(std::string s) {
  return Value::chr(std::move(s));
}

// A variable that is not a number gives dflt; a number loses its decimals in the cast.
int intVar(Runtime& rt, const char* name, int dflt) {
  const Value v = rt.getVar(name);
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

// Joins the columns with their blanks, as the key has fixed positions: "MIC  " + "XXXX " + "A"
// gives "MIC  XXXX A".
std::string typeKey(table::Table& inc) {
  return text(inc, col::NRJUR) + text(inc, col::TIPDOC) + padRight(text(inc, col::MODEL), 1);
}

// An alias without a table counts as not found, so the caller then refuses the row.
bool found(Runtime& rt, const char* alias, int order, const std::string& key) {
  entity::TableScope scope(rt, alias, order);
  table::Table* t = scope.table();
  return t && t->seek(chr(key), table::SeekMode::Exact).ok() && t->found();
}

// The copies of the current row: TDOC_NREX, XI_NREX counting from 1.
bool printCopies(Runtime& rt, output::Printer& p, output::PrintJob& job) {
  job.titles.clear();
  const int copies = intVar(rt, "TDOC_NREX", 1);
  // With TDOC_NREX at 0 or below the loop never runs and the result is still true, with no copy
  // printed.
  for (int copy = 1; copy <= copies; ++copy) {
    // Must be set before the rendering, because the form may print the copy number.
    rt.setVar("XI_NREX", Value::num(copy));
    bool ok = false;
    const std::string text = renderDocument(rt, &ok);
    if (!ok) return false;
    if (!output::printMemo(p, job, text, 4, false, 254)) return false;
  }
  return true;
}

// INC_PRINTD: the job of the current row, to PRT_DEST.
bool printDocument(Runtime& rt) {
  table::Table* inc = area(rt, "inc");
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!inc || inc->eof() || !tk) return false;
  const Value dest = rt.getVar("PRT_DEST");
  const std::string destination = dest.isText() ? trimBlanks(dest.str()) : "";
  output::JobSpec spec;
  const std::string number = trimBlanks(text(*inc, col::NRDOC));
  // Destination "E" uses the station's id as the job code instead of the document number; any
  // other value, an empty one too, is passed on as the job's flags.
  if (destination == "E") {
    spec.flags = "D";
    spec.code = "ECRAN" + trimBlanks(h_StatId());
  } else {
    spec.flags = destination;
    // At most six characters of the number enter the code: "240003/01" gives "I_240003".
    spec.code = "I_" + number.substr(0, std::min<std::size_t>(6, number.size()));
  }
  spec.code = output::filterListCode(spec.code);
  spec.name = "Document: " + trimBlanks(text(*inc, col::TIPDOC)) + " " + number;
  output::PrintJob job = entity::documentPrint(rt, std::move(spec));
  // The rendering calls functions by name while inc stands on this row, so the record is noted
  // here and gone back to after the job.
  const std::uint32_t record = inc->recNo();
  output::OutputHost host = output::hostFromRuntime(rt);
  const bool printed =
      output::runList(*tk, host, job, [&rt](output::Printer& p, output::PrintJob& j) {
        return printCopies(rt, p, j);
      }).printed;
  (void)inc->goTo(record);
  return printed;
}

// INC_PMODEL(cDest, cMode).
bool printModel(Runtime& rt, const std::string& destination, const std::string& mode) {
  table::Table* inc = area(rt, "inc");
  // The result is true on every path, also without a row or after a refusal, so it does not tell
  // the caller whether anything was printed.
  if (!inc || inc->eof()) return true;
  // The frame stays open for the whole print: printDocument reads PRT_DEST, printCopies sets
  // XI_NREX, and renderDocument sets XI_SDCM and XI_SF.
  Runtime::Frame frame(rt, "INC_PMODEL");
  for (const char* v : {"XI_SDCM", "XI_SF", "XI_NREX"}) rt.declarePrivate(v);
  rt.declarePrivate("PRT_DEST", chr(destination));
  const std::uint32_t record = inc->recNo();
  const std::string why = documentRefusal(rt, *inc);
  if (!why.empty()) {
    rundata::sayError(rt, why);
    return true;
  }
  // The type's page format into the TDOC_ variables.
  Value cache = Value::array(std::vector<Value>{});
  (void)callByName(rt, "TDOC_FRMEXISTS", {chr(typeKey(*inc)), chr("#INCEPUT"), cache});
  // Either way comes after the format call above, since printCopies takes the number of copies
  // from TDOC_NREX.
  if (trimBlanks(mode) == "D")
    (void)printDocument(rt);
  else
    (void)callByName(rt, "GCMD_EXEC", {chr("DOC_PR"), chr("")});
  (void)inc->goTo(record);
  return true;
}

}  // namespace

// The checks run in a fixed order and the first that fails gives the message: settled document,
// state, then type. A row without a settled number skips the first check.
std::string documentRefusal(Runtime& rt, table::Table& inc) {
  const std::string number = text(inc, col::NRFAC);
  if (!trimBlanks(number).empty()) {
    // The invoice is sought under the journal "MVF  " followed by its number, a receipt by the
    // number alone.
    if (text(inc, col::TIPIP) == "I" && !found(rt, "fac", 5, "MVF  " + number))
      return "Factura INEXISTENTA !";
    if (text(inc, col::TIPIP) == "P" && !found(rt, "tran", 1, number))
      return "Receptie INEXISTENTA !";
  }
  // An X at any position of the state marks the row as incomplete.
  if (text(inc, col::STARE).find('X') != std::string::npos)
    return "Document inc/plata incomplet. Nu poate fi listat !";
  // Only a logical true from SR_TDOC accepts the type; when the call gives no result at all, the
  // row is not refused.
  const std::optional<Value> type = callByName(rt, "SR_TDOC", {chr(typeKey(inc))});
  if (type && !(type->isLogical() && type->logical()))
    return "Tip document: " + typeKey(inc) + " INEXISTENT !";
  return "";
}

// Renders in two passes, the beginning and then the end sections, each after the call that
// prepares the row's variables for it. *ok starts false, so the exit without a current row reports
// failure.
std::string renderDocument(Runtime& rt, bool* ok) {
  *ok = false;
  table::Table* inc = area(rt, "inc");
  if (!inc || inc->eof()) return "";
  const std::string key = typeKey(*inc);
  Value cache = Value::array(std::vector<Value>{});
  std::string all;
  // Adds the text of the given sections; a result that is not text adds nothing. XI_SDCM is
  // renewed after each pass, so the next one can read what has been rendered so far.
  auto append = [&](std::vector<Value> sections) {
    const std::optional<Value> part =
        callByName(rt, "TDOC_FRMPROCESS", {chr(key), Value::array(std::move(sections)), cache});
    if (part && part->isText()) all += part->str();
    rt.setVar("XI_SDCM", chr(all));
  };
  rt.setVar("XI_SDCM", chr(""));
  (void)callByName(rt, "INC_INCEPUT");
  rt.setVar("XI_SF", Value::logical(false));
  append({chr("#INCEPUT")});
  (void)callByName(rt, "INC_SFIRSIT");
  // The flag turns true only for the end sections, which lets one formula give different values:
  // IIF(XI_SF,'DA','NU') prints NU in the first pass and DA here.
  rt.setVar("XI_SF", Value::logical(true));
  append({chr("#SFIRSIT"), chr("#SFIRSITPAGINA"), chr("#INCEPUTPAGINA")});
  *ok = true;
  return all;
}

void registerCashDocument(Registry& reg) {
  // An argument that is not text is taken as "", so a mode of another type leads to the general
  // command rather than to printing at once.
  reg.add(
      "INC_PMODEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(
            printModel(rt, a[0].isText() ? a[0].str() : "", a[1].isText() ? a[1].str() : ""));
      },
      0, 2);
  reg.add(
      "INC_PRINTD", +[](Runtime& rt, Args&) { return Value::logical(printDocument(rt)); }, 0, 0);
  // INC_2STR(@lOk)
  reg.add(
      "INC_2STR",
      +[](Runtime& rt, Args& a) {
        bool ok = false;
        const std::string text = renderDocument(rt, &ok);
        // Success goes back through the reference argument, as the return value is already taken
        // by the text.
        a.setRef(0, Value::logical(ok));
        return Value::chr(text);
      },
      0, 1);
}

}  // namespace qv::cash
