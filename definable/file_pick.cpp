// The key lookup and the pick list of a definable file (see file_pick.h).
#include "definable/file_pick.h"

#include <cctype>
#include <cstdlib>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/records.h"
#include "core/tables.h"
#include "definable/definition_row.h"
#include "definable/descriptors.h"
#include "definable/file_menus.h"
#include "definable/file_table.h"
#include "definable/heritage_files.h"
#include "definable/operation_filter.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/record/buffer.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/table/ntx.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/browse/filter_match.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

constexpr const char* kEnterPick = "Enter      - Revenire cu selectie";
constexpr const char* kEscPick = "Esc        - Revenire fara selectie";
constexpr const char* kF10Pick = "F10        - Meniu de operatii";

// The layout as formulas hold it: slots 1..6.
class LayoutObject : public ObjectData {
 public:
  // The object owns its copy of the layout: setSlot changes this copy alone, and hlp_Sal sees the
  // change when it is given the object, through pickLayoutOf.
  explicit LayoutObject(PickLayout l) : l_(std::move(l)) {}
  std::string_view className() const override { return "HLP_SALC"; }
  bool getSlot(long n, Value& out) const override {
    switch (n) {
      case 1:
        out = Value::chr(std::string(1, l_.type));
        return true;
      case 2:
        out = Value::chr(l_.title);
        return true;
      case 3:
        out = Value::chr(l_.key);
        return true;
      case 4:
        out = Value::num(l_.startColumn);
        return true;
      case 5:
        out = Value::array(l_.columns);
        return true;
      case 6:
        out = Value::chr(l_.window);
        return true;
      default:
        return false;
    }
  }
  // The type refuses a value that is not text or is empty, and keeps just the first character. The
  // other slots take a value of the wrong kind as empty or 0 and still answer true. A slot number
  // outside 1..6 is refused.
  bool setSlot(long n, const Value& v) override {
    switch (n) {
      case 1:
        if (!v.isText() || v.str().empty()) return false;
        l_.type = v.str()[0];
        return true;
      case 2:
        l_.title = v.isText() ? v.str() : "";
        return true;
      case 3:
        l_.key = v.isText() ? v.str() : "";
        return true;
      case 4:
        l_.startColumn = v.isNum() ? static_cast<int>(v.num()) : 0;
        return true;
      case 5:
        l_.columns = v.isArray() ? v.arrayRef()->items : std::vector<Value>{};
        return true;
      case 6:
        l_.window = v.isText() ? v.str() : "";
        return true;
      default:
        return false;
    }
  }
  const PickLayout& layout() const { return l_; }

 private:
  PickLayout l_;
};

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

std::string twoDigits(const std::string& n) {
  std::string t = trimBlanks(n);
  return t.size() == 1 ? "0" + t : t;
}

// The name columns of the heritage files.
std::string heritageName(const std::string& code, table::Table& t) {
  auto col = [&t](const char* name) {
    const int pos = t.fieldPos(name);
    return pos ? t.get(pos).str() : std::string();
  };
  if (code == "P_") return col("SP_031") + " " + col("SP_032");
  if (code == "N_") return col("SN_051") + " " + col("SN_052");
  if (code == "N1") return col("SN1051") + " " + col("SN1052");
  return "";
}

std::string lookupMessage(Runtime& rt, const std::string& code, bool found) {
  const std::string singular = trimBlanks(textOf(get_XFisObj(rt, code, kSingular)));
  const std::string plural = trimBlanks(textOf(get_XFisObj(rt, code, kPlural)));
  // The last letter of the singular decides the gender of the adjective: "Factura" gives "Factura
  // INEXISTENTA in ...", "Contract" gives "Contract INEXISTENT in ...".
  const char last = singular.empty() ? ' ' : singular.back();
  return singular + (found ? " EXISTENT" : " INEXISTENT") +
         (last == 'e' || last == 'a' ? "A" : "") + " in " + plural + " !";
}

// The files whose pick list runs in index order 2 (parameter HLP_2COL of
// section QOSK2; its default when the section cannot be read).
bool secondOrder(Runtime& rt, const std::string& code) {
  // The built-in list holds until the parameter is read as text, which then replaces it whole: a
  // value of "X3" takes P_ and N_ off the second order.
  std::string list = "P_,N_,";
  ParamPairs pairs;
  Value v;
  if (xparam_Sct(rt, kParamSubMemo, "QOSK2", pairs) && xparam_Gv(pairs, "HLP_2COL", &v) &&
      v.isText())
    list = v.str();
  for (const std::string& c : splitAt(list, ','))
    if (upperAscii(trimBlanks(c)) == code) return true;
  return false;
}

