// Lists of kind "D" (see document_list.h).
#include "definable/document_list.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/params.h"
#include "definable/field_vars.h"
#include "definable/list_columns.h"
#include "definable/registry.h"
#include "entity/document_page.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// Prints given records of a definable file through a document type's form. sal_PrintD checks the
// mode, finds the journal, builds the type key and the job, and opens the output; its callback
// printDocumentRecords then has renderRecords make the text for each copy. The sections draw on
// field variables, so these must be declared before rendering and filled anew for each record. A
// journal once found is kept in the Runtime and used by later calls.
constexpr const char* kNoJournal = "Aplicatia nu are tip jurnal asociat !";

// The journal found for the run (SAL_CODJRN's memory).
struct DocumentJournal {
  // Set only when a journal is found; a failed search leaves it empty, and the next call searches
  // again.
  std::optional<std::string> code;
};

Value chr(std::string s) {
  return Value::chr(std::move(s));
}

// MANEVRA of TIPURI_DOCUMENTE: the working letter ("M" when unset).
std::string workingLetter(Runtime& rt) {
  ParamPairs pairs;
  Value v;
  // A missing section or entry, a value that is not text and a blank value all lead to the "M"
  // below. Only the first character counts, so " TX " gives "T".
  if (xparam_Sct(rt, kParamSubMemo, "TIPURI_DOCUMENTE", pairs) && xparam_Gv(pairs, "MANEVRA", &v) &&
      v.isText() && !trimBlanks(v.str()).empty())
    return trimBlanks(v.str()).substr(0, 1);
  return "M";
}

// The text of the records through the form of the type `key`.
std::string renderRecords(Runtime& rt, const std::string& key, const Definition& def,
                          table::Table& t, const std::vector<std::uint32_t>& recnos) {
  Value cache = Value::array(std::vector<Value>{});
  std::string all;
  auto append = [&](const char* section) {
    const std::optional<Value> part = callByName(
        rt, "TDOC_FRMPROCESS",
        {chr(key), Value::array({chr(section), chr("#SFIRSITPAGINA"), chr("#INCEPUTPAGINA")}),
         cache});
    // A section that gives no text adds nothing and does not stop the rest.
    if (part && part->isText()) all += part->str();
  };
  // Without a first group field this stays null, and neither group section is printed.
  const FormulaRef group =
      def.groups[0].empty() ? nullptr : rt.compile(sal_IFld(rt, def.groups[0]));
  auto groupOf = [&]() -> std::string {
    if (!group) return "";
    const Value v = group->run(rt);
    return v.isText() ? v.str() : "";
  };
  // The group values are collected in a pass of their own, because closing a group at record i
  // needs the value of record i + 1. For values A, A, B the header comes before records 0 and 2
  // and the footer after records 1 and 2.
  std::vector<std::string> keys;
  for (std::uint32_t r : recnos) {
    (void)t.goTo(r);
    keys.push_back(groupOf());
  }
  append("#INCEPUT");
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    (void)t.goTo(recnos[i]);
    // Fills the field variables, so it must come before the sections of this record.
    if (!sal_Read(rt, t)) break;
    if (group && (i == 0 || keys[i] != keys[i - 1])) append("#INCEPUTGRUPA");
    append("#RIND");
    if (group && (i + 1 == recnos.size() || keys[i + 1] != keys[i])) append("#SFIRSITGRUPA");
  }
  append("#SFIRSIT");
  return all;
}

}  // namespace

