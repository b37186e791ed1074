// The VAT rate types over the entity template.
//
// Layer: reference. See vat_types.h.
#include "reference/vat/vat_types.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "platform/formula/registry.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"
#include "reference/vat/vat_rates.h"

namespace qv::reference {
namespace {

using entity::FormMode;

// Indexes into the vector that columns() returns. The layouts, the pick list and the printed list
// pick their columns by these numbers, so both orders must change together.
enum Col {
  kFrom,
  kLevel,
  kCurrent,
  kType,
  kName,
  kNameShort,
  kRate,
  kPrev,
  kNext,
  kPickFrom,
  kListFrom,
  kListRate,
  kListName,
  kListPrev,
  kListNext,
  kOnlyCurrent  // the last: the chapters' pick list puts it first
};

std::string yesNo(bool b) {
  return b ? "DA" : "NU";
}

// Eight characters, "yyyymmdd", the form the date takes in the key of order 1. toDtos gets a bare
// 8-byte buffer, hence the explicit length.
std::string dtos(Date d) {
  char b[8];
  d.toDtos(b);
  return std::string(b, 8);
}

std::vector<entity::BrowseColumn> columns() {
  // Dates read "aaaa.ll.zz"; F1 the calendar.
  entity::BrowseColumn from = columnOf(" De la... ", "", 2, "H_CALENDAR");
  from.data = [](Runtime&, table::Table& t) {
    return Value::chr(h_Dtoc(t.get(t.fieldPos(col::DATA)).date(), "aaaa.ll.zz"));
  };
  // The copies share the date callback of the first column and change just the heading.
  entity::BrowseColumn pickFrom = from;
  pickFrom.heading = "Data modif";
  entity::BrowseColumn listFrom = from;
  listFrom.heading = " De la ... ";
  // The list's rate: "999 %", blank on a chapter; a blank after it keeps it
  // apart from the previous type.
  entity::BrowseColumn listRate = columnOf("Cota  ", "");
  // Both branches give five characters, as in " 19 %", so chapters and types line up in print.
  listRate.data = [](Runtime&, table::Table& t) {
    if (t.get(t.fieldPos(col::NIVEL)).str() == "C") return Value::chr("     ");
    char b[16];
    std::snprintf(b, sizeof b, "%3d %%", static_cast<int>(t.get(t.fieldPos(col::ICM)).num()));
    return Value::chr(b);
  };
  entity::BrowseColumn level = columnOf("N", col::NIVEL, 0, "ICM_FNIVEL");
  entity::BrowseColumn current = columnOf("Crt", "", 0, "ICM_CRT");
  current.data = [](Runtime&, table::Table& t) {
    return Value::chr(yesNo(t.get(t.fieldPos(col::CRT)).logical()));
  };
  // The name takes what the other columns of a layout leave, at most 60.
  entity::BrowseColumn name = columnOf(std::string(60, ' '), col::DENUM);
  // "Denumire" overwrites eight of the sixty blanks, so the heading stays 60 wide.
  name.heading.replace(0, 8, "Denumire");
  name.substring = true;
  // The list prints the whole name (60), so the columns after it keep
  // their places.
  entity::BrowseColumn listName = name;
  entity::BrowseColumn shortName = name;
  shortName.heading.resize(35);
  // Shows the same text as the column it copies. The filter must stay equal to what yesNo gives
  // for a set flag, or the layout of current rates would match no row.
  entity::BrowseColumn onlyCurrent = current;
  onlyCurrent.flags = "N";
  onlyCurrent.filter = "DA";
  return {from,
          level,
          current,
          columnOf("TipTVA", col::ICMPOZ, 1, "", false, "@!"),
          name,
          shortName,
          columnOf(" % ", col::ICM, 0, "", false, "999"),
          columnOf("TipPrc", col::POZPRC),
          columnOf("TipUrm", col::POZURM),
          pickFrom,
          listFrom,
          listRate,
          listName,
          columnOf("TipTVA /  prec.", col::POZPRC),
          columnOf("TipTVA /  urm. ", col::POZURM),
          onlyCurrent};
}

// ---- The buffer ---------------------------------------------------------------------

std::string bufferType(Runtime& rt) {
  // The type as typed so far, brought to the six characters that the keys of icm use.
  std::string t = rt.getVar("ICM_ICMPOZ").str();
  t.resize(6, ' ');
  return t;
}

// ---- The form ---------------------------------------------------------------------

bool levelBlank(Runtime& rt) {
  return trimBlanks(rt.getVar("ICM_NIVEL").str()).empty();
}

}  // namespace

// ICM_VNIVEL: "C" a chapter (no rate, no links), blank a type items use.
std::string checkVatLevel(Runtime& rt, const Value& v) {
  // Works on the form's buffer and on the state of three fields together: a blank level opens the
  // rate and both links, "C" empties and locks them.
  std::string level = v.str();
  if (trimBlanks(level).empty()) {
    rt.setVar("ICM_NIVEL", Value::chr(" "));
    // Only the states change here. A rate cleared by an earlier "C" stays 0 until it is typed
    // again.
    for (const char* f : {"ICM_ICM", "ICM_POZPRC", "ICM_POZURM"})
      setFieldState(rt, f, entity::kEditable);
    return "";
  }
  // Refused before anything is set, so a wrong level leaves the rate and links in the buffer as
  // they were.
  if (level != "C") return text::kBadLevel;
  rt.setVar("ICM_NIVEL", Value::chr("C"));
  rt.setVar("ICM_ICM", Value::num(0, 3, 0));
  rt.setVar("ICM_POZPRC", Value::chr("      "));
  rt.setVar("ICM_POZURM", Value::chr("      "));
  for (const char* f : {"ICM_ICM", "ICM_POZPRC", "ICM_POZURM"})
    setFieldState(rt, f, entity::kLocked);
  return "";
}

// The reference is to the object held by the runtime. What a caller sets through it is what
// positionAtDate, the chapter keys and pickResult read later.
VatPick& vatPick(Runtime& rt) {
  return rt.ext<VatPick>();
}

namespace {

// The type and date of an add must name no live row yet.
bool typeDateTaken(Runtime& rt, const std::string& type, Date day, std::uint32_t self) {
  TableScope ts(rt, "icm", 1);
  table::Table* t = ts.table();
  // An incomplete key counts as free. While the form is being filled, the type can be checked
  // before the date is known and the other way round, without a false clash.
  if (!t || trimBlanks(type).empty() || day.empty()) return false;
  std::string key = type.substr(0, 6);
  key.resize(6, ' ');
  int data = t->fieldPos(col::DATA), pos = t->fieldPos(col::ICMPOZ);
  // Walks all rows with this type and date, as a deleted row or the row itself may stand before a
  // live one. For "AS" on 1 January 2016 the seek key is "AS    20160101".
  for ((void)t->seek(Value::chr(key + dtos(day)), table::SeekMode::Soft);
       !t->eof() && t->get(pos).str() == key && t->get(data).date() == day; (void)t->skip(1))
    if (!t->deleted() && t->recNo() != self) return true;
  return false;
}

// A link may stay blank. Otherwise it is padded to six characters and looked up without a date, so
// it names a type and not one of its dated rows. A table that cannot be had refuses the link too.
std::string checkLink(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return "";
  std::string key = v.str().substr(0, 6);
  key.resize(6, ' ');
  TableScope ts(rt, "icm", 1);
  table::Table* t = ts.table();
  if (t) (void)t->seek(Value::chr(key), table::SeekMode::Exact);
  return t && t->found() && !t->eof() ? "" : text::kNoVatType;
}

// Type and date form the key of a row, so they can be typed only while adding and are locked in
// every other mode.
int keyState(const FormMode& m) {
  if (m.op == 'A') return entity::kRequired;
  return entity::kLocked;
}

int openState(const FormMode& m) {
  return m.op == 'A' || m.op == 'E' ? entity::kEditable : entity::kLocked;
}

std::vector<entity::FormField> formFields() {
  entity::FormField from = fieldOf("De la ...  :", col::DATA);
  from.state = keyState;
  from.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (!v.isDate() || v.date().empty()) return "Data eronata !";
    // The clash is looked for only in an add. Record number 0 leaves no row out, so in an edit the
    // row would find itself and be refused.
    if (rt.getVar("X_OPER").str() != "A") return "";
    return typeDateTaken(rt, bufferType(rt), v.date(), 0) ? text::kVatExists : "";
  };
  entity::FormField current = fieldOf("Curent:", "CRTC");
  current.state = [](const FormMode&) { return entity::kLocked; };
  entity::FormField type = fieldOf("TipTVA     :", col::ICMPOZ, "@!");
  type.state = keyState;
  type.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (trimBlanks(v.str()).empty()) return text::kEmptyPosition;
    if (rt.getVar("X_OPER").str() != "A") return "";
    // Mirrors the check on the date field, which reads the type from the buffer. Whichever of the
    // two is filled last finds the clash.
    return typeDateTaken(rt, v.str(), rt.getVar("ICM_DATA").date(), 0) ? text::kVatExists : "";
  };
  entity::FormField level = fieldOf("Nivel [C, ]:", col::NIVEL, "!");
  level.state = openState;
  level.valid = checkVatLevel;
  // checkVatLevel changes these three in the buffer, so they are named here to be shown anew after
  // the level is accepted.
  level.refreshes = {col::ICM, col::POZPRC, col::POZURM};
  level.help = "ICM_FNIVEL";
  entity::FormField name = fieldOf("Denumire   :", col::DENUM);
  name.state = openState;
  // Rate and links are locked while the level is not blank.
  auto linkState = [](Runtime& rt, const FormMode& m) {
    // Uses stateOf and not state because the answer depends on the level in the buffer as well as
    // on the mode.
    return openState(m) == entity::kEditable && levelBlank(rt) ? entity::kEditable
                                                               : entity::kLocked;
  };
  entity::FormField rate = fieldOf("Cota       :", col::ICM, "999");
  rate.stateOf = linkState;
  rate.note = [](Runtime&) { return std::string("%"); };
  entity::FormField prev = fieldOf("Tip.preced.:", col::POZPRC, "@!");
  prev.stateOf = linkState;
  prev.valid = checkLink;
  prev.help = "XHLP_ICM";
  prev.note = [](Runtime&) {
    return std::string("(este TipTVA utilizat pentru perioada precedenta)");
  };
  entity::FormField next = fieldOf("Tip.urmator:", col::POZURM, "@!");
  next.stateOf = linkState;
  next.valid = checkLink;
  next.help = "XHLP_ICM";
  next.note = [](Runtime&) { return std::string("(se modifica in perioada urmatoare si"); };
  entity::FormField nextMore{.label = "", .field = "XURM2"};
  // The second line of the explanation, under its first.
  nextMore.shows = [](Runtime&) {
    return Value::chr(std::string(9, ' ') + " se completeaza cu TipTVA urmator recomandat)");
  };
  return {from, current, type, level, name, rate, prev, next, nextMore};
}

