// Key decoder (see keydecoder.h).
#include "platform/term/keydecoder.h"

#include <cctype>

#include "platform/term/cp852.h"
#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"

namespace qv::term {
namespace {

// xterm modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl).
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
// A missing parameter arrives as 0 and an explicit 1 means no modifier, so both leave all three
// false. For example 5 gives bits 4, Ctrl; 6 gives bits 5, Shift and Ctrl.
Mods modsOf(int m) {
  Mods r;
  if (m >= 2) {
    int bits = m - 1;
    r.shift = bits & 1;
    r.alt = bits & 2;
    r.ctrl = bits & 4;
  }
  return r;
}

// Splits "1;5" into {1, 5}. A field without digits counts as 0 and other characters are skipped.
// The result has at least one element even for empty text, which lets mapCsi read n[0] unchecked.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int n = -1;
  for (char c : params) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      n = (n < 0 ? 0 : n * 10) + (c - '0');
      // The cap keeps a long run of digits from overflowing int.
      if (n > 100000) n = 100000;
    } else if (c == ';') {
      out.push_back(n < 0 ? 0 : n);
      n = -1;
    }
  }
  out.push_back(n < 0 ? 0 : n);
  return out;
}

// Returns 0 outside 1-12, which the callers turn into a dropped sequence.
int functionKey(int n, Mods m) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    if (m.ctrl) return key::ctrlF(n);
    if (m.shift) return key::shiftF(n);
    if (m.alt) return key::altF(n);
  }
  return key::fkey(n);
}

