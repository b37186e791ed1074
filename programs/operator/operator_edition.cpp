// The hooks of the operator edition (see operator_edition.h).
#include "programs/operator/operator_edition.h"

#include <algorithm>

#include "core/params.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"

namespace qv::operator_edition {
namespace {

// The functions of the subsystems this edition does not have.
const char* const kWithheld[] = {
    // the online update
    "X_UPDATE", "X_UUP", "UP_DOWNL_UPACK", "X_UNPACK",
    // the script editor, the command browser and the developer tools
    "CMD_ED", "CMD_F1", "WRITE_SEDITORE", "GET_SEDITORE", "READ_SEDITORE", "SET_SEDITORE",
    "GCMD_EXPSTR", "GCMD_IMPSTR", "GCMD_ALL", "OP_GCMD", "X_DEZVOPT", "X_SETDELDOL",
    // the generic table browse
    "H_DBFBROWSE",
    // the packages and the subsystems' exports through them (their imports
    // all end in "_IMPORT", or "_JIMPORT" for those limited to a journal)
    "BLDIEMENU", "B_IMPORT", "B_EXPORT", "LOTM_CRRIND", "NOMM_EXPORT", "TRAN_EXPORT", "FAC_EXPORT",
    "INC_EXPORT", "FURF_EXPORT", "FACF_EXPORT", "LOTF_EXPORT",
    // the spreading of a collection over a firm's invoices
    "H_INCMREPS"};

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool OperatorEdition::xFsimpl(const std::string& what) const {
  if (upperAscii(what).rfind('S', 0) == 0) return lotPrices.has_value() && !*lotPrices;
  return true;
}

bool OperatorEdition::hotKey(int code) const {
  return code != key::ctrlF(4) && code != key::ctrlF(5);
}

std::vector<std::string> OperatorEdition::definableFiles() const {
  return {"Q1", "U1", "U2", "U3", "U4", "U5", "N5", "N6", "N9", "X1", "X2", "X3", "J_"};
}

bool OperatorEdition::hasSlot(const std::string& alias) const {
  static const char* const kWithout[] = {"clie", "ext1", "ext2", "ext3", "ext4", "ext5", "ext6",
                                         "ext7", "ext8", "ext9", "imex", "n4",   "n4x"};
  const std::string a = lowerAscii(alias);
  return std::none_of(std::begin(kWithout), std::end(kWithout),
                      [&a](const char* w) { return a == w; });
}

bool OperatorEdition::withholds(std::string_view name) const {
  const std::string n = upperAscii(name);
  if (n.rfind("PAC_", 0) == 0 || endsWith(n, "_IMPORT") || endsWith(n, "_JIMPORT")) return true;
  return std::any_of(std::begin(kWithheld), std::end(kWithheld),
                     [&n](const char* w) { return n == w; });
}

std::string applicationCode(const char* arg) {
  if (arg && arg[0] != '\0' && arg[1] == '\0') return std::string(1, arg[0]);
  return "M";
}

void registerOperatorEditionHooks(Runtime& rt, OperatorEdition& ed) {
  operations::registerEditionHooks(rt, ed);
  OperatorEdition* p = &ed;
  rt.registry().addCallable("X_FSIMPL", [p](Runtime& r, Args& a) {
    const std::string what = a[0].isText() ? a[0].str() : "";
    if (upperAscii(what).rfind('S', 0) == 0 && !p->lotPrices)
      p->lotPrices = xparam_Gdanu(r, "QBRANO", "LOTM_PU", "DA");
    return Value::logical(p->xFsimpl(what));
  });
}

}  // namespace qv::operator_edition
