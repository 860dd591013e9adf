// The host's session preparation and hand-over rows, in-process.
#include "host/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/reference.h"
#include "fixture.h"
#include "rtl/exceptions.h"

namespace {

using database::testing::QueryText;
using ::testing::HasSubstr;
using ::testing::Not;

class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    database::testing::FreshDatabase();
    config_ = rtl::Configuration::Current();
  }
  host::HostSettings Settings() { return host::HostSettings::From(config_); }
  rtl::Configuration config_;
};

TEST_F(SessionTest, PreparesTheSessionAsTheLibrariesExpectIt) {
  config_.Set("host", "default_company", "2");
  host::HostSession session(Settings());
  engine::Connection& c = session.Handle();
  EXPECT_TRUE(engine::Session::Default().Owns(c));
  EXPECT_EQ(c.User(), database::SettingsFrom(config_).host_user);
  EXPECT_EQ(c.EnabledRoles(), std::vector<std::string>{"NAVIR_USER"});
  EXPECT_EQ(QueryText(c, "select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"), "2");
  EXPECT_EQ(QueryText(c, "SELECT TO_CHAR(TO_DATE('03/04/2024') + 0.5) || ' ' || 2.5 FROM DUAL"),
            "03/04/2024 12:00:00 2,5");
}

TEST_F(SessionTest, AWrongRolePasswordStopsTheLogonWithoutShowingIt) {
  config_.Set("Ostrivel", "role_password", "WRONGPASSWORD1");
  try {
    host::HostSession session(Settings());
    FAIL() << "no error";
  } catch (const engine::OraError& e) {
    EXPECT_EQ(e.Message(), "ORA-01979: missing or invalid password for role");
    EXPECT_THAT(e.Message(), Not(HasSubstr("WRONGPASSWORD1")));
  }
}

TEST_F(SessionTest, SettingsOutOfRangeAreRefusedByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"language", "x"}, {"language", "4"}, {"default_company", "1,5"}, {"default_company", ""}};
  for (auto [key, value] : cases) {
    rtl::Configuration config = config_;
    config.Set("host", key, value);
    try {
      host::HostSettings::From(config);
      ADD_FAILURE() << key << "=" << value;
    } catch (const rtl::EConfigError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(std::string("The setting [host] ") + key + " must be"));
    }
  }
}

TEST_F(SessionTest, WritesTheHandOverRowsAnewEachTime) {
  config_.Set("host", "language", "3");
  host::HostSession session(Settings());
  engine::Connection& c = session.Handle();
  c.Execute("INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('OUTRO', 'x', 0)");
  session.WriteSessionRows();
  session.WriteSessionRows();
  EXPECT_EQ(session.PendingSessionRows(), 22);
  EXPECT_EQ(QueryText(c, "SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION WHERE NAME = 'OUTRO'"), "1");

  // What the libraries' reading makes of them.
  auto cursor =
      c.Query("select * from navir.navir_session where name like '*BDE*%' order by n_value");
  std::vector<std::string> lines;
  while (cursor->Next()) {
    lines.push_back(cursor->Get(0).AsText().substr(5) + "=" +
                    engine::ValueToText(cursor->Get(1), c.Nls()));
  }
  ASSERT_EQ(lines.size(), 22u);
  host::HostSettings s = Settings();
  EXPECT_EQ(lines[0], "SERVER NAME=" + std::string(database::testing::kTestAlias));
  EXPECT_EQ(lines[1], "USER NAME=" + s.user_name);
  EXPECT_EQ(lines[2], "PASSWORD=" + s.password);
  EXPECT_EQ(lines[3], "DEFAULT COMPANY=1");
  EXPECT_EQ(lines[4], "LANGUAGE=3");
  EXPECT_EQ(lines[5], "NET PROTOCOL=TNS");
  EXPECT_EQ(lines[15], "SCHEMA CACHE DIR=");
  EXPECT_EQ(lines[21], "BLOB SIZE=8192");
}

}  // namespace
