// The account cards' windows. See card_windows.h.
//
// Layer: accounts.
#include "accounts/card_windows.h"

#include <algorithm>
#include <memory>

#include "accounts/card_extract.h"
#include "accounts/revaluation.h"
#include "accounts/vat_due.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/oplog.h"
#include "core/params.h"
#include "core/register_records.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "entity/row_view.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/os/textfile.h"
#include "platform/term/terminal.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/escape_poll.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::accounts {
namespace {

using rundata::area;

// Hands back one of the two pointers it was given and copies nothing, so callers pass literals. A
// side other than Customers gets the suppliers' wording.
const char* word(Side s, const char* customers, const char* suppliers) {
  return s == Side::Customers ? customers : suppliers;
}

// Row 14 while the extraction reads: "Jurnal:", "Document:" and "Data: "
// of the document read, each drawn again only when it changes.
Progress progressLine(ui::Toolkit& tk) {
  // Lives as long as the callback does, and copies of the callback share it. While it is empty,
  // nothing has been drawn yet; afterwards it holds the three texts now on the row.
  auto shown = std::make_shared<std::vector<std::string>>();
  return [&tk, shown](const std::string& journal, const std::string& document, Date day) {
    constexpr int kRow = 14;
    term::Terminal& term = tk.term();
    // The first call blanks the row and fills the memory with a NUL character, which no padded
    // text equals, so all three fields are drawn at once.
    if (shown->empty()) {
      term.say(kRow, 0, std::string(static_cast<std::size_t>(tk.maxCol() + 1), ' '));
      shown->assign(3, std::string(1, '\0'));
    }
    // The fixed widths let a short text wipe out a longer one before it, and they fit the columns:
    // "Jurnal:" and 5 characters take 2 to 13, "Document:" and 27 take 16 to 51, and the date's
    // label starts at 54.
    const std::string now[3] = {padRight(journal, 5), padRight(document, 27), dtoc(day)};
    constexpr int kCols[3] = {2, 16, 54};
    constexpr const char* kLabels[3] = {"Jurnal:", "Document:", "Data: "};
    for (std::size_t i = 0; i < 3; ++i) {
      if ((*shown)[i] == now[i]) continue;
      term.say(kRow, kCols[i], kLabels[i] + now[i]);
      (*shown)[i] = now[i];
    }
  };
}

// The grouping criteria as the form and PE_HLP show them.
const std::vector<std::string> kLevelTexts = {"A-pe conturi     ", "B-pe moneda      ",
                                              "C-pe comenzi     ", "D-pe cod partener",
                                              "E-pe denumire    ", "F-pe facturi     "};

// F1 of a date field: the calendar, its day typed into the field.
void calendarHelp(ui::Toolkit& tk, ui::Get&) {
  // Leaving the calendar without a day gives an empty optional, and the field keeps what it had.
  if (auto chosen = ui::calendar(tk)) ui::handBack(tk, dtoc(*chosen), false);
}

// F1 by a registry name: the pick list under the field.
std::function<void(ui::Toolkit&, ui::Get&)> pickHelp(Runtime& rt, const char* name) {
  // The callback keeps bare pointers to the runtime and to the name, so the runtime must outlive
  // the form and the name should be a literal.
  Runtime* r = &rt;
  return [r, name](ui::Toolkit& tk, ui::Get& g) {
    // The list opens on the row below the field but no lower than maxRow - 8, so it has room down
    // to maxRow - 2. With maxRow 24, a field on row 20 gets its list on rows 16 to 22 instead of
    // starting on 21.
    entity::callHelp(*r, name, std::min(g.row + 1, tk.maxRow() - 8), g.col, tk.maxRow() - 2, false);
  };
}

// The result is one character long whatever the value holds: a value that is not text, or an empty
// one, gives a blank. Callers rely on this when they take [0] or look the result up in a list of
// letters.
std::string oneOf(const Value& v) {
  const std::string s = v.isText() ? v.str() : "";
  return s.empty() ? " " : s.substr(0, 1);
}

// The values the form "EXTRAGERE" edits, each bound to its get.
struct CriteriaValues {
  // Shared pointers, because the gets edit these same values and some field callbacks read or
  // clear a neighbour's value through their own copies. After the form closes, selection() and
  // levels() read here what was typed.
  std::shared_ptr<Value> start, end, creditor, type, partner, firm, account, currency, journal,
      docType;
  std::shared_ptr<Value> level[4];

