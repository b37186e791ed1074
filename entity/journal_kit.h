// The pieces the VAT journals share: the period of a journal (the working
// month or its quarter), a VAT type's rate on a day, the parameter section
// written with its defaults when missing, the amounts of the error texts,
// and the error file offered as a list at the end of a run.
//
// Layer: entity, over core's parameters and the print jobs of output/.
//
// Contents: JournalPeriod, journalPeriod, periodMonth, vatRateOn,
//           JournalRates, journalRates, ensureParamSection,
//           JournalSettings, readJournalSettings, settingText, errorAmount, tempFolder, ErrorList,
//           offerErrorList.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/params.h"
#include "entity/list_kit.h"

namespace qv::entity {

struct JournalPeriod {
  std::string first, last;  // "aaaa.ll"
  std::string text;         // "luna: mai 2024", "trimestrul: aprilie-iunie 2024"
};
// The working month, or its quarter.
JournalPeriod journalPeriod(Date month, bool quarter);
// "aaaa.ll" of a day, as a period's months are written.
std::string periodMonth(Date day);

// The rate of a VAT type (icm, which must be open) valid on `day`: its
// latest row not after it; nothing when the type has none.
std::optional<double> vatRateOn(Runtime& rt, const std::string& type, Date day);

// The standard (AS) and reduced (AR) rates on the last day of the period;
// nothing when either type has no rate then.
struct JournalRates {
  double standard = 0, reduced = 0;
};
std::optional<JournalRates> journalRates(Runtime& rt, const JournalPeriod& period);

// Appends "[section]" and the lines of `defaults` to the parameter text
// S_PARAM when it has no such section, under the state record's lock and
// update counter.
void ensureParamSection(Runtime& rt, const std::string& section, const std::string& defaults);

// The settings every VAT journal reads from its section of S_PARAM:
// PERIOADA ("T": the quarter), LATIME_A4, LISTA_ERR and the tolerance
// DIF_NESEMN in lei; a journal's own settings derive from it.
struct JournalSettings {
  std::string period = "L", a4 = "DA", errors = "NU";
  double tolerance = 0;
};
// Reads the section into `s` (its values the defaults), writing it with
// `defaults` when missing; the journal's `own` pairs (their defaults in
// them) are read in the same pass and come back with the values read.
void readJournalSettings(Runtime& rt, const std::string& section, const std::string& defaults,
                         JournalSettings& s, ParamPairs& own);

// A text setting read from the section's pairs, trimmed; `dflt` when the
// section does not give it as a text.
std::string settingText(const ParamPairs& pairs, const char* name, const std::string& dflt);

// An amount as the error texts show it: STR(v, 13, 2) trimmed.
std::string errorAmount(double v);

// The temporary folder of the run (catalogue entry "tmp"), with its "/".
std::string tempFolder(Runtime& rt);

// The error list of a run: the question asked, the list's code, name and
// title lines, the file holding the errors one per line.
struct ErrorList {
  std::string question, code, name;
  std::vector<std::string> titles;
  std::string file;
};
// Asks the question (`ask`, or the message box with "N" proposed) and, on
// yes, prints the file's lines 80 wide through `print`.
void offerErrorList(Runtime& rt, const ErrorList& list,
                    const std::function<bool(const std::string&)>& ask, const PrintFn& print);

}  // namespace qv::entity
