// The item catalogue's packages (see items_package.h).
#include "reference/items_package.h"

#include <cstdlib>
#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"
#include "reference/items.h"
#include "scripts/packages/field_values.h"
#include "scripts/packages/package_record.h"

namespace qv::reference {

namespace {

// Takes items from a package into nomm row by row, and writes the catalogue out to a package.
// nommImport hands importRow to the package framework. For a row, importRow fills the item buffer
// through ItemRow, which moves values from the package record into the buffer variables and keeps
// the first refusal. Only a row without a refusal is appended, filled from the buffer and flushed.
// An empty text returned by importRow means the row was stored; any other text is the reason it
// was not.
const std::vector<std::string> kLookUps = {"grm", "um", "acc", "icm", "vama", "csch"};

// One row of the package being taken into the item buffer; the first
// refusal is kept.
class ItemRow {
 public:
  ItemRow(Runtime& rt, table::Table& t, const entity::EntityDef& def) : rt_(rt), t_(t), def_(def) {}

  // The package field's value checked against the item field; nullopt after
  // a refusal.
  std::optional<Value> take(const char* pacField, const char* field) {
    // After a refusal nothing more is read or stored, so importRow can take one field after
    // another without testing in between.
    if (!refusal.empty()) return std::nullopt;
    // Positions count from 1, the field vector from 0. The field must exist in the table, as
    // position 0 stands for a missing one.
    int pos = t_.fieldPos(field);
    const Value given = packages::readField(rt_, pacField);
    std::optional<Value> v =
        packages::checkedValue(t_.fields()[static_cast<std::size_t>(pos - 1)], given);
    if (!v) {
      refuse(packages::badValueMessage(pacField, given));
      return std::nullopt;
    }
    rt_.setVar(def_.var(field), *v);
    return v;
  }
  // The same for a code: a text, upper case, blank-padded to the field.
  std::optional<std::string> code(const char* pacField, const char* field) {
    Value raw = packages::readField(rt_, pacField);
    if (!refusal.empty()) return std::nullopt;
    if (!raw.isNil() && !raw.isText()) {
      refuse(packages::badValueMessage(pacField, raw));
      return std::nullopt;
    }
    // take reads the package field itself, so the normalised text is put there for the call. The
    // given value goes back before the result is tested, which leaves the package record as it
    // came even on a refusal.
    packages::writeField(rt_, pacField, Value::chr(upperTrimmed(raw.str())));
    std::optional<Value> v = take(pacField, field);
    packages::writeField(rt_, pacField, raw);
    if (!v) return std::nullopt;
    // In a field 6 wide, "alim" is stored as "ALIM" and two blanks, the padded form the exact
    // look-ups need.
    std::string padded = padRight(upperTrimmed(v->str()), static_cast<std::size_t>(width(field)));
    rt_.setVar(def_.var(field), Value::chr(padded));
    return padded;
  }
  void refuse(const std::string& text) {
    if (refusal.empty()) refusal = text;
  }
  int width(const char* field) const {
    return t_.fields()[static_cast<std::size_t>(t_.fieldPos(field) - 1)].width;
  }

  std::string refusal;