  CriteriaValues(const Selection& s, const Levels& l) {
    // Texts are padded to the width of their field here and trimmed again in selection(): partner
    // "0002" is edited as seven characters and comes back as "0002".
    auto chr = [](const std::string& v, std::size_t w) {
      return std::make_shared<Value>(Value::chr(padRight(v, w)));
    };
    start = std::make_shared<Value>(Value::date(s.start));
    end = std::make_shared<Value>(Value::date(s.end));
    creditor = chr(std::string(1, s.creditor), 1);
    type = chr(std::string(1, s.partnerType), 1);
    partner = chr(s.partner, 7);
    firm = chr(s.firmTypes, 10);
    account = chr(s.account, 11);
    currency = chr(std::string(1, s.currency), 1);
    journal = chr(s.journal, 5);
    docType = chr(s.docType, 5);
    // A level whose letter matches no criterion becomes 17 blanks, which levels() reads back as a
    // blank letter. Levels " B F" thus show an empty line, "B-pe moneda", an empty line and "F-pe
    // facturi".
    for (int i = 0; i < 4; ++i) {
      std::string text(17, ' ');
      for (const std::string& t : kLevelTexts)
        if (t[0] == l.at[i]) text = t;
      level[i] = std::make_shared<Value>(Value::chr(text));
    }
  }

  // The selection the values stand for (the document-date choice kept).
  Selection selection(bool suppliers, bool byDocDate) const {
    Selection n;
    // A value that is no longer a date counts as an empty date, so criteriaError has to judge it
    // like a period left blank.
    n.start = start->isDate() ? start->date() : Date{};
    n.end = end->isDate() ? end->date() : Date{};
    // The form has no such row for customers, so their selection gets a blank here whatever the
    // value was at the start.
    n.creditor = suppliers ? oneOf(*creditor)[0] : ' ';
    n.partnerType = oneOf(*type)[0];
    n.partner = rtrimBlanks(partner->str());
    n.firmTypes = rtrimBlanks(firm->str());
    n.account = rtrimBlanks(account->str());
    n.currency = oneOf(*currency)[0];
    n.journal = rtrimBlanks(journal->str());
    n.docType = rtrimBlanks(docType->str());
    n.byDocDate = byDocDate;
    return n;
  }

