// The developer password: the gate of the developer tools.
//
// Layer: scripts, over OpenSSL's HMAC. A password has eight characters:
// "D", two digits, a lower-case letter or "*", then a four-character token.
// The token is HMAC-SHA256 keyed by a secret configured for the
// installation, over the first four characters and the first day of the
// current month (aaaallzz), mapped to four letters and digits. Whoever has
// the program but not the secret cannot make a password; whoever keeps the
// secret gives out passwords valid for one month.
//
// Guarantees:
//  1. The token is compared in constant time (CRYPTO_memcmp).
//  2. Without a configured secret no password is accepted.
//  3. The secret is read from the file named by the setting H_DEVKEYFILE
//     (a file the installation keeps outside the data directories), never
//     from the data, and never logged; neither is the typed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/env.h"

namespace qv::scripts {

// The four token characters for a password's first four characters.
std::string devPasswordToken(std::string_view secret, std::string_view head, int year, int month);

// True when `head` is "D", two digits, a lower-case letter or "*".
bool devPasswordHeadValid(std::string_view head);

// True when `entry` has the shape and its token matches.
bool devPasswordValid(std::string_view entry, std::string_view secret, int year, int month);

// A whole password for a head ("D07a"): what the keeper of the secret hands
// out. Empty when the head has not the shape.
std::string devPasswordFor(std::string_view head, std::string_view secret, int year, int month);

// The installation's secret: the right-trimmed first line of the file named
// by the environment setting H_DEVKEYFILE; nullopt when not configured or
// unreadable.
std::optional<std::string> installationDevSecret(Env& env);
// The secret in `file`: its right-trimmed first line; nullopt when the file
// cannot be read or the line is empty.
std::optional<std::string> readDevSecretFile(Env& env, const std::string& file);

inline constexpr const char* kDevKeySetting = "H_DEVKEYFILE";

}  // namespace qv::scripts
