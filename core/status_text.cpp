// Romanian texts of platform failures (see status_text.h).
#include "core/status_text.h"

#include <utility>
#include <vector>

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

std::string damageText(const std::string& engineDetail) {
  // Longer phrases first where one holds another.
  static const std::vector<std::pair<std::string, std::string>> kWords = {
      {"index damaged (journal of an interrupted change)",
       "index deteriorat (jurnalul unei modificari intrerupte)"},
      {"index damaged", "index deteriorat"},
      {"index header: ", "antetul indexului: "},
      {"not an NTX index", "nu este un index NTX"},
      {"key size out of range", "lungimea cheii in afara limitelor"},
      {"item size does not match the key size", "lungimea intrarii nu se potriveste cu cheia"},
      {"keys per page out of range", "numarul de chei pe pagina in afara limitelor"},
      {"root page outside the file", "pagina radacina in afara fisierului"},
      {"empty key expression", "expresia cheii lipseste"},
      {"child page outside the file", "pagina descendenta in afara fisierului"},
      {"outside the file", "in afara fisierului"},
      {"key count of page", "numarul de chei al paginii"},
      {"item offset in page", "pozitia unei intrari in pagina"},
      {"page mixes leaf and branch items", "pagina amesteca intrari de frunza si de ramura"},
      {"free page list points at page", "lista paginilor libere indica pagina"},
      {"free page list holds page", "lista paginilor libere contine pagina"},
      {" in use", " folosita"},
      {"tree too deep or cyclic", "arbore prea adanc sau ciclic"},
      {"empty subtree", "subarbore gol"},
      {"page reached twice", "pagina atinsa de doua ori"},
      {"empty page", "pagina goala"},
      {"leaves at different depths", "frunze la adancimi diferite"},
      {"keys out of order", "chei in afara ordinii"},
      {"table header truncated", "antetul tabelei este trunchiat"},
      {"not a dBase III table (version byte)", "nu este o tabela dBase III (octetul de versiune)"},
      {"header length out of range", "lungimea antetului in afara limitelor"},
      {"header length disagrees with the field descriptors",
       "lungimea antetului nu corespunde descrierii campurilor"},
      {"record length disagrees with the fields", "lungimea articolului nu corespunde campurilor"},
      {"field descriptors overrun the header", "descrierea campurilor depaseste antetul"},
      {"field descriptors not terminated", "descrierea campurilor nu este incheiata"},
      {"field descriptor ", "descrierea campului "},
      {"too many fields", "prea multe campuri"},
      {"table without fields", "tabela fara campuri"},
      {"unsupported type", "tip necunoscut"},
      {"width does not fit its type", "latimea nu corespunde tipului"},
      {"does not start with a deletion flag", "nu incepe cu marcajul de stergere"},
      {"table truncated below its record count",
       "tabela este mai scurta decat numarul ei de articole"},
      {"table truncated: header says ", "tabela trunchiata: antetul spune "},
      {" records", " articole"},
      {"memo file header missing", "antetul fisierului memo lipseste"},
      {"memo text not terminated", "textul memo nu este incheiat"},
      {"is damaged", "este deteriorat"},
      {"truncated", "trunchiat"},
      {"record ", "articolul "},
      {"field ", "campul "},
      {"page ", "pagina "},
  };
  std::string out = engineDetail;
  for (const auto& [en, ro] : kWords)
    for (std::size_t at = out.find(en); at != std::string::npos; at = out.find(en, at + ro.size()))
      out.replace(at, en.size(), ro);
  return out;
}

std::string diskFullOr(const Status& s, const std::string& otherwise, const std::string& document) {
  if (!s.is(StatusCode::DiskFull)) return otherwise;
  std::string text = writeRefusedText(s);
  if (!document.empty()) text += " (" + document + ")";
  return text;
}

std::string appendRefusedText(const Status& s, const std::string& alias,
                              const std::string& document) {
  return diskFullOr(s, "Eroare la adaugare in " + alias + " !", document);
}

std::string writeRefusedText(const Status& s) {
  // The detail names the file, then (after ": ") what the layer below said.
  std::string file = s.detail().substr(0, s.detail().find(": "));
  if (s.is(StatusCode::DiskFull)) return "Disc plin: " + file + " nu a putut fi scris";
  return statusText(Status(s.code(), file, s.sysErrno()));
}

}  // namespace qv
