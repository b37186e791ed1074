// The VAT-operation table.
//
// Layer: business. See vat_operations.h.
#include "business/vat_operations.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv::business {
namespace {

using Opt = std::optional<std::string>;
// Nothing, which differs from the blank status " ": a row without a partner status applies to
// every partner, one with " " only to the blank status.
const Opt kNone;

VatRow row(const char* j, const char* f, std::optional<bool> look, Opt partner, Opt k1, Opt k2,
           const char* msg) {
  return {j, f, look, std::move(partner), std::move(k1), std::move(k2), std::string(msg)};
}

bool oneOf(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* c) { return s == c; });
}

bool textOneOf(const Value& v, std::initializer_list<const char*> set) {
  return v.isText() && oneOf(v.str(), set);
}

Opt optText(const Value& v) {
  return v.isText() ? Opt(v.str()) : kNone;
}

Value valueOf(const Opt& s) {
  return s ? Value::chr(*s) : Value();
}

// A kind that is nothing matches no code. Otherwise the kind may stand anywhere in the code.
bool has(const std::string& code, const Opt& kind) {
  return kind && code.find(*kind) != std::string::npos;
}

// The match is case-sensitive: "Ix9" is governed by the table, "I19" is not.
bool governed(const std::string& code) {
  return code.find("Ix") != std::string::npos || code.find("Iz") != std::string::npos;
}

// The statuses' bracket: " (TVAISoc: N)", " (TVAISoc: D, TVAIPart: D)".
std::string bracket(const std::string& firm, const Opt& partner) {
  // The firm's blank status is shown as "_" so that it can be seen, while a blank partner status
  // is left out altogether.
  std::string f = firm;
  std::replace(f.begin(), f.end(), ' ', '_');
  std::string out = " (TVAISoc: " + f;
  if (partner && !trimBlanks(*partner).empty()) out += ", TVAIPart: " + *partner;
  return out + ")";
}

bool matches(const VatRow& r, const std::string& journal, const std::string& firm) {
  return r.journal == journal && r.firm == firm;
}

}  // namespace

const VatRows& builtInVatRows() {
  // Built on first use and then shared. Callers that need to change rows take a copy, as
  // buildVatTable does.
  static const VatRows rows = [] {
    VatRows r;
    for (const char* j : {"MR", "MV"}) {
      r.push_back(row(j, "D", false, "D", "Iz", "Ix", "OpTva Ix"));
      r.push_back(row(j, "D", false, "N", "Iz", "Ix", "OpTva Ix"));
      r.push_back(row(j, "D", false, "?", "Iz", "Ix", "OpTva Ix"));
      r.push_back(row(j, "D", false, " ", "Ix", kNone, "OpTva eronat"));
      r.push_back(row(j, "D", std::nullopt, "&", "Ix", kNone, "OpTva eronat"));
      // Only purchases tell the partners apart when the firm is "N". That gives 5 + 5 + 1 = 11
      // rows for "MR" and 5 + 1 + 1 = 7 for "MV".
      if (std::string(j) == "MR") {
        r.push_back(row(j, "N", true, "D", "Iz", "Ix", "OpTva Ix"));
        r.push_back(row(j, "N", true, "N", "Ix", "Iz", "OpTva Iz"));
        r.push_back(row(j, "N", true, "?", kNone, kNone, "OpTva eronat"));
        r.push_back(row(j, "N", true, " ", "Ix", kNone, "OpTva eronat"));
        r.push_back(row(j, "N", std::nullopt, "&", "Ix", kNone, "OpTva eronat"));
      } else {
        r.push_back(row(j, "N", std::nullopt, kNone, "Ix", kNone, "OpTva eronat"));
      }
      r.push_back(row(j, " ", std::nullopt, kNone, "Ix", kNone, "OpTva eronat"));
    }
    // The built-in order: the purchases' eleven rows, then the sales' seven.
    return r;
  }();
  return rows;
}

std::string vatRowError(const std::string& name, const Value& v) {
  const std::string bad = text::kBadLine + name;
  if (!v.isArray()) return bad;
  const auto& e = v.arrayRef()->items;
  // Checked before any item is read. The seventh item, the message, is optional and its type is
  // not examined here.
  if (e.size() < 6) return bad;
  auto kind = [](const Value& k) { return k.isNil() || textOneOf(k, {"Ix", "Iz"}); };
  if (!textOneOf(e[0], {"MV", "MR"}) || !textOneOf(e[1], {"D", "N", " "}) ||
      !(e[2].isNil() || e[2].isLogical()) ||
      !(e[3].isNil() || textOneOf(e[3], {"D", "N", "&", "?", " "})) || !kind(e[4]) || !kind(e[5]))
    return bad;
  // Two equal kinds are refused, but both may be NIL: such a row permits no governed code.
  if (!e[4].isNil() && !e[5].isNil() && e[4].str() == e[5].str()) return bad;
  return "";
}