  // The first character of a level's text is its code, "E-pe denumire" giving 'E'. This works
  // because the texts in kLevelTexts begin with their letters.
  Levels levels() const {
    Levels m;
    for (int i = 0; i < 4; ++i) m.at[i] = oneOf(*level[i])[0];
    return m;
  }
};

// The form's rows, from the period down; the gets in their order.
struct CriteriaRows {
  // Texts and gets are collected apart, because criteriaForm appends the gets after all the texts
  // and computes field numbers from that order. The order of the gets is also the order of the
  // fields.
  std::vector<ui::FormItem> items;
  std::vector<ui::GetRef> gets;
  // Rows 1 and 2 hold the heading and the period. Each add function draws at this row and moves it
  // on, so the calls in criteriaForm set the layout from top to bottom.
  int row = 3;
};

// The supplier's kind (suppliers only).
void addCreditorRow(const CriteriaValues& v, CriteriaRows& f) {
  f.items.push_back(ui::sayItem(f.row, 2, "Tip furnizor   :"));
  auto g = ui::newGet(col::TIPFURN, ui::bindValue(v.creditor), f.row, 19, "!");
  // The trailing space in the list admits the blank, meaning every kind. The lookup needs the
  // single character from oneOf, since an empty string would be found in any list.
  g->postValidate = [](ui::Get& x, bool) {
    const std::string v = oneOf(x.bufferValue());
    return ui::hValid(std::string("FVC ").find(v) != std::string::npos,
                      "Tastati: F,V,C sau spatiu !");
  };
  g->cargo.help = "F-furnizor, V-vama, C-cheltuieli, ' '-toate";
  f.gets.push_back(g);
  ++f.row;
}

// The partner: its kind, its code and, for firms, the firm types.
void addPartnerRow(Runtime& rt, Side side, const CriteriaValues& v, CriteriaRows& f) {
  const int row = f.row;
  f.items.push_back(ui::sayItem(row, 2, word(side, "Client         :", "Furnizor       :")));
  f.items.push_back(ui::sayItem(row, 20, "-"));
  f.items.push_back(ui::sayItem(row, 30, "Tip firma :"));
  auto gType = ui::newGet(col::TIPPART, ui::bindValue(v.type), row, 19, "!");
  // The type rules its two neighbours. A changed type empties the partner code, which belonged to
  // the old type, and any type but "F" empties the firm types. A refused letter returns first, so
  // a typing mistake clears nothing.
  gType->postValidate = [vPartner = v.partner, vFirm = v.firm](ui::Get& x, bool changed) {
    const std::string v = oneOf(x.bufferValue());
    if (std::string("FPGS ").find(v) == std::string::npos)
      return ui::hValid(false, "Tastati: F,P,G,S sau spatiu !");
    if (changed) *vPartner = Value::chr(std::string(7, ' '));
    if (v != "F") *vFirm = Value::chr(std::string(10, ' '));
    return true;
  };
  gType->cargo.help = "F-firme, P-Persoane, G-gestiuni, S-sectii";
  auto gPartner = ui::newGet(col::PARTENER, ui::bindValue(v.partner), row, 21, "@!");
  // F1: the list of the partners of the type chosen before.
  gPartner->cargo.f1 = [&rt, vType = v.type](ui::Toolkit& k, ui::Get& g) {
    // Read from the bound value, not from the get on the screen, so the list follows the type as
    // last stored. With a blank type there is no list to choose from, only the warning.
    const std::string type = oneOf(*vType);
    if (type == " ") {
      rundata::sayWarning(rt, "Lista de valori numai pentru F,P,G,S in cimpul precedent !", 0);
      return;
    }
    (void)callByName(
        rt, "HLP_PART",
        {Value::num(std::min(g.row + 1, k.maxRow() - 8)), Value::num(g.col),
         Value::num(k.maxRow() - 2), Value::logical(false), Value::chr(type), Value::chr("")});
  };
  auto gFirm = ui::newGet("TIPFIRMA", ui::bindValue(v.firm), row, 42, "@!");
  gFirm->cargo.f1 = [&rt, help = entity::dictionaryHelp("Tip firma   ")](
                        ui::Toolkit& k, ui::Get& g) { help(rt, g.row + 2, g.col, k.maxRow() - 2); };
  // The field can be entered only for firms. For the other types it is passed over, and the check
  // on the type has already blanked it.
  gFirm->preValidate = [vType = v.type](ui::Get&) { return oneOf(*vType) == "F"; };
  f.gets.insert(f.gets.end(), {gType, gPartner, gFirm});
  ++f.row;
}

// The account and the currency kind.
void addAccountRow(Runtime& rt, Side side, const CriteriaValues& v, CriteriaRows& f) {
  const int row = f.row;
  f.items.push_back(ui::sayItem(row, 2, word(side, "Cont client    :", "Cont furnizor  :")));
  f.items.push_back(ui::sayItem(row, 32, "Tip moneda:"));
  auto gAccount = ui::newGet(col::CONT, ui::bindValue(v.account), row, 19, "@!");
  auto gCurrency = ui::newGet("TIPMON", ui::bindValue(v.currency), row, 44, "!");
  gAccount->cargo.f1 = pickHelp(rt, "HLP_CONT");
  gCurrency->cargo.help = "L-lei, V-valuta, ' '-toate";
  // A blank asks for lei and currency together, which is why the list of accepted letters ends in
  // a space.
  gCurrency->postValidate = [](ui::Get& x, bool) {
    const std::string v = oneOf(x.bufferValue());
    return ui::hValid(std::string("VL ").find(v) != std::string::npos,
                      "Tastati: L, V sau spatiu !");
  };
  f.gets.insert(f.gets.end(), {gAccount, gCurrency});
  ++f.row;
}

// The documents' journal and type.
void addDocumentRow(Runtime& rt, Side side, const CriteriaValues& v, CriteriaRows& f) {
  // The side decides the labels and, in the help for the document type, which journals are
  // offered: "MR" for suppliers, "MVF" for customers.
  const bool suppliers = side == Side::Suppliers;
  const int row = f.row;
  f.items.push_back(ui::sayItem(row, 2, word(side, "Jurnal facturi :", "Jurnal receptie:")));
  f.items.push_back(ui::sayItem(row, 32, "Tip docum.:"));
  auto gJournal = ui::newGet("JURNAL", ui::bindValue(v.journal), row, 19, "@!");
  auto gDocType = ui::newGet(col::TIPDOC, ui::bindValue(v.docType), row, 44, "@!");
  gJournal->cargo.f1 = pickHelp(rt, "HLP_TJUR");
  // F1: the document types of the journals of the documents read.
  gDocType->cargo.f1 = [&rt, suppliers](ui::Toolkit& k, ui::Get& g) {
    (void)callByName(rt, "HLP_TDOC",
                     {Value::num(std::min(g.row + 1, k.maxRow() - 8)), Value::num(g.col),
                      Value::num(k.maxRow() - 2), Value::logical(false), Value::chr(""),
                      Value::chr(suppliers ? "MR   " : "MVF  ")});
  };
  f.gets.insert(f.gets.end(), {gJournal, gDocType});
  // Two rows on, leaving an empty one before the grouping levels. For customers the documents are
  // on row 5, the heading on 7 and the levels on 8 to 11; for suppliers everything is one row
  // lower.
  f.row += 2;
}

// The four grouping levels.
void addLevelRows(Runtime& rt, const CriteriaValues& v, CriteriaRows& f) {
  f.items.push_back(ui::sayItem(f.row, 2, "CRITERII DE GRUPARE:"));
  for (int i = 0; i < 4; ++i) {
    ++f.row;
    f.items.push_back(ui::sayItem(f.row, 2, "Nivelul " + std::to_string(i + 1) + ".:"));
    auto g = ui::newGet("NIVEL" + std::to_string(i + 1), ui::bindValue(v.level[i]), f.row, 14);
    // The whole text must match, trailing blanks aside, or the level must be blank. A lone "F" is
    // refused, and so is "F-pe facturie" with a letter left over from a longer text.
    g->postValidate = [](ui::Get& x, bool) {
      const std::string v = x.bufferValue().isText() ? x.bufferValue().str() : "";
      bool ok = isBlank(v);
      for (const std::string& t : kLevelTexts) ok = ok || rtrimBlanks(v) == rtrimBlanks(t);
      return ui::hValid(ok, "Valoare incorecta !");
    };
    // levelHelp puts the chosen text into the field itself, so its result is not needed here.
    g->cargo.f1 = [&rt](ui::Toolkit&, ui::Get& x) { (void)levelHelp(rt, x.row + 1, x.col); };
    f.gets.push_back(g);
  }
}

// The form "EXTRAGERE"; false when closed without accepting (or in "V").
bool criteriaForm(Runtime& rt, ui::Toolkit& tk, Side side, char mode, Selection* s, Levels* l) {
  // The form edits these copies. The caller's selection and levels are overwritten only after the
  // form is accepted and criteriaError finds nothing, so closing it leaves them as they were.
  const CriteriaValues v(*s, *l);
  const bool suppliers = side == Side::Suppliers;
  CriteriaRows f;
  f.items = {ui::sayItem(1, 2, "CRITERII DE SELECTARE:"), ui::sayItem(2, 2, "Perioada       :"),
             ui::sayItem(2, 30, "-")};
  auto gStart = ui::newGet("DATAINC", ui::bindValue(v.start), 2, 19);
  auto gEnd = ui::newGet("DATASF", ui::bindValue(v.end), 2, 32);
  gStart->cargo.f1 = gEnd->cargo.f1 = calendarHelp;
  f.gets = {gStart, gEnd};
  if (suppliers) addCreditorRow(v, f);
  addPartnerRow(rt, side, v, f);
  addAccountRow(rt, side, v, f);
  addDocumentRow(rt, side, v, f);
  // The number of fields before level 1, 9 for customers and 10 for suppliers. It is taken here,
  // before the levels are added, to find level 1 again after a refusal.
  const std::size_t firstLevel = f.gets.size();
  addLevelRows(rt, v, f);
  std::vector<ui::FormItem>& items = f.items;
  const std::vector<ui::GetRef>& gets = f.gets;
  // The gets go in after the last text, the order on which the number of the first field below
  // depends. Nothing may be added to the items after this loop.
  for (const ui::GetRef& g : gets) {
    g->cargo.status = ui::kGetValid;
    items.push_back(g);
  }
  // Returning false here makes cardsExtract stop before it extracts, so viewing the criteria
  // leaves the cards alone.
  if (mode == 'V') {
    auto w = ui::newGetWindow(tk, "", 2, 12, 21, 67, std::string("EXTRAGERE"), Value(), items);
    // Only shown: drawn with the stored values, then any key closes it.
    ui::WindowScope shown(tk, w);
    tk.mesHlp("Tastati orice pentru continuare");
    (void)tk.inkey(0);
    tk.mesHlp("");
    return false;
  }
  // The form's first field, and after a refused check the period start or
  // level 1 (items are 1-based: the texts, then the fields).
  const int firstGet = static_cast<int>(items.size() - gets.size()) + 1;
  int startAt = firstGet;
  // Each round builds a new window over the same items and bound values, so after a refusal the
  // user finds the entries as typed and has only to correct them.
  for (;;) {
    auto w =
        ui::newGetWindow(tk, "", 2, 12, 21, 67, std::string("EXTRAGERE"), Value(), items, startAt);
    const Value accepted = tk.popupWindow(w);
    if (!accepted.isLogical() || !accepted.logical()) return false;
    Selection n = v.selection(suppliers, s->byDocDate);
    Levels m = v.levels();
    // Set by criteriaError: 0 sends the user back to the start of the period, any other number to
    // level 1.
    int field = 0;
    const std::string problem = criteriaError(n, m, &field);
    if (problem.empty()) {
      *s = n;
      *l = m;
      return true;
    }
    rundata::sayError(rt, problem);
    // For customers a refused grouping resumes at item 16 + 9 = 25, which is level 1.
    startAt = firstGet + (field == 0 ? 0 : static_cast<int>(firstLevel));
  }
}

// "aaaa.ll.zz"
std::string dayText(Date d) {
  // An empty date becomes ten blanks, the width of a written one, so the text after it keeps its
  // column.
  return d.empty() ? std::string("          ") : dtoc(d);
}

}  // namespace

