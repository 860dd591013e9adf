#include "fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "database/reference.h"

namespace database::testing {

namespace fs = std::filesystem;

const rtl::Configuration& TemplateConfiguration() {
  static const rtl::Configuration config = rtl::Configuration::LoadFile(OST_DB_TEMPLATE_CONFIG);
  return config;
}

const std::string& TestDirectory() {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() / ("ost_database_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

std::string FreshDatabase() {
  std::string path = (fs::path(TestDirectory()) / "test.db").string();
  CopyDatabase(OST_DB_TEMPLATE, path);
  return path;
}

std::string InstallTestConfiguration() {
  rtl::Configuration config = TemplateConfiguration();
  config.Set(kDatabasesSection, kTestAlias, (fs::path(TestDirectory()) / "test.db").string());
  config.Set(kHostSection, "server_name", kTestAlias);
  std::string path = (fs::path(TestDirectory()) / "ostrivel.conf").string();
  config.SaveFile(path);
  ::setenv("OSTRIVEL_CONFIG", path.c_str(), 1);
  rtl::Configuration::SetCurrent(config);
  return path;
}

std::unique_ptr<engine::Connection> OpenAs(const std::string& path, const std::string& user) {
  return engine::Session::Default().OpenTrusted(path, user);
}

std::unique_ptr<engine::Connection> OpenHostSession(const std::string& path, int company) {
  const rtl::Configuration& config = TemplateConfiguration();
  auto host = OpenAs(path, config.ValueOr("host", "user_name", ""));
  host->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " +
                config.ValueOr("Ostrivel", "role_password", ""));
  host->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  host->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(" + std::to_string(company) + "); END;");
  return host;
}

std::string QueryText(engine::Connection& connection, const std::string& sql) {
  auto cursor = connection.Query(sql);
  if (!cursor->Next()) return "";
  return engine::ValueToText(cursor->Get(0), connection.Nls());
}

// Reports.
void SetCompanyLogo(const std::string& path, int company, const std::string& bytes) {
  auto owner = OpenAs(path, "NAVIR_FIS");
  auto update = owner->Prepare(
      "UPDATE NAVIR_FIS.EMPRESA SET LOGOTIPO = :logo WHERE "
      "CODIGO_EMPRESA = :empresa");
  update->Bind("logo", engine::Value::BlobOf(engine::Blob(bytes.begin(), bytes.end())));
  update->Bind("empresa", engine::Value::Integer(company));
  update->Execute();
  owner->Commit();
}

}  // namespace database::testing
