// Company, application and state records: what every run reads about
// itself before anything else (program owner, data owner, signatories,
// database version, working month), and the mapping of a linked database's
// tables (the accounting product) into the table registry, read-only.
//
// Layer: core, over platform/table. The company values are cached for the
// run (an extension of its runtime) and change only through x_WriteXs.
//
// Guarantees:
//  1. A state table that cannot be written makes the whole run read-only.
//  2. The run goes on only when the database version begins with the first
//     five characters of the program version.
//  3. The operations log is switched on after the read, also after a failure.
//  4. A linked database is mapped only when it belongs to the same data owner
//     (unless the caller waives or softens the check).
//
// Names: the x_Xxx functions keep the names of the formulas they are
// (x_MapW is X_MAPW); the registry holds those names as data.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/columns/columns.h"
#include "platform/os/env.h"
#include "platform/value/value.h"

namespace qv {

class Runtime;

struct CompanyCache {
  std::string programOwner;                                        // first record's SH_NAME
  std::vector<std::pair<std::string, Value>> company;              // current company's fields
  std::array<std::pair<std::string, std::string>, 3> signatories;  // {title, name}
  std::string dbVersion;                                           // apl V
};
CompanyCache& companyCache(Runtime& rt);

struct RunRecordsHost {
  Env* env = nullptr;
  // Table files ("" when the catalogue does not define the entry).
  std::string compPath, aplPath, statPath;
  std::string applCode;        // H_APPLCODE
  std::string programVersion;  // slot 3 of H_APPLIDNT
  // The program-wide access mode ("R" / "W") decided from the state table.
  std::function<void(const std::string&)> setAccessMode;
  std::function<void()> sharedOpening;  // tables open shared from now on
  // Switches the operations log on with view/print logging.
  std::function<void(bool viewPrint)> logOn;
  std::function<bool()> viewPrintParam;  // JURNAL_OPERATII / JRN_VIEWPRINT
  std::function<void(const std::string&)> message;
};

struct RunState {
  Value month, archive, state, config;  // DATA, ARHDATA, STARE, CONFIG
};

// X_CITESTE: true when the run may go on. probe false skips the access probe.
bool x_Citeste(Runtime& rt, const RunRecordsHost& host, RunState* out, bool probe = true);
// X_VERDB: the cached database version; reload reads it again from the
// running application's record, error receives the failure text.
std::string x_VerDb(Runtime& rt, const RunRecordsHost& host, bool reload, std::string* error);
// VF_APL: the first undeleted record whose CODE begins with code.
bool vf_Apl(const RunRecordsHost& host, const std::string& code, std::string* exeFile,
            double* nbUpd);

std::string x_SocProg(Runtime& rt);
std::string x_SocData(Runtime& rt, const std::string& field = col::SH_NAME);
std::string x_SocAdresa(Runtime& rt, int width = 999);
std::string x_Semnatura(Runtime& rt, const std::string& layout, int width, int line,
                        const std::string& product, const std::string& version);
// X_WRITE_XS: "xSocProg" (text), "xSocObj" (list of {name, value}),
// "xSocFunctii" (list of three {title, name}).
void x_WriteXs(Runtime& rt, const std::string& name, const Value& value);

// ---- X_MAPW ---------------------------------------------------------------
struct MappedEntry {
  std::string alias;  // local alias
  std::string dir;    // with trailing "/"
  std::string file;   // dir + NAME
  std::string title;  // USER
  std::array<std::string, 8> indexes{};
  std::string key;  // INDK1 ("" keeps the old key of a replaced entry)
  std::string access = "R";
};
struct MapHost {
  Env* env = nullptr;
  // The directory of the slot variable fil_<code>; nullopt when not numeric.
  std::function<std::optional<std::string>(const std::string& code)> linkedDir;
  std::string ownerName;  // this database's data owner (trimmed SH_NAME)
  std::string product = "qVELTO";
  // Adds or replaces the registry entry of a local alias.
  std::function<void(const MappedEntry&)> registerEntry;
  // The error window " Conectare nereusita ! " and the warning " Atentie ! ".
  std::function<void(const std::vector<std::string>& lines)> refuse;
  std::function<void(const std::vector<std::string>& lines)> warn;
};
// The run's error window " Conectare nereusita ! " for a linked database
// that cannot be mapped (the user interface, or the batch's error output).
using LinkRefusal = std::function<void(const std::vector<std::string>& lines)>;
LinkRefusal& linkRefusal(Runtime& rt);
// tables: each {alias} or {alias, local alias}; checks: nil/true/"D" refuse
// a different owner, "d" warns, false/"x" no check.
bool x_MapW(const MapHost& host, const std::string& code, const std::string& product,
            const std::vector<std::pair<std::string, std::string>>& tables, const Value& checks,
            bool quiet = true);
// X_FILEFNP: a path of a linked database's catalogue (its PATH and NAME) in
// system form (%NAME% prefixes, separators) placed under that database's
// directory; an absolute path stays as it is. An undefined %NAME% leaves the
// text unconverted (no end of the run: the link is only refused later).
std::string x_FileFnp(const std::string& file, const std::string& dir);
// X_FILERIGHT: "..." and the right part of a long path, cut at a separator.
std::string x_FileRight(const std::string& path, std::size_t n);

}  // namespace qv
