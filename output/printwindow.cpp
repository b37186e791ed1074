// The list output dialog window: see printwindow.h.
//
// Layer: output.
#include "output/printwindow.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/columns/columns.h"
#include "core/files.h"
#include "core/textutil.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/window_states.h"
#include "ui/viewer/formathelp.h"

namespace qv::output {

namespace {

// Right-aligns n in width places, with 0 shown as blanks: num(7, 3) is "  7" and num(0, 3) three
// blanks. A number longer than the width is not cut: num(1234, 3) is "1234".
std::string num(int n, int width) {
  std::string s = n == 0 && width > 0 ? std::string() : std::to_string(n);
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))),
                     ' ') +
         s;
}

// Reads a field value whether it is held as a number or as text: "  7" gives 7. Blank text, or
// text with a sign or any other character than digits, gives 0, which for a page number means not
// set.
int intOf(const Value& v) {
  if (v.isNum()) return static_cast<int>(v.num());
  if (v.isText()) {
    std::string t = trimBlanks(v.str());
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) return std::stoi(t);
  }
  return 0;
}

// The state of one dialog (the memory of X_WPRINT).
struct Dialog {
  ui::Toolkit* tk = nullptr;
  PrintJob* job = nullptr;
  // tables points at this object's own member, so a Dialog must not be copied or moved: the copy
  // would read the tables of the first. It is created in place and shared by pointer.
  DialogTables ownTables;
  const DialogTables* tables = &ownTables;
  std::shared_ptr<void> keep;  // what keeps the job alive (a formula's job)
  // Not owning: the window holds the dialog, through its kind state and the callbacks of its
  // fields. It is null until the window has been built.
  ui::Window* window = nullptr;
  std::weak_ptr<ui::Get> destGetRef;  // weak: the field's callbacks hold the dialog
  ui::GetRef destGet() const { return destGetRef.lock(); }
  std::weak_ptr<ui::Get> firstGetRef, lastGetRef;  // the page number fields
  DialogResult result;
  int shownPage = -1;  // the page the monitor showed last
  std::string station, listDir;
  // These values are shared with the fields bound to them, so what a field stores is seen here,
  // and what the dialog sets here is the field's new value.
  std::shared_ptr<Value> printer, paper, font, lpi, first, last, summary, sysPrinter, dest;
  // The result of the last applyPrinter. The destination menu, the system printer field and
  // applyToJob read canChooseSystem from it, so it must be renewed when the printer changes.
  PrinterSetup setup;
  std::string fontName;
  // A length fixed by the job; 0 means that the paper and the line density decide it.
  int pageLength = 0;
  std::string shownCode;

  // Looked up again at each call, so the answer follows the code now in the field; null for a
  // blank or unknown one.
  const PrinterType* prt() const { return findPrinterType(tables->printers, printer->str()); }
  const PaperType* pap() const { return findPaperType(tables->papers, paper->str()); }

  // X_VALPRTS: the printer type applied to the dialog.
  void applyPrinter() {
    // Overwrites the density and the system printer as well as the font name: a system printer
    // picked by hand is replaced when the printer type is applied again.
    setup = applyPrinterType(prt(), intOf(*font), intOf(*lpi), tables->system, dest->str());
    fontName = setup.fontName;
    *lpi = Value::num(setup.lpi);
    *sysPrinter = Value::chr(padRight(setup.systemPrinter, 50));
  }
  int printedWidth() const {
    // Odd and even pages may have different margins, and the wider sum counts: a line of 120 with
    // 5 + 0 on odd and 0 + 3 on even pages gives 125.
    return job->lineWidth + std::max(job->leftOdd + job->rightOdd, job->leftEven + job->rightEven);
  }
  int shownLength() const {
    if (pageLength > 0) return pageLength;
    const PrinterType* p = prt();
    const PaperType* q = pap();
    return p && q ? paperLinesFor(*p, *q, intOf(*lpi)) : job->pageLength;
  }
};

// The dialogs on a toolkit's screen, innermost last (its store).
struct OpenDialogs {
  // Weak, so that this list does not keep a closed dialog alive; a reader must lock an entry and
  // skip it when it is gone.
  std::vector<std::weak_ptr<Dialog>> all;
};
std::vector<std::weak_ptr<Dialog>>& openDialogs(ui::Toolkit& tk) {
  return tk.ext<OpenDialogs>().all;
}

