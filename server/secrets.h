#pragma once
// Every secret the service makes or checks goes through here (libsodium).
#include <string>
#include <string_view>

namespace vtn::server::secrets {

// Must succeed once before any other call.
bool initialise();

// 32 random bytes as 64 lowercase hex digits: sign-in tokens, thumbnail names, account ids.
std::string randomHex(std::size_t bytes = 32);
// The stored form of a token or code: a 32-byte BLAKE2b digest in hex. Tokens are only ever
// kept in this form, so a copy of the database signs nobody in.
std::string digest(std::string_view text);
// Constant-time equality of two digests (or any two texts of equal length).
bool sameDigest(const std::string& a, const std::string& b);

// A 7-character code for mails: capitals and digits without the look-alikes (0/O, 1/I).
std::string randomCode();

// argon2id in libsodium's self-describing text form. The number of hashes running at once
// is bounded, since each takes 64 MiB.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& storedHash, const std::string& password);
bool needsRehash(const std::string& storedHash);

}  // namespace vtn::server::secrets
