// Salted password hashes for users and roles (PBKDF2-HMAC-SHA-256 of 20 000
// iterations, by Nettle). The catalog keeps only the salt and
// the hash; a password itself is never stored, logged or put in an error
// text.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace engine::internal {

// A fresh random salt and the hash of `password` with it, both hexadecimal.
std::pair<std::string, std::string> HashPassword(std::string_view password);
// Whether `password` hashes with `salt` to `hash`.
bool CheckPassword(std::string_view password, const std::string& salt, const std::string& hash);
// The hexadecimal PBKDF2-HMAC-SHA-256 of `password` with `salt` (the salt's
// text as stored, not the bytes it spells), as the catalog stores it.
std::string PasswordHash(std::string_view password, std::string_view salt);

}  // namespace engine::internal