std::string nameLowerFirst(const std::string& name) {
  std::string n = trimBlanks(name);
  if (n.size() > 1) {
    std::string rest = n.substr(1);
    bool lowerRest = true;
    // The first letter is lowered only when no capital follows it: "Facturi emise" becomes
    // "facturi emise", while "TVA lunar" keeps its capitals.
    for (char c : rest)
      if (std::isupper(static_cast<unsigned char>(c))) lowerRest = false;
    if (lowerRest) n[0] = lowerAscii(n[0]);
  }
  return n;
}

// A pull-down of texts; the 1-based choice or 0.
int pick(ui::Toolkit& tk, const std::string& title, const std::vector<std::string>& items, int top,
         int left) {
  std::vector<ui::PCmd> cmds;
  for (const std::string& s : items) cmds.push_back(ui::newPCmd(s));
  auto pd =
      ui::newPullDown(tk, "", top, left, std::nullopt, std::nullopt, title, Value::chr("*"), cmds);
  // Enter ends the menu with a true value, which the test below tells apart from leaving without a
  // choice.
  tk.setExitKey(pd.get(),
                ui::Key{key::Enter, "Enter      - Selectie",
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  if (!ui::pullDownWindow(tk, pd).logical()) return 0;
  return ui::pullDownItem(*pd);
}

// X_HLPDEST: the destination menu. "PDF" is a system printer of that name,
// offered only when the printer type routes to a printer of the system.
void destinationMenu(ui::Toolkit& tk, ui::Get& g, Dialog& d) {
  // The trailing blanks are padding and are trimmed off before the choice is compared.
  std::vector<std::string> items = {"IMPRIMANTA", "TEXT      ", "ECRAN     ", "DISC      "};
  // A "DOS" prefix with a named printer also allows a choice of system printer, but it does not
  // bring the PDF entry.
  if (d.setup.canChooseSystem && trimBlanks(d.setup.route.kind).rfind("WI", 0) == 0)
    items.push_back("PDF      ");
  int n = pick(tk, "Destinatia", items, g.row + 1, g.col);
  if (n == 0) return;
  std::string choice = trimBlanks(items[static_cast<std::size_t>(n - 1)]);
  if (choice == "TEXT") choice = "TEXT1";
  if (choice == "PDF") {
    std::string chosen = trimBlanks(d.sysPrinter->str());
    // A PDF printer already chosen is kept; otherwise the first one in the system's list whose
    // name contains "PDF" is taken.
    if (chosen.find("PDF") == std::string::npos) {
      auto it = std::find_if(
          d.tables->system.begin(), d.tables->system.end(),
          [](const SystemPrinter& s) { return s.name.find("PDF") != std::string::npos; });
      if (it == d.tables->system.end()) {
        // Nothing has been written yet, so the destination and the system printer stay as they
        // were.
        tk.mesErr("Nu exista imprimanta PDF !");
        return;
      }
      chosen = trimBlanks(it->name);
    }
    *d.sysPrinter = Value::chr(padRight(chosen, 50));
    // PDF is not a destination of its own: the field gets "IMPRIMANTA", and the system printer set
    // just before makes the difference.
    choice = "IMPRIMANTA";
  }
  // This sets the field's value, not its edit buffer. The callers that open the menu outside the
  // help key call updateBuffer afterwards.
  g.varPut(Value::chr(padRight(choice, 10)));
  if (choice == "ECRAN" || choice == "TEXT1") *d.sysPrinter = Value::chr(std::string(50, ' '));
}

bool pagesInOrder(const Dialog& d) {
  // A last page of 0 or blank sets no end, so 5 to blank is in order and 5 to 3 is not. A blank
  // first page counts as 0.
  int f = intOf(*d.first), l = intOf(*d.last);
  return l == 0 || l >= f;
}

// The page number fields follow the destination: display only for a disc
// file, editable (and checked again) for the others.
void pageFieldsFor(Dialog& d, bool displayOnly) {
  // Before the window exists or is shown, the status is only noted in the field; setGetStatus is
  // used for a window on the screen.
  bool shown = d.window && d.window->state != ui::WindowState::Defined;
  for (const auto& ref : {d.firstGetRef, d.lastGetRef}) {
    ui::GetRef g = ref.lock();
    if (!g) continue;
    int now = g->cargo.status;
    // A field already on the right side of the lock is left alone, so an editable field keeps the
    // valid or error status it has.
    if (displayOnly == (now == ui::kGetLocked)) continue;
    int want = ui::kGetLocked;
    if (!displayOnly) {
      // The order of the pages is checked again on unlocking, and both fields get the same
      // verdict, since the fault lies in the pair.
      bool ok = pagesInOrder(d);
      if (!ok) g->cargo.error = "Prima pagina > Ultima pagina";
      want = ok ? ui::kGetValid : ui::kGetInError;
    }
    if (d.tk && shown)
      ui::setGetStatus(*d.tk, g.get(), want);
    else
      g->cargo.status = want;  // coloured when the dialog is drawn
  }
}

// X_VALDEST: the destination typed, checked; the code shown and the page
// fields follow it.
bool validateDestinationField(Dialog& d) {
  std::string text = upperTrimmed(d.dest->str());
  // The text is trimmed and in capitals before the check, so the way it was typed does not matter.
  Destination dest = validateDestination(text, trimBlanks(d.job->code), d.station);
  if (dest.kind == Destination::Invalid) {
    if (ui::GetRef g = d.destGet(); d.tk && g) {
      // The menu opens on a wrong destination.
      ui::hValid(false, dest.message);
      destinationMenu(*d.tk, *g, d);
      g->updateBuffer();
      // False even when the menu gave a good destination: the new value has to pass this check
      // itself the next time the field is validated.
      return false;
    }
    return ui::hValid(false, dest.message);
  }
  // The code shown at the top of the dialog is the one the destination check returns, so it can
  // differ from the job's own until the dialog is applied.
  d.shownCode = trimBlanks(dest.code);
  pageFieldsFor(d, dest.kind == Destination::Disc);
  // Does for a typed destination what destinationMenu does for a picked one: the screen and text
  // use no system printer.
  if (dest.kind == Destination::Screen || dest.kind == Destination::Text)
    *d.sysPrinter = Value::chr(std::string(50, ' '));
  return true;
}

// X_VALPRINT: the dialog applied to the job; the job changes only when the
// page fits the paper.
bool applyToJob(Dialog& d, ui::Toolkit& t) {
  PrintJob& j = *d.job;
  DialogChoice c;
  std::string dest = upperTrimmed(d.dest->str());
  c.destination = dest;
  c.font = intOf(*d.font);
  c.lpi = intOf(*d.lpi);
  c.pageLength = d.pageLength;
  c.firstPage = intOf(*d.first);
  c.lastPage = intOf(*d.last);
  std::string sum = trimBlanks(d.summary->str());
  // The answer is passed on only for a job that has a summary choice, and only when it is "D" or
  // "N"; otherwise c.summary keeps its initial value.
  if (j.summary && (sum == "D" || sum == "N")) c.summary = sum == "D";
  c.systemPrinter = trimBlanks(d.sysPrinter->str());
  const PrinterType* p = d.prt();
  // Declared outside the if because p may point to it until applyDialog has run.
  PrinterType routed;
  if (p && d.setup.canChooseSystem) {
    routed = withSystemPrinter(*p, c.systemPrinter);
    p = &routed;
  }
  // applyDialog works on a copy, so when it fails the job keeps its values and the dialog stays
  // open to correction with the message shown.
  PrintJob copy = j;
  std::string error;
  if (!applyDialog(copy, c, p, d.pap(), d.station, &error)) {
    t.mesErr(error);
    return false;
  }
  // The page counter starts at the first page asked for; printMonitor shows this counter.
  copy.page = c.firstPage;
  // The new values go into the same job object. Its address must not change, since the dialog and
  // printMonitor recognise the job by it.
  j = std::move(copy);
  d.result.accepted = true;
  // Checked once more with the code of the job as applied, so the result handed back belongs to
  // the job's new state.
  d.result.destination = validateDestination(c.destination, trimBlanks(j.code), d.station);
  return true;
}

// The destination the job asks for by its flags: the printer, a disc file or
// none yet.
std::string initialDestination(const PrintJob& job) {
  // "P" wins when both flags are present. With neither the field starts empty, and entering it
  // opens the destination menu.
  return job.flags.find('P') != std::string::npos   ? "IMPRIMANTA"
         : job.flags.find('D') != std::string::npos ? "DISC"
                                                    : "";
}

// The dialog's values: the job's, with the printer and paper the automatic
// choice `a` proposes.
std::shared_ptr<Dialog> newDialog(ui::Toolkit& tk, PrintJob& job, DialogTables tables,
                                  const std::string& station, const std::string& listDir,
                                  std::shared_ptr<void> keep, const std::string& initial,
                                  AutoChoice& a) {
  auto d = std::make_shared<Dialog>();
  d->tk = &tk;
  d->job = &job;
  // The tables must be in their final place before the choice is made: the pointers in a lead into
  // them and stay good as long as the dialog lives.
  d->ownTables = std::move(tables);
  d->keep = std::move(keep);
  d->station = station;
  d->listDir = listDir;
  a = proposeChoice(job, d->tables->printers, d->tables->papers);
  // The density of the class chosen goes into the job before the dialog's own value is taken from
  // it a few lines below.
  if (a.lpi) job.lpi = *a.lpi;
  auto val = [](Value v) { return std::make_shared<Value>(std::move(v)); };
  d->printer = val(Value::chr(padRight(a.printer ? a.printer->code : "", 10)));
  d->paper = val(Value::chr(padRight(a.paper ? a.paper->code : "", 10)));
  d->font = val(Value::num(std::clamp(job.font, 1, 4)));
  d->lpi = val(Value::num(job.lpi));
  // Page numbers are kept as text so that 0 shows blank.
  d->first = val(Value::chr(num(job.page, 3)));
  d->last = val(Value::chr(num(job.lastPage, 3)));
  // Blank stands for a job without a summary choice, whose field is not entered.
  d->summary = val(Value::chr(!job.summary ? " " : *job.summary ? "D" : "N"));
  d->sysPrinter = val(Value::chr(std::string(50, ' ')));
  d->dest = val(Value::chr(padRight(initial, 10)));
  d->pageLength = job.pageLength;
  d->shownCode = trimBlanks(job.code);
  // Comes last because it reads the printer, font, density and destination and writes the density
  // and system printer: all these values must have been created.
  d->applyPrinter();
  return d;
}

ui::GetRef printerGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet("TIPIMPR", ui::bindValue(d->printer), 2, 19, "@!");
  // A blank code is accepted and leaves the printer open, in which case applyPrinter clears the
  // font name. An unknown code is refused before anything is applied.
  g->postValidate = [d](ui::Get& g, bool) {
    std::string code = trimBlanks(g.varGet().str());
    if (!code.empty() && !d->prt()) return ui::hValid(false, "Tip imprimanta INEXISTENTA !");
    d->applyPrinter();
    return true;
  };
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get& g) {
    std::vector<std::string> list;
    // The menu keeps the order of the table, so the 1-based choice less one is the index of the
    // entry.
    for (const PrinterType& p : d->tables->printers) list.push_back(padRight(p.code, 10));
    if (list.empty()) return;
    int n = pick(t, "Tipuri de imprimanta", list, g.row + 1, g.col);
    if (n > 0) g.varPut(Value::chr(list[static_cast<std::size_t>(n - 1)]));
  };
  return g;
}

