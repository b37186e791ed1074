// qvdevpass [-k FILE] HEAD [AAAA-LL]
//
// Prints the developer password of a month for the password head HEAD
// ("D", two digits, a lower-case letter or "*"), made with the secret of
// the installation: the file given with -k, else the file named by the
// setting H_DEVKEYFILE. The month is the current one unless given.
//
// Only the password is written (standard output); the secret is never
// written anywhere, and is wiped from memory after use.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/crypto/crypto.h"
#include "scripts/devtools/password.h"

namespace {

constexpr const char* kBadHead = "Antet eronat: D, doua cifre, o litera mica sau * !\n";

int usage() {
  std::fputs(
      "Utilizare: qvdevpass [-k fisier_cheie] ANTET [AAAA-LL]\n"
      "  ANTET   primele patru caractere ale parolei: D, doua cifre, o litera mica sau *\n"
      "  AAAA-LL luna (implicit luna curenta)\n"
      "  -k      fisierul cu cheia instalatiei (implicit cel din H_DEVKEYFILE)\n",
      stderr);
  return 2;
}

bool parseMonth(const std::string& s, int* year, int* month) {
  if (s.size() != 7 || s[4] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (s[i] < '0' || s[i] > '9') return false;
  *year = std::atoi(s.substr(0, 4).c_str());
  *month = std::atoi(s.substr(5, 2).c_str());
  return *year >= 1900 && *month >= 1 && *month <= 12;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keyFile, head, monthText;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-k" && i + 1 < argc) {
      keyFile = argv[++i];
    } else if (a == "-h" || a == "--help") {
      return usage();
    } else if (head.empty()) {
      head = a;
    } else if (monthText.empty()) {
      monthText = a;
    } else {
      return usage();
    }
  }
  if (head.empty()) return usage();
  if (!qv::scripts::devPasswordHeadValid(head)) {
    std::fputs(kBadHead, stderr);
    return 2;
  }

  int year = 0, month = 0;
  if (monthText.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
  } else if (!parseMonth(monthText, &year, &month)) {
    std::fputs("Luna eronata (AAAA-LL) !\n", stderr);
    return 2;
  }

  qv::Env& env = qv::Env::posix();
  if (keyFile.empty()) {
    std::optional<std::string> setting = env.variable(qv::scripts::kDevKeySetting);
    if (!setting || setting->empty()) {
      std::fputs("Cheia instalatiei nu este configurata (H_DEVKEYFILE sau -k) !\n", stderr);
      return 1;
    }
    keyFile = *setting;
  }
  qv::FileInfo st;
  if (env.stat(keyFile, &st).ok() && (st.mode & 077) != 0)
    std::fputs("Atentie: fisierul cheii poate fi citit si de alti utilizatori !\n", stderr);
  std::optional<std::string> secret = qv::scripts::readDevSecretFile(env, keyFile);
  if (!secret) {
    std::fputs("Cheia instalatiei nu poate fi citita !\n", stderr);
    return 1;
  }
  std::string password = qv::scripts::devPasswordFor(head, *secret, year, month);
  qv::crypto::wipe(*secret);
  if (password.empty()) {
    std::fputs(kBadHead, stderr);
    return 2;
  }
  std::printf("%s\n", password.c_str());
  return 0;
}
