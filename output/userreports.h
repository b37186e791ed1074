// User list reports: X_REPO offers the report forms of one family from the
// forms directory, and the form the user picks is printed through the list
// dialog over the current table.
//
// Layer: output, over ui (list window), the report-form reader (frm.h) and
// the list driver.
// Guarantees: an unreadable or damaged form is reported and left off the
// list; a form that cannot be read again after the choice ends the list
// with "Eroare la citire fisier .FRM" and prints nothing.
#pragma once

#include <string>
#include <string_view>

namespace qv {
class Runtime;
}
namespace qv::ui {
class Toolkit;
}

namespace qv::output {

// The families of user lists: {prefix, list code, list name}.
struct FrmFamilyInfo {
  const char *prefix, *code, *name;
};
const FrmFamilyInfo* frmFamilyInfo(std::string_view prefix);

// X_REPO: always true. The list runs over the browse window X_WFILE when
// there is one (its table, order, filters and first row), else over the
// selected table from its top.
bool xRepo(ui::Toolkit& tk, Runtime& rt, const std::string& prefix, const std::string& code,
           const std::string& name);

}  // namespace qv::output
