// Date formatting and reading (see datefmt.h).
#include "platform/value/datefmt.h"

#include <cctype>
#include <vector>

#include "platform/value/settings.h"
#include "platform/value/text.h"

namespace qv {

namespace {

// Writes and reads dates by a format made of runs of d, m and y. Writing walks the format and
// replaces each run by digits; reading collects the numbers in the text and pairs them with the
// runs in order, whatever separators stand between them. dtoc and ctod supply the run's settings,
// while dtos and stod use the fixed 8-character form and no settings.
bool isField(char c) {
  c = lowerAscii(c);
  return c == 'd' || c == 'm' || c == 'y';
}

struct Run {
  char kind;  // 'd' 'm' 'y'
  int len;
};

// "dd/mm/yyyy" gives d2, m2, y4. Separators are dropped, since reading needs only the order and
// lengths of the runs.
std::vector<Run> runsOf(std::string_view f) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < f.size();) {
    if (isField(f[i])) {
      char k = lowerAscii(f[i]);
      std::size_t j = i;
      while (j < f.size() && lowerAscii(f[j]) == k) ++j;
      runs.push_back({k, static_cast<int>(j - i)});
      i = j;
    } else {
      ++i;
    }
  }
  return runs;
}

}  // namespace

std::string dtocFormat(Date d, std::string_view format) {
  if (d.empty()) {
    std::string out(format);
    for (char& c : out)
      if (isField(c)) c = ' ';
    return out;
  }
  int y, m, dd;
  d.toYmd(y, m, dd);
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    char c = lowerAscii(format[i]);
    if (!isField(c)) {
      out.push_back(format[i++]);
      continue;
    }
    std::size_t j = i;
    while (j < format.size() && lowerAscii(format[j]) == c) ++j;
    int len = static_cast<int>(j - i);
    int v = c == 'd' ? dd : (c == 'm' ? m : y);
    // A year run shorter than four letters shows the year within its century: 2024 under "yy" is
    // "24", under "yyy" "024".
    if (c == 'y' && len < 4) v %= 100;
    std::string num = std::to_string(v);
    while (static_cast<int>(num.size()) < len) num.insert(num.begin(), '0');
    // Too narrow a run keeps the last digits, so day 15 under a single "d" shows as "5".
    if (static_cast<int>(num.size()) > len)
      num = num.substr(num.size() - static_cast<std::size_t>(len));
    out += num;
    i = j;
  }
  return out;
}

Date ctodFormat(std::string_view text, std::string_view format, int epoch) {
  std::vector<Run> runs = runsOf(format);
  std::vector<std::string> nums;
  // Blanks do not clear this flag; any other character that is no digit does, and then a lone
  // number is not split by position.
  bool onlyDigits = true;
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      std::size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      nums.emplace_back(text.substr(i, j - i));
      i = j;
    } else {
      if (text[i] != ' ') onlyDigits = false;
      ++i;
    }
  }
  if (nums.empty()) return Date{};
  // A format without separators ("yyyymmdd") reads one run of digits by position.
  if (nums.size() == 1 && runs.size() > 1 && onlyDigits) {
    std::string all = nums[0];
    nums.clear();
    std::size_t at = 0;
    // Under "yyyymmdd", "20240315" splits into "2024", "03" and "15". A text that ends before a
    // run begins gives the empty date; digits past the last run are ignored.
    for (const Run& r : runs) {
      if (at >= all.size()) return Date{};
      nums.push_back(all.substr(at, static_cast<std::size_t>(r.len)));
      at += static_cast<std::size_t>(r.len);
    }
  }
  // Too few numbers give the empty date; extra ones, such as a time after the date, are ignored.
  if (nums.size() < runs.size()) return Date{};
  int y = 0, m = 0, d = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // The limit of four digits also keeps std::stoi from throwing on a huge number.
    if (nums[k].size() > 4) return Date{};
    int v = std::stoi(nums[k]);
    if (runs[k].kind == 'd') d = v;
    if (runs[k].kind == 'm') m = v;
    if (runs[k].kind == 'y') {
      y = v;
      // The digits typed decide, not the format's run: "24" is completed even under "yyyy". With
      // epoch 1980, "79" first becomes 1979, lies before the epoch and moves to 2079.
      if (nums[k].size() <= 2) {
        int century = epoch / 100 * 100;
        y += century;
        if (y < epoch) y += 100;
      }
    }
  }
  // A part the format does not name is still 0 here, which fromYmd turns into the empty date.
  return Date::fromYmd(y, m, d);
}

std::string dtoc(Date d) {
  return dtocFormat(d, runSettings().dateFormat);
}

Date ctod(std::string_view text) {
  return ctodFormat(text, runSettings().dateFormat, runSettings().epoch);
}

std::string dtos(Date d) {
  char b[8];
  d.toDtos(b);
  // The buffer has no terminating zero, so the length must be given.
  return std::string(b, 8);
}

Date stod(std::string_view s) {
  return Date::fromDtos(s.data(), static_cast<int>(s.size()));
}

}  // namespace qv
