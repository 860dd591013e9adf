// The password cipher of Encrypt and Decrypt: libsodium's secretbox
// (XSalsa20-Poly1305) under a key derived from the setting
// [postaria] key_password. The stored form is the base64 of a random nonce
// followed by the sealed text, so two encryptions of one password differ and
// a changed character fails to open.
#include <sodium.h>

#include <filesystem>

#include "mail/postaria.h"
#include "postaria_internal.h"
#include "rtl/config.h"

namespace postaria {

std::optional<std::string> Setting(std::string_view key) {
  try {
    const std::string path = rtl::Configuration::DefaultPath();
    if (!std::filesystem::exists(path)) return std::nullopt;
    return rtl::Configuration::LoadFile(path).Value("postaria", key);
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable or unprotected file holds no key
  }
}

namespace {

using Key = unsigned char[crypto_secretbox_KEYBYTES];

bool LoadKey(Key key) {
  if (sodium_init() < 0) return false;
  std::optional<std::string> secret = Setting("key_password");
  if (!secret || secret->empty()) return false;
  static const char kContext[] = "postaria password key";
  crypto_generichash(key, crypto_secretbox_KEYBYTES,
                     reinterpret_cast<const unsigned char*>(secret->data()), secret->size(),
                     reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1);
  sodium_memzero(secret->data(), secret->size());
  return true;
}

}  // namespace

std::optional<std::string> Seal(std::string_view password) {
  if (password.size() > mail::kMaxPasswordBytes) return std::nullopt;
  Key key;
  if (!LoadKey(key)) return std::nullopt;
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), '\0');
  auto* raw = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(raw, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(raw + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                        raw, key);
  sodium_memzero(key, sizeof key);
  std::string out(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), raw, box.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> Open(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  std::string box(stored.size(), '\0');
  std::size_t length = 0;
  if (sodium_init() < 0) return std::nullopt;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), stored.data(),
                        stored.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  Key key;
  if (!LoadKey(key)) return std::nullopt;
  const auto* raw = reinterpret_cast<const unsigned char*>(box.data());
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                                raw + crypto_secretbox_NONCEBYTES,
                                                length - crypto_secretbox_NONCEBYTES, raw, key);
  sodium_memzero(key, sizeof key);
  if (opened != 0) return std::nullopt;
  return plain;
}

}  // namespace postaria
