// The password hashes (see password.h), computed by libcrypto. The library is
// loaded at the first logon or password change (rtl/shared_library.h), so a
// process that never logs on never loads it.
#include "password.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <stdexcept>

#include "rtl/shared_library.h"

namespace engine::internal {

namespace {

constexpr int kIterations = 20000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

#define OST_CRYPTO_FUNCTIONS(X)     \
  X(pbkdf2_hmac, PKCS5_PBKDF2_HMAC) \
  X(sha256, EVP_sha256)             \
  X(rand_bytes, RAND_bytes)         \
  X(cleanse, OPENSSL_cleanse)       \
  X(memcmp, CRYPTO_memcmp)
OST_SHARED_FUNCTIONS(CryptoFunctions, Crypto, OST_CRYPTO_SONAME, "password hashes",
                     OST_CRYPTO_FUNCTIONS)

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string PasswordHash(std::string_view password, std::string_view salt) {
  const CryptoFunctions& crypto = Crypto();
  if (password.size() > INT_MAX || salt.size() > INT_MAX) {
    throw std::length_error("A password or salt too long to hash");
  }
  std::array<unsigned char, kHashBytes> digest{};
  if (crypto.pbkdf2_hmac(password.data(), static_cast<int>(password.size()),
                         reinterpret_cast<const unsigned char*>(salt.data()),
                         static_cast<int>(salt.size()), kIterations, crypto.sha256(), kHashBytes,
                         digest.data()) != 1) {
    throw rtl::ESharedLibrary("libcrypto could not compute a password hash");
  }
  std::string hex = Hex(digest.data(), digest.size());
  crypto.cleanse(digest.data(), digest.size());
  return hex;
}

std::pair<std::string, std::string> HashPassword(std::string_view password) {
  std::array<unsigned char, kSaltBytes> salt{};
  if (Crypto().rand_bytes(salt.data(), kSaltBytes) != 1) {
    throw rtl::ESharedLibrary("libcrypto could not draw a random salt");
  }
  std::string salt_hex = Hex(salt.data(), salt.size());
  return {salt_hex, PasswordHash(password, salt_hex)};
}

bool CheckPassword(std::string_view password, const std::string& salt, const std::string& hash) {
  const std::string computed = PasswordHash(password, salt);
  return computed.size() == hash.size() &&
         Crypto().memcmp(computed.data(), hash.data(), hash.size()) == 0;
}

}  // namespace engine::internal
