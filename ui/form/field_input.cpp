// The field-editing object: buffer edits, moves and screen display.
//
// Layer: ui. See field_input.h. Edits work on the editable positions of the
// template only: inserting shifts the run of editable positions right of the
// cursor, deleting shifts it left and blanks its end.
#include "ui/form/field_input.h"

#include <algorithm>

#include "platform/term/terminal.h"

namespace qv::ui {

Get::Get(std::string name, Accessor var, int r, int c, std::string picture)
    : row(r),
      col(c),
      name_(std::move(name)),
      var_(std::move(var)),
      pictureText_(std::move(picture)) {
  // The picture depends on the value's type, so the accessor is already called here; width() and
  // an unfocused display() then work before the first focus.
  pic_ = Picture::of(varGet(), pictureText_);
  updateBuffer();
}

GetRef newGet(std::string name, Get::Accessor var, int row, int col, std::string picture) {
  return std::make_shared<Get>(std::move(name), std::move(var), row, col, std::move(picture));
}

// The accessor shares ownership of the value, so it stays valid after the caller drops its
// pointer. Writing also returns the new value.
Get::Accessor bindValue(std::shared_ptr<Value> v) {
  return [v](const std::optional<Value>& nv) {
    if (nv) *v = *nv;
    return *v;
  };
}

Value Get::bufferValue() const {
  // The value read at focus serves as the model for the conversion; before any focus original_ is
  // nil and the variable itself is used.
  return pictureValue(pic_, buffer_, original_.isNil() ? varGet() : original_);
}

int Get::width() const {
  int n = static_cast<int>(pic_.mask.size());
  // A scrolling field shows at most its scroll width: "@S10" over 30 characters gives 10, over 6
  // gives 6.
  return pic_.scroll > 0 ? std::min(pic_.scroll, n) : n;
}

// ---- Positions --------------------------------------------------------------

int Get::firstEditable() const {
  return nextEditable(0);
}

int Get::lastEditable() const {
  return prevEditable(static_cast<int>(buffer_.size()) - 1);
}

// The scan includes `from` itself, so callers moving on pass pos_ + 1; -1 means no editable
// position is left.
int Get::nextEditable(int from) const {
  for (int i = std::max(from, 0); i < static_cast<int>(buffer_.size()); ++i)
    if (pic_.editable(static_cast<std::size_t>(i))) return i;
  return -1;
}

int Get::prevEditable(int from) const {
  for (int i = std::min(from, static_cast<int>(buffer_.size()) - 1); i >= 0; --i)
    if (pic_.editable(static_cast<std::size_t>(i))) return i;
  return -1;
}

// Past the last editable position the cursor falls back to that one, and to 0 when the template
// has none.
void Get::setPos(int p) {
  int n = nextEditable(p);
  if (n < 0) n = lastEditable();
  pos_ = std::max(n, 0);
}

// ---- Focus ----------------------------------------------------------------

void Get::setFocus() {
  // The snapshot is taken first: undo() restores it, and the picture is derived again from it
  // because the variable may have changed since construction.
  original_ = varGet();
  pic_ = Picture::of(original_, pictureText_);
  updateBuffer();
  focus_ = true;
  changed_ = typeOut_ = rejected_ = false;
  // Arms the clearing done by put(); every move or deletion disarms it, so only typing straight
  // after focus replaces the old content.
  firstKey_ = true;
  pos_ = std::max(firstEditable(), 0);
}

void Get::killFocus() {
  focus_ = false;
  typeOut_ = false;
}

void Get::updateBuffer() {
  buffer_ = ui::pictureText(pic_, varGet());
}

void Get::setPicture(std::string picture) {
  pictureText_ = std::move(picture);
  pic_ = Picture::of(focus_ ? original_ : varGet(), pictureText_);
  // The buffer is filled from the variable, so typing not yet passed through assign() is replaced.
  updateBuffer();
  setPos(pos_);
}

void Get::assign() {
  // A field that was only passed through keeps its variable untouched, rather than getting back
  // what the picture made of it.
  if (changed_) varPut(bufferValue());
}

void Get::undo() {
  if (!original_.isNil()) varPut(original_);
  updateBuffer();
  changed_ = false;
  pos_ = std::max(firstEditable(), 0);
}

// ---- Edits ------------------------------------------------------------------

void Get::blankFrom(int p) {
  for (int i = std::max(p, 0); i < static_cast<int>(buffer_.size()); ++i)
    if (pic_.editable(static_cast<std::size_t>(i))) buffer_[static_cast<std::size_t>(i)] = ' ';
}

// Common path of insert() and overstrike(): perhaps clear the field, check the character, make
// room, store it, then advance to the next editable position.
void Get::put(unsigned char c, bool ins) {
  rejected_ = false;
  typeOut_ = false;
  // Clearing comes before the character is checked, so even a refused key empties a number: 7 in
  // "999" typed over with "a4" ends as "4  ".
  if (firstKey_ && (pic_.clearFirst || pic_.type == 'N') && pos_ == firstEditable()) {
    blankFrom(0);
    changed_ = true;
  }
  firstKey_ = false;
  if (!pic_.accepts(static_cast<std::size_t>(pos_), c)) {
    rejected_ = true;
    return;
  }
  // The run ends at the next literal, so text beyond it does not move, and the run's last
  // character is lost: "abcde" with Z inserted at position 1 becomes "aZbcd".
  if (ins) {
    // Shift the run of editable positions from the cursor one step right.
    int end = pos_;
    while (end + 1 < static_cast<int>(buffer_.size()) &&
           pic_.editable(static_cast<std::size_t>(end + 1)))
      ++end;
    for (int i = end; i > pos_; --i)
      buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i - 1)];
  }
  buffer_[static_cast<std::size_t>(pos_)] =
      static_cast<char>(pic_.stored(static_cast<std::size_t>(pos_), c));
  changed_ = true;
  int n = nextEditable(pos_ + 1);
  // At the last position the cursor stays where it is and typeOut_ tells the caller that the field
  // is full.
  if (n < 0)
    typeOut_ = true;
  else
    pos_ = n;
}

