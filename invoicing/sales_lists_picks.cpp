// The invoices' pick lists. See sales_lists_picks.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists_picks.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "entity/table_pick.h"
#include "invoicing/invoice_browse.h"
#include "invoicing/invoice_rules.h"
#include "output/printjob.h"
#include "platform/formula/registry.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using entity::BrowseColumn;
using rundata::num;
using rundata::text;

// Settings the three table pick lists share; each caller then sets its own columns and start
// position, and where needed its frame and row test. NRFAC is the code field, so it is the
// document's number that goes back to the calling field.
entity::TablePick basePick(const InvoicePickArgs& a) {
  entity::TablePick p;
  p.alias = "fac";
  p.frame = "HLP_FAC";
  p.title = "Facturi/iesiri";
  p.operations = "{|o,a| OP_FAC(o,a)}";
  p.viewText = "Alt V      - Vizualizare factura";
  p.code = col::NRFAC;
  p.top = a.top;
  p.left = a.left;
  p.bottom = a.bottom;
  p.enter = a.enter;
  return p;
}

// Takes the column by value, so the filter lands on a copy and the shared entity definition keeps
// its own. An empty filter replaces whatever filter the column had.
BrowseColumn filtered(BrowseColumn c, const std::string& filter) {
  c.filter = filter;
  return c;
}

// The partner asked for, as kind letter and code.
std::pair<std::string, std::string> partnerOf(const std::string& p) {
  const std::string s = trimBlanks(p);
  if (s.empty()) return {"", ""};
  // "F0002" and "F-0002" both give kind "F" and code "0002"; a lone "F" gives an empty code.
  const std::size_t from = s.size() > 1 && s[1] == '-' ? 2 : 1;
  return {s.substr(0, 1), trimBlanks(s.substr(from))};
}

// Without a toolkit the screen counts as narrow.
bool wideScreen(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  return tk && tk->maxCol() >= 100;
}

}  // namespace

// The currency decides the amount columns. None asked for: rest in lei, currency code, rest in
// currency. One asked for: total and rest in that currency only. With a.all: total and rest in
// currency, then rest in lei and the currency code. The row test and the start position are set
// last, and pickFromTable runs the list.
bool pickInvoice(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a) {
  using namespace icol;
  const std::vector<BrowseColumn>& c = def.columns;
  entity::TablePick p = basePick(a);
  // All columns: journal and type on any screen, and the amounts both in
  // currency and in lei whatever the currency asked for.
  if (a.all || wideScreen(rt)) p.columns = {c[kJur], c[kType]};
  p.columns.push_back(c[kNr]);
  p.columns.push_back(entity::columnOf("Nr.regim spec.", col::NRRS, 6));
  p.columns.push_back(c[kDate]);
  p.columns.push_back(c[kClient]);
  const std::string currency = trimBlanks(a.currency);
  // Beside the amounts in lei, the currency's are headed as such, so two
  // columns never read "De incasat" with two figures.
  auto inCurrency = [](BrowseColumn col, const std::string& heading) {
    // The new heading is padded on the left to at least the old one's length, so it stays
    // right-aligned over the figures and the heading never gets shorter.
    const std::size_t width = std::max(col.heading.size(), heading.size());
    col.heading = std::string(width - heading.size(), ' ') + heading;
    return col;
  };
  // True when lei and currency amounts stand side by side, the case in which the currency columns
  // need their own headings.
  const bool both = currency.empty() || a.all;
  const std::string open = a.toCollect ? ">0" : "";
  if (!currency.empty() || a.all) {
    p.columns.push_back(both ? inCurrency(c[kCurTotal], "Total val.") : c[kCurTotal]);
    p.columns.push_back(both ? inCurrency(c[kCurRest], "De inc.val.")
                             : filtered(c[kCurRest], open));
  }
  if (both) {
    // An invoice in lei shows what is left to collect in lei first.
    if (a.all) {
      p.columns.push_back(filtered(c[kRest], currency.empty() ? open : ""));
    } else {
      p.columns.insert(p.columns.end(), {filtered(c[kRest], open), c[kCurrency],
                                         inCurrency(c[kCurRest], "De inc.val.")});
    }
    if (a.all) p.columns.push_back(c[kCurrency]);
  }
  // A filter on the column's value, separate from the row test in p.keep below.
  p.columns.push_back(filtered(c[kCode], "F"));
  p.columns.push_back(c[kStValid]);
  const auto [kind, code] = partnerOf(a.partner);
  // A partner given by kind letter alone, such as "F", does not restrict the rows: the code must
  // be there too. With neither code nor currency, p.keep stays unset.
  if (!code.empty() || !currency.empty())
    p.keep = [kind, code, currency](table::Table& t) {
      if (!currency.empty() && trimBlanks(text(t, col::MONEDA)) != currency) return false;
      return code.empty() || (trimBlanks(text(t, col::TIPBENEF)) == kind &&
                              trimBlanks(text(t, col::CODBENEF)) == code);
    };
  // Copies for the lambda below, so that it does not refer back to the caller's arguments.
  const std::string journal = a.journal, type = a.type, number = a.number;
  p.position = [journal, type, number](Runtime&, table::Table& t) {
    // The seek keys start with a journal or type padded to five characters, so "MVF" and "240010"
    // are sought as "MVF  240010". A number with a journal uses order 5, a number alone goes by
    // type in order 1, and no number at all means the journal's end. The seeks are soft: a number
    // that does not exist puts the list on the next key.
    if (!trimBlanks(number).empty() && !trimBlanks(journal).empty()) {
      (void)t.setOrder(5);
      (void)t.seek(Value::chr(padRight(journal, 5) + number), table::SeekMode::Soft);
    } else if (!trimBlanks(number).empty()) {
      (void)t.setOrder(1);
      (void)t.seek(Value::chr(padRight(type, 5) + number), table::SeekMode::Soft);
    } else {
      // The journal's last document.
      (void)t.setOrder(5);
      // "\x7f" sorts after digits and letters, so the soft seek for "MVF  \x7f" stops on the first
      // row past that journal, for instance an "MVI  " one, and one step back is the journal's
      // last document. At end of file there is no row to step back from, hence goBottom. A journal
      // without documents ends on the row before its place.
      const std::string j = padRight(journal, 5);
      (void)t.seek(Value::chr(j + "\x7f"), table::SeekMode::Soft);
      if (t.eof())
        (void)t.goBottom();
      else
        (void)t.skip(-1);
    }
  };
  return entity::pickFromTable(rt, def, p);
}

