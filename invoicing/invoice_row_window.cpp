// The rows of an outgoing document: window and record operations. See
// invoice_row_window.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_window.h"

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "entity/record_window_kit.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "invoicing/invoice_line_append.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_line_rules.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_choice.h"
#include "invoicing/invoice_row_returns.h"
#include "invoicing/price_chain.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/optools/row_popup.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using entity::HeldLock;
using entity::kCurrentRecord;
using rundata::area;
using rundata::num;
using rundata::sayError;
using rundata::text;

// The NotAllowed texts answer a check made before a form opens: the row or its document is gone,
// or the header's counter has moved. kEditStale belongs to saveRowEdit, once the operator has
// already filled the form.
constexpr char kViewNotAllowed[] = "Modificari de alt Utilizator. VIZUALIZARE NEPERMISA !";
constexpr char kEditNotAllowed[] = "Modificari de alt Utilizator. MODIFICARE NEPERMISA !";
constexpr char kAddNotAllowed[] = "Modificari de alt Utilizator. ADAUGARE NEPERMISA !";
constexpr char kDeleteNotAllowed[] = "Modificari de alt Utilizator. STERGERE NEPERMISA !";
constexpr char kEditStale[] = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
constexpr char kSaveQuestion[] = "Salvati ? [D/N] : ";
constexpr char kTitle[] = "Loturi de iesire";

// One operation's run: X_OPER, the mode and the row buffer private, facr
// selected.
struct RowOperation : entity::RowOperationFrame {
  // The mode is "R" for a return row, "t" for the VAT change and "" otherwise. The operations that
  // build this object do so before their access test and keep it to the end, because the form, the
  // checks and the save all read these privates.
  RowOperation(Runtime& rt, const entity::EntityDef& def, char op, const std::string& mode)
      : RowOperationFrame(rt, "FACR_OP", op, "facr", [&] {
          rt.declarePrivate("X_FACRMOD", Value::chr(mode));
          entity::declareBuffer(rt, def);
        }) {}
};

// The counter of the header as its form read it (the record's own when no
// form is open).
std::optional<double> formCounter(Runtime& rt) {
  // A numeric FAC_NB_UPD wins, even when the record on fac has moved on since; that difference is
  // what reveals another station's save. Without a form the record is compared with itself, and
  // without a document there is no counter to compare.
  const Value v = rt.getVar("FAC_NB_UPD");
  if (v.isNum()) return v.num();
  const RowDocument d = rowDocument(rt);
  return d.found ? std::optional<double>(d.counter) : std::nullopt;
}

// The header still as its form read it: there, not deleted, same counter.
bool headerUnchanged(Runtime& rt) {
  // An early check, made without a lock, that spares the operator a form that could not be saved.
  // It does not replace the comparison saveRowEdit makes under its locks. With no counter to
  // compare, the header counts as unchanged.
  table::Table* fac = area(rt, "fac");
  if (!fac || fac->eof()) return false;
  (void)fac->goTo(fac->recNo());  // read again
  if (fac->deleted()) return false;
  const std::optional<double> c = formCounter(rt);
  return !c || num(*fac, col::NB_UPD) == *c;
}

table::Table* currentRow(Runtime& rt) {
  table::Table* t = area(rt, "facr");
  return t && !t->eof() && !t->deleted() ? t : nullptr;
}

using entity::FormScope;

// The form and its reading must get the same mode, so rowForm and the readWithHook calls both
// build it here.
entity::FormMode modeOf(char op, const std::string& arg) {
  entity::FormMode m;
  m.op = op;
  m.arg = arg;
  return m;
}

// The form of the buffer; the item and lot it holds are the ones seen.
ui::WindowRef rowForm(Runtime& rt, const entity::EntityDef& def, char op, const std::string& arg) {
  // The buffer must be filled before this call, since its values become the reference for later
  // changes. With "AS " in FACR_TVAPOZ now, an "AR " typed afterwards is refused by chooseVatType,
  // which puts "AS " back.
  forgetChoices(rt);
  return entity::getsEntity(rt, def, modeOf(op, arg));
}

