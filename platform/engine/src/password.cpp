// The password hashes (see password.h), computed by Nettle. The library is
// loaded at the first logon or password change (rtl/shared_library.h), so a
// process that never logs on never loads it.
#include "password.h"

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <string.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "rtl/shared_library.h"

namespace engine::internal {

namespace {

// The catalog stores no iteration count beside a hash, so changing this makes every hash already
// stored fail its check.
constexpr unsigned kIterations = 20000;
// 32 bytes become 64 hexadecimal characters in the catalog.
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

#define OST_NETTLE_FUNCTIONS(X)        \
  X(pbkdf2, nettle_pbkdf2_hmac_sha256) \
  X(equal, nettle_memeql_sec)
OST_SHARED_FUNCTIONS(NettleFunctions, Nettle, OST_NETTLE_SONAME, "password hashes",
                     OST_NETTLE_FUNCTIONS)

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: the byte 0x3f gives "3f".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string PasswordHash(std::string_view password, std::string_view salt) {
  std::array<unsigned char, kHashBytes> digest{};
  Nettle().pbkdf2(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kIterations,
                  salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), digest.size(),
                  digest.data());
  // The text is taken before the digest is wiped; explicit_bzero is used because a plain memset of
  // a dying local may be optimized away.
  std::string hex = Hex(digest.data(), digest.size());
  ::explicit_bzero(digest.data(), digest.size());
  return hex;
}

std::pair<std::string, std::string> HashPassword(std::string_view password) {
  std::array<unsigned char, kSaltBytes> salt{};
  // The kernel's random source, waiting until it is seeded.
  for (std::size_t got = 0; got < salt.size();) {
    // A call may return fewer bytes than asked, so the next one continues at `got`; one
    // interrupted by a signal (EINTR) adds nothing and is repeated.
    const ssize_t n = ::getrandom(salt.data() + got, salt.size() - got, 0);
    if (n < 0 && errno != EINTR) throw std::runtime_error("No random salt could be drawn");
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string salt_hex = Hex(salt.data(), salt.size());
  // Hashes the salt's hexadecimal text, since CheckPassword passes that same text back.
  return {salt_hex, PasswordHash(password, salt_hex)};
}

bool CheckPassword(std::string_view password, const std::string& salt, const std::string& hash) {
  const std::string computed = PasswordHash(password, salt);
  // Sizes are compared first because the constant-time comparison reads hash.size() bytes from
  // both; an empty or truncated hash just gives false.
  return computed.size() == hash.size() &&
         Nettle().equal(computed.data(), hash.data(), hash.size()) != 0;
}

}  // namespace engine::internal
