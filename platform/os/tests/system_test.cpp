#include "os/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace os {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(System, EnvironmentVariables) {
  ScopedEnv set("OST_TEST_CLIENT", "Estação 7");
  EXPECT_EQ(GetEnvironmentVariable("OST_TEST_CLIENT"), "Estação 7");
  ScopedEnv unset("OST_TEST_MISSING", nullptr);
  EXPECT_EQ(GetEnvironmentVariable("OST_TEST_MISSING"), "");
}

TEST(System, ComputerNameIsTheShortUpperCaseHostName) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string expected(host);
  expected = expected.substr(0, expected.find('.')).substr(0, 15);
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ComputerName(), expected);
  EXPECT_LE(ComputerName().size(), 15u);
}

TEST(System, ExecutableFolderHoldsTheTestProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "os_tests"));
}

TEST(System, PlatformIsNeitherDesktopFamily) { EXPECT_EQ(CurrentPlatform(), PlatformId::Other); }

}  // namespace
}  // namespace os