// The buffer's fields as a new row (TIP and NRFAC come from the header).
RowFields bufferRow(Runtime& rt, table::Table& rows) {
  RowFields row;
  for (const table::FieldDesc& d : rows.fields()) {
    const std::string var = "FACR_" + d.name;
    // The counter is not carried over from the buffer either. A column without a FACR_ variable is
    // left out of the list instead of being passed as empty.
    if (d.name == col::NB_UPD || d.name == col::TIP || d.name == col::NRFAC || !rt.hasVar(var))
      continue;
    row.emplace_back(d.name, rt.getVar(var));
  }
  return row;
}

// ---- the window ------------------------------------------------------------------------

using entity::RowOffer;

// An edited document not open any more keeps its rows' centres editable
// (flags "c" or "2").
RowOffer offerOf(Runtime& rt) {
  // Editing a validated document with flags "lSc" gives the middle offer: view, centres and F10.
  // With "lS" the same document gives View, and an open document under edit gives All.
  const RowDocument d = rowDocument(rt);
  return entity::rowOffer(rt, d.open(), d.has('c') || d.has('2'));
}

// Position 0 means the table has no such field; the result is then an empty value and get is not
// called.
Value fieldValue(table::Table* t, const char* field) {
  const int pos = t->fieldPos(field);
  return pos ? t->get(pos) : Value();
}

// The key of the document's rows (TIP + NRFAC): the header form's while it
// holds one, else the document on fac; a key no row has before either.
std::string documentKey(Runtime& rt) {
  // Both parts are padded to their column widths, so "FTVA" and "000100" give "FTVA 000100", the
  // form of the index key. The last resort must not be an empty string: the window's filter
  // compares prefixes, and an empty prefix would let the rows of every document in.
  const Value type = rt.getVar("FAC_TIP"), number = rt.getVar("FAC_NRFAC");
  if (type.isText() && number.isText() && !trimBlanks(number.str()).empty())
    return padRight(type.str(), 5) + padRight(number.str(), 6);
  const RowDocument d = rowDocument(rt);
  return d.found ? d.type + d.number : std::string("\x01");
}

// The journal and flags of the document the window is built for: the
// header form's while one holds them (a new document is on fac only from
// its first save on), else those of the document on fac.
struct WindowDocument {
  std::string journal, flags;
  bool has(char c) const { return flags.find(c) != std::string::npos; }
};
WindowDocument windowDocument(Runtime& rt) {
  const Value journal = rt.getVar("FAC_NRJUR"), flags = rt.getVar("FAC_FL");
  // Both variables must be text, so the journal of one document is never combined with the flags
  // of another. The padding lets the journal be compared with "MVF  ".
  if (journal.isText() && flags.isText()) return {padRight(journal.str(), 5), flags.str()};
  const RowDocument d = rowDocument(rt);
  return {d.journal, d.flags};
}

// The VAT change asked of a type without the VAT line "t".
void noVatLine(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  ui::WindowRef box =
      ui::newOptions(*tk, "OE", std::nullopt, std::nullopt, "Modificare TVA", Value::chr("ERROR"),
                     {"Poate fi executata doar pentru tipurile de documente ",
                      "pentru care este activata linia de TVA (\"t\" in Parametri)"},
                     {" Continuare "}, 1);
  (void)tk->popupWindow(box);
}

// rowWindow asks this once while building, so the answer holds for the life of that window.
bool operatorEdition(Runtime& rt) {
  return callByNameTrue(rt, "X_QBRANO");
}