// One column of an "A" layout.
struct SpecColumn {
  ui::FColumn col;
  int order = 0;
  bool key = false, active = false;
  int pos = 0;
};

// Gives nothing for a description without a field name or with a field that salOpenField does not
// know; hlp_Sal then skips that column and keeps the others.
std::optional<SpecColumn> specColumn(Runtime& rt, table::Table& t, const Value& spec) {
  const Value code = gAtrib(spec, "CAMP", Value());
  if (!code.isText()) return std::nullopt;
  const Value d = salOpenField(rt, code.str());
  if (d.isNil()) return std::nullopt;
  SpecColumn out;
  out.col = salColumn(rt, t, d);
  out.pos = dnum(d, dColumn);
  // A numeric NINDEX in the description takes precedence over the order held in the field's
  // descriptor, even when it is 0.
  const Value order = gAtrib(spec, "NINDEX", Value());
  out.order = order.isNum() ? static_cast<int>(order.num()) : dnum(d, dOrder);
  out.col.order = out.order;
  // "$" asks for the contained-text search (upper case), with no filter
  // typed yet; any other text is the filter the column starts with.
  const Value filter = gAtrib(spec, "FILTRU", Value());
  if (filter.isText() && filter.str() == "$")
    out.col.match = ui::MatchFn(ui::hFname);
  else if (filter.isText())
    out.col.filter = filter.str();
  out.key = gAtrib(spec, "CHEIE", Value::logical(false)).isLogical() &&
            gAtrib(spec, "CHEIE", Value::logical(false)).logical();
  out.active = gAtrib(spec, "COLACT", Value::logical(false)).isLogical() &&
               gAtrib(spec, "COLACT", Value::logical(false)).logical();
  return out;
}

}  // namespace

PickLayout pickLayoutInit(const Value& type, const Value& list, const Value& title,
                          const Value& key, const Value& column) {
  PickLayout l;
  // Another type, such as the "A" that hlp_Sal passes, leaves the structure's own default in
  // place. Title, key and column work the same way: an empty text, a column of 0 or a value of the
  // wrong kind changes nothing.
  if (type.isText() && (type.str() == "F" || type.str() == "a")) l.type = type.str()[0];
  if (list.isArray()) l.columns = list.arrayRef()->items;
  if (title.isText() && !title.str().empty()) l.title = title.str();
  if (key.isText() && !key.str().empty()) l.key = key.str();
  if (column.isNum() && column.num() != 0) l.startColumn = static_cast<int>(column.num());
  return l;
}

Value pickLayoutValue(const PickLayout& l) {
  return Value::object(std::make_shared<LayoutObject>(l));
}

std::optional<PickLayout> pickLayoutOf(const Value& v) {
  if (!v.isObject()) return std::nullopt;
  const auto* o = dynamic_cast<const LayoutObject*>(v.objectRef().get());
  if (!o) return std::nullopt;
  return o->layout();
}

std::optional<PickLayout> read_TflHlpF(Runtime& rt, const std::string& number) {
  std::optional<Definition> d;
  // A number that is given must exist; there is no falling back to the main window. Without a
  // number, the first definition whose first option letter is H or h is the main one.
  if (!trimBlanks(number).empty()) {
    d = readDefinition(rt, "2", twoDigits(number));
  } else {
    for (const Definition& w : readDefinitions(rt, "2"))
      if (!w.options.empty() && (w.options[0] == 'H' || w.options[0] == 'h')) {
        d = w;
        break;
      }
  }
  if (!d) return std::nullopt;
  PickLayout l;
  l.type = 'F';
  l.window = d->number;
  l.title = d->name;
  l.key = d->oper[0];
  l.startColumn = d->nflut;
  return l;
}

