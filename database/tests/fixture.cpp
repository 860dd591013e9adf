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

namespace {
// The test process's own folder of databases, removed when the process ends
// (a child forked from it leaves it to the parent).
struct TestFolder {
  std::string path;
  pid_t owner = ::getpid();
  TestFolder() {
    fs::path p = fs::temp_directory_path() / ("ost_database_" + std::to_string(owner));
    fs::create_directories(p);
    path = p.string();
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  ~TestFolder() {
    if (::getpid() != owner) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};
}  // namespace

const std::string& TestDirectory() {
  static const TestFolder folder;
  return folder.path;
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
