#include "sessao_fixture.h"

#include "Ostrivel.h"
#include "fixture.h"

namespace ostrivel::testing {

void SessaoTest::SetUpTestSuite() { database::testing::InstallTestConfiguration(); }

void SessaoTest::SetUp() {
  VclTest::SetUp();
  path_ = database::testing::FreshDatabase();
  const rtl::Configuration& config = database::testing::TemplateConfiguration();
  host = database::testing::OpenAs(path_, config.ValueOr("host", "user_name", ""));
  host->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " +
                config.ValueOr("Ostrivel", "role_password", ""));
  host->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  host->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
  Ostrivel::LoadBlock();
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  vcl::Application().OnException = [this](vcl::TObject*, const rtl::Exception& e) {
    errors_.push_back(e.what());
  };
}

void SessaoTest::TearDown() {
  Ostrivel::LibExit();
  VclTest::TearDown();
  host.reset();
}

void SessaoTest::Exec(const std::string& sql) {
  host->Execute(sql);
  host->Execute("COMMIT");
}

std::string SessaoTest::Value(const std::string& sql) {
  auto cursor = host->Query(sql);
  if (!cursor->Next()) return "<none>";
  return engine::ValueToText(cursor->Get(0), host->Nls());
}

std::string SessaoTest::Linha(const std::string& sql) {
  auto cursor = host->Query(sql);
  if (!cursor->Next()) return "<none>";
  std::string linha;
  for (std::size_t i = 0; i < cursor->Columns().size(); ++i) {
    linha += engine::ValueToText(cursor->Get(i), host->Nls()) + "|";
  }
  return linha;
}

}  // namespace ostrivel::testing
