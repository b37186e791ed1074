// Text viewer windows (kind v) over files of any size, and H_VIEWFILE.
//
// Layer: ui, over linereader.h. The viewer keeps only the visible lines,
// each with its file offset, and reads forwards or backwards from them as
// the user moves, so memory does not grow with the file. It can freeze the
// rows above and the columns left of the cursor (Ctrl-Home), search for a
// text ignoring case (Ctrl-Q), reload (Ctrl-L) and notices when another
// workstation rewrote the file ("Modificari de alt utilizator !").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/env.h"
#include "ui/toolkit/toolkit.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

struct ViewSettings {
  int tabSize = 4;
  bool wrap = true;
  int pageLength = 66;
  std::optional<int> lineWidth;  // longest line shown
  int cursorRow = 0, cursorCol = 0;
  int firstLine = 1;
  int colOffset = 0;
};

// H_NEWTEXTWINDOW: the source is "file:" followed by the file name.
WindowRef newTextWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<int> bottom,
                        std::optional<int> right, std::optional<std::string> title, Value palette,
                        std::string source, ViewSettings settings = {});

// Where the viewer stands (for tests and callers).
struct ViewPos {
  long firstLine = 0;  // line number of the first visible line
  int cursorRow = 0, cursorCol = 0, colOffset = 0;
  int frozenRows = 0, frozenCols = 0;
  std::uint64_t firstOffset = 0;
  std::string cursorLine;  // text of the line under the cursor
};
ViewPos viewPos(const Window& w);

// The external viewer (Alt-V, the "RUND" command) and printing of the file
// (Alt-L) are supplied by the script and printing layers; until then the
// keys are not offered.
using ViewFileHook =
    std::function<void(Toolkit&, const std::string& file, const std::string& title)>;
void setViewExternalHook(Runtime& rt, ViewFileHook hook);
// The Alt-L listing, given the viewer's line width (0 when none was given).
using ViewPrintHook =
    std::function<void(Toolkit&, const std::string& file, const std::string& title, int lineWidth)>;
void setViewPrintHook(Runtime& rt, ViewPrintHook hook);

// H_VIEWFILE: full screen, palette "FILE", no wrap; Enter and Esc end.
Value viewFile(Toolkit& tk, const std::string& file, const std::string& title, int lineWidth,
               int pageLength, std::optional<std::string> options = std::nullopt);

}  // namespace qv::ui