ui::GetRef paperGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet("TIPHART", ui::bindValue(d->paper), 3, 19, "@!");
  g->postValidate = [d](ui::Get& g, bool) {
    std::string code = trimBlanks(g.varGet().str());
    // A blank code passes here; an unknown one does not. Nothing needs applying, as the page
    // format is worked out from the paper when it is drawn.
    return ui::hValid(code.empty() || d->pap(), "Tip hartie INEXISTENTA !");
  };
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get& g) {
    std::vector<std::string> list;
    for (const PaperType& p : d->tables->papers) list.push_back(padRight(p.code, 10));
    if (list.empty()) return;
    int n = pick(t, "Tipuri de hartie", list, g.row + 1, g.col);
    if (n > 0) g.varPut(Value::chr(list[static_cast<std::size_t>(n - 1)]));
  };
  return g;
}

ui::GetRef fontGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet("FONT", ui::bindValue(d->font), 4, 19, "9");
  g->postValidate = [d](ui::Get& g, bool) {
    int f = intOf(g.varGet());
    // The range check also protects the index f - 1 into the four names below.
    if (f < 1 || f > 4) return ui::hValid(false, "Font: 1, 2, 3 sau 4 !");
    const PrinterType* p = d->prt();
    // Only the name is renewed. Calling applyPrinter here would also replace the system printer
    // the user may have picked.
    d->fontName = p ? p->nf[f - 1] : std::string();
    return true;
  };
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get& g) {
    const PrinterType* p = d->prt();
    std::vector<std::string> list;
    // The four fonts are listed even without a printer, with empty names then. The position in the
    // menu is the font number itself.
    for (int i = 0; i < 4; ++i)
      list.push_back(std::to_string(i + 1) + " - " + padRight(p ? p->nf[i] : "", 15));
    int n = pick(t, "FONTURI", list, g.row + 1, g.col);
    if (n > 0) g.varPut(Value::num(n));
  };
  return g;
}

