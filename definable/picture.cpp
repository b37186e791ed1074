// Display pictures of definable-file fields (see picture.h).
#include "definable/picture.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "definable/descriptors.h"
#include "entity/record/lookup.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// A zero or negative count gives an empty text, which the digit counts below rely on.
std::string rep(char c, int n) {
  return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string();
}

// Builds a scrolling picture head: "@" with 20 gives "@S20 ", the blank parting the functions from
// the template.
std::string scrolled(const char* head, int width) {
  return std::string(head) + "S" + std::to_string(width) + " ";
}

}  // namespace

std::string salPicture(const std::string& type, int fw, int dec, const std::string& mode, int width,
                       int termWidth) {
  if (width <= 0) width = fw;
  const char t = type.empty() ? ' ' : type[0];
  if (t == 'C') {
    // A form field keeps its full length and scrolls: 30 characters in a width of 20 give "@S20 "
    // and 30 "!". Other modes are cut to the width.
    if (mode == "3") return (fw > width ? scrolled("@", width) : "") + rep('!', fw);
    return rep('!', width);
  }
  if (t == 'T' || t == 'F') {
    const int l1 = termWidth + 1;
    // The last comma may be missing from the field: with terms of 4, widths 15 and 14 both make
    // three terms.
    if (termWidth > 0 && (fw % l1 == 0 || (fw + 1) % l1 == 0)) {
      const int count = fw % l1 == 0 ? fw / l1 : (fw + 1) / l1;
      std::string terms;
      for (int i = 0; i < count; ++i) terms += rep('X', termWidth) + ",";
      return (fw > width ? scrolled("@x", width) : std::string("@x ")) + terms;
    }
    if (mode == "3")
      return (fw > width ? scrolled("@x", width) : std::string("@x ")) + rep('X', fw);
    return "@x " + rep('X', width);
  }
  if (t == 'N') {
    // The width includes the decimal point: 8 with 2 decimals gives "99999.99".
    std::string p = dec > 0 ? rep('9', fw - dec - 1) + "." + rep('9', dec) : rep('9', fw);
    if (mode == "3" && fw > width) return scrolled("@", width) + p;
    // Wider columns gain leading digits, so that field in a width of 10 becomes "9999999.99".
    if ((mode == "2" || mode == "5") && fw < width) return rep('9', width - fw) + p;
    return p;
  }
  if (t == 'D') return "@D";
  return "";
}

std::string sal_Picture(Runtime& rt, const Value& d, const std::string& mode, int width) {
  int termWidth = 0;
  const std::string type = dtext(d, dType);
  // The term width stays 0, meaning no list picture, unless the dictionary is available and holds
  // a numeric width for the rubric.
  if ((type == "T" || type == "F") && dtext(d, dRefKind) == "D" && slotOf(rt, "dict") > 0) {
    entity::Found f =
        entity::lookupAlias(rt, "dict", col::RUB, 1, col::LUNG, padRight(dtext(d, dRef), 12));
    if (f.found && f.name.isNum()) termWidth = static_cast<int>(f.name.num());
  }
  return salPicture(type, dnum(d, dWidth), dnum(d, dDec), mode, width, termWidth);
}

}  // namespace qv::definable