// Of the arguments only the window's place and the Enter flag count here; journal, type, number,
// currency, partner and the two column switches are not read.
bool pickTransportInvoice(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a) {
  using namespace icol;
  const std::vector<BrowseColumn>& c = def.columns;
  entity::TablePick p = basePick(a);
  p.frame = "HLP_FACET";
  p.columns = {c[kType],    c[kNr],     c[kDate],    c[kClient],  c[kEtMass],
               c[kEtValue], c[kEtType], c[kEtPhase], c[kEtState], c[kFacSt]};
  // From the working day on.
  p.position = [](Runtime& r, table::Table& t) {
    // The day is sought as text, year first, so 31 May 2024 becomes "20240531" and text order
    // equals date order. The soft seek takes the first document of that day or, if it has none, of
    // the next day that does.
    const Value day = r.getVar("DATACURENTA");
    (void)t.setOrder(2);
    // Without a usable working day there is nothing to seek, so the list starts at the top.
    if (!day.isDate() || day.date().empty()) {
      (void)t.goTop();
      return;
    }
    (void)t.seek(Value::chr(dtos(day.date())), table::SeekMode::Soft);
    // All documents are older than the working day: show the last one rather than stand at end of
    // file.
    if (t.eof()) (void)t.goBottom();
  };
  return entity::pickFromTable(rt, def, p);
}

bool pickVatOnCollection(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a) {
  using namespace icol;
  const std::vector<BrowseColumn>& c = def.columns;
  entity::TablePick p = basePick(a);
  p.frame = "HLP_FACTVAI";
  p.columns = {c[kNr],         c[kDate],   c[kClient], filtered(c[kOpTva], "Iz"),
               c[kVatPending], c[kStValid]};
  // The field is compared with its padding, so both trailing blanks in the literal are needed for
  // a match.
  p.keep = [](table::Table& t) { return text(t, col::NRJUR) == "MVF  "; };
  const std::string number = a.number;
  // With an empty number the key is the bare journal, and the list starts on its first document.
  p.position = [number](Runtime&, table::Table& t) {
    (void)t.setOrder(5);
    (void)t.seek(Value::chr("MVF  " + number), table::SeekMode::Soft);
    if (t.eof()) (void)t.goBottom();
  };
  return entity::pickFromTable(rt, def, p);
}

