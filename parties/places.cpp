// Localities, counties and countries.
//
// Layer: parties. See places.h.
#include "parties/places.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/lookup.h"
#include "entity/register_entity.h"
#include "parties/alias_use.h"
#include "parties/firms.h"
#include "parties/party_forms.h"
#include "parties/texts.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/form/suppfields.h"

namespace qv::parties {
namespace {

using entity::BrowseColumn;
using entity::FormField;
using entity::FormMode;

// Compares the code exactly as held, without trimming. It opens the county field and closes the
// hour offset, so for a given country just one of the two can be edited.
bool romanian(Runtime& rt) {
  return rt.getVar("LOC_TARA").str() == kRomania;
}

// The cast drops any fraction, so only whole hours shift the clock.
std::string nowAt(Runtime& rt, double offset) {
  return oraCur(static_cast<int>(offset), localMinuteOfDay(runEnv(rt).nowSeconds()));
}

// "Judet" takes "existent", the other nouns "existenta": "Judet existent in Localitati", "Tara
// existenta in Localitati".
std::string guardText(const char* who, const char* where) {
  return std::string(who) + " existent" + (std::string(who) == "Judet" ? "" : "a") + " in " +
         where + text::kAbandoned;
}

// The offset field: -24 < value < 24.
std::string offsetCheck(Runtime& rt, const Value& v, const char* oracurVar) {
  // The limits themselves are refused: 23 passes, 24 does not. A refused value leaves the
  // displayed hour as it was.
  if (v.num() <= -24 || v.num() >= 24) return text::kBadOffset;
  rt.setVar(oracurVar, Value::chr(nowAt(rt, v.num())));
  return "";
}

// ---- Localities ------------------------------------------------------------------

constexpr int kLocalityFormRows = 20;

// The observations' editor under the "Observatii:" line, at the form's
// right; a form grown for supplementary fields takes it up by as many rows,
// at most 4.
MemoBox localityMemo(ui::Toolkit&, const ui::Window& form) {
  // Worked through for a form on rows 2 to 24 with its right edge at 76: 23 rows are 3 more than
  // 20, so the box starts at 2 + 11 - 3 = 10 and ends at 17, and it spans columns 22 to 75. A form
  // of 20 rows or fewer is not shifted.
  const int grown = std::max(0, form.bottom - form.top + 1 - kLocalityFormRows);
  MemoBox b;
  b.top = form.top + 11 - std::min(grown, 4);
  b.bottom = b.top + 7;
  b.right = form.right - 1;
  b.left = b.right - 53;
  return b;
}

std::vector<FormField> localityFields() {
  std::vector<FormField> v;
  v.push_back(
      keyField("Denumire:", col::DENUM, "!XXXXXXXXXXXXXXXXXXX", "loc", 20, text::kLocalityExists));
  FormField tara = fieldOf("Tara:", col::TARA, "@!", editable);
  // The offset and the hour are rewritten by onChange below, and the county opens or closes with
  // the country, so all three must be shown anew.
  tara.refreshes = {"DECORA", "ORACUR", "JUD"};
  tara.note = entity::nameNote("TARI_DENUM");
  tara.valid = [](Runtime& rt, const Value& v) -> std::string {
    // DECORA is asked for only because findRow wants a second field; the test uses nothing but
    // `found`. A blank country is refused before any lookup.
    if (trimBlanks(v.str()).empty() || !findRow(rt, "tari", col::COD, col::DECORA, v.str()).found)
      return text::kNoCountry;
    return "";
  };
  // A country the user changes brings its hour offset (0 when it has none).
  tara.onChange = [](Runtime& rt, const Value& v) {
    // Here the "name" findRow brings back is the country's DECORA, so c.name is a number of hours
    // and not a text.
    entity::Found c = findRow(rt, "tari", col::COD, col::DECORA, v.str());
    const double offset = c.found ? c.name.num() : 0;
    rt.setVar("LOC_DECORA", Value::num(offset, 3, 0));
    rt.setVar("LOC_ORACUR", Value::chr(nowAt(rt, offset)));
  };
  v.push_back(tara);
  FormField jud = fieldOf("Judetul:", col::JUD, "@!", editable);
  jud.when = romanian;
  jud.note = entity::nameNote("JUD_DENUM");
  v.push_back(jud);
  v.push_back(fieldOf("Cod postal:", col::CODPOSTAL, "", editable));
  v.push_back(fieldOf("Prefix:", col::PREFIX, "", editable));
  FormField decora = fieldOf("Decalaj orar:", col::DECORA, "999", editable);
  decora.when = [](Runtime& rt) { return !romanian(rt); };
  decora.refreshes = {"ORACUR"};
  decora.valid = [](Runtime& rt, const Value& v) { return offsetCheck(rt, v, "LOC_ORACUR"); };
  v.push_back(decora);
  // Locked because it is derived: onChange, offsetCheck and placeTime write it, each from the
  // offset.
  v.push_back(fieldOf("Ora curenta:", "ORACUR", "", locked));
  v.push_back(obsQuestion("LOC", localityMemo));
  return v;
}

// The captions for adding and deleting are not set, so they keep the defaults of MenuCaptions.
entity::MenuCaptions placeMenu(const char* lists) {
  entity::MenuCaptions m;
  m.view = "Vizualizare";
  m.edit = "Modificare";
  m.lists = lists;
  m.back = "Esc-revenire";
  return m;
}

// Reads <prefix>_DECORA, so that variable must hold its value before the call. The hour is not
// refreshed by itself afterwards; it shows the moment the row was read or started.
void placeTime(Runtime& rt, const char* prefix) {
  std::string p = prefix;
  rt.setVar(p + "_ORACUR", Value::chr(nowAt(rt, rt.getVar(p + "_DECORA").num())));
  rt.setVar(p + "_OBSL", Value::chr("N"));
}

}  // namespace

std::string oraCur(int offset, int minuteOfDay) {
  // The remainder of a negative number is negative in C++, hence the second step. At 1:30 (minute
  // 90) with offset -3: 1 - 3 = -2, plus 24 is 22, giving "22:30". A one-digit hour is padded with
  // a blank, as in " 9:05".
  int hour = ((minuteOfDay / 60 + offset) % 24 + 24) % 24;
  int minute = minuteOfDay % 60;
  char b[8];
  std::snprintf(b, sizeof b, "%2d:%02d", hour, minute);
  return b;
}

// Uses the machine's own time zone, and localtime_r fills a local buffer, not the shared one of
// localtime. A time that cannot be converted counts as midnight.
int localMinuteOfDay(std::int64_t epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_hour * 60 + tm.tm_min;
}

// A locality is keyed by its name, DENUM, so other tables refer to it by that text. This is why
// its guards compare names where those of counties and countries compare codes.
entity::EntityRef localitiesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "loc";
  d->title = "Localitati";
  d->formTitle = col::LOCALITATE;
  d->formWidth = 73;
  d->formHeight = kLocalityFormRows;
  d->supplementaryState = entity::editable;
  d->supplementaryEditable = partCsupl;
  d->noun = "localitate";
  d->keyField = col::DENUM;
  d->opens = {"jud", "tari"};
  d->opensIfCatalogued = {"dict"};
  d->fields = localityFields();
  entity::RelatedRow county =
      relatedOf("jud", col::JUD, col::COD, col::DENUM, "JUD_DENUM", "JUD_NB_UPD", text::kNoCounty);
  entity::RelatedRow country = relatedOf("tari", col::TARA, col::COD, col::DENUM, "TARI_DENUM",
                                         "TARI_NB_UPD", text::kNoCountry);
  // The country takes part as a related row only when it is a foreign one; the test is made at
  // each call from LOC_TARA.
  country.when = [](Runtime& rt) { return !romanian(rt); };
  d->related = {county, country};
  // Persons are searched by order 4, the same order their own browse uses for the locality column.
  // A county blocks the deletion through its seat, RES.
  d->guards = {guardOn("firm", 3, col::LOCALITATE, "LOC_DENUM", text::kInFirms,
                       guardText("Localitate", "Firme")),
               guardOn("jud", 0, col::RES, "LOC_DENUM", text::kInCounties,
                       guardText("Localitate", "Judete")),
               guardOn("per", 4, col::LOCALITATE, "LOC_DENUM", text::kInPersons,
                       guardText("Localitate", "Persoane")),
               guardOn("tel", 2, col::LOCALITATE, "LOC_DENUM", text::kInAddresses,
                       guardText("Localitate", "Adrese/telefoane"))};
  d->columns = {columnOf("     Localitate     ", col::DENUM, 1, "", false, "!XXXXXXXXXXXXXXXXXXX"),
                columnOf("Tara", col::TARA, 2, "HLP_TARI", false, ""),
                columnOf("Judet", col::JUD, 0, "HLP_JUD", false, ""),
                columnOf("Prefix", col::PREFIX, 0, "", false, ""),
                columnOf("Cod postal", col::CODPOSTAL, 0, "", false, "")};
  // Positions in d->columns: name, country and county. Reordering the columns above changes what
  // the pick list and the views show.
  d->pickColumns = {0, 1, 2};
  d->pickF10 = "F10        - Meniu ";
  d->pickRecordKeys = "MA";
  // The views exist only over a table with supplementary fields: the
  // names, or the supplementary fields beside the name.
  d->layouts = {{"Denumire            ", {0, 1, 2, 3, 4}}, {"Campuri suplimentare", {0}, true}};
  d->layoutsWhen = [](Runtime&, table::Table& t) { return ui::hasSupplementaryFields(t); };
  d->markLayouts = true;
  d->lists = {{"Simpla  ", "LOC", "Localitati", {}, "LOC_PRINT"},
              {"Completa", "", "", {}, "LOC_PRINTC"}};
  d->menu = placeMenu("Lista selectiva");
  d->afterRead = [](Runtime& rt) { placeTime(rt, "LOC"); };
  // The order matters: the country is set first, its name is fetched next, and the offset is
  // zeroed before placeTime computes the hour from it.
  d->afterInit = [country](Runtime& rt) {
    rt.setVar("LOC_TARA", Value::chr(kRomania));
    (void)entity::captureRelated(rt, country, kRomania);  // its name beside it
    rt.setVar("LOC_DECORA", Value::num(0, 3, 0));
    placeTime(rt, "LOC");
  };
  return d;
}

