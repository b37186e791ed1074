// A partner as the declaration 394 groups it.
//
// Layer: parties. See classify.h.
#include "parties/d394/classify.h"

#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "parties/alias_use.h"
#include "parties/d394/d394_common.h"
#include "parties/partner_code.h"
#include "parties/validators.h"
#include "parties/vatstatus/rtvai.h"
#include "platform/table/table.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"

namespace qv::parties::d394 {
namespace {

// The numbers are positions in the array handed to the TXP394 script and read back from it, so
// their order is a contract with that script. The first three are input, kName to kMessage are
// results; startSlots lists its values in the same order.
enum Slot {
  kCode = 1,
  kNumber,
  kDate,
  kName,
  kType,
  kOnReceipt,
  kPerson,
  kFiscal,
  kAttribute,
  kDigits,
  kCountry,
  kCountryName,
  kCounty,
  kCountyCode,
  kCountyName,
  kLocality,
  kAddress,
  kMessage
};

Value& at(Slots& s, int n) {
  return s[static_cast<std::size_t>(n - 1)];
}

void set(Slots& s, int n, std::string text) {
  at(s, n) = Value::chr(std::move(text));
}

// The result is always false, so a check can store its message and leave in one statement.
bool fail(Slots& s, std::string message) {
  set(s, kMessage, std::move(message));
  return false;
}

// The record positions of the classification's tables, put back on leaving.
class PositionsKept {
 public:
  // Only tables already open are recorded. One that is opened later, during the classification, is
  // not put back here.
  explicit PositionsKept(Runtime& rt) : rt_(rt) {
    auto& areas = coreState(rt).areas;
    caller_ = areas.current();
    for (const char* alias : {"firm", "loc", "jud", "tari", "per"})
      if (int area = areas.areaOf(alias))
        if (table::Table* t = areas.table(area)) kept_.push_back({t, t->order(), t->recNo()});
  }
  ~PositionsKept() {
    // The order goes back first and the record last, so whatever setOrder does to the position,
    // goTo has the final word.
    for (const Kept& k : kept_) {
      (void)k.table->setOrder(k.order);
      if (k.recno > 0) (void)k.table->goTo(k.recno);
    }
    coreState(rt_).areas.select(caller_);
  }
  PositionsKept(const PositionsKept&) = delete;
  PositionsKept& operator=(const PositionsKept&) = delete;