ui::GetRef lpiGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet("LPI", ui::bindValue(d->lpi), 5, 13, "9");
  g->postValidate = [d](ui::Get& g, bool) {
    int l = intOf(g.varGet());
    const PrinterType* p = d->prt();
    // Without a printer both 6 and 8 are accepted; with one, only a density it has a sequence for,
    // so 8 is refused when s8lpi is blank.
    bool ok = (l == 6 && (!p || !trimBlanks(p->s6lpi).empty())) ||
              (l == 8 && (!p || !trimBlanks(p->s8lpi).empty()));
    return ui::hValid(ok, "Densitate rinduri: 6 sau 8 lpi !");
  };
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get&) { pageFormatHelp(t, d->listDir); };
  return g;
}

ui::GetRef summaryGet(const std::shared_ptr<Dialog>& d, PrintJob& job) {
  auto g = ui::newGet("SUMAR", ui::bindValue(d->summary), 8, 19, "!");
  // The job is held by reference, so it must outlive the field. The field is open only when the
  // job has a summary choice at all.
  g->preValidate = [&job](ui::Get&) { return job.summary.has_value(); };
  g->postValidate = [](ui::Get& g, bool) {
    std::string v = trimBlanks(g.varGet().str());
    return ui::hValid(v == "D" || v == "N", "Eronat, tastati: D,N");
  };
  return g;
}