// The receipt, the lot and the item of the current row, in their views.
void viewReceipt(Runtime& rt) {
  // The flag turns true only inside the lookup, so a missing row, a receipt not found and a call
  // that gives no value all end in the same beep.
  table::Table* t = currentRow(rt);
  bool shown = false;
  if (t)
    (void)rundata::lookUp(rt, "tran", text(*t, col::NRTRAN), [&](table::Table&) {
      shown = callByName(rt, "OP_TRAN", {Value::chr("V")}).has_value();
    });
  if (!shown) ui::uiOf(rt)->beepErr();
}
void viewLot(Runtime& rt) {
  table::Table* t = currentRow(rt);
  bool shown = false;
  // The lookup runs first and its callback sets the flag; only then is the flag read on the right
  // of the "and". The beep is therefore skipped only when the lot was found and its view gave a
  // value. The key is receipt, item, warehouse, in that order.
  if (t)
    shown = rundata::lookUp(
                rt, "lotm", text(*t, col::NRTRAN) + text(*t, col::CODMAT) + text(*t, col::GEST),
                [&](table::Table&) {
                  shown = callByName(rt, "OP_LOTM", {Value::chr("V"), Value::chr("S")}).has_value();
                }) &&
            shown;
  if (!shown) ui::uiOf(rt)->beepErr();
}
void viewItem(Runtime& rt) {
  table::Table* t = currentRow(rt);
  bool shown = false;
  if (t)
    (void)rundata::lookUp(rt, "nomm", text(*t, col::CODMAT), [&](table::Table&) {
      shown = callByName(rt, "OP_NOMM", {Value::chr("V")}).has_value();
    });
  if (!shown) ui::uiOf(rt)->beepErr();
}

}  // namespace