// Maps the final letter shared by the SS3 and CSI forms; 0 means an unknown letter. Where a key
// has both Ctrl and Alt forms, Ctrl wins.
int arrow(char f, Mods m) {
  switch (f) {
    case 'A':
      return m.ctrl ? key::CtrlUp : m.alt ? key::AltUp : key::Up;
    case 'B':
      return m.ctrl ? key::CtrlDown : m.alt ? key::AltDown : key::Down;
    case 'C':
      return m.ctrl ? key::CtrlRight : m.alt ? key::AltRight : key::Right;
    case 'D':
      return m.ctrl ? key::CtrlLeft : m.alt ? key::AltLeft : key::Left;
    case 'H':
      return m.ctrl ? key::CtrlHome : key::Home;
    case 'F':
      return m.ctrl ? key::CtrlEnd : key::End;
    case 'P':
      return functionKey(1, m);
    case 'Q':
      return functionKey(2, m);
    case 'R':
      return functionKey(3, m);
    case 'S':
      return functionKey(4, m);
    case 'Z':
      return key::ShiftTab;
    case 'M':
      return key::Enter;  // keypad Enter in SS3 form
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::addSequence(std::string seq, int code) {
  // An empty sequence would match any buffer without consuming a byte, so pop would return it
  // again and again.
  if (seq.empty() || code == 0) return;
  for (auto& [s, c] : learnt_)
    if (s == seq) {
      // Learning a sequence again replaces its code but keeps its place, and pop takes the first
      // match in that order.
      c = code;
      return;
    }
  learnt_.emplace_back(std::move(seq), code);
}

// Takes bytes off the front of buf_ until one event is complete. Dropped input is skipped within
// the loop, so an empty result means that the buffer is empty or its start is unfinished.
std::optional<Event> KeyDecoder::pop(bool final) {
  while (!buf_.empty()) {
    // Learnt sequences first: an exact match wins, a proper prefix waits.
    bool prefix = false;
    for (const auto& [s, c] : learnt_) {
      if (buf_.compare(0, s.size(), s) == 0) {
        buf_.erase(0, s.size());
        return Event{c};
      }
      if (s.size() > buf_.size() && s.compare(0, buf_.size(), buf_) == 0) prefix = true;
    }
    // With final set, an unfinished learnt sequence falls through to the general rules.
    if (prefix && !final) return std::nullopt;

    Event ev;
    Result r;
    auto b = static_cast<std::uint8_t>(buf_[0]);
    if (b == 0x1B) {
      r = decodeEscape(final, ev);
    } else if (b < 0x20 || b == 0x7F) {
      // The exceptions come before the Ctrl-letter range because 8, 9, 10 and 13 lie inside it.
      // Ctrl-Q, byte 0x11, becomes 512 + 17 = 529.
      buf_.erase(0, 1);
      r = Result::Event;
      if (b == 0x08 || b == 0x7F)
        ev.code = key::Backspace;
      else if (b == 0x09)
        ev.code = key::Tab;
      else if (b == 0x0A)
        ev.code = key::CtrlEnter;
      else if (b == 0x0D)
        ev.code = key::Enter;
      else if (b >= 0x01 && b <= 0x1A)
        ev.code = 512 + b;
      else
        r = Result::Dropped;
    } else {
      r = decodeText(final, ev);
    }
    // Dropped goes round again, so a decoder returning it must have erased at least one byte or
    // the loop would not end. NeedMore must leave the buffer whole, as the next call starts again
    // from its first byte.
    if (r == Result::Event) return ev;
    if (r == Result::NeedMore) return std::nullopt;
  }
  return std::nullopt;
}

KeyDecoder::Result KeyDecoder::decodeEscape(bool final, Event& ev) {
  if (buf_.size() == 1) {
    if (!final) return Result::NeedMore;
    buf_.clear();
    ev.code = key::Esc;
    return Result::Event;
  }
  char c = buf_[1];
  if (c == '[') {
    Result r = decodeCsi(ev);
    if (r != Result::NeedMore || !final) return r;
    // An unfinished sequence after the delay: Esc, then the bytes as typed.
    buf_.erase(0, 1);
    ev.code = key::Esc;
    return Result::Event;
  }
  if (c == 'O') {
    // ESC O is both the SS3 introducer and Alt-O; only the expired delay tells them apart.
    if (buf_.size() < 3) {
      if (!final) return Result::NeedMore;
      buf_.erase(0, 2);
      ev.code = key::alt('O');
      return Result::Event;
    }
    // Some terminals put the modifier between O and the letter: ESC O 5 A gives mod 5 and so
    // Ctrl-Up.
    std::size_t i = 2;
    int mod = 0;
    while (i < buf_.size() && std::isdigit(static_cast<unsigned char>(buf_[i])))
      mod = mod * 10 + (buf_[i++] - '0');
    if (i >= buf_.size()) {
      if (!final) return Result::NeedMore;
      buf_.erase(0, 1);
      ev.code = key::Esc;
      return Result::Event;
    }
    ev.code = arrow(buf_[i], modsOf(mod));
    buf_.erase(0, i + 1);
    return ev.code ? Result::Event : Result::Dropped;
  }
  if (c == 0x1B) {  // Esc pressed twice: the first is a lone Esc
    buf_.erase(0, 1);
    ev.code = key::Esc;
    return Result::Event;
  }
  if (c == '\r') {
    buf_.erase(0, 2);
    ev.code = key::AltEnter;
    return Result::Event;
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    buf_.erase(0, 2);
    ev.code = key::alt(c);
    return Result::Event;
  }
  if (std::isdigit(static_cast<unsigned char>(c))) {
    buf_.erase(0, 2);
    ev.code = key::altDigit(c);
    return Result::Event;
  }
  // Esc followed by something else: Esc now, the rest decodes on its own.
  buf_.erase(0, 1);
  ev.code = key::Esc;
  return Result::Event;
}

// Handles the two irregular forms first, since '[' and 'M' would both pass as final bytes in the
// general scan. It then cuts out one sequence, parameters and final byte, for the SGR mouse rules
// or mapCsi.
KeyDecoder::Result KeyDecoder::decodeCsi(Event& ev) {
  // buf_ = ESC [ ...
  if (buf_.size() < 3) return Result::NeedMore;
  if (buf_[2] == '[') {  // Linux console F1-F5
    if (buf_.size() < 4) return Result::NeedMore;
    char f = buf_[3];
    buf_.erase(0, 4);
    if (f >= 'A' && f <= 'E') {
      ev.code = key::fkey(f - 'A' + 1);
      return Result::Event;
    }
    return Result::Dropped;
  }
  if (buf_[2] == 'M') {  // legacy mouse report: ESC [ M b x y
    if (buf_.size() < 6) return Result::NeedMore;
    // The button byte is offset by 32 and the coordinates, counted from 1, by 32 as well.
    // Subtracting 33 gives positions from 0: byte 36 is column 3.
    int b = static_cast<std::uint8_t>(buf_[3]) - 32;
    ev.col = static_cast<std::uint8_t>(buf_[4]) - 33;
    ev.row = static_cast<std::uint8_t>(buf_[5]) - 33;
    buf_.erase(0, 6);
    // The low two bits name the button, 32 marks motion and 64 the wheel. This form reports a
    // release as 3 without saying which button, and it is given as LeftUp. The middle button, 1,
    // has no code and is dropped.
    int button = b & 3;
    if (b & 64)
      ev.code = button == 0 ? key::WheelForward : button == 1 ? key::WheelBack : 0;
    else if (b & 32)
      ev.code = key::MouseMove;
    else
      ev.code = button == 0   ? key::LeftDown
                : button == 2 ? key::RightDown
                : button == 3 ? key::LeftUp
                              : 0;
    return ev.code ? Result::Event : Result::Dropped;
  }
  std::size_t i = 2;
  while (i < buf_.size()) {
    auto c = static_cast<std::uint8_t>(buf_[i]);
    // Bytes 0x40-0x7E end a sequence; those before it are parameters.
    if (c >= 0x40 && c <= 0x7E) break;
    // The control byte itself stays in the buffer, so an ESC here can start the next sequence.
    if (c < 0x20) {  // not a sequence after all: drop the introducer
      buf_.erase(0, i);
      return Result::Dropped;
    }
    ++i;
  }
  // The length limit stops a sequence that never ends from holding back input for good.
  if (i >= buf_.size()) return i > 64 ? (buf_.clear(), Result::Dropped) : Result::NeedMore;
  std::string params = buf_.substr(2, i - 2);
  char f = buf_[i];
  buf_.erase(0, i + 1);
  if (!params.empty() && params[0] == '<') {  // SGR mouse
    if (f != 'M' && f != 'm') return Result::Dropped;
    auto n = numbers(std::string_view(params).substr(1));
    if (n.size() < 3) return Result::Dropped;
    int b = n[0];
    ev.col = n[1] - 1;
    ev.row = n[2] - 1;
    // Same bits as the legacy form, but the final letter tells press (M) from release (m), so a
    // right release is known too.
    int button = b & 3;
    if (b & 64)
      ev.code = button == 0 ? key::WheelForward : button == 1 ? key::WheelBack : 0;
    else if (b & 32)
      ev.code = key::MouseMove;
    else if (f == 'M')
      ev.code = button == 0 ? key::LeftDown : button == 2 ? key::RightDown : 0;
    else
      ev.code = button == 0 ? key::LeftUp : button == 2 ? key::RightUp : 0;
    return ev.code ? Result::Event : Result::Dropped;
  }
  ev.code = mapCsi(params, f);
  return ev.code ? Result::Event : Result::Dropped;
}

// The first number selects the key when the final byte is '~'; the second, if present, is the
// modifier.
int KeyDecoder::mapCsi(std::string_view params, char f) const {
  auto n = numbers(params);
  Mods m = modsOf(n.size() > 1 ? n[1] : 0);
  if (f != '~') {
    if (f == 'P' || f == 'Q' || f == 'R' || f == 'S') {  // CSI 1;m P = F1-F4
      return arrow(f, m);
    }
    return arrow(f, m);
  }
  switch (n[0]) {
    case 1:
    case 7:
      return m.ctrl ? key::CtrlHome : key::Home;
    case 4:
    case 8:
      return m.ctrl ? key::CtrlEnd : key::End;
    case 2:
      return m.ctrl ? key::CtrlIns : m.alt ? key::AltIns : key::Ins;
    case 3:
      return m.ctrl ? key::CtrlDel : key::Del;
    case 5:
      return m.ctrl ? key::CtrlPgUp : key::PgUp;
    case 6:
      return m.ctrl ? key::CtrlPgDn : key::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbering has gaps at 16 and 22, hence the different offsets: 15 - 10 = F5, 17 - 11 =
      // F6, 23 - 12 = F11.
      return functionKey(n[0] - 10, m);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(n[0] - 11, m);
    case 23:
    case 24:
      // The Linux console sends Shift-F1 and Shift-F2 as F11 and F12.
      if (flavour_ == Flavour::LinuxConsole) return key::shiftF(n[0] - 22);
      return functionKey(n[0] - 12, m);
    // F13-F20: the shifted F3-F10 (Linux console, and xterm without modifiers).
    case 25:
    case 26:
      // Gaps at 27 and 30 shift the offset again: 25 gives Shift-F3, 28 Shift-F5, 31 Shift-F7 and
      // 34 Shift-F10.
      return key::shiftF(n[0] - 22);
    case 28:
    case 29:
      return key::shiftF(n[0] - 23);
    case 31:
    case 32:
    case 33:
    case 34:
      return key::shiftF(n[0] - 24);
    default:
      return 0;
  }
}

KeyDecoder::Result KeyDecoder::decodeText(bool final, Event& ev) {
  auto b = static_cast<std::uint8_t>(buf_[0]);
  if (b < 0x80) {
    buf_.erase(0, 1);
    ev.code = b;
    return Result::Event;
  }
  if (charset_ && !charset_->isUtf8()) {
    buf_.erase(0, 1);
    int c = charset_->decodeByte(b);
    ev.code = c;
    return c > 0 ? Result::Event : Result::Dropped;
  }
  // The lead byte gives the length of the UTF-8 character; 0 marks a byte that cannot start one,
  // which is dropped alone.
  std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0) {
    buf_.erase(0, 1);
    return Result::Dropped;
  }
  if (buf_.size() < len) {
    if (!final) return Result::NeedMore;
    buf_.clear();
    return Result::Dropped;
  }
  // The mask keeps the payload bits of the lead byte, 0x1F for two bytes. C4 83 gives 4 << 6 | 3 =
  // 0x103, which is byte 199 in the code page.
  char32_t cp = b & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (buf_[k] & 0x3F);
  buf_.erase(0, len);
  int c = cp852::fromUnicode(cp);
  ev.code = c;
  // A character the code page lacks comes back as -1 and is dropped without an event.
  return c > 0 ? Result::Event : Result::Dropped;
}

}  // namespace qv::term
