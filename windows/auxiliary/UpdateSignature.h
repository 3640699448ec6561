// The signature of the update server's information file: Ed25519 (RFC 8032) over the file's
// exact bytes, published beside it as the Base64 text of the 64-byte signature (the format is
// described at the top of UpdateInfo.h).
#pragma once

#include <string_view>

// Initialises libcrypto without reading any configuration file: neither the openssl.cnf of
// its compiled-in folder (on Windows a folder a user may be able to create) nor one named by
// OPENSSL_CONF. Start-up calls it before anything else uses libcrypto; the signature check
// calls it too. Repeated calls do nothing.
void InitialiseCryptoWithoutConfiguration();

// True when `signatureFile` is a well-formed signature of `signedBytes` that verifies with
// `publicKeyHex` (the raw 32-byte Ed25519 key as 64 hex digits). False for everything else:
// a missing or malformed signature, a malformed key, a signature by another key or of other
// bytes.
bool VerifyUpdateSignature(std::string_view signedBytes, std::string_view signatureFile, std::string_view publicKeyHex);

// The same with the public key this client was built with (kUpdatePublicKey).
bool VerifyUpdateSignature(std::string_view signedBytes, std::string_view signatureFile);
