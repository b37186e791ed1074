// The update text's parser and the version comparison.
#include "scripts/update/update_text.h"

#include "platform/value/text.h"

namespace qv::scripts::update {

namespace {

bool startsNoCase(std::string_view line, std::string_view marker) {
  return line.size() >= marker.size() && equalsNoCase(line.substr(0, marker.size()), marker);
}

// The markers are matched as prefixes, without regard to case. The blank in kBlock is part of the
// marker, so a bare "//V" opens no block.
constexpr std::string_view kTextHeader = "//Inceput update:";
constexpr std::string_view kBlock = "//V ";
constexpr std::string_view kDo = "//#DO";
constexpr std::string_view kScript = "//Inceput script";
constexpr std::string_view kScriptEnd = "//Sfarsit script";
constexpr std::string_view kClosing = "//Sfarsit update:";

bool allDigits(std::string_view s) {
  // An empty part is no number, so a version such as "1..2" has that part compared as text.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::vector<std::string> updateLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The line is cut to the width before it is trimmed, so leading blanks use up part of the
    // width.
    lines.push_back(trimBlanks(line.substr(0, kUpdateLineWidth), " \t\r"));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// text := { other } header { other } blocks script closing
UpdateText parseUpdateText(std::string_view text, std::string_view databaseVersion) {
  UpdateText u;
  std::vector<std::string> lines = updateLines(text);
  std::size_t i = 0, n = lines.size();
  // header
  for (; i < n; ++i) {
    // A header with no version after it is passed over and the search goes on.
    if (!startsNoCase(lines[i], kTextHeader) || lines[i].size() == kTextHeader.size()) continue;
    u.version = trimBlanks(std::string_view(lines[i]).substr(kTextHeader.size()));
    ++i;
    break;
  }
  if (u.version.empty()) return u;
  // blocks
  std::string dbLine = std::string(kBlock) + std::string(trimView(databaseVersion));
  // Only the first matching block counts: the next "//V " line closes it, and matchDone keeps
  // later ones from matching.
  bool inMatch = false, matchDone = false;
  for (; i < n && !startsNoCase(lines[i], kScript); ++i) {
    const std::string& l = lines[i];
    if (startsNoCase(l, kBlock)) {
      if (inMatch) inMatch = false, matchDone = true;
      if (!matchDone && startsNoCase(dbLine, l)) inMatch = u.blockFound = true;
      continue;
    }
    if (!inMatch) continue;
    if (startsNoCase(l, kDo))
      u.exec = true;
    else
      u.messages.push_back(l.size() > 2 ? l.substr(2) : std::string());
  }
  if (i == n) return u;
  // script
  for (++i; i < n && !startsNoCase(lines[i], kScriptEnd); ++i) u.script.push_back(lines[i]);
  // A script without its end marker or without lines leaves the text not well formed.
  if (i == n || u.script.empty()) return u;
  // closing
  for (++i; i < n; ++i)
    if (startsNoCase(lines[i], kClosing)) {
      u.wellFormed = true;
      break;
    }
  return u;
}

int compareVersions(std::string_view a, std::string_view b) {
  std::vector<std::string> pa = splitAt(trimView(a), '.'), pb = splitAt(trimView(b), '.');
  for (std::size_t k = 0; k < pa.size() || k < pb.size(); ++k) {
    // A missing part counts as 0, so 0.2 equals 0.2.0.
    std::string x = k < pa.size() ? trimBlanks(pa[k]) : "0";
    std::string y = k < pb.size() ? trimBlanks(pb[k]) : "0";
    int c;
    if (allDigits(x) && allDigits(y)) {
      std::string_view vx = x, vy = y;
      while (vx.size() > 1 && vx[0] == '0') vx.remove_prefix(1);
      while (vy.size() > 1 && vy[0] == '0') vy.remove_prefix(1);
      // With leading zeros gone, the longer number is the larger: 10 beats 9, where a text
      // comparison would say otherwise. No conversion takes place, so long parts cannot overflow.
      c = vx.size() != vy.size() ? (vx.size() < vy.size() ? -1 : 1) : vx.compare(vy);
    } else {
      c = x.compare(y);
    }
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace qv::scripts::update
