// Explained ends of a run (see startup_failure.h).
#include "core/startup_failure.h"

#include "core/errorlog.h"
#include "core/shutdown.h"
#include "core/status_text.h"

namespace qv {

std::vector<std::string> fileFailureLines(const std::string& what, const std::string& file,
                                          const Status& s) {
  std::vector<std::string> out = {" Fisier : " + file + " (" + what + ")"};
  switch (s.code()) {
    case StatusCode::Locked:
      out.push_back(" Cauza  : fisierul este blocat de alta statie de lucru.");
      out.push_back(" Remediu: relansati programul dupa ce statia aceea termina");
      out.push_back("          operatia (sau iese din program).");
      break;
    case StatusCode::Corrupt:
      out.push_back(" Cauza  : fisierul este deteriorat (" + damageText(s.detail()) + ").");
      out.push_back(" Remediu: refaceti fisierul cu programul de intretinere");
      out.push_back("          sau restaurati ultima copie de siguranta.");
      break;
    case StatusCode::AccessDenied:
      out.push_back(" Cauza  : fisierul nu poate fi scris (acces numai la citire).");
      out.push_back(" Remediu: cereti administratorului drept de scriere asupra");
      out.push_back("          directorului de date si a fisierelor lui.");
      break;
    case StatusCode::NotFound:
    case StatusCode::NoDirectory:
      out.push_back(" Cauza  : fisierul nu exista.");
      out.push_back(" Remediu: verificati directorul de date si catalogul de fisiere.");
      break;
    case StatusCode::DiskFull:
      out.push_back(" Cauza  : discul este plin.");
      out.push_back(" Remediu: eliberati spatiu pe disc si relansati programul.");
      break;
    default:
      out.push_back(" Cauza  : " + statusText(s));
      out.push_back(" Remediu: verificati discul si drepturile asupra directorului de date.");
      break;
  }
  return out;
}

void endWithExplanation(Runtime& rt, int level, const std::string& message,
                        const std::vector<std::string>& lines) {
  std::vector<std::string> all = {message};
  all.insert(all.end(), lines.begin(), lines.end());
  (void)logError(rt, nullptr, all);
  std::vector<std::string> window = {"EROARE", ""};
  for (const std::string& l : all) window.push_back(" " + l + " ");
  window.push_back("");
  h_End(rt, level, &message, &window);
}

}  // namespace qv
