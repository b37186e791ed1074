// The display text of a VAT-status answer.
//
// Layer: parties. See anaf_text.h.
#include "parties/vatstatus/anaf_text.h"

#include "parties/vatstatus/anaf_answer.h"

namespace qv::parties::vatstatus {
namespace {

constexpr char kCrLf[] = "\r\n";

// An empty text passes, since decoding gives "" for a missing one; a missing logical has no such
// substitute and makes the answer incomplete.
bool complete(const Value& answer) {
  if (!answer.isHash() || !answerKey(answer, "cui").isNum()) return false;
  for (const char* k : kAnswerTexts)
    if (!answerKey(answer, k).isText()) return false;
  for (const char* k : kAnswerLogicals)
    if (!answerKey(answer, k).isLogical()) return false;
  return true;
}

// The label and up to two lines of 68 characters.
std::string wrapped(const char* label, const std::string& text) {
  // Lengths are in bytes and whatever lies past 136 is dropped: of 200 bytes, 68 go on each line
  // and 64 are lost.
  std::string out = label + text.substr(0, 68) + kCrLf;
  // The size test is needed, because substr throws when its start lies beyond the end of the text.
  if (text.size() > 68) out += std::string(9, ' ') + text.substr(68, 68) + kCrLf;
  return out;
}

}  // namespace

std::string anafText(const Value& answer, std::string* message) {
  // Cleared first, so a caller who reuses the string does not take an earlier error for this one.
  message->clear();
  if (!complete(answer)) {
    *message = "Raspuns ANAFWS structura incorecta";
    return "";
  }
  auto text = [&](const char* k) { return answerKey(answer, k).str(); };
  auto yes = [&](const char* k) {
    return std::string(answerKey(answer, k).logical() ? "DA" : "NU");
  };
  auto line = [&](const char* label, const std::string& v) { return label + v + kCrLf; };
  double cui = answerKey(answer, "cui").num();
  std::string out = line("Date ANAF", "");
  // The sign is dropped, and the cast to an integer keeps std::to_string from adding six decimals:
  // 18547290, not 18547290.000000.
  out += line("CIF     :", std::to_string(static_cast<long long>(cui < 0 ? -cui : cui)));
  out += line("Data    :", text("data"));
  // Only the name and the address are wrapped and cut; the other texts go out whole on one line.
  out += wrapped("Denumire:", text("denumire"));
  out += wrapped("Adresa  :", text("adresa"));
  out += kCrLf;
  out += line("PLATITOR TVA    :", yes("scpTVA"));
  out += line("Data inceput    :", text("data_inceput_ScpTVA"));
  out += line("Data sfarsit    :", text("data_sfarsit_ScpTVA"));
  out += line("Data anularii   :", text("data_anul_imp_ScpTVA"));
  out += line("Mesaj           :", text("mesaj_ScpTVA"));
  out += kCrLf;
  out += line("APLICA TVAI     :", yes("statusTvaIncasare"));
  out += line("Data inceput    :", text("dataInceputTvaInc"));
  out += line("Data sfarsit    :", text("dataSfarsitTvaInc"));
  out += line("Data actualizare:", text("dataActualizareTvaInc"));
  out += line("Data publicare  :", text("dataPublicareTvaInc"));
  out += line("Tip Act         :", text("tipActTvaInc"));
  out += kCrLf;
  out += line("INACTIV         :", yes("statusInactivi"));
  out += line("Data inactivare :", text("dataInactivare"));
  out += line("Data reactivare :", text("dataReactivare"));
  out += line("Data publicare  :", text("dataPublicare"));
  out += line("Data radiere    :", text("dataRadiere"));
  out += kCrLf;
  return out;
}

}  // namespace qv::parties::vatstatus