void Get::insert(unsigned char c) {
  put(c, true);
}

void Get::overstrike(unsigned char c) {
  put(c, false);
}

void Get::right() {
  firstKey_ = false;
  int n = nextEditable(pos_ + 1);
  if (n < 0)
    typeOut_ = true;
  else
    pos_ = n;
}

void Get::left() {
  firstKey_ = false;
  int p = prevEditable(pos_ - 1);
  if (p >= 0) pos_ = p;
}

void Get::home() {
  firstKey_ = false;
  pos_ = std::max(firstEditable(), 0);
}

void Get::end() {
  firstKey_ = false;
  // After the last non-blank character, within the field.
  int last = lastEditable();
  int p = last;
  while (p > 0 && buffer_[static_cast<std::size_t>(p)] == ' ') --p;
  // "ab   " puts the cursor on 2, just after the b; a full "abcde" is held at 4, and an all-blank
  // field gives 0.
  setPos(std::min(buffer_[static_cast<std::size_t>(std::max(p, 0))] == ' ' ? p : p + 1,
                  std::max(last, 0)));
}

// Moves the integer digits up against the decimal point and the cursor behind it. With "999.99",
// typing 3 leaves "3  .  "; the digits "3" are padded to "  3", giving "  3.  " with the cursor on
// 4.
void Get::toDecPos() {
  firstKey_ = false;
  if (pic_.type != 'N') return;
  int dp = pic_.decimalPos < 0 ? static_cast<int>(buffer_.size()) : pic_.decimalPos;
  // The integer part typed so far is right-aligned before the point.
  std::string digits;
  for (int i = 0; i < dp; ++i) {
    char c = buffer_[static_cast<std::size_t>(i)];
    if (c != ' ' && pic_.editable(static_cast<std::size_t>(i))) digits += c;
  }
  int w = dp;
  if (static_cast<int>(digits.size()) > w)
    digits.erase(0, digits.size() - static_cast<std::size_t>(w));
  std::string head(static_cast<std::size_t>(w - static_cast<int>(digits.size())), ' ');
  head += digits;
  for (int i = 0; i < dp; ++i)
    buffer_[static_cast<std::size_t>(i)] = head[static_cast<std::size_t>(i)];
  changed_ = true;
  // Without decimals the whole buffer counts as integer part, so the cursor rests on the last
  // digit.
  if (pic_.decimalPos < 0) {
    pos_ = std::max(lastEditable(), 0);
    typeOut_ = false;
  } else {
    setPos(dp + 1);
  }
}

void Get::del() {
  firstKey_ = false;
  if (!pic_.editable(static_cast<std::size_t>(pos_))) return;
  // As with inserting, only the run up to the next literal shifts, and the freed last place
  // becomes blank.
  int end = pos_;
  while (end + 1 < static_cast<int>(buffer_.size()) &&
         pic_.editable(static_cast<std::size_t>(end + 1)))
    ++end;
  for (int i = pos_; i < end; ++i)
    buffer_[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i + 1)];
  buffer_[static_cast<std::size_t>(end)] = ' ';
  changed_ = true;
}

void Get::backspace() {
  firstKey_ = false;
  // At the first editable position there is nothing to the left, so nothing is deleted.
  int p = prevEditable(pos_ - 1);
  if (p < 0) return;
  pos_ = p;
  del();
}

void Get::delWordRight() {
  firstKey_ = false;
  // The rest of the word under the cursor and the blanks after it.
  int n = 0, i = pos_;
  int size = static_cast<int>(buffer_.size());
  while (i < size && buffer_[static_cast<std::size_t>(i)] != ' ') ++i, ++n;
  while (i < size && buffer_[static_cast<std::size_t>(i)] == ' ') ++i, ++n;
  // The count is taken before deleting because each del() shifts the buffer: "foo bar" from 0
  // counts 3 letters and 1 blank, and four deletions leave "bar".
  for (int k = 0; k < n; ++k) del();
}

void Get::delEnd() {
  firstKey_ = false;
  blankFrom(pos_);
  changed_ = true;
}

void Get::clear() {
  firstKey_ = false;
  blankFrom(0);
  changed_ = true;
  pos_ = std::max(firstEditable(), 0);
}

// ---- Screen -------------------------------------------------------------------

int Get::scrollOffset() const {
  int w = width();
  int n = static_cast<int>(buffer_.size());
  if (w >= n || !focus_) return 0;
  // Keeps the cursor inside the window: at position 15 of 30 with width 10 the offset is 6, so
  // columns 6 to 15 show and the cursor is in the last one.
  return std::clamp(pos_ - w + 1, 0, n - w);
}

void Get::display(term::Terminal& t) const {
  // With focus the unsaved buffer shows; without it the text comes from the computed value if
  // there is one, else from the variable.
  std::string text =
      focus_ ? buffer_ : ui::pictureText(pic_, cargo.computed ? cargo.computed() : varGet());
  if (cargo.blind) {
    t.sayHidden(row, col, static_cast<std::size_t>(width()), attr);
    return;
  }
  int off = scrollOffset();
  t.sayAttr(row, col, text.substr(static_cast<std::size_t>(off), static_cast<std::size_t>(width())),
            attr);
}

void Get::placeCursor(term::Terminal& t) const {
  // Uses the same offset as display(), so cursor and text agree as long as the field is redrawn
  // after a move.
  t.setPos(row, col + pos_ - scrollOffset());
}

}  // namespace qv::ui
