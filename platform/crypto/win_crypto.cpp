// HMAC-SHA-256 through the Cryptography API: Next Generation; no Ed25519
// (see crypto.h).
#include <windows.h>

#include <bcrypt.h>

#include "platform/crypto/crypto.h"

namespace qv::crypto {

// Computes HMAC-SHA-256 in one pass through an algorithm provider opened with the HMAC flag, and
// refuses the Ed25519 operations. The && chain stops at the first failing step, the handles still
// null are skipped in the cleanup, and a failure gives an empty string instead of 32 bytes.
std::string hmacSha256(std::string_view key, std::string_view data) {
  std::string mac(32, '\0');
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                         BCRYPT_ALG_HANDLE_HMAC_FLAG)) &&
            BCRYPT_SUCCESS(::BCryptCreateHash(
                alg, &hash, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(key.data())),
                static_cast<ULONG>(key.size()), 0)) &&
            BCRYPT_SUCCESS(
                ::BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                                 static_cast<ULONG>(data.size()), 0)) &&
            BCRYPT_SUCCESS(::BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(mac.data()),
                                              static_cast<ULONG>(mac.size()), 0));
  // The hash goes before the provider it was created from.
  if (hash) ::BCryptDestroyHash(hash);
  if (alg) ::BCryptCloseAlgorithmProvider(alg, 0);
  if (!ok) mac.clear();
  return mac;
}

// The system has no Ed25519: nothing verifies, nothing is signed.
bool ed25519Verify(std::string_view, std::string_view, std::string_view) {
  return false;
}

// Empties the output as a failed signing does with OpenSSL, so no old signature remains in it.
bool ed25519Sign(std::string_view, std::string_view, std::string* signature) {
  signature->clear();
  return false;
}

// Leaves both texts as they were; only the result tells that no pair was made.
bool ed25519NewKeyPair(std::string*, std::string*) {
  return false;
}

}  // namespace qv::crypto
