// The sub-memo container: several named texts kept in one memo field.
//
// Layer: ui (pure text functions, no screen). Stored layout:
//
//   offset  size      part
//   0       10        signature "HSUBMEMO" CR LF
//   10      20 * n    directory, one line per entry:
//                       name   8  blank padded, exact match
//                       start  5  right-aligned, 1-based position of the
//                                 entry's text within the whole container
//                       check  5  always "    0"
//                       CR LF  2
//   10+20n  ...       bodies, one after another in directory order; an
//                     entry's text runs to the next entry's start (the last
//                     one to the end)
//
// The empty text is the empty container. A container never exceeds 99999
// characters. A 40-character text beginning "PgDescr:" (the older single page
// description) reads as one entry "PgDescr:" holding the rest of its first
// line.
// Guarantees: a directory is checked whole before any body is read (digits,
// order, bounds, check field); a damaged one is reported as Damaged and
// never read out of range. A refused write leaves the container unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ui {

inline constexpr std::size_t kSubmemoMax = 99999;
inline constexpr char kSubmemoDamaged[] = "Submemo distrus";

struct SubmemoEntry {
  std::string name;   // 8 characters, blank padded
  std::string check;  // 5 characters
  std::string text;
};

enum class SubmemoResult { Ok, Damaged, TooLong };

// Splits a container into its entries (legacy page description converted).
SubmemoResult parseSubmemo(std::string_view container, std::vector<SubmemoEntry>& out);
// Builds a container; TooLong when a position or the total passes 99999.
SubmemoResult buildSubmemo(const std::vector<SubmemoEntry>& entries, std::string& out);

// H_GETSUBMEMO without the program end: the entry's text ("" when missing),
// or nothing when the container is damaged or the entry's check is wrong.
std::optional<std::string> getSubmemo(std::string_view container, std::string_view name);
// H_PUTSUBMEMO: add, replace or (empty text) remove an entry.
SubmemoResult putSubmemo(std::string& container, std::string_view name, std::string_view text);
// H_MEMOCHKSUM: the check field value.
inline std::string memoChecksum(std::string_view) {
  return "    0";
}

}  // namespace qv::ui
