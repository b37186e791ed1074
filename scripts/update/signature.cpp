// Ed25519 signatures of update packages through platform/crypto.
#include "scripts/update/signature.h"

#include "platform/crypto/crypto.h"

namespace qv::scripts::update {

static_assert(kSignatureBytes == crypto::kEd25519SignatureBytes);

bool verifySignature(std::string_view bytes, std::string_view signature,
                     std::string_view trustedKeysPem) {
  return crypto::ed25519Verify(bytes, signature, trustedKeysPem);
}

bool signBytes(std::string_view bytes, std::string_view privateKeyPem, std::string* signature) {
  return crypto::ed25519Sign(bytes, privateKeyPem, signature);
}

bool newKeyPair(std::string* privateKeyPem, std::string* publicKeyPem) {
  return crypto::ed25519NewKeyPair(privateKeyPem, publicKeyPem);
}

}  // namespace qv::scripts::update
