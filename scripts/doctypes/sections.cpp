// The sections of a document type, the page format and the model rule.
//
// Layer: scripts/doctypes. See sections.h.
#include "scripts/doctypes/sections.h"

#include <cstdio>
#include <cstdlib>

#include "core/submemo_port.h"

namespace qv::doctypes {

// Keeps the rules for a type's sections: which OK flag belongs to which section, how the page
// format passes between text, numbers and TDOC_ variables, and which sections a model keeps.
// Section texts are read and written through the sub-memo port. The order of these names is that
// of the PageFormat slots and of the stored three-character groups, so changing it would mix up
// stored formats.
const std::array<const char*, 11> kPageVars = {"TDOC_LUPG", "TDOC_LAPG", "TDOC_LUTXT", "TDOC_LATXT",
                                               "TDOC_MSUS", "TDOC_MJOS", "TDOC_MSTI",  "TDOC_MSTP",
                                               "TDOC_MDRI", "TDOC_MDRP", "TDOC_NREX"};

// Positions count from 1, so 0 is free to mean that the section has no flag.
int flagPosition(const std::string& section) {
  if (section == kValidation) return 2;
  if (section == kFields) return 3;
  if (section == kForm) return 4;
  if (section == kPosting) return 5;
  if (section == kInit) return 6;
  return 0;
}

std::string withFlag(std::string ok, const std::string& section, bool passed) {
  const int pos = flagPosition(section);
  // Ten characters make every flag position valid, even when the record's text was empty.
  ok.resize(10, ' ');
  if (pos) ok[static_cast<std::size_t>(pos - 1)] = passed ? ' ' : 'X';
  return ok;
}

bool flagged(const std::string& ok, const std::string& section) {
  const int pos = flagPosition(section);
  // A text too short to hold the flag counts as not flagged.
  return pos && static_cast<int>(ok.size()) >= pos && ok[static_cast<std::size_t>(pos - 1)] != ' ';
}

PageFormat readPageFormat(const std::string& text) {
  // 33 characters hold eleven numbers and 30 hold ten; the missing eleventh is then 1. Any other
  // length gives the default page.
  if (text.size() != 33 && text.size() != 30) return kDefaultPage;
  PageFormat p{};
  p[10] = 1;
  for (std::size_t i = 0; i < text.size() / 3; ++i) p[i] = std::atoi(text.substr(i * 3, 3).c_str());
  return p;
}

std::string pageFormatText(const PageFormat& p) {
  std::string s;
  char buf[8];
  for (int v : p) {
    // Keeps numbers from 1000 up within their group: 1234 is written as "234", so the groups after
    // it do not shift.
    std::snprintf(buf, sizeof buf, "%3d", v % 1000);
    s += buf;
  }
  return s;
}

void loadPageFormat(Runtime& rt, const PageFormat& p) {
  for (std::size_t i = 0; i < p.size(); ++i) rt.setVar(kPageVars[i], Value::num(p[i], 3, 0));
}

PageFormat storedPageFormat(Runtime& rt) {
  PageFormat p = kDefaultPage;
  for (std::size_t i = 0; i < p.size(); ++i) {
    Value v = rt.getVar(kPageVars[i]);
    // A variable that is not a number leaves the default for its slot.
    if (v.isNum()) p[i] = static_cast<int>(v.num());
  }
  return p;
}

std::string threePos(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A final line break adds no empty line, but one in the middle does: "a\n" gives one line,
  // "a\n\nb" three, and an empty text none.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string sectionOf(const std::string& container, const std::string& name) {
  // A missing section and an empty one both read as "".
  return subMemoPort().get(container, name).value_or("");
}

bool putSection(std::string& container, const std::string& name, const std::string& text) {
  return subMemoPort().put(container, name, text);
}

std::string applyModelRule(std::string container, char model, const PageFormat& page) {
  auto empty = [&container](std::initializer_list<const char*> names) {
    for (const char* n : names) (void)putSection(container, n, "");
  };
  // The blank model keeps INITIALIZARE and CONTARE, model 'A' keeps everything, and the others
  // keep INITIALIZARE and the MODEL sections.
  if (model == ' ')
    empty({kMacheta, kFreeText, kValidation, kPageDescr, kForm, kFields});
  else if (model != 'A')
    empty({kMacheta, kFreeText, kValidation, kPosting});
  if (model != ' ') (void)putSection(container, kPageDescr, pageFormatText(page));
  return container;
}

}  // namespace qv::doctypes