std::vector<std::string> unpaidInvoiceLines(const PartnerDebt& d, Date today, bool inProgress) {
  auto amount = [](double v) {
    return output::formatWithPicture(Value::num(v, 15, 2), "@E 9,999,999,999.99");
  };
  // A missing date still takes ten characters, so the fields after it keep their place.
  auto day = [](Date x) { return x.empty() ? std::string(10, ' ') : h_Dtoc(x, "zz/ll/aaaa"); };
  std::vector<std::string> lines{"TOTAL NEINCASAT:" + std::string(29, ' ') + amount(d.open) +
                                 (inProgress ? " " + amount(d.inProgress) : "")};
  for (const OpenInvoice& i : d.invoices) {
    // Due 10 May with today 31 May gives 21 days; due 14 June gives 0, as does a missing due date
    // or a missing today.
    const long late = !i.due.empty() && !today.empty() && i.due.day < today.day
                          ? static_cast<long>(today.day - i.due.day)
                          : 0;
    // The "@Z" picture prints zero as blanks, so an invoice not yet due shows no number at all.
    const std::string days =
        output::formatWithPicture(Value::num(static_cast<double>(late), 10, 0), "@Z 9999999999");
    std::string line = padRight(i.number, 7) + day(i.date) + " " + day(i.due) + days + " " +
                       amount(i.open) + (inProgress ? " " + amount(i.inProgress) : "");
    lines.push_back(line);
  }
  return lines;
}

namespace {

// A value that is not a number counts as not given; a fraction is cut off.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

InvoicePickArgs pickArgs(Args& a) {
  InvoicePickArgs p;
  p.top = optInt(a[0]).value_or(5);
  p.left = optInt(a[1]);
  p.bottom = optInt(a[2]);
  // Enter is on unless the caller passes an explicit false, while the two switches at the end are
  // off unless passed as true.
  p.enter = !a[3].isLogical() || a[3].logical();
  // An argument that is missing or not text reads as an empty string, which pickInvoice takes as
  // not asked for.
  auto str = [&a](int i) { return a[i].isText() ? a[i].str() : std::string(); };
  p.journal = str(4);
  p.type = str(5);
  p.number = str(6);
  p.currency = str(7);
  p.partner = str(8);
  p.all = a[9].isLogical() && a[9].logical();
  p.toCollect = a[10].isLogical() && a[10].logical();
  return p;
}

// HLP_FACNEIN(top, left, bottom, cKind, cCode, [lEnter]): the partner's
// unpaid invoices in a popup; the partner defaults to the current
// document's. With lEnter given (a document field's F1) Enter on an invoice
// hands its number back, followed by Enter when lEnter is true; without
// it the list is only shown.
Value unpaidPopup(Runtime& rt, Args& a) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return Value::logical(false);
  std::string kind = a[3].isText() ? trimBlanks(a[3].str()) : "";
  std::string code = a[4].isText() ? trimBlanks(a[4].str()) : "";
  // The current document supplies kind and code together, so a kind passed without a code is
  // replaced as well.
  if (code.empty()) {
    table::Table* fac = rundata::area(rt, "fac");
    if (fac && !fac->eof()) {
      kind = trimBlanks(text(*fac, col::TIPBENEF));
      code = trimBlanks(text(*fac, col::CODBENEF));
    }
  }
  if (code.empty()) {
    tk->beepErr();
    return Value::logical(false);
  }
  // If the working day is not a date, today stays empty and no invoice shows days late.
  const Value now = rt.getVar("DATACURENTA");
  const Date today = now.isDate() ? now.date() : Date{};
  std::optional<PartnerDebt> d = partnerDebt(rt, kind, code, Date{}, today);
  if (!d) return Value::logical(false);
  bool inProgress = false;
  {
    // The collections in progress are shown only if fac has the INCCURS field, and fac must be
    // open to ask. The list of tables opened here goes to closeTables whether or not the opening
    // succeeded.
    std::vector<std::string> opened;
    if (rundata::openTables(rt, {"fac"}, &opened)) {
      table::Table* fac = rundata::area(rt, "fac");
      inProgress = fac && fac->fieldPos(col::INCCURS) >= 0;
    }
    rundata::closeTables(rt, opened);
  }
  const std::vector<std::string> lines = unpaidInvoiceLines(*d, today, inProgress);
  std::string title = "Fact. neincasate: " + kind + "-" + code;
  if (kind == "F") {
    // VF_PART gets its arguments by reference, and the fourth, read back afterwards, completes the
    // title; if it is not text the title stays as it is.
    std::vector<Value> look{Value::chr(kind + code), Value(), Value(), Value()};
    (void)rundata::callWithRefs(rt, "VF_PART", look);
    if (look[3].isText()) title += "/ Tip: " + trimBlanks(look[3].str());
  }
  std::string heading = "Numar  Data       Scadenta    Zile intirz.        De incasat";
  if (inProgress) heading += "   Incasari curs";
  // The lambda holds its own copy of the lines. Rows count from 1, and a row outside the list
  // reads as empty text.
  std::vector<ui::LColumn> columns{ui::newLColumn(Value::chr(heading), [lines](int n) {
    return Value::chr(n >= 1 && n <= static_cast<int>(lines.size())
                          ? lines[static_cast<std::size_t>(n - 1)]
                          : std::string());
  })};
  auto w =
      ui::newListWindow(*tk, "", optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]), title,
                        Value::chr("POPUP"), std::move(columns), static_cast<int>(lines.size()));
  const Value ran = tk->popupWindow(w);
  // Without lEnter the popup only informs, so the result is true however it was closed.
  if (!a[5].isLogical()) return Value::logical(true);
  // The total line hands nothing back.
  const std::optional<int> row = ui::listChoice(*w);
  // Row 1 is the total, so row 2 is invoices[0]; the upper check keeps the index inside the
  // vector.
  if (!ran.isLogical() || !ran.logical() || !row || *row < 2 ||
      *row - 2 >= static_cast<int>(d->invoices.size()))
    return Value::logical(false);
  // Enter follows the number only when lEnter is true and readConfirm() agrees.
  ui::handBack(*tk, trimBlanks(d->invoices[static_cast<std::size_t>(*row - 2)].number),
               a[5].logical() && ui::readConfirm());
  return Value::logical(true);
}

}  // namespace

