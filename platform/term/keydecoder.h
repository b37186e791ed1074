// Key decoder: raw terminal bytes to key and mouse codes.
//
// Layer: platform/term. Reads what a terminal in raw mode sends (no signal
// keys, no flow control: Ctrl-Q, Ctrl-S, Ctrl-Z arrive as keys) from xterm,
// tmux and the Linux console:
//   - C0 bytes: Ctrl-letters 512+n, except Backspace (8 and 127), Tab 9,
//     Ctrl-Enter 10 and Enter 13; 0x1C-0x1F are ignored.
//   - ESC alone (decided by the caller's short delay: pop(final=true)) is Esc;
//     ESC + letter or digit is the Alt code; ESC + CR is Alt-Enter.
//   - CSI and SS3 sequences with xterm modifiers (2 Shift, 3 Alt, 5 Ctrl) for
//     arrows, Home/End, Ins/Del, PgUp/PgDn, F1-F12; the Linux console's
//     "ESC [ [ A".."E" F1-F5 and its shifted function keys (F11-F20 codes).
//   - SGR mouse reports "ESC [ < b ; x ; y M/m" and legacy "ESC [ M b x y".
//   - Text in UTF-8 (or the terminal's single-byte set) becomes
//     code-page-852 bytes; comma-below letters fold to the cedilla forms.
// Sequences learnt from terminfo (addSequence) are tried before the rules.
// Guarantees: never blocks, never loses a byte that could still complete a
// sequence, drops sequences it does not know whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/charset.h"
#include "platform/term/event.h"

namespace qv::term {

class KeyDecoder {
 public:
  enum class Flavour { Xterm, LinuxConsole };
  explicit KeyDecoder(Flavour f = Flavour::Xterm, const Charset* cs = nullptr)
      : flavour_(f), charset_(cs) {}

  void addSequence(std::string seq, int code);
  void feed(std::string_view bytes) { buf_.append(bytes); }
  bool pending() const { return !buf_.empty(); }
  // The next complete event. With final = false a byte string that may still
  // grow into a longer sequence waits; with final = true (no byte came within
  // the Esc delay) it is resolved as it stands.
  std::optional<Event> pop(bool final);

 private:
  enum class Result { Event, Dropped, NeedMore };
  Result decodeEscape(bool final, Event& ev);
  Result decodeCsi(Event& ev);
  Result decodeText(bool final, Event& ev);
  int mapCsi(std::string_view params, char finalByte) const;

  Flavour flavour_;
  const Charset* charset_;
  std::string buf_;
  std::vector<std::pair<std::string, int>> learnt_;
};

}  // namespace qv::term
