// libFuzzer target: the values of a package line reach a table's fields only
// through the package checks, and what they take is what the record keeps.
// The input is a package line: its parts (split at "|") go in turn to a
// character field of 10, numbers of 8.2 and 5.0, a date, a logical and a
// memo; the first byte's low bit hands the numeric parts over as numbers
// (as a script's VAL would) rather than texts. A value the check takes must
// read back from the record unchanged (never truncated or rounded past its
// field); one it refuses must be refused by the write too.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "platform/value/text.h"
#include "scripts/packages/field_values.h"

namespace {

using namespace qv;
using namespace qv::table;

struct Fixture {
  std::unique_ptr<Table> t;
  Fixture() {
    char dir[] = "/tmp/qv_pacfuzz_XXXXXX";
    const std::string file = std::string(::mkdtemp(dir)) + "/VALORI.DBF";
    Structure s = {{"TEXT", 'C', 10, 0, 0}, {"SUMA", 'N', 8, 2, 0}, {"CANT", 'N', 5, 0, 0},
                   {"DATA", 'D', 8, 0, 0},  {"FLAG", 'L', 1, 0, 0}, {"NOTE", 'M', 10, 0, 0}};
    if (!Table::create(Env::posix(), file, s).ok() ||
        !Table::open(Env::posix(), file, {true, false}, nullptr, &t).ok() || !t->append().ok())
      std::abort();
  }
};

[[noreturn]] void fail(const FieldDesc& f, const std::string& part, const char* what) {
  std::fprintf(stderr, "field %s, value \"%s\": %s\n", f.name.c_str(), part.c_str(), what);
  std::abort();
}

// Whether the record's value is the one the check gave.
bool same(const FieldDesc& f, const Value& kept, const Value& given) {
  switch (f.type) {
    case 'C':
      return rtrimBlanks(kept.str()) == rtrimBlanks(given.str());
    case 'M':
      return kept.str() == given.str();
    case 'N':
      return std::fabs(kept.num() - given.num()) < 1e-9 * std::max(1.0, std::fabs(given.num()));
    case 'D':
      return kept.date().day == given.date().day;
    case 'L':
      return kept.logical() == given.logical();
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fx;
  if (size == 0) return 0;
  const bool numbers = (data[0] & 1) != 0;
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<FieldDesc>& fields = fx.t->fields();
  std::size_t at = 0, n = 0;
  for (bool more = true; more && n < 24; ++n) {
    std::size_t bar = line.find('|', at);
    more = bar != std::string::npos;
    const std::string part = line.substr(at, more ? bar - at : std::string::npos);
    at = bar + 1;
    const FieldDesc& f = fields[n % fields.size()];
    Value given = Value::chr(part);
    if (numbers && f.type == 'N') given = Value::num(std::strtod(part.c_str(), nullptr));
    const std::optional<Value> ok = packages::checkedValue(f, given);
    const std::string refusal = packages::putChecked(*fx.t, f.name, given);
    if (!ok) {
      if (refusal != packages::badValueMessage(f.name, given))
        fail(f, part, "refused, then written");
      continue;
    }
    if (!refusal.empty()) fail(f, part, "taken, then refused by the write");
    if (!same(f, fx.t->get(fx.t->fieldPos(f.name)), *ok)) fail(f, part, "changed by the record");
  }
  return 0;
}
