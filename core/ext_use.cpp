// Tables of another database (see ext_use.h).
#include "core/ext_use.h"

#include "core/catalogue.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/tables.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Opens tables of a second database by looking each requested alias up in catalogue files. open()
// reads the foreign catalogue and, where there is one, a local catalogue; for each alias recorded
// beforehand by setAfis() it prefers the local row, opens the table with its indexes in a free
// area and notes that area for areaOf() and close(). Aliases are compared by their first four
// characters, trimmed and in lower case, so "Clienti" and "CLIE" are one key.
std::string key4(std::string s) {
  return lowerTrimmed(s).substr(0, 4);
}

const CatalogueRow* findRow(const std::vector<CatalogueRow>& rows, const std::string& alias) {
  for (const auto& r : rows)
    if (key4(r.alias) == alias) return &r;
  return nullptr;
}

// An absolute path stands alone; another is appended directly to base, which must therefore
// already end in a separator.
std::string rowDir(const std::string& base, const std::string& path) {
  std::string p = h_OsPath(path, true);
  std::string dir = (!p.empty() && p[0] == '/') ? p : base + p;
  return dir.empty() ? dir : h_AddSl(dir);
}

// Reads the counting rows of a catalogue file opened in a free area.
bool readRows(CoreState& s, const std::string& file, const std::string& applCode,
              std::vector<CatalogueRow>* rows) {
  int area = s.areas.firstFree(s.adHocBase());
  // The selection moves here and is not put back; open() settles the final one.
  s.areas.select(area);
  if (!s.areas.use(file, "", table::OpenMode{false, true}).ok()) return false;
  *rows = readCatalogueRows(*s.areas.table(), applCode);
  (void)s.areas.close(area);
  return true;
}

}  // namespace

ExtUse::ExtUse(std::string dbPath, std::string applCode, std::string mode,
               std::optional<double> wait)
    : dbPath_(std::move(dbPath)),
      applCode_(std::move(applCode)),
      mode_(std::move(mode)),
      wait_(wait) {}

// The first entry for a key wins, also across calls. An empty second name falls back to the
// shortened key: {"Clienti", ""} opens as "clie".
void ExtUse::setAfis(const std::vector<std::pair<std::string, std::string>>& tables) {
  for (const auto& [internal, as] : tables) {
    std::string k = key4(internal);
    bool known = false;
    for (const auto& t : tables_) known = known || t.first == k;
    if (!known) tables_.emplace_back(k, as.empty() ? k : as);
  }
}

int ExtUse::areaOf(const std::string& alias) const {
  for (const auto& [a, area] : opened_)
    if (a == alias) return area;
  return 0;
}

bool ExtUse::open(Runtime& rt) {
  CoreState& s = coreState(rt);
  int previous = s.areas.current();
  error_.clear();
  if (key4(applCode_).empty()) {
    error_ = "h_ExtUse() -cod aplicatie nedefinit!";
    return false;
  }
  std::string base = h_AddSl(h_OsPath(dbPath_, true));
  std::string catalogue = base + "FILES.DBF";
  if (!h_FileEx(s.areas.env(), catalogue)) {
    error_ = "Catalogul fisierelor (extern) nu exista!";
    return false;
  }
  std::vector<CatalogueRow> foreign, local;
  if (!readRows(s, catalogue, applCode_, &foreign)) {
    error_ = "Eroare deschidere Catalogul fisierelor (extern)";
    s.areas.select(previous);
    return false;
  }
  std::string localDir = localDir_;
  if (localDir.empty()) {
    std::string env = envValue("H_FIL0");
    if (env != "NUL" && env != "nul") localDir = env;
  }
  if (localDir.empty())
    if (const CatalogueRow* r = findRow(foreign, "fil0")) localDir = rowDir(base, r->path);
  // The local catalogue is optional: without a directory, a FILES.DBF in it or a successful read,
  // local stays empty and the lookups below fall through to the foreign rows.
  if (!localDir.empty()) {
    localDir = h_AddSl(localDir);
    if (h_FileEx(s.areas.env(), localDir + "FILES.DBF"))
      readRows(s, localDir + "FILES.DBF", applCode_, &local);
  }
  for (const auto& [internal, as] : tables_) {
    // The directory base must change together with the row, as relative paths count from the
    // catalogue that holds them.
    const CatalogueRow* row = findRow(local, internal);
    std::string dirBase = localDir;
    if (!row) {
      row = findRow(foreign, internal);
      dirBase = base;
    }
    if (!row) {
      error_ = "Fisierul extern nu este definit: " + internal;
      break;
    }
    std::string dir = rowDir(dirBase, row->path);
    std::string file = dir + row->name;
    std::string dbf = table::tableFileName(s.areas.settings(), file, ".DBF");
    if (!h_FileEx(s.areas.env(), dbf)) {
      error_ = "Nu exista fisierul: " + dbf + " !";
      break;
    }
    int area = s.areas.firstFree(s.adHocBase());
    s.areas.select(area);
    bool ok = h_NetUse(rt, file, mode_, wait_, row->user, as);
    // Index names end at the first empty one: "a", "", "c" opens only "a".
    for (std::size_t i = 0; ok && i < 8 && !row->indf[i].empty(); ++i)
      ok = s.areas.openIndex(dir + row->indf[i]).ok();
    // This area is not in opened_ yet, so close() below would miss it.
    if (!ok) {
      (void)s.areas.close(area);
      error_ = "Deschidere fisier nereusita: " + as + "/" + file + " !";
      break;
    }
    if (s.areas.table()->orderCount() > 0) (void)s.areas.table()->setOrder(1);
    (void)s.areas.table()->goTop();
    opened_.emplace_back(as, area);
  }
  // A non-empty error_ marks a broken loop; the tables already opened are rolled back.
  if (!error_.empty()) {
    close(rt);
    s.areas.select(previous);
    return false;
  }
  // Success leaves the first requested table selected.
  s.areas.select(opened_.empty() ? previous : opened_.front().second);
  return true;
}

void ExtUse::close(Runtime& rt) {
  CoreState& s = coreState(rt);
  for (const auto& [alias, area] : opened_) (void)s.areas.close(area);
  opened_.clear();
}

}  // namespace qv
