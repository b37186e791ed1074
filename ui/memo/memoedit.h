// Memo windows (kind e): long texts edited, viewed, emptied or handed to
// printing, and H_EDITFILE over a text file.
//
// Layer: ui, over the editor engine (texteditor.h). Slot 12 (kindData) is
// {the text}; after the run it holds the result and the run is true when
// saved. Settings are slot 13; the working state (row, column, drawing
// mode) stays with the window between runs.
// Guarantees:
//   1. A NUL byte survives an edit; every LF not preceded by CR or by the
//      soft break 141 comes back as CR LF (the Windows build keeps the line
//      ends as edited: memoSavedText).
//   2. Esc leaves the text as it was; the delete question defaults to "N".
//   3. Box drawing (F2 single, F3 double) writes only pure single or double
//      line characters: on a code-page-852 screen the mixed junctions are
//      Romanian letters.
//   4. H_EDITFILE never truncates the file it edits: the new text replaces
//      it whole (temp + sync + rename) or the old file stays, with a message.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/os/env.h"
#include "ui/toolkit/toolkit.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

// The text an edit saves: NUL back from character 23 and, except in the
// Windows build, each bare LF made CR LF.
std::string memoSavedText(const std::string& edited, bool windowsBuild);

struct MemoSettings {
  char mode = 'E';  // V view, E edit, A add (starts empty), D delete, P print
  int tabSize = 4;
  bool wrap = true;
  bool insert = true;
  int lineWidth = 0;  // 0: the client width
  int pageLength = 66;
  std::string bottomLine;  // the key line under it; "" the mode's own
};

// H_NEWMEMO: defaults top 1, left 0, bottom MaxRow-1, right MaxCol.
WindowRef newMemo(Toolkit& tk, std::string flags, std::optional<int> top, std::optional<int> left,
                  std::optional<int> bottom, std::optional<int> right,
                  std::optional<std::string> title, Value palette, std::string text,
                  MemoSettings settings = {});
std::string memoText(const Window& w);
// The status line text "Pag:..  Lin:..  Col:.." as drawn (for tests).
std::string memoStatus(int line, int col, int pageLength);

// The character that joins the given links (up, left, down, right; ' ', 'S'
// or 'D'), in pure single or double lines; ' ' when there is none.
char boxChar(const char links[4], char style);
// The links of a box character towards its four sides.
void boxLinks(unsigned char ch, char out[4]);

// Printing a memo (H_PRINTMEMO, Alt-L of the editor and the viewer) is
// supplied by the printing layer, for its runtime; until then (or for a
// toolkit of no runtime) the keys are not offered.
using MemoPrintHook =
    std::function<void(Toolkit&, const std::string& title, const std::string& text)>;
void setMemoPrintHook(Runtime& rt, MemoPrintHook hook);
const MemoPrintHook& memoPrintHook(const Toolkit& tk);

// H_EDITFILE: edits a text file; true when it was saved.
bool editFile(Toolkit& tk, const std::string& file, const std::string& title, int lineWidth,
              int pageLength, std::optional<std::string> options = std::nullopt);

}  // namespace qv::ui
