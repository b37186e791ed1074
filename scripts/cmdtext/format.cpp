// The text form of a general command (see format.h).
#include "scripts/cmdtext/format.h"

#include <cstddef>

#include "core/textutil.h"
#include "platform/value/text.h"

namespace qv::scripts {

namespace {

// Turns the fields of a command into header lines followed by the script, and reads such text
// back. Writing trims the blanks that fill the fields and reading pads them again, so a round trip
// gives equal records only when the fields had their full widths. Both directions share one header
// table, whose order is also the order the reader enforces.
constexpr std::string_view kCrLf = "\r\n";

std::string padTo(std::string_view s, std::size_t n) {
  return h_PadR(s, static_cast<int>(n));
}

// Only the first byte counts: "Da" gives "D", while "d" or an empty value gives "N".
std::string openFlag(std::string_view v) {
  return !v.empty() && v[0] == 'D' ? "D" : "N";
}

// The header lines in their order; the last one introduces the script.
enum Header { kCod, kNume, kAplic, kExpl1, kExpl2, kExpl3, kExpl4, kDesch, kCmd, kHeaderCount };
constexpr std::string_view kHeaders[kHeaderCount] = {
    "COD  =", "NUME =", "APLIC=", "EXPL1=", "EXPL2=", "EXPL3=", "EXPL4=", "DESCH=", "CMD  ="};

}  // namespace

CommandFields CommandFields::padded() const {
  CommandFields p = *this;
  p.cod = padTo(cod, kCodWidth);
  p.nume = padTo(nume, kNumeWidth);
  p.aplic = padTo(aplic, kAplicWidth);
  for (auto& e : p.expl) e = padTo(e, kExplWidth);
  p.desch = openFlag(desch);
  return p;
}

std::string formatCommandText(const CommandFields& c) {
  std::string out;
  // Nine header lines take 72 bytes with their CR LF and full fields 247, so 400 covers them
  // without growing.
  out.reserve(c.cmd.size() + 400);
  auto line = [&](std::string_view head, std::string_view value) {
    out += head;
    out += value;
    out += kCrLf;
  };
  line(kHeaders[kCod], rtrimBlanks(c.cod));
  line(kHeaders[kNume], rtrimBlanks(c.nume));
  line(kHeaders[kAplic], rtrimBlanks(c.aplic));
  for (std::size_t i = 0; i < c.expl.size(); ++i)
    line(kHeaders[kExpl1 + i], rtrimBlanks(c.expl[i]));
  line(kHeaders[kDesch], openFlag(c.desch));
  line(kHeaders[kCmd], "");
  out += c.cmd;
  return out;
}

bool parseCommandText(std::string_view text, CommandFields& into) {
  // Work goes on in a copy, so that a refusal halfway leaves `into` untouched.
  CommandFields got = into;
  std::size_t pos = 0;
  int next = kCod;  // the first header still allowed
  bool script = false;
  while (next < kHeaderCount) {
    int found = -1;
    // The search covers headers already passed as well, so a repeated one is refused below instead
    // of being taken as script.
    for (int h = kCod; h < kHeaderCount; ++h)
      if (text.substr(pos).starts_with(kHeaders[h])) {
        found = h;
        break;
      }
    if (found < 0) break;            // no header here: the rest is the script
    if (found < next) return false;  // out of order, or a header twice
    std::size_t eol = text.find(kCrLf, pos);
    std::size_t lf = text.find('\n', pos);
    // In "COD  =a\nNUME =n\r\n" the LF at 7 comes before the CR LF at 15, so the value would run
    // into the next line.
    if (eol == std::string_view::npos || lf < eol) return false;  // not ended by CR LF
    std::string_view value =
        text.substr(pos + kHeaders[found].size(), eol - pos - kHeaders[found].size());
    switch (found) {
      case kCod:
        got.cod = padTo(value, CommandFields::kCodWidth);
        break;
      case kNume:
        got.nume = padTo(value, CommandFields::kNumeWidth);
        break;
      case kAplic:
        got.aplic = padTo(value, CommandFields::kAplicWidth);
        break;
      case kDesch:
        got.desch = openFlag(value);
        break;
      case kCmd:
        if (!value.empty()) return false;
        script = true;
        break;
      default:
        got.expl[static_cast<std::size_t>(found - kExpl1)] =
            padTo(value, CommandFields::kExplWidth);
    }
    pos = eol + kCrLf.size();
    next = found + 1;
    if (script) break;
  }
  got.cmd = std::string(text.substr(pos));
  into = std::move(got);
  return true;
}

std::string exportFileName(std::string_view code) {
  return upperTrimmed(code) + ".PRGH";
}

}  // namespace qv::scripts