entity::EntityRef countiesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "jud";
  d->title = "Judete";
  d->formTitle = col::JUDET;
  d->noun = "judet";
  d->opens = {"loc", "tari"};
  d->fields = {keyField("Cod judet:", col::COD, "@!", "jud", 2, text::kCountyExists),
               fieldOf("Denumire:", col::DENUM, "", requiredInAdd),
               fieldOf("Resedinta:", col::RES, "!XXXXXXXXXXXXXXXXXXX", editable)};
  entity::RelatedRow seat = relatedOf("loc", col::RES, col::DENUM, col::DENUM, "LOC_DENUM",
                                      "LOC_NB_UPD", text::kNoLocality);
  // Leaves the seat in the same shape as a person's locality row: TARA as the name field and no
  // variable to receive it, so LOC_DENUM is not the target here.
  seat.nameField = col::TARA;
  seat.nameVar = "";
  d->related = {seat};
  // Any locality that names the county holds it back from deletion.
  d->guards = {guardOn("loc", 0, col::JUD, "JUD_COD", text::kInLocalities,
                       guardText("Judet", "Localitati"))};
  d->columns = {columnOf("Cod", col::COD, 1, "", false, "@!"),
                columnOf("     Judet     ", col::DENUM, 0, "", true, ""),
                columnOf("     Resedinta      ", col::RES, 0, "HLP_LOC", false, "")};
  d->lists = {{"Listare selectiva", "JUD", "Judete", {}, "", 0, " TOTAL:", 4}};
  d->pickRecordKeys = "";
  d->menu = placeMenu("Listare selectiva");
  return d;
}

