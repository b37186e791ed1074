// The print job of a document (see document_page.h).
#include "entity/document_page.h"

#include <algorithm>

namespace qv::entity {
namespace {

// Builds a print job whose page format comes from runtime variables, read through one helper. A
// variable that does not exist or does not hold a number gives the default passed in; a fraction
// is cut, so 62.9 reads as 62.
int intVar(Runtime& rt, const char* name, int dflt) {
  const Value v = rt.hasVar(name) ? rt.getVar(name) : Value();
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

}  // namespace

output::PrintJob documentPrint(Runtime& rt, output::JobSpec spec) {
  spec.pageLength = intVar(rt, "TDOC_LUPG", 62);
  spec.topMargin = intVar(rt, "TDOC_MSUS", 2);
  spec.bottomMargin = intVar(rt, "TDOC_MJOS", 4);
  spec.leftOdd = intVar(rt, "TDOC_MSTI", 12);
  spec.leftEven = intVar(rt, "TDOC_MSTP", 12);
  output::PrintJob job = output::newPrint(std::move(spec));
  job.lineWidth = intVar(rt, "TDOC_LATXT", 78);
  return job;
}

int documentCopies(Runtime& rt) {
  return std::max(1, intVar(rt, "TDOC_NREX", 1));
}

}  // namespace qv::entity