VfSal vf_Sal(Runtime& rt, const std::string& code, const std::string& key) {
  VfSal out;
  const std::string c = upperAscii(trimBlanks(code));
  // The message of failure is set first, so each early return below already carries it.
  out.message = lookupMessage(rt, c, false);
  const int entry = sal_FIndex(rt, c);
  if (entry <= 0 || trimBlanks(key).empty()) return out;
  table::WorkAreas& areas = coreState(rt).areas;
  // The scopes are destroyed in the reverse of their declaration, the table's first, then the
  // current file's, then the caller's area, so the order of these declarations matters.
  entity::AreaScope caller(rt, areas.current());
  CurrentFile cf(rt, entry);
  if (!cf.fil()) return out;
  FileTable file(rt, c);
  table::Table* t = file.table();
  if (!t || t->orderCount() < 1) return out;
  areas.select(file.area());
  // A key longer than the index's: its rest must be blank.
  std::string k = key;
  if (table::NtxFile* x = t->index(1)) {
    // With an index key of 10 characters, "K1" padded to 12 is cut to 10 and looked up, while a
    // 12-character key with an X in the last place ends as not found.
    const std::size_t size = static_cast<std::size_t>(x->keySize());
    if (k.size() > size) {
      if (!trimBlanks(k.substr(size)).empty()) return out;
      k.resize(size);
    }
  }
  const std::string expr = t->indexKey(1);
  auto keyText = [&rt, &expr] {
    const Value v = rt.eval(expr);
    return v.isText() ? v.str() : std::string();
  };
  // The record already current is tried first, which spares a search. This test wants the whole
  // key, trailing blanks aside; the one given to h_VfCode accepts a key that merely begins with k.
  // For "K1", a current "K12" fails here but would satisfy the other.
  bool found = !t->eof() && !t->deleted() && rtrimBlanks(keyText()) == rtrimBlanks(k);
  if (!found)
    found = h_VfCode(
        rt, Value::chr(k), [&] { return keyText().compare(0, k.size(), k) == 0; }, 1);
  if (!found) return out;
  out.found = true;
  const int upd = t->fieldPos(col::NB_UPD);
  out.counter = upd ? static_cast<int>(t->get(upd).num()) : 0;
  out.name = heritageName(c, *t);
  out.message = lookupMessage(rt, c, true);
  return out;
}

bool vf_SalN8(Runtime& rt, const std::string& key) {
  const int entry = sal_FIndex(rt, "N8");
  if (entry <= 0) return false;
  table::WorkAreas& areas = coreState(rt).areas;
  entity::AreaScope caller(rt, areas.current());
  CurrentFile cf(rt, entry);
  if (!cf.fil()) return false;
  FileTable file(rt, "N8");
  table::Table* t = file.table();
  const int pos = t ? t->fieldPos("SN8B1") : 0;
  if (!pos) return false;
  const std::uint32_t record = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  (void)t->setOrder(0);
  bool found = false;
  // Order 0 goes through the records by number, as the field is compared directly and no index is
  // used. The key may be just the beginning of the field; an empty key is met by the first record
  // not deleted. A read that fails ends the scan as not found.
  for (Status s = t->goTop(); s.ok() && !t->eof() && !found; s = t->skip(1))
    found = !t->deleted() && t->get(pos).str().compare(0, key.size(), key) == 0;
  (void)t->setOrder(order);
  if (record) (void)t->goTo(record);
  return found;
}