 private:
  Runtime& rt_;
  table::Table& t_;
  const entity::EntityDef& def_;
};

// Whether a live row of the alias has exactly this key (padded to its width).
bool exists(Runtime& rt, const char* alias, const std::string& key, table::Table** row = nullptr) {
  bool found = false;
  rundata::lookUp(rt, alias, key, [&](table::Table& t) {
    found = true;
    if (row) *row = &t;
  });
  return found;
}

std::string importRow(Runtime& rt) {
  table::Table* t = rundata::area(rt, "nomm");
  if (!t) return "Fisierul nomm nu este deschis !";
  const entity::EntityRef ref = itemsEntity();
  const entity::EntityDef& def = *ref;
  Runtime::Frame frame(rt, "NOMM_IMPORT");
  entity::declareBuffer(rt, def);
  // Defaults come first: run later, this would overwrite the values taken from the package.
  entity::initBuffer(rt, def);
  ItemRow row(rt, *t, def);

  std::optional<std::string> code = row.code(col::COD, col::COD);
  if (code && trimBlanks(*code).empty()) row.refuse("Cod vid !");
  if (code && row.refusal.empty() && exists(rt, "nomm", *code))
    row.refuse("Articol existent: " + trimBlanks(*code));
  row.take(col::DENUM, col::DENUM);
  // A blank group passes without a look-up, while a blank unit, next, still has to be found in um.
  if (std::optional<std::string> g = row.code(col::GRUPA, col::GRUPA))
    if (!trimBlanks(*g).empty() && !exists(rt, "grm", padRight(*g, 6)))
      row.refuse("Grupa inexistenta: " + trimBlanks(*g));
  if (std::optional<std::string> u = row.code(col::UM, col::UM))
    if (!exists(rt, "um", *u)) row.refuse("Unitate de masura inexistenta: " + trimBlanks(*u));
  row.take(col::PUVIN, col::PVIN);
  if (std::optional<std::string> tva = row.code(col::TVAPOZ, col::TVAPOZ)) {
    bool found = false;
    // A blank type leaves found false and is refused, unlike a blank excise position, which passes
    // with rate 0.
    double rate = trimBlanks(*tva).empty() ? 0 : currentVatRate(rt, *tva, &found);
    if (!found)
      row.refuse("Pozitia TVA inexistenta: " + trimBlanks(*tva));
    else
      rt.setVar(def.var(col::TVA), Value::num(rate, 3, 0));
  }
  if (std::optional<std::string> acz = row.code(col::ACZPOZ, col::ACZPOZ)) {
    double rate = 0;
    if (!trimBlanks(*acz).empty()) {
      bool found = rundata::lookUp(rt, "acc", *acz, [&](table::Table& a) {
        rate = std::atof(rundata::text(a, col::ACC).c_str());
      });
      if (!found) row.refuse("Pozitie acciz inexistenta: " + trimBlanks(*acz));
    }
    rt.setVar(def.var(col::ACZ), Value::num(rate, 3, 0));
  }
  row.code(col::VAMAPOZ, col::VAMAPOZ);
  row.take(col::VAMA, col::VAMA);
  rt.setVar(def.var(col::PVINA), Value::num(0, 12, 2));
  // Until here only variables have changed, so a refused row leaves nomm untouched. Past this
  // point code has a value, since an absent one comes with a refusal.
  if (!row.refusal.empty()) return row.refusal;

  const std::string document = "articolul " + trimBlanks(code.value_or(""));
  // The row is appended before writeBuffer, which fills the new current row; the flush comes last.
  if (Status st = runJournal(rt).appendRecord(*t, "nomm"); !st.ok())
    return appendRefusedText(st, "nomm", document);
  if (!entity::writeBuffer(rt, def)) return "Eroare la scriere in nomm !";
  if (Status st = t->flush(); !st.ok())
    return diskFullOr(st, "Eroare la scriere in nomm !", document);
  return "";
}

}  // namespace

// These are the names in the package: PUVIN is listed, though importRow stores it in the item
// field PVIN.
const std::vector<std::string>& itemFields() {
  static const std::vector<std::string> f = {col::COD,    col::DENUM,   col::GRUPA,
                                             col::UM,     col::PUVIN,   col::TVAPOZ,
                                             col::ACZPOZ, col::VAMAPOZ, col::VAMA};
  return f;
}

packages::ImportOutcome nommImport(Runtime& rt, const std::string& command) {
  packages::Importer imp;
  imp.code = command;
  imp.fields = itemFields();
  // nomm is the table importRow writes, so it is asked for locked; the look-up tables are only
  // read.
  imp.locked = {"nomm"};
  imp.shared = kLookUps;
  imp.rowIsDocument = true;
  imp.row = importRow;
  return packages::runImport(rt, imp);
}

packages::ExportOutcome nommExport(Runtime& rt, const std::string& command) {
  std::vector<std::string> aliases = {"nomm"};
  aliases.insert(aliases.end(), kLookUps.begin(), kLookUps.end());
  std::vector<std::string> opened;
  auto& areas = coreState(rt).areas;
  int keep = areas.current();
  packages::ExportOutcome out;
  // opened gathers what this call opened, and closeTables receives it on failure too. nomm is
  // selected before pacExport, which is given no table, and the caller's area comes back at the
  // end.
  if (rundata::openTables(rt, aliases, &opened)) {
    areas.select(areas.areaOf("nomm"));
    out = packages::pacExport(rt, command);
  }
  rundata::closeTables(rt, opened);
  areas.select(keep);
  return out;
}

}  // namespace qv::reference