ui::GetRef systemPrinterGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet("IMPRSYS", ui::bindValue(d->sysPrinter), 9, 19, "@S25");
  // Asked at each entry, so the field opens and closes with the printer type applied last.
  g->preValidate = [d](ui::Get&) { return d->setup.canChooseSystem; };
  g->postValidate = [d](ui::Get& g, bool) {
    std::string name = trimBlanks(g.varGet().str());
    if (name.empty()) return true;
    // The whole name must match, capitals included, unlike the search in applyPrinterType, which
    // accepts a part of it. A blank name is accepted above.
    for (const SystemPrinter& p : d->tables->system)
      if (p.name == name) return true;
    return ui::hValid(false, "Imprimanta eronata !");
  };
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get& g) {
    std::vector<std::string> list;
    // The text shown cuts the name to 40 characters and marks the default printer with "DA", so
    // the choice below takes the full name from the table instead of the menu text.
    for (const SystemPrinter& p : d->tables->system)
      list.push_back(padRight(p.name, 40).substr(0, 40) + (p.isDefault ? " DA" : "   "));
    if (list.empty()) return;
    int n = pick(t, "Imprimanta                               Impl.", list, g.row + 1, 2);
    if (n > 0)
      g.varPut(Value::chr(padRight(d->tables->system[static_cast<std::size_t>(n - 1)].name, 50)));
  };
  return g;
}

ui::GetRef destinationGet(const std::shared_ptr<Dialog>& d) {
  auto g = ui::newGet(col::DEST, ui::bindValue(d->dest), 10, 19, "@!");
  g->cargo.f1 = [d](ui::Toolkit& t, ui::Get& g) { destinationMenu(t, g, *d); };
  g->preValidate = [d](ui::Get& g) {
    if (trimBlanks(g.varGet().str()).empty()) {
      // An empty destination opens the menu at once.
      destinationMenu(*d->tk, g, *d);
      g.updateBuffer();
    }
    return true;
  };
  // The value is stored in the dialog first, because validateDestinationField reads it from there
  // and not from the field.
  g->postValidate = [d](ui::Get& g, bool) {
    *d->dest = g.varGet();
    return validateDestinationField(*d);
  };
  return g;
}

