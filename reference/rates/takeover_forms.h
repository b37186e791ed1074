// The screens of the bank take-overs: the dialogs "Preluare curs operatie
// de la BNR" (CSCH_BNROPE) and "Preluare curs reevaluare de la BNR"
// (CSCH_BNRREV), and the pick list of the last 24 months (HLP_CSCHPER).
//
// Layer: reference (subsystem 5), over the toolkit (ui/) and the take-over
// engine (takeover.h). Each dialog checks its period before any download,
// loads the year, checks the period against what the bank published, asks
// "Preluati ? [D/N] : ", runs the take-over and shows its log; a refusal
// returns to the form. csch must be open and selected by the caller (its
// browse filter is set aside for the run and restored).
//
// Contents: cschBnrOpe, cschBnrRev, hlpCschPer, lastMonths.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::reference {

bool cschBnrOpe(Runtime& rt);
bool cschBnrRev(Runtime& rt);
// The 24 months "aaaa.ll" before the month of `day`, newest first.
std::vector<std::string> lastMonths(Date day);
// HLP_CSCHPER: true when a month was handed back to the calling field.
bool hlpCschPer(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
                bool enter);

}  // namespace qv::reference
