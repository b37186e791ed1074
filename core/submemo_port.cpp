// The sub-memo port and its built-in codec (see submemo_port.h).
#include "core/submemo_port.h"

#include <cstdlib>
#include <vector>

#include "core/textutil.h"

namespace qv {
namespace {

struct Entry {
  std::string name;  // 8 bytes, blank padded
  std::string check;
  std::string text;
};

// Splits a container into entries; false when it is damaged.
bool parse(std::string_view c, std::vector<Entry>* out) {
  out->clear();
  if (c.empty()) return true;
  std::string legacy;
  if (c.size() == 40 && c.substr(0, 8) == "PgDescr:") {
    std::string_view rest = c.substr(8);
    std::size_t eol = rest.find_first_of("\r\n");
    out->push_back({"PgDescr:", "    0", std::string(rest.substr(0, eol))});
    return true;
  }
  if (c.size() < 10 || c.substr(0, 10) != "HSUBMEMO\r\n") return false;
  std::vector<std::size_t> starts;
  std::size_t pos = 10;
  std::size_t firstBody = c.size() + 1;
  while (pos + 20 <= c.size() && pos + 1 < firstBody) {
    std::string_view line = c.substr(pos, 20);
    if (line.substr(18, 2) != "\r\n") return false;
    std::string num(line.substr(8, 5));
    char* end = nullptr;
    long start = std::strtol(num.c_str(), &end, 10);
    if (start < 1 || static_cast<std::size_t>(start) > c.size() + 1) return false;
    out->push_back({std::string(line.substr(0, 8)), std::string(line.substr(13, 5)), {}});
    starts.push_back(static_cast<std::size_t>(start) - 1);
    if (starts.size() == 1) firstBody = starts[0];
    pos += 20;
  }
  if (starts.empty() || pos != firstBody) return false;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : c.size();
    if (end < starts[i]) return false;
    (*out)[i].text = std::string(c.substr(starts[i], end - starts[i]));
  }
  return true;
}

}  // namespace

std::optional<std::string> subMemoGet(std::string_view container, std::string_view name) {
  std::vector<Entry> es;
  if (!parse(container, &es)) return std::nullopt;
  std::string key = h_PadR(name, 8);
  for (const Entry& e : es) {
    if (e.name != key) continue;
    if (e.check != "    0") return std::nullopt;
    return e.text;
  }
  return std::string();
}

bool subMemoPut(std::string& container, std::string_view name, std::string_view text) {
  std::vector<Entry> es;
  if (!parse(container, &es)) return false;
  std::string key = h_PadR(name, 8);
  bool found = false;
  for (auto it = es.begin(); it != es.end();) {
    if (it->name == key) {
      found = true;
      if (text.empty()) {
        it = es.erase(it);
        continue;
      }
      it->text = std::string(text);
    }
    ++it;
  }
  if (!found && !text.empty()) es.push_back({key, "    0", std::string(text)});
  if (es.empty()) {
    container.clear();
    return true;
  }
  std::size_t pos = 10 + 20 * es.size() + 1;
  std::string head = "HSUBMEMO\r\n", body;
  for (const Entry& e : es) {
    if (pos > kSubMemoMax) return false;
    std::string n = std::to_string(pos);
    head += e.name + std::string(5 - n.size(), ' ') + n + e.check + "\r\n";
    body += e.text;
    pos += e.text.size();
  }
  if (head.size() + body.size() > kSubMemoMax) return false;
  container = head + body;
  return true;
}

namespace {
SubMemoPort& port() {
  static SubMemoPort p{&subMemoGet, &subMemoPut};
  return p;
}
}  // namespace

void setSubMemoPort(SubMemoPort p) {
  if (p.get) port().get = std::move(p.get);
  if (p.put) port().put = std::move(p.put);
}

const SubMemoPort& subMemoPort() {
  return port();
}

}  // namespace qv