// Builds the columns, then adds keys in stages, returning as soon as the offer allows no more. The
// result is null when a table cannot be opened. The closures keep references or pointers to rt,
// def and the facr table, so these must outlive the window.
ui::WindowRef rowWindow(Runtime& rt, const entity::EntityDef& def, int firstRow) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  if (!rundata::openTables(rt, {"facr", "lotm", "nomm", "tran", "gest", "grm"})) return nullptr;
  table::Table& t = *area(rt, "facr");
  // Columns and keys are settled from this one reading. If the document's flags or state change
  // later, the window has to be built again to show it.
  const WindowDocument d = windowDocument(rt);
  table::Table* tp = &t;
  std::vector<ui::FColumn> cols;
  // The document's rows: a hidden column holding the index range of order 1.
  ui::FColumn scope = ui::newFColumn(
      "Document", [tp] { return Value::chr(text(*tp, col::TIP) + text(*tp, col::NRFAC)); }, "", "N",
      [](const Value& v, const std::string& f) {
        // A prefix comparison, so a row belongs when its type and number begin with the whole key.
        return v.isText() && v.str().compare(0, f.size(), f) == 0;
      },
      documentKey(rt), 1);
  cols.push_back(scope);
  cols.push_back(ui::fieldColumn(t, "  Cod articol  ", col::CODMAT));
  cols.push_back(ui::fieldColumn(t, "Grupa ", col::GRUPA));
  cols.push_back(ui::fieldColumn(t, "Gest", col::GEST));
  cols.push_back(ui::fieldColumn(t, "Nr.rec", col::NRTRAN));
  cols.push_back(ui::newFColumn(
      "  Cantitate ", [tp] { return fieldValue(tp, col::CANT); }, "99999999.999"));
  const bool sale = d.has('m');
  // The value column multiplies by the same field, so the price shown and the value beside it
  // agree.
  const char* price = sale ? col::PUVIN : col::PULIV;
  cols.push_back(ui::newFColumn(
      sale ? " PU vanzare " : " PU livrare ", [tp, price] { return fieldValue(tp, price); },
      "999999999.99"));
  // The sign of the quantity is kept: a return row of -2 pieces at 150 shows -300.00.
  cols.push_back(ui::newFColumn(
      "   Valoare  ",
      [tp, price] { return Value::num(roundDecimal(num(*tp, col::CANT) * num(*tp, price), 2)); },
      "999999999.99"));
  // The markup of the delivery price over PUINI in whole percent: 120 over 100 gives 20. It uses
  // PULIV even when flag "m" makes the price column show PUVIN.
  if (!callByNameTrue(rt, "X_FSIMPL"))
    cols.push_back(ui::newFColumn(
        "Ad.C",
        [tp] {
          return Value::num(roundDecimal(
              h_Div((num(*tp, col::PULIV) - num(*tp, col::PUINI)) * 100, num(*tp, col::PUINI)), 0));
        },
        "999"));
  auto w =
      entity::rowsWindow(tk, firstRow, kTitle, std::move(cols), t, 2,
                         "Tab        - Salt la antet factura", "Shift Tab  - Salt la text factura");
  ui::Window* bw = w.get();

  const entity::EntityDef* self = &def;
  // An operation on the window's row; the window then stands on the row
  // reached. op: V E t A R D d.
  auto operation = [&rt, bw, self](char op) {
    // Viewing, editing, the VAT change and the single deletion act on the row under the cursor.
    // Adding and deleting all rows concern the document, so they do not ask for one.
    const bool onRow = op != 'A' && op != 'R' && op != 'd';
    return entity::rowOperation(
        rt, bw, "facr", onRow, [&rt] { return documentKey(rt); },
        [&rt, bw, self, op]() -> std::uint32_t {
          // Only an add returns a record number, that of the last row added, for the window to
          // move to. The others return 0, and paging inside rowView moves the window through bw.
          switch (op) {
            case 'V':
              (void)rowView(rt, *self, bw);
              return 0;
            case 'E':
              (void)rowEdit(rt, *self);
              return 0;
            case 't':
              (void)rowVatChange(rt, *self);
              return 0;
            case 'D':
              (void)rowDelete(rt, *self);
              return 0;
            case 'd':
              (void)rowDeleteAll(rt, *self);
              return 0;
            default:
              return rowAdd(rt, *self, op == 'R' ? "R" : "");
          }
        });
  };
  const RowOffer offer = offerOf(rt);
  tk.setFuncKey(bw, ui::Key{key::alt('V'), "Alt V      - Vizualizare lot", operation('V')});
  // View ends here, so such a window has neither F10 nor a key that changes anything.
  if (offer == RowOffer::View) return w;
  // A row is edited only for its centres (flags "c" or "2"): a type
  // without them offers no Alt M, so the keys' list does not show it.
  if (d.has('c') || d.has('2'))
    tk.setFuncKey(bw, ui::Key{key::alt('M'), "Alt M      - Modificare lot", operation('E')});
  const bool operatorRun = operatorEdition(rt);
  // Return rows and the VAT change exist only for this journal; the comparison needs the full five
  // characters.
  const bool invoice = d.journal == "MVF  ";
  const bool all = offer == RowOffer::All;
  // F10: the operations of the offer, the row's receipt, lot and item
  // (receipt and lot not in the operator edition) and the user operations;
  // in the operator edition a validated document opened for its centres
  // offers only the user operations.
  tk.setFuncKey(bw, ui::Key{key::F10, "F10        - Meniu de operatii",
                            [&rt, operation, invoice, all, operatorRun](ui::Toolkit& k,
                                                                        const ui::KeyCall& call) {
                              // The menu is built anew at each F10, from the offer and edition
                              // copied when the window was made.
                              scripts::RowPopup m(rt, "facr", k, call);
                              if (all || !operatorRun) {
                                m.operation("Vizualizare", operation('V'), true);
                                // Listed even when Alt M is not offered; rowEdit still decides
                                // through mayEditRow and beeps on a refusal.
                                m.operation("Modificare", operation('E'), true);
                              }
                              if (all) {
                                m.operation("Adaugare", operation('A'), false);
                                if (invoice) m.operation("Adaugare retur", operation('R'), false);
                                m.operation("Stergere", operation('D'), true);
                                m.operation("Stergere toate", operation('d'), true);
                              }
                              // The views of related records are added only when at least one
                              // operation made it into the menu.
                              if (!m.empty() && (all || !operatorRun)) {
                                if (!operatorRun) {
                                  m.entry("Vizualizare receptie", [&rt] { viewReceipt(rt); });
                                  m.entry("Vizualizare lot", [&rt] { viewLot(rt); });
                                }
                                m.entry("Vizualizare articol", [&rt] { viewItem(rt); });
                              }
                              (void)m.show(kTitle);
                              return Value();
                            }});
  if (!all) return w;
  // The key depends on flag "T" and the price model, not on "t". A type with "lST" therefore
  // offers Alt T, and rowVatChange then explains that the VAT line is not active.
  const bool vatChange =
      invoice && d.has('T') && priceModel(flagsWithoutR(d.flags)) == PriceModel::VatLine;
  tk.setFuncKey(bw, ui::Key{key::alt('A'), "Alt A      - Adaugare lot", operation('A')});
  // A second key for the same operation, with an empty help text.
  tk.setFuncKey(bw, ui::Key{'A', "", operation('A')});
  if (invoice)
    tk.setFuncKey(bw, ui::Key{key::alt('R'), "Alt R      - Adaugare lot retur", operation('R')});
  if (vatChange)
    tk.setFuncKey(bw, ui::Key{key::alt('T'), "Alt T      - Modificare TVA", operation('t')});
  // Deletes one row; deleting all of them can be reached only through F10.
  tk.setFuncKey(bw, ui::Key{key::alt('S'), "Alt S      - Stergere lot", operation('D')});
  return w;
}