// The criteria are kept in the cards themselves and read from the current row. With no table open
// or no cards the result is false and the outputs are untouched.
bool storedCriteria(Runtime& rt, Side side, Selection* s, Levels* l) {
  table::Table* t = area(rt, cardAlias(side));
  if (!t) return false;
  // Past the last row there is nothing to read, so the first row is used; this moves the table. If
  // it is still at the end after that, the table is empty.
  if (t->eof()) (void)t->goTop();
  if (t->eof()) return false;
  *s = Selection::parse(rundata::text(*t, col::FILTRU));
  *l = Levels::parse(rundata::text(*t, col::GRUPARE));
  return true;
}

bool levelHelp(Runtime& rt, int top, int left) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  std::vector<std::string> rows = kLevelTexts;
  // The last row is blank, so that a level can be cleared from the list.
  rows.emplace_back(17, ' ');
  const int count = static_cast<int>(rows.size());
  // The window takes its seven rows and a frame, top to top + 8, and is moved up if it would not
  // fit. With maxRow 24 the lowest top is 15 and the bottom 23; the top never goes above row 1.
  top = std::max(1, std::min(top, tk->maxRow() - count - 2));
  // As wide as its title.
  const std::string title = "CRITERII DE GRUPARE";
  const int width = static_cast<int>(title.size());
  auto list = ui::newListWindow(
      *tk, "", top, std::min(left, tk->maxCol() - width - 3), top + count + 1, title,
      Value::chr("POPUP"),
      {ui::newLColumn(Value::num(width),
                      [rows, width](int row) {
                        return Value::chr(padRight(rows[static_cast<std::size_t>(row - 1)],
                                                   static_cast<std::size_t>(width)));
                      })},
      count);
  // Each criterion is chosen by its lower-case letter too (the blank by a
  // space).
  int chosen = 0;
  // The letter comes from the position, 'a' for the first text and 'f' for the sixth, so
  // kLevelTexts must stay in the order of its letters. The callbacks hold a reference to the local
  // choice, which is good only while this function runs.
  for (int i = 0; i < count; ++i)
    tk->setExitKey(list.get(), ui::Key{i < count - 1 ? 'a' + i : ' ', "",
                                       [&chosen, i](ui::Toolkit&, const ui::KeyCall&) {
                                         chosen = i + 1;
                                         return Value::logical(true);
                                       }});
  const Value v = tk->popupWindow(list);
  // A letter has already set the choice, so the window's answer matters only when none was
  // pressed. Then the list must have been accepted with a row on it, otherwise the field is left
  // alone.
  if (!chosen) {
    const std::optional<int> row = ui::listChoice(*list);
    if (!v.isLogical() || !v.logical() || !row) return false;
    chosen = *row;
  }
  ui::handBack(*tk, rows[static_cast<std::size_t>(chosen - 1)], false);
  return true;
}

