// What the parties' entities share.
//
// Layer: parties. See party_forms.h.
#include "parties/party_forms.h"

#include <map>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/number_text.h"
#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "parties/alias_use.h"
#include "parties/texts.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/memo/memoedit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties {

// ---- Columns, related rows, arguments ------------------------------------------------

std::optional<int> intArg(const Args& a, int i) {
  // A missing or non-numeric argument stays distinct from 0; a fraction is cut, 2.7 giving 2.
  return a[i].isNum() ? std::optional<int>(static_cast<int>(a[i].num())) : std::nullopt;
}

// ---- Form fields ------------------------------------------------------------------

entity::FormField keyField(const char* label, const char* name, const char* picture,
                           const char* alias, int width, const char* exists, const char* empty) {
  entity::FormField f = fieldOf(label, name, picture, [](const entity::FormMode& m) {
    return m.op == 'A' ? entity::kRequired : entity::kLocked;
  });
  // The names are copied into strings because the check runs long after this call has returned.
  std::string a = alias, k = name, e = exists, none = empty;
  f.valid = [a, k, width, e, none](Runtime& rt, const Value& v) -> std::string {
    // Outside an add the key is locked, and its own row would be found as a duplicate.
    if (rt.getVar("X_OPER").str() != "A") return "";
    if (trimBlanks(v.str()).empty()) return none;
    std::string code = v.str();
    // The code is brought to the key's full width, so a short one is compared with the stored,
    // blank-padded form.
    code.resize(static_cast<std::size_t>(width), ' ');
    return entity::lookupAlias(rt, a, k, 1, "", code).found ? e : "";
  };
  return f;
}

bool editMemo(Runtime& rt, const std::string& var, const std::string& title,
              const MemoPlace& place) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  ui::MemoSettings s;
  s.lineWidth = 50;
  // This is the place at the right edge when the caller gives none: with maxCol 79 the left column
  // is 26. The max keeps it at 0 on a narrow screen.
  MemoBox box{3, std::max(0, tk->maxCol() - 53), tk->maxRow() - 2, tk->maxCol()};
  if (ui::WindowRef form = tk->activeWindow(); place && form) box = place(*tk, *form);
  ui::WindowRef w = ui::newMemo(*tk, "", box.top, box.left, box.bottom, box.right, title, Value(),
                                rt.getVar(var).str(), s);
  Value saved = tk->popupWindow(w);
  // Only a logical true from the window stores the text; any other way out leaves the variable as
  // it was.
  if (!saved.isLogical() || !saved.logical()) return false;
  rt.setVar(var, Value::chr(ui::memoText(*w)));
  return true;
}

entity::FormField obsQuestion(const std::string& prefix, MemoPlace place) {
  entity::FormField f = fieldOf("Observatii:", "OBSL", "!", editable);
  f.valid = [prefix, place](Runtime& rt, const Value& v) -> std::string {
    std::string a = trimBlanks(v.str());
    if (a != "D" && a != "N") return text::kAnswerDN;
    // The memo's outcome does not matter to the question: "D" is a valid answer even when the text
    // was abandoned.
    if (a == "D") (void)editMemo(rt, prefix + "_OBS", "Observatii", place);
    return "";
  };
  f.init = [](Runtime&) { return Value::chr("N"); };
  return f;
}

// The locality last seen by each form, kept in the runtime under the form's prefix so that forms
// do not overwrite each other's.
struct LastLocality {
  std::map<std::string, std::string> by;
};

// Records the locality already in the form, so that the first localityCheck over an unchanged
// value leaves the postal code alone.
void rememberLocality(Runtime& rt, const std::string& prefix) {
  rt.ext<LastLocality>().by[prefix] = rt.getVar(prefix + "_LOCALITATE").str();
}