// Each turn shows one row and waits for a key, which pageBrowse turns into the next record to
// show, or 0 to end. The result is true once a row was shown and left normally.
bool rowView(Runtime& rt, const entity::EntityDef& def, ui::Window* browse) {
  RowOperation scope(rt, def, 'V', "");
  if (!x_AccesTest(rt, "V")) return false;
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* t = area(rt, "facr");
  for (;;) {
    // Repeated at each turn, because the form and the check below read the header on fac, which
    // must belong to the row just reached.
    followRowDocument(rt);
    if (!currentRow(rt) || !rowDocument(rt).found) {
      sayError(rt, kViewNotAllowed);
      return false;
    }
    (void)entity::readBuffer(rt, def);
    int key = 0;
    {
      // The inner block ends the form's scope before pageBrowse works on the window beneath it.
      FormScope form(tk, rowForm(rt, def, 'V', ""));
      tk.mesHlp(browse ? entity::kPagingHelp : ui::text::kAnyKey);
      key = tk.inkey(0);
    }
    const std::uint32_t now = entity::pageBrowse(tk, browse, key);
    if (!now) return true;
    (void)t->goTo(now);
  }
}

bool rowVatChange(Runtime& rt, const entity::EntityDef& def) {
  // The flags come from the document on fac, so fac must first stand on the row's own header. A
  // refused type returns before rowEdit creates its frame or opens a form.
  followRowDocument(rt);
  if (rowDocument(rt).flagsNoR().find('t') == std::string::npos) {
    noVatLine(rt);
    return false;
  }
  return rowEdit(rt, def, "t");
}

// Writes the edited buffer over the current row only if neither header nor row was saved elsewhere
// since they were read. The header's counter is compared but not raised here; only the row's is.
std::string saveRowEdit(Runtime& rt, const entity::EntityDef& def,
                        std::optional<double> headerCounter) {
  table::Table* rows = area(rt, "facr");
  table::Table* fac = area(rt, "fac");
  if (!rows || !fac || rows->eof() || fac->eof()) return "";
  const Value counter = rt.getVar("FACR_NB_UPD");
  std::string message;
  {
    // Keep this order, header before row. Code taking the two locks the other way round could
    // leave two stations each waiting for the other's lock.
    HeldLock header(rt, "fac", kCurrentRecord);
    if (!header.ok()) return "";
    HeldLock row(rt, "facr", kCurrentRecord);
    if (!row.ok()) return "";
    table::Table& h = header.table();
    // The header comparison is skipped when the caller has no counter, but the row's counter is
    // required. A buffer holding 0 against a record already at 1 is refused and nothing is
    // written.
    if (h.deleted() || (headerCounter && num(h, col::NB_UPD) != *headerCounter) ||
        rows->deleted() || !counter.isNum() || num(*rows, col::NB_UPD) != counter.num()) {
      message = kEditStale;
    } else {
      // Raised in the buffer before writeBuffer, so the new counter goes out together with the
      // fields; a first edit turns 0 into 1.
      rt.setVar("FACR_NB_UPD", Value::num(entity::nextCounter(counter.num()), 3, 0));
      const std::string key = text(*rows, col::TIP) + text(*rows, col::NRFAC);
      // The flush is part of the logged change, so a write that does not reach the file counts as
      // not saved.
      const bool saved =
          loggedChange(runLog(rt), rundata::logContext(*rows, "facr", kTitle, key),
                       [&] { return entity::writeBuffer(rt, def) && rows->flush().ok(); });
      if (!saved) {
        // Puts back the counter that was read, so the buffer does not claim a save that failed.
        rt.setVar("FACR_NB_UPD", counter);
        message = kEditStale;
      }
    }
  }
  // Both locks were released at the end of the block above, so no other station waits while the
  // message stays on screen.
  if (!message.empty()) sayError(rt, message);
  return message;
}

