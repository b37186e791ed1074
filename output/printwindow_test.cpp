#include "output/printwindow.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "ui/form/form.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/window.h"

namespace qv::output {
namespace {

struct DialogKit : ui::TestKit {
  DialogKit() {
    tk.hooks().idle = [this](std::string_view s) {
      if (++waits > 5000) throw std::runtime_error("read loop never ended");
      if (s == "<") lines.push_back(rowText(term.maxRow()));
    };
  }
  bool saw(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  void type(const char* s) {
    for (; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
  }
  int waits = 0;
  std::vector<std::string> lines;
};

DialogTables tables() {
  DialogTables t;
  PrinterType p;
  p.code = "LASER";
  p.used = "U1";
  p.sini = "1B,45";
  p.s10cpi = "1B,28,73,31,30,48";
  p.s12cpi = "1B,28,73,31,32,48";
  p.s6lpi = "1B,26,6C,36,44";
  p.nf[0] = "Courier";
  p.sbld1 = "1B,28,73,33,42";
  p.sbld0 = "1B,28,73,30,42";
  t.printers.push_back(p);
  PaperType a4;
  a4.code = "A4";
  a4.used = "U U1";
  a4.width = 80;
  a4.len = 70;
  t.papers.push_back(a4);
  return t;
}

PrintJob job(int width, int pageLength) {
  PrintJob j;
  j.flags = "D";
  j.code = "FACTURI";
  j.name = "Facturi emise";
  j.lineWidth = width;
  j.pageLength = pageLength;
  j.leftOdd = j.leftEven = 10;
  return j;
}

TEST(PrintWindow, AcceptingTheAutomaticChoiceAppliesPrinterPaperAndDensity) {
  DialogKit k;
  auto t = tables();
  PrintJob j = job(92, 0);
  j.leftOdd = j.leftEven = 0;  // 92 printed columns
  k.keys({key::ctrl('W')});
  DialogResult r = runPrintWindow(k.tk, j, t, "07");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.destination.kind, Destination::Disc);
  EXPECT_EQ(j.printerType, "LASER");
  EXPECT_EQ(j.paperType, "A4");
  EXPECT_EQ(j.cpi, 12);  // 92 wide on 80-column paper: 12 cpi holds 96
  EXPECT_EQ(j.pageLength, 70);
  EXPECT_EQ(j.initSeq,
            "\x1B"
            "E");
  EXPECT_EQ(j.flags, "D");
}

// A document's print (a page length, an invoice's 62 x 90) has no printer
// of class "U0": the dialog opens with the usual printer and paper proposed
// and the font named, on the printer field, and accepting prints on them.
TEST(PrintWindow, ADocumentPrintOpensWithTheUsualPrinterProposed) {
  DialogKit k;
  auto t = tables();
  PrintJob j = job(80, 62);  // 90 printed columns
  j.flags = "P";
  std::vector<std::string> shown;
  int cursorRow = -1;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    if (s != "<" || !shown.empty()) return;
    for (int r = 0; r <= k.term.maxRow(); ++r) shown.push_back(k.rowText(r));
    cursorRow = k.term.row();
    k.keys({key::ctrl('W')});  // seen as it opens, then accepted
  };
  DialogResult r = runPrintWindow(k.tk, j, t, "07");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(j.printerType, "LASER");
  EXPECT_EQ(j.paperType, "A4");
  auto rowOf = [&](const std::string& text) {
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  EXPECT_NE(rowOf("Tip imprimanta:  LASER"), -1);
  EXPECT_NE(rowOf("Tip hartie:      A4"), -1);
  EXPECT_NE(rowOf("-> Courier"), -1);
  EXPECT_EQ(cursorRow, rowOf("Tip imprimanta:"));
}

// Choosing another printer or paper shows at once the font the printer
// names and the page format the paper gives.
TEST(PrintWindow, FontAndPageFormatFollowThePrinterAndPaper) {
  DialogKit k;
  auto t = tables();
  PrinterType matrix;
  matrix.code = "MATRICEAL";
  matrix.used = "U2";
  matrix.s10cpi = "12";
  matrix.s6lpi = "1B,32";
  matrix.nf[0] = "Normal";
  matrix.nf[1] = "Draft";
  t.printers.push_back(matrix);
  PaperType tall;
  tall.code = "A72";
  tall.used = "U2";
  tall.width = 80;
  tall.len = 72;
  t.papers.push_back(tall);
  t.printers[0].nf[1] = "Helvetica";
  PrintJob j = job(60, 0);
  j.printerType = "MATRICEAL";
  j.paperType = "A72";
  j.font = 2;
  std::string screen;
  k.keys({key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::CtrlY});
  k.type("LASER");
  k.keys({key::Enter});
  std::string afterPrinter;
  k.tk.hooks().idle = [&, first = true](std::string_view s) mutable {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    if (s != "<") return;
    screen.clear();
    for (int r = 0; r <= k.term.maxRow(); ++r) screen += k.rowText(r) + "\n";
    if (k.vb->scriptLeft() == 0 && first) {
      first = false;
      afterPrinter = screen;
      k.keys({key::CtrlY});
      k.type("A4");
      k.keys({key::Enter});
    } else if (k.vb->scriptLeft() == 0) {
      k.keys({key::Esc});
    }
  };
  runPrintWindow(k.tk, j, t, "07");
  EXPECT_NE(afterPrinter.find("2  -> Helvetica"), std::string::npos) << afterPrinter;
  EXPECT_EQ(afterPrinter.find("Draft"), std::string::npos) << afterPrinter;
  EXPECT_NE(screen.find("Format pagina:     70 x"), std::string::npos) << screen;
}

TEST(PrintWindow, WrongDestinationAndOversizedPageKeepTheDialogOpen) {
  DialogKit k;
  auto t = tables();
  PrintJob j = job(60, 0);
  k.keys({key::CtrlY});
  k.type("TEXT0");
  // The refused destination opens the menu: Esc leaves it, then the dialog.
  k.keys({key::Enter, key::Esc, key::Esc});
  DialogResult r = runPrintWindow(k.tk, j, t, "07");
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(k.saw("Destinatie TEXT1,TEXT2,...,TEXT9 !"));
  EXPECT_EQ(j.printerType, std::string(10, ' '));  // untouched

  DialogKit k2;
  PrintJob tall = job(60, 100);
  tall.printerType = "LASER";
  tall.paperType = "A4";
  k2.keys({key::ctrl('W'), key::Esc});
  r = runPrintWindow(k2.tk, tall, t, "07");
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(k2.saw("Lg.pagina: 100 > lg.hartie:  70"));
  // The refusal is still on the message line at the key read after it,
  // on the first field (which has no help text of its own).
  ASSERT_GE(k2.lines.size(), 2u);
  EXPECT_NE(k2.lines[1].find("Lg.pagina: 100 > lg.hartie:  70"), std::string::npos);
  EXPECT_EQ(tall.pageLength, 100);
}

TEST(PrintWindow, TextDestinationPrintsWithoutSequencesOrMargins) {
  DialogKit k;
  auto t = tables();
  PrintJob j = job(60, 0);
  k.keys({key::CtrlY});
  k.type("TEXT3");
  k.keys({key::Enter});
  DialogResult r = runPrintWindow(k.tk, j, t, "07");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.destination.kind, Destination::Text);
  EXPECT_EQ(j.code, "TEXT307");
  EXPECT_TRUE(j.initSeq.empty());
  EXPECT_EQ(j.leftOdd + j.rightOdd + j.leftEven + j.rightEven, 0);
}

// "PDF" is a printer of the system whose name says so: the destination
// menu offers it last, only when the printer type routes to a system
// printer through "WI..."; it prints to that printer. Typed, it is no
// destination of its own.
TEST(PrintWindow, PdfIsASystemPrinterOfferedOnlyThroughAWindowsRouting) {
  const std::vector<SystemPrinter> withPdf = {
      {"", false}, {"HP LaserJet", true}, {"PDF Writer", false}};
  const std::vector<SystemPrinter> withoutPdf = {{"", false}, {"HP LaserJet", true}};
  const char* win = "1B,57,49,4E,1B,70,48,50,00,1B,45";  // ESC WIN ESC p HP, then ESC E
  const char* dos = "1B,44,4F,53,1B,70,48,50,00,1B,45";  // ESC DOS ESC p HP, then ESC E
  struct Case {
    const char* name;
    const char* sini;
    std::vector<SystemPrinter> system;
    bool typed;  // "PDF" typed rather than chosen from the menu (its last item)
    Destination::Kind kind;
    const char* printer;  // in the job's initialisation; "" none
    const char* message;
  } cases[] = {
      {"no routing", "1B,45", withPdf, false, Destination::Disc, "", ""},
      {"DOS routing", dos, withPdf, false, Destination::Disc, "", ""},
      {"WIN routing", win, withPdf, false, Destination::Printer, "PDF Writer", ""},
      {"WIN, no PDF printer", win, withoutPdf, false, Destination::Disc, "",
       "Nu exista imprimanta PDF !"},
      {"typed", win, withPdf, true, Destination::Disc, "", "Destinatie eronata !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogKit k;
    auto t = tables();
    t.printers[0].sini = c.sini;
    t.system = c.system;
    PrintJob j = job(60, 0);
    if (c.typed) {
      k.keys({key::CtrlY});
      k.type("PDF");
      k.keys({key::Enter, key::Esc});  // the menu opens on the refusal: left as it was
      k.type("DISC");
      k.keys({key::Enter});
    } else {
      k.keys({key::F1, key::End, key::Enter});
      if (*c.message) k.keys({key::Enter});
    }
    k.keys({key::ctrl('W')});
    DialogResult r = runPrintWindow(k.tk, j, t, "07");
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.destination.kind, c.kind);
    if (*c.printer) {
      EXPECT_NE(j.initSeq.find(c.printer), std::string::npos) << j.initSeq;
    }
    if (*c.message) {
      EXPECT_TRUE(k.saw(c.message));
    }
    EXPECT_EQ(j.initSeq.find("PDF"), *c.printer ? j.initSeq.find(c.printer) : std::string::npos);
  }
  EXPECT_EQ(dialogTitle("Facturi emise"), "Listare facturi emise");
  EXPECT_EQ(dialogTitle("TVA colectata"), "Listare TVA colectata");
}

ui::Get* field(ui::Window& w, const std::string& name) {
  for (auto& it : *ui::formItems(w))
    if (auto g = std::get_if<ui::GetRef>(&it); g && (*g)->name() == name) return g->get();
  return nullptr;
}

// The page numbers of a disc file are display only; another destination
// makes them editable again, and the disc destination takes them back.
// A refused page stays refused on the screen with the page fields locked.
TEST(PrintWindow, PageNumbersAreDisplayOnlyForADiscFile) {
  auto t = tables();
  {
    DialogKit k;
    PrintJob j = job(60, 0);  // flags "D": a disc file
    ui::WindowRef w = newPrintWindow(k.tk, j, t, "07");
    ASSERT_TRUE(field(*w, "PAG1") && field(*w, "PAG2"));
    EXPECT_EQ(field(*w, "PAG1")->cargo.status, ui::kGetLocked);
    EXPECT_EQ(field(*w, "PAG2")->cargo.status, ui::kGetLocked);
    // To the printer; Up from the destination reaches the last page now.
    k.keys({key::CtrlY});
    k.type("IMPRIMANTA");
    k.keys({key::Up});
    k.type("5");
    k.keys({key::ctrl('W')});
    DialogResult r = readPrintWindow(k.tk, w);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.destination.kind, Destination::Printer);
    EXPECT_EQ(j.lastPage, 5);
    EXPECT_EQ(field(*w, "PAG2")->cargo.status, ui::kGetValid);
  }
  {
    DialogKit k;
    PrintJob j = job(60, 0);
    j.flags = "P";
    ui::WindowRef w = newPrintWindow(k.tk, j, t, "07");
    EXPECT_EQ(field(*w, "PAG1")->cargo.status, ui::kGetValid);
    // To a disc file: Up from the destination skips the page numbers and
    // lands on the line density, where "5" is typed (and refused on the
    // way back to the destination).
    k.keys({key::CtrlY});
    k.type("DISC");
    k.keys({key::Up});
    k.type("5");
    k.vb->push(term::Event{key::Esc}, 1500);
    k.vb->push(term::Event{0}, 1500);
    DialogResult r = readPrintWindow(k.tk, w);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(k.saw("Densitate rinduri: 6 sau 8 lpi !"));
    EXPECT_EQ(field(*w, "PAG1")->cargo.status, ui::kGetLocked);
    EXPECT_EQ(field(*w, "PAG2")->cargo.status, ui::kGetLocked);
  }
}

// A list whose name is longer than the dialog's usual width widens the
// dialog to show its title whole, inside the screen.
TEST(PrintWindow, ALongTitleWidensTheDialog) {
  DialogKit k;
  PrintJob j = job(60, 0);
  j.name = "Lista de inventariere la data:31 decembrie 2026";
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    if (shown.empty())
      for (int row = 0; row <= k.term.maxRow(); ++row) shown += k.rowText(row) + "\n";
  };
  k.keys({key::Esc});
  ui::WindowRef w = newPrintWindow(k.tk, j, tables(), "07");
  EXPECT_GE(w->left, 0);
  EXPECT_LE(w->right, k.term.maxCol());
  EXPECT_FALSE(readPrintWindow(k.tk, w).accepted);
  EXPECT_NE(shown.find("Listare lista de inventariere la data:31 decembrie 2026"),
            std::string::npos)
      << shown;
}

