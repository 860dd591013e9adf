#include "sessao_fixture.h"

#include "Ostrivel.h"
#include "fixture.h"
#include "rtl/config.h"
#include "rtl/text.h"

namespace ostrivel::testing {

void EscreveParametrosDoHost(engine::Connection& host) {
  const rtl::Configuration& config = rtl::Configuration::Current();
  int n = 0;
  for (const char* nome : {"server_name", "user_name", "password", "default_company"}) {
    std::string chave = rtl::UpperCase(nome);
    if (const auto i = chave.find('_'); i != std::string::npos) chave[i] = ' ';
    auto insere = host.Prepare(
        "INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :c, :v)");
    insere->Bind("n", engine::Value::Text("*BDE*" + chave));
    insere->Bind("c", engine::Value::Text(config.ValueOr("host", nome, "")));
    insere->Bind("v", engine::Value::Integer(++n));
    insere->Execute();
  }
}

void SessaoTest::SetUpTestSuite() { database::testing::InstallTestConfiguration(); }

void SessaoTest::SetUp() {
  VclTest::SetUp();
  path_ = database::testing::FreshDatabase();
  host = database::testing::OpenHostSession(path_);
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
