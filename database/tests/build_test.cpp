// Building the reference database from its scripts and the settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "database/reference.h"
#include "fixture.h"
#include "rtl/exceptions.h"

namespace {

namespace fs = std::filesystem;
using database::testing::TestDirectory;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Message(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (fs::path(TestDirectory()) / "built.db").string();
    for (const std::string& f : database::DatabaseFiles(path_)) fs::remove(f);
  }
  std::string path_;
};

TEST_F(BuildTest, BuildsUsersRoleObjectsAndDemoData) {
  rtl::Configuration config = database::DemoConfiguration(path_);
  database::BuildSettings settings = database::SettingsFrom(config);
  database::BuildDatabase(path_, settings);
  EXPECT_FALSE(fs::exists(path_ + ".building"));

  for (const char* user :
       {"NAVIR", "NAVIR_VEN", "NAVIR_FIN", "NAVIR_FIS", "NAVIR_MAT", "NAVIR_PCP", "NAVIR_GER",
        "NAVIR_RH", "NAVIR_PEC", "NAVIR_FRO", "OPERADOR", "CONSULTA"}) {
    EXPECT_NO_THROW(database::testing::OpenAs(path_, user)) << user;
  }
  auto c = database::testing::OpenAs(path_, "OPERADOR");
  EXPECT_THAT(Message([&] { c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY WRONG1"); }),
              HasSubstr("ORA-01979"));
  c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " + settings.role_password);
  EXPECT_EQ(c->EnabledRoles(), std::vector<std::string>{"NAVIR_USER"});
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "4");
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR.CONFIG_NAVIR"), "1");

  // A second build over the same file is refused and leaves it as it was.
  EXPECT_THAT(Message([&] { database::BuildDatabase(path_, settings); }),
              HasSubstr("already exists"));
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "4");
}

TEST_F(BuildTest, DemoConfigurationHasValidRandomSettings) {
  rtl::Configuration a = database::DemoConfiguration("/x/demo.db");
  rtl::Configuration b = database::DemoConfiguration("/x/demo.db");
  database::BuildSettings s = database::SettingsFrom(a);
  EXPECT_EQ(s.host_user, "OPERADOR");
  EXPECT_THAT(s.role_password, ::testing::MatchesRegex("[A-Z][A-Z0-9]{28}"));
  EXPECT_NE(s.role_password, database::SettingsFrom(b).role_password);
  EXPECT_NE(s.host_password, database::SettingsFrom(b).host_password);
  EXPECT_EQ(a.Value("databases", "NAVIR_DEMO"), "/x/demo.db");
  EXPECT_EQ(a.Value("host", "server_name"), "NAVIR_DEMO");
  EXPECT_EQ(a.Value("Ostrivel", "role_password"), s.role_password);
  EXPECT_TRUE(a.HasSecrets());
}

TEST_F(BuildTest, BadSettingsAreNamedWithoutTheirValues) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // nullptr: removed
    const char* expected;
  };
  const Case cases[] = {
      {"Ostrivel", "role_password", nullptr, "The setting [Ostrivel] role_password is missing"},
      {"Ostrivel", "role_password", "AB'C\" OR 1", "The setting [Ostrivel] role_password must be"},
      {"Ostrivel", "role_password", "9ABCDEF", "The setting [Ostrivel] role_password must be"},
      {"host", "password", "very_long_password_of_more_than_30",
       "The setting [host] password must"},
      {"host", "user_name", "X; DROP USER", "The setting [host] user_name must be an identifier"},
      {"host", "user_name", "1ABC", "The setting [host] user_name must be an identifier"},
  };
  for (const Case& k : cases) {
    rtl::Configuration config = database::DemoConfiguration(path_);
    config.Set(k.section, k.key, k.value ? k.value : "");
    std::string text = Message([&] { database::SettingsFrom(config); });
    EXPECT_THAT(text, HasSubstr(k.expected)) << k.key;
    if (k.value) {
      EXPECT_THAT(text, Not(HasSubstr(k.value)));
    }
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(BuildTest, SubstitutesVariablesWithoutRegardToCase) {
  std::map<std::string, std::string> defines = {{"host_user", "OPERADOR"}};
  EXPECT_EQ(database::Substitute("GRANT X TO &&HOST_USER;\n'&&host_user'", defines, "a.sql"),
            "GRANT X TO OPERADOR;\n'OPERADOR'");
  EXPECT_EQ(Message([&] { database::Substitute("x &&other y", defines, "a.sql"); }),
            "a.sql: no value for the substitution variable &&other");
}

TEST_F(BuildTest, TemplateIsTheReferenceDatabase) {
  std::string path = database::testing::FreshDatabase();
  auto c = database::testing::OpenAs(path, "CONSULTA");
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_VEN.CATEGORIA_PEDIDO"),
            "2");
  std::string user = database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
  EXPECT_NO_THROW(database::testing::OpenAs(path, user));
}

}  // namespace
