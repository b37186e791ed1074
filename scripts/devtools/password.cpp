// The developer password (see password.h).
#include "scripts/devtools/password.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "core/paths.h"
#include "platform/crypto/crypto.h"
#include "platform/os/textfile.h"

namespace qv::scripts {

namespace {

// Makes and checks the monthly passwords, and reads the secret they depend on. devPasswordFor and
// devPasswordValid both test the head's shape and compute the token through devPasswordToken, so
// what one hands out the other accepts for the same secret, year and month.
constexpr std::size_t kLength = 8, kHeadLength = 4, kTokenLength = 4;
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32: no 0/O, 1/I

bool headShape(std::string_view h) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return h.size() == kHeadLength && h[0] == 'D' && digit(h[1]) && digit(h[2]) &&
         ((h[3] >= 'a' && h[3] <= 'z') || h[3] == '*');
}

}  // namespace

bool devPasswordHeadValid(std::string_view head) {
  return headShape(head);
}

std::string devPasswordToken(std::string_view secret, std::string_view head, int year, int month) {
  char day[16];
  // Zero padding fixes the message's form: 2027 and 1 give "20270101".
  std::snprintf(day, sizeof day, "%04d%02d01", year, month);
  std::string message = std::string(head) + day;
  std::string mac = crypto::hmacSha256(secret, message);
  if (mac.size() < kTokenLength) return {};
  std::string token;
  // Each of the first four bytes picks one character: 37 % 32 is 5, an "F". The unsigned cast
  // keeps the index from going negative.
  for (std::size_t i = 0; i < kTokenLength; ++i)
    token += kAlphabet[static_cast<unsigned char>(mac[i]) % 32];
  return token;
}

bool devPasswordValid(std::string_view entry, std::string_view secret, int year, int month) {
  if (secret.empty() || entry.size() != kLength) return false;
  std::string_view head = entry.substr(0, kHeadLength);
  if (!headShape(head)) return false;
  std::string want = devPasswordToken(secret, head, year, month);
  // The size test refuses the empty token that devPasswordToken returns for a short MAC.
  return want.size() == kTokenLength && crypto::sameBytes(want, entry.substr(kHeadLength));
}

std::string devPasswordFor(std::string_view head, std::string_view secret, int year, int month) {
  if (!headShape(head) || secret.empty()) return {};
  return std::string(head) + devPasswordToken(secret, head, year, month);
}

std::optional<std::string> installationDevSecret(Env& env) {
  std::string file = envValue(kDevKeySetting);
  if (file.empty()) return std::nullopt;
  return readDevSecretFile(env, file);
}

std::optional<std::string> readDevSecretFile(Env& env, const std::string& file) {
  std::string text;
  if (!readWholeFile(env, file, &text).ok()) return std::nullopt;
  // Without a newline find gives npos, and the whole text is the line.
  std::string line = text.substr(0, text.find('\n'));
  crypto::wipe(text);
  // Only the end is trimmed; leading blanks remain part of the secret.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
    line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace qv::scripts