bool cardsExtract(Runtime& rt, Side side, const ExtractRequest& r) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // The cards are opened before anything is asked. If they cannot be had, for instance because
  // another workstation holds them, the form does not appear.
  if (!tk || !openCards(rt, side)) return false;
  Selection s;
  Levels l;
  const bool stored = storedCriteria(rt, side, &s, &l);
  // Modes 'V' and 'R' work on the stored criteria and end here when there are none. The other
  // modes propose a new selection.
  if (r.mode == 'V' || r.mode == 'R') {
    if (!stored) return false;
  } else {
    const Date month = rundata::varDate(rt, "DATAVELTO");
    // Starting from an empty selection keeps the partner, account or journal of the last
    // extraction from slipping into this one. The stored levels, in contrast, stay proposed unless
    // a preset replaces them.
    s = Selection{};
    // The period proposed is the whole working month: with a date in March 2024 it runs from the
    // 1st to the 31st.
    s.start = month.empty() ? Date{} : Date::fromYmd(month.year(), month.month(), 1);
    s.end = h_Ldom(s.start);
    // Without stored cards to take the levels from, the grouping proposed is by name.
    if (!stored) l = Levels::parse("E   ");
    if (r.preset) {
      s.currency = r.preset->currency;
      l = r.preset->levels;
      s.byDocDate = r.preset->byDocDate;
    } else {
      s.currency = r.currency;
    }
  }
  if (!criteriaForm(rt, *tk, side, r.mode, &s, &l)) return false;
  tk->mesHlp("Asteptati !");
  // The progress line's row comes back as it was.
  const std::string under = tk->term().save(14, 0, 14, tk->maxCol());
  const Extraction x = extractCards(rt, side, s, l, ui::escapePoll(*tk), progressLine(*tk));
  tk->term().restore(14, 0, 14, tk->maxCol(), under);
  tk->mesHlp("");
  // An extraction that ends undone without an error text closes silently; the caller learns of it
  // from the result.
  if (!x.done && !x.error.empty()) rundata::sayError(rt, x.error, 1);
  // The error list is shown whether or not the extraction was done, since a finished one may have
  // errors to report too.
  if (x.showErrors)
    (void)ui::viewFile(*tk, x.errorFile,
                       word(side, "EXTRAGERE FISE CLIENTI", "EXTRAGERE FISE FURNIZOR"), 100, 66);
  return x.done;
}