bool rowEdit(Runtime& rt, const entity::EntityDef& def, const std::string& mode) {
  RowOperation scope(rt, def, 'E', mode);
  if (!x_AccesTest(rt, "E")) return false;
  // Must come before the document is read, as rowDocument and the counter checks work on the
  // header that fac stands on.
  followRowDocument(rt);
  ui::Toolkit& tk = *ui::uiOf(rt);
  const RowDocument d = rowDocument(rt);
  const Value archive = rt.getVar("DATAARHIVA");
  // The document's state is not passed to mayEditRow, which judges by flags, date and archive
  // date; this is how a validated document with "c" can still have its centres changed. A
  // DATAARHIVA that is not a date counts as an empty date.
  if (!currentRow(rt) || !d.found ||
      !mayEditRow(d.flags, d.date, archive.isDate() ? archive.date() : Date{})) {
    tk.beepErr();
    return false;
  }
  if (!headerUnchanged(rt)) {
    sayError(rt, kEditNotAllowed);
    return false;
  }
  (void)entity::readBuffer(rt, def);
  FormScope form(tk, rowForm(rt, def, 'E', mode));
  if (!entity::readWithHook(rt, def, *form.w, modeOf('E', mode))) return false;
  // Only the VAT change asks for this confirmation; an edit of centres is saved as soon as the
  // form is accepted.
  if (mode == "t" && !entity::askYes(tk, kSaveQuestion)) return false;
  return saveRowEdit(rt, def, formCounter(rt)).empty() && !area(rt, "facr")->eof();
}

// Adds rows one after another until a form or pick list is left, or the document no longer accepts
// rows. It returns the record of the last row added, 0 when there was none.
std::uint32_t rowAdd(Runtime& rt, const entity::EntityDef& def, const std::string& mode) {
  RowOperation scope(rt, def, 'A', mode);
  if (!x_AccesTest(rt, "A")) return 0;
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* rows = area(rt, "facr");
  table::Table* fac = area(rt, "fac");
  if (!rows || !fac) return 0;
  std::uint32_t added = 0;
  for (;;) {
    // Read again for each row, since another station may save or validate the document while a
    // form is open.
    const RowDocument d = rowDocument(rt);
    if (!d.found || !headerUnchanged(rt)) {
      sayError(rt, kAddNotAllowed);
      break;
    }
    if (std::string refusal = rowChangeRefusal(d.state, 'A'); !refusal.empty()) {
      sayError(rt, refusal);
      break;
    }
    if (d.referencedReturn) {
      // A row of the invoice the return refers to, its quantity negated.
      const std::uint32_t row = rows->recNo();
      // A successful pick leaves facr on the invoice's row, which readBuffer then copies. After
      // Esc, facr goes back to the record it stood on.
      const bool picked = pickReferencedRow(rt, 3, 2, tk.maxRow() - 2);
      if (picked) (void)entity::readBuffer(rt, def);
      if (!picked) {
        (void)rows->goTo(row);
        break;
      }
      // A quantity that is not a number counts as 0. Picking a row of 2 pieces at 150 gives -2 and
      // a value of -300, so the negation has to precede the calculation.
      const Value q = rt.getVar("FACR_CANT");
      rt.setVar("FACR_CANT", Value::num(-(q.isNum() ? q.num() : 0), 14, 3));
      facrCalcul(rt);  // the values follow the negated quantity
      // The buffer was read from the invoice's row and still carries its key and counter. They are
      // replaced before the form opens, so that it works on the return and a row not yet saved.
      rt.setVar("FACR_TIP", Value::chr(d.type));
      rt.setVar("FACR_NRFAC", Value::chr(d.number));
      rt.setVar("FACR_NB_UPD", Value::num(0));
    } else {
      entity::initBuffer(rt, def);
      // Must follow initBuffer, which would otherwise clear the lines the hook fills.
      if (d.has('o')) runRowDescription(rt, '<');
    }
    FormScope form(tk, rowForm(rt, def, 'A', mode));
    if (!entity::readWithHook(rt, def, *form.w, modeOf('A', mode))) break;
    int count = 0;
    (void)addRowAllocating(rt, formCounter(rt), bufferRow(rt, *rows), &count);
    // If nothing was written, the earlier record is kept and the loop goes on to the next form.
    if (count) added = rows->recNo();
    (void)fac->goTo(d.record);
  }
  // Dropped once, after the loop, so several return rows of the same item can share one history.
  // The exits from the loop all pass through here.
  dropClientHistory(rt);
  // A last, abandoned pass may have moved facr, so it is set again on the row reported to the
  // window.
  if (added) (void)rows->goTo(added);
  return added;
}

