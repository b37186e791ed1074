// The texts exchanged with the tax authority's VAT-status service: the
// request (a JSON array of {cui, data}), the repair of doubly-encoded
// letters, and the answer decoded into the flat answer the formulas read.
//
// Layer: parties (subsystem 6). Pure functions of their arguments: no file,
// no network, no run.
//
// The flat answer (`ANAFWS_ANSWER`) is a hash with these keys, spelt so:
//   "cui" number; "denumire" "adresa" "data" texts; "scpTVA" logical and
//   "data_inceput_ScpTVA" "data_sfarsit_ScpTVA" "data_anul_imp_ScpTVA"
//   "mesaj_ScpTVA" texts; "statusTvaIncasare" logical and
//   "dataInceputTvaInc" "dataSfarsitTvaInc" "dataActualizareTvaInc"
//   "dataPublicareTvaInc" "tipActTvaInc" texts; "statusInactivi" logical
//   and "dataInactivare" "dataReactivare" "dataPublicare" "dataRadiere"
//   texts.
// Guarantees:
//   1. Keys of the service's text are matched without regard to case.
//   2. Two shapes are read: the flat one above (an older service, another
//      program), and the service's own (`date_generale`,
//      `inregistrare_scop_Tva` with its first `perioade_TVA` period,
//      `inregistrare_RTVAI`, `stare_inactiv`), mapped onto the flat keys.
//   3. A text key that is missing (or null) is ""; a logical or the "cui"
//      that is missing is left out, so the answer reads as incomplete.
//   4. Texts arrive in UTF-8 and leave in code page 852 (the one table of
//      platform/term/cp852.h; comma-below letters as the cedilla ones).
//
// Contents: AnafQuery, requestText, repairDoubleEncoded, DecodedAnswer,
//           decodeAnswer, answerKey, kAnswerTexts kAnswerLogicals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/date.h"
#include "platform/value/value.h"

namespace qv::parties::vatstatus {

struct AnafQuery {
  long long cui = 0;
  Date date;
};

// "[", each element on a line of its own after CR LF (",", from the
// second), CR LF and "]": {"cui":<number>,"data":"aaaa-ll-zz"}.
std::string requestText(const std::vector<AnafQuery>& queries);
// "aaaa-ll-zz".
std::string isoDate(Date d);

// The 26 letters with diacritics that arrive as UTF-8 read through code page
// 1252 and encoded again in UTF-8, replaced by the plain letter.
std::string repairDoubleEncoded(std::string_view text);

enum class AnswerShape { Ok, BadStructure, BadElement };
struct DecodedAnswer {
  AnswerShape shape = AnswerShape::BadStructure;
  std::vector<Value> found;  // flat answers (hashes), in the service's order
};
// The repaired text of an answer: an object whose "message" begins with
// "SUCCES" (upper case) and whose "found" is an array of objects.
DecodedAnswer decodeAnswer(std::string_view text);

// The value of a flat answer's key (NIL when absent or not a hash).
Value answerKey(const Value& answer, std::string_view key);

inline constexpr const char* kAnswerTexts[] = {"denumire",
                                               "adresa",
                                               "data",
                                               "data_inceput_ScpTVA",
                                               "data_sfarsit_ScpTVA",
                                               "data_anul_imp_ScpTVA",
                                               "mesaj_ScpTVA",
                                               "dataInceputTvaInc",
                                               "dataSfarsitTvaInc",
                                               "dataActualizareTvaInc",
                                               "dataPublicareTvaInc",
                                               "tipActTvaInc",
                                               "dataInactivare",
                                               "dataReactivare",
                                               "dataPublicare",
                                               "dataRadiere"};
inline constexpr const char* kAnswerLogicals[] = {"scpTVA", "statusTvaIncasare", "statusInactivi"};

}  // namespace qv::parties::vatstatus
