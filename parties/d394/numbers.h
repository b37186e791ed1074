// Invoice numbers as the declaration 394 reports them: the split of a
// number into series and number by the models of the installation
// (H_SPLITNRFAC), and the special-regime numbers transformed by the
// formulas of the number ranges (H_TRSFNRFAC, table x2).
//
// Layer: parties (subsystem 6), over core's parameters and tables by alias.
//
// Models: keys "SERIE_01" to "SERIE_30" of section D394T, each a pair
// {series pattern of 3 characters ("~" any), model}; a model is 4 to 9
// characters: 1-3 "#" keep the series character or "_" drop it, 4 "-",
// 5 on "#" (each moves one character from the front of the number into the
// series). "___-" splits at the number's last non-digit; the pair
// {"~~~", "___-"} ends every list.
// Guarantees:
//   1. The models are read once per run; a faulty line is shown and skipped.
//   2. The x2 formulas run under a recovery point: a formula that fails or
//      gives no text is the message "Eroare formule in Numerotare
//      documente!", never an end of the run.
//   3. x2 is read only, its position given back as p1's.
//
// Contents: NumberSplit, splitNumber, splitModels, TransformedNumber,
//           transformNumber.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::parties::d394 {

// The run's models (read on first use).
const std::vector<std::pair<std::string, std::string>>& splitModels(Runtime& rt);

struct NumberSplit {
  std::string series, number;
};
// H_SPLITNRFAC with its arguments checked (series of 3, number of 6 or more).
NumberSplit splitNumber(const std::vector<std::pair<std::string, std::string>>& models,
                        const std::string& series, const std::string& number);

struct TransformedNumber {
  std::string first, second, message;
  bool ok = true;
};
// H_TRSFNRFAC with its arguments checked.
TransformedNumber transformNumber(Runtime& rt, const std::string& journal, Date date,
                                  const std::string& special, const std::string& invoice);

}  // namespace qv::parties::d394
