// The statements of an automation script (see ole_script.h).
#include "core/ole_script.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv {
namespace {

// The physical lines, each at most kOleLineChars long.
std::vector<std::string> physicalLines(std::string_view script) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < script.size()) {
    std::size_t end = script.find('\n', from);
    const std::size_t next = end == std::string_view::npos ? script.size() : end + 1;
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    do {
      lines.emplace_back(line.substr(0, std::min(line.size(), kOleLineChars)));
      line.remove_prefix(std::min(line.size(), kOleLineChars));
    } while (!line.empty());
    from = next;
  }
  return lines;
}

}  // namespace

std::vector<std::string> oleStatements(std::string_view script) {
  std::vector<std::string> out;
  std::string building;
  auto end = [&] {
    if (!building.empty()) out.push_back(building);
    building.clear();
  };
  for (const std::string& raw : physicalLines(script)) {
    const std::string line = trimBlanks(raw, " \t");
    if (line.empty()) {
      end();
    } else if (line.compare(0, 2, "//") == 0) {
      continue;
    } else if (line.back() == ';') {
      building += line.substr(0, line.size() - 1);
    } else {
      building += line;
      end();
    }
  }
  end();
  return out;
}

}  // namespace qv
