// Helpers shared by the formula tests: a compact rendering of values and a
// fake work-area layer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::testing {

// "NIL", ".T.", "3", "0.29", "\"AB\"", "D:20240305", "D:", "{1,\"A\"}", "B", "H"
inline std::string show(const Value& v) {
  switch (v.type()) {
    case Type::Nil:
      return "NIL";
    case Type::Logical:
      return v.logical() ? ".T." : ".F.";
    case Type::Numeric: {
      char b[64];
      // Ten significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3; from
      // 10000000000 up the form turns to 1e+10.
      std::snprintf(b, sizeof b, "%.10g", v.num());
      return b;
    }
    case Type::Character:
    case Type::Memo:
      return "\"" + v.str() + "\"";
    case Type::Date: {
      char b[8];
      v.date().toDtos(b);
      // The buffer has no room for a terminator, so the length 8 is passed explicitly.
      return v.date().empty() ? "D:" : "D:" + std::string(b, 8);
    }
    case Type::Array: {
      std::string s = "{";
      // Items are rendered by recursion, so a nested array keeps its own braces, as in {1,{2}}.
      for (std::size_t i = 0; i < v.arrayRef()->items.size(); ++i)
        s += (i ? "," : "") + show(v.arrayRef()->items[i]);
      return s + "}";
    }
    default:
      return std::string(1, v.typeLetter());
  }
}

// Work areas in memory: area -> alias, field names, one current record.
class FakeAreas : public WorkAreaAccess {
 public:
  struct Area {
    std::string alias;
    std::vector<std::string> names;
    std::vector<Value> values;
    // Starts at 1 to differ from the 0 that areaStamp gives for an absent area; a test that
    // changes the names must change it itself.
    std::uint64_t stamp = 1;
  };
  std::map<int, Area> areas;
  int current = 0;
  // Counts failed look-ups too, so a test can tell whether a position was cached.
  int fieldPosCalls = 0;
  int selects = 0;

  int currentArea() override { return current; }
  void selectArea(int a) override {
    ++selects;
    current = a;
  }
  int areaOf(std::string_view alias) override {
    // The map runs in ascending area number, so the lowest area wins when two share an alias.
    for (auto& [n, a] : areas)
      if (equalsNoCase(a.alias, alias)) return n;
    return 0;
  }
  std::uint64_t areaStamp(int area) override {
    auto it = areas.find(area);
    return it == areas.end() ? 0 : it->second.stamp;
  }
  int fieldPos(int area, std::string_view name) override {
    ++fieldPosCalls;
    auto it = areas.find(area);
    if (it == areas.end()) return 0;
    for (std::size_t i = 0; i < it->second.names.size(); ++i)
      if (equalsNoCase(it->second.names[i], name)) return static_cast<int>(i + 1);
    return 0;
  }
  Value getField(int area, int pos) override {
    // pos is 1-based as fieldPos returns it; its 0 for "absent" must not reach here, and values
    // must be as long as names.
    return areas[area].values[static_cast<std::size_t>(pos - 1)];
  }
  void putField(int area, int pos, const Value& v) override {
    areas[area].values[static_cast<std::size_t>(pos - 1)] = v;
  }
};

}  // namespace qv::testing