bool cardsView(Runtime& rt, Side side) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, cardAlias(side));
  if (!tk || !t || t->eof()) return false;
  using rundata::date;
  using rundata::num;
  using rundata::text;
  // Builds the text from the row the table stands on at the time of the call. stepRowView moves
  // the table and calls it again, so nothing read from a row may be kept outside.
  auto view = [&] {
    // The kind of row decides the title. Whatever is not a balance, an invoice or a revaluation is
    // titled "INCASARE", on the suppliers' side as well.
    const std::string kind = text(*t, col::TIPINR);
    const char* what = kind == kOpening || kind == kTotals ? "SOLD"
                       : kind == kInvoice                  ? "FACTURA"
                       : kind == kRevalued                 ? "REEVALUARE"
                                                           : "INCASARE";
    const bool currency = !isBlank(text(*t, col::MONEDA));
    // A row with a currency shows the whole sum, a row in lei only its result. For 100 EUR at 4.9
    // the line reads 100.00 EUR x 4.900000 = 490.00, with the numbers padded so the lines stay
    // aligned.
    auto amount = [&](const char* label, const char* cur, const char* lei) {
      std::string l = padRight(label, 12);
      if (currency)
        l += formatNumber(num(*t, cur), 14, 2) + " " + text(*t, col::MONEDA) + " x" +
             formatNumber(num(*t, col::CURS), 12, 6) + " =";
      return l + formatNumber(num(*t, lei), 15, 2);
    };
    const std::string vatDone = side == Side::Customers ? col::INCTVA : col::PLATVA;
    std::vector<std::string> lines = {
        "Partener : " + text(*t, col::TIPPART) + "-" + text(*t, col::PARTENER) + " " +
            text(*t, col::DENUMIRE),
        "Cont     : " + text(*t, col::CONT) + "   Comanda: " + text(*t, col::NRCMD),
        "Factura  : " + text(*t, col::JUR) + "/" + text(*t, col::NR) + "-" +
            text(*t, col::TIPFACT) + "  Scadenta: " + dayText(date(*t, col::DATASCAD)),
        "Inc/Plati: " + text(*t, col::JURIP) + "/" + text(*t, col::NRFILA) +
            "  Data: " + dayText(date(*t, col::DATA)),
        "Document : " + text(*t, col::TIPDOC) + " " + text(*t, col::NRDOC) + " " +
            dayText(date(*t, col::DATADOC)),
        "",
        amount("Facturat:", col::DOLFAC, col::VALFAC),
        amount(word(side, "Incasat:", "Platit:"), col::DOLPLA, col::VALPLA),
        "TVA neexig.: " + formatNumber(num(*t, col::VALTVA), 15, 2) + "  TVA exigib.: " +
            formatNumber(num(*t, vatDone.c_str()), 15, 2) + "  " + text(*t, col::OPTVA)};
    return entity::RowView{std::string("VIZUALIZARE ") + what, std::move(lines)};
  };
  return entity::stepRowView(*tk, *t, view, "PgDn       - Rindul urmator",
                             "PgUp       - Rindul anterior");
}