// The dialog's gets, the ones the start and the page rules refer to.
struct DialogGets {
  ui::GetRef printer, paper, first, last, dest;
};

// The dialog's labels, values and gets, row by row.
std::vector<ui::FormItem> dialogItems(const std::shared_ptr<Dialog>& d, PrintJob& job,
                                      DialogGets& gets) {
  using ui::sayItem;
  std::vector<ui::FormItem> items;
  // The text is a function called when the label is drawn, so the label follows the dialog's
  // state. The item is returned so that fields can name it as a dependent.
  auto say = [&](int r, int c, std::function<std::string()> text) {
    auto s = std::make_shared<ui::SayItem>();
    s->row = r;
    s->col = c;
    s->text = [text] { return Value::chr(text()); };
    items.push_back(s);
    return s;
  };
  items.push_back(sayItem(1, 2, "Cod lista:"));
  say(1, 19, [d] { return padRight(d->shownCode, 8); });

  items.push_back(sayItem(2, 2, "Tip imprimanta:"));
  gets.printer = printerGet(d);
  auto fontLabel = say(4, 22, [d] { return padRight("-> " + d->fontName, 20); });
  auto formatLabel =
      say(6, 19, [d] { return num(d->shownLength(), 4) + " x " + num(d->printedWidth(), 3); });
  items.push_back(gets.printer);

  items.push_back(sayItem(3, 2, "Tip hartie:"));
  gets.paper = paperGet(d);
  items.push_back(gets.paper);

  items.push_back(sayItem(4, 2, "Font:"));
  ui::GetRef font = fontGet(d);
  items.push_back(font);

  items.push_back(sayItem(5, 2, "Densitate:       lpi x    cpi"));
  ui::GetRef lpi = lpiGet(d);
  items.push_back(lpi);
  // Read from the job, since no field of the dialog edits it.
  say(5, 24, [&job] { return num(job.cpi, 2); });

  // What the printer, the paper, the font and the line density decide is
  // shown again as soon as one of them changes.
  auto label = [](std::shared_ptr<ui::SayItem> s) {
    return [s] { return ui::Dependent{s, nullptr}; };
  };
  // A dependent is either a label or a field, with the other member null.
  auto field = [](ui::GetRef g) { return [g] { return ui::Dependent{nullptr, g}; }; };
  // The density field is among the printer's dependents because applyPrinter may change it, from 8
  // to 6 for a printer without an 8-line sequence.
  gets.printer->cargo.dependents = {label(fontLabel), field(lpi), label(formatLabel)};
  gets.paper->cargo.dependents = {label(formatLabel)};
  font->cargo.dependents = {label(fontLabel)};
  lpi->cargo.dependents = {label(formatLabel)};

  items.push_back(sayItem(6, 2, "Format pagina:       x"));
  items.push_back(formatLabel);

  items.push_back(sayItem(7, 2, "Nr.pagina:"));
  gets.first = ui::newGet("PAG1", ui::bindValue(d->first), 7, 19, "999");
  gets.last = ui::newGet("PAG2", ui::bindValue(d->last), 7, 25, "999");
  // Both fields share this check, so a change to either one is compared with the other.
  auto pagesOk = [d](ui::Get&, bool) {
    return ui::hValid(pagesInOrder(*d), "Prima pagina > Ultima pagina");
  };
  gets.first->postValidate = pagesOk;
  gets.last->postValidate = pagesOk;
  items.push_back(gets.first);
  items.push_back(sayItem(7, 23, "-"));
  items.push_back(gets.last);

  items.push_back(sayItem(8, 2, "Lista sumara ?"));
  items.push_back(summaryGet(d, job));

  items.push_back(sayItem(9, 2, "Imprimanta:"));
  items.push_back(systemPrinterGet(d));

  items.push_back(sayItem(10, 2, "Destinatia:"));
  gets.dest = destinationGet(d);
  // These references must be set before any callback runs: the destination check and the locking
  // of the page fields reach the fields through them.
  d->destGetRef = gets.dest;
  d->firstGetRef = gets.first;
  d->lastGetRef = gets.last;
  items.push_back(gets.dest);
  return items;
}