// The value must have passed vatRowError, because the first six items are read here without
// further checks.
VatRow vatRowOf(const Value& v) {
  const auto& e = v.arrayRef()->items;
  VatRow r;
  r.journal = e[0].str();
  r.firm = e[1].str();
  if (e[2].isLogical()) r.lookUp = e[2].logical();
  r.partner = optText(e[3]);
  r.kind1 = optText(e[4]);
  r.kind2 = optText(e[5]);
  if (e.size() > 6) r.message = optText(e[6]);
  return r;
}

// Seven items are written even when the row came from six, the missing message becoming NIL.
Value valueOfVatRow(const VatRow& r) {
  return Value::array({Value::chr(r.journal), Value::chr(r.firm),
                       r.lookUp ? Value::logical(*r.lookUp) : Value(), valueOf(r.partner),
                       valueOf(r.kind1), valueOf(r.kind2), valueOf(r.message)});
}

VatRows vatRowsOf(const Value& table) {
  VatRows rows;
  if (!table.isArray()) return rows;
  // The name is left empty because only the presence of an error counts, and the error text is
  // never empty.
  for (const Value& v : table.arrayRef()->items)
    if (vatRowError("", v).empty()) rows.push_back(vatRowOf(v));
  return rows;
}

Value valueOfVatRows(const VatRows& rows) {
  std::vector<Value> items;
  for (const VatRow& r : rows) items.push_back(valueOfVatRow(r));
  return Value::array(std::move(items));
}

VatTable buildVatTable(const std::vector<std::optional<Value>>& settings) {
  VatTable out;
  // Each refusal goes through here and drops the rows gathered so far, so settings and built-in
  // rows are never mixed.
  auto fallBack = [&](std::string message) {
    out.rows = builtInVatRows();
    out.message = std::move(message);
    out.builtIn = true;
    return out;
  };
  VatRows rows;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    // Slots count from 0 and names from 01, in two digits: slot 4 gives "05" and slot 9 gives
    // "10".
    char number[3] = {static_cast<char>('0' + (i + 1) / 10), static_cast<char>('0' + (i + 1) % 10),
                      0};
    const std::string name = std::string("OP_TVAI_") + number;
    // An empty optional means the setting could not be read. A setting that is merely empty
    // arrives as NIL and is skipped below.
    if (!settings[i]) return fallBack(text::kReadError + std::string(number));
    const Value& v = *settings[i];
    if (v.isNil() || (v.isText() && trimBlanks(v.str()).empty()) ||
        (v.isArray() && v.arrayRef()->items.empty()))
      continue;
    if (std::string why = vatRowError(name, v); !why.empty()) return fallBack(why);
    VatRow r = vatRowOf(v);
    // Rows without a partner status are not compared here. The check also lets the completeness
    // test below count characters, since no status can occur twice.
    const bool twice = std::any_of(rows.begin(), rows.end(), [&](const VatRow& o) {
      return o.partner && r.partner && o.journal == r.journal && o.firm == r.firm &&
             *o.partner == *r.partner;
    });
    if (twice) return fallBack(text::kBadLine + name);
    rows.push_back(std::move(r));
  }
  for (const VatRow& r : rows) {
    if (!r.partner) continue;
    std::string joined;
    // Each status is one character and none repeats, so a length of 5 means all five are there.
    // "D", "N" and "?" alone give 3, and the table is refused.
    for (const VatRow& o : rows)
      if (matches(o, r.journal, r.firm) && o.partner) joined += *o.partner;
    if (joined.size() != 5) return fallBack(text::kNoVariants + r.journal + "/" + r.firm);
  }
  if (rows.empty()) return fallBack("");
  out.rows = std::move(rows);
  out.builtIn = false;
  return out;
}

// The pointer leads into the caller's rows and holds only while they are neither changed nor
// destroyed.
const VatRow* firstRowOf(const VatRows& rows, const std::string& journal, const std::string& firm) {
  for (const VatRow& r : rows)
    if (matches(r, journal, firm)) return &r;
  return nullptr;
}