entity::EntityRef countriesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tari";
  d->title = "Tari";
  d->formTitle = col::TARA;
  d->fields = {keyField("Cod:", col::COD, "@!", "tari", 3, text::kCountryExists),
               fieldOf("Denumire:", col::DENUM, "!XXXXXXXXXXXXXXXXXXX", requiredInAdd),
               fieldOf("Prefix:", col::PREFIX, "", editable),
               fieldOf("Decalaj orar:", col::DECORA, "999", editable),
               fieldOf("Ora curenta:", "ORACUR", "", locked),
               obsQuestion("TARI")};
  // Index 3 is the offset field in the list above; a field inserted before it would shift these
  // two settings onto the wrong one.
  d->fields[3].refreshes = {"ORACUR"};
  d->fields[3].valid = [](Runtime& rt, const Value& v) {
    return offsetCheck(rt, v, "TARI_ORACUR");
  };
  // Searches loc by order 2, the order its browse uses for the country column.
  d->guards = {guardOn("loc", 2, col::TARA, "TARI_COD", text::kInLocalities,
                       guardText("Tara", "Localitati"))};
  d->columns = {columnOf(" Cod ", col::COD, 1, "", false, ""),
                columnOf("        Tara        ", col::DENUM, 0, "", true, ""),
                columnOf(" Prefix ", col::PREFIX, 0, "", false, ""),
                columnOf("Decalaj orar", col::DECORA, 0, "", false, "999")};
  // The simple list heads its columns as its own and leaves an offset of 0
  // blank (columns the browse leaves out).
  entity::BrowseColumn offset = columnOf("Decalaj orar", col::DECORA);
  // The number is right-aligned in three places, so -3 prints as " -3", while 0 prints as three
  // blanks.
  offset.data = [](Runtime&, table::Table& t) {
    const double v = t.get(t.fieldPos(col::DECORA)).num();
    char b[8];
    std::snprintf(b, sizeof b, "%3d", static_cast<int>(v));
    return Value::chr(v == 0 ? std::string("   ") : std::string(b));
  };
  // These four become positions 4 to 7, which the simple list below picks by number. They must
  // stay after the browse's own four columns.
  d->columns.push_back(columnOf("Cod ", col::COD));
  d->columns.push_back(columnOf("        Tara        ", col::DENUM));
  d->columns.push_back(columnOf("Prefix", col::PREFIX));
  d->columns.push_back(offset);
  // The single unnamed view keeps the browse to the first four columns and so hides the list's
  // copies.
  d->layouts = {{"", {0, 1, 2, 3}}};
  d->pickF10 = "F10        - Meniu ";
  d->pickRecordKeys = "A";
  d->lists = {{"Simpla  ", "TARI", "Tari", {4, 5, 6, 7}, "", 0, " TOTAL:", 4},
              {"Completa", "", "", {}, "TARI_PRINTC"}};
  d->menu = placeMenu("Lista selectiva");
  d->afterRead = [](Runtime& rt) { placeTime(rt, "TARI"); };
  d->afterInit = [](Runtime& rt) { placeTime(rt, "TARI"); };
  return d;
}

