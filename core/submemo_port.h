// The sub-memo container as the application core reads and writes it: several
// named texts kept in one memo field (the parameter text is one of them).
//
// Layer: core. The container belongs to the user-interface toolkit, which sits
// above the core; the core reaches it through this port. Until the toolkit
// installs its own functions the port uses the built-in codec below, which
// follows the same format:
//
//   "HSUBMEMO" CR LF                            signature, 10 bytes
//   name(8) start(5, right-aligned) "    0" CR LF  one 20-byte line per entry
//   bodies, one after another, no separators     start = 1-based position
//
// An empty container is "". A whole container never exceeds 99999 bytes; the
// 40-byte legacy text "PgDescr:..." reads as one entry "PgDescr:".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kSubMemoMax = 99999;

struct SubMemoPort {
  // The text of entry `name`; nullopt when the container is damaged.
  std::function<std::optional<std::string>(std::string_view container, std::string_view name)> get;
  // Adds, replaces or (empty text) removes an entry; false when the result
  // would be too long or the container is damaged (container unchanged).
  std::function<bool(std::string& container, std::string_view name, std::string_view text)> put;
};

// Installs the toolkit's functions (unset members keep the built-in ones).
void setSubMemoPort(SubMemoPort port);
const SubMemoPort& subMemoPort();

// The built-in codec.
std::optional<std::string> subMemoGet(std::string_view container, std::string_view name);
bool subMemoPut(std::string& container, std::string_view name, std::string_view text);

}  // namespace qv
