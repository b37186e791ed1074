// The multi-line text editor engine under the memo window.
//
// Layer: ui. It edits a text inside a screen rectangle with a line width,
// tab size, word wrap and insert settings from a starting cursor position,
// and talks to its owner through a user function:
//   mode 3 at start, 0 when idle (before each key read when no key is
//   waiting), 1 and 2 for a key it does not handle itself;
//   answers 0 default action, 32 ignore the key, 33 take the key as data,
//   34 toggle word wrap, 35 toggle scrolling, 1..31 insert that control
//   character into the text.
// Ctrl-W saves and ends, Esc abandons (the text as it was comes back).
// Text conventions: CR LF is a hard line end, character 141 + LF a soft one
// (made by word wrap); a bare LF reads as a hard end. Tabs are expanded to
// tab-size blanks at the start (tab size 0 removes them).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

struct EditorSettings {
  int top = 0, left = 0, bottom = 0, right = 0;
  int lineWidth = 79;
  int tabSize = 4;
  bool wrap = true;
  bool insert = true;
  bool readOnly = false;
  int row = 0, col = 0;  // starting cursor position in the text
};

class TextEditor {
 public:
  using UserFn = std::function<int(TextEditor&, int mode, int key)>;
  TextEditor(Toolkit& tk, std::string text, EditorSettings s);

  // Runs until Ctrl-W (true, text() is the edited text) or Esc (false,
  // text() is the text as it was).
  bool run(const UserFn& fn);
  std::string text() const;

  // ---- For the user function ---------------------------------------------
  int row() const { return row_; }
  int col() const { return col_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& line(int r) const { return lines_[static_cast<std::size_t>(r)].text; }
  char charAt(int r, int c) const;
  void setCharAt(int r, int c, char ch);
  bool insertMode() const { return s_.insert; }
  bool wrap() const { return s_.wrap; }
  const EditorSettings& settings() const { return s_; }
  void redraw();

  // Applies one key as the engine would (tests and stuffed keys).
  void apply(int key);
  // Puts the cursor on the text shown at a screen position; false when no
  // line of the text is there.
  bool moveToScreen(int screenRow, int screenCol);

 private:
  struct Line {
    std::string text;
    bool soft = false;  // ends with a soft break
  };
  void parse(const std::string& text);
  void clampCursor();
  void scrollToCursor();
  void typeChar(char c);
  void wrapLine(int r);
  void newLine();
  void backspace();
  void del();
  Line& cur() { return lines_[static_cast<std::size_t>(row_)]; }

  Toolkit& tk_;
  EditorSettings s_;
  std::string original_;
  std::vector<Line> lines_;
  int row_ = 0, col_ = 0, topLine_ = 0, leftCol_ = 0;
  bool done_ = false, saved_ = false;
};

}  // namespace qv::ui
