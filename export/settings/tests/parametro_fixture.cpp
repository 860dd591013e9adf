#include "parametro_fixture.h"

#include "Ostrivel.h"
#include "fixture.h"

namespace settings::testing {

void ParametroTest::SetUpTestSuite() { database::testing::InstallTestConfiguration(); }

void ParametroTest::SetUp() {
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

void ParametroTest::TearDown() {
  if (TF_ParametroExportacao* lista = F_ParametroExportacao.Get()) lista->Free();
  Ostrivel::LibExit();
  VclTest::TearDown();
  host.reset();
}

void ParametroTest::Exec(const std::string& sql) {
  host->Execute(sql);
  host->Execute("COMMIT");
}

std::string ParametroTest::Value(const std::string& sql) {
  auto cursor = host->Query(sql);
  if (!cursor->Next()) return "<none>";
  return engine::ValueToText(cursor->Get(0), host->Nls());
}

std::string ParametroTest::Linha(int empresa) {
  auto cursor = host->Query("SELECT * FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = " +
                            std::to_string(empresa));
  if (!cursor->Next()) return "<none>";
  std::string linha;
  for (std::size_t i = 0; i < cursor->Columns().size(); ++i) {
    linha += engine::ValueToText(cursor->Get(i), host->Nls()) + "|";
  }
  return linha;
}

TF_ParametroExportacao& ParametroTest::Lista() {
  if (lista_ == nullptr) {
    lista_ = vcl::Create<TF_ParametroExportacao>(vcl::Application(), "F_ParametroExportacao");
    F_ParametroExportacao = lista_;
    lista_->Show();
  }
  return *lista_;
}

void ParametroTest::Faz(const vcl::UiAction& action) {
  vcl::Application().Perform(Lista(), action);
}

}  // namespace settings::testing