bool hlp_Sal(Runtime& rt, const std::string& code, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const Value& layout) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const std::string c = upperAscii(trimBlanks(code));
  const int entry = sal_FIndex(rt, c);
  if (!tk || entry <= 0) {
    if (tk) tk->beepErr();
    return false;
  }
  table::WorkAreas& areas = coreState(rt).areas;
  entity::AreaScope caller(rt, areas.current());
  CurrentFile cf(rt, entry);
  if (!cf.fil() || !cmps_BldCmpList(rt)) return false;
  FileTable file(rt, c);
  table::Table* t = file.table();
  if (!t) return false;
  areas.select(file.area());
  Runtime::Frame frame(rt, "HLP_SAL");
  const std::uint32_t record = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  // Puts order and record back on every way out, the early refusals included. It is declared after
  // file and is thus destroyed before it, while the table is still held.
  struct Back {
    table::Table& t;
    std::uint32_t record;
    int order;
    ~Back() {
      (void)t.setOrder(order);
      if (record) (void)t.goTo(record);
    }
  } back{*t, record, order};

  // The layout: column descriptions, an object of another type than "a", else
  // the file's (main) help window.
  std::optional<PickLayout> l;
  if (layout.isArray()) {
    l = pickLayoutInit(Value::chr("A"), layout, Value(), Value(), Value());
  } else if (auto o = pickLayoutOf(layout); o && o->type != 'a') {
    l = *o;
  } else {
    // Reached by a window number given as text, by no layout at all and by an object of type "a";
    // the last two ask for the main window.
    l = read_TflHlpF(rt, layout.isText() ? layout.str() : "");
    // A heritage file without a help window of its own: its built-in layout.
    if (!l && !(layout.isText() && !trimBlanks(layout.str()).empty())) l = heritageLayout(rt, c);
  }
  if (!l) {
    tk->beepErr();
    return false;
  }

  std::vector<ui::FColumn> cols;
  int current = 1;
  std::string keyExpr = l->key;
  int keyPos = 0;
  if (l->type == 'F') {
    BrowseColumns bc = sal_BldColo(rt, *t, std::atoi(l->window.c_str()));
    if (!bc.ok || bc.cols.empty()) return false;
    cols = std::move(bc.cols);
    current = bc.current;
  } else {
    int firstOrdered = 0;
    for (const Value& spec : l->columns) {
      std::optional<SpecColumn> s = specColumn(rt, *t, spec);
      if (!s) continue;
      cols.push_back(std::move(s->col));
      const int n = static_cast<int>(cols.size());
      // With several COLACT columns the last one is current, while the first column to set keyPos
      // keeps it. A column of order 1 supplies the key when neither a CHEIE column before it nor a
      // key expression does.
      if (s->active) current = n;
      if (s->key && !keyPos) keyPos = s->pos;
      if (!firstOrdered && s->order == 1) {
        firstOrdered = n;
        if (!keyPos && keyExpr.empty()) keyPos = s->pos;
      }
    }
    if (cols.empty()) {
      tk->beepErr();
      return false;
    }
  }
  // The layout's own start column overrides the one found above, provided that it lies within the
  // columns that were really built.
  if (l->startColumn > 0 && l->startColumn <= static_cast<int>(cols.size()))
    current = l->startColumn;
  const int listOrder = secondOrder(rt, c) ? 2 : 1;
  if (listOrder <= t->orderCount()) (void)t->setOrder(listOrder);

  // Where the list starts: the calling field's value, looked up.
  if (!enter) {
    const std::string start = entity::pickStartValue(*tk);
    if (!trimBlanks(start).empty()) {
      // vf_Sal searches by order 1, while the list may run in order 2, so the area and the order
      // are set again afterwards. The record it found is kept as the starting place; without one
      // the list opens at the top.
      const int o = t->order();
      const VfSal v = vf_Sal(rt, c, start);
      areas.select(file.area());
      (void)t->setOrder(o);
      if (!v.found) (void)t->goTop();
    } else {
      (void)t->goTop();
    }
  } else {
    (void)t->goTop();
  }

  std::string title = trimBlanks(
      coreState(rt).registry.empty() || slotOf(rt, lowerAscii(c)) <= 0
          ? textOf(get_XFisObj(rt, c, kPlural))
          : coreState(rt).registry[static_cast<std::size_t>(slotOf(rt, lowerAscii(c)) - 1)].title);
  if (!trimBlanks(l->title).empty()) title += " / " + trimBlanks(l->title);
  // The edition with user groups keeps the list on small screens.
  std::optional<std::string> shownTitle = title;
  if (userGroupsOn(rt) && tk->maxRow() < 20) {
    // With a last row of 18 the list spans rows 2 to 16, with a last row of 14 rows 1 to 13. The
    // caller's top and bottom give way and the title is dropped.
    const bool tiny = tk->maxRow() < 16;
    top = tiny ? 1 : 2;
    bottom = tk->maxRow() - (tiny ? 1 : 2);
    shownTitle.reset();
  }
  auto w = ui::newFileWindow(*tk, "O", top, left, bottom, std::nullopt, shownTitle,
                             Value::chr(col::HELP), std::move(cols), *t, std::max(1, current), 4);
  ui::Window* bw = w.get();
  tk->setExitKey(bw, ui::Key{key::Enter, kEnterPick, [](ui::Toolkit& k, const ui::KeyCall& kc) {
                               if (kc.window) ui::hfRefrCurrent(k, *kc.window);
                               return Value::logical(true);
                             }});
  tk->setExitKey(bw, ui::Key{key::Esc, kEscPick, [](ui::Toolkit&, const ui::KeyCall&) {
                               return Value::logical(false);
                             }});
  tk->setFuncKey(bw, ui::Key{key::F10, kF10Pick, [&rt, bw, t](ui::Toolkit& k, const ui::KeyCall&) {
                               // sal_X_F10 works on the current record of the selected area, so
                               // the table is first moved to the lit row. Afterwards the list is
                               // refreshed at that same record, since an operation may have moved
                               // the table. With no record lit there is nothing to work on.
                               const std::uint32_t rec = ui::browseInfo(*bw).record;
                               if (!rec) {
                                 k.beepErr();
                                 return Value();
                               }
                               (void)t->goTo(rec);
                               if (!sal_X_F10(rt, "V")) k.beepErr();
                               ui::hfRefrPos(k, *bw, rec);
                               return Value();
                             }});
  const Value ran = tk->popupWindow(w);
  const std::uint32_t chosen = ui::browseInfo(*w).record;
  // Esc, a list with no record lit and a record that cannot be reached all end here without
  // handing anything to the calling field.
  if (!(ran.isLogical() && ran.logical()) || !chosen || !t->goTo(chosen).ok()) return false;
  std::string value;
  // The value comes from the key expression, else from the key column, else from the expression of
  // index 1. It is taken as text now, before the table goes back to its earlier record.
  if (!keyExpr.empty()) {
    const Value v = rt.eval(keyExpr);
    value = v.isText() ? v.str() : v.isNum() ? trimBlanks(std::to_string(v.num())) : "";
  } else if (keyPos) {
    value = t->get(keyPos).str();
  } else {
    const Value v = rt.eval(t->indexKey(1));
    value = v.isText() ? v.str() : "";
  }
  value = rtrimBlanks(value);
  // Enter is passed on only when the caller asked for it and readConfirm agrees.
  const bool withEnter = enter && ui::readConfirm();
  ui::handBack(*tk, value, withEnter);
  return true;
}

