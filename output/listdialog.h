// The list output dialog's rules: printer and paper types, the sequences,
// page length, feed policy, character density and balanced margins a job
// gets from them, the destinations, and what happens after a list.
//
// Layer: output, over output/printjob. Pure functions over the records of
// the printer-type and paper-type tables; the dialog window that asks the
// user for these values sits on top of them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/printjob.h"

namespace qv::output {

// A printer type (table `prts`); sequences in their stored text form.
struct PrinterType {
  std::string code, used;
  std::string sini;
  std::string s10cpi, s12cpi, s17cpi, s20cpi;
  std::string s6lpi, s8lpi;
  std::string sf[4], nf[4];
  std::string sbld1, sbld0, sitl1, sitl0, sund1, sund0;
  std::string cvtbl;
};

// A paper type (table `paps`): width in characters at 10 cpi, length in
// lines at 6 lpi (9999 = endless paper).
struct PaperType {
  std::string code, used;
  int width = 80;
  int len = 72;
  bool faceBack = false;
};

// X_CVSECV: "1B,70" -> the bytes (digit pairs at positions 1, 4, 7...).
std::string decodeSequence(std::string_view text);

// Line capacity of a paper at a character density (10, 12, 17, 20).
int lineCapacity(int paperWidth, int cpi);
// Paper lines at a line density: whole part of length x lpi / 6.
int paperLines(int paperLen, int lpi);
// The feed policy of a page length on a paper.
FeedPolicy feedPolicyFor(int pageLength, int paperLines);
// The width a job takes on paper: its line width and the larger margin pair.
int printedWidth(const PrintJob& job);
// The first density the printer has a sequence for whose capacity holds
// the printed width; false with "Lat.pagina:..." and what to do about it
// (kWiderPaper) when none does.
inline constexpr const char* kWiderPaper = " ! Tip hartie mai lata (F1) sau font mai dens";
bool chooseDensity(const PrinterType& prt, int paperWidth, int printedWidth, int* cpi,
                   std::string* error);
// Balances the margins of one page kind in the line capacity.
void balanceMargins(int capacity, int lineWidth, int* left, int* right);
// X_MAXWIDTH: the widest line any printer and paper give.
int maxWidth(const std::vector<PrinterType>& printers, const std::vector<PaperType>& papers);

// Destinations: "IMPRIMANTA", "DISC", "ECRAN", "TEXT1".."TEXT9".
struct Destination {
  enum Kind { Printer, Disc, Screen, Text, Invalid } kind = Invalid;
  std::string flags;    // "P" or "D"
  std::string code;     // padded to 8
  std::string message;  // the refusal
};
Destination validateDestination(std::string_view text, std::string_view listCode,
                                std::string_view station);

// What the user chose in the dialog.
struct DialogChoice {
  std::string destination = "IMPRIMANTA";
  int font = 1;
  int lpi = 6;
  int pageLength = 0;  // 0: the paper's lines
  int firstPage = 0, lastPage = 0;
  std::optional<bool> summary;
  std::string systemPrinter;  // the routing printer chosen
};

// X_VALPRINT: applies the choice, the printer and the paper to the job.
// False with the message (the dialog stays open) when the page does not fit
// the paper of a printer; the screen and a disc file take any width.
bool applyDialog(PrintJob& job, const DialogChoice& choice, const PrinterType* prt,
                 const PaperType* pap, std::string_view station, std::string* error);

// After an accepted list: the screen destination shows the list file in
// the viewer; a text destination hands it to the RUND command.
struct AfterListHooks {
  std::function<void(const std::string& file, const std::string& title, int width, int pageLength)>
      view;
  std::function<void(const std::string& file)> runText;  // sets X_1 and runs RUND
};
void afterList(const PrintJob& job, const Destination& dest, const std::string& listDir,
               std::string_view station, const AfterListHooks& hooks);

}  // namespace qv::output
