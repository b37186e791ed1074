// Column titles of the catalogued tables (see schema_titles.h).
#include "core/schema_titles.h"

#include <map>
#include <utility>

#include "core/columns/columns.h"
#include "platform/value/text.h"

namespace qv::schema {
namespace {

using Titles = std::map<std::string, std::string>;

// Outer keys are table aliases in lower case, inner keys field names in upper case. columnTitle
// folds its arguments to these cases before searching, so an entry added in any other case would
// never be found.
const std::map<std::string, Titles>& all() {
  // Built once, on the first call, and kept until the program ends, so the reference handed out
  // stays valid between calls.
  static const std::map<std::string, Titles> titles = {
      {"file",
       {{"ALIAS", "Alias"},
        {"NAME", "Fisier"},
        {"PATH", "Director"},
        {"USER", "Titlu"},
        {"USER_SG", "Titlu la singular"},
        {"OPEN", "Aplicatii"}}},
      {"comp",
       {{"SH_NAME", "Nume scurt"},
        {"DENUMIRE", "Denumire"},
        {"COD_FISCAL", "Cod fiscal"},
        {"NR_REG_COM", "Nr.Reg.Com."},
        {"LOCALITATE", "Localitate"},
        {"JUDET", "Judet"},
        {"STRADA", "Strada"},
        {"COD_POSTAL", "Cod postal"},
        {"BANCA", "Banca"},
        {"CONT_BANCA", "Cont bancar"}}},
      {"apl",
       {{"CODE", "Cod"},
        {"NAME", "Denumire"},
        {"COLOR", "Culori"},
        {"EXE_FILE", "Program"},
        {"V", "Versiune BD"}}},
      {"stat",
       {{"DATA", "Luna"},
        {"ARHDATA", "Arhiva"},
        {"STARE", "Stare"},
        {"CONFIG", "Configurare"},
        {"DESCR", "Parametri"}}},
      {"hlog",
       {{"SA00", "Nr.secv."},
        {"SA01", "Apl"},
        {"SA021", "Versiune"},
        {"SA022", "Luna"},
        {"SA03", "Data"},
        {"SA04", "Ora"},
        {"SB01", "St"},
        {"SB02", "Utilizator"},
        {"SB03", "Calculator"},
        {"SC01", "Alias"},
        {"SC011", "Fisier"},
        {"SC02", "Cheie"},
        {"SC03", "Fereastra"},
        {"SC04", "Act"},
        {"SD01", "Op"},
        {"SD02", "<>"},
        {"SD03", "Text"}}},
      {"lst",
       {{"APPL_CODE", "Apl"},
        {"LISTCODE", "Cod lista"},
        {"LISTNAME", "Denumire"},
        {"LDATE", "Data"},
        {"LTIME", "Ora"},
        {"PG_WIDTH", "Latime"},
        {"PG_LEN", "Lungime"},
        {"PG_NB", "Pagini"},
        {"LPRT", "Imprimanta"},
        {"LPAP", "Hirtie"}}},
  };
  return titles;
}

}  // namespace

// Gives an empty string when the alias or the field has no title, so a caller can tell a missing
// title from a real one. Case and padding do not matter: "HLOG" with "sa00 " is looked up as
// "hlog" and "SA00" and gives "Nr.secv.".
std::string columnTitle(std::string_view alias, std::string_view field) {
  std::string f = upperAscii(trimBlanks(std::string(field)));
  // Tested before the alias is looked up, so this column gets the same title in every table, even
  // one with no entry above; a title listed for it there would have no effect.
  if (f == col::NB_UPD) return "Act";
  const auto& t = all();
  auto table = t.find(lowerAscii(trimBlanks(std::string(alias))));
  if (table == t.end()) return "";
  auto it = table->second.find(f);
  // A known table may still lack the field: "apl" with "PW1" ends here with an empty string.
  return it == table->second.end() ? "" : it->second;
}

}  // namespace qv::schema