// The position of the get the form starts on: the destination when printer
// and paper were both chosen automatically, else the first of them still to
// be chosen; a proposed pair (the job's own class has none) starts on the
// printer.
int startPosition(const std::vector<ui::FormItem>& items, const AutoChoice& a,
                  const DialogGets& gets) {
  ui::GetRef first = a.bothAutomatic            ? gets.dest
                     : !a.printer || a.proposed ? gets.printer
                     : a.paper                  ? gets.dest
                                                : gets.paper;
  // The position is 1-based and counts labels as well as fields, because both stand in the same
  // list. It stays 1 if the field is not found.
  int start = 1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (auto g = std::get_if<ui::GetRef>(&items[i]); g && *g == first)
      start = static_cast<int>(i) + 1;
  return start;
}

}  // namespace

std::string dialogTitle(const std::string& listName) {
  return "Listare " + nameLowerFirst(listName);
}

// The job is kept by reference for as long as the window lives. A caller whose job could go away
// earlier passes its owner in keep, which the dialog holds.
ui::WindowRef newPrintWindow(ui::Toolkit& tk, PrintJob& job, DialogTables tables,
                             const std::string& station, std::optional<int> top,
                             std::optional<int> left, const std::string& listDir,
                             std::shared_ptr<void> keep) {
  const std::string initial = initialDestination(job);
  AutoChoice a;
  auto d = newDialog(tk, job, std::move(tables), station, listDir, std::move(keep), initial, a);
  DialogGets gets;
  std::vector<ui::FormItem> items = dialogItems(d, job, gets);
  // Every field starts valid: the values shown are usable as they are; the
  // page numbers of a disc file are display only.
  for (const ui::FormItem& it : items)
    if (auto g = std::get_if<ui::GetRef>(&it)) (*g)->cargo.status = ui::kGetValid;
  // Must follow the loop above, which would otherwise set the locked page fields back to valid.
  // The window does not exist yet, so only the status is noted.
  if (validateDestination(initial, trimBlanks(job.code), station).kind == Destination::Disc)
    pageFieldsFor(*d, true);
  const int start = startPosition(items, a, gets);
  // The check holds the dialog, and the window keeps the check, so the dialog lives at least as
  // long as its window.
  auto check = [d](ui::Toolkit& t, ui::Window&) { return applyToJob(*d, t); };
  // Frame, title and its rule, eleven rows; wider for a long title, as far
  // as the screen allows.
  const std::string title = dialogTitle(job.name);
  // A title of 30 characters leaves the width at 50, one of 60 makes it 62, and on a screen of 80
  // columns it stops at 80.
  int rows = 15, cols = std::min(tk.maxCol() + 1, std::max(50, static_cast<int>(title.size()) + 2));
  int t0 = top ? *top : tk.wTop(rows), l0 = left ? *left : tk.wLeft(cols);
  // Moves the window left until it fits: with 80 columns and a width of 50, a left of 40 becomes
  // 30. It does not go below 0.
  l0 = std::max(0, std::min(l0, tk.maxCol() + 1 - cols));
  auto w = ui::newGetWindow(tk, "", t0, l0, t0 + rows - 1, l0 + cols - 1, title, Value::chr("*"),
                            items, start, check);
  // A plain pointer, because the window holds the dialog and an owning one back would keep both
  // alive for good.
  d->window = w.get();
  ui::setKindState(*w, d);
  return w;
}

bool isPrintWindow(const ui::Window& w) {
  return ui::kindState<Dialog>(&w) != nullptr;
}

PrintJob* printWindowJob(const ui::Window& w) {
  // Null for a window of another kind, so callers can pass one without asking isPrintWindow first.
  auto d = ui::kindState<Dialog>(&w);
  return d ? d->job : nullptr;
}

