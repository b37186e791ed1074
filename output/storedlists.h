// Stored lists: the list catalogue `lst` that disc lists are registered in,
// and reprinting a page range of a stored list file.
//
// Layer: output, over platform/table and the print engine.
//
// A list file is the printer initialisation text (LSEQ bytes) followed by
// the printed lines with their line ends and form feeds exactly as the job
// wrote them; pages are counted by form feeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/printer.h"
#include "output/printjob.h"
#include "platform/table/table.h"

namespace qv::output {

// One record of the list catalogue.
struct ListEntry {
  std::string appCode, code, name;
  Date date;
  std::string time;
  int width = 0, pageLength = 0, pages = 0;
  std::string printer, paper;
  int seqLength = 0;
};
ListEntry listEntryOf(const PrintJob& job, std::string_view appCode);

// INLIST: registers or updates the entry of `e.code` in the catalogue
// (order of the list code not needed: the table is searched by value);
// an existing record is refilled under its record lock with the update
// counter raised; a missing one is appended.
Status registerList(table::Table& lst, const ListEntry& e);

// A line of a list file with its terminator: CR LF, LF CR, CR, LF or FF.
struct ListLine {
  std::string text;
  std::string end;
};
std::vector<ListLine> splitListLines(std::string_view body);

// A list file as the screen shows it: the initialisation text (the first
// seqLength bytes) dropped, and every device control sequence of the lines
// taken out: an escape with its command (PCL's parameterised "ESC ( s 3 T"
// to its upper-case terminator, otherwise the one character after ESC) and
// every other control byte but the line ends, form feeds and tabs.
std::string screenListText(std::string_view bytes, int seqLength);

// LIST_PRINT: prints pages first..last of a stored list through the
// engine. False with "Fisierul <path> nu exista" when the file is gone.
bool printStoredList(Printer& printer, const ListEntry& e, const std::string& path, int first,
                     int last, std::string* error);

}  // namespace qv::output
