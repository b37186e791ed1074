// The small period dialogs the document subsystems call: the year-and-month
// prompt (GETANLUNA), the date prompt (GETDATA) and the pick list of the
// accounting periods (HLP_L_, also F1 of the month field of GETPERIOADA).
//
// Layer: programs, over the toolkit's forms and browse.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

// GETANLUNA: true when accepted; year "aaaa", month "ll", date = the first
// day of that month (in: nil/empty = the working month).
bool getAnLuna(Runtime& rt, ui::Toolkit& tk, const std::string& title, std::string& year,
               std::string& month, Date& date);
// GETDATA: text holds "XXXXXXXX" where the date field stands; an empty date
// is accepted only when the initial date was empty.
bool getData(ui::Toolkit& tk, const std::string& title, const std::string& text, Date& date);
// HLP_L_ without the hand-back: the first day of the chosen period, nullopt
// on Esc or when the periods table cannot be opened.
std::optional<Date> choosePeriod(Runtime& rt, ui::Toolkit& tk, const std::string& month);
// HLP_L_: the pick list; the choice is typed into the field (Ctrl-Y, the
// period "aaaa.ll", then the key 5). True when one was chosen.
bool hlpL_(Runtime& rt, ui::Toolkit& tk, const std::string& month);
// The company's VAT-on-receipt flag of the month holding `d`, read from the
// periods table: a one-month period ("L") gives its first flag, a quarter
// ("T") the flag of the month's place in it. ' ' when the flag is blank or
// the period not found, nullopt when the periods table cannot be read.
std::optional<char> companyVatOnReceipt(Runtime& rt, Date d);
// The date up to which the VAT journals were extracted (tsta JURDATA) when
// the accounting period holding `month` also holds tsta DATA; else empty.
Date vatJournalsExtracted(Runtime& rt, Date month);

}  // namespace qv::operations
