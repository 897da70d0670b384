#include "secrets.h"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace vtn::server::secrets {

namespace {

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

std::counting_semaphore<256>& hashSlots() {
    static std::counting_semaphore<256> slots(
        std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency(), 2, 256));
    return slots;
}

struct SlotGuard {
    SlotGuard() { hashSlots().acquire(); }
    ~SlotGuard() { hashSlots().release(); }
};

std::string toHex(const unsigned char* data, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, n);
    out.pop_back();
    return out;
}

}  // namespace

bool initialise() {
    return sodium_init() >= 0;
}

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    const std::string hex = toHex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

std::string digest(std::string_view text) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return toHex(out, sizeof out);
}

bool sameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomCode() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code(7, ' ');
    for (char& c : code) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return code;
}

std::string hashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    SlotGuard slot;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& storedHash, const std::string& password) {
    SlotGuard slot;
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(const std::string& storedHash) {
    return crypto_pwhash_str_needs_rehash(storedHash.c_str(), kOpsLimit, kMemLimit) != 0;
}

}  // namespace vtn::server::secrets
