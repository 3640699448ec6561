/*
 * Checks an Ed25519 signature of the update information file with OpenSSL. The hex public key and
 * the Base64 signature file are each parsed into raw bytes of a fixed length, and the message is
 * verified only when both parse. Any parse or library failure yields false, so callers see a
 * single yes or no. libcrypto is initialised without its configuration before every check.
 */
#include "windows/auxiliary/UpdateSignature.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <memory>
#include <optional>

#include "Korvane/Deployment.h"

namespace {

constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

QByteArray Bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The raw key; nullopt unless the text is exactly 64 hex digits.
std::optional<QByteArray> ReadPublicKey(std::string_view hex) {
  const QByteArray text = Bytes(hex);
  // Length and every digit are checked first, because QByteArray::fromHex skips invalid characters
  // instead of failing.
  if (text.size() != 2 * kPublicKeyBytes) return std::nullopt;
  for (const char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return QByteArray::fromHex(text);
}

// The 64 signature bytes; nullopt unless the file is their Base64 text, blanks around it aside.
std::optional<QByteArray> ReadSignature(std::string_view file) {
  // Decoding aborts on any invalid character; trimmed() removes only leading and trailing
  // whitespace, such as a final newline. A result of any length other than 64 bytes is refused.
  const auto decoded = QByteArray::fromBase64Encoding(Bytes(file).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureBytes) return std::nullopt;
  return decoded.decoded;
}

bool Ed25519Verifies(const QByteArray& key, const QByteArray& signature, std::string_view message) {
  // Both OpenSSL objects are owned by unique_ptr with their free functions, so every early return
  // releases them.
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                  static_cast<std::size_t>(key.size())),
      &EVP_PKEY_free);
  if (!publicKey) return false;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context) return false;
  // Ed25519 hashes the message itself: no digest is named.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) return false;
  // Only a return of 1 means a valid signature; 0 for a bad signature and negative values for
  // errors both become false.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<std::size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

void InitialiseCryptoWithoutConfiguration() {
  // The first initialisation decides: later implicit ones find libcrypto initialised.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
}

bool VerifyUpdateSignature(std::string_view signedBytes, std::string_view signatureFile,
                           std::string_view publicKeyHex) {
  InitialiseCryptoWithoutConfiguration();
  const std::optional<QByteArray> key = ReadPublicKey(publicKeyHex);
  const std::optional<QByteArray> signature = ReadSignature(signatureFile);
  // Both parses always run; the && order keeps the verification from running unless both
  // succeeded.
  return key && signature && Ed25519Verifies(*key, *signature, signedBytes);
}

bool VerifyUpdateSignature(std::string_view signedBytes, std::string_view signatureFile) {
  return VerifyUpdateSignature(signedBytes, signatureFile, Korvane::kUpdatePublicKey);
}
