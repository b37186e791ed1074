// The sub-memo container: parsing with a checked directory, rebuilding.
//
// Layer: ui. See submemo.h for the layout.
#include "ui/memo/submemo.h"

#include <cstdio>

#include "core/textutil.h"

namespace qv::ui {
namespace {

constexpr std::string_view kSignature = "HSUBMEMO\r\n";
constexpr std::size_t kHeader = 10, kLine = 20;
constexpr std::string_view kCheck = "    0";

// A right-aligned 5-digit position; -1 when the field is not one.
long readPosition(std::string_view f) {
  // Callers pass 5-character fields, so v stays at or below 99999 and cannot overflow.
  long v = 0;
  bool digits = false;
  for (char c : f) {
    // Blanks count only as leading padding: "   51" gives 51, while "51   " and an all-blank field
    // give -1.
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    digits = true;
  }
  return digits ? v : -1;
}

}  // namespace

// Works in two passes: the first checks the directory lines and collects their offsets, the second
// cuts out the texts. Use `out` only after Ok, because damage found partway leaves earlier entries
// there with empty texts.
SubmemoResult parseSubmemo(std::string_view c, std::vector<SubmemoEntry>& out) {
  out.clear();
  if (c.empty()) return SubmemoResult::Ok;
  std::string legacy;
  // Tested before the signature, which this older form lacks. The entry gets the standard check
  // value so that getSubmemo accepts it.
  if (c.size() == 40 && c.substr(0, 8) == "PgDescr:") {
    std::string_view rest = c.substr(8);
    auto eol = rest.find_first_of("\r\n");
    out.push_back({"PgDescr:", std::string(kCheck), std::string(rest.substr(0, eol))});
    return SubmemoResult::Ok;
  }
  if (c.size() < kHeader || c.substr(0, kHeader) != kSignature) return SubmemoResult::Damaged;
  if (c.size() == kHeader) return SubmemoResult::Ok;
  if (c.size() < kHeader + kLine) return SubmemoResult::Damaged;
  // The directory ends where the first entry's text begins.
  long first = readPosition(c.substr(kHeader + 8, 5));
  if (first < 0) return SubmemoResult::Damaged;
  // Position 0 would wrap around in this unsigned subtraction, so the next test looks at `first`
  // before it uses dirEnd. With first = 51, dirEnd is 50 and the directory holds (50 - 10) / 20 =
  // 2 lines.
  std::size_t dirEnd = static_cast<std::size_t>(first) - 1;
  if (first < 1 || dirEnd < kHeader + kLine || (dirEnd - kHeader) % kLine != 0 || dirEnd > c.size())
    return SubmemoResult::Damaged;
  std::size_t n = (dirEnd - kHeader) / kLine;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view line = c.substr(kHeader + i * kLine, kLine);
    if (line.substr(18, 2) != "\r\n") return SubmemoResult::Damaged;
    long p = readPosition(line.substr(8, 5));
    if (p < 1) return SubmemoResult::Damaged;
    std::size_t start = static_cast<std::size_t>(p) - 1;
    // Equal starts are allowed and give the earlier entry an empty text. The rising order keeps
    // the length subtraction below from wrapping.
    if (start < dirEnd || start > c.size() || (!starts.empty() && start < starts.back()))
      return SubmemoResult::Damaged;
    starts.push_back(start);
    out.push_back({std::string(line.substr(0, 8)), std::string(line.substr(13, 5)), {}});
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t end = i + 1 < n ? starts[i + 1] : c.size();
    out[i].text = std::string(c.substr(starts[i], end - starts[i]));
  }
  return SubmemoResult::Ok;
}

SubmemoResult buildSubmemo(const std::vector<SubmemoEntry>& entries, std::string& out) {
  if (entries.empty()) {
    out.clear();
    return SubmemoResult::Ok;
  }
  // Positions are 1-based: two entries give 10 + 40 + 1 = 51, and a first text of 3 characters
  // puts the second at 54.
  std::size_t pos = kHeader + kLine * entries.size() + 1;
  std::string dir(kSignature), bodies;
  for (const auto& e : entries) {
    // A sixth digit would widen the field, as %5zu sets only a minimum width, and break the
    // 20-character line.
    if (pos > kSubmemoMax) return SubmemoResult::TooLong;
    char num[8];
    std::snprintf(num, sizeof num, "%5zu", pos);
    std::string check = e.check.size() == 5 ? e.check : std::string(kCheck);
    dir += h_PadR(e.name, 8) + num + check + "\r\n";
    bodies += e.text;
    pos += e.text.size();
  }
  // The loop checks only where texts start, so the end of the last one is checked here.
  if (dir.size() + bodies.size() > kSubmemoMax) return SubmemoResult::TooLong;
  out = dir + bodies;
  return SubmemoResult::Ok;
}

std::optional<std::string> getSubmemo(std::string_view container, std::string_view name) {
  std::vector<SubmemoEntry> entries;
  if (parseSubmemo(container, entries) != SubmemoResult::Ok) return std::nullopt;
  std::string key = h_PadR(name, 8);
  for (const auto& e : entries)
    if (e.name == key) {
      // Only the entry asked for must have the right check; the others stay readable.
      if (e.check != kCheck) return std::nullopt;
      return e.text;
    }
  return std::string();
}

SubmemoResult putSubmemo(std::string& container, std::string_view name, std::string_view text) {
  std::vector<SubmemoEntry> entries;
  if (auto r = parseSubmemo(container, entries); r != SubmemoResult::Ok) return r;
  std::string key = h_PadR(name, 8);
  bool found = false;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->name == key) {
      found = true;
      if (text.empty())
        entries.erase(it);
      else
        it->text = std::string(text);
      // The erase invalidates `it`, so the loop must stop here. With duplicate names, only the
      // first is changed.
      break;
    }
  if (!found && !text.empty()) entries.push_back({key, std::string(kCheck), std::string(text)});
  std::string built;
  if (auto r = buildSubmemo(entries, built); r != SubmemoResult::Ok) return r;
  container = std::move(built);
  return SubmemoResult::Ok;
}

}  // namespace qv::ui
