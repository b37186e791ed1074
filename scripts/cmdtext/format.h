// The text form of a general command: how a command travels between
// installations (".PRGH" files), and how the external editor sees it.
//
// Layer: scripts. Pure text work, no files. The form, lines ending in CR LF:
//
//   "COD  =" code          right-trimmed
//   "NUME =" name          right-trimmed
//   "APLIC=" applications  right-trimmed
//   "EXPL1=" .. "EXPL4="   right-trimmed explanations
//   "DESCH=" "D" | "N"
//   "CMD  ="               then CR LF and the script, byte for byte
//
// Guarantees:
//  1. parse(format(c)) gives c back for every command whose fields are
//     padded to their widths: the script keeps its CR LF, bare LF, trailing
//     blanks and final line break exactly.
//  2. Every header line is optional; those present come in the order above
//     and end with CR LF, else the text is refused ("Eroare structura").
//  3. Without a "CMD  =" line the rest of the text is the script (all of it
//     when there is no header line): a plain script file imports as is.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qv::scripts {

// The fields of one `gcmd` record as the editor and the text form see them.
struct CommandFields {
  std::string cod;                  // C6
  std::string nume;                 // C30
  std::string aplic;                // C10, empty = every application
  std::array<std::string, 4> expl;  // C50 each
  std::string desch = "D";          // "D" open, "N" closed
  std::string cmd;                  // the script (memo)

  // The field widths of the table.
  static constexpr std::size_t kCodWidth = 6, kNumeWidth = 30, kAplicWidth = 10, kExplWidth = 50;
  // The same fields padded (or cut) to their widths, DESCH made "D" or "N".
  CommandFields padded() const;
  bool operator==(const CommandFields&) const = default;
};

// GCMD_EXPSTR: the command in the text form.
std::string formatCommandText(const CommandFields& c);

// GCMD_IMPSTR: reads the text form into `into`. Header lines that are
// present replace their field (padded to its width); absent ones leave the
// field as it was, so a caller starts from a blank record to add and from
// the current one to edit. False when the structure is wrong: `into` is
// then unchanged.
bool parseCommandText(std::string_view text, CommandFields& into);

// The file an export writes: the trimmed upper-case code + ".PRGH".
std::string exportFileName(std::string_view code);

inline constexpr const char* kStructureError = "Eroare structura";
inline constexpr const char* kOtherCommandCode = "Cod comanda diferit";

}  // namespace qv::scripts
