// Romanian texts of platform failures (see status_text.h).
#include "core/status_text.h"

namespace qv {

std::string statusText(const Status& s) {
  const std::string& f = s.detail();
  std::string on = f.empty() ? std::string() : " " + f;
  switch (s.code()) {
    case StatusCode::Ok:
      return "";
    case StatusCode::NotFound:
      return "Fisierul" + on + " NU exista !";
    case StatusCode::NoDirectory:
      return "Subdirectorul fisierului" + on + " NU exista !";
    case StatusCode::TooManyFiles:
      return "Prea multe fisiere deschise (" + f + ") !";
    case StatusCode::AccessDenied:
      return "Acces nepermis la fisierul" + on + " (drept de scriere sau citire lipsa) !";
    case StatusCode::Locked:
      return "Fisierul" + on + " este blocat de alta statie de lucru !";
    case StatusCode::Corrupt:
      return "Fisierul" + on + " este deteriorat !";
    case StatusCode::DiskFull:
      return "Disc plin la scrierea fisierului" + on + " ! Eliberati spatiu pe disc.";
    case StatusCode::Invalid:
      return "Cerere eronata (" + f + ") !";
    case StatusCode::Overflow:
      return "Valoare prea mare pentru camp (" + f + ") !";
    case StatusCode::Exists:
      return "Fisierul" + on + " exista deja !";
    case StatusCode::IoError:
      break;
  }
  return "Eroare de citire/scriere la fisierul" + on + " !";
}

}  // namespace qv
