// The field-editing object of forms (a "get"): one variable edited through
// a picture in a buffer on one screen row.
//
// Layer: ui, over picture.h and the terminal. A Get reads its variable
// through an accessor when it takes focus, edits a buffer (insert or
// overstrike, moves, deletions), and writes the buffer back on assign().
// Guarantees:
//   1. Literal positions of the template are never written; the cursor
//      only rests on editable positions.
//   2. undo() gives back exactly the value read at focus.
//   3. A blind field is painted without its characters: no screen dump or
//      saved image of the terminal ever holds them (Terminal::sayHidden).
//
// Contents: GetCargo (statuses), Get (focus, edits, moves, assign/update,
// display), GetStatus.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/term/colour.h"
#include "platform/value/value.h"
#include "ui/form/picture.h"

namespace qv::term {
class Terminal;
}

namespace qv::ui {

class Toolkit;
class Get;
using GetRef = std::shared_ptr<Get>;

// Field statuses kept in the cargo.
enum GetStatus { kGetUnfilled = 1, kGetInError = 2, kGetValid = 3, kGetLocked = 4 };

// A dependent of a field: a label to redraw or a field to recompute and
// revalidate (one of them; nothing = skipped).
struct SayItem;
struct Dependent {
  std::shared_ptr<SayItem> label;
  GetRef field;
};

// h_GetCargo, slots 1..7.
struct GetCargo {
  std::string help;                                    // 1
  std::function<void(Toolkit&, Get&)> f1;              // 2
  std::optional<std::string> error;                    // 3
  int status = kGetUnfilled;                           // 4
  bool blind = false;                                  // 5
  std::vector<std::function<Dependent()>> dependents;  // 6
  std::function<Value()> computed;                     // 7
};

class Get {
 public:
  // get(nothing) reads the variable, get(value) writes it.
  using Accessor = std::function<Value(const std::optional<Value>&)>;

  Get(std::string name, Accessor var, int row, int col, std::string picture = {});

  // ---- What it is --------------------------------------------------------
  const std::string& name() const { return name_; }
  int row = 0, col = 0;
  const std::string& pictureText() const { return pictureText_; }
  const Picture& picture() const { return pic_; }
  char type() const { return pic_.type; }
  term::Attr attr = 0;  // the colour pair (one colour twice)
  std::function<bool(Get&)> preValidate;
  std::function<bool(Get&, bool changed)> postValidate;
  GetCargo cargo;

  // ---- The variable --------------------------------------------------------
  Value varGet() const { return var_(std::nullopt); }
  void varPut(const Value& v) { var_(v); }
  // The value the buffer stands for now.
  Value bufferValue() const;

  // ---- Focus and buffer ------------------------------------------------
  void setFocus();
  void killFocus();
  bool hasFocus() const { return focus_; }
  const std::string& buffer() const { return buffer_; }
  int pos() const { return pos_; }
  bool changed() const { return changed_; }
  bool typeOut() const { return typeOut_; }  // the cursor ran past the end
  bool rejected() const { return rejected_; }
  int width() const;  // columns on screen

  // ---- Edits (each redisplays nothing; callers call display()) -----------
  void insert(unsigned char c);
  void overstrike(unsigned char c);
  void right();
  void left();
  void home();
  void end();
  void toDecPos();
  void backspace();
  void del();
  void delWordRight();
  void delEnd();
  void clear();         // Ctrl-Y: the field emptied
  void undo();          // the value read at focus
  void assign();        // buffer -> variable
  void updateBuffer();  // variable -> buffer
  void setPos(int p);   // nearest editable position at or after p
  // Another picture (a field that turns from an amount into a quantity,
  // say): the buffer is read again through it.
  void setPicture(std::string picture);

  // ---- Screen --------------------------------------------------------------
  void display(term::Terminal& t) const;
  void placeCursor(term::Terminal& t) const;
  void moveBy(int rows, int cols) {
    row += rows;
    col += cols;
  }

 private:
  int firstEditable() const;
  int lastEditable() const;
  int nextEditable(int from) const;
  int prevEditable(int from) const;
  void put(unsigned char c, bool ins);
  void blankFrom(int p);
  int scrollOffset() const;

  std::string name_;
  Accessor var_;
  std::string pictureText_;
  Picture pic_;
  std::string buffer_;
  Value original_;
  int pos_ = 0;
  bool focus_ = false, changed_ = false, typeOut_ = false, rejected_ = false;
  bool firstKey_ = true;
};

GetRef newGet(std::string name, Get::Accessor var, int row, int col, std::string picture = {});
// An accessor over a Value held by the caller.
Get::Accessor bindValue(std::shared_ptr<Value> v);

}  // namespace qv::ui