// ---- The pick list's arguments -------------------------------------------------

// The row of a type valid at the date: its last row, stepping back while the
// row's date is after the date; leaving the type keeps the plain position.
void positionAtDate(Runtime& rt, table::Table& t, const std::string& start) {
  // Moves the pick list's table to the row valid at the asked date. Unlike typeAtDate it stays
  // within the one type and does not follow POZPRC.
  const VatPick& a = vatPick(rt);
  if (a.day.empty() || trimBlanks(start).empty()) return;
  // The record and the order are noted before the search, since both change during it and are put
  // back at the end.
  std::uint32_t plain = t.eof() ? 0 : t.recNo();
  int order = t.order();
  (void)t.setOrder(1);
  std::string key = start.substr(0, 6);
  key.resize(6, ' ');
  int pos = t.fieldPos(col::ICMPOZ), data = t.fieldPos(col::DATA);
  // Stays 0 when the type has no row on or before the date, and the table then returns to the
  // plain position.
  std::uint32_t at = 0;
  (void)t.seek(Value::chr(key), table::SeekMode::Last);
  // Dates fall as the loop steps back, so the first row not after the day is the latest valid one.
  // With AS rows of 2010, 2016 and 2017 and a day in June 2016, it passes 2017 and stops at 2016.
  for (; t.found() && !t.eof() && !t.bof() && t.get(pos).str() == key; (void)t.skip(-1))
    if (t.get(data).date() <= a.day) {
      // The record number is kept because the order is restored before the final move.
      at = t.recNo();
      break;
    }
  (void)t.setOrder(order);
  (void)t.goTo(at ? at : plain);
}

}  // namespace