// Prepares position, buffer and form; the deletion itself is done by FACR_DELETE, called by name
// while the form is on screen. True means it reported at least one row.
bool rowDelete(Runtime& rt, const entity::EntityDef& def) {
  RowOperation scope(rt, def, 'D', "");
  if (!x_AccesTest(rt, "D")) return false;
  followRowDocument(rt);
  if (!currentRow(rt) || !rowDocument(rt).found) return false;
  const RowDocument d = rowDocument(rt);
  // The state is tested before the counter, so a document closed to changes gives its own reason
  // and not the text about another user.
  if (std::string refusal = rowChangeRefusal(d.state, 'D'); !refusal.empty()) {
    sayError(rt, refusal);
    return false;
  }
  if (!headerUnchanged(rt)) {
    sayError(rt, kDeleteNotAllowed);
    return false;
  }
  (void)entity::readBuffer(rt, def);
  ui::Toolkit& tk = *ui::uiOf(rt);
  FormScope form(tk, rowForm(rt, def, 'D', ""));
  const Value n = callByNameRequired(rt, "FACR_DELETE");
  return n.isNum() && n.num() > 0;
}

// Works from the document on fac, without a current row. The access right and X_OPER are those of
// a single deletion; only the "d" given to rowChangeRefusal tells the two apart.
int rowDeleteAll(Runtime& rt, const entity::EntityDef& def) {
  RowOperation scope(rt, def, 'D', "");
  if (!x_AccesTest(rt, "D")) return 0;
  const RowDocument d = rowDocument(rt);
  if (!d.found) return 0;
  if (std::string refusal = rowChangeRefusal(d.state, 'd'); !refusal.empty()) {
    sayError(rt, refusal);
    return 0;
  }
  const Value n = callByNameRequired(rt, "FACR_DELETEA");
  return n.isNum() ? static_cast<int>(n.num()) : 0;
}

// Moves fac to the header of the current facr row and does nothing when it already stands there.
// rowView, rowEdit and rowDelete test rowDocument(rt).found afterwards, since the row may have no
// live header.
void followRowDocument(Runtime& rt) {
  table::Table* rows = currentRow(rt);
  table::Table* fac = area(rt, "fac");
  if (!rows || !fac) return;
  const std::string key = text(*rows, col::TIP) + text(*rows, col::NRFAC);
  if (!fac->eof() && !fac->deleted() && text(*fac, col::TIP) + text(*fac, col::NRFAC) == key)
    return;
  // The search needs order 1, type and number; the previous order is restored whether or not a
  // header is found.
  const int order = fac->order();
  (void)fac->setOrder(1);
  const bool found =
      fac->seek(Value::chr(key), table::SeekMode::Exact).ok() && fac->found() && !fac->deleted();
  const std::uint32_t at = found ? fac->recNo() : 0;
  (void)fac->setOrder(order);
  // Positioned by record number after the order is restored, so fac stands on the header within
  // the order its other users expect.
  if (at) (void)fac->goTo(at);
}

bool opFacr(Runtime& rt, const entity::EntityDef& def, const std::string& op,
            const std::string& mode) {
  return entity::opEntity(rt, def, op, mode);
}

}  // namespace qv::invoicing