void leaveCards(Runtime& rt, Side side) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, cardAlias(side));
  if (!tk || !t) return;
  // Only "D" empties the cards. A question left unanswered or answered "N" returns with everything
  // kept.
  std::string answer;
  if (!tk->mesQry(word(side, "Golire fise clienti ? [D,N]:", "Golire fise furnizori ? [D,N]:"),
                  "DN", answer) ||
      answer != "D")
    return;
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = 'O';
  ctx.table = t;
  ctx.alias = cardAlias(side);
  ctx.title = word(side, "Fise clienti", "Fise furnizori");
  // The operation concerns the whole table and not one row, so the log gets an empty key.
  ctx.key = [] { return std::string(); };
  // Without the log's lock the cards are not emptied, so the step is not taken while the log
  // cannot be reached.
  if (!log.lock(ctx)) return;
  const bool opened =
      log.log('<', ctx, std::nullopt, word(side, "Golire fise clienti", "Golire fise furnizori"));
  // The log is released while the cards are emptied and locked again for the closing record, so it
  // is not held during the work. The closing '>' is written only if the opening '<' was.
  log.unlock();
  (void)emptyCards(rt, side);
  if (opened && log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
}

bool cardsRevalue(Runtime& rt, Side side) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, cardAlias(side));
  if (!tk || !t) return false;
  const bool c = side == Side::Customers;
  // Only the setting "2" selects the second method; any other value runs the first.
  const bool second = revaluationMethod(rt, side) == "2";
  Selection s;
  Levels l;
  // The end of the stored period is the date shown in the question, so without stored criteria
  // there is nothing to ask.
  if (!storedCriteria(rt, side, &s, &l)) return false;
  const bool anySign = cardSetting(rt, side, "REEV_FACT_NEGATIVE", "") == "DA";
  char end[16];
  std::snprintf(end, sizeof end, "%04d/%02d/%02d", s.end.year(), s.end.month(), s.end.dayOfMonth());
  std::vector<std::string> lines = {
      "",
      std::string("Executa reevaluarea facturilor in valuta cu sold ") + (anySign ? "# 0" : "> 0"),
      std::string("Data documentelor de reevaluare este sfarsitul perioadei: ") + end,
      c ? "Cursurile utilizate vor fi cele din ultima zi bancara a perioadei."
        : "Cursurile utilizate vor fi cele diin ultima zi bancara a perioadei.",
      c ? "Documentele de reevaluare REVC se creeaza in jurnalele MIRx"
        : "Documentele de reevaluare REVF se creeaza in jurnalele MIRx",
      "",
      "Inainte de lansare:",
      "-Anulati documentele de incasare corespunzatoare facturilor",
      " in valuta care sunt ulterioare datei reevaluarii.",
      "-Incarcati cursurile de schimb pentru ultima zi bancara din",
      " perioada/luna.",
      "",
      "Executati ?"};
  // The texts are replaced and removed by position: 7 and 8 are the two lines on cancelling
  // settlements. A line added above them in the list must move these indexes too.
  if (!c) lines[7] = "-Anulati documentele de plata corespunzatoare facturilor";
  // The second method keeps later settlements: no lines on cancelling them.
  if (second) lines.erase(lines.begin() + 7, lines.begin() + 9);
  // The box opens on " Nu ", its second button, so pressing Enter at once does not start the
  // revaluation.
  auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt,
                          std::string("REEVALUARE FACTURI IN VALUTA"), Value::chr("POPUP"),
                          std::move(lines), {" Da ", " Nu "}, 2);
  const Value v = tk->popupWindow(w);
  if (!v.isLogical() || !v.logical() || ui::optionsChoice(*w) != 1) return false;
  // The revaluation may move the table, so the row the user was on is noted and sought again
  // afterwards. Zero stands for a table at its end, which is then left where it is.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  tk->mesHlp("Verificare, asteptati !");
  const RevaluationProgress progress = [tk](const std::string& text) { tk->mesHlp(text); };
  const RevaluationResult r =
      second ? revalueMethod2(rt, side, progress) : revalueMethod1(rt, side, progress);
  tk->mesHlp("");
  if (at) (void)t->goTo(at);
  // The error list and the message do not exclude each other: with both, the list is viewed first
  // and the message follows.
  if (!r.errors.empty()) {
    const std::string file = errorListPath(rt, side);
    std::string list = "LISTA DE ERORI:\r\n";
    for (const std::string& e : r.errors) list += e + "\r\n";
    (void)writeWholeFile(runEnv(rt), file, list);
    (void)ui::viewFile(*tk, file, "REEVALUARE FACTURI IN VALUTA", 100, 66);
  }
  if (!r.message.empty()) rundata::sayError(rt, r.message);
  return r.done;
}

