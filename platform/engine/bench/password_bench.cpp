// A password check as a logon makes it (BM_CheckPassword: the stored salt's
// text hashed by PBKDF2-HMAC-SHA-256, 20 000 iterations, and compared)
// beside libcrypto's own PBKDF2 of the same password, salt and iterations
// (BM_LibcryptoPbkdf2). The check must stay within 1.5 times libcrypto's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <string>

#include "password.h"

namespace {

const std::string kPassword = "Navir#1";
const std::string kSalt = "05201f935c5b7a47ed1b0cba7fda1228";
const std::string kHash = "8ef12829a6b7e3ed5774a53b4c02bb8b8719aa571dd05314eed1fe4b00e4899b";

void BM_CheckPassword(benchmark::State& state) {
  for (auto _ : state) {
    if (!engine::internal::CheckPassword(kPassword, kSalt, kHash)) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond);

void BM_LibcryptoPbkdf2(benchmark::State& state) {
  std::array<unsigned char, 32> digest{};
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()),
                      reinterpret_cast<const unsigned char*>(kSalt.data()),
                      static_cast<int>(kSalt.size()), 20000, EVP_sha256(), 32, digest.data());
    benchmark::DoNotOptimize(digest.data());
  }
}
BENCHMARK(BM_LibcryptoPbkdf2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