std::optional<std::string> sal_CodJrn(Runtime& rt) {
  DocumentJournal& memo = rt.ext<DocumentJournal>();
  if (memo.code) return memo.code;
  const Value appl = rt.hasVar("H_APPLCODE") ? rt.getVar("H_APPLCODE") : Value();
  const std::string letter = appl.isText() ? trimBlanks(appl.str()) : "";
  if (letter.empty()) return std::nullopt;
  entity::TableScope scope(rt, "tjur", 1);
  table::Table* tjur = scope.table();
  if (!tjur || !tjur->fieldPos(col::APLIC)) return std::nullopt;
  for (Status s = tjur->goTop(); s.ok() && !tjur->eof(); s = tjur->skip(1)) {
    if (tjur->deleted()) continue;
    // The column holds a list of applications, so the code may stand anywhere in it; the first row
    // that is not deleted and contains it wins.
    if (rundata::text(*tjur, col::APLIC).find(letter) == std::string::npos) continue;
    // Padded to 5 so that the model code starts at the same place in each type key.
    memo.code = padRight(rundata::text(*tjur, col::NRJUR), 5);
    return memo.code;
  }
  return std::nullopt;
}

std::string documentModel(const std::string& code, const std::string& number) {
  // Blanks from the padding become "_": code "C3" with number "1" gives "C31  ", then "C31__", and
  // finally "C31__A".
  std::string model = padRight(trimBlanks(code) + trimBlanks(number), 5);
  std::replace(model.begin(), model.end(), ' ', '_');
  return model + "A";
}

output::PrintJob documentJob(Runtime& rt, const Definition& def, const std::string& key) {
  // The type's page format into the TDOC_ variables.
  Value cache = Value::array(std::vector<Value>{});
  (void)callByName(rt, "TDOC_FRMEXISTS", {chr(key), chr("#INCEPUT"), cache});
  const std::string code = currentCode(rt);
  output::JobSpec spec;
  spec.code = output::filterListCode(workingLetter(rt) + documentModel(code, def.number));
  const Value plural = get_XFisObj(rt, code, kPlural);
  spec.name = plural.isText() ? trimBlanks(plural.str()) : "";
  output::PrintJob job = entity::documentPrint(rt, std::move(spec));
  // Set after documentPrint has built the job, so an operation text starting with '8' overrides
  // the line spacing chosen there.
  if (!def.oper[1].empty() && def.oper[1][0] == '8') job.lpi = 8;
  return job;
}

bool printDocumentRecords(Runtime& rt, output::Printer& p, output::PrintJob& job,
                          const std::string& key, const Definition& def, table::Table& t,
                          const std::vector<std::uint32_t>& recnos) {
  // Must live through the whole rendering, since sal_Read fills these variables for each record;
  // if they cannot be set up, nothing is printed.
  FieldVars vars(rt, "SAL_PRINTD");
  if (!vars.ok()) return false;
  // Rendering moves t through the records, so its place is kept here and restored after the last
  // copy.
  const std::uint32_t record = t.recNo();
  job.titles.clear();
  bool printed = true;
  const int copies = entity::documentCopies(rt);
  // The text is rendered again for each copy, and a copy that fails stops the remaining ones.
  for (int copy = 1; copy <= copies && printed; ++copy)
    printed = output::printMemo(p, job, renderRecords(rt, key, def, t, recnos), 4, false, 254);
  (void)t.goTo(record);
  return printed;
}

// Returns true on each path, also when there is no journal or no toolkit; the result of runList is
// dropped, so callers cannot learn from the answer whether anything was printed.
bool sal_PrintD(Runtime& rt, const Definition& def, table::Table& t,
                const std::vector<std::uint32_t>& recnos) {
  const Value mode = rt.hasVar("TDOC_MODE") ? rt.getVar("TDOC_MODE") : Value();
  if (!(mode.isLogical() && mode.logical())) return true;
  const std::optional<std::string> journal = sal_CodJrn(rt);
  if (!journal) {
    showCoreMessage(rt, kNoJournal);
    return true;
  }
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  // Five characters of journal followed by the model code, the same form of key that documentJob
  // and the section calls receive.
  const std::string key = *journal + documentModel(currentCode(rt), def.number);
  output::PrintJob job = documentJob(rt, def, key);
  output::OutputHost host = output::hostFromRuntime(rt);
  (void)output::runList(*tk, host, job, [&](output::Printer& p, output::PrintJob& j) {
    return printDocumentRecords(rt, p, j, key, def, t, recnos);
  });
  return true;
}

}  // namespace qv::definable