// The permitted kinds are gathered from the rows first, then the codes are filtered by them. Codes
// the table does not govern keep their place in the order.
std::vector<Value> offeredCodes(const VatRows& rows, const std::string& journal,
                                const std::string& firm, const Opt& partner,
                                const std::vector<Value>& codes, const std::string& mode) {
  std::vector<std::string> kinds;
  // Kinds are kept once, in the order found. The first one later decides which twin is offered
  // first.
  auto permit = [&](const Opt& k) {
    if (k && std::find(kinds.begin(), kinds.end(), *k) == kinds.end()) kinds.push_back(*k);
  };
  for (const VatRow& r : rows) {
    if (!matches(r, journal, firm)) continue;
    // A row without a partner status applies whatever the partner is and ends the search, so later
    // rows add nothing.
    if (!r.partner) {
      permit(r.kind1);
      permit(r.kind2);
      break;
    }
    // With no partner status given, the kinds of all the partner rows reached are joined.
    if (!partner || *partner == *r.partner) {
      permit(r.kind1);
      permit(r.kind2);
    }
  }
  auto permitted = [&](const std::string& k) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  };
  std::vector<Value> out;
  auto taken = [&](const std::string& c) {
    return std::any_of(out.begin(), out.end(),
                       [&](const Value& v) { return v.isText() && v.str() == c; });
  };
  if (kinds.empty()) {
    // In mode "G" the dropped governed codes leave a single blank code, at the place of the first
    // of them.
    bool blank = mode.find('G') != std::string::npos;
    for (const Value& v : codes) {
      if (v.isText() && governed(v.str())) {
        if (blank && !taken("   ")) out.push_back(Value::chr("   "));
        continue;
      }
      if (!(v.isText() && taken(v.str()))) out.push_back(v);
    }
    return out;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const Value& v = codes[i];
    if (!v.isText() || !governed(v.str())) {
      out.push_back(v);
      continue;
    }
    const std::string& code = v.str();
    const bool isIx = code.find("Ix") != std::string::npos;
    const std::string own = isIx ? "Ix" : "Iz", other = isIx ? "Iz" : "Ix";
    // A code may already be in the list because its twin, met earlier, brought it along.
    if (!permitted(own) || taken(code)) continue;
    if (!permitted(other)) {
      out.push_back(v);
      continue;
    }
    // The twin is the same code with the other kind: "Ix9" gives "Iz9".
    std::string twin = code;
    twin.replace(twin.find(own), 2, other);
    const bool twinAfter =
        std::any_of(codes.begin() + static_cast<std::ptrdiff_t>(i) + 1, codes.end(),
                    [&](const Value& c) { return c.isText() && c.str() == twin; });
    const bool ownFirst = kinds.front() == own;
    // Twins are placed together, the first permitted kind leading. With "Ix" first, the codes Iz9,
    // Ix9, Ix5 come out as Ix9, Iz9, Ix5: Iz9 pulls its twin forward, Ix9 is then skipped as
    // taken, and Ix5 has no twin.
    if (ownFirst || !twinAfter) out.push_back(v);
    if (twinAfter && !taken(twin)) out.push_back(Value::chr(twin));
    if (!ownFirst && twinAfter) out.push_back(v);
  }
  return out;
}

CodeCheck checkCode(const VatRows& rows, const std::string& journal, const std::string& firm,
                    const Opt& partner, const std::string& code, const std::string& mode) {
  // A blank code is checked only in mode "V". It contains neither kind, so there it is always
  // refused.
  const bool throughTable =
      governed(code) || (mode.find('V') != std::string::npos && trimBlanks(code).empty());
  if (!throughTable) return {true, ""};
  for (const VatRow& r : rows) {
    if (!matches(r, journal, firm)) continue;
    // Statuses are compared only when both are present; otherwise the row applies. The first row
    // that applies decides, and later ones are not consulted.
    if (partner && r.partner && *partner != *r.partner) continue;
    if (has(code, r.kind1)) return {true, ""};
    // The second kind is allowed with a warning: for "MR" and both statuses "D", the built-in row
    // passes "Iz9" silently and "Ix9" with "OpTva Ix (TVAISoc: D, TVAIPart: D)".
    if (has(code, r.kind2)) return {true, r.message ? *r.message + bracket(firm, partner) : ""};
    // The row's own message explains the refusal. A row without one falls back to the general
    // text.
    return {false, r.message.value_or(text::kNoRowDecides) + bracket(firm, partner)};
  }
  return {false, text::kNoRowDecides + bracket(firm, partner)};
}

}  // namespace qv::business
