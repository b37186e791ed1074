// The few cryptographic services of the system: a keyed hash for the
// developer password and Ed25519 signatures of update packages.
//
// Layer: platform/crypto. OpenSSL's libcrypto on Linux; Windows'
// Cryptography API: Next Generation (bcrypt) in the Windows build, which has
// no Ed25519: there every signature is refused (an update package is then
// never taken as trusted) and no key is made.
//
// Guarantees:
//   1. hmacSha256 gives the 32 bytes of HMAC-SHA-256; sameBytes compares in
//      a time that does not depend on where the texts differ; wipe
//      overwrites a secret so that the compiler cannot leave the write out.
//   2. ed25519Verify is true only when the signature verifies against one
//      of the Ed25519 public keys of the PEM text; keys of another kind, a
//      text without a key, a signature of another length: false.
//   3. Nothing throws; the library's error queue is left empty.
//
// Contents: hmacSha256, sameBytes, wipe, kEd25519SignatureBytes,
// ed25519Verify, ed25519Sign, ed25519NewKeyPair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::crypto {

std::string hmacSha256(std::string_view key, std::string_view data);
bool sameBytes(std::string_view a, std::string_view b);
void wipe(std::string& secret);

inline constexpr std::size_t kEd25519SignatureBytes = 64;

bool ed25519Verify(std::string_view bytes, std::string_view signature,
                   std::string_view trustedKeysPem);
// Signs bytes with a private key; false when the key is not an Ed25519 one.
bool ed25519Sign(std::string_view bytes, std::string_view privateKeyPem, std::string* signature);
// A new key pair as PEM texts.
bool ed25519NewKeyPair(std::string* privateKeyPem, std::string* publicKeyPem);

}  // namespace qv::crypto
