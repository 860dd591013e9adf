#include "rtl/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/" + name + std::to_string(getpid());
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

TEST(Configuration, ErrorsNameTheLineNeverTheValue) {
  try {
    Configuration::Parse("[a]\nsecret_password hunter2\n", "test");
    FAIL();
  } catch (const EConfigError& e) {
    EXPECT_EQ(e.Message(), "Configuration test line 2: expected 'name = value'");
  }
  EXPECT_THROW(Configuration::Parse("[broken\n", "test"), EConfigError);
}

TEST(Configuration, SectionsAndKeysIgnoreCase) {
  Configuration c = Configuration::Parse(
      "# comment\n[Servers]\nDEMO = /tmp/demo.db\n; other\n[format]\nShortDateFormat=dd/mm/yyyy\n",
      "test");
  EXPECT_EQ(c.Value("servers", "demo"), "/tmp/demo.db");
  EXPECT_EQ(c.ValueOr("FORMAT", "shortdateformat", "x"), "dd/mm/yyyy");
  EXPECT_EQ(c.Value("format", "missing"), std::nullopt);
  EXPECT_EQ(c.Keys("servers"), std::vector<std::string>{"DEMO"});
  EXPECT_FALSE(c.HasSecrets());
}

TEST(Configuration, FileWithSecretMustBeOwnerOnly) {
  std::string path = TempPath("secret.conf");
  WriteFile(path, "[library]\nRolePassword = hunter2\n", 0644);
  try {
    Configuration::LoadFile(path);
    FAIL();
  } catch (const EConfigError& e) {
    EXPECT_EQ(e.Message().find("hunter2"), std::string::npos);
    EXPECT_NE(e.Message().find("mode 0600"), std::string::npos);
  }
  chmod(path.c_str(), 0600);
  EXPECT_EQ(Configuration::LoadFile(path).Value("library", "rolepassword"), "hunter2");

  // Without a secret the mode does not matter.
  WriteFile(path, "[servers]\nDEMO = x\n", 0644);
  EXPECT_EQ(Configuration::LoadFile(path).Value("servers", "DEMO"), "x");
  std::remove(path.c_str());
}

TEST(Configuration, SaveWritesAProtectedFileThatLoadsBack) {
  std::string path = TempPath("saved.conf");
  Configuration c;
  c.Set("host", "Password", "p@ss");
  c.Set("servers", "DEMO", "/x.db");
  c.SaveFile(path);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Configuration back = Configuration::LoadFile(path);
  EXPECT_EQ(back.Value("host", "password"), "p@ss");
  EXPECT_EQ(back.Value("servers", "demo"), "/x.db");
  std::remove(path.c_str());
}

TEST(Configuration, FileWithByteOrderMarkReadsAsWithout) {
  std::string path = TempPath("bom.conf");
  WriteFile(path, "\xEF\xBB\xBF[servers]\nDEMO = /x.db\n", 0600);
  EXPECT_EQ(Configuration::LoadFile(path).Value("servers", "DEMO"), "/x.db");
  std::remove(path.c_str());
}

TEST(Configuration, FolderPathIsNamedAsAFolder) {
  std::string path = TempPath("folder.conf");
  mkdir(path.c_str(), 0700);
  try {
    Configuration::LoadFile(path);
    FAIL();
  } catch (const EConfigError& e) {
    EXPECT_EQ(e.Message(), "Configuration file " + path + " is a folder, not a file");
  }
  rmdir(path.c_str());
}

}  // namespace
}  // namespace rtl

namespace rtl {
namespace {

// The layer looks where the names it is given say, and nowhere of its own.
TEST(Configuration, DefaultPathFollowsTheGivenNames) {
  const ConfigurationNames names{"RTL_TEST_CONFIG", "sistema", "sistema.ini"};
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_xdg = xdg != nullptr ? xdg : "";
  ::unsetenv("RTL_TEST_CONFIG");
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(Configuration::DefaultPath(names), "/x/config/sistema/sistema.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  EXPECT_EQ(Configuration::DefaultPath(names),
            std::string(home && *home ? home : ".") + "/.config/sistema/sistema.ini");
  ::setenv("RTL_TEST_CONFIG", "/etc/outro.ini", 1);
  EXPECT_EQ(Configuration::DefaultPath(names), "/etc/outro.ini");
  ::unsetenv("RTL_TEST_CONFIG");
  if (xdg != nullptr) ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
}

}  // namespace
}  // namespace rtl