std::string localityCheck(Runtime& rt, const std::string& prefix, const Value& v, bool blankOk) {
  std::string name = v.str();
  name.resize(20, ' ');
  entity::Found f = findRow(rt, "loc", col::DENUM, col::CODPOSTAL, name);
  std::string& last = rt.ext<LastLocality>().by[prefix];
  // The postal code follows the locality only when the locality changes, so one corrected by hand
  // survives a second pass over the field. An unknown locality blanks it to 7 characters.
  if (v.str() != last) {
    rt.setVar(prefix + "_CODPOSTAL", f.found ? f.name : Value::chr(std::string(7, ' ')));
    last = v.str();
  }
  if (f.found || (blankOk && trimBlanks(v.str()).empty())) return "";
  return text::kNoLocality;
}

// ---- Messages --------------------------------------------------------------------

void warn(Runtime& rt, const std::string& message) {
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(message, 2);
}

bool askCorrect(Runtime& rt, const std::string& message) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // With no screen to ask on, the answer counts as yes; on a screen it must be "D" from a question
  // that was not abandoned.
  if (!tk) return true;
  tk->beepWar();
  std::string answer = "D";
  return tk->mesQry(message + text::kCorrect, "DN", answer) && answer == "D";
}

// ---- Delete guards ----------------------------------------------------------------

entity::DeleteGuard guardOn(const char* alias, int order, const char* field,
                            const std::string& keyVar, const char* progress,
                            const std::string& message) {
  entity::DeleteGuard g;
  g.alias = alias;
  g.order = order;
  g.onlyIfCatalogued = true;
  g.progress = progress;
  g.message = message;
  // The variable is read when the delete runs, not when the guard is built, so one guard serves
  // whichever row is in the buffer.
  g.key = [keyVar](Runtime& rt) { return rt.getVar(keyVar).str(); };
  std::string f = field;
  // Trailing blanks are dropped on both sides, so the widths of the two fields need not agree. A
  // table without the field never stops the delete.
  g.verify = [keyVar, f](Runtime& rt, table::Table& t) {
    int pos = t.fieldPos(f);
    return pos && rtrimBlanks(t.get(pos).str()) == rtrimBlanks(rt.getVar(keyVar).str());
  };
  return g;
}

entity::DeleteGuard typedGuard(const char* alias, int order, char type, const std::string& prefix,
                               const char* keyVar, const char* typeField, const char* codeField,
                               const char* progress, const std::string& message) {
  entity::DeleteGuard g;
  g.alias = alias;
  g.order = order;
  g.onlyIfCatalogued = true;
  g.progress = progress;
  g.message = message;
  std::string var = prefix + "_" + keyVar;
  char letter = type;
  g.key = [var, letter](Runtime& rt) {
    std::string code = rt.getVar(var).str();
    // Section "S1" becomes "S-S1     ", the typed partner code with its 7 characters; the trailing
    // blanks are dropped again in the comparison.
    code.resize(7, ' ');
    return std::string(1, letter) + "-" + code;
  };
  std::string tf = typeField, cf = codeField;
  auto key = g.key;
  g.verify = [key, tf, cf](Runtime& rt, table::Table& t) {
    int tp = t.fieldPos(tf), cp = t.fieldPos(cf);
    if (!tp || !cp) return false;
    return rtrimBlanks(t.get(tp).str() + "-" + t.get(cp).str()) == rtrimBlanks(key(rt));
  };
  return g;
}

// ---- Next code ---------------------------------------------------------------------

