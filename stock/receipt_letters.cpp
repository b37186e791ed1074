// The document letters of a receipt's creditors. See receipt_letters.h.
//
// Layer: stock.
#include "stock/receipt_letters.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/screen_parts.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/toolkit.h"

namespace qv::stock {

// Ties each creditor of a receipt header to the document letters its partner class permits.
// `allowed` asks for the class at the document's date, then for that class's letters, and serves
// the proposal on entry, the closing warning and the F1 list; letterUnknown instead checks against
// the list for all classes. Everything works on the TRAN_ buffer variables, so creditor and dates
// must be there before a call. An absent class or function comes back as nullopt, which the checks
// take as no objection.
const LetterPart kLetterParts[3] = {
    {"", "FURNIZOR", "FDOC", "DATADOC", "furnizor"},
    {"F", "FURVAMA", "FVAMA", "DATAVAMA", "vama"},
    {"F", "FURCHEL", "FCHEL", "DATACHEL", "cheltuieli"},
};

namespace {

std::string creditorCode(Runtime& rt, const LetterPart& p) {
  return trimBlanks(tranText(rt, p.creditor));
}

// The creditor's class at its document's date (the entry date without one).
std::optional<PartnerClass> creditorClass(Runtime& rt, const LetterPart& p) {
  // An empty kind means the letter is read from TIPFURN. The creditor's code is appended
  // untrimmed, so kind "F" with "0001   " asks for "F0001   ".
  const std::string kind = *p.kind ? p.kind : trimBlanks(tranText(rt, col::TIPFURN));
  Date d = tranDate(rt, p.date);
  if (d.empty()) d = tranDate(rt, col::DATAINT);
  if (d.empty()) return std::nullopt;
  return partnerClass(rt, kind + tranText(rt, p.creditor), d);
}

bool holds(const std::vector<DocumentLetter>& list, const std::string& letter) {
  for (const DocumentLetter& l : list)
    if (l.letter == letter) return true;
  return false;
}

// The letters allowed for the creditor's class; nullopt when it cannot be
// told (no creditor, no class, no correspondences).
std::optional<std::vector<DocumentLetter>> allowed(Runtime& rt, const LetterPart& p,
                                                   PartnerClass* cls = nullptr) {
  if (creditorCode(rt, p).empty()) return std::nullopt;
  std::optional<PartnerClass> c = creditorClass(rt, p);
  if (!c) return std::nullopt;
  // Copied before the ok test so that pickLetter can show the message of a refused creditor. On
  // the earlier returns the caller's object keeps its defaults.
  if (cls) *cls = *c;
  if (!c->ok) return std::nullopt;
  return documentLetters(rt, &*c);
}

}  // namespace

std::optional<PartnerClass> partnerClass(Runtime& rt, const std::string& partner, Date d) {
  // TIP_PART394(partner, number, date, @name, @type, @rtvai, @J/F, ... @message).
  std::vector<Value> a(18);
  a[0] = Value::chr(partner);
  a[2] = Value::date(d);
  std::optional<Value> ok = callWithRefs(rt, "TIP_PART394", a);
  if (!ok) return std::nullopt;
  PartnerClass c;
  // The by-reference results are read back from the same vector. An answer that is not logical
  // counts as not classed, and results that are not text become a blank, or an empty message.
  c.ok = ok->isLogical() && ok->logical();
  c.type = a[4].isText() ? a[4].str() : " ";
  c.person = a[6].isText() ? a[6].str() : " ";
  c.message = a[17].isText() ? a[17].str() : "";
  return c;
}

std::optional<std::vector<DocumentLetter>> documentLetters(Runtime& rt,
                                                           const PartnerClass* forClass) {
  std::vector<Value> args;
  // Without a class the argument list stays empty, which asks for the document types of all
  // classes.
  if (forClass) args = {Value::chr(forClass->type), Value::chr(forClass->person)};
  std::optional<Value> rows = callByName(rt, "D394T_HDOCA", args);
  if (!rows || !rows->isArray()) return std::nullopt;
  std::vector<DocumentLetter> out;
  for (const Value& r : rows->arrayRef()->items) {
    if (!r.isArray() || r.arrayRef()->items.size() < 2) continue;
    const auto& cells = r.arrayRef()->items;
    const std::string code = cells[0].isText() ? cells[0].str() : "";
    if (code.empty() || code[0] == ' ') continue;
    const std::string letter = code.substr(0, 1);
    // Codes sharing a first character collapse into one entry with the first one's text: "FA"
    // followed by "FB" gives a single "F". Order is kept, and enterLetter relies on it when it
    // proposes the front entry.
    if (holds(out, letter)) continue;
    out.push_back({letter, cells[1].isText() ? rtrimBlanks(cells[1].str()) : ""});
  }
  return out;
}

void enterLetter(Runtime& rt, const LetterPart& p) {
  const std::string var = std::string("TRAN_") + p.letter;
  if (creditorCode(rt, p).empty()) {
    rt.setVar(var, Value::chr(" "));
    return;
  }
  std::optional<std::vector<DocumentLetter>> list = allowed(rt, p);
  // A letter already allowed is kept, and so is one with nothing to compare against. With only "F"
  // allowed, "B" is replaced by "F".
  if (!list || list->empty() || holds(*list, padRight(tranText(rt, p.letter), 1).substr(0, 1)))
    return;
  rt.setVar(var, Value::chr(list->front().letter));
}

std::string letterUnknown(Runtime& rt, const LetterPart& p, const Value& letter) {
  const std::string l = padRight(letter.isText() ? letter.str() : "", 1).substr(0, 1);
  // With a creditor filled in, a blank goes on to the lookup and fails there, since
  // documentLetters drops codes that begin with a blank.
  if (l == " " && creditorCode(rt, p).empty()) return "";
  std::optional<std::vector<DocumentLetter>> all = documentLetters(rt, nullptr);
  // Correspondences without document types: nothing to check against.
  if (!all || all->empty() || holds(*all, l)) return "";
  return "Tip document furnizor nedefinit!";
}

std::string notRecommended(Runtime& rt, const LetterPart& p) {
  std::optional<std::vector<DocumentLetter>> list = allowed(rt, p);
  // Only nullopt is silent. A classed creditor whose list is empty still gets the warning, because
  // no letter can be found in it.
  if (!list) return "";
  const std::string l = padRight(tranText(rt, p.letter), 1).substr(0, 1);
  if (holds(*list, l)) return "";
  return std::string("Tip document ") + p.word + " nerecomandat!";
}

bool supplierUnregistered(Runtime& rt) {
  if (creditorCode(rt, kLetterParts[0]).empty()) return false;
  std::optional<PartnerClass> c = creditorClass(rt, kLetterParts[0]);
  return c && c->ok && trimBlanks(c->type) == "2";
}

void pickLetter(Runtime& rt, const LetterPart& p, int top, int left, int bottom) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return;
  PartnerClass cls;
  std::optional<std::vector<DocumentLetter>> list = allowed(rt, p, &cls);
  // A refused class is told by its message; a missing creditor, date or function leaves the
  // message empty and ends in the beep below.
  if (!cls.ok && !cls.message.empty()) {
    sayError(rt, cls.message);
    return;
  }
  if (!list || list->empty()) {
    tk->beepKey();
    return;
  }
  std::vector<ui::LColumn> cols;
  // Rows count from 1, hence the subtraction. The lambdas hold `list` by reference, which works
  // because the popup closes before this function returns.
  cols.push_back(ui::newLColumn(Value::chr("T"), [&list](int row) {
    return Value::chr((*list)[static_cast<std::size_t>(row - 1)].letter);
  }));
  const std::string title =
      "Tipuri de documente furnizor. Tip part: " + cls.type + "/P" + cls.person;
  // The list is as wide as its columns' headings: the names' heading spans
  // 30 places, or more so that the title fits.
  const std::size_t nameWidth = std::max<std::size_t>(30, title.size() + 2 - 3);
  // With one-character type and person the title has 44 characters, so heading and cells are
  // padded to 43.
  cols.push_back(
      ui::newLColumn(Value::chr(padRight("Denumire", nameWidth)), [&list, nameWidth](int row) {
        return Value::chr(padRight((*list)[static_cast<std::size_t>(row - 1)].text, nameWidth));
      }));
  int current = 1;
  const std::string now = padRight(tranText(rt, p.letter), 1).substr(0, 1);
  // Opens the list on the letter now in the field, or on the first row when it is not listed.
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].letter == now) current = static_cast<int>(i) + 1;
  // Frame, title and headings take five rows besides the letters.
  bottom = std::min(bottom, top + static_cast<int>(list->size()) + 5);
  // The window only shrinks: three letters with top 5 end at row 13, or at the caller's bottom if
  // that is higher up.
  ui::WindowRef w = ui::newListWindow(*tk, "", top, left, bottom, title, Value::chr(col::HELP),
                                      std::move(cols), static_cast<int>(list->size()), current);
  Value chosen = tk->popupWindow(w);
  std::optional<int> row = ui::listChoice(*w);
  if (chosen.isLogical() && chosen.logical() && row)
    rt.setVar(std::string("TRAN_") + p.letter,
              Value::chr((*list)[static_cast<std::size_t>(*row - 1)].letter));
}

}  // namespace qv::stock
