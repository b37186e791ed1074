// The field form's checks of type, width and decimals (see field_checks.h).
#include "definable/field_checks.h"

#include <cstdio>

#include "core/interaction.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Checks a field's type, width and decimals, each check working on the values handed in and
// answering a refusal or a warning in a Verdict. The formula functions registered at the end read
// the form's variables into a FieldShape, run the checks and pass the verdict through shown, which
// displays its text and turns it into a logical. formShape leaves termWidth at 0, so the
// dictionary width rules act only for callers that fill it in themselves.
std::string pad3(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}

}  // namespace

Verdict val_Tip(const std::string& type) {
  if (type.size() == 1 && std::string("CTFNDM").find(type[0]) != std::string::npos) return {};
  return {"Tastati: N-numar, D-Data, C-cod, T-text, F-formula, M-memo !", ""};
}

void typeChanged(const std::string& was, FieldShape* f) {
  if (f->type == was) return;
  if (f->type == "N") {
    f->width = 12;
    f->dec = 0;
  } else if (f->type == "M") {
    f->width = 78;
    f->dec = 10;
  } else {
    // Decimals of the former type are dropped but the width stays, except for D, whose width is
    // fixed just below.
    f->dec = 0;
  }
  if (f->type == "D") f->width = 10;
}

Verdict cmps_VerLat(const FieldShape& f) {
  const int w = f.width;
  if (f.type == "N") {
    if (w < 1) return {"Latime eronata, latime numere [1-15] cifre !", ""};
    // A wide number is accepted: width 16 carries the warning while message stays empty, so ok()
    // is true.
    return {"", w > 15 ? "Latime numar > 15 caractere !" : ""};
  }
  if (f.type == "T" || f.type == "F") {
    if (w < 1 || w > 999) return {"Latime eronata, latime text [1-999] caractere !", ""};
    if (f.type == "T" && f.termWidth > 0 && w < f.termWidth)
      return {"Latime cimp trebuie sa fie cf. dictionarului (>=" + pad3(f.termWidth) + ") !", ""};
    return {};
  }
  if (f.type == "C") {
    if (w < 1 || w > 50) return {"Latime eronata, latime cod [1-50] caractere !", ""};
    if (f.termWidth > 0 && w != f.termWidth)
      return {"Latime cimp trebuie sa fie cf. dictionarului (=" + pad3(f.termWidth) + ") !", ""};
    return {};
  }
  if (f.type == "D" && w != 10)
    return {"Latime eronata, latime data calendaristica 10 caractere !", ""};
  return {};
}

Verdict val_Lgz(const FieldShape& f) {
  if (f.type == "M") return {f.dec < 3 ? "Eroare lungime fereastra text !" : "", ""};
  // Decimals must leave two positions of the width: 12 allows up to 10. At width 1 the limit is
  // -1, so only 0 passes.
  const bool fits = f.dec == 0 || (f.type == "N" && f.dec >= 0 && f.dec <= f.width - 2);
  return {fits ? "" : "Numar zecimale eronat !", ""};
}

namespace {

FieldShape formShape(Runtime& rt) {
  FieldShape f;
  f.type = upperAscii(trimBlanks(rt.getVar("CMPS_TIP").str()));
  f.width = static_cast<int>(rt.getVar("CMPS_LGE").num());
  f.dec = static_cast<int>(rt.getVar("CMPS_LGZ").num());
  return f;
}

Value shown(Runtime& rt, const Verdict& v) {
  if (!v.ok())
    showCoreMessage(rt, v.message);
  else if (!v.warning.empty())
    showCoreMessage(rt, v.warning);
  return Value::logical(v.ok());
}

}  // namespace

void registerFieldChecks(Registry& reg) {
  reg.add(
      "VAL_TIP", +[](Runtime& rt) { return shown(rt, val_Tip(formShape(rt).type)); });
  reg.add(
      "CMPS_VERLAT", +[](Runtime& rt) {
        const FieldShape f = formShape(rt);
        const Verdict w = cmps_VerLat(f);
        // Decimals are checked only once the width is accepted, and && shows the width's warning
        // only when the decimals pass too.
        return w.ok() ? shown(rt, val_Lgz(f)).logical() && shown(rt, w).logical()
                      : shown(rt, w).logical();
      });
  reg.add(
      "VAL_LGZ", +[](Runtime& rt) { return shown(rt, val_Lgz(formShape(rt))); });
}

}  // namespace qv::definable