bool sal_X_F10(Runtime& rt, const std::string& mode) {
  (void)mode;
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = coreState(rt).areas.table();
  if (!tk || !t || t->eof()) return false;
  std::vector<Definition> views;
  // The filters are tested on the current record, so the menu offers just the operations that
  // apply to the row the caller has moved to.
  for (const Definition& d : readDefinitions(rt, "3"))
    if (offered(d) && hasOption(d, 'V') && filterHolds(rt, *t, d.filc, d.filv)) views.push_back(d);
  if (views.empty()) return false;
  std::vector<std::string> items;
  for (const Definition& d : views) items.push_back(d.number + " " + d.name);
  const std::string code = currentCode(rt);
  const int slot = slotOf(rt, lowerAscii(code));
  const std::string title = slot > 0
                                ? coreState(rt).registry[static_cast<std::size_t>(slot - 1)].title
                                : textOf(get_XFisObj(rt, code, kPlural));
  const int chosen = popupChoice(*tk, "Operatii/" + lowerAscii(trimBlanks(title)), items,
                                 "Enter      - Lansare operatie");
  // Esc in the menu counts as handled; false would make the F10 key of hlp_Sal beep.
  if (!chosen) return true;
  if (!rt.registry().find("SAL_VIEW")) return false;
  std::vector<Value> args{Value::chr(views[static_cast<std::size_t>(chosen - 1)].number)};
  (void)rt.callFunction("SAL_VIEW", args);
  return true;
}

Value gAtrib(const Value& spec, const std::string& attribute, const Value& dflt) {
  const std::string want = upperAscii(attribute);
  // A plain text is short for a column with just a field: "C301" answers CAMP, and every other
  // attribute takes the default.
  if (spec.isText()) return want == "CAMP" ? spec : dflt;
  if (spec.isHash()) {
    for (const auto& [k, v] : spec.hashRef()->entries)
      if (k.isText() && upperAscii(trimBlanks(k.str())) == want) return v;
    return dflt;
  }
  if (spec.isArray()) {
    for (const Value& pair : spec.arrayRef()->items) {
      // Entries that are not pairs are passed over. Of two pairs with the same name the first
      // wins, and the names in the pairs match without regard to case or outer blanks.
      if (!pair.isArray() || pair.arrayRef()->items.size() < 2) continue;
      const Value& k = pair.arrayRef()->items[0];
      if (k.isText() && upperAscii(trimBlanks(k.str())) == want) return pair.arrayRef()->items[1];
    }
  }
  return dflt;
}

bool isFld(const std::string& name, const std::string& text) {
  if (name.empty()) return false;
  auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
  // A match must stand as a whole word: C30 is not found in "C301 > 0", nor C303 in "SC303". The
  // search resumes one character after a rejected match, so in "SC303 = C303" the second place
  // still counts. Case matters.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool before = at > 0 && word(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool after = end < text.size() && word(text[end]);
    if (!before && !after) return true;
  }
  return false;
}

}  // namespace qv::definable