DialogResult readPrintWindow(ui::Toolkit& tk, const ui::WindowRef& w,
                             const std::function<void()>& whileOpen) {
  auto d = ui::kindState<Dialog>(w.get());
  if (!d) return {};
  // A window may be read more than once, so the earlier answer is cleared, and -1 makes
  // printMonitor draw the first page it is told of.
  d->result = {};
  d->shownPage = -1;
  auto& open = openDialogs(tk);
  open.push_back(d);
  // Takes the dialog off the list on every way out, an exception included. Dialogs opened inside
  // this one have left the list by then, so the last entry is this one.
  struct Pop {
    std::vector<std::weak_ptr<Dialog>>& open;
    ~Pop() { open.pop_back(); }
  } pop{open};
  ui::WindowScope scope(tk, w);
  Value v = tk.runWindow();
  // applyToJob may have accepted the dialog earlier; what counts is how the window was left, so a
  // false value takes the acceptance back.
  if (!v.logical()) d->result.accepted = false;
  // The dialog stays on the screen while the list prints (X_PRINTMONIT).
  if (d->result.accepted && whileOpen) whileOpen();
  // Closed only after whileOpen has returned, because printMonitor writes into this window during
  // the printing.
  scope.end();
  return d->result;
}

DialogResult runPrintWindow(ui::Toolkit& tk, PrintJob& job, const DialogTables& tables,
                            const std::string& station, std::optional<int> top,
                            std::optional<int> left, const std::string& listDir) {
  // No owner is passed for the job: the window is read to its end within this call, while the
  // caller's job is still there.
  return readPrintWindow(tk, newPrintWindow(tk, job, tables, station, top, left, listDir));
}

bool valPrint(ui::Toolkit& tk, ui::Window& w) {
  auto d = ui::kindState<Dialog>(&w);
  // Runs the same check as the window's own confirmation, so the job is changed when it succeeds;
  // false for a window of another kind.
  return d && applyToJob(*d, tk);
}

bool valPrinterType(ui::Window& w) {
  auto d = ui::kindState<Dialog>(&w);
  if (!d) return false;
  d->applyPrinter();
  return true;
}

bool valDestination(ui::Window& w) {
  auto d = ui::kindState<Dialog>(&w);
  if (!d) return false;
  // Takes over the field's current value first, as the field's own validation does; without a
  // field the dialog's last value is checked.
  if (ui::GetRef g = d->destGet()) *d->dest = g->varGet();
  return validateDestinationField(*d);
}

void destinationHelp(ui::Toolkit& tk, ui::Window& w) {
  auto d = ui::kindState<Dialog>(&w);
  ui::GetRef g = d ? d->destGet() : nullptr;
  if (!g) return;
  destinationMenu(tk, *g, *d);
  // The menu changed the value behind the edit buffer, so the buffer is loaded again.
  g->updateBuffer();
}

void pageFormatHelp(ui::Toolkit& tk, const std::string& listDir) {
  const std::string path = listDir + ui::kFormatHelpFile;
  // Looks for the help file first, so a missing one gives a message with its path and no help
  // window is opened.
  if (!h_FileEx(tk.env(), path)) {
    tk.mesErr("Fisier negasit: " + path);
    return;
  }
  ui::helpFormat(tk, listDir, 'V');
}

void printMonitor(ui::Toolkit& tk, const PrintJob& job) {
  auto& open = openDialogs(tk);
  // Searches from the innermost dialog outwards. The job is matched by address, not by content, so
  // the caller must pass the very object the dialog was built on; dialogs not on the screen are
  // passed over.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    auto d = it->lock();
    if (!d || d->job != &job || !d->window || d->window->state == ui::WindowState::Defined)
      continue;
    // Nothing is drawn again while the page stays the same, so this may be called as often as the
    // printing likes.
    if (d->shownPage == job.page) return;
    d->shownPage = job.page;
    ui::Window& w = *d->window;
    term::Attr a = tk.attrOf(ui::kNormal);
    int width = job.lineWidth + std::max(job.leftOdd + job.rightOdd, job.leftEven + job.rightEven);
    // Rows 6 and 7 and columns 19 and 25 repeat the places set in dialogItems, and both must be
    // changed together. The text goes straight to the screen and leaves the values of the fields
    // alone.
    tk.term().sayAttr(w.clientRow + 6, w.clientCol + 19,
                      num(job.pageLength, 4) + " x " + num(width, 3), a);
    tk.term().sayAttr(w.clientRow + 7, w.clientCol + 19, num(job.page, 3), a);
    tk.term().sayAttr(w.clientRow + 7, w.clientCol + 25, num(job.lastPage, 3), a);
    return;
  }
}

}  // namespace qv::output