// The list prints while the dialog is still shown; the monitor shows the
// page being printed in the page-number field.
TEST(PrintWindow, DialogStaysShownWhileTheListPrints) {
  DialogKit k;
  PrintJob j = job(60, 0);
  j.flags = "P";  // to the printer: the page numbers can be entered
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("read loop never ended");
    if (shown.empty())
      for (int row = 0; row <= k.term.maxRow(); ++row) shown += k.rowText(row) + "\n";
  };
  // Up to the first page (the summary and system printer are not offered).
  k.keys({key::Up, key::Up});
  k.type("3");
  k.keys({key::Enter, key::ctrl('W')});
  std::string during;
  ui::WindowRef w = newPrintWindow(k.tk, j, tables(), "07");
  DialogResult r = readPrintWindow(k.tk, w, [&] {
    j.page = 12;
    printMonitor(k.tk, j);
    for (int row = 0; row <= k.term.maxRow(); ++row) during += k.rowText(row) + "\n";
  });
  ASSERT_TRUE(r.accepted);
  EXPECT_NE(shown.find("Nr.pagina:           -     "), std::string::npos) << shown;  // 0: blank
  EXPECT_EQ(j.firstPage, 3);
  EXPECT_NE(during.find("Listare facturi emise"), std::string::npos) << during;
  EXPECT_NE(during.find("Nr.pagina:        12 -"), std::string::npos) << during;
  EXPECT_NE(during.find("Format pagina:     70 x  80"), std::string::npos) << during;
  std::string after;
  for (int row = 0; row <= k.term.maxRow(); ++row) after += k.rowText(row);
  EXPECT_EQ(after.find("Listare facturi emise"), std::string::npos);
}

}  // namespace
}  // namespace qv::output
