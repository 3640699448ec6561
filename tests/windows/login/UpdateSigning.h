// Signing releases in the update tests as the publisher does: Ed25519 over the information
// file's bytes with the development key (whose public half the client is built with) or with
// a key of the test's own, written as the Base64 text of the signature.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QByteArray>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace updatetest {

using PrivateKey = std::shared_ptr<EVP_PKEY>;

// The development signing key, devservice/development-update-key.pem.
inline PrivateKey DevelopmentKey() {
  std::FILE* file = std::fopen(VANDREL_DEVELOPMENT_UPDATE_KEY, "rb");
  if (file == nullptr) throw std::runtime_error("the development update key cannot be read");
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (key == nullptr) throw std::runtime_error("the development update key is malformed");
  return PrivateKey(key, &EVP_PKEY_free);
}

// A fresh key that the client does not know.
inline PrivateKey OtherKey() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key == nullptr) throw std::runtime_error("no Ed25519 key could be made");
  return PrivateKey(key, &EVP_PKEY_free);
}

// The public half as 64 hex digits.
inline std::string PublicKeyHex(const PrivateKey& key) {
  unsigned char raw[32];
  std::size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1 || length != sizeof raw)
    throw std::runtime_error("no public key");
  return QByteArray(reinterpret_cast<const char*>(raw), 32).toHex().toStdString();
}

// The signature file for `bytes`: the Base64 text of the Ed25519 signature and a line end.
inline std::string SignatureFile(const std::string& bytes, const PrivateKey& key = DevelopmentKey()) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size()) != 1)
    throw std::runtime_error("signing failed");
  return QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length)).toBase64().toStdString() +
         "\n";
}

}  // namespace updatetest