// The lambdas run long after this function has returned, so they capture def by value.
void registerInvoicePicks(Registry& reg, const entity::EntityRef& def) {
  // HLP_FAC(top, left, bottom, lEnter, cJournal, cType, cNumber, cCurrency,
  // cPartner, lAllColumns, lToCollect)
  reg.addCallable("HLP_FAC", [def](Runtime& rt, Args& a) {
    return Value::logical(pickInvoice(rt, *def, pickArgs(a)));
  });
  reg.addCallable("HLP_FACET", [def](Runtime& rt, Args& a) {
    return Value::logical(pickTransportInvoice(rt, *def, pickArgs(a)));
  });
  // HLP_FACTVAI(cNumber): the number where the list starts.
  reg.addCallable("HLP_FACTVAI", [def](Runtime& rt, Args& a) {
    InvoicePickArgs p;
    p.number = a[0].isText() ? a[0].str() : "";
    return Value::logical(pickVatOnCollection(rt, *def, p));
  });
  reg.addCallable("HLP_FACNEIN", [](Runtime& rt, Args& a) { return unpaidPopup(rt, a); });
  // X_HLP_FAC([cJournal], [cType]): F1 of an invoice-number field of a
  // form: the list starts at the number typed and hands the chosen one back
  // (followed by Enter when fields are confirmed).
  reg.addCallable("X_HLP_FAC", [def](Runtime& rt, Args& a) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    if (!tk) return Value::logical(false);
    InvoicePickArgs p;
    p.journal = a[0].isText() ? a[0].str() : "";
    p.type = a[1].isText() ? a[1].str() : "";
    // If the field is empty, pickInvoice falls back to the journal's last document.
    p.number = entity::pickStartValue(*tk);
    return Value::logical(pickInvoice(rt, *def, p));
  });
  // X_POPUPWINDOW(oWindow, lBack): a pick list as a popup; with lBack it
  // first moves up to a row its filters let through.
  reg.addCallable("X_POPUPWINDOW", [](Runtime& rt, Args& a) {
    ui::Toolkit* tk = entity::toolkitOf(rt);
    ui::WindowRef w = ui::windowOf(a[0]);
    if (!tk || !w) return Value();
    // The move happens only when the current row fails the window's filters; a row that passes
    // stays the starting one. Standing on 240011, which the filter rejects, the popup opens on
    // 240010.
    if (a[1].isLogical() && a[1].logical() && !ui::hfFilter(*tk, *w, false))
      (void)ui::hfSkip(*w, -1);
    return tk->popupWindow(w);
  });
}

}  // namespace qv::invoicing
