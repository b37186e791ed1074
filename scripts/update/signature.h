// Detached Ed25519 signatures of update packages.
//
// Layer: scripts/update, over platform/crypto (OpenSSL's libcrypto; the
// Windows build has no Ed25519 and refuses every signature); pure (keys and
// bytes come in as texts, callers read the files).
//
// A signature file holds the 64 bytes of the Ed25519 signature over the
// package's exact bytes, nothing else. Keys are PEM texts: the trusted-keys
// file holds one or more public keys ("-----BEGIN PUBLIC KEY-----"), the
// packager's key a private key ("-----BEGIN PRIVATE KEY-----").
//
// Guarantees:
//   1. verifySignature is true only when the signature verifies against one
//      of the Ed25519 keys of the text; keys of another kind, a text without
//      a key, a signature of another length: false.
//   2. Nothing throws; the library's error queue is left empty.
#pragma once

#include <string>
#include <string_view>

namespace qv::scripts::update {

inline constexpr std::string_view kSignatureError = "Pachetul de update nu este semnat corect !";
inline constexpr std::size_t kSignatureBytes = 64;

bool verifySignature(std::string_view bytes, std::string_view signature,
                     std::string_view trustedKeysPem);

// Signs bytes with a private key; false when the key is not an Ed25519 one.
bool signBytes(std::string_view bytes, std::string_view privateKeyPem, std::string* signature);

// A new key pair as PEM texts (the packager's keygen; tests make their own).
bool newKeyPair(std::string* privateKeyPem, std::string* publicKeyPem);

}  // namespace qv::scripts::update