std::string nextCode(Runtime& rt, const std::string& alias, const std::string& keyField) {
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  if (!t) return "";
  int pos = t->fieldPos(keyField);
  if (!pos) return "";
  const int width = t->fields()[static_cast<std::size_t>(pos - 1)].width;
  // The record, order and filter are noted here and put back at the end, since the caller may be
  // in the middle of browsing this table.
  std::uint32_t keep = t->eof() ? 0 : t->recNo();
  int order = t->order();
  std::function<bool()> filter = t->filter();
  std::string filterText = t->filterText();
  // A filter could hide the highest codes and lead to a proposal that is already taken.
  t->clearFilter();
  (void)t->setOrder(1);
  (void)t->goBottom();
  std::string proposal;
  std::string last = t->eof() ? "" : t->get(pos).str();
  if (!last.empty() && last[0] >= '0' && last[0] <= '9') {
    std::size_t w = rtrimBlanks(last).size();
    // The prefix is one nine fewer than the last code's length: "9999" gives "999", which sets
    // aside 9990 to 9999. A one-character code gives an empty prefix and nothing is stepped over.
    std::string nines(w > 0 ? w - 1 : 0, '9');
    while (!t->eof() && !t->bof() && !nines.empty() &&
           t->get(pos).str().compare(0, nines.size(), nines) == 0)
      (void)t->skip(-1);
    // If every code begins with the nines, the walk runs off the start and the last code is used
    // after all.
    std::string from = t->eof() || t->bof() ? last : t->get(pos).str();
    proposal = h_IncNrDoc(from);
    if (!proposal.empty()) {
      proposal.resize(static_cast<std::size_t>(width), ' ');
      // Stepping back can lead to a code in use: from 9989 comes 9990, which may exist. Then
      // nothing is proposed.
      if (entity::lookupAlias(rt, alias, keyField, 1, "", proposal).found) proposal.clear();
    }
  }
  if (filter) t->setFilter(filter, filterText);
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  // Blanks of the field's width mean no proposal; an empty string is returned only when the table
  // or the field is absent.
  if (proposal.empty()) proposal.assign(static_cast<std::size_t>(width), ' ');
  return proposal;
}

// ---- Envelopes ---------------------------------------------------------------------

bool appendEnvelope(Runtime& rt, const Envelope& e) {
  if (!x_AccesTest(rt, "ADDPLIC")) return false;
  AliasUse use(rt, "plic", "E");
  table::Table* t = use.table();
  if (!t) return false;
  std::string locality = e.locality;
  locality.resize(20, ' ');
  // County and country both come from the locality's row and are looked up before the append; an
  // unknown locality leaves them empty without stopping the envelope.
  entity::Found jud = findRow(rt, "loc", col::DENUM, col::JUD, locality);
  entity::Found tara = findRow(rt, "loc", col::DENUM, col::TARA, locality);
  if (!t->append().ok()) return false;
  auto put = [t](const char* field, const std::string& value) {
    if (int pos = t->fieldPos(field)) (void)t->put(pos, Value::chr(value));
  };
  put(col::TIP, "D");
  put(col::NUME, e.name);
  put(col::INITIALE, e.shortName);
  put(col::CODPOSTAL, e.postal);
  put(col::LOCALITATE, e.locality);
  put(col::ADR1, e.adr1);
  put(col::ADR2, e.adr2);
  put(col::JUD, jud.found ? jud.name.str() : "");
  put(col::TARA, tara.found ? tara.name.str() : "");
  return t->flush().ok() && t->commit(false).ok();
}

// ---- Web pages ---------------------------------------------------------------------

bool plainWebAddress(const std::string& address) {
  // The trailing blanks of a fixed-width field are dropped first, because the loop below refuses
  // any blank.
  std::string a = rtrimBlanks(address);
  std::string lower = lowerAscii(a);
  bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
                lower.rfind("www.", 0) == 0;
  if (!scheme) return false;
  // Blanks, control characters, bytes from 127 up and the listed signs are refused wherever they
  // stand, so a query such as "a=1&b=2" does not pass. The original text is tested; the lower-case
  // copy serves only the prefix.
  for (unsigned char c : a)
    if (c <= ' ' || c >= 127 ||
        std::string_view("\"'`;&|$<>()\\!{}*~^").find(static_cast<char>(c)) !=
            std::string_view::npos)
      return false;
  return true;
}

}  // namespace qv::parties