// Passing VatRule::None as the rule wanted accepts whichever rule applies; another value lets the
// command run only under that rule.
bool cardsVatDue(Runtime& rt, VatRule only) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !area(rt, "facf")) return false;
  std::string refusal;
  const VatRule rule = vatRule(rt, &refusal);
  // A refusal has a text and is shown. No rule, or a rule other than the one asked for, returns
  // false below without a word.
  if (!refusal.empty()) {
    rundata::sayError(rt, refusal);
    return false;
  }
  if (rule == VatRule::None || (only != VatRule::None && rule != only)) return false;
  const bool early = rule == VatRule::Before2014;
  std::vector<std::string> lines =
      early ? std::vector<std::string>{"",
                                       "Pentru facturile cu TVA la incasare cu sold neincasat",
                                       "pentru care exigibilitatea intervine dupa 90 de zile",
                                       "pana la sfarsitul perioadei fiscale, ",
                                       "genereaza documente TVAI in jurnalul MII,",
                                       "astfel TVA aferent soldului neincasat devine exigibil.",
                                       "",
                                       "Executati ?"}
            : std::vector<std::string>{"",
                                       "Pentru facturile cu TVA la incasare",
                                       "pentru care nu s-a calculat TVA exigibil ",
                                       "la intocmirea documentelor de incasare,",
                                       "genereaza documente TVAI in jurnalul MII,",
                                       "astfel TVA aferent soldului incasat devine exigibil.",
                                       "",
                                       "Executati ?"};
  auto w = ui::newOptions(*tk, "", std::nullopt, std::nullopt, std::string("Generare TVA exigibil"),
                          Value::chr("POPUP"), std::move(lines), {" Da ", " Nu "}, 1);
  const Value v = tk->popupWindow(w);
  if (!v.isLogical() || !v.logical() || ui::optionsChoice(*w) != 1) return false;
  const VatDue r = vatMadeDue(rt);
  // A message ends the command as failed, before any list of operations is written or shown.
  if (!r.message.empty()) {
    rundata::sayError(rt, r.message);
    return false;
  }
  // With no operations to list the viewer is skipped, but the result still tells whether the run
  // was done.
  if (r.lines.empty()) return r.done;
  const std::string file = errorListPath(rt, Side::Customers);
  // The list holds the operations carried out and not errors, though it goes to the same path as
  // the customers' error list.
  std::string text = "JURNAL OPERATII:\r\n";
  for (const std::string& l : r.lines) text += l + "\r\n";
  (void)writeWholeFile(runEnv(rt), file, text);
  (void)ui::viewFile(*tk, file, "Generare TVA exigibil", early ? 120 : 125, 66);
  return r.done;
}

bool cardsProvisions(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = area(rt, "facf");
  if (!tk || !t) return false;
  Selection s;
  Levels l;
  // The provisions are dated at the end of the stored period, so cards without criteria cannot be
  // used. The command works on the customers' cards alone.
  if (!storedCriteria(rt, Side::Customers, &s, &l)) return false;
  char end[16];
  std::snprintf(end, sizeof end, "%04d/%02d/%02d", s.end.year(), s.end.month(), s.end.dayOfMonth());
  auto w = ui::newOptions(
      *tk, "", std::nullopt, std::nullopt, std::string("CALCUL PROVIZIOANE"), Value::chr("POPUP"),
      {"", "Calculeaza provizioanele pentru facturile neincasate.",
       std::string("Data documentelor de provizioane este sfarsitul perioadei: ") + end,
       "Documentele de provizion PRV se creeaza in jurnalele MIP", "", "Executati ?"},
      {" Da ", " Nu "}, 2);
  const Value v = tk->popupWindow(w);
  if (!v.isLogical() || !v.logical() || ui::optionsChoice(*w) != 1) return false;
  // The same care as in cardsRevalue: the row is noted before the calculation and restored before
  // any list or message appears.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  tk->mesHlp("Verificare, asteptati !");
  const RevaluationResult r = provisions(rt, [tk](const std::string& text) { tk->mesHlp(text); });
  tk->mesHlp("");
  if (at) (void)t->goTo(at);
  if (!r.errors.empty()) {
    const std::string file = errorListPath(rt, Side::Customers);
    std::string list = "LISTA DE ERORI:\r\n";
    for (const std::string& e : r.errors) list += e + "\r\n";
    (void)writeWholeFile(runEnv(rt), file, list);
    (void)ui::viewFile(*tk, file, "CALCUL PROVIZIOANE FACTURI", 100, 66);
  }
  if (!r.message.empty()) rundata::sayError(rt, r.message);
  // Errors listed above do not by themselves make the result false; the caller gets what the
  // calculation reported.
  return r.done;
}

}  // namespace qv::accounts
