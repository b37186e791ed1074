// The recorder's text window: a single-line box drawn in colour 0B
// (cyan-bright on black) with up to 24 lines of text inside, the cursor in
// it, and the editing keys; and the search of such boxes on a screen image
// (Alt-F reads the text of one back).
//
// Layer: programs, pure: it works on 80 x 25 images of character and
// attribute bytes (demo_store.h) and on key codes.
// Guarantees:
//   1. The window stays on the screen and keeps at least one inner row and
//      column whatever it is moved or resized by.
//   2. The cursor stays inside the window.
#pragma once

#include <string>
#include <vector>

namespace qv::windows {

inline constexpr unsigned char kBoxAttr = 0x0B;

struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Rect&) const = default;
};

class TextWindow {
 public:
  Rect box{17, 3, 22, 76};
  int row = 18, col = 4;  // the cursor, in screen coordinates
  std::vector<std::string> lines;
  bool insert = false;

  // Applies an editing key (typing, Tab, arrows, Home, End, Ins, Enter,
  // Del, Backspace, Ctrl-Y, Ctrl- and Alt-arrows); false when the key is
  // none of them.
  bool key(int code);
  // The window moved by one cell, or its bottom or right edge.
  void move(int dRow, int dCol);
  void resize(int dRow, int dCol);
  // Paints the box and its lines (padded with blanks) into an image.
  void draw(std::string& cells) const;
  // The cursor shape: 2 inserting, 1 overwriting.
  int shape() const { return insert ? 2 : 1; }

  int innerRows() const { return box.bottom - box.top - 1; }
  int innerCols() const { return box.right - box.left - 1; }

 private:
  std::string& line(int i);
  int lineIndex() const { return row - box.top - 1; }
  int colIndex() const { return col - box.left - 1; }
  void clampCursor();
};

// The complete single-line boxes drawn in kBoxAttr on an image, in the
// order of their top-left corners from the start of the image.
std::vector<Rect> findBoxes(const std::string& cells);
// The text inside a box: one line per inner row, right-trimmed.
std::vector<std::string> boxText(const std::string& cells, const Rect& box);

}  // namespace qv::windows