// Only the localities' definition is kept in a variable, because VF_LOC goes on using it for its
// lookups; the other two are handed straight to the registration.
void registerPlaces(Registry& reg) {
  entity::EntityRef loc = localitiesEntity();
  entity::registerEntity(reg, loc);
  entity::registerEntity(reg, countiesEntity());
  entity::registerEntity(reg, countriesEntity());
  // VF_LOC(name, @"" , @counter, @record): the record for related-row locks.
  reg.addCallable("VF_LOC", [loc](Runtime& rt, Args& a) {
    // An argument that is not text ends the call with false and leaves the three reference
    // arguments untouched.
    if (!a[0].isText()) return Value::logical(false);
    entity::Found f = entity::lookupKey(rt, *loc, a[0].str());
    // The results go back through the caller's own variables: an empty text, the update counter
    // and the record number, which is 0 when the name is not found.
    a.setRef(1, Value::chr(""));
    a.setRef(2, Value::num(f.counter, 3, 0));
    a.setRef(3, Value::num(f.found ? f.record : 0));
    return Value::logical(f.found);
  });
  // The offset is not held to the forms' limits here; oraCur folds it into one day, so 25 has the
  // same effect as 1.
  reg.addCallable("ORACUR", [](Runtime& rt, Args& a) { return Value::chr(nowAt(rt, a[0].num())); });
}

}  // namespace qv::parties