// Builds a new definition at each call and ties the checks, columns and hooks of this file to the
// template.
entity::EntityRef vatTypesEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "icm";
  d->title = "Cote TVA";
  d->formTitle = "COTE TVA";
  d->formWidth = 77;
  d->formHeight = 13;
  d->noun = "cote TVA";
  d->keyField = col::ICMPOZ;
  d->fields = formFields();
  d->columns = columns();
  // The first layout starts with the filtered column and so lists current rows. The other two
  // start with the date and keep the whole history.
  d->layouts = {{"1. Cote curente", {kOnlyCurrent, kLevel, kType, kName, kRate}, false, {}, 3},
                {"2. Istoric cote", {kFrom, kLevel, kType, kName, kRate}, false, {}, 3},
                {"3. Tip urmator/precedent",
                 {kFrom, kLevel, kCurrent, kType, kName, kRate, kPrev, kNext},
                 false,
                 {},
                 4}};
  d->pickColumns = {kPickFrom, kLevel, kType, kNameShort, kRate};
  d->lists = {{"Listare selectiva",
               "ICM",
               "Cote TVA",
               {kListFrom, kLevel, kType, kListName, kListRate, kListPrev, kListNext, kCurrent}}};
  d->menu.view = "Vizualizare";
  d->menu.edit = "Modificare";
  d->menu.lists = "Listare selectiva";
  d->menu.back = "Esc-rev.";
  d->browseKeys = chapterKeys("N", "TipTVA", "Ctrl PgUp  - Selectare cuprins TVA",
                              "Ctrl PgDn  - Selectare capitol TVA", true);
  for (entity::BrowseKey& k : d->browseKeys) {
    // The original action is copied into the new one. k.run is overwritten on the next line, so
    // calling it from inside would call the wrapper itself.
    auto run = k.run;
    k.run = [run](Runtime& rt, ui::Window& w) {
      // In the pick list only when it was asked for the chapters.
      entity::EntityDef icm;
      icm.alias = "icm";
      // The key acts when the current browse is that of icm or the pick list was asked for
      // chapters. In other cases it returns false and does nothing.
      return (!entity::currentBrowse(rt, icm) && !vatPick(rt).chapters) ? false : run(rt, w);
    };
  }
  // Checks type and date as one key from the buffer. self keeps the record being saved from
  // clashing with itself.
  d->keyTaken = [](Runtime& rt, table::Table&, std::uint32_t self) {
    return typeDateTaken(rt, bufferType(rt), rt.getVar("ICM_DATA").date(), self);
  };
  // The form shows ICM_CRTC, a text, so it has to be derived from the logical flag after each
  // read.
  d->afterRead = [](Runtime& rt) {
    rt.setVar("ICM_CRTC", Value::chr(yesNo(rt.getVar("ICM_CRT").logical())));
  };
  d->afterInit = [](Runtime& rt) {
    // The chapter of the row the browse stands on.
    std::string type;
    auto& areas = coreState(rt).areas;
    // With no open icm table, or at its end, the type starts as six blanks. Otherwise its first
    // three characters are kept, so a row of "ABCDEF" proposes "ABC   ".
    if (table::Table* t = areas.table(areas.areaOf("icm")); t && !t->eof())
      type = t->get(t->fieldPos(col::ICMPOZ)).str().substr(0, 3);
    type.resize(6, ' ');
    rt.setVar("ICM_ICMPOZ", Value::chr(type));
    rt.setVar("ICM_DENUM", Value::chr(std::string(60, ' ')));
    // The flag and its shown text are set together, as nothing here derives one from the other for
    // a new row.
    rt.setVar("ICM_CRT", Value::logical(false));
    rt.setVar("ICM_CRTC", Value::chr("NU"));
  };
  d->pickPosition = positionAtDate;
  d->pickResult = [](Runtime& rt, const std::string& code) {
    int n = vatPick(rt).chars;
    // Cuts only for a length above 0 and below that of the code: 3 turns "AS    " into "AS ",
    // while 0 or 6 gives it back whole. Testing n > 0 first keeps a negative number from turning
    // into a huge size.
    return n > 0 && static_cast<std::size_t>(n) < code.size() ? code.substr(0, n) : code;
  };
  return d;
}

}  // namespace qv::reference
