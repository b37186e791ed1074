// Access rights and passwords (see access.h).
#include "core/access.h"

#include "core/columns/columns.h"
#include "core/scramble.h"
#include "platform/formula/runtime.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// The run's gate (an extension of its runtime).
struct AccessState {
  AccessHooks hooks;
  bool loaded = false;
  bool readable = false;
  StoredPasswords stored;
  // Entries are kept scrambled, never in clear.
  std::string entry1, entry2;
  bool asked1 = false, asked2 = false;
  int attempts1 = 0, attempts2 = 0;
  bool veltpLoaded = false;
  std::optional<StoredPasswords> veltpStored;
};

AccessState& st(Runtime& rt) {
  return rt.ext<AccessState>();
}

bool isOneOf(const std::string& op, const char* set) {
  return op.size() == 1 && std::string(set).find(op[0]) != std::string::npos;
}

// The scrambled form of a typed entry at the stored field's width, upper
// case; the clear entry is wiped.
std::string scrambled(std::string& entry, std::size_t width) {
  std::string clear(width, ' ');
  for (std::size_t i = 0; i < width && i < entry.size(); ++i) clear[i] = upperAscii(entry[i]);
  std::string out = h_Encode(clear);
  wipeText(clear);
  wipeText(entry);
  return out;
}

void refuse(AccessState& s, const std::string& op, const GateTable& t) {
  if (s.hooks.refuse) s.hooks.refuse(refusalLines(op, t));
}

}  // namespace

void setAccessHooks(Runtime& rt, AccessHooks hooks) {
  st(rt).hooks = std::move(hooks);
}

void resetAccessState(Runtime& rt) {
  AccessState& s = st(rt);
  AccessHooks h = std::move(s.hooks);
  s = AccessState();
  s.hooks = std::move(h);
}

std::string operationName(const std::string& op) {
  if (op == "V") return "Vizualizare";
  if (op == "E") return "Modificare";
  if (op == "A") return "Adaugare";
  if (op == "D") return "Stergere";
  if (op == "P") return "Listare";
  if (op == "O") return "Operatie";
  if (op == "U") return "Utilizator";
  if (op == "I") return "Import";
  return "Toate";
}

std::vector<std::string> refusalLines(const std::string& op, const GateTable& t) {
  return {"", " Fisierul: " + (t.alias.empty() ? std::string("Toate") : t.title) + " ",
          " Operatia: " + operationName(op) + " ", ""};
}

bool needsSpecialPassword(const std::string& op, const std::string& context, const GateTable& t) {
  if (op == "U") return true;
  const std::string& a = t.alias;
  if (a.empty()) return false;
  if (a == "tdoc")
    return isOneOf(op, "ADP") ||
           (op == "E" && context != col::MODEL && context.rfind("format", 0) != 0);
  if (a == "tjur") return isOneOf(op, "EADP");
  if (a == "icm") return isOneOf(op, "EAD");
  if (a == "lotm") return op == "O";
  if (a == "stat") return op == "E" && context == "S_PARAM";
  if (a == "x2") return op == "O" || op.empty();
  return false;
}

bool passwordMatches(const std::string& entry, const std::string& stored) {
  if (isBlank(stored)) return isBlank(entry);
  std::string e = entry;
  return sameText(scrambled(e, stored.size()), stored);
}

bool x_ValParola(Runtime& rt, const PasswordPrompt& prompt, const std::string& stored,
                 int& attempts, std::string& lastEntry) {
  const AccessHooks& hooks = st(rt).hooks;
  while (attempts < 3) {
    std::optional<std::string> e = hooks.ask ? hooks.ask(prompt) : std::nullopt;
    if (!e) return false;  // Esc
    ++attempts;
    lastEntry = scrambled(*e, stored.size());
    if (sameText(lastEntry, stored)) return true;
    if (hooks.message) hooks.message("Parola eronata !");
  }
  return false;  // the third wrong entry closes the window as Esc would
}

bool x_AccesTest(Runtime& rt, const std::string& op, const std::string& context) {
  const AccessHooks& h = st(rt).hooks;
  return x_AccesTest(rt, op, context, h.current ? h.current() : GateTable{});
}

bool x_AccesTest(Runtime& rt, const std::string& op, const std::string& context,
                 const GateTable& t) {
  AccessState& s = st(rt);
  if (!s.loaded) {
    s.loaded = true;
    std::optional<StoredPasswords> p =
        s.hooks.passwords ? s.hooks.passwords(s.hooks.applCode ? s.hooks.applCode() : "")
                          : std::nullopt;
    s.readable = p.has_value();
    if (p) s.stored = *p;
  }
  if (!s.readable) return false;
  bool writes = isOneOf(op, "EADOI");
  if (writes && s.hooks.readOnlyRun && s.hooks.readOnlyRun()) {
    refuse(s, op, t);
    return false;
  }
  if (writes && !t.alias.empty() && t.access == "R") {
    refuse(s, op, t);
    return false;
  }
  if (needsSpecialPassword(op, context, t)) {
    if (isBlank(s.stored.pw2)) return true;
    if (!s.asked2) {
      s.asked2 = true;
      PasswordPrompt p;
      p.text = " Parola speciala : ";
      return x_ValParola(rt, p, s.stored.pw2, s.attempts2, s.entry2);
    }
    if (sameText(s.entry2, s.stored.pw2)) return true;
    refuse(s, op, t);
    return false;
  }
  if (isBlank(s.stored.pw1)) return true;
  if (!s.asked1) {
    s.asked1 = true;
    PasswordPrompt p;
    p.text = "Introduceti parola:";
    return x_ValParola(rt, p, s.stored.pw1, s.attempts1, s.entry1);
  }
  return sameText(s.entry1, s.stored.pw1);
}

std::vector<std::string> h_PurgeAlias(const std::vector<std::string>& aliases,
                                      const std::function<bool(const std::string&)>& catalogued) {
  std::vector<std::string> out;
  for (const std::string& a : aliases)
    if (catalogued && catalogued(a)) out.push_back(a);
  return out;
}

bool isPasswordField(const std::string& fieldName) {
  return fieldName == col::PW1 || fieldName == col::PW2;
}

bool veltp(Runtime& rt, const std::string& text) {
  AccessState& s = st(rt);
  if (!s.veltpLoaded) {
    s.veltpLoaded = true;
    if (s.hooks.passwords) s.veltpStored = s.hooks.passwords("p");
  }
  return s.veltpStored && passwordMatches(text, s.veltpStored->pw1);
}

}  // namespace qv