 private:
  struct Kept {
    table::Table* table;
    int order;
    std::uint32_t recno;
  };
  Runtime& rt_;
  int caller_ = 0;
  std::vector<Kept> kept_;
};

// A field that is missing or not text reads as "", so callers need to test only for blank.
std::string text(const Row& r, const char* field) {
  auto it = r.find(field);
  return it == r.end() || !it->second.isText() ? "" : it->second.str();
}

std::string rtrimmed(const Row& r, const char* field) {
  return rtrimBlanks(text(r, field));
}

// Whether the fiscal code is "RO" and a plain number (no leading zeros, no
// blanks).
bool roNumber(const std::string& fiscal) {
  // "RO123" and "RO0" pass; "RO0123", "RO 12" and "RO" do not. The length test also guarantees
  // that rest[0] exists.
  if (fiscal.size() < 3 || fiscal.compare(0, 2, "RO") != 0) return false;
  const std::string rest = fiscal.substr(2);
  if (rest.find_first_not_of("0123456789") != std::string::npos) return false;
  return rest[0] != '0' || rest == "0";
}

// Looks at the shape only; whether the digits form a valid personal code is left to valCnp.
bool thirteenDigits(const std::string& code) {
  return code.size() == 13 && code.find_first_not_of("0123456789") == std::string::npos;
}

// The locality of a partner and what hangs off it.
struct Place {
  std::optional<Row> locality, country, county;
  // False also when no locality was read, as happens for a firm with a plain "RO" number.
  bool romanian() const { return locality && rtrimBlanks(text(*locality, col::TARA)) == "RO"; }
};

// Needs p.locality. The country name stays at its start value when the country row was not read.
void fillCountry(Slots& s, const Place& p) {
  set(s, kCountry, text(*p.locality, col::TARA));
  if (p.country) set(s, kCountryName, rtrimmed(*p.country, col::DENUM));
}

void fillCounty(Slots& s, const Place& p) {
  set(s, kCounty, text(*p.locality, col::JUD));
  if (p.county) {
    set(s, kCountyCode, countyNumber(*p.county));
    set(s, kCountyName, rtrimmed(*p.county, col::DENUM));
  }
}

// The checks of a locality's country (and, with checkCounty, its county).
bool checkPlace(Runtime& rt, Slots& s, Place& p, bool checkCounty) {
  // Besides checking, this loads p.country and, with checkCounty, p.county, which the fill
  // functions use afterwards. Needs p.locality.
  const std::string name = rtrimmed(*p.locality, col::DENUM);
  const std::string country = text(*p.locality, col::TARA);
  if (isBlank(country)) return fail(s, "Tara vida la localitatea " + name);
  p.country = readRow(rt, "tari", country, {col::DENUM, col::CODEU});
  if (!p.country) return fail(s, "Tara " + country + " absenta din Tari");
  if (!checkCounty) return true;
  const std::string county = text(*p.locality, col::JUD);
  if (isBlank(county)) return fail(s, "Judet vid la localitatea " + name);
  p.county = readRow(rt, "jud", county, {col::DENUM, col::CODN_S});
  if (!p.county) return fail(s, "Judet " + county + " absent din Judete");
  return true;
}

void fillCif(Slots& s, const std::string& fiscal) {
  CifCheck c = valCif(fiscal);
  set(s, kAttribute, c.attribute);
  set(s, kDigits, c.digits);
}

void foreign(Slots& s, const Place& p, const std::string& fiscal) {
  // Type 3 or 4 depends on whether the country's row has a CODEU value, so checkPlace must have
  // run first.
  const bool eu = p.country && !isBlank(text(*p.country, col::CODEU));
  set(s, kType, eu ? "3" : "4");
  set(s, kOnReceipt, " ");
  set(s, kPerson, "J");
  fillCountry(s, p);
  fillCif(s, fiscal);
}

// Rule 2: a natural person (or a firm without a code), Romanian or not.
void naturalPerson(Slots& s, const Place& p, const std::string& address) {
  set(s, kType, "2");
  set(s, kOnReceipt, " ");
  set(s, kPerson, "F");
  if (p.locality) {
    fillCountry(s, p);
    if (p.romanian()) fillCounty(s, p);
  }
  set(s, kAddress, address);
}

std::string joined(const Row& r, const char* a, const char* b) {
  // The outer trim removes the joining blank when one of the two parts is empty.
  return trimBlanks(rtrimmed(r, a) + " " + rtrimmed(r, b));
}

bool classifyFirm(Runtime& rt, Slots& s, const std::string& code) {
  std::optional<Row> firm =
      readRow(rt, "firm", padRight(code, 7),
              {col::INITIALE, col::COD1, col::LOCALITATE, col::ADRS1, col::ADRS2});
  if (!firm) return fail(s, "Firma " + rtrimBlanks(code) + " negasita in Firme");
  const std::string fiscal = trimBlanks(text(*firm, col::COD1));
  const std::string locality = rtrimmed(*firm, col::LOCALITATE);
  set(s, kName, rtrimmed(*firm, col::INITIALE));
  set(s, kFiscal, fiscal);
  set(s, kLocality, locality);
  if (fiscal.empty()) return fail(s, "Firma " + code + " CIF necompletat");
  Place p;
  // For a code such as "RO123" the place is neither read nor checked: p stays empty, and a firm
  // with an unknown locality still passes.
  if (!roNumber(fiscal)) {
    if (locality.empty()) return fail(s, "Localitate necompletata in firma " + code);
    p.locality = readRow(rt, "loc", padRight(locality, 20), {col::DENUM, col::TARA, col::JUD});
    if (!p.locality) return fail(s, "Localit. " + locality + " abs. din Localitati");
    // The county is required only of a Romanian firm whose code does not begin with "RO". "RO0123"
    // is no plain number, so it gets here, but its county is optional and is merely looked up
    // below.
    const bool county = p.romanian() && fiscal.compare(0, 2, "RO") != 0;
    if (!checkPlace(rt, s, p, county)) return false;
    if (p.romanian() && !p.county) {
      const std::string c = text(*p.locality, col::JUD);
      if (!isBlank(c)) p.county = readRow(rt, "jud", c, {col::DENUM, col::CODN_S});
    }
  }
  const std::string address = joined(*firm, col::ADRS1, col::ADRS2);
  const Date date = at(s, kDate).date();
  // This branch comes first, so status "D" gives type 1 even to a code without "RO". The order of
  // the conditions keeps "0" and thirteen-digit codes from being looked up at all.
  if (fiscal != "0" && !thirteenDigits(fiscal) &&
      vatstatus::getRtvai(rt, fiscal, date, false, false).status == "D") {
    set(s, kType, "1");
    set(s, kPerson, "J");
    set(s, kOnReceipt, "D");
    fillCif(s, fiscal);
  } else if (fiscal == "0") {
    naturalPerson(s, p, address);
  } else if (thirteenDigits(fiscal)) {
    // An empty answer from valCnp means no objection. With an objection, a Romanian locality makes
    // the code an error, while elsewhere thirteen digits may simply be a foreign firm's code.
    if (valCnp(fiscal).empty()) {
      naturalPerson(s, p, address);
    } else if (p.romanian()) {
      return fail(s, "CNP incorect");
    } else {
      foreign(s, p, fiscal);
    }
  } else if (roNumber(fiscal)) {
    if (!valCif(fiscal).ok()) return fail(s, "CIF incorect");
    set(s, kType, "1");
    set(s, kPerson, "J");
    set(s, kOnReceipt, vatstatus::getRtvai(rt, fiscal, date, false, false).status);
    fillCif(s, fiscal);
  } else if (p.romanian()) {
    // A Romanian firm whose code is not a plain "RO" number: type 2 like a natural person, but
    // marked "J" and with its county filled in.
    if (!valCif(fiscal).ok()) return fail(s, "CIF incorect");
    set(s, kType, "2");
    set(s, kOnReceipt, " ");
    set(s, kPerson, "J");
    fillCountry(s, p);
    fillCounty(s, p);
    set(s, kAddress, address);
  } else {
    foreign(s, p, fiscal);
  }
  const Value& number = at(s, kNumber);
  const std::string type = at(s, kType).str();
  // Applies to foreign partners only, and only when the number is really 0: a nil number keeps the
  // type, receipt mark and person.
  if ((type == "3" || type == "4") && number.isNum() && number.num() == 0)
    for (int n : {kType, kOnReceipt, kPerson}) set(s, n, " ");
  return true;
}

bool classifyPerson(Runtime& rt, Slots& s, const std::string& code) {
  std::optional<Row> person =
      readRow(rt, "per", padRight(code, 5), {col::NUME, col::LOCALITATE, col::ADR1, col::ADR2});
  if (!person) return fail(s, "Marca " + code + " negasita in Persoane");
  const std::string locality = rtrimmed(*person, col::LOCALITATE);
  set(s, kName, rtrimmed(*person, col::NUME));
  set(s, kLocality, locality);
  if (locality.empty()) return fail(s, "Localitate necompletata la persoana " + code);
  Place p;
  p.locality = readRow(rt, "loc", padRight(locality, 20), {col::DENUM, col::TARA, col::JUD});
  if (!p.locality) return fail(s, "Local." + locality + " abs. din Localitati");
  // The country is always required, the county only for a Romanian locality; a person abroad
  // passes without one.
  if (!checkPlace(rt, s, p, p.romanian())) return false;
  naturalPerson(s, p, joined(*person, col::ADR1, col::ADR2));
  return true;
}

// Whether the override applies to the partner code.
bool overridden(const Value& list, const std::string& code) {
  // A text stands for every partner. In an array, a partner counts only if its whole typed code,
  // kind letter included, equals an entry.
  if (list.isText()) return true;
  if (!list.isArray()) return false;
  for (const Value& v : list.arrayRef()->items)
    if (v.isText() && v.str() == code) return true;
  return false;
}

// The slots from "TXP394", with the country and county completed.
bool runOverride(Runtime& rt, Slots& s) {
  // The script's answer is read back from this variable, so it has to exist before the hook runs.
  if (!rt.hasVar("T_PART394")) rt.declarePublic("T_PART394", Value());
  (void)scripts::runHook(rt, scripts::kHookTxp394, "", {{"T_PART394", Value::array(s)}});
  Value out = rt.getVar("T_PART394");
  // The answer is taken only if it has exactly kSlots items and those from kName on are text;
  // otherwise none of it is copied, and the str() calls below rely on that.
  bool shaped = out.isArray() && out.arrayRef()->items.size() == kSlots;
  for (int n = kName; shaped && n <= kMessage; ++n)
    shaped = out.arrayRef()->items[static_cast<std::size_t>(n - 1)].isText();
  if (!shaped) return fail(s, "Script TXP394 rulare incorecta!");
  // Copying starts at kName, so a script cannot change the caller's code, number or date.
  for (int n = kName; n <= kMessage; ++n)
    at(s, n) = out.arrayRef()->items[static_cast<std::size_t>(n - 1)];
  const std::string country = padRight(at(s, kCountry).str(), 3);
  set(s, kCountry, country);
  if (!isBlank(country) && at(s, kCountryName).str().empty()) {
    std::optional<Row> row = readRow(rt, "tari", country, {col::DENUM});
    if (!row) return fail(s, "Tara " + country + " absenta din Tari");
    set(s, kCountryName, rtrimmed(*row, col::DENUM));
  }
  const std::string county = at(s, kCounty).str();
  // Only gaps are filled: a county code or name that the script supplied is kept, and the table is
  // read only if one of them is missing.
  if (!isBlank(county) && (isBlank(at(s, kCountyCode).str()) || at(s, kCountyName).str().empty())) {
    std::optional<Row> row = readRow(rt, "jud", padRight(county, 2), {col::DENUM, col::CODN_S});
    if (!row) return fail(s, "Judet " + rtrimBlanks(county) + " absent din Judete");
    if (isBlank(at(s, kCountyCode).str())) set(s, kCountyCode, countyNumber(*row));
    if (at(s, kCountyName).str().empty()) set(s, kCountyName, rtrimmed(*row, col::DENUM));
  }
  // A message set by the script itself counts as a failure, though the slots it filled stay in
  // place.
  return at(s, kMessage).str().empty();
}

}  // namespace

Slots startSlots(const Value& code, const Value& number, const Value& date) {
  return {code,
          number,
          date,
          Value::chr(""),
          Value::chr(" "),
          Value::chr(" "),
          Value::chr(" "),
          Value::chr(""),
          Value::chr("  "),
          Value::chr(" "),
          Value::chr("  "),
          Value::chr(""),
          Value::chr("  "),
          Value::chr("  "),
          Value::chr(""),
          Value::chr(""),
          Value::chr(""),
          Value::chr("")};
}

D394Run& d394Run(Runtime& rt) {
  return rt.ext<D394Run>();
}

bool classifyPartner(Runtime& rt, Slots& s) {
  // Declared before any table is read, so the positions come back on each return path below.
  PositionsKept kept(rt);
  // The size is settled first, since at() does not check bounds and the references taken below
  // would dangle after a later resize.
  s.resize(kSlots);
  Slots start = startSlots(at(s, kCode), at(s, kNumber), at(s, kDate));
  // Results from an earlier call are wiped, so an old message or type cannot survive into this
  // one.
  for (int n = kName; n <= kMessage; ++n) at(s, n) = at(start, n);
  const Value& code = at(s, kCode);
  const Value& date = at(s, kDate);
  if (!code.isText() || code.str().empty() || !(at(s, kNumber).isNil() || at(s, kNumber).isNum()) ||
      !date.isDate() || date.date().empty()) {
    showError(rt, "Functia tip_part394() parametri incorecti!");
    return fail(s, "Functia tip_part394() parametri incorecti");
  }
  const std::string typed = code.str();
  const char kind = typed[0];
  // The dash after the kind letter is optional: "F-0012" and "F0012" both give "0012".
  const std::string entity =
      typed.size() > 1 && typed[1] == '-' ? typed.substr(2) : typed.substr(1);
  // Tested before the kind, so an overridden partner never reaches the table checks.
  if (overridden(d394Run(rt).override, typed)) return runOverride(rt, s);
  switch (kind) {
    case 'F':
      return classifyFirm(rt, s, entity);
    case 'P':
      return classifyPerson(rt, s, entity);
    case 'G':
    case 'S': {
      Partner p = vfPart(rt, typed, false, CountyAs::None);
      // Only the name is taken for these kinds. A partner that is not found is still a success,
      // with the name left empty.
      if (p.found) at(s, kName) = p.name;
      return true;
    }
    default:
      return true;
  }
}

bool prepareOverride(Runtime& rt) {
  D394Run& run = d394Run(rt);
  // Cleared first, so whichever way this function ends early, no list from a previous run stays in
  // force.
  run.override = Value();
  if (!scripts::hookDefined(rt, scripts::kHookTxp394)) return false;
  if (!rt.hasVar("T_PART394")) rt.declarePublic("T_PART394", Value());
  (void)scripts::runHook(rt, scripts::kHookTxp394, "", {{"T_PART394", Value::array()}});
  Value out = rt.getVar("T_PART394");
  bool valid = out.isArray() && out.arrayRef()->items.size() == 1;
  Value list = valid ? out.arrayRef()->items[0] : Value();
  if (valid && list.isText()) {
    valid = !list.str().empty();
  } else if (valid && list.isArray()) {
    for (const Value& v : list.arrayRef()->items) valid = valid && v.isText() && !v.str().empty();
  } else {
    valid = false;
  }
  if (!valid) {
    showError(rt, "Eroare intializare procedura TXP394!");
    return false;
  }
  // An empty list is a valid answer meaning no overrides, so it ends without the error message.
  if (list.isArray() && list.arrayRef()->items.empty()) return false;
  run.override = list;
  return true;
}

}  // namespace qv::parties::d394
